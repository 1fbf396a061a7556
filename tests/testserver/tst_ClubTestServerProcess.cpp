// clubtestserver run as its own process, as the demo runs it, and the local server
// restarted under its clients in both of its modes.

#include "core/clubserver/ILoginService.h"
#include "core/clubserver/TLoginService.h"
#include "core/clubserver/TziDovaroService.h"
#include "core/settings/BuildProfile.h"
#include "platform/rest/EServerError.h"
#include "platform/rest/ETransportError.h"
#include "platform/rest/TRestClient.h"
#include "tests/support/TLocalClubServer.h"
#include "testserver/TDemoClub.h"
#include "testserver/TRequestLog.h"

#include <QNetworkRequest>
#include <QTest>

using namespace Qt::StringLiterals;

// Makes the mode known to QMetaType, through which QTest stores the values of a data column and
// QFETCH reads them back.
Q_DECLARE_METATYPE(TLocalClubServer::TMode)

namespace {

// The connection account's clients of the demo club on a server: the tenant header on
// "/auth" and "/apimt", the bearer token on "/apimt".
struct TDemoClients
{
    // The references and the lambda below tie this object to its place: the server must outlive
    // it, and it must not be moved while Apimt can still call the lambda.
    explicit TDemoClients(const TLocalClubServer &aServer)
        : Server(aServer)
        , Auth(aServer.BaseAddress() + u"vrk/auth"_s, ILoginService::ModelName())
        , Apimt(aServer.BaseAddress() + u"vrk/apimt"_s)
        , Login(Auth)
        , Service(Apimt)
    {
        Auth.AddBeforeSend([](QNetworkRequest &r) { r.setRawHeader("database-name", "demo"); });
        // Token is read through the captured this when the lambda runs, not when it is added, so a
        // later LogIn changes the header without a new client.
        Apimt.AddBeforeSend([this](QNetworkRequest &r) {
            r.setRawHeader("database-name", "demo");
            r.setRawHeader("Authorization", "Bearer " + Token.toUtf8());
        });
    }

    // A second call replaces the token, which is how a test gets back in after a restart.
    void LogIn() { Token = Login.Auth(u"ockb_ybzbazm"_s, Server.ConnectionPassword()); }

    const TLocalClubServer &Server;
    // The two clients stand before the services because members are built in declaration order and
    // each service is constructed from its client.
    TRestClient Auth;
    TRestClient Apimt;
    TLoginService Login;
    TziDovaroService Service;
    QString Token;
};

} // namespace

class tst_ClubTestServerProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void demoSeedAnswersLoginAndEntries();
    void stopsOnSigterm();
    void restartKeepsThePortAndTheClubForgetsTheTokens_data();
    void restartKeepsThePortAndTheClubForgetsTheTokens();
    void restartWithoutAStartRaises();
};

void tst_ClubTestServerProcess::initTestCase()
{
    SetBuildProfile(TBuildProfile::Full);
}

void tst_ClubTestServerProcess::demoSeedAnswersLoginAndEntries()
{
    TLocalClubServer server(TLocalClubServer::TMode::ChildProcess);
    server.Start(u"demo"_s, u"demo"_s);
    server.UseAsDeployment();
    QVERIFY(server.Port() > 0);
    QVERIFY(server.CAFile().endsWith(u"ca.pem"_s));
    // The request log can't be read from a server in another process, so asking for it has to
    // raise.
    QVERIFY_THROWS_EXCEPTION(Exception, server.Log());

    TDemoClients clients(server);
    clients.LogIn();
    QVERIFY(!clients.Token.isEmpty());
    // The first call admits number 42 and returns a positive count. The repeat gets -3, and the
    // equal count afterwards shows that it added nothing.
    const int present = clients.Service.SetEntry(TDemoClub::FundRaising, 42, 1, false);
    QVERIFY(present > 0);
    QCOMPARE(clients.Service.SetEntry(TDemoClub::FundRaising, 42, 1, false), -3);
    QCOMPARE(clients.Service.GetNBEntry(TDemoClub::FundRaising, 0), present);
}

void tst_ClubTestServerProcess::stopsOnSigterm()
{
    TLocalClubServer server(TLocalClubServer::TMode::ChildProcess);
    server.Start();
    server.UseAsDeployment();
    // Taken while the server runs, so that the request after the stop goes to the address it
    // really used.
    const QString base = server.BaseAddress();
    QVERIFY(server.IsRunning());
    server.Stop();
    QVERIFY(!server.IsRunning());
    TRestClient api(base + u"vrk/api"_s);
    // Bounds the wait to two seconds should the connection hang instead of being refused.
    api.SetTimeoutMs(2000);
    QVERIFY_THROWS_EXCEPTION(
        ETransportError,
        api.Send({THttpVerb::Post, u"ziDovaroUpdateService/GetAppVersion"_s, {}, "{}", "application/json"}));
}

void tst_ClubTestServerProcess::restartKeepsThePortAndTheClubForgetsTheTokens_data()
{
    // Each row runs the test once: both modes, each restarted while running and after a stop.
    QTest::addColumn<TLocalClubServer::TMode>("mode");
    QTest::addColumn<bool>("stoppedFirst");
    QTest::newRow("in process") << TLocalClubServer::TMode::InProcess << false;
    QTest::newRow("in process, down for a while") << TLocalClubServer::TMode::InProcess << true;
    QTest::newRow("child process") << TLocalClubServer::TMode::ChildProcess << false;
    QTest::newRow("child process, down for a while") << TLocalClubServer::TMode::ChildProcess << true;
}

void tst_ClubTestServerProcess::restartKeepsThePortAndTheClubForgetsTheTokens()
{
    QFETCH(TLocalClubServer::TMode, mode);
    QFETCH(bool, stoppedFirst);
    TLocalClubServer server(mode);
    server.Start(u"demo"_s, u"demo"_s);
    server.UseAsDeployment();
    const quint16 port = server.Port();

    TDemoClients clients(server);
    clients.LogIn();
    // The same client objects are used before and after the restart, so they reach the new server
    // only if the port stays.
    TziDovaroService &service = clients.Service;
    const int present = service.SetEntry(TDemoClub::FundRaising, 42, 1, false);

    if (stoppedFirst) {
        server.Stop();
        QVERIFY(!server.IsRunning());
        // A transport error, not a server error, shows that nobody answers on the port.
        QVERIFY_THROWS_EXCEPTION(ETransportError, service.GetNBEntry(TDemoClub::FundRaising, 0));
    }
    server.Restart();
    QVERIFY(server.IsRunning());
    QCOMPARE(server.Port(), port);
    QCOMPARE(server.Deployment().DefaultHost, u"127.0.0.1:%1"_s.arg(port));

    // The token of the server before is unknown to this one.
    try {
        service.GetNBEntry(TDemoClub::FundRaising, 0);
        QFAIL("A token of the server before the restart was accepted");
    } catch (const EServerError &e) {
        // Only a server error is caught here; an exception of another type leaves the function and
        // fails the test.
        QCOMPARE(e.Status(), 401);
    }
    // The club's rows stay: the admission before the restart is still there.
    clients.LogIn();
    QCOMPARE(service.GetNBEntry(TDemoClub::FundRaising, 0), present);
    QCOMPARE(service.SetEntry(TDemoClub::FundRaising, 42, 1, false), -3);
    // Only the in-process server has a log to read. The calls before the restart would make both
    // counts 2; the new login and the refused repeat alone make them 1.
    if (mode == TLocalClubServer::TMode::InProcess) {
        // A new server: its request log starts with the calls made since the restart.
        QCOMPARE(server.Log().Entries(u"Auth"_s).size(), 1);
        QCOMPARE(server.Log().Entries(u"SetEntry"_s).size(), 1);
    }
}

void tst_ClubTestServerProcess::restartWithoutAStartRaises()
{
    TLocalClubServer server;
    // Restart needs an earlier Start, and the refused call must not leave a server running.
    QVERIFY_THROWS_EXCEPTION(Exception, server.Restart());
    QVERIFY(!server.IsRunning());
}

QTEST_GUILESS_MAIN(tst_ClubTestServerProcess)
#include "tst_ClubTestServerProcess.moc"
