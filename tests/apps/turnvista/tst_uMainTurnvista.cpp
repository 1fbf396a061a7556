// The statistics window driven against the local club server with the demo club and a
// clock the test sets: waiting after the show, the control tick, samples and their
// increments, the stop by time, manual start and stop, the statistics reset, Reset
// Connection, a failing server and a server restarted under the window.
#include "TStatsStation.h"

#include "apps/turnvista/TListItemAppearanceDelegate.h"
#include "apps/turnvista/uMainTurnvista.h"
#include "core/clubdata/uCohortdesk.h"
#include "core/settings/uINIOperation.h"
#include "core/startup/uMainServices.h"
#include "platform/ini/TDeployment.h"
#include "platform/memtable/TMemTable.h"
#include "platform/ui/TScriptedPrompts.h"
#include "tests/support/FindControl.h"
#include "testserver/TDemoClub.h"
#include "testserver/TFaultInjector.h"
#include "testserver/TRequestLog.h"
#include "testserver/TTestServer.h"

#include <QAction>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
namespace ini = uINIOperation;

// Runs a real TfrmTurnvista against the local server owned by TStatsStation and checks both ends:
// the window's texts, buttons and timers, and the rows and requests on the server. Tests set FNow
// and call the timer slots directly, or click, so few of them wait for real time. Server faults
// are set per operation before the step that should meet them. StoredSamples reads the table
// itself, so it shows what was stored and not what the window believes. init admits ten people,
// which is why most first samples read 10, 10.
Q_DECLARE_METATYPE(TFault::TKind)

namespace {

// One stored sample: time, total, increment.
struct TStoredSample
{
    QString TimeFrame;
    int Total = 0;
    int Increment = 0;
    // Lets QCOMPARE check whole lists of samples at once, so a missing, extra or doubled row fails
    // the test just like a wrong value.
    bool operator==(const TStoredSample &) const = default;
};

} // namespace

namespace QTest {
// Gives QCOMPARE a readable form such as (17:10, 25, 15); the caller frees the qstrdup copy.
template <> char *toString(const TStoredSample &aSample)
{
    return qstrdup(QStringLiteral("(%1, %2, %3)")
                       .arg(aSample.TimeFrame)
                       .arg(aSample.Total)
                       .arg(aSample.Increment)
                       .toUtf8()
                       .constData());
}
} // namespace QTest

class TestMainTurnvista : public QObject
{
    Q_OBJECT

private:
    // Declared before the window, so that even without cleanup the window would be destroyed
    // first.
    std::unique_ptr<TStatsStation> FStation;
    std::unique_ptr<TfrmTurnvista> FWindow;
    QTime FNow{16, 0};

    template <typename T = QLabel> T *Find(const QString &aName) const
    {
        return FindControl<T>(*FWindow, aName);
    }

    QString Text(const QString &aLabel) const { return Find(aLabel)->text(); }
    // The timers are named child objects of the window, so they are found like the controls and a
    // test can read or change their intervals.
    QTimer *Timer(const QString &aName) const { return Find<QTimer>(aName); }
    bool Enabled(const QString &aName) const { return Find<QWidget>(aName)->isEnabled(); }
    // The change set most recently received by the server, whatever the server did with it.
    TLoggedRequest LastChangeSet() const { return FStation->Server().Log().Last(u"ApplyFDDatasetDelta"_s); }
    int Requests(const QString &aOperation) const { return FStation->Requests(aOperation); }

    void OpenWindow()
    {
        FWindow = std::make_unique<TfrmTurnvista>();
        // Set before the show, because showing already puts the window into wait mode and nothing
        // should depend on the computer's time.
        FWindow->SetClock([this] { return FNow; });
        FWindow->show();
        // A failure here leaves this helper alone; the calling test carries on but is already
        // marked as failed.
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    }

    // The samples of the demo fund raising on the server, in key order.
    QList<TStoredSample> StoredSamples() const
    {
        // Scalar returns one value, so each column of each row is a query of its own. The order by
        // key makes a given offset mean the same row in all three.
        QList<TStoredSample> samples;
        const int count = FStation
                              ->Scalar(u"SELECT COUNT(*) FROM Turnvista WHERE FundRaisingName = ?"_s,
                                       {TDemoClub::FundRaising})
                              .toInt();
        for (int row = 0; row < count; ++row) {
            const QString where =
                u" FROM Turnvista WHERE FundRaisingName = ? ORDER BY TV_ID LIMIT 1 OFFSET ?"_s;
            const QVariantList args{TDemoClub::FundRaising, row};
            samples.append({FStation->Scalar(u"SELECT TimeFrame"_s + where, args).toString(),
                            FStation->Scalar(u"SELECT TotalAtTime"_s + where, args).toInt(),
                            FStation->Scalar(u"SELECT IncrementAtTime"_s + where, args).toInt()});
        }
        return samples;
    }

    // wait / start / stop enabled, settings enabled
    QList<bool> Buttons() const
    {
        // The last entry is true only when all three settings fields are enabled; one disabled
        // field is enough to make it false.
        return {Enabled(u"butWatingMode"_s), Enabled(u"butStart"_s), Enabled(u"butStop"_s),
                Enabled(u"spinMinutes"_s) && Enabled(u"editStartTime"_s) && Enabled(u"editStopTime"_s)};
    }

    void Click(const QString &aButton) { QTest::mouseClick(Find<QPushButton>(aButton), Qt::LeftButton); }

    // A sample taken by the control tick at the given time of day.
    void StartSamplingAt(const QTime &aTime)
    {
        // The clock moves first, since the slot reads it. The time must lie after the start time
        // in the window, or the check below fails. Calling the slot spares the wait for the real
        // ten-second timer.
        FNow = aTime;
        FWindow->tmrControlTimer();
        QVERIFY(Timer(u"tmrSnapshot"_s)->isActive());
    }

    // Waiting, sampling and stopped by time all show these same buttons, so this check does not
    // tell them apart; the tests read the timers and the status for that.
    void ShowsRunningState() { QCOMPARE(Buttons(), (QList<bool>{false, false, true, false})); }

private slots:
    void init()
    {
        FStation = std::make_unique<TStatsStation>();
        // The settings must exist before the program objects are created, as they name the current
        // fund raising.
        FStation->WriteSettings(TDemoClub::FundRaising);
        FStation->CreateProgramObjects();
        // Admit takes the total wanted, not a number to add: a later Admit with 25 makes the count
        // 25, not 35.
        FStation->Admit(TDemoClub::FundRaising, 10);
        FNow = QTime(16, 0);
    }

    void cleanup()
    {
        // The window goes first because it works on the station's server and program objects.
        FWindow.reset();
        FStation.reset();
    }

    void showLoadsTheClubAndWaits();
    void controlTickBeforeTheStartTimeDoesNothing();
    void controlTickAfterTheStartTimeSamples();
    void incrementsFollowThePreviousSample();
    void stopTimePassedStopsTheSampling();
    void manualStopAndStart();
    void manualStartAfterTheStopTime();
    void invalidStartTimeShowsAnErrorAtEachTick();
    void invalidStopTimeTakesNoSample();
    void ticksDuringARequestAreSkipped();
    void resetStatistics_data();
    void resetStatistics();
    void resetConnectionDeletesTheSettingsAndTheSamples();
    void failedReloadEndsTheBusyDisplay();
    void failedSampleIsShownAndRetried_data();
    void failedSampleIsShownAndRetried();
    void sampleWhoseSendFailedIsStoredOnce_data();
    void sampleWhoseSendFailedIsStoredOnce();
    void sampleAfterAServerRestart();
    void sampleWhoseAnswerWasLost_data();
    void sampleWhoseAnswerWasLost();
    void samplesAroundTheServersIdleClose();
    void sampleWhileTheServerIsDownIsTakenOnceItIsBack();
    void firstIncreaseFollowsTheLastStoredSample_data();
    void firstIncreaseFollowsTheLastStoredSample();
    void fundRaisingMissingFromTheTableShowsTheSettingsName();
    void fullScreenFollowsTheMenuMark();
};

void TestMainTurnvista::showLoadsTheClubAndWaits()
{
    OpenWindow();
    QVERIFY(FWindow->Bound());
    QCOMPARE(FWindow->windowTitle(), u"Quillora - Galadesk - Système de création de statistiques"_s);
    QCOMPARE(FWindow->pos(), QPoint(0, 0));
    QVERIFY(!Text(u"lblClubName"_s).isEmpty());
    QCOMPARE(Text(u"lblClubName"_s), FStation->Scalar(u"SELECT ClubName FROM ClubInfos"_s).toString());
    QCOMPARE(Text(u"lblFundRaisingYear"_s), TDemoClub::FundRaising);
    QCOMPARE(Text(u"lblVersion"_s), u"["_s + uMainServices::GetExeFileVersion() + u"]"_s);
    // The presence count is already filled at the show, before any sample is taken.
    QCOMPARE(Text(u"lblNBPresence"_s), u"10"_s);

    // The window starts waiting by itself, without a click.
    QCOMPARE(Text(u"lblStatus"_s), u"Status: En attente (17:00)"_s);
    QVERIFY(Timer(u"tmrControl"_s)->isActive());
    // The control timer looks at the clock every ten seconds, so sampling can begin up to that
    // long after the start time.
    QCOMPARE(Timer(u"tmrControl"_s)->interval(), 10000);
    QVERIFY(!Timer(u"tmrSnapshot"_s)->isActive());
    // The sampling interval is set as soon as waiting begins, 10 minutes being 600000 ms, although
    // this timer is not running yet.
    QCOMPARE(Timer(u"tmrSnapshot"_s)->interval(), 600000);
    ShowsRunningState();

    // The reload cached the samples and read the current fund raising's only.
    QVERIFY(QFile::exists(FStation->DataFolder() + u"Turnvista.mtb"_s));
    const TLoggedRequest load = FStation->Server().Log().Last(u"GetFDDataset"_s);
    // The apostrophe in the name is doubled for SQL; without that the quoted text would end early
    // and the query would break.
    QCOMPARE(load.Parameters.value(u"sqlQry"_s).toString(),
             u"SELECT * FROM Turnvista WHERE FundRaisingName = 'Souper d''automne 2025'"_s);
    // The fund raising comes from the settings, so the server is not asked which one is current.
    QCOMPARE(Requests(u"GetCurrentFundRaising"_s), 0);
    QVERIFY(FStation->Prompts().Records().isEmpty());
}

void TestMainTurnvista::controlTickBeforeTheStartTimeDoesNothing()
{
    OpenWindow();
    // The second time is the start time itself, which does not count as passed.
    for (const QTime &now : {QTime(16, 59, 59), QTime(17, 0)}) {
        FNow = now;
        FWindow->tmrControlTimer();
        QCOMPARE(Requests(u"ApplyFDDatasetDelta"_s), 0);
        QVERIFY(Timer(u"tmrControl"_s)->isActive());
        QVERIFY(!Timer(u"tmrSnapshot"_s)->isActive());
        QCOMPARE(Text(u"lblStatus"_s), u"Status: En attente (17:00)"_s);
    }
}

void TestMainTurnvista::controlTickAfterTheStartTimeSamples()
{
    OpenWindow();
    // One tick does both things: it switches from waiting to sampling and takes the first sample
    // at once, without waiting out an interval.
    StartSamplingAt(QTime(17, 0, 5));

    const TLoggedRequest sent = LastChangeSet();
    QCOMPARE(sent.ChangeSetTable, u"TURNVISTA"_s);
    QCOMPARE(sent.ChangeRows.size(), 1);
    QCOMPARE(sent.ChangeRows.first().RowState, u"Inserted"_s);
    const QVariantMap row = sent.ChangeRows.first().Current;
    QCOMPARE(row.value(u"FundRaisingName"_s).toString(), TDemoClub::FundRaising);
    QCOMPARE(row.value(u"TimeFrame"_s).toString(), u"17:00"_s);
    QCOMPARE(row.value(u"TotalAtTime"_s).toInt(), 10);
    QCOMPARE(row.value(u"IncrementAtTime"_s).toInt(), 10);
    // The server assigns the key. The window sends none, or a negative placeholder that cannot
    // collide with a stored one.
    QVERIFY(!row.contains(u"TV_ID"_s) || row.value(u"TV_ID"_s).toInt() < 0);

    QVERIFY(!Timer(u"tmrControl"_s)->isActive());
    QCOMPARE(Timer(u"tmrSnapshot"_s)->interval(), 600000);
    // The waiting text stays on after the automatic start; the timers above are what shows that
    // sampling runs.
    QCOMPARE(Text(u"lblStatus"_s), u"Status: En attente (17:00)"_s);
    QCOMPARE(Text(u"lblLastSnap"_s), u"Dernier échantillon 17:00"_s);
    ShowsRunningState();

    // The list shows the reloaded sample, as the newest row.
    QCOMPARE(StoredSamples(), (QList<TStoredSample>{{u"17:00"_s, 10, 10}}));
    auto *list = Find<QListView>(u"ListView_BilletsList"_s);
    QCOMPARE(list->model()->rowCount(), 1);
    QCOMPARE(list->currentIndex().row(), 0);
    // An empty change log means the sample is settled. A row left here would be sent again with
    // the next one.
    QCOMPARE(Cohortdesk->FDMemTableTurnvista->ChangeCount(), 0);
}

void TestMainTurnvista::incrementsFollowThePreviousSample()
{
    OpenWindow();
    StartSamplingAt(QTime(17, 0, 5));
    FStation->Admit(TDemoClub::FundRaising, 25);
    FNow = QTime(17, 10, 5);
    FWindow->tmrSnapshotTimer();
    // The total stays the same, so the third sample has an increment of 0. It must be stored all
    // the same.
    FStation->Admit(TDemoClub::FundRaising, 25);
    FNow = QTime(17, 20, 5);
    FWindow->tmrSnapshotTimer();

    QCOMPARE(StoredSamples(),
             (QList<TStoredSample>{{u"17:00"_s, 10, 10}, {u"17:10"_s, 25, 15}, {u"17:20"_s, 25, 0}}));
    QCOMPARE(Text(u"lblNBPresence"_s), u"25"_s);
    // The tracked list ends on the newest sample.
    auto *list = Find<QListView>(u"ListView_BilletsList"_s);
    QCOMPARE(list->model()->rowCount(), 3);
    QCOMPARE(list->currentIndex().row(), 2);
    // RecNo counts from 1 and the list's rows from 0, so record 3 and row 2 are the same sample.
    QCOMPARE(Cohortdesk->FDMemTableTurnvista->RecNo(), 3);
    // Each item shows the time, the total and the increase.
    auto *items = qobject_cast<TListItemAppearanceDelegate *>(list->itemDelegate());
    QVERIFY(items != nullptr);
    QVERIFY(items->ItemAppearance()->inherits("TMultiDetailItemAppearance"));
    QVERIFY(items->ItemEditAppearance()->inherits("TMultiDetailShowCheckAppearance"));
    QCOMPARE(items->ItemHeight(), 30);
    // Row 1 is the second sample, so the three texts should be its time 17:10, its total 25 and
    // its increase 25 - 10 = 15.
    const QHash<QString, QVariant> shown = items->ItemData(list->model()->index(1, 0));
    QCOMPARE(shown.value(u"Text"_s).toString(), u"17:10"_s);
    QCOMPARE(shown.value(u"det1"_s).toString(), u"25"_s);
    QCOMPARE(shown.value(u"det2"_s).toString(), u"15"_s);
}

void TestMainTurnvista::stopTimePassedStopsTheSampling()
{
    OpenWindow();
    StartSamplingAt(QTime(17, 0, 5));
    // A sample at the stop time's exact instant does not stop.
    FNow = QTime(20, 0);
    FWindow->tmrSnapshotTimer();
    QVERIFY(Timer(u"tmrSnapshot"_s)->isActive());

    // The sample that finds the stop time passed is still stored, which makes three; only then
    // does the sampling end.
    FNow = QTime(20, 0, 30);
    FWindow->tmrSnapshotTimer();
    QCOMPARE(StoredSamples().size(), 3);
    QCOMPARE(Text(u"lblStatus"_s), u"Status: Arrêté (20:00)"_s);
    QVERIFY(!Timer(u"tmrSnapshot"_s)->isActive());
    QVERIFY(!Timer(u"tmrControl"_s)->isActive());
    ShowsRunningState();

    // Until the user stops, nothing more is sampled.
    FWindow->tmrSnapshotTimer();
    // The clock is past the start time, so only the stopped state keeps this tick from starting
    // the sampling again.
    FWindow->tmrControlTimer();
    QCOMPARE(StoredSamples().size(), 3);
    Click(u"butStop"_s);
    QCOMPARE(Text(u"lblStatus"_s), u"Status: Arrêté manuellement"_s);
    QCOMPARE(Buttons(), (QList<bool>{true, true, false, true}));
}

void TestMainTurnvista::manualStopAndStart()
{
    OpenWindow();
    Click(u"butStop"_s);
    QCOMPARE(Text(u"lblStatus"_s), u"Status: Arrêté manuellement"_s);
    QVERIFY(!Timer(u"tmrControl"_s)->isActive());
    QVERIFY(!Timer(u"tmrSnapshot"_s)->isActive());
    QCOMPARE(Buttons(), (QList<bool>{true, true, false, true}));

    Find<QSpinBox>(u"spinMinutes"_s)->setValue(30);
    FNow = QTime(16, 30);
    // A manual start samples immediately and ignores the start time: it is 16:30 and the window
    // was set to 17:00.
    Click(u"butStart"_s);
    QCOMPARE(Text(u"lblStatus"_s), u"Status: Démarré manuellement"_s);
    QVERIFY(Timer(u"tmrSnapshot"_s)->isActive());
    // The spin box is read at the click: 30 minutes are 1800000 ms. The 5 set further down takes
    // effect when waiting begins again.
    QCOMPARE(Timer(u"tmrSnapshot"_s)->interval(), 1800000);
    QVERIFY(!Timer(u"tmrControl"_s)->isActive());
    ShowsRunningState();
    QCOMPARE(StoredSamples(), (QList<TStoredSample>{{u"16:30"_s, 10, 10}}));

    // Stopped and waiting again: the increment goes on from the last sample.
    Click(u"butStop"_s);
    FStation->Admit(TDemoClub::FundRaising, 12);
    Find<QSpinBox>(u"spinMinutes"_s)->setValue(5);
    Click(u"butWatingMode"_s);
    QCOMPARE(Text(u"lblStatus"_s), u"Status: En attente (17:00)"_s);
    QCOMPARE(Timer(u"tmrSnapshot"_s)->interval(), 300000);
    StartSamplingAt(QTime(17, 0, 1));
    // The previous total outlives the stop and the new wait, so the increase is 12 - 10 = 2 and
    // not 12.
    QCOMPARE(StoredSamples().last(), (TStoredSample{u"17:00"_s, 12, 2}));
}

void TestMainTurnvista::manualStartAfterTheStopTime()
{
    OpenWindow();
    Click(u"butStop"_s);
    FNow = QTime(21, 15);
    Click(u"butStart"_s);
    // Starting after the stop time is not refused. It gives exactly one sample, whose end then
    // stops the sampling.
    QCOMPARE(StoredSamples(), (QList<TStoredSample>{{u"21:15"_s, 10, 10}}));
    QCOMPARE(Text(u"lblStatus"_s), u"Status: Arrêté (20:00)"_s);
    QVERIFY(!Timer(u"tmrSnapshot"_s)->isActive());
    // Stopped by time is not idle: Stop remains the one enabled button.
    ShowsRunningState();
}

void TestMainTurnvista::invalidStartTimeShowsAnErrorAtEachTick()
{
    OpenWindow();
    Click(u"butStop"_s);
    auto *start = Find<QLineEdit>(u"editStartTime"_s);
    start->clear();
    // The keys go through the field's input filter, which drops the h and leaves 1700, a text
    // without a colon that no accepted pattern matches.
    QTest::keyClicks(start, u"17h00"_s); // the edit takes no letter
    QCOMPARE(start->text(), u"1700"_s);
    // Wait mode accepts the text unparsed, and the status even displays it; the error appears at
    // the ticks.
    Click(u"butWatingMode"_s);
    FNow = QTime(23, 0);
    FWindow->tmrControlTimer();
    FWindow->tmrControlTimer();
    QCOMPARE(FStation->Prompts().Texts(TPromptKind::Error),
             (QStringList{u"'1700' n'est pas une heure valide"_s, u"'1700' n'est pas une heure valide"_s}));
    // The error does not end the waiting, so the same box comes back with each tick until the user
    // stops and corrects the time.
    QVERIFY(Timer(u"tmrControl"_s)->isActive());
    QCOMPARE(Text(u"lblStatus"_s), u"Status: En attente (1700)"_s);
    QCOMPARE(Requests(u"ApplyFDDatasetDelta"_s), 0);
}

void TestMainTurnvista::invalidStopTimeTakesNoSample()
{
    OpenWindow();
    Click(u"butStop"_s);
    Find<QLineEdit>(u"editStopTime"_s)->setText(u"20"_s);
    // Compared below to show that the stop time is parsed before the attendance is asked for: a
    // bad one costs no request.
    const int counts = Requests(u"GetNBEntry"_s);
    Click(u"butStart"_s);
    FWindow->tmrSnapshotTimer();
    // One error from the click and one from the tick.
    QCOMPARE(FStation->Prompts().Texts(TPromptKind::Error).size(), 2);
    QCOMPARE(Requests(u"GetNBEntry"_s), counts);
    QCOMPARE(StoredSamples().size(), 0);
    // The manual start itself took effect, so later ticks keep trying and keep reporting.
    QVERIFY(Timer(u"tmrSnapshot"_s)->isActive());
    QCOMPARE(Text(u"lblStatus"_s), u"Status: Démarré manuellement"_s);
}

void TestMainTurnvista::ticksDuringARequestAreSkipped()
{
    OpenWindow();
    Click(u"butStop"_s);
    FNow = QTime(18, 0);
    Click(u"butStart"_s);
    QCOMPARE(StoredSamples().size(), 1);
    // The timers fire while a slow count blocks the window: none of them samples again.
    QTimer *snapshot = Timer(u"tmrSnapshot"_s);
    // Short enough to fire many times during the 400 ms the count is held up.
    snapshot->setInterval(20);
    // With midnight as the start time the control tick would always find it passed, so the clock
    // cannot be the reason it does nothing.
    Find<QLineEdit>(u"editStartTime"_s)->setText(u"00:00"_s);
    // Started by hand: in the sampling state the window keeps this timer off.
    Timer(u"tmrControl"_s)->start(20);
    FStation->Server().Faults().Set(u"GetNBEntry"_s, {TFault::TKind::Delay, 400, 1});
    QSignalSpy fired(snapshot, &QTimer::timeout);
    FWindow->tmrSnapshotTimer();
    // Both timers stop before anything is counted, so that no tick can add a sample after the
    // request has ended.
    snapshot->stop();
    Timer(u"tmrControl"_s)->stop();
    // Guards the test itself: if the timers had not fired during the request, the count below
    // would prove nothing.
    QVERIFY(fired.count() > 2);
    // One sample from the click and one from the direct call.
    QCOMPARE(StoredSamples().size(), 2);
}

void TestMainTurnvista::resetStatistics_data()
{
    // The rows and their columns answer, message, erased and reloaded come from the support class.
    TProgramStation::AddRightsCheckRows();
}

void TestMainTurnvista::resetStatistics()
{
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QFETCH(bool, erased);
    QFETCH(bool, reloaded);
    // Another fund raising's samples are never touched.
    FStation->Exec(u"INSERT INTO Turnvista (FundRaisingName, TimeFrame, TotalAtTime, IncrementAtTime) "
                   u"VALUES ('Gala 2024', '18:00', 50, 50)"_s);
    OpenWindow();
    Click(u"butStop"_s);
    FNow = QTime(18, 0);
    Click(u"butStart"_s);
    // Stopped again so that no timer adds a sample or a request between the counts taken before
    // and after the reset.
    Click(u"butStop"_s);
    QCOMPARE(StoredSamples().size(), 1);
    // The show and the sample have already caused loads, so only the difference is compared.
    const int loads = Requests(u"GetFDDataset"_s);

    // The answer must be queued before the trigger, since the prompt is met inside that call.
    FStation->Prompts().QueueInput(answer);
    Find<QAction>(u"mnuResetAllStats"_s)->trigger();

    const TPromptRecord asked = FStation->Prompts().Records().value(0);
    QCOMPARE(asked.Kind, TPromptKind::Input);
    QCOMPARE(asked.Caption, u"Mise a zéro des statistiques pour la levée de fond courante"_s);
    QVERIFY(asked.Masked);
    // An empty message in the row means that no message box may appear at all.
    QCOMPARE(FStation->Prompts().Texts(TPromptKind::Message),
             message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(StoredSamples().isEmpty(), erased);
    QCOMPARE(Requests(u"ExecuteQry"_s), erased ? 1 : 0);
    if (erased)
        QCOMPARE(FStation->Server().Log().Last(u"ExecuteQry"_s).Parameters.value(u"sqlQry"_s).toString(),
                 u"DELETE FROM Turnvista WHERE FundRaisingName = 'Souper d''automne 2025'"_s);
    QCOMPARE(Requests(u"GetFDDataset"_s), loads + (reloaded ? 1 : 0));
    // The list must agree with the server: empty after an erase, otherwise still showing the one
    // sample.
    QCOMPARE(Find<QListView>(u"ListView_BilletsList"_s)->model()->rowCount(), erased ? 0 : 1);
    QCOMPARE(
        FStation->Scalar(u"SELECT COUNT(*) FROM Turnvista WHERE FundRaisingName = 'Gala 2024'"_s).toInt(), 1);

    // The next increment is measured from the last sample all the same.
    FStation->Admit(TDemoClub::FundRaising, 14);
    FNow = QTime(18, 30);
    Click(u"butStart"_s);
    // Erasing the rows leaves the window's previous total at 10, so the increase is 14 - 10 = 4
    // whether or not anything was erased.
    QCOMPARE(StoredSamples().last(), (TStoredSample{u"18:30"_s, 14, 4}));
}

void TestMainTurnvista::resetConnectionDeletesTheSettingsAndTheSamples()
{
    OpenWindow();
    // The samples deleted here are the local cache file; the rows on the server are not looked at.
    const QString samples = FStation->DataFolder() + u"Turnvista.mtb"_s;
    QVERIFY(QFile::exists(samples));
    QVERIFY(QFile::exists(FStation->SettingsPath()));
    Find<QAction>(u"mnuResetConnection"_s)->trigger();
    QVERIFY(!QFile::exists(samples));
    QVERIFY(!QFile::exists(FStation->SettingsPath()));
    QCOMPARE(FStation->Prompts().Texts(TPromptKind::Message),
             QStringList{u"La connection a été effacer, veuillez relancer l'application."_s});
    // With the settings gone the program cannot go on, so it asks to terminate and the message
    // tells the user to start it again.
    QVERIFY(uMainServices::TerminationRequested());
}

void TestMainTurnvista::failedReloadEndsTheBusyDisplay()
{
    OpenWindow();
    // The fault applies to one request only, so the loads after the sample further down succeed.
    FStation->Server().Faults().Set(u"GetFDDataset"_s, {TFault::TKind::ServerError, 0, 1});
    QTest::mouseClick(Find<QWidget>(u"sbutRefresh"_s), Qt::LeftButton);
    // A reload the user asked for reports its failure in a box, unlike a failed sample, which uses
    // the status line.
    QCOMPARE(FStation->Prompts().Texts(TPromptKind::Error).size(), 1);
    QVERIFY(!Find<QWidget>(u"AniIndicator1"_s)->isVisible());
    const auto *effect =
        qobject_cast<QGraphicsOpacityEffect *>(Find<QWidget>(u"ScaledLayout1"_s)->graphicsEffect());
    // The busy display dims the layout. Afterwards either the effect is gone or it is back at full
    // opacity; both count as ended.
    QVERIFY(effect == nullptr || qFuzzyCompare(effect->opacity(), 1.0));

    // The samples still go to the server after a failed reload.
    Click(u"butStop"_s);
    FNow = QTime(18, 0);
    Click(u"butStart"_s);
    QCOMPARE(StoredSamples(), (QList<TStoredSample>{{u"18:00"_s, 10, 10}}));
}

void TestMainTurnvista::failedSampleIsShownAndRetried_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<TFault::TKind>("kind");
    // Whether the failed samples reach the server with the retry (a count that failed
    // gives no sample to carry).
    QTest::addColumn<bool>("carried");
    // The status line's opening: a send that may have reached the server is not said failed.
    QTest::addColumn<QString>("told");
    const QString notStored = u"Status: Échantillon de 18:00 non enregistré : "_s;
    // Without a count there is no total and so no row to keep, which is why carried is false for
    // both count faults.
    QTest::newRow("count refused") << u"GetNBEntry"_s << TFault::TKind::ServerError << false << notStored;
    QTest::newRow("count unanswered")
        << u"GetNBEntry"_s << TFault::TKind::DropConnection << false << notStored;
    QTest::newRow("send refused") << u"ApplyFDDatasetDelta"_s << TFault::TKind::ServerError << true
                                  << notStored;
    // The connection broke after the send, so the window cannot know whether the row arrived, and
    // the text must say so.
    QTest::newRow("send unanswered")
        << u"ApplyFDDatasetDelta"_s << TFault::TKind::DropConnection << true
        << u"Status: Échantillon de 18:00 : la réponse du serveur a été perdue, il est "
           u"peut-être enregistré. "_s;
}

// The window's own timer keeps sampling through a failing server: no box waits for a
// click, the status line says in red when and why, and the first tick after the server
// recovers stores the sample.
void TestMainTurnvista::failedSampleIsShownAndRetried()
{
    QFETCH(QString, operation);
    QFETCH(TFault::TKind, kind);
    QFETCH(bool, carried);
    QFETCH(QString, told);
    OpenWindow();
    Click(u"butStop"_s);
    // A minute later at each sample.
    FNow = QTime(18, 0);
    // Every reading of the clock advances it by a minute, which gives each attempt its own
    // TimeFrame, so the test can tell which attempt was stored.
    FWindow->SetClock([this] {
        const QTime now = FNow;
        FNow = FNow.addSecs(60);
        return now;
    });
    // A count of -1 keeps the fault on until Clear is called.
    FStation->Server().Faults().Set(operation, {kind, 0, -1});
    Click(u"butStart"_s);

    auto *status = Find(u"lblStatus"_s);
    QVERIFY2(status->text().startsWith(told), qPrintable(status->text()));
    QVERIFY(status->text().size() > told.size());
    // The colour comes from the style, which may not be applied yet after a change; reading the
    // palette without this could give the old colour.
    status->ensurePolished();
    const QColor failed = status->palette().color(status->foregroundRole());
    QVERIFY2(failed.red() == 255 && failed.green() < 100 && failed.blue() < 100, qPrintable(failed.name()));
    QVERIFY(status->wordWrap());
    QVERIFY(status->heightForWidth(status->width()) <= status->height()); // the reason is not cut
    // The last-sample label names stored samples only, so it is still empty.
    QCOMPARE(Text(u"lblLastSnap"_s), QString());
    ShowsRunningState();

    QTimer *snapshot = Timer(u"tmrSnapshot"_s);
    QVERIFY(snapshot->isActive());
    // From here the window's own timer does the work, at 30 ms instead of minutes.
    snapshot->setInterval(30);
    const int tried = Requests(operation);
    // At least two more attempts, which shows that a failure does not end the sampling.
    QTRY_VERIFY(Requests(operation) >= tried + 2);
    QVERIFY(StoredSamples().isEmpty());
    QVERIFY(FStation->Prompts().Records().isEmpty());

    FStation->Server().Faults().Clear(operation);
    QTRY_VERIFY(!StoredSamples().isEmpty());
    snapshot->stop();
    QTRY_COMPARE(FStation->Prompts().Records().size(), 0); // none, even from the last ticks

    const QList<TStoredSample> stored = StoredSamples();
    int increases = 0;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        increases += stored.at(i).Increment;
        // Times in HH:mm have a fixed width, so comparing the texts compares the times. Strictly
        // rising times also rule out duplicates.
        QVERIFY(i == 0 || stored.at(i - 1).TimeFrame < stored.at(i).TimeFrame);
    }
    // The attendance stays at 10 throughout, so one sample carries the 10 and the others add 0. A
    // sample counted twice would give 20.
    QCOMPARE(increases, 10); // no sample counted twice, none lost
    // A kept row goes out with its original time, 18:00. If the count failed, the first stored
    // sample is a later attempt.
    QCOMPARE(stored.first().TimeFrame == u"18:00"_s, carried);
    QCOMPARE(Text(u"lblLastSnap"_s), u"Dernier échantillon "_s + stored.last().TimeFrame);
    QCOMPARE(status->text(), u"Status: Démarré manuellement"_s);
    status->ensurePolished();
    // Success must bring back the normal colour as well as the text.
    QCOMPARE(status->palette().color(status->foregroundRole()), QColor(u"gold"_s));
    QCOMPARE(Cohortdesk->FDMemTableTurnvista->ChangeCount(), 0);
}

void TestMainTurnvista::sampleWhoseSendFailedIsStoredOnce_data()
{
    QTest::addColumn<TFault::TKind>("kind");
    QTest::addColumn<bool>("stored"); // whether the server stored the sample before the station gave up
    QTest::addColumn<QString>("told");
    QTest::newRow("answer later than the station waits")
        << TFault::TKind::Delay << true
        << u"Status: Échantillon de 18:00 sans réponse du serveur à temps, il est peut-être enregistré. Il "
           u"sera "
           u"cherché sur le serveur"_s;
    // The server answered with a plain refusal, so this text can say for certain that the sample
    // is not stored.
    QTest::newRow("refused before anything was stored")
        << TFault::TKind::ServerError << false << u"Status: Échantillon de 18:00 non enregistré : "_s;
    // The proxy in front of the server gives up at once; the server stores the sample later.
    QTest::newRow("gateway's 504, stored later")
        << TFault::TKind::Gateway << true
        << u"Status: Échantillon de 18:00 : le serveur n'a pas répondu à temps à sa passerelle (statut HTTP "
           u"504), "
           u"il est peut-être enregistré. Il sera cherché sur le serveur"_s;
}

// A sample whose send failed stays in the window's change log and goes with the next
// sample: the server that stored it already does not receive it a second time.
void TestMainTurnvista::sampleWhoseSendFailedIsStoredOnce()
{
    QFETCH(TFault::TKind, kind);
    QFETCH(bool, stored);
    QFETCH(QString, told);
    OpenWindow();
    Click(u"butStop"_s);
    // The fault holds the request for 1500 against the 300 given here, so the station gives up
    // before a delayed answer arrives.
    FStation->Server().UseAsDeployment(300);
    TFault fault{kind, 1500, 1};
    // Set for every row, though only the gateway row's expected text mentions it.
    fault.Status = 504;
    FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, fault);
    FNow = QTime(18, 0);
    Click(u"butStart"_s);
    QVERIFY2(Text(u"lblStatus"_s).startsWith(told), qPrintable(Text(u"lblStatus"_s)));
    // The server may store the sample after the station has given up, so the test waits for it;
    // going on too early would make the lookup miss the row.
    QTRY_COMPARE_WITH_TIMEOUT(StoredSamples().size(), stored ? 1 : 0, 5000);
    // The next sample must succeed, so the short wait is taken back first.
    FStation->Server().UseAsDeployment();

    FStation->Admit(TDemoClub::FundRaising, 25);
    FNow = QTime(18, 10);
    FWindow->tmrSnapshotTimer();

    // The server was asked for the failed sample by all its values, the fund raising quoted.
    QStringList loads;
    for (const TLoggedRequest &load : FStation->Server().Log().Entries(u"GetFDDataset"_s))
        loads.append(load.Parameters.value(u"sqlQry"_s).toString());
    // The match on all values is what tells the lost sample from others. If a row is found, the
    // sample is dropped from what is sent.
    QVERIFY(
        loads.contains(u"SELECT TV_ID FROM Turnvista WHERE FundRaisingName = 'Souper d''automne 2025' AND "
                       u"TimeFrame = '18:00' AND TotalAtTime = 10 AND IncrementAtTime = 10"_s));
    const TLoggedRequest sent = LastChangeSet();
    QCOMPARE(sent.Status, 204);
    QStringList sentTimes;
    for (const TLoggedChangeRow &row : sent.ChangeRows)
        sentTimes.append(row.Current.value(u"TimeFrame"_s).toString());
    // Sorted because the order of the rows within a change set does not matter here.
    sentTimes.sort();
    // If the server had the 18:00 sample, only 18:10 goes out; if not, both go together.
    QCOMPARE(sentTimes, stored ? QStringList{u"18:10"_s} : (QStringList{u"18:00"_s, u"18:10"_s}));

    const QList<TStoredSample> samples = StoredSamples();
    // Both cases must end the same: the second increment is 25 - 10 = 15 even though the first
    // send looked like a failure.
    QCOMPARE(samples, (QList<TStoredSample>{{u"18:00"_s, 10, 10}, {u"18:10"_s, 25, 15}}));
    int increases = 0;
    for (const TStoredSample &sample : samples)
        increases += sample.Increment;
    // 10 + 15 = 25: the increments add up to the attendance only if nothing is lost or doubled.
    QCOMPARE(increases, samples.last().Total);
    QCOMPARE(Cohortdesk->FDMemTableTurnvista->ChangeCount(), 0);
    QCOMPARE(Find<QListView>(u"ListView_BilletsList"_s)->model()->rowCount(), 2);
    QCOMPARE(Text(u"lblStatus"_s), u"Status: Démarré manuellement"_s);
    QCOMPARE(Text(u"lblLastSnap"_s), u"Dernier échantillon 18:10"_s);
    QVERIFY(FStation->Prompts().Records().isEmpty());
}

void TestMainTurnvista::sampleWhoseAnswerWasLost_data()
{
    QTest::addColumn<TFault::TKind>("kind");
    QTest::addColumn<int>("status");
    // The status matters only to the gateway rows, hence the 0.
    QTest::newRow("connection broken") << TFault::TKind::AnswerLost << 0;
    QTest::newRow("gateway's 502") << TFault::TKind::Gateway << 502;
    QTest::newRow("gateway's 504") << TFault::TKind::Gateway << 504;
}

// The server stores the sample and its answer is lost, or a gateway answers for it: the
// sample is sent once, found on the server, and shown stored; the next one counts only the
// arrivals since.
void TestMainTurnvista::sampleWhoseAnswerWasLost()
{
    QFETCH(TFault::TKind, kind);
    QFETCH(int, status);
    OpenWindow();
    Click(u"butStop"_s);
    // Only the requests of this sample should be counted below.
    FStation->Server().Log().Clear();
    TFault fault{kind, 0, 1};
    fault.Status = status;
    FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, fault);
    FNow = QTime(18, 0);
    Click(u"butStart"_s);
    // Exactly one send: after a lost answer the window looks the sample up before it would send
    // again.
    QCOMPARE(FStation->Server().Log().Entries(u"ApplyFDDatasetDelta"_s).size(), 1);
    QCOMPARE(StoredSamples(), (QList<TStoredSample>{{u"18:00"_s, 10, 10}}));
    QCOMPARE(Text(u"lblLastSnap"_s), u"Dernier échantillon 18:00"_s);
    QCOMPARE(Text(u"lblStatus"_s), u"Status: Démarré manuellement"_s);
    // The lookup found the row, so it has to leave the change log; otherwise it would travel with
    // the next sample.
    QCOMPARE(Cohortdesk->FDMemTableTurnvista->ChangeCount(), 0);

    FStation->Admit(TDemoClub::FundRaising, 25);
    FNow = QTime(18, 1);
    FWindow->tmrSnapshotTimer();
    QCOMPARE(StoredSamples(), (QList<TStoredSample>{{u"18:00"_s, 10, 10}, {u"18:01"_s, 25, 15}}));
    // The second change set holds the new sample alone.
    QCOMPARE(LastChangeSet().ChangeRows.size(), 1);
    QCOMPARE(Find<QListView>(u"ListView_BilletsList"_s)->model()->rowCount(), 2);
    QVERIFY(FStation->Prompts().Records().isEmpty());
}

// The server closes a kept-alive connection once it has been idle a while, and samples leave
// around that moment; every other one the server drops unread as well: each is stored once,
// none is told failed or unconfirmed, and nothing is left waiting in the window.
void TestMainTurnvista::samplesAroundTheServersIdleClose()
{
    OpenWindow();
    Click(u"butStop"_s);
    FNow = QTime(18, 0);
    const int idleMs = 150;
    // Shortened so that the waits in the loop can fall on both sides of the close.
    FStation->Server().Server().SetIdleCloseMs(idleMs, 1000);
    QStringList shown;
    QStringList expected;
    QList<TStoredSample> samples;
    for (int i = 0; i < 30; ++i) {
        // The waits grow from 120 to 178 ms in steps of 2 and so pass across the 150 ms idle
        // close.
        QTest::qWait(idleMs - 30 + 2 * i);
        FStation->Admit(TDemoClub::FundRaising, 10 + i);
        // Every odd round also has its send dropped once, 15 of the 30.
        if (i % 2 == 1)
            FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::DropConnection, 0, 1});
        if (i == 0)
            Click(u"butStart"_s);
        else
            FWindow->tmrSnapshotTimer();
        shown.append(Text(u"lblStatus"_s));
        expected.append(u"Status: Démarré manuellement"_s);
        // The total grows by one each round, so every increase after the first is 1; a doubled or
        // lost sample would shift the list.
        samples.append({FNow.toString(u"HH:mm"_s), 10 + i, i == 0 ? 10 : 1});
        FNow = FNow.addSecs(60);
    }
    FStation->Server().Server().SetIdleCloseMs(0);
    QCOMPARE(shown, expected);
    QCOMPARE(StoredSamples(), samples);
    QCOMPARE(Cohortdesk->FDMemTableTurnvista->ChangeCount(), 0);
    QVERIFY(FStation->Prompts().Records().isEmpty());
    // Each dropped one was looked up, then sent once more.
    int lookups = 0;
    // The true or false of startsWith is added as 1 or 0, which counts the lookups among the
    // ordinary loads.
    for (const TLoggedRequest &load : FStation->Server().Log().Entries(u"GetFDDataset"_s))
        lookups += load.Parameters.value(u"sqlQry"_s).toString().startsWith(u"SELECT TV_ID FROM Turnvista"_s);
    // One for each dropped send and none for the others, so an idle close alone must not cause a
    // lookup.
    QCOMPARE(lookups, 15);
}

// The server restarted under the open window has forgotten the station's token: the next
// sample logs the connection account in again, once, and is stored.
void TestMainTurnvista::sampleAfterAServerRestart()
{
    OpenWindow();
    Click(u"butStop"_s);
    FNow = QTime(18, 0);
    Click(u"butStart"_s);
    QCOMPARE(Text(u"lblLastSnap"_s), u"Dernier échantillon 18:00"_s);

    FStation->Server().Restart();
    FStation->Admit(TDemoClub::FundRaising, 25);
    FNow = QTime(18, 10);
    FWindow->tmrSnapshotTimer();
    const QStringList calls = FStation->Calls();
    // The refused count triggers the login and is then repeated before the sample is sent. Only
    // the first four calls are compared, since the reload of the list follows them.
    QVERIFY2(calls.mid(0, 4) == (QStringList{u"GetNBEntry 401"_s, u"Login 200"_s, u"GetNBEntry 200"_s,
                                             u"ApplyFDDatasetDelta 204"_s}),
             qPrintable(calls.join(u", "_s)));
    // A second login would mean that the new token was not kept for the later requests.
    QCOMPARE(calls.filter(u"Login "_s).size(), 1);
    QCOMPARE(StoredSamples(), (QList<TStoredSample>{{u"18:00"_s, 10, 10}, {u"18:10"_s, 25, 15}}));
    QCOMPARE(Text(u"lblLastSnap"_s), u"Dernier échantillon 18:10"_s);
    QCOMPARE(Text(u"lblStatus"_s), u"Status: Démarré manuellement"_s);
    QCOMPARE(Text(u"lblNBPresence"_s), u"25"_s);
    QVERIFY(Timer(u"tmrSnapshot"_s)->isActive());
    QVERIFY(FStation->Prompts().Records().isEmpty());
}

// A sample while the server is down is told in the status line, in French, without a box;
// the next tick after the server is back stores the sample.
void TestMainTurnvista::sampleWhileTheServerIsDownIsTakenOnceItIsBack()
{
    OpenWindow();
    Click(u"butStop"_s);
    FNow = QTime(18, 0);
    Click(u"butStart"_s);

    // With nothing listening the count itself fails, so there is no total and no row to carry
    // over.
    FStation->Server().Stop();
    FNow = QTime(18, 10);
    FWindow->tmrSnapshotTimer();
    QCOMPARE(Text(u"lblStatus"_s), u"Status: Échantillon de 18:10 non enregistré : "_s +
                                       FStation->Unreachable(u"vrk/apimt/ziDovaroService/GetNBEntry"_s));
    // Still the last stored sample, not the attempt at 18:10.
    QCOMPARE(Text(u"lblLastSnap"_s), u"Dernier échantillon 18:00"_s);
    QVERIFY(Timer(u"tmrSnapshot"_s)->isActive());
    QVERIFY(FStation->Prompts().Records().isEmpty());

    FStation->Server().Restart();
    FStation->Admit(TDemoClub::FundRaising, 25);
    FNow = QTime(18, 20);
    FWindow->tmrSnapshotTimer();
    QCOMPARE(FStation->Calls().filter(u"Login "_s), QStringList{u"Login 200"_s});
    // There is no row for 18:10. Its arrivals are in the next increment, 25 - 10 = 15, because the
    // failed attempt did not move the previous total.
    QCOMPARE(StoredSamples(), (QList<TStoredSample>{{u"18:00"_s, 10, 10}, {u"18:20"_s, 25, 15}}));
    QCOMPARE(Text(u"lblLastSnap"_s), u"Dernier échantillon 18:20"_s);
    QCOMPARE(Text(u"lblStatus"_s), u"Status: Démarré manuellement"_s);
    QVERIFY(FStation->Prompts().Records().isEmpty());
}

void TestMainTurnvista::firstIncreaseFollowsTheLastStoredSample_data()
{
    QTest::addColumn<QStringList>("stored"); // fund raising and total of the samples already stored
    QTest::addColumn<int>("increase");
    const QString demo = TDemoClub::FundRaising;
    // With nothing to go back to, the whole attendance of 55 is the increase.
    QTest::newRow("none stored") << QStringList() << 55;
    QTest::newRow("one stored") << QStringList{demo, u"40"_s} << 15;
    // The newest row is the one inserted last, not the one with the highest total: 55 - 20 = 35,
    // where the 40 would give 15.
    QTest::newRow("the newest counts") << QStringList{demo, u"40"_s, demo, u"20"_s} << 35;
    // Rows of another fund raising must not serve as the previous total, so the increase is again
    // 55.
    QTest::newRow("another fund raising's") << QStringList{u"Gala 2024"_s, u"40"_s} << 55;
}

// A restart does not store the whole attendance as the increase since the last sample.
void TestMainTurnvista::firstIncreaseFollowsTheLastStoredSample()
{
    QFETCH(QStringList, stored);
    QFETCH(int, increase);
    // The list holds pairs of name and total, hence the step of two; an empty list inserts
    // nothing.
    for (qsizetype i = 0; i + 1 < stored.size(); i += 2)
        FStation->Exec(u"INSERT INTO Turnvista (FundRaisingName, TimeFrame, TotalAtTime, IncrementAtTime) "
                       u"VALUES (?, '17:00', ?, 0)"_s,
                       {stored.at(i), stored.at(i + 1).toInt()});
    FStation->Admit(TDemoClub::FundRaising, 55);
    // Opened after the inserts, because the window takes the stored total from the load at its
    // show.
    OpenWindow();
    Click(u"butStop"_s);
    FNow = QTime(18, 0);
    Click(u"butStart"_s);
    QCOMPARE(StoredSamples().last(), (TStoredSample{u"18:00"_s, 55, increase}));
    FNow = QTime(18, 10);
    FStation->Admit(TDemoClub::FundRaising, 60);
    FWindow->tmrSnapshotTimer();
    // From the second sample on the window's own total counts: 60 - 55 = 5, whatever was stored
    // earlier.
    QCOMPARE(StoredSamples().last(), (TStoredSample{u"18:10"_s, 60, 5}));
}

void TestMainTurnvista::fundRaisingMissingFromTheTableShowsTheSettingsName()
{
    // init has already created the objects with the demo name, so they are freed and created again
    // to read the new settings.
    FStation->FreeProgramObjects();
    FStation->WriteSettings(u"Levée inconnue"_s);
    FStation->CreateProgramObjects();
    OpenWindow();
    QCOMPARE(Text(u"lblFundRaisingYear"_s), u"Levée inconnue"_s);
    // An unknown name is not an error: the window opens with an empty list and a presence of 0.
    QCOMPARE(Find<QListView>(u"ListView_BilletsList"_s)->model()->rowCount(), 0);
    QCOMPARE(Text(u"lblNBPresence"_s), u"0"_s);
}

void TestMainTurnvista::fullScreenFollowsTheMenuMark()
{
    OpenWindow();
    QAction *fullScreen = Find<QAction>(u"mnuFullScreen"_s);
    QVERIFY(!fullScreen->isChecked());
    // The trigger toggles the check mark, and the window state must follow it in both directions.
    fullScreen->trigger();
    QVERIFY(fullScreen->isChecked());
    QVERIFY(FWindow->windowState().testFlag(Qt::WindowFullScreen));
    fullScreen->trigger();
    QVERIFY(!fullScreen->isChecked());
    QVERIFY(!FWindow->windowState().testFlag(Qt::WindowFullScreen));
}

// The tests create widgets and send mouse and key events, so a full application is needed here.
QTEST_MAIN(TestMainTurnvista)
#include "tst_uMainTurnvista.moc"
