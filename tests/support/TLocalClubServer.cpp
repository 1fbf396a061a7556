/*
 * Runs the club test server for the tests, either on a thread of this process or as a child
 * process, and hands out what a client needs to reach it. Data folder and connection password are
 * made once per object and the port outlives Stop, so Restart brings back the same server at the
 * same address. Calls that touch the server object in process go to its thread through FContext
 * and block the caller until done. Log, faults, seeding and databases can be reached only in
 * process; address and deployment values serve both modes.
 */
#include "tests/support/TLocalClubServer.h"

#include "platform/Exception.h"
#include "platform/ini/TIniFile.h"
#include "testserver/TSeedRegistry.h"
#include "testserver/TServerModules.h"
#include "testserver/TTestServer.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

namespace {

// Twelve characters, letters and digits alternating, like a real connection password.
QString RandomPassword()
{
    // Even places take a letter, odd ones a digit; bounded leaves out its upper limit, so 26 and
    // 10 reach just z and 9.
    QString out;
    auto *random = QRandomGenerator::global();
    for (int i = 0; i < 12; ++i)
        out += i % 2 == 0 ? QChar(u'a' + random->bounded(26)) : QChar(u'0' + random->bounded(10));
    return out;
}

} // namespace

TLocalClubServer::TLocalClubServer(TMode aMode)
    : FMode(aMode)
    , FPassword(RandomPassword())
{
    if (!FData.isValid())
        throw Exception(QStringLiteral("Cannot make a data folder for the local club server"));
}

// A QThread must not be destroyed while it runs, so the server is stopped before the members go.
TLocalClubServer::~TLocalClubServer()
{
    Stop();
}

void TLocalClubServer::Start(const QString &aSeed, const QString &aTenant)
{
    // On a running server the call does nothing: the seed and tenant given are ignored.
    if (IsRunning())
        return;
    // Port 0 leaves the choice to the server; the port it took is read back into FPort.
    if (FMode == TMode::InProcess)
        StartInProcess(aSeed, aTenant, 0);
    else
        StartChild(aSeed, aTenant, 0);
}

// Starts again on the old port, so clients that hold the address still reach it. The empty seed
// means no seeding: the server finds the data folder as it was left.
void TLocalClubServer::Restart()
{
    if (FPort == 0)
        throw Exception(
            QStringLiteral("The local club server was never started: it has no port to restart on"));
    const quint16 port = FPort;
    Stop();
    if (FMode == TMode::InProcess)
        StartInProcess(QString(), QString(), port);
    else
        StartChild(QString(), QString(), port);
}

void TLocalClubServer::StartInProcess(const QString &aSeed, const QString &aTenant, quint16 aPort)
{
    TTestServerConfig config;
    config.DataFolder = FData.path();
    config.CertFolder = QStringLiteral(TESTSUPPORT_CERT_DIR);
    config.ConnectionPassword = FPassword;
    config.Port = aPort;

    FThread = std::make_unique<QThread>();
    FThread->setObjectName(QStringLiteral("clubtestserver"));
    FThread->start();
    // An object without a parent, as only such a one can be moved to another thread; calls invoked
    // on it run there.
    FContext = new QObject;
    FContext->moveToThread(FThread.get());
    QString error;
    // The server is made, and later destroyed, on its own thread: its sockets and timers
    // belong there.
    QMetaObject::invokeMethod(
        FContext,
        [&] {
            // An exception must not leave a call run by Qt's event loop, so its message is carried
            // over and thrown again on the caller's thread.
            try {
                auto server = std::make_unique<TTestServer>(config);
                TServerModules::Install(*server);
                // Seeded before the server starts, so the first request already meets the data.
                if (!aSeed.isEmpty())
                    TSeedRegistry::Run(aSeed, *server, aTenant);
                FPort = server->Start();
                FCAFile = server->CAFile();
                // Released only once everything has succeeded; until then the unique_ptr destroys
                // a half-started server on this same thread.
                FServer = server.release();
            } catch (const Exception &e) {
                error = e.Message();
            }
        },
        Qt::BlockingQueuedConnection);
    // Stop ends the thread that is already running, so a later Start begins afresh.
    if (!FServer) {
        Stop();
        throw Exception(QStringLiteral("The local club server did not start: %1").arg(error));
    }
}

void TLocalClubServer::StartChild(const QString &aSeed, const QString &aTenant, quint16 aPort)
{
    const QString deployment = QDir(FData.path()).filePath(QStringLiteral("deployment.ini"));
    TIniFile ini(deployment);
    // The password reaches the child through this file, named in its environment, and not on the
    // command line.
    ini.WriteString(QStringLiteral("Deployment"), QStringLiteral("ConnectionPassword"), FPassword);
    ini.UpdateFile();

    QStringList args{QStringLiteral("--data"),  QDir(FData.path()).filePath(QStringLiteral("data")),
                     QStringLiteral("--port"),  QString::number(aPort),
                     QStringLiteral("--certs"), QStringLiteral(TESTSUPPORT_CERT_DIR)};
    if (!aSeed.isEmpty())
        args << QStringLiteral("--seed") << aSeed << QStringLiteral("--tenant") << aTenant;
    FProcess = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BRENMOOR_DEPLOYMENT"), deployment);
    FProcess->setProcessEnvironment(env);
    // The child's error output appears with the test's own, while its standard output stays
    // readable here for the line that reports the port.
    FProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess->start(QStringLiteral(TESTSUPPORT_CLUBTESTSERVER), args);
    QByteArray line;
    if (FProcess->waitForStarted(10000)) {
        // The line may arrive in pieces, so reading goes on until a line end. The 15 seconds apply
        // to each wait, not to the whole; the loop also ends when the child exits.
        while (!line.contains('\n') && FProcess->waitForReadyRead(15000))
            line += FProcess->readAll();
    }
    const QString first = QString::fromUtf8(line.left(line.indexOf('\n'))).trimmed();
    const int caAt = first.indexOf(QStringLiteral(" ca="));
    bool ok = false;
    // For "port=49152 ca=/tmp/ca.pem" caAt is 10: the five characters from 5 on are the port, and
    // the path starts at 14, after the four of " ca=".
    if (first.startsWith(QStringLiteral("port=")) && caAt > 0) {
        FPort = quint16(first.mid(5, caAt - 5).toUInt(&ok));
        FCAFile = first.mid(caAt + 4);
    }
    // After a Restart FPort still holds the old port when the line cannot be read, so ok has to be
    // checked as well.
    if (!ok || FPort == 0) {
        Stop();
        throw Exception(QStringLiteral("clubtestserver did not start (first line: \"%1\")").arg(first));
    }
}

// Can be called at any time, also after a start that failed half way: each part is taken down only
// if it exists. FPort is left as it is for Restart.
void TLocalClubServer::Stop()
{
    if (FThread) {
        if (FContext) {
            // Has to come before quit, as the blocking call needs the thread's event loop to
            // answer it.
            QMetaObject::invokeMethod(
                FContext,
                [this] {
                    delete FServer;
                    FServer = nullptr;
                    delete FContext;
                },
                Qt::BlockingQueuedConnection);
            FContext = nullptr;
        }
        FThread->quit();
        FThread->wait();
        FThread.reset();
    }
    if (FProcess) {
        if (FProcess->state() != QProcess::NotRunning) {
            // The child is first asked to end and gets ten seconds for it; only then is it killed.
            FProcess->terminate();
            if (!FProcess->waitForFinished(10000)) {
                FProcess->kill();
                FProcess->waitForFinished(5000);
            }
        }
        FProcess.reset();
    }
    // The clients' network thread sees the closed connections before the test's next call,
    // as it does when a real server goes down some time before the station's next request.
    // A change sent in the very millisecond its kept-alive connection closes is reported as
    // an answer lost, which the tests of each road check on their own.
    QThread::msleep(100);
}

bool TLocalClubServer::IsRunning() const
{
    return FServer || (FProcess && FProcess->state() == QProcess::Running);
}

QString TLocalClubServer::BaseAddress() const
{
    return QStringLiteral("https://127.0.0.1:%1/").arg(FPort);
}

// Built from the present port and CA file at each call. UseAsDeployment passes on a copy of that
// moment, so it has to be called again after a start that changed the port.
TDeploymentValues TLocalClubServer::Deployment() const
{
    TDeploymentValues v;
    v.DefaultHost = QStringLiteral("127.0.0.1:%1").arg(FPort);
    v.HostName = v.DefaultHost;
    v.ConnectionPassword = FPassword;
    v.CAFile = FCAFile;
    return v;
}

void TLocalClubServer::UseAsDeployment() const
{
    TDeployment::SetValues(Deployment());
}

void TLocalClubServer::UseAsDeployment(int aRequestTimeoutMs) const
{
    TDeploymentValues values = Deployment();
    values.RequestTimeoutMs = aRequestTimeoutMs;
    TDeployment::SetValues(values);
}

// Throws in child mode too, where there is no server object here; Log, Faults, Seed and Database
// all come through this check.
TTestServer &TLocalClubServer::Server() const
{
    if (!FServer)
        throw Exception(QStringLiteral("The local club server is not running in this process"));
    return *FServer;
}

TRequestLog &TLocalClubServer::Log() const
{
    return Server().Log();
}

TFaultInjector &TLocalClubServer::Faults() const
{
    return Server().Faults();
}

void TLocalClubServer::Seed(const QString &aSeed, const QString &aTenant) const
{
    TTestServer &server = Server();
    // A seed replaces the tenant's database and closes its connections: it runs on the
    // server's thread, between two requests, never beside a handler (a delayed answer may
    // still be pending there when the next test starts).
    QString error;
    // Kept apart from the text, so a failure with an empty message is still thrown.
    bool failed = false;
    QMetaObject::invokeMethod(
        FContext,
        [&] {
            try {
                TSeedRegistry::Run(aSeed, server, aTenant);
            } catch (const Exception &e) {
                failed = true;
                error = e.Message();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failed)
        throw Exception(error);
}

QSqlDatabase TLocalClubServer::Database(const QString &aTenant) const
{
    return Server().Tenants().Tenant(aTenant);
}
