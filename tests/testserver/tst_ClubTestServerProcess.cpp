// clubtestserver run as its own process, as the demo runs it.

#include "core/clubserver/ILoginService.h"
#include "core/clubserver/TLoginService.h"
#include "core/clubserver/TziDovaroService.h"
#include "core/settings/BuildProfile.h"
#include "platform/rest/EServerError.h"
#include "platform/rest/ETransportError.h"
#include "platform/rest/TRestClient.h"
#include "tests/support/TLocalClubServer.h"
#include "testserver/TDemoClub.h"

#include <QNetworkRequest>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_ClubTestServerProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void demoSeedAnswersLoginAndEntries();
    void stopsOnSigterm();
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
    QVERIFY_THROWS_EXCEPTION(Exception, server.Log());

    TRestClient auth(server.BaseAddress() + u"vrk/auth"_s, ILoginService::ModelName());
    TRestClient apimt(server.BaseAddress() + u"vrk/apimt"_s);
    QString token;
    auth.AddBeforeSend([](QNetworkRequest &r) { r.setRawHeader("database-name", "demo"); });
    apimt.AddBeforeSend([&token](QNetworkRequest &r) {
        r.setRawHeader("database-name", "demo");
        r.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    });
    TLoginService login(auth);
    token = login.Auth(u"ockb_ybzbazm"_s, server.ConnectionPassword());
    QVERIFY(!token.isEmpty());
    TziDovaroService service(apimt);
    const int present = service.SetEntry(TDemoClub::FundRaising, 42, 1, false);
    QVERIFY(present > 0);
    QCOMPARE(service.SetEntry(TDemoClub::FundRaising, 42, 1, false), -3);
    QCOMPARE(service.GetNBEntry(TDemoClub::FundRaising, 0), present);
}

void tst_ClubTestServerProcess::stopsOnSigterm()
{
    TLocalClubServer server(TLocalClubServer::TMode::ChildProcess);
    server.Start();
    server.UseAsDeployment();
    const QString base = server.BaseAddress();
    QVERIFY(server.IsRunning());
    server.Stop();
    QVERIFY(!server.IsRunning());
    TRestClient api(base + u"vrk/api"_s);
    api.SetTimeoutMs(2000);
    QVERIFY_THROWS_EXCEPTION(
        ETransportError,
        api.Send({THttpVerb::Post, u"ziDovaroUpdateService/GetAppVersion"_s, {}, "{}", "application/json"}));
}

QTEST_GUILESS_MAIN(tst_ClubTestServerProcess)
#include "tst_ClubTestServerProcess.moc"
