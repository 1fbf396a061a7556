// The door window driven against the local club server with the demo club: the first
// reload, every status code of a scan, the holder display, the presence count, reduced
// traffic, the input mask, a failing server and a server restarted under the window.
#include "TDoorStation.h"
#include "TDoorWindowTests.h"

#include "apps/wicketeer/uMainWicketeer.h"
#include "core/clubdata/TClubClock.h"
#include "core/clubdata/uCohortdesk.h"
#include "core/clubserver/uZIDovaroClient.h"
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
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTime>

using namespace Qt::StringLiterals;
namespace ini = uINIOperation;

class TestMainWicketeer : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TDoorStation> FStation;
    std::unique_ptr<TMainForm> FWindow;

    template <typename T = QLabel> T *Find(const QString &aName) const
    {
        return FindControl<T>(*FWindow, aName);
    }

    QString Text(const QString &aLabel) const { return Find(aLabel)->text(); }

    // Why the last scan failed, as the status line shows it: its text when it is drawn in
    // red, else nothing.
    QString FailureShown() const { return ::FailureShown(*FWindow); }

    void OpenWindow()
    {
        FWindow = std::make_unique<TMainForm>();
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    }

    void Scan(const QString &aTyped)
    {
        QLineEdit *field = Find<QLineEdit>(u"txtCodebar"_s);
        field->setFocus();
        QTest::keyClicks(field, aTyped);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // The holder lines of a demo ticket as the database holds them.
    QStringList Holder(int aBilletNo) const
    {
        QStringList lines;
        for (const QString &column :
             {u"AcheteurNomComplet"_s, u"AcheteurCompagnie"_s, u"AcheteurTel"_s, u"Vendeur"_s})
            lines.append(
                FStation
                    ->Scalar(
                        u"SELECT %1 FROM Billets WHERE FundRaisingName = ? AND BilletNo = ?"_s.arg(column),
                        {TDemoClub::FundRaising, aBilletNo})
                    .toString());
        return lines;
    }

    QStringList Shown() const
    {
        return {Text(u"lblTicketName"_s), Text(u"lblTicketCie"_s), Text(u"lblTicketTel"_s),
                Text(u"lblTicketVendeur"_s)};
    }

    // The entry time of a ticket as the window writes it.
    QString DoorTimeText(int aBilletNo) const
    {
        const QString stored =
            FStation
                ->Scalar(u"SELECT DoorTime FROM Billets WHERE FundRaisingName = ? AND BilletNo = ?"_s,
                         {TDemoClub::FundRaising, aBilletNo})
                .toString();
        return QDateTime::fromString(stored.left(19), Qt::ISODate).toString(u"yyyy-MM-dd HH:mm:ss"_s);
    }

    int DoorOf(int aBilletNo) const
    {
        return FStation
            ->Scalar(u"SELECT DoorID FROM Billets WHERE FundRaisingName = ? AND BilletNo = ?"_s,
                     {TDemoClub::FundRaising, aBilletNo})
            .toInt();
    }

    // The refused entries the server recorded for a ticket.
    int RefusedEntries(int aBilletNo) const
    {
        return FStation
            ->Scalar(u"SELECT COUNT(*) FROM InvalidEntry WHERE FundRaisingName = ? AND BilletNo = ?"_s,
                     {TDemoClub::FundRaising, aBilletNo})
            .toInt();
    }

    // This station's clock runs aMs ahead of the machine's (behind when negative) until the
    // test ends; the server keeps the machine's.
    static void ShiftStationClock(qint64 aMs)
    {
        TClubClock::SetSource([aMs] { return QDateTime::currentDateTime().addMSecs(aMs); });
    }

    int EnteredCount() const
    {
        return FStation
            ->Scalar(u"SELECT COUNT(*) FROM Billets WHERE FundRaisingName = ? AND DoorID IS NOT NULL"_s,
                     {TDemoClub::FundRaising})
            .toInt();
    }

private slots:
    void initTestCase() { FStation = std::make_unique<TDoorStation>(); }

    void cleanupTestCase()
    {
        FWindow.reset();
        FStation.reset();
    }

    void init() { FStation->StartTest(); }

    void cleanup()
    {
        FWindow.reset();
        TClubClock::SetSource({});
        // The next test's seed needs the server a failed test may have left stopped.
        if (!FStation->Server().IsRunning())
            FStation->Server().Restart();
        QVERIFY2(FStation->Prompts().Failures().isEmpty(),
                 qPrintable(FStation->Prompts().Failures().join(u'\n')));
        FStation->FreeProgramObjects();
    }

    void creationPreparesTheWindow()
    {
        FWindow = std::make_unique<TMainForm>();
        QVERIFY(FWindow->Bound());
        QCOMPARE(FWindow->windowTitle(), u"Quillora - Galadesk - Système de contrôle des billets"_s);
        QVERIFY(Find<QWidget>(u"chkCtrl"_s)->isHidden());
        QCOMPARE(Text(u"lblTicketName"_s), QString());
        QCOMPARE(Text(u"lblTicketNumber1"_s), u"0000"_s);
        QVERIFY(Find<QWidget>(u"AniIndicator1"_s)->isHidden());
        QVERIFY(!Find<QAction>(u"mnuEconoBandWidth"_s)->isChecked());
        QVERIFY(!Find<QAction>(u"MenuItem1"_s)->isVisible());
        QVERIFY(!Find<QWidget>(u"cmdAutomatique"_s)->isEnabled());
        QCOMPARE(Text(u"lblVersion"_s).front(), u'[');
        // Nothing is loaded before the window is shown.
        QCOMPARE(FStation->Server().Log().Entries(u"GetFDDataset"_s).size(), 0);
    }

    void firstReloadLoadsTheCurrentFundRaising()
    {
        OpenWindow();
        const QList<TLoggedRequest> loads = FStation->Server().Log().Entries(u"GetFDDataset"_s);
        QVERIFY(!loads.isEmpty());
        QCOMPARE(loads.first().Parameters.value(u"sqlQry"_s).toString(),
                 u"SELECT * FROM Billets WHERE FundRaisingName = 'Souper d''automne 2025' AND Vendu = 1"_s);
        QCOMPARE(ini::CurrentFundRaising, TDemoClub::FundRaising);
        QCOMPARE(FStation->StoredSetting(u"Application"_s, u"CurrentFundRaising"_s), TDemoClub::FundRaising);
        QCOMPARE(Text(u"lblNBPresence"_s), u"Nombre de personne présentes: %1"_s.arg(EnteredCount()));
        QCOMPARE(FStation->Server().Log().Last(u"GetNBEntry"_s).Parameters.value(u"aDoorID"_s).toInt(), 0);
        QCOMPARE(Text(u"lblWarning"_s), QString());
        QVERIFY(Find<QWidget>(u"txtCodebar"_s)->hasFocus());
        // The seller list holds the active members' full names.
        auto *sellers = Find<QComboBox>(u"cboVendeur"_s);
        QCOMPARE(sellers->count(),
                 FStation->Scalar(u"SELECT COUNT(*) FROM Members WHERE Actif = 1"_s).toInt());
        QCOMPARE(sellers->itemText(0),
                 FStation->Scalar(u"SELECT NomComplet FROM Members WHERE Actif = 1 ORDER BY NomComplet"_s)
                     .toString());
        QVERIFY(Find<QWidget>(u"AniIndicator1"_s)->isHidden());
    }

    void statusCodes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer"); // 0: the server's own answer
        QTest::addColumn<bool>("holderShown");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<bool>("countSet");

        QTest::newRow("admitted") << u"42"_s << 0 << true << u"#42 validé"_s << true;
        QTest::newRow("admitted, paid") << u"44"_s << 0 << true << u"#44 validé"_s << true;
        QTest::newRow("-1 not sold") << u"12"_s << 0 << false << u"Billet non vendu: #12"_s << false;
        QTest::newRow("-2 cancelled") << u"35"_s << 0 << false << u"Billet annulé: #35"_s << false;
        QTest::newRow("-3 already entered")
            << u"281"_s << 0 << true << u"Billet déja entré à <time>, à la porte #2"_s << false;
        QTest::newRow("-4 not found")
            << u"4321"_s << 0 << false << u"Billet non trouvé dans la base de donnée: #4321"_s << false;
        QTest::newRow("0") << u"45"_s << 1000 << false << QString() << false;
        QTest::newRow("-7") << u"46"_s << -7 << false << QString() << false;
    }

    void statusCodes()
    {
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(bool, holderShown);
        QFETCH(QString, warning);
        QFETCH(bool, countSet);
        const int number = typed.toInt();
        if (answer != 0)
            FStation->AnswerSetEntry(number, answer == 1000 ? 0 : answer);
        OpenWindow();
        ini::ComputeSettingsPaths();
        const QString countBefore = Text(u"lblNBPresence"_s);
        FStation->Server().Log().Clear();

        Scan(typed);

        const TLoggedRequest entry = FStation->Server().Log().Last(u"SetEntry"_s);
        QCOMPARE(entry.Parameters.value(u"aBilletNo"_s).toInt(), number);
        QCOMPARE(entry.Parameters.value(u"aDoorID"_s).toInt(), 1);
        QCOMPARE(entry.Parameters.value(u"aFundRaisingName"_s).toString(), TDemoClub::FundRaising);
        QCOMPARE(entry.Parameters.value(u"aEconoBandwidth"_s).toBool(), false);

        warning.replace(u"<time>"_s, DoorTimeText(number));
        QCOMPARE(Text(u"lblWarning"_s), warning);
        if (holderShown) {
            QCOMPARE(Text(u"lblTicketNumber1"_s), u"%1"_s.arg(number, 4, 10, QLatin1Char('0')));
            QCOMPARE(Shown(), Holder(number));
            QCOMPARE(Text(u"lblTableLog"_s), u"Table : Table %1"_s.arg((number - 41) / 10 + 1));
            QCOMPARE(Find(u"imgUnPaid"_s)->isVisible(), number % 3 == 0);
        } else {
            QCOMPARE(Text(u"lblTicketNumber1"_s), u"0000"_s);
            QCOMPARE(Shown(), QStringList(4));
            QCOMPARE(Text(u"lblTableLog"_s), QString());
            QVERIFY(!Find(u"imgUnPaid"_s)->isVisible());
        }
        const QString countNow = Text(u"lblNBPresence"_s);
        if (countSet)
            QCOMPARE(countNow, u"Nombre de personne présentes: %1"_s.arg(EnteredCount()));
        else
            QCOMPARE(countNow, countBefore);
        QVERIFY(Find<QWidget>(u"txtCodebar"_s)->isEnabled());
        QCOMPARE(Find<QLineEdit>(u"txtCodebar"_s)->text(), QString());
        QVERIFY(Find<QWidget>(u"AniIndicator1"_s)->isHidden());
        QVERIFY(Find<QWidget>(u"ScaledLayout1"_s)->graphicsEffect() == nullptr);
        QVERIFY(FStation->Prompts().Texts(TPromptKind::Error).isEmpty());
    }

    void sameTicketTwiceShowsItsOwnEntry()
    {
        OpenWindow();
        FStation->Server().Log().Clear();
        Scan(u"50"_s);
        QCOMPARE(Text(u"lblWarning"_s), u"#50 validé"_s);
        Scan(u"50"_s);
        // The entry is known from the admission itself: nothing is loaded again, and the
        // time shown is the second the admission's answer came, the server's own second or
        // the one after it.
        QVERIFY(FStation->Server().Log().Entries(u"GetFDDataset"_s).isEmpty());
        QCOMPARE(FStation->Requests(u"SetEntry"_s), 2);
        const QString warning = Text(u"lblWarning"_s);
        const QString prefix = u"Billet déja entré à "_s;
        const QString suffix = u", à la porte #1"_s;
        QVERIFY2(warning.startsWith(prefix) && warning.endsWith(suffix), qPrintable(warning));
        const QDateTime shown =
            QDateTime::fromString(warning.mid(prefix.size(), warning.size() - prefix.size() - suffix.size()),
                                  u"yyyy-MM-dd HH:mm:ss"_s);
        const QDateTime stored = QDateTime::fromString(DoorTimeText(50), u"yyyy-MM-dd HH:mm:ss"_s);
        QVERIFY2(shown.isValid() && stored.isValid() && shown >= stored && shown <= stored.addSecs(1),
                 qPrintable(warning + u" / "_s + DoorTimeText(50)));
        QCOMPARE(Shown(), Holder(50));
        QCOMPARE(Text(u"lblTicketNumber1"_s), u"0050"_s);
        // Written as loaded: no send carries the entry back to the server.
        QCOMPARE(Cohortdesk->FDMemTableBillets->ChangeCount(), 0);
    }

    void ticketEnteredElsewhereAfterTheReload()
    {
        OpenWindow();
        const QString count = Text(u"lblNBPresence"_s);
        // Another door admits ticket 60 after this window's reload.
        FStation->Exec(u"UPDATE Billets SET DoorID = 2, DoorTime = '2025-11-08T20:15:00' "
                       u"WHERE FundRaisingName = ? AND BilletNo = 60"_s,
                       {TDemoClub::FundRaising});
        FStation->Server().Log().Clear();
        Scan(u"60"_s);
        QCOMPARE(Text(u"lblWarning"_s), u"Billet déja entré à 2025-11-08 20:15:00, à la porte #2"_s);
        QCOMPARE(Shown(), Holder(60));
        // That one ticket is read again, not the tables; the count is the server's.
        const QList<TLoggedRequest> loads = FStation->Server().Log().Entries(u"GetFDDataset"_s);
        QCOMPARE(loads.size(), 1);
        QCOMPARE(
            loads.first().Parameters.value(u"sqlQry"_s).toString(),
            u"SELECT * FROM Billets WHERE FundRaisingName = 'Souper d''automne 2025' AND BilletNo = 60"_s);
        QCOMPARE(Text(u"lblNBPresence"_s), u"Nombre de personne présentes: %1"_s.arg(EnteredCount()));
        QVERIFY(Text(u"lblNBPresence"_s) != count);
        // The entry is in the loaded row now: the next scan reads nothing.
        FStation->Server().Log().Clear();
        Scan(u"60"_s);
        QCOMPARE(Text(u"lblWarning"_s), u"Billet déja entré à 2025-11-08 20:15:00, à la porte #2"_s);
        QVERIFY(FStation->Server().Log().Entries(u"GetFDDataset"_s).isEmpty());
        QCOMPARE(Cohortdesk->FDMemTableBillets->ChangeCount(), 0);
    }

    void alreadyEnteredWithoutALoadedRow()
    {
        // The time and door of another ticket are never shown: without the ticket's own
        // row they stay empty.
        FStation->AnswerSetEntry(7000, -3);
        OpenWindow();
        Scan(u"7000"_s);
        QCOMPARE(Text(u"lblWarning"_s), u"Billet déja entré à , à la porte #"_s);
        QCOMPARE(Text(u"lblTicketNumber1"_s), u"0000"_s);
        QCOMPARE(Shown(), QStringList(4));
    }

    void admittedTicketNotLoaded()
    {
        OpenWindow();
        // Sold after the window's reload.
        FStation->Exec(u"UPDATE Billets SET Vendu = 1 WHERE FundRaisingName = ? AND BilletNo = 20"_s,
                       {TDemoClub::FundRaising});
        Scan(u"20"_s);
        QCOMPARE(Text(u"lblWarning"_s), u"#20 validé"_s);
        QCOMPARE(Text(u"lblTicketNumber1"_s), u"0000"_s);
        QCOMPARE(Shown(), QStringList(4));
        QCOMPARE(Text(u"lblNBPresence"_s), u"Nombre de personne présentes: %1"_s.arg(EnteredCount()));
    }

    void reducedTrafficKeepsTheCount()
    {
        OpenWindow();
        const QString before = Text(u"lblNBPresence"_s);
        Find<QAction>(u"mnuEconoBandWidth"_s)->trigger();
        QVERIFY(Find<QAction>(u"mnuEconoBandWidth"_s)->isChecked());
        Scan(u"52"_s);
        QCOMPARE(Text(u"lblWarning"_s), u"#52 validé"_s);
        QCOMPARE(Text(u"lblNBPresence"_s), before);
        QCOMPARE(FStation->Server().Log().Last(u"SetEntry"_s).Parameters.value(u"aEconoBandwidth"_s).toBool(),
                 true);
        // A reload still shows the server's count.
        Find<QWidget>(u"sbutRefresh"_s)->setFocus();
        QTest::mouseClick(Find<QWidget>(u"sbutRefresh"_s), Qt::LeftButton);
        QCOMPARE(Text(u"lblNBPresence"_s), u"Nombre de personne présentes: %1"_s.arg(EnteredCount()));
    }

    void inputMaskIsStrippedOnce()
    {
        FStation->WriteSettings(u"club42"_s, 1, u"AB"_s);
        OpenWindow();
        // The first try fails on the server; the retry strips the scanned text once again.
        FStation->Server().Faults().Set(u"SetEntry"_s, {TFault::TKind::ServerError, 0, 1});
        Scan(u"990042"_s);
        QCOMPARE(Find<QLineEdit>(u"txtCodebar"_s)->text(), u"990042"_s);
        QTest::keyClick(Find<QLineEdit>(u"txtCodebar"_s), Qt::Key_Return);
        QCOMPARE(FStation->Prompts().Texts(TPromptKind::Notice), (QStringList{u"0042"_s, u"0042"_s}));
        const QList<TLoggedRequest> entries = FStation->Server().Log().Entries(u"SetEntry"_s);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.last().Parameters.value(u"aBilletNo"_s).toInt(), 42);
        QCOMPARE(Text(u"lblWarning"_s), u"#42 validé"_s);
        QCOMPARE(Find<QLineEdit>(u"txtCodebar"_s)->text(), QString());
    }

    void scanShorterThanTheMaskSendsNothing()
    {
        FStation->WriteSettings(u"club42"_s, 1, u"AB"_s);
        OpenWindow();
        FStation->Server().Log().Clear();
        Scan(u"99"_s);
        QVERIFY(FStation->Prompts().Records().isEmpty());
        QCOMPARE(FailureShown(),
                 u"Code trop court : avec le masque de saisie de 2 caractères, le code lu doit "
                 u"compter au moins 3 caractères."_s);
        QCOMPARE(FStation->Server().Log().Entries(u"SetEntry"_s).size(), 0);
        QCOMPARE(Find<QLineEdit>(u"txtCodebar"_s)->selectedText(), u"99"_s);
    }

    void enterOnAnEmptyFieldSendsNothing()
    {
        OpenWindow();
        FStation->Server().Log().Clear();
        QTest::keyClick(Find<QLineEdit>(u"txtCodebar"_s), Qt::Key_Return);
        QCOMPARE(FStation->Server().Log().Count(), 0);
        QVERIFY(FStation->Prompts().Records().isEmpty());
    }

    void codeFieldTakesDigitsOnly()
    {
        OpenWindow();
        QTest::keyClicks(Find<QLineEdit>(u"txtCodebar"_s), u"4a2-"_s);
        QCOMPARE(Find<QLineEdit>(u"txtCodebar"_s)->text(), u"42"_s);
    }

    void tooLargeANumberSendsNothing()
    {
        OpenWindow();
        FStation->Server().Log().Clear();
        Scan(u"99999999999"_s);
        QCOMPARE(FStation->Server().Log().Entries(u"SetEntry"_s).size(), 0);
        QCOMPARE(FailureShown(), u"« 99999999999 » n'est pas un numéro de billet valide."_s);
        QVERIFY(FStation->Prompts().Records().isEmpty());
        QCOMPARE(Find<QLineEdit>(u"txtCodebar"_s)->text(), u"99999999999"_s);
    }

    // A failed scan is told on the window's status line, in red, on a cleared display, so
    // that nobody takes the previous holder for this ticket's; no box opens.
    void serverErrorKeepsTheScan()
    {
        OpenWindow();
        FStation->Server().Log().Clear();
        Scan(u"42"_s);
        QCOMPARE(Text(u"lblWarning"_s), u"#42 validé"_s);
        FStation->Server().Faults().Set(u"SetEntry"_s, {TFault::TKind::ServerError, 0, 1});
        Scan(u"43"_s);
        QVERIFY(FStation->Prompts().Records().isEmpty());
        QVERIFY(!FailureShown().isEmpty());
        QCOMPARE(FStation->Calls(), (QStringList{u"SetEntry 200"_s, u"SetEntry 500"_s}));
        QCOMPARE(Text(u"lblTicketNumber1"_s), u"0000"_s);
        QCOMPARE(Shown(), QStringList(4));
        QVERIFY(!Find(u"imgUnPaid"_s)->isVisible());
        QVERIFY(Find<QWidget>(u"txtCodebar"_s)->isEnabled());
        QVERIFY(Find<QWidget>(u"txtCodebar"_s)->hasFocus());
        QCOMPARE(Find<QLineEdit>(u"txtCodebar"_s)->text(), u"43"_s);
        QVERIFY(Find<QWidget>(u"AniIndicator1"_s)->isHidden());
        QVERIFY(Find<QWidget>(u"ScaledLayout1"_s)->graphicsEffect() == nullptr);
        // A second Enter retries; the status line is the plain one again.
        QTest::keyClick(Find<QLineEdit>(u"txtCodebar"_s), Qt::Key_Return);
        QCOMPARE(Text(u"lblWarning"_s), u"#43 validé"_s);
        QCOMPARE(FailureShown(), QString());
        QCOMPARE(Find(u"lblWarning"_s)->font().pixelSize(), Find(u"lblTableLog"_s)->font().pixelSize());
    }

    void failedScanIsReplacedByTheNextOne_data()
    {
        QTest::addColumn<bool>("clickedAfterTheError");
        QTest::newRow("selection kept") << false;
        // A click in the field after the failure drops the selection.
        QTest::newRow("field clicked") << true;
    }

    void failedScanIsReplacedByTheNextOne()
    {
        QFETCH(bool, clickedAfterTheError);
        OpenWindow();
        FStation->Server().Faults().Set(u"SetEntry"_s, {TFault::TKind::ServerError, 0, 1});
        Scan(u"43"_s);
        QVERIFY(!FailureShown().isEmpty());
        auto *field = Find<QLineEdit>(u"txtCodebar"_s);
        QCOMPARE(field->text(), u"43"_s);
        QCOMPARE(field->selectedText(), u"43"_s);
        if (clickedAfterTheError) {
            QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
            QVERIFY(!field->hasSelectedText());
        }
        Scan(u"44"_s);
        QCOMPARE(FStation->Server().Log().Last(u"SetEntry"_s).Parameters.value(u"aBilletNo"_s).toInt(), 44);
        QCOMPARE(Text(u"lblWarning"_s), u"#44 validé"_s);
        QCOMPARE(field->text(), QString());
    }

    void failedScanEditedIsSentAsEdited()
    {
        OpenWindow();
        FStation->Server().Faults().Set(u"SetEntry"_s, {TFault::TKind::ServerError, 0, 1});
        Scan(u"4"_s);
        auto *field = Find<QLineEdit>(u"txtCodebar"_s);
        // The operator moves into the failed number and completes it.
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClicks(field, u"3"_s);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(FStation->Server().Log().Last(u"SetEntry"_s).Parameters.value(u"aBilletNo"_s).toInt(), 43);
    }

    // The server restarted under the open window has forgotten the station's token: the
    // next scan logs the connection account in again, once, and is admitted.
    void scanAfterAServerRestart()
    {
        OpenWindow();
        Scan(u"43"_s);
        QCOMPARE(Text(u"lblWarning"_s), u"#43 validé"_s);
        FStation->Server().Restart();
        Scan(u"44"_s);
        QCOMPARE(FStation->Calls(), (QStringList{u"SetEntry 401"_s, u"Auth 200"_s, u"SetEntry 200"_s}));
        QCOMPARE(DoorOf(44), 1);
        QCOMPARE(Text(u"lblWarning"_s), u"#44 validé"_s);
        QCOMPARE(Text(u"lblTicketNumber1"_s), u"0044"_s);
        QCOMPARE(Shown(), Holder(44));
        QCOMPARE(Text(u"lblNBPresence"_s), u"Nombre de personne présentes: %1"_s.arg(EnteredCount()));
        QCOMPARE(Find<QLineEdit>(u"txtCodebar"_s)->text(), QString());
        QVERIFY(FStation->Prompts().Records().isEmpty());
    }

    // A scan while the server is down is told in French and stays selected in the field;
    // Enter sends it again once the server is back.
    void scanWhileTheServerIsDownIsRetriedWithEnter()
    {
        OpenWindow();
        FStation->Server().Stop();
        Scan(u"43"_s);
        QVERIFY(FStation->Prompts().Records().isEmpty());
        QCOMPARE(FailureShown(), FStation->Unreachable(u"vrk/apimt/ziDovaroService/SetEntry"_s));
        auto *field = Find<QLineEdit>(u"txtCodebar"_s);
        QVERIFY(field->isEnabled());
        QCOMPARE(field->text(), u"43"_s);
        QCOMPARE(field->selectedText(), u"43"_s);
        QVERIFY(Find<QWidget>(u"AniIndicator1"_s)->isHidden());

        FStation->Server().Restart();
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(FStation->Calls(), (QStringList{u"SetEntry 401"_s, u"Auth 200"_s, u"SetEntry 200"_s}));
        QCOMPARE(FStation->Server().Log().Last(u"SetEntry"_s).Parameters.value(u"aBilletNo"_s).toInt(), 43);
        QCOMPARE(DoorOf(43), 1);
        QCOMPARE(Text(u"lblWarning"_s), u"#43 validé"_s);
        QCOMPARE(Shown(), Holder(43));
        QCOMPARE(field->text(), QString());
        QVERIFY(FStation->Prompts().Records().isEmpty());
    }

    // The server records the entry and loses its answer: the scan is sent once, and the
    // ticket read again shows that this scan is what recorded the entry, whatever this
    // station's clock says.
    void scanWhoseAnswerWasLost_data()
    {
        QTest::addColumn<qint64>("stationClockShiftMs");
        QTest::newRow("clocks agree") << qint64(0);
        QTest::newRow("station 5 s ahead") << qint64(5000);
        QTest::newRow("station 5 s behind") << qint64(-5000);
        QTest::newRow("station 10 min ahead") << qint64(600000);
        QTest::newRow("station 10 min behind") << qint64(-600000);
        QTest::newRow("station 0.5 s behind") << qint64(-500);
    }

    void scanWhoseAnswerWasLost()
    {
        QFETCH(qint64, stationClockShiftMs);
        ShiftStationClock(stationClockShiftMs);
        OpenWindow();
        FStation->Server().Log().Clear();
        FStation->Server().Faults().Set(u"SetEntry"_s, {TFault::TKind::AnswerLost, 0, 1});
        Scan(u"53"_s);
        QCOMPARE(FStation->Server().Log().Entries(u"SetEntry"_s).size(), 1);
        QCOMPARE(DoorOf(53), 1);
        QCOMPARE(Text(u"lblWarning"_s), u"#53 validé"_s);
        QCOMPARE(Text(u"lblTicketNumber1"_s), u"0053"_s);
        QCOMPARE(Shown(), Holder(53));
        QCOMPARE(Text(u"lblNBPresence"_s), u"Nombre de personne présentes: %1"_s.arg(EnteredCount()));
        QVERIFY(FStation->Prompts().Records().isEmpty());
        QCOMPARE(Find<QLineEdit>(u"txtCodebar"_s)->text(), QString());
        // Sent once: no refused entry was written for a second sending.
        QCOMPARE(
            FStation
                ->Scalar(u"SELECT COUNT(*) FROM InvalidEntry WHERE FundRaisingName = ? AND BilletNo = 53"_s,
                         {TDemoClub::FundRaising})
                .toInt(),
            0);

        // The same ticket shown again is refused with the server's entry time, at once and later.
        Scan(u"53"_s);
        QCOMPARE(Text(u"lblWarning"_s), u"Billet déja entré à %1, à la porte #1"_s.arg(DoorTimeText(53)));
        QTest::qWait(1100);
        Scan(u"53"_s);
        QCOMPARE(Text(u"lblWarning"_s), u"Billet déja entré à %1, à la porte #1"_s.arg(DoorTimeText(53)));
        QCOMPARE(Shown(), Holder(53));

        // An admission answered normally is kept at the server's time, not the station's. The
        // server's clock is read from its answer's Date header, to the second: the scan leaves
        // early in a second, so that the server records it and answers within that second.
        while (QTime::currentTime().msec() > 300)
            QTest::qWait(20);
        Scan(u"54"_s);
        QCOMPARE(Text(u"lblWarning"_s), u"#54 validé"_s);
        Scan(u"54"_s);
        QCOMPARE(Text(u"lblWarning"_s), u"Billet déja entré à %1, à la porte #1"_s.arg(DoorTimeText(54)));
    }

    // A ticket that another station of the same door admitted a few seconds before, after
    // this window's last reload: a scan whose answer is lost finds that entry and refuses it.
    void lostAnswerOnATicketEnteredJustBefore_data()
    {
        QTest::addColumn<qint64>("stationClockShiftMs");
        QTest::newRow("clocks agree") << qint64(0);
        QTest::newRow("station 10 min behind") << qint64(-600000);
        QTest::newRow("station 10 min ahead") << qint64(600000);
    }

    void lostAnswerOnATicketEnteredJustBefore()
    {
        QFETCH(qint64, stationClockShiftMs);
        ShiftStationClock(stationClockShiftMs);
        OpenWindow();
        const QString earlier = QDateTime::currentDateTime().addSecs(-3).toString(u"yyyy-MM-ddTHH:mm:ss"_s);
        FStation->Exec(
            u"UPDATE Billets SET DoorID = 1, DoorTime = ? WHERE FundRaisingName = ? AND BilletNo = 55"_s,
            {earlier, TDemoClub::FundRaising});
        FStation->Server().Faults().Set(u"SetEntry"_s, {TFault::TKind::AnswerLost, 0, 1});
        Scan(u"55"_s);
        QCOMPARE(FStation->Requests(u"SetEntry"_s), 1);
        QCOMPARE(Text(u"lblWarning"_s), u"Billet déja entré à %1, à la porte #1"_s.arg(DoorTimeText(55)));
        QCOMPARE(Shown(), Holder(55));
        QVERIFY(FStation->Prompts().Records().isEmpty());
    }

    // The answer is lost and the ticket cannot be read right after: the volunteer is told,
    // and presenting the ticket again reads it first and shows the guest admitted by the first
    // scan, with no second scan and no refused entry.
    void lostAnswerJudgedWhenTheTicketIsPresentedAgain()
    {
        ShiftStationClock(-600000);
        OpenWindow();
        FStation->Server().Faults().Set(u"SetEntry"_s, {TFault::TKind::AnswerLost, 0, 1});
        FStation->Server().Faults().Set(u"GetFDDataset"_s, {TFault::TKind::ServerError, 0, 1});
        Scan(u"57"_s);
        QCOMPARE(DoorOf(57), 1);
        QVERIFY2(FailureShown().startsWith(
                     u"La réponse du serveur au billet #57 a été perdue et le billet n'a pas "
                     u"pu être relu : on ne sait pas s'il est entré. Présentez-le de "
                     u"nouveau. ("_s),
                 qPrintable(FailureShown()));
        QVERIFY(FStation->Prompts().Records().isEmpty());
        auto *field = Find<QLineEdit>(u"txtCodebar"_s);
        QCOMPARE(field->selectedText(), u"57"_s);

        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(FStation->Requests(u"SetEntry"_s), 1);
        QCOMPARE(Text(u"lblWarning"_s), u"#57 validé"_s);
        QCOMPARE(Shown(), Holder(57));
        QCOMPARE(Text(u"lblNBPresence"_s), u"Nombre de personne présentes: %1"_s.arg(EnteredCount()));
        QCOMPARE(RefusedEntries(57), 0);
        // Judged once: the next showing is refused.
        Scan(u"57"_s);
        QCOMPARE(Text(u"lblWarning"_s), u"Billet déja entré à %1, à la porte #1"_s.arg(DoorTimeText(57)));
    }

    // A lost scan that could not be judged is forgotten once another ticket is scanned: an
    // entry its ticket gets later is not taken for its own.
    void lostScanForgottenAfterAnotherTicket()
    {
        OpenWindow();
        FStation->Server().Faults().Set(u"SetEntry"_s, {TFault::TKind::DropConnection, 0, 1});
        FStation->Server().Faults().Set(u"GetFDDataset"_s, {TFault::TKind::ServerError, 0, 1});
        Scan(u"59"_s);
        QVERIFY(!FailureShown().isEmpty());
        Find<QLineEdit>(u"txtCodebar"_s)->clear();
        Scan(u"60"_s);
        QCOMPARE(Text(u"lblWarning"_s), u"#60 validé"_s);
        // Another station of this door admits ticket 59.
        FStation->Exec(
            u"UPDATE Billets SET DoorID = 1, DoorTime = ? WHERE FundRaisingName = ? AND BilletNo = 59"_s,
            {QDateTime::currentDateTime().toString(u"yyyy-MM-ddTHH:mm:ss"_s), TDemoClub::FundRaising});
        Scan(u"59"_s);
        QCOMPARE(Text(u"lblWarning"_s), u"Billet déja entré à %1, à la porte #1"_s.arg(DoorTimeText(59)));
    }

    // The scan never reached the server (the connection broke under it): the ticket read
    // after shows no entry, the scan goes once more by itself and the guest is admitted, with
    // one entry and no refused one.
    void scanThatNeverArrivedIsSentAgain()
    {
        OpenWindow();
        FStation->Server().Log().Clear();
        FStation->Server().Faults().Set(u"SetEntry"_s, {TFault::TKind::DropConnection, 0, 1});
        Scan(u"52"_s);
        QCOMPARE(FStation->Requests(u"SetEntry"_s), 2);
        QCOMPARE(Text(u"lblWarning"_s), u"#52 validé"_s);
        QCOMPARE(Shown(), Holder(52));
        QCOMPARE(DoorOf(52), 1);
        QCOMPARE(Text(u"lblNBPresence"_s), u"Nombre de personne présentes: %1"_s.arg(EnteredCount()));
        QCOMPARE(
            FStation
                ->Scalar(u"SELECT COUNT(*) FROM InvalidEntry WHERE FundRaisingName = ? AND BilletNo = 52"_s,
                         {TDemoClub::FundRaising})
                .toInt(),
            0);
        QVERIFY(FStation->Prompts().Records().isEmpty());
    }

    // The server closes a kept-alive connection once it has been idle a while, as web servers
    // do, and scans leave around that moment, some crossing the close: every scan shows its
    // normal outcome, and every ticket is entered once.
    void scansAroundTheServersIdleClose()
    {
        OpenWindow();
        // The close reaches the station only a second later: every scan that leaves after
        // 150 ms of silence crosses it.
        const int idleMs = 150;
        FStation->Server().Server().SetIdleCloseMs(idleMs, 1000);
        FStation->Server().Log().Clear();
        QStringList shown;
        QStringList expected;
        for (int i = 0; i < 60; ++i) {
            const int ticket = 100 + i;
            QTest::qWait(idleMs - 30 + i);
            Scan(QString::number(ticket));
            shown.append(Text(u"lblWarning"_s));
            expected.append(u"#%1 validé"_s.arg(ticket));
        }
        FStation->Server().Server().SetIdleCloseMs(0);
        QCOMPARE(shown, expected);
        for (int ticket = 100; ticket < 160; ++ticket)
            QCOMPARE(DoorOf(ticket), 1);
        QCOMPARE(FStation
                     ->Scalar(u"SELECT COUNT(*) FROM InvalidEntry WHERE FundRaisingName = ? AND BilletNo "
                              u"BETWEEN 100 AND 159"_s,
                              {TDemoClub::FundRaising})
                     .toInt(),
                 0);
        QVERIFY(FStation->Prompts().Records().isEmpty());
        // A crossed scan never reached the server: its ticket was read, then the scan sent
        // again, and the server got each scan once.
        QCOMPARE(FStation->Requests(u"SetEntry"_s), 60);
        QVERIFY(FStation->Requests(u"GetFDDataset"_s) >= 20);
    }

    // The server records the scan after the station stopped waiting: the station sends nothing
    // again by itself and asks for the ticket, without saying it is not entered; presented
    // again, the ticket shows the guest admitted by that scan. One entry, no refused one.
    void scanRecordedAfterTheStationGaveUp()
    {
        OpenWindow();
        FStation->Server().UseAsDeployment(300);
        FStation->Server().Faults().Set(u"SetEntry"_s, {TFault::TKind::Delay, 1000, 1});
        Scan(u"58"_s);
        QCOMPARE(FailureShown(), u"Le serveur n'a pas répondu à temps au billet #58 : on ne sait pas encore "
                                 u"s'il est entré. Présentez-le de nouveau."_s);
        QTRY_COMPARE(DoorOf(58), 1);
        QCOMPARE(FStation->Requests(u"SetEntry"_s), 1);
        FStation->Server().UseAsDeployment();

        QTest::keyClick(Find<QLineEdit>(u"txtCodebar"_s), Qt::Key_Return);
        QCOMPARE(FStation->Requests(u"SetEntry"_s), 1);
        QCOMPARE(Text(u"lblWarning"_s), u"#58 validé"_s);
        QCOMPARE(Shown(), Holder(58));
        QCOMPARE(RefusedEntries(58), 0);
        QVERIFY(FStation->Prompts().Records().isEmpty());
    }

    // Behind a gateway: the proxy answers 502 or 504 to the scan, the server having recorded it
    // or recording it a moment later. The door reads the ticket: the station's own entry is
    // shown admitted at once; otherwise the ticket is asked for again, and presented once the
    // server is done, it is shown admitted. Nothing is sent again, and no refused entry is
    // written.
    void scanBehindAGateway_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("recordedAfterMs"); // 0: recorded before the proxy answers
        QTest::newRow("502, recorded") << 502 << 0;
        QTest::newRow("504, recorded") << 504 << 0;
        QTest::newRow("504, recorded later") << 504 << 400;
    }

    void scanBehindAGateway()
    {
        QFETCH(int, status);
        QFETCH(int, recordedAfterMs);
        OpenWindow();
        TFault gateway{TFault::TKind::Gateway, recordedAfterMs, 1};
        gateway.Status = status;
        FStation->Server().Faults().Set(u"SetEntry"_s, gateway);
        Scan(u"62"_s);
        if (recordedAfterMs > 0) {
            QCOMPARE(FailureShown(),
                     u"Billet #62 : le serveur n'a pas répondu à temps à sa passerelle (statut HTTP "
                     u"504) : on ne sait pas encore s'il est entré. Présentez-le de nouveau."_s);
            QTRY_COMPARE(DoorOf(62), 1);
            QTest::keyClick(Find<QLineEdit>(u"txtCodebar"_s), Qt::Key_Return);
        }
        QCOMPARE(Text(u"lblWarning"_s), u"#62 validé"_s);
        QCOMPARE(FailureShown(), QString());
        QCOMPARE(Shown(), Holder(62));
        QCOMPARE(DoorOf(62), 1);
        QCOMPARE(FStation->Requests(u"SetEntry"_s), 1);
        QCOMPARE(RefusedEntries(62), 0);
        QVERIFY(FStation->Prompts().Records().isEmpty());
    }

    // Out of time before the server records the scan, and presented again once it did: the
    // same. Presented again before, the ticket is sent again, and the first scan's entry is the
    // one the server refuses the second for: the guest is shown admitted all the same.
    void ticketPresentedAgainWhileTheFirstScanIsStillOnItsWay()
    {
        OpenWindow();
        FStation->Server().UseAsDeployment(300);
        FStation->Server().Faults().Set(u"SetEntry"_s, {TFault::TKind::Delay, 1500, 1});
        Scan(u"61"_s);
        QVERIFY2(FailureShown().startsWith(u"Le serveur n'a pas répondu à temps au billet #61"_s),
                 qPrintable(FailureShown()));
        FStation->Server().UseAsDeployment();
        QTest::keyClick(Find<QLineEdit>(u"txtCodebar"_s), Qt::Key_Return);
        QCOMPARE(Text(u"lblWarning"_s), u"#61 validé"_s);
        QCOMPARE(DoorOf(61), 1);
        QVERIFY(FStation->Prompts().Records().isEmpty());
    }

    // The server refused the scan (the ticket is not sold) and the answer was lost: the ticket
    // read after shows no entry, the scan goes once more and gets the server's refusal.
    void lostAnswerOfARefusedScan()
    {
        OpenWindow();
        FStation->Server().Faults().Set(u"SetEntry"_s, {TFault::TKind::AnswerLost, 0, 1});
        Scan(u"25"_s);
        QCOMPARE(FStation->Requests(u"SetEntry"_s), 2);
        QCOMPARE(Text(u"lblWarning"_s), u"Billet non vendu: #25"_s);
        QVERIFY(FStation->Prompts().Records().isEmpty());
    }

    // Two stations set to the same door scan one ticket in the same second: the server admits
    // one, refuses the other, and each shows what the server answered it.
    void twoStationsOfOneDoorScanOneTicket()
    {
        OpenWindow();
        TZIDovaro other;
        other.AssignBaseURL(u"https://"_s + ini::BaseURL + u"/"_s);
        other.SetTenant_DBName(ini::DBName);
        other.PreAuth();
        // Both scans in one second.
        while (QTime::currentTime().msec() > 300)
            QTest::qWait(20);
        QVERIFY(other.SetEntry(TDemoClub::FundRaising, 56, 1, false) > 0);
        Scan(u"56"_s);
        QCOMPARE(Text(u"lblWarning"_s), u"Billet déja entré à %1, à la porte #1"_s.arg(DoorTimeText(56)));
        QVERIFY(FStation->Prompts().Records().isEmpty());
    }

    void reloadErrorEndsTheBusyDisplay()
    {
        OpenWindow();
        FStation->Server().Faults().Set(u"GetFDDataset"_s, {TFault::TKind::ServerError, 0, 1});
        QTest::mouseClick(Find<QWidget>(u"sbutRefresh"_s), Qt::LeftButton);
        // Told on the status line, where no box takes the next scan.
        QVERIFY(!FailureShown().isEmpty());
        QVERIFY(FStation->Prompts().Records().isEmpty());
        QVERIFY(Find<QWidget>(u"AniIndicator1"_s)->isHidden());
        QVERIFY(Find<QWidget>(u"ScaledLayout1"_s)->graphicsEffect() == nullptr);
    }

    // A settings file cut short lacks what the door reaches its club with: the window says so
    // in French, as for a damaged file, before any request; No ends the program, and the file
    // stays as it was, never rewritten with defaults.
    void settingsFileCutShort_data()
    {
        QTest::addColumn<int>("kept"); // bytes kept of the file; -1: half of them
        QTest::addColumn<QString>("fault");
        const QString needed = u"la clé %1 de la section [Connection] %2, alors que le programme en a besoin "
                               u"pour joindre son club."_s;
        QTest::newRow("cut after 40 bytes") << 40 << needed.arg(u"DBName"_s, u"manque"_s);
        QTest::newRow("cut in half") << -1 << needed.arg(u"DBName"_s, u"manque"_s);
        QTest::newRow("cut after the Connection section's name")
            << 13 << needed.arg(u"DBName"_s, u"manque"_s);
        QTest::newRow("cut before the Connection section's name ends")
            << 8 << u"il n'a pas de section [Connection]."_s;
    }

    void settingsFileCutShort()
    {
        QFETCH(int, kept);
        QFETCH(QString, fault);
        // The settings file as a station bound by hand holds it: the club's keys and the door.
        const QByteArray whole =
            u"[Connection]\nBaseURL=127.0.0.1:%1\nProtocol=https\nDBName=%2\n[Application]\n"
            u"DoorID=2\n"_s.arg(FStation->Server().Port())
                .arg(FStation->Tenant())
                .toUtf8();
        const QByteArray cut = whole.left(kept < 0 ? whole.size() / 2 : kept);
        QFile file(FStation->SettingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(cut), cut.size());
        file.close();
        FStation->Server().Log().Clear();
        FStation->Prompts().QueueYesNo(false);

        FWindow = std::make_unique<TMainForm>();
        QVERIFY(!FWindow->Bound());
        QVERIFY(uMainServices::TerminationRequested());
        QCOMPARE(
            FStation->Prompts().Texts(TPromptKind::Question),
            QStringList{u"Le fichier de paramètres "_s + QDir::toNativeSeparators(FStation->SettingsPath()) +
                        u" est endommagé : "_s + fault +
                        u"\nVoulez-vous choisir le club de nouveau et remplacer ce fichier maintenant ?"_s});
        QCOMPARE(FStation->Prompts().Records().size(), 1);
        QCOMPARE(FStation->Server().Log().Count(), 0);
        // Shown, the window that is ending loads nothing and writes nothing.
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
        QCOMPARE(FStation->Server().Log().Count(), 0);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), cut);
    }

    // A settings file that names only the club's database: the club server is the
    // deployment's default host, and the door works.
    void settingsFileWithOnlyTheDatabaseName()
    {
        QFile file(FStation->SettingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(u"[Connection]\nDBName=%1\n"_s.arg(FStation->Tenant()).toUtf8());
        file.close();
        OpenWindow();
        QVERIFY(FWindow->Bound());
        QVERIFY(!uMainServices::TerminationRequested());
        QCOMPARE(ini::BaseURL, FStation->Server().Deployment().DefaultHost);
        QVERIFY(FStation->Prompts().Records().isEmpty());
        Scan(u"63"_s);
        QCOMPARE(Text(u"lblWarning"_s), u"#63 validé"_s);
    }

    void resetConnectionEndsTheProgram()
    {
        OpenWindow();
        Find<QAction>(u"mnuResetConnection"_s)->trigger();
        QVERIFY(!QFile::exists(FStation->SettingsPath()));
        QCOMPARE(FStation->Prompts().Texts(TPromptKind::Message),
                 QStringList{u"La connection a été effacer, veuillez relancer l'application."_s});
        QVERIFY(uMainServices::TerminationRequested());
    }

    void pictureAtStart()
    {
        const QString picture = FStation->DataFolder() + u"logo.png"_s;
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::green);
        QVERIFY(image.save(picture));
        ini::ImagePath = picture;
        ini::WriteImageIni(FStation->DataFolder() + u"WicketeerImage.INI"_s);
        ini::ImagePath.clear();
        OpenWindow();
        QVERIFY(Find<QWidget>(u"sbutBigLogo"_s)->isHidden());
        QVERIFY(!Find(u"imgBigLogo"_s)->pixmap().isNull());
    }

    void unreadablePictureLeavesTheLoadButton()
    {
        ini::ImagePath = FStation->DataFolder() + u"absent.png"_s;
        ini::WriteImageIni(FStation->DataFolder() + u"WicketeerImage.INI"_s);
        ini::ImagePath.clear();
        OpenWindow();
        QVERIFY(!Find<QWidget>(u"sbutBigLogo"_s)->isHidden());
        QVERIFY(Find(u"imgBigLogo"_s)->pixmap().isNull());
    }
};

QTEST_MAIN(TestMainWicketeer)
#include "tst_uMainWicketeer.moc"
