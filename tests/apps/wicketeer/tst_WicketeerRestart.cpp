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
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// The door program in a process of its own, on the test's server (the environment names it)
// and the test's data folder, its program objects made as the program block makes them.
class TChildDoor
{
public:
    TChildDoor(int &argc, char **argv)
        : FApp(argc, argv)
    {
        QCoreApplication::setApplicationName(u"Wicketeer"_s);
        TDeploymentValues values;
        values.DefaultHost = qEnvironmentVariable("BRENMOOR_TEST_HOST");
        values.HostName = values.DefaultHost;
        values.ConnectionPassword = qEnvironmentVariable("BRENMOOR_TEST_PASSWORD");
        values.CAFile = qEnvironmentVariable("BRENMOOR_TEST_CA");
        values.RequestTimeoutMs = qEnvironmentVariableIntValue("BRENMOOR_TEST_TIMEOUT_MS");
        TDeployment::SetValues(values);
        SetPrompts(std::make_unique<TScriptedPrompts>());
        FObjects.CreateModules();
    }

private:
    QApplication FApp;
    TProgramObjects FObjects;
};

// The door program of the first run: its window opens on the club of the settings file,
// ticket 470 is sold, and what the volunteer was told is written out; then it waits to be
// killed.
int SellAndWait(int argc, char **argv)
{
    const TChildDoor door(argc, argv);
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

// The door program started again on a data folder where no file can be written (a full disk):
// the window opens, and what its status line tells is written out; then it ends.
int StartOnAFullDisk(int argc, char **argv)
{
    const TChildDoor door(argc, argv);
    // A write past 0 bytes fails with EFBIG, as a full disk fails it with ENOSPC.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &limit);
    TMainForm window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    std::printf("%s\nsellers=%d\n", window.findChild<QLabel *>(u"lblWarning"_s)->text().toUtf8().constData(),
                window.findChild<QComboBox *>(u"cboVendeur"_s)->count());
    return 0;
}

} // namespace

class TestWicketeerRestart : public TDoorWindowTests
{
    Q_OBJECT

private:
    int Stored(int aNo) const { return FStation->SoldAtDoor1(aNo); }

    QString Warning() const { return FWindow->findChild<QLabel *>(u"lblWarning"_s)->text(); }
    QString WaitingFile() const { return QDir(FStation->DataFolder()).filePath(TWaitingSales::FileName); }

    static QByteArray ReadBytes(const QString &aPath)
    {
        QFile file(aPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void WriteBytes(const QString &aPath, const QByteArray &aBytes)
    {
        QFile file(aPath);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(aBytes), aBytes.size());
    }

    int RowsOf(const QString &aFundRaising, int aNo) const
    {
        return FStation
            ->Scalar(u"SELECT COUNT(*) FROM Billets WHERE FundRaisingName = ? AND BilletNo = ?"_s,
                     {aFundRaising, aNo})
            .toInt();
    }

    // The waiting-sales file an earlier run left, of the kind the test names: ticket 470 sold at
    // this door while the server failed, for this club and fund raising, for another club
    // ("club"), for another fund raising, or the file damaged; then the program's objects made
    // again, as at a new start.
    void MakeWaitingFile(const QString &aKind)
    {
        FWindow = std::make_unique<TMainForm>();
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
        FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::ServerError, 0, -1});
        const QString base = uINIOperation::DBName;
        const QString fundRaising = uINIOperation::CurrentFundRaising;
        if (aKind == u"club")
            uINIOperation::DBName = u"club17"_s;
        if (aKind == u"fund raising")
            uINIOperation::CurrentFundRaising = u"Gala 2024"_s;
        try {
            Cohortdesk->AddTicketEntry(470, u"Jean D'Arc"_s, QString(), u"819-555-0100"_s, QString(),
                                       u"Amélie Tremblay"_s);
        } catch (const Exception &) {
            // The sale waits, in the file.
        }
        uINIOperation::DBName = base;
        uINIOperation::CurrentFundRaising = fundRaising;
        FStation->Server().Faults().ClearAll();
        FWindow.reset(); // as killed: no question, nothing sent
        FStation->FreeProgramObjects();
        FStation->CreateProgramObjects();
        QVERIFY(QFile::exists(WaitingFile()));
        QByteArray bytes = ReadBytes(WaitingFile());
        if (aKind == u"cut") {
            bytes.truncate(bytes.size() / 2);
        } else if (aKind == u"garbage") {
            bytes = "Ceci n'est pas un fichier de ventes.\n";
        } else if (aKind == u"version") {
            bytes.replace(4, 4, QByteArray("\xd0\x07\x00\x00", 4)); // format version 2000, after "ADBS"
        } else if (aKind == u"columns") {
            TMemTable other;
            other.AddField(u"BilletID"_s, TFieldType::Integer);
            other.AddField(u"Nom"_s, TFieldType::String, 50);
            other.Open();
            other.Append();
            other.FieldByName(u"Nom"_s)->SetAsString(u"Marie"_s);
            other.Post();
            bytes = other.SaveToBytes();
        }
        WriteBytes(WaitingFile(), bytes);
    }

    // The door program in a process of its own, in aMode, on this station's server.
    void StartDoor(QProcess &aDoor, const QString &aMode, int aTimeoutMs)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(aMode, u"1"_s);
        environment.insert(u"BRENMOOR_TEST_HOST"_s, u"127.0.0.1:%1"_s.arg(FStation->Server().Port()));
        environment.insert(u"BRENMOOR_TEST_PASSWORD"_s, FStation->Server().ConnectionPassword());
        environment.insert(u"BRENMOOR_TEST_CA"_s, FStation->Server().CAFile());
        environment.insert(u"BRENMOOR_TEST_TIMEOUT_MS"_s, QString::number(aTimeoutMs));
        aDoor.setProcessEnvironment(environment);
        aDoor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        aDoor.start(QCoreApplication::applicationFilePath(), {});
    }

    // Runs the first run's door until its sale is told; returns what it told.
    QString RunDoorUntilTheSale(QProcess &aDoor, int aTimeoutMs)
    {
        StartDoor(aDoor, u"BRENMOOR_SELL_AND_WAIT"_s, aTimeoutMs);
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

    // A waiting-sales file found at start that is not this club's list of waiting sales, or
    // that holds a sale of another fund raising. Nothing of a file that is not used is sent: it
    // is set aside whole and told once; another fund raising's sale is sent under its own fund
    // raising and told. The next two sales of the run are stored once and told sold.
    void waitingFileFoundAtStart_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("asideAs"); // empty: nothing set aside
        const QString unreadable = u"Le fichier des ventes en attente n'a pas pu être lu ("_s;
        QTest::newRow("cut") << u"cut"_s << unreadable << u"illisible"_s;
        QTest::newRow("garbage") << u"garbage"_s << unreadable << u"illisible"_s;
        QTest::newRow("another version") << u"version"_s << unreadable << u"illisible"_s;
        QTest::newRow("a dataset of other columns")
            << u"columns"_s << unreadable + u"ce n'est pas une liste de ventes en attente)"_s
            << u"illisible"_s;
        QTest::newRow("another club's")
            << u"club"_s << u"La vente en attente du billet #470 est celle d'un autre club (base « club17 »"_s
            << u"autre-club"_s;
        QTest::newRow("another fund raising's")
            << u"fund raising"_s << u"La vente en attente du billet #470 de « Gala 2024 » est enregistrée."_s
            << QString();
    }

    void waitingFileFoundAtStart()
    {
        QFETCH(QString, kind);
        QFETCH(QString, told);
        QFETCH(QString, asideAs);
        MakeWaitingFile(kind);
        const QByteArray before = ReadBytes(WaitingFile());
        FStation->Server().Log().Clear();

        FWindow = std::make_unique<TMainForm>();
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
        QVERIFY2(Warning().startsWith(told), qPrintable(Warning()));
        QCOMPARE(FailureShown(*FWindow).isEmpty(), asideAs.isEmpty());
        const QString gala2024 = u"Gala 2024"_s;
        if (asideAs.isEmpty()) {
            QCOMPARE(FStation->Requests(u"ApplyFDDatasetDelta"_s), 1);
            QCOMPARE(RowsOf(gala2024, 470), 1);
            QVERIFY(!QFile::exists(WaitingFile()));
        } else {
            const QString aside = TWaitingSales::FileName + u"."_s + asideAs + u"-"_s +
                                  QDate::currentDate().toString(u"yyyy-MM-dd"_s);
            QVERIFY2(Warning().endsWith(u"Le fichier est gardé à part sous le nom « %1 »."_s.arg(aside)),
                     qPrintable(Warning()));
            QCOMPARE(ReadBytes(QDir(FStation->DataFolder()).filePath(aside)), before);
            QCOMPARE(FStation->Requests(u"ApplyFDDatasetDelta"_s), 0);
            QCOMPARE(RowsOf(gala2024, 470) + RowsOf(TDemoClub::FundRaising, 470), 0);
        }
        QCOMPARE(Cohortdesk->PendingSales(), QList<int>());

        for (const int ticket : {471, 472}) {
            QVERIFY(Sell(ticket));
            QCOMPARE(Warning(), u"Billet #%1 vendu et entré"_s.arg(ticket));
            QCOMPARE(Stored(ticket), 1);
        }
        QVERIFY(!QFile::exists(WaitingFile()));
        // Told once: the next start finds nothing to tell.
        FWindow.reset();
        FStation->FreeProgramObjects();
        FStation->CreateProgramObjects();
        FWindow = std::make_unique<TMainForm>();
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
        QCOMPARE(Warning(), QString());
    }

    // A sale made while another waits, and the look-up of the waiting one fails: nothing is sent,
    // and both are kept in the data folder; the next start sends them, told in one line.
    void saleMadeWhileAnotherWaitsIsKept()
    {
        MakeWaitingFile(u"this club"_s);
        FWindow = std::make_unique<TMainForm>();
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
        QCOMPARE(Warning(), u"La vente en attente du billet #470 est enregistrée."_s);
        FStation->Server().Log().Clear();
        FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::ServerError, 0, 1});
        QVERIFY(Sell(471));
        FStation->Server().Faults().Set(u"GetFDDataset"_s, {TFault::TKind::ServerError, 0, 1});
        QVERIFY(Sell(472));
        QVERIFY2(FailureShown(*FWindow).startsWith(u"Vente du billet #472 non enregistrée"_s),
                 qPrintable(Warning()));
        QCOMPARE(FStation->Requests(u"ApplyFDDatasetDelta"_s), 1); // #471's, refused; #472 never left

        FWindow.reset(); // as killed
        FStation->FreeProgramObjects();
        FStation->CreateProgramObjects();
        FWindow = std::make_unique<TMainForm>();
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
        QCOMPARE(Warning(), u"Les 2 ventes en attente des billets #471 et #472 sont enregistrées."_s);
        QCOMPARE(Stored(471), 1);
        QCOMPARE(Stored(472), 1);
    }

    // A sale of another fund raising read back at start while the server fails: a reload does not
    // drop it, and sends it once the server is back.
    void anotherFundRaisingsSaleWaitsThroughAReload()
    {
        MakeWaitingFile(u"fund raising"_s);
        FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::ServerError, 0, -1});
        FWindow = std::make_unique<TMainForm>();
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
        QVERIFY2(
            FailureShown(*FWindow).startsWith(u"La vente en attente du billet #470 de « Gala 2024 » n'a pas "
                                              u"pu être confirmée par le serveur"_s),
            qPrintable(Warning()));
        auto *reload = FWindow->findChild<QToolButton *>(u"sbutRefresh"_s);
        QTest::mouseClick(reload, Qt::LeftButton);
        QVERIFY2(FailureShown(*FWindow).contains(u"Liste des billets non rechargée"_s),
                 qPrintable(Warning()));
        QCOMPARE(Cohortdesk->PendingSales(), QList<int>{470});
        QVERIFY(QFile::exists(WaitingFile()));

        FStation->Server().Faults().ClearAll();
        QTest::mouseClick(reload, Qt::LeftButton);
        QCOMPARE(Warning(), u"La vente en attente du billet #470 de « Gala 2024 » est enregistrée."_s);
        QCOMPARE(RowsOf(u"Gala 2024"_s, 470), 1);
        QCOMPARE(Cohortdesk->PendingSales(), QList<int>());
        QVERIFY(!QFile::exists(WaitingFile()));
    }

    // Started again with a sale waiting, on a data folder where no file can be written, and the
    // server still failing: the volunteer is told that the settings and the sale could not be
    // kept on disk, the door loads its tickets and sellers all the same, and the files kept
    // earlier are as they were; the next start sends the sale.
    void startOnAFullDisk()
    {
        MakeWaitingFile(u"this club"_s);
        const QByteArray before = ReadBytes(WaitingFile());
        const QByteArray settings = ReadBytes(FStation->SettingsPath());
        FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::ServerError, 0, -1});

        QProcess door;
        StartDoor(door, u"BRENMOOR_START_ON_A_FULL_DISK"_s, 10000);
        QVERIFY(door.waitForFinished(60000));
        const QStringList out = QString::fromUtf8(door.readAllStandardOutput()).trimmed().split(u'\n');
        const QString told = out.value(0);
        // The settings file that could not be written stops nothing: the sellers are loaded.
        QVERIFY2(out.value(1).startsWith(u"sellers="_s) && out.value(1) != u"sellers=0"_s,
                 qPrintable(out.value(1)));
        QVERIFY2(told.startsWith(u"Impossible d'écrire le fichier "_s), qPrintable(told));
        QVERIFY2(
            told.contains(u"La vente en attente du billet #470 n'a pas pu être confirmée par le serveur"_s) &&
                told.contains(
                    u"Elle n'a pas pu être gardée sur le disque : Impossible d'écrire le fichier"_s) &&
                told.contains(u"le fichier dépasse la taille permise"_s),
            qPrintable(told));
        QCOMPARE(ReadBytes(WaitingFile()), before);
        QCOMPARE(ReadBytes(FStation->SettingsPath()), settings);
        QCOMPARE(Stored(470), 0);

        FStation->Server().Faults().ClearAll();
        FWindow = std::make_unique<TMainForm>();
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
        QCOMPARE(Warning(), u"La vente en attente du billet #470 est enregistrée."_s);
        QCOMPARE(Stored(470), 1);
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("BRENMOOR_SELL_AND_WAIT"))
        return SellAndWait(argc, argv);
    if (qEnvironmentVariableIsSet("BRENMOOR_START_ON_A_FULL_DISK"))
        return StartOnAFullDisk(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestWicketeerRestart test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_WicketeerRestart.moc"
