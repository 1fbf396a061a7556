// A sale waiting in the door station when the program ends without closing its window (killed,
// as by a system shutdown, a crash or a flat battery): the next start tells it and sends it,
// looked up first, and it is stored once.
#include "TDoorWindowTests.h"

#include "apps/wicketeer/uMainWicketeer.h"
#include "core/clubdata/TWaitingSales.h"
#include "core/clubdata/uCohortdesk.h"
#include "core/settings/uINIOperation.h"
#include "core/startup/TProgramObjects.h"
#include "platform/ini/TDeployment.h"
#include "platform/memtable/TMemTable.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/TScriptedPrompts.h"
#include "testserver/TDemoClub.h"
#include "testserver/TFaultInjector.h"
#include "testserver/TRequestLog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The door program of the first run, in a process of its own: its window opens on the club of
// the settings file, ticket 470 is sold, and what the volunteer was told is written out; then
// it waits to be killed.
int SellAndWait(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"Wicketeer"_s);
    TDeploymentValues values;
    values.DefaultHost = qEnvironmentVariable("BRENMOOR_TEST_HOST");
    values.HostName = values.DefaultHost;
    values.ConnectionPassword = qEnvironmentVariable("BRENMOOR_TEST_PASSWORD");
    values.CAFile = qEnvironmentVariable("BRENMOOR_TEST_CA");
    values.RequestTimeoutMs = qEnvironmentVariableIntValue("BRENMOOR_TEST_TIMEOUT_MS");
    TDeployment::SetValues(values);
    SetPrompts(std::make_unique<TScriptedPrompts>());
    TProgramObjects objects;
    objects.CreateModules();
    TMainForm window;
    window.show();
    QString told = u"stored"_s;
    try {
        Cohortdesk->AddTicketEntry(470, u"Jean D'Arc"_s, QString(), u"819-555-0100"_s, QString(),
                                   u"Amélie Tremblay"_s);
    } catch (const Exception &error) {
        told = error.Message();
    }
    std::printf("%s\nready\n", told.toUtf8().constData());
    std::fflush(stdout);
    for (;;)
        QThread::sleep(60);
}

} // namespace

class TestWicketeerRestart : public TDoorWindowTests
{
    Q_OBJECT

private:
    int Stored(int aNo) const { return FStation->SoldAtDoor1(aNo); }

    QString Warning() const { return FWindow->findChild<QLabel *>(u"lblWarning"_s)->text(); }
    QString WaitingFile() const { return QDir(FStation->DataFolder()).filePath(TWaitingSales::FileName); }

    // Runs the first run's door until its sale is told; returns what it told.
    QString RunDoorUntilTheSale(QProcess &aDoor, int aTimeoutMs)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"BRENMOOR_SELL_AND_WAIT"_s, u"1"_s);
        environment.insert(u"BRENMOOR_TEST_HOST"_s, u"127.0.0.1:%1"_s.arg(FStation->Server().Port()));
        environment.insert(u"BRENMOOR_TEST_PASSWORD"_s, FStation->Server().ConnectionPassword());
        environment.insert(u"BRENMOOR_TEST_CA"_s, FStation->Server().CAFile());
        environment.insert(u"BRENMOOR_TEST_TIMEOUT_MS"_s, QString::number(aTimeoutMs));
        aDoor.setProcessEnvironment(environment);
        aDoor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        aDoor.start(QCoreApplication::applicationFilePath(), {});
        QByteArray out;
        QElapsedTimer waited;
        waited.start();
        while (!out.contains("ready\n") && waited.elapsed() < 60000 &&
               aDoor.state() != QProcess::NotRunning) {
            aDoor.waitForReadyRead(1000);
            out += aDoor.readAllStandardOutput();
        }
        return QString::fromUtf8(out);
    }

private slots:
    void saleWaitingWhenTheDoorIsKilled_data()
    {
        QTest::addColumn<bool>("storedLate"); // else the server fails the sale
        QTest::addColumn<bool>("serverFailsAtTheRestart");
        QTest::newRow("server error, sent at the restart") << false << false;
        QTest::newRow("stored after the door gave up, found at the restart") << true << false;
        QTest::newRow("server error, still failing at the restart") << false << true;
    }

    void saleWaitingWhenTheDoorIsKilled()
    {
        QFETCH(bool, storedLate);
        QFETCH(bool, serverFailsAtTheRestart);
        FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s,
                                        storedLate ? TFault{TFault::TKind::Delay, 1500, 1}
                                                   : TFault{TFault::TKind::ServerError, 0, -1});
        QProcess door;
        const QString told = RunDoorUntilTheSale(door, storedLate ? 300 : 10000);
        door.kill(); // SIGKILL: nothing of the program runs after it
        door.waitForFinished();
        QVERIFY2(told.startsWith(u"Vente du billet #470 "_s) && told.contains(u"Elle reste en attente"_s),
                 qPrintable(told));
        QCOMPARE(door.exitStatus(), QProcess::CrashExit);
        QVERIFY(QFile::exists(WaitingFile()));
        if (storedLate)
            QTRY_COMPARE_WITH_TIMEOUT(Stored(470), 1, 5000);
        else
            QCOMPARE(Stored(470), 0);
        if (!serverFailsAtTheRestart)
            FStation->Server().Faults().ClearAll();
        FStation->Server().Log().Clear();

        // The next start: the window opens on the same data folder.
        FWindow = std::make_unique<TMainForm>();
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
        if (serverFailsAtTheRestart) {
            QVERIFY2(FailureShown(*FWindow).startsWith(
                         u"La vente en attente du billet #470 n'a pas pu être confirmée par le serveur : "_s),
                     qPrintable(Warning()));
            QCOMPARE(Cohortdesk->PendingSales(), QList<int>{470});
            QVERIFY(QFile::exists(WaitingFile()));
            // The server heals; a reload sends it.
            FStation->Server().Faults().ClearAll();
            QTest::mouseClick(FWindow->findChild<QToolButton *>(u"sbutRefresh"_s), Qt::LeftButton);
        }
        QCOMPARE(Warning(), u"La vente en attente du billet #470 est enregistrée."_s);
        // The sale's entry is counted.
        QCOMPARE(FWindow->findChild<QLabel *>(u"lblNBPresence"_s)->text(),
                 u"Nombre de personne présentes: %1"_s.arg(
                     FStation
                         ->Scalar(u"SELECT COUNT(*) FROM Billets WHERE FundRaisingName = ? AND DoorID > 0"_s,
                                  {TDemoClub::FundRaising})
                         .toInt()));
        QCOMPARE(FailureShown(*FWindow), QString());
        QCOMPARE(Stored(470), 1);
        // Found on the server when it was stored late: not sent again.
        QCOMPARE(FStation->Requests(u"ApplyFDDatasetDelta"_s), storedLate                ? 0
                                                               : serverFailsAtTheRestart ? 2
                                                                                         : 1);
        QCOMPARE(Cohortdesk->PendingSales(), QList<int>());
        QVERIFY(!QFile::exists(WaitingFile()));
        QVERIFY(Cohortdesk->FDMemTableBillets->Locate(u"BilletNo"_s, 470));
        QCOMPARE(Cohortdesk->FDMemTableBillets->FieldByName(u"AcheteurNomComplet"_s)->AsString(),
                 u"Jean D'Arc"_s);
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("BRENMOOR_SELL_AND_WAIT"))
        return SellAndWait(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestWicketeerRestart test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_WicketeerRestart.moc"
