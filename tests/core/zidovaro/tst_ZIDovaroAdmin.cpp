// The club client's administration operations against the local club test server over
// HTTPS: what the server received (its request log), what its database holds afterwards,
// what the station's data folder holds, and what the user is told.

#include "core/clubserver/uZIDovaroClient.h"
#include "core/entities/TEntityList.h"
#include "core/settings/BuildProfile.h"
#include "core/settings/uINIOperation.h"
#include "platform/rest/EContractError.h"
#include "platform/rest/EServerError.h"
#include "platform/rest/ETransportError.h"
#include "platform/rest/TRestClient.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/TScriptedPrompts.h"
#include "tests/support/TLocalClubServer.h"
#include "tests/support/TProgramStation.h"
#include "testserver/EServiceFault.h"
#include "testserver/TClubLogin.h"
#include "testserver/TClubUpdateService.h"
#include "testserver/TDemoClub.h"
#include "testserver/TFaultInjector.h"
#include "testserver/TRequestLog.h"
#include "testserver/TServiceCall.h"
#include "testserver/TTestServer.h"
#include "testserver/TTokenStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

// Runs the club client against a local HTTPS test server and checks each administration operation
// from both ends: the server's request log and database on one side, return values, prompts,
// settings and data folder on the other. init() seeds the demo tenant and makes a new door program
// client; a test for the lighter build replaces it through MakeClient(). A test then prepares
// rows, faults or settings, calls the client and compares what was sent and what was left behind.
// The build profile, the deployment values and the settings in uINIOperation are shared by the
// whole process, so the tests depend on init() and cleanup() to put them back in order.
Q_DECLARE_METATYPE(TBuildProfile)

namespace {

// Both names must match NomComplet of the seeded members exactly, capitals included; the tests
// look members up by them and expect these levels back as role numbers.
const QString President = u"Amélie Tremblay"_s; // rights level 1
const QString DoorKeeper = u"Chantal Roy"_s;    // rights level 3

// Works on the shared database, which holds VersionInfo, while FStation.Exec() works on the
// tenant's own tables. A statement that fails is reported with its SQL.
void ExecShared(TLocalClubServer &aServer, const QString &aSql)
{
    QSqlQuery Query(aServer.Server().Tenants().Shared());
    QVERIFY2(Query.exec(aSql), qPrintable(aSql));
}

// Every file of a folder with its bytes.
QMap<QString, QByteArray> FolderContent(const QString &aFolder)
{
    // A QMap keeps its keys sorted by code unit, so two snapshots compare whatever order the
    // folder was read in. A list compared with keys() must be sorted the same way:
    // "WicketeerImage.INI" comes before "logo.png", as capitals sort first.
    QMap<QString, QByteArray> Content;
    // Hidden files are listed too, so one left behind by the client shows up in the comparison;
    // subfolders are not.
    for (const QString &Name : QDir(aFolder).entryList(QDir::Files | QDir::Hidden)) {
        QFile File(QDir(aFolder).filePath(Name));
        // A file that cannot be opened keeps its name in the map, with empty bytes.
        Content.insert(Name, File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray());
    }
    return Content;
}

// Gives one text per logged request in log order, such as "PUT vrk/apimt/Settings(1)", so that a
// test can compare a whole sequence or filter it by method.
QStringList Operations(const QList<TLoggedRequest> &aEntries)
{
    QStringList Names;
    for (const TLoggedRequest &Each : aEntries)
        Names.append(Each.Method + u" "_s + Each.Path);
    return Names;
}

} // namespace

class tst_ZIDovaroAdmin : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each data row, not just around each test function,
    // so every row has its own client and seeded tenant. A slot ending in _data supplies the rows
    // of the test with the same name.
    void init();
    void cleanup();

    void userLoginFollowsTheBuild_data();
    void userLoginFollowsTheBuild();
    void validUserAndGetRoleID_data();
    void validUserAndGetRoleID();
    void refusedLoginKeepsTheConnectionToken();
    void loginThatFailsInTransitRaises_data();
    void loginThatFailsInTransitRaises();
    void validUserAndSaveINIAccepted();
    void validUserAndSaveINIRefusedResetsTheStation();
    void validUserAndSaveINIAfterAServerRestart();
    void validUserAndSaveINIOutageTouchesNothing_data();
    void validUserAndSaveINIOutageTouchesNothing();
    void refreshToken_data();
    void refreshToken();

    void getLastVersionReleased_data();
    void getLastVersionReleased();
    void getLastVersionReleasedFailure_data();
    void getLastVersionReleasedFailure();
    void releaseFailureShowsNoSecret();

    void seasonAndFundRaisingTakeTheirOwnRows();
    void seasonSwitchOfTheLighterBuild();
    void noSettingsRowSendsNothing();
    void tokenRefusedOnceIsRenewed();

    void fillMembers_data();
    void fillMembers();
    void setRoleMembers_data();
    void setRoleMembers();
    void setEventTypeCalendar();
    void calendarOnlyInTheDoorProgram();

    void ticketBlocks();
    void addNewDistributionSendsNothing();
    void ticketDocuments();
    void ticketDocumentsOnlyInTheDoorProgram();

private:
    // Valid from MakeClient() until cleanup() resets the pointer.
    TZIDovaro &Client() { return *FClient; }
    // A client made in the given build, pointed at the server's demo tenant.
    void MakeClient(TBuildProfile aProfile);
    // Who the server gave the token of the last "/apimt" request to.
    TTokenHolder LastHolder() const;
    // Files a bound station keeps in its data folder.
    void FillDataFolder();
    // The operation is added to the running server; cleanup() registers the update service again
    // after each test.
    void Replace(const TOperation &aOperation);

    // The door program's station; each test makes its own client of the club server.
    TProgramStation FStation{{u"Wicketeer"_s, TBuildProfile::Full}};
    // This reference and the prompts pointer lead into FStation, so FStation has to stay declared
    // before them: members are initialised in declaration order. FClient comes last and is
    // therefore destroyed before the station it talks to.
    TLocalClubServer &FServer = FStation.Server();
    TScriptedPrompts *FPrompts = &FStation.Prompts();
    std::unique_ptr<TZIDovaro> FClient;
};

void tst_ZIDovaroAdmin::init()
{
    // Tests change roles, settings and tickets in this tenant, and the expected counts and values
    // are those of a new seed.
    FServer.Seed(u"demo"_s, FStation.Tenant());
    FServer.Faults().ClearAll();
    // Some tests overwrite the deployment values, such as the rights bypass user or the connection
    // password, and leave it to this call to bring the server's own values back before the next
    // client is made.
    FServer.UseAsDeployment();
    FPrompts->Clear();
    // cleanup() removes the folder after each test. mkpath() also succeeds when the folder is
    // already there.
    QVERIFY(QDir().mkpath(FStation.DataFolder()));
    // The client sends this name as aAppName when it asks for the released version, and the
    // VersionInfo statements select the same name.
    uINIOperation::AppName = u"Wicketeer"_s;
    MakeClient(TBuildProfile::Full);
}

void tst_ZIDovaroAdmin::cleanup()
{
    // The client goes first, while the build profile is still the one it was made in and its data
    // folder still exists.
    FClient.reset();
    SetBuildProfile(TBuildProfile::Full);
    FStation.RemoveDataFolder();
    FServer.Faults().ClearAll();
    TTestServer &Server = FServer.Server();
    // The registration runs in the server's own thread, and the blocking connection waits until it
    // is done, so the next test cannot start with a half registered service. Such a call deadlocks
    // if the server object ever lives in the calling thread.
    QMetaObject::invokeMethod(
        &Server, [&Server] { TClubUpdateService::Register(Server); }, Qt::BlockingQueuedConnection);
}

void tst_ZIDovaroAdmin::MakeClient(TBuildProfile aProfile)
{
    // The profile has to be set before the constructor runs, since the client depends on it: in
    // the lighter build, for example, it has no calendar list.
    SetBuildProfile(aProfile);
    FClient = std::make_unique<TZIDovaro>();
    Client().AssignBaseURL(FServer.BaseAddress());
    Client().SetTenant_DBName(FStation.Tenant());
    // Cleared last, so that a test which counts or lists requests sees just those sent after the
    // client was set up.
    FServer.Log().Clear();
}

// Callers send GetServerName first, because that request carries the token the client holds at
// that moment. A token the server does not know gives a default TTokenHolder, so the comparison
// fails instead of the lookup.
TTokenHolder tst_ZIDovaroAdmin::LastHolder() const
{
    const QByteArray Header = FServer.Log().Last(u"GetServerName"_s).Header("Authorization");
    // mid(7) drops the scheme "Bearer " (six letters and a space): "Bearer abc" leaves "abc".
    const auto Holder = FServer.Server().Tokens().Find(QString::fromUtf8(Header.mid(7)));
    return Holder.value_or(TTokenHolder());
}

void tst_ZIDovaroAdmin::FillDataFolder()
{
    // The settings are set in memory first because WriteIniFile() saves them from there. The old
    // season and fund raising differ from anything in the database, so a test can tell whether
    // they were replaced.
    uINIOperation::Username = DoorKeeper;
    uINIOperation::Password = TDemoClub::MemberPassword;
    uINIOperation::DBName = FStation.Tenant();
    uINIOperation::CurrentClubYear = u"ancienne saison"_s;
    uINIOperation::CurrentFundRaising = u"ancienne levée"_s;
    uINIOperation::rID = 3;
    uINIOperation::WriteIniFile(uINIOperation::IniFilePath);
    // The names cover both outcomes of a refused user: the release files and the .mtb files are
    // deleted, while ConnManager.cnn, WicketeerImage.INI and logo.png must survive.
    for (const QString &Name :
         {u"Release.ini"_s, u"Tessaro_Release.ini"_s, u"Billets.mtb"_s, u"Members.mtb"_s, u"EventType.mtb"_s,
          u"ConnManager.cnn"_s, u"WicketeerImage.INI"_s, u"logo.png"_s}) {
        QFile File(uINIOperation::DataFolder + Name);
        QVERIFY(File.open(QIODevice::WriteOnly));
        // Each file holds its own name, so a file that was rewritten or swapped differs in
        // FolderContent() even when the list of names is the same.
        File.write("content of " + Name.toUtf8());
    }
}

void tst_ZIDovaroAdmin::Replace(const TOperation &aOperation)
{
    // Adds the operation in the server's thread and waits, as cleanup() does, so the next request
    // already meets it. The operation is captured by value and the lambda owns its copy.
    TTestServer &Server = FServer.Server();
    QMetaObject::invokeMethod(
        &Server, [&Server, aOperation] { Server.Operations().Add(aOperation); },
        Qt::BlockingQueuedConnection);
}

void tst_ZIDovaroAdmin::userLoginFollowsTheBuild_data()
{
    QTest::addColumn<TBuildProfile>("profile");
    QTest::addColumn<QStringList>("sent");
    // The door program logs the connection account in through Auth and then sends the user's Login
    // with that token. The lighter build logs the user in directly, with one request.
    QTest::newRow("door program") << TBuildProfile::Full
                                  << QStringList{u"POST vrk/auth/LoginService/Auth"_s,
                                                 u"POST vrk/apimt/ziDovaroService/Login"_s};
    QTest::newRow("statistics and draw programs")
        << TBuildProfile::Lite << QStringList{u"POST vrk/auth/LoginService/Login"_s};
}

void tst_ZIDovaroAdmin::userLoginFollowsTheBuild()
{
    QFETCH(TBuildProfile, profile);
    QFETCH(QStringList, sent);
    MakeClient(profile);

    Client().UserLogin(President, TDemoClub::MemberPassword);

    // MakeClient() emptied the log, so this is the complete exchange and an extra request fails
    // the test too.
    QCOMPARE(Operations(FServer.Log().Entries()), sent);
    // In both builds the user's login is the last request sent.
    const TLoggedRequest Login = FServer.Log().Entries().last();
    QCOMPARE(Login.Parameters.value(u"User"_s).toString(), President);
    // UserLogin() leaves its token inside the client; this request puts it on the wire, where
    // LastHolder() can look up its owner.
    Client().GetServerName();
    QCOMPARE(LastHolder().User, President);
    QCOMPARE(LastHolder().ConnectionAccount, false);
    // Only a validation dates the token.
    QCOMPARE(Client().TokenAge().date(), QDate(1899, 12, 30));
}

void tst_ZIDovaroAdmin::validUserAndGetRoleID_data()
{
    QTest::addColumn<TBuildProfile>("profile");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("bypass");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("asked");
    // In the rows below, role is the expected result: -1 for a refused login, 0 for the bypass
    // user, otherwise the member's rights level. The last column tells whether GetRoleID may be
    // sent at all.
    const QString Pw = TDemoClub::MemberPassword;
    QTest::newRow("accepted") << TBuildProfile::Full << DoorKeeper << Pw << QString() << 3 << true;
    QTest::newRow("accepted, lighter build")
        << TBuildProfile::Lite << President << Pw << QString() << 1 << true;
    QTest::newRow("wrong password") << TBuildProfile::Full << DoorKeeper << u"Demo"_s << QString() << -1
                                    << false;
    QTest::newRow("unknown user") << TBuildProfile::Full << u"Personne"_s << Pw << QString() << -1 << false;
    QTest::newRow("refused, lighter build")
        << TBuildProfile::Lite << DoorKeeper << u"Demo"_s << QString() << -1 << false;
    // The bypass user still logs in, but gets role 0 without a role request, although the database
    // gives this member level 3.
    QTest::newRow("bypass user") << TBuildProfile::Full << DoorKeeper << Pw << DoorKeeper << 0 << false;
    // The bypass name is compared with its case: "chantal roy" does not match "Chantal Roy", so
    // the role is asked for and the usual 3 comes back.
    QTest::newRow("bypass name in another case")
        << TBuildProfile::Full << DoorKeeper << Pw << u"chantal roy"_s << 3 << true;
    // The bypass spares the role request, not the password check: a wrong password still gives -1.
    QTest::newRow("bypass user refused")
        << TBuildProfile::Full << DoorKeeper << u"Demo"_s << DoorKeeper << -1 << false;
}

void tst_ZIDovaroAdmin::validUserAndGetRoleID()
{
    QFETCH(TBuildProfile, profile);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, bypass);
    QFETCH(int, role);
    QFETCH(bool, asked);
    // Starts from the server's own values and changes one field, so the address and the connection
    // account stay usable.
    TDeploymentValues Deployment = FServer.Deployment();
    Deployment.RightsBypassUser = bypass;
    TDeployment::SetValues(Deployment);
    MakeClient(profile);
    // Taken before the call, as the lower bound for the time the validation gives the token.
    const QDateTime Before = QDateTime::currentDateTime();

    QCOMPARE(Client().ValidUserAndGetRoleID(user, password), role);

    const TLoggedRequest RoleRequest = FServer.Log().Last(u"GetRoleID"_s);
    // Last() gives an entry with status 0 when no request of that name was logged. The other tests
    // use the same check to show that something was not sent.
    QCOMPARE(RoleRequest.Status != 0, asked);
    if (asked)
        QCOMPARE(RoleRequest.Parameters.value(u"Usr"_s).toString(), user);
    // 1899-12-30 is the date TokenAge() reports while no user has been validated; a refused login
    // must leave it there.
    if (role >= 0)
        QVERIFY(Client().TokenAge() >= Before);
    else
        QCOMPARE(Client().TokenAge().date(), QDate(1899, 12, 30));
}

void tst_ZIDovaroAdmin::refusedLoginKeepsTheConnectionToken()
{
    // The refused login must not cost the client the token it already had: the next request still
    // goes out as the connection account and is answered with 200.
    QCOMPARE(Client().ValidUserAndGetRoleID(DoorKeeper, u"Demo"_s), -1);

    Client().GetServerName();
    QVERIFY(LastHolder().ConnectionAccount);
    QCOMPARE(FServer.Log().Last(u"GetServerName"_s).Status, 200);
}

// None of these failures says anything about the user's password, so each must raise. A result of
// -1 would read as a refused user, and ValidUserAndSaveINI() resets the station on a refusal.
void tst_ZIDovaroAdmin::loginThatFailsInTransitRaises_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("server down") << u"down"_s;
    QTest::newRow("connection dropped") << u"drop"_s;
    QTest::newRow("no answer in time") << u"delay"_s;
    QTest::newRow("server error") << u"500"_s;
    QTest::newRow("connection account refused") << u"account"_s;
}

void tst_ZIDovaroAdmin::loginThatFailsInTransitRaises()
{
    QFETCH(QString, failure);
    TFault Fault;
    Fault.Times = -1;
    // Far longer than the 300 ms timeout given to the client below, so in the delay row the client
    // gives up first.
    Fault.DelayMs = 2000;
    if (failure == u"down") {
        // The test server does not listen on this port, so no connection is made.
        Client().AssignBaseURL(u"https://127.0.0.1:1/"_s);
    } else if (failure == u"account") {
        TDeploymentValues Deployment = FServer.Deployment();
        // A wrong connection password makes the account's own login fail before the user's is
        // tried. That must surface as EServerError, not as a refused user.
        Deployment.ConnectionPassword = u"z9y8x7w6v5u4"_s;
        TDeployment::SetValues(Deployment);
    } else {
        Fault.Kind = failure == u"drop"    ? TFault::TKind::DropConnection
                     : failure == u"delay" ? TFault::TKind::Delay
                                           : TFault::TKind::ServerError;
        FServer.Faults().Set(u"Login"_s, Fault);
        Client().ApimtClient().SetTimeoutMs(300);
    }

    // Each handler accepts only the failures that belong to its type: down, drop and delay must
    // end in ETransportError, 500 and account in EServerError. The wrong type, or no exception,
    // leaves this false.
    bool Raised = false;
    try {
        Client().ValidUserAndGetRoleID(DoorKeeper, TDemoClub::MemberPassword);
    } catch (const ETransportError &) {
        Raised = failure != u"500" && failure != u"account";
    } catch (const EServerError &Error) {
        Raised = failure == u"500" || failure == u"account";
        QVERIFY(Error.Status() == 500 || failure == u"account");
    }
    QVERIFY(Raised);
    // Status 0: after a failed login the role is not asked for.
    QCOMPARE(FServer.Log().Last(u"GetRoleID"_s).Status, 0);
}

void tst_ZIDovaroAdmin::validUserAndSaveINIAccepted()
{
    FillDataFolder();
    // The database now differs from the old season and fund raising in the settings file, so the
    // checks below can only pass if both were fetched and saved.
    FStation.Exec(
        u"UPDATE Settings SET CurrentClubSeason = '2026-2027', CurrentFundRaising = 'Vente de garage'"_s);
    const QMap<QString, QByteArray> Before = FolderContent(FStation.DataFolder());

    QVERIFY(Client().ValidUserAndSaveINI());

    QCOMPARE(uINIOperation::rID, 3);
    QCOMPARE(FolderContent(FStation.DataFolder()).keys(), Before.keys());
    const QString SettingsFile = uINIOperation::IniFilePath;
    // Memory is emptied before the file is read back; otherwise the comparisons could pass on
    // values that were never written. The path is taken beforehand, so the read does not depend on
    // what the reset does to it.
    uINIOperation::ResetSettingsValues();
    uINIOperation::ReadIniFile(SettingsFile);
    QCOMPARE(uINIOperation::CurrentClubYear, u"2026-2027"_s);
    QCOMPARE(uINIOperation::CurrentFundRaising, u"Vente de garage"_s);
    QCOMPARE(uINIOperation::rID, 3);
    QCOMPARE(uINIOperation::LastRefresh.date(), QDate::currentDate());
    QCOMPARE(uINIOperation::Password, TDemoClub::MemberPassword);
}

void tst_ZIDovaroAdmin::validUserAndSaveINIRefusedResetsTheStation()
{
    FillDataFolder();
    // Only the password in memory changes; the file written by FillDataFolder() still has the
    // right one. The refusal therefore shows that the check uses the value in memory.
    uINIOperation::Password = u"changé depuis"_s;

    QVERIFY(!Client().ValidUserAndSaveINI());

    QCOMPARE(uINIOperation::rID, -1);
    // The settings file is gone as well, along with the release and .mtb files. The names are in
    // the sorted order of keys().
    QCOMPARE(FolderContent(FStation.DataFolder()).keys(),
             (QStringList{u"ConnManager.cnn"_s, u"WicketeerImage.INI"_s, u"logo.png"_s}));
    QVERIFY(FPrompts->Records().isEmpty());
    // After a refusal the client stops before asking for the season.
    QCOMPARE(FServer.Log().Last(u"GetCurrentClubSeason"_s).Status, 0);
}

// The server restarted under a running door program has forgotten the station's token:
// the user's login renews it once and the user is accepted; nothing local is reset.
void tst_ZIDovaroAdmin::validUserAndSaveINIAfterAServerRestart()
{
    FillDataFolder();
    // The first check gives the client a token from the server as it was before the restart, which
    // the restarted server no longer knows.
    QVERIFY(Client().ValidUserAndSaveINI());
    const QMap<QString, QByteArray> Before = FolderContent(FStation.DataFolder());
    FServer.Restart();

    QVERIFY(Client().ValidUserAndSaveINI());

    QCOMPARE(uINIOperation::rID, 3);
    QMap<QString, QByteArray> After = FolderContent(FStation.DataFolder());
    const QString Settings = QFileInfo(uINIOperation::IniFilePath).fileName();
    QVERIFY(After.contains(Settings));
    // The settings file is written again with the time of this check; everything else stays.
    After.remove(Settings);
    QMap<QString, QByteArray> Kept = Before;
    Kept.remove(Settings);
    QCOMPARE(After, Kept);
    // The first Login carries the forgotten token and gets 401, Auth fetches a new one for the
    // connection account, and the same Login is then accepted. The 401 must not be taken for a
    // refused user, which would reset the station.
    QCOMPARE(FStation.Calls().mid(0, 3), (QStringList{u"Login 401"_s, u"Auth 200"_s, u"Login 200"_s}));
}

void tst_ZIDovaroAdmin::validUserAndSaveINIOutageTouchesNothing_data()
{
    // The first rows break the requests of one check in turn: login, role, season, fund raising.
    // Wherever the failure falls, files and settings must stay as they were, so nothing may be
    // stored before the last answer has arrived.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("kind");
    QTest::newRow("login dropped") << u"Login"_s << int(TFault::TKind::DropConnection);
    QTest::newRow("login times out") << u"Login"_s << int(TFault::TKind::Delay);
    QTest::newRow("role request dropped") << u"GetRoleID"_s << int(TFault::TKind::DropConnection);
    QTest::newRow("season request dropped")
        << u"GetCurrentClubSeason"_s << int(TFault::TKind::DropConnection);
    // The hardest row: the season has already arrived when this request fails, and still neither
    // the file nor CurrentClubYear may change.
    QTest::newRow("fund raising request fails")
        << u"GetCurrentFundRaising"_s << int(TFault::TKind::ServerError);
    // An empty operation makes the test point the client at a dead address instead of setting a
    // fault; the kind is then not used.
    QTest::newRow("server down") << QString() << 0;
}

void tst_ZIDovaroAdmin::validUserAndSaveINIOutageTouchesNothing()
{
    QFETCH(QString, operation);
    QFETCH(int, kind);
    FillDataFolder();
    const QMap<QString, QByteArray> Before = FolderContent(FStation.DataFolder());
    if (operation.isEmpty()) {
        Client().AssignBaseURL(u"https://127.0.0.1:1/"_s);
    } else {
        TFault Fault;
        Fault.Kind = TFault::TKind(kind);
        Fault.DelayMs = 2000;
        Fault.Times = -1;
        FServer.Faults().Set(operation, Fault);
        Client().ApimtClient().SetTimeoutMs(300);
    }

    QVERIFY_THROWS_EXCEPTION(Exception, Client().ValidUserAndSaveINI());

    QCOMPARE(FolderContent(FStation.DataFolder()), Before);
    // The folder comparison says nothing about memory, so the settings there are checked on their
    // own.
    QCOMPARE(uINIOperation::CurrentClubYear, u"ancienne saison"_s);
    QCOMPARE(uINIOperation::CurrentFundRaising, u"ancienne levée"_s);
}

void tst_ZIDovaroAdmin::refreshToken_data()
{
    QTest::addColumn<TBuildProfile>("profile");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("refreshed");
    QTest::addColumn<QString>("path");
    QTest::newRow("door program") << TBuildProfile::Full << TDemoClub::MemberPassword << true
                                  << u"vrk/apimt/ziDovaroService/Login"_s;
    QTest::newRow("door program, refused")
        << TBuildProfile::Full << u"Demo"_s << false << u"vrk/apimt/ziDovaroService/Login"_s;
    QTest::newRow("lighter build") << TBuildProfile::Lite << TDemoClub::MemberPassword << true
                                   << u"vrk/auth/LoginService/Login"_s;
    QTest::newRow("lighter build, refused")
        << TBuildProfile::Lite << u"Demo"_s << false << u"vrk/auth/LoginService/Login"_s;
}

void tst_ZIDovaroAdmin::refreshToken()
{
    QFETCH(TBuildProfile, profile);
    QFETCH(QString, password);
    QFETCH(bool, refreshed);
    QFETCH(QString, path);
    MakeClient(profile);
    // Gives the client the connection account's token beforehand, and the log is then emptied.
    // Without this the door program's first logged request would be Auth, not the login being
    // checked.
    Client().PreAuth();
    FServer.Log().Clear();

    QCOMPARE(Client().RefreshToken(DoorKeeper, password), refreshed);

    QCOMPARE(FServer.Log().Entries().first().Path, path);
    Client().GetServerName();
    // A refused refresh leaves the connection account's token in use, so the client can go on
    // sending requests.
    QCOMPARE(LastHolder().User, refreshed ? DoorKeeper : TClubLogin::ConnectionUser);
    QCOMPARE(Client().TokenAge().date(), refreshed ? QDate::currentDate() : QDate(1899, 12, 30));
}

void tst_ZIDovaroAdmin::getLastVersionReleased_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("version");
    // Each platform has its own version number, so a value read from the wrong column is noticed.
    QTest::newRow("WIN") << u"WIN"_s << u"3.0.131_|_100"_s;
    QTest::newRow("OSX") << u"OSX"_s << u"3.0.132_|_010"_s;
    QTest::newRow("IOS") << u"IOS"_s << u"3.0.133_|_001"_s;
    QTest::newRow("AND") << u"AND"_s << u"3.0.134_|_111"_s;
    // Tags are matched with their case. An unknown tag gives the text "error" as a normal result,
    // with no exception and no message to the user.
    QTest::newRow("tag in another case") << u"win"_s << u"error"_s;
    QTest::newRow("Linux") << u"LIN"_s << u"error"_s;
}

void tst_ZIDovaroAdmin::getLastVersionReleased()
{
    QFETCH(QString, tag);
    QFETCH(QString, version);
    ExecShared(FServer,
               u"UPDATE VersionInfo SET VersionWIN = '3.0.131_|_100', VersionOSX = '3.0.132_|_010', "
               "VersionIOS = '3.0.133_|_001', VersionAND = '3.0.134_|_111' WHERE AppName = 'Wicketeer'"_s);
    // The client holds a token from here on, which gives the header checks below their meaning:
    // the version request must leave out both the token and the database name even when the client
    // has them.
    Client().PreAuth();

    QCOMPARE(Client().GetLastVersionReleased(tag), version);

    const TLoggedRequest Sent = FServer.Log().Last(u"GetAppVersion"_s);
    QCOMPARE(Sent.Path, u"vrk/api/ziDovaroUpdateService/GetAppVersion"_s);
    QCOMPARE(Sent.Parameters.value(u"aAppName"_s).toString(), u"Wicketeer"_s);
    QVERIFY(!Sent.HasHeader("database-name"));
    QVERIFY(!Sent.HasHeader("Authorization"));
    QVERIFY(FPrompts->Records().isEmpty());
}

void tst_ZIDovaroAdmin::getLastVersionReleasedFailure_data()
{
    QTest::addColumn<TBuildProfile>("profile");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message");
    // The message starts with the class of the raised error: Exception when the client finds no
    // usable version, EServerError when the server answered with an error.
    QTest::newRow("no release of the program")
        << TBuildProfile::Full << u"none"_s
        << u"Exception Srv error raised, message : Aucune version publiée de Wicketeer sur le serveur."_s;
    QTest::newRow("version without a value")
        << TBuildProfile::Full << u"null"_s
        << u"Exception Srv error raised, message : La version WIN de Wicketeer n'a pas de valeur."_s;
    QTest::newRow("server error")
        << TBuildProfile::Full << u"500"_s
        << u"EServerError Srv error raised, message : Le serveur n'a pas pu exécuter la demande : The server failed on purpose"_s;
    QTest::newRow("lighter build: no release") << TBuildProfile::Lite << u"none"_s << QString();
    QTest::newRow("lighter build: server error") << TBuildProfile::Lite << u"500"_s << QString();
}

void tst_ZIDovaroAdmin::getLastVersionReleasedFailure()
{
    QFETCH(TBuildProfile, profile);
    QFETCH(QString, failure);
    QFETCH(QString, message);
    MakeClient(profile);
    // "none" removes the program's row, "null" keeps it without a WIN value, and "500" sets a
    // default TFault, which makes the server answer with an error.
    if (failure == u"none")
        ExecShared(FServer, u"DELETE FROM VersionInfo WHERE AppName = 'Wicketeer'"_s);
    else if (failure == u"null")
        ExecShared(FServer, u"UPDATE VersionInfo SET VersionWIN = NULL"_s);
    else
        FServer.Faults().Set(u"GetAppVersion"_s, TFault());

    // The lighter build keeps the failure to itself: the caller gets an empty string and the user
    // sees nothing.
    if (profile == TBuildProfile::Lite) {
        QCOMPARE(Client().GetLastVersionReleased(u"WIN"_s), QString());
        QVERIFY(FPrompts->Records().isEmpty());
        return;
    }
    // The door program does both: it shows one message and raises the error to the caller.
    QVERIFY_THROWS_EXCEPTION(Exception, Client().GetLastVersionReleased(u"WIN"_s));
    QCOMPARE(FPrompts->Texts(TPromptKind::Message), QStringList{message});
}

void tst_ZIDovaroAdmin::releaseFailureShowsNoSecret()
{
    Client().PreAuth();
    // Two secrets have to be masked: the member's password, known from the settings in memory, and
    // the connection account's password, known from the deployment values.
    uINIOperation::Password = u"Secret-du-membre"_s;
    const QString Connection = FServer.ConnectionPassword();
    // A server that echoes secrets in its error message.
    Replace({u"vrk/api"_s, u"ziDovaroUpdateService"_s, u"GetAppVersion"_s, TAccess::Open,
             TParameterStyle::Json, [Connection](TServiceCall &) -> TServerReply {
                 // Thrown inside the server's handler, this reaches the client as an error reply
                 // with status 500 and the given text.
                 throw EServiceFault(500, u"Echo"_s,
                                     u"mots de passe Secret-du-membre et "_s + Connection + u" refusés"_s);
             }});

    QString Raised;
    try {
        Client().GetLastVersionReleased(u"WIN"_s);
    } catch (const EServerError &Error) {
        Raised = Error.Message();
    }

    // value(0) gives an empty string when no message was shown, so a missing message fails the
    // comparison instead of reading past the list.
    const QString Shown = FPrompts->Texts(TPromptKind::Message).value(0);
    QCOMPARE(Shown, u"EServerError Srv error raised, message : Le serveur n'a pas pu exécuter la demande : "
                    u"mots de passe *** et "
                    u"*** refusés"_s);
    // The caller's error display shows the raised error: it is masked too.
    QCOMPARE(Raised, u"Le serveur n'a pas pu exécuter la demande : mots de passe *** et *** refusés"_s);
}

void tst_ZIDovaroAdmin::seasonAndFundRaisingTakeTheirOwnRows()
{
    // A second row is needed to tell the two operations apart: the season is written to row 0 and
    // the fund raising to row 1. With the seeded row alone, both would end up in the same place.
    FStation.Exec(
        u"INSERT INTO Settings (Id, CurrentClubSeason, CurrentFundRaising) VALUES (0, 'S0', 'F0')"_s);
    Client().PreAuth();

    Client().SetCurrentClubSeason(u"2026-2027"_s);
    Client().SetCurrentFundRaising(u"Vente de garage"_s);

    QCOMPARE(FStation.Scalar(u"SELECT CurrentClubSeason FROM Settings WHERE Id = 0"_s).toString(),
             u"2026-2027"_s);
    // The other column of each row must survive: F0 stays in row 0 and the seeded season in row 1.
    QCOMPARE(FStation.Scalar(u"SELECT CurrentFundRaising FROM Settings WHERE Id = 0"_s).toString(), u"F0"_s);
    QCOMPARE(FStation.Scalar(u"SELECT CurrentClubSeason FROM Settings WHERE Id = 1"_s).toString(),
             TDemoClub::ClubSeason);
    QCOMPARE(FStation.Scalar(u"SELECT CurrentFundRaising FROM Settings WHERE Id = 1"_s).toString(),
             u"Vente de garage"_s);
    const QStringList Sent = Operations(FServer.Log().Entries());
    // Exactly one PUT for each operation, in call order.
    QCOMPARE(Sent.filter(u"PUT "_s),
             (QStringList{u"PUT vrk/apimt/Settings(0)"_s, u"PUT vrk/apimt/Settings(1)"_s}));
    QVERIFY(FPrompts->Records().isEmpty());
}

void tst_ZIDovaroAdmin::seasonSwitchOfTheLighterBuild()
{
    MakeClient(TBuildProfile::Lite);
    Client().PreAuth();

    Client().SetCurrentClubSeason(u"2026-2027"_s);

    // In the lighter build, switching the season also shows the current fund raising to the user.
    QCOMPARE(FPrompts->Texts(TPromptKind::Message), QStringList{TDemoClub::FundRaising});
    QCOMPARE(FStation.Scalar(u"SELECT CurrentClubSeason FROM Settings WHERE Id = 1"_s).toString(),
             u"2026-2027"_s);

    // Without a fund raising the lighter build must fail before it writes: the last Settings
    // request is the GET, and the season stays at 2026-2027, from the first call.
    FStation.Exec(u"UPDATE Settings SET CurrentFundRaising = NULL"_s);
    FServer.Log().Clear();
    QVERIFY_THROWS_EXCEPTION(Exception, Client().SetCurrentClubSeason(u"2027-2028"_s));
    QCOMPARE(FServer.Log().Last(u"Settings"_s).Method, u"GET"_s);
    QCOMPARE(FStation.Scalar(u"SELECT CurrentClubSeason FROM Settings WHERE Id = 1"_s).toString(),
             u"2026-2027"_s);
}

void tst_ZIDovaroAdmin::noSettingsRowSendsNothing()
{
    FStation.Exec(u"DELETE FROM Settings"_s);
    Client().PreAuth();

    // With no row to change, both operations raise instead of adding one; the table is still empty
    // at the end and no PUT was sent.
    QVERIFY_THROWS_EXCEPTION(Exception, Client().SetCurrentClubSeason(u"2026-2027"_s));
    QVERIFY_THROWS_EXCEPTION(EServerError, Client().SetCurrentFundRaising(u"Vente de garage"_s));

    QVERIFY(Operations(FServer.Log().Entries()).filter(u"PUT "_s).isEmpty());
    QCOMPARE(FStation.Scalar(u"SELECT COUNT(*) FROM Settings"_s).toInt(), 0);
}

void tst_ZIDovaroAdmin::tokenRefusedOnceIsRenewed()
{
    Client().PreAuth();
    // The server forgot every token (a restart): each operation logs the connection account
    // in again and is sent once more.
    FServer.Server().Tokens().RevokeAll();
    // The tokens are revoked again after this call, because it leaves the client with a renewed
    // token that would serve the next operation as well.
    Client().SetCurrentFundRaising(u"Vente de garage"_s);
    FServer.Server().Tokens().RevokeAll();
    Client().SetRoleMembers(DoorKeeper, 2);

    QCOMPARE(FStation.Scalar(u"SELECT CurrentFundRaising FROM Settings WHERE Id = 1"_s).toString(),
             u"Vente de garage"_s);
    QCOMPARE(FStation.Scalar(u"SELECT RoleID FROM Members WHERE NomComplet = ?"_s, {DoorKeeper}).toInt(), 2);
    // One Auth from PreAuth() and one for each of the two revocations: 1 + 1 + 1 = 3.
    QCOMPARE(FStation.Requests(u"Auth"_s), 3);
}

void tst_ZIDovaroAdmin::fillMembers_data()
{
    QTest::addColumn<bool>("crud");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("filter");
    // The demo club has 12 members, 10 of them active, so a filter that is lost or applied by
    // mistake changes the count. Both ways of loading must give the same numbers.
    QTest::newRow("service, active") << false << true << 10 << QString();
    QTest::newRow("service, all") << false << false << 12 << QString();
    QTest::newRow("entity set, active") << true << true << 10 << u"Actif eq 1"_s;
    QTest::newRow("entity set, all") << true << false << 12 << QString();
}

void tst_ZIDovaroAdmin::fillMembers()
{
    QFETCH(bool, crud);
    QFETCH(bool, active);
    QFETCH(int, count);
    QFETCH(QString, filter);
    Client().PreAuth();
    FServer.Log().Clear();

    if (crud)
        Client().FillMembersDsByCRUD(active);
    else
        Client().FillMembersDsBySO(active);

    const TEntityList &Members = Client().AureliusDs_Members();
    QVERIFY(Members.Active());
    QCOMPARE(Members.RecordCount(), count);
    QCOMPARE(Members.Class().ClassName(), u"TMembers"_s);
    // Checks the expected count against the database itself. With active false the bound value is
    // 0, "0 = 0" holds and all 12 rows count; with active true "1 = 0" fails and just the 10
    // active ones do.
    QCOMPARE(
        int(FStation.Scalar(u"SELECT COUNT(*) FROM Members WHERE Actif = 1 OR ? = 0"_s, {active}).toInt()),
        count);
    const TLoggedRequest Sent = FServer.Log().Entries().first();
    if (crud) {
        QCOMPARE(Sent.Method, u"GET"_s);
        QCOMPARE(Sent.Parameters.value(u"$filter"_s).toString(), filter);
        // An order is requested for active members only, which is why the sorting below is checked
        // just for them.
        QCOMPARE(Sent.Parameters.value(u"$orderby"_s).toString(), active ? u"NomComplet asc"_s : QString());
    } else {
        QCOMPARE(Sent.Path, u"vrk/apimt/ziDovaroService/GetMembers"_s);
        QCOMPARE(Sent.Parameters.value(u"IsFilterActive"_s).toBool(), active);
    }
    if (active) {
        QStringList Names;
        for (int Row = 0; Row < Members.RecordCount(); ++Row)
            Names.append(Members.Row(Row).Value(u"NomComplet"_s).toString());
        QStringList Sorted = Names;
        Sorted.sort();
        QCOMPARE(Names, Sorted);
    }
}

void tst_ZIDovaroAdmin::setRoleMembers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("sent");
    QTest::newRow("exact name") << DoorKeeper << true;
    // The name has to match exactly. Another case finds no member, and the call then changes
    // nothing and raises nothing.
    QTest::newRow("name in another case") << u"chantal roy"_s << false;
    QTest::newRow("unknown name") << u"Personne"_s << false;
}

void tst_ZIDovaroAdmin::setRoleMembers()
{
    QFETCH(QString, name);
    QFETCH(bool, sent);
    Client().PreAuth();
    // Puts the whole table in one text, each member as "MemberID:RoleID", so a change to any
    // member shows, not only to the one named.
    const QString Before =
        FStation.Scalar(u"SELECT group_concat(MemberID || ':' || RoleID) FROM Members"_s).toString();
    const int SecondLevel = FStation.Scalar(u"SELECT COUNT(*) FROM Members WHERE RoleID = 2"_s).toInt();

    Client().SetRoleMembers(name, 2);

    const TLoggedRequest Put = FServer.Log().Last(u"Members"_s);
    QCOMPARE(Put.Method == u"PUT", sent);
    // The member list the operation works with is closed again, whether or not the member was
    // found.
    QVERIFY(!Client().AureliusDs_Members().Active());
    if (!sent) {
        QCOMPARE(FStation.Scalar(u"SELECT group_concat(MemberID || ':' || RoleID) FROM Members"_s).toString(),
                 Before);
        return;
    }
    QCOMPARE(FStation.Scalar(u"SELECT RoleID FROM Members WHERE NomComplet = ?"_s, {DoorKeeper}).toInt(), 2);
    // Exactly one more member at level 2, so no other member was changed along with this one.
    QCOMPARE(FStation.Scalar(u"SELECT COUNT(*) FROM Members WHERE RoleID = 2"_s).toInt(), SecondLevel + 1);
    // The role is saved by a PUT of the member; the stored password hash must come through it
    // unchanged.
    QCOMPARE(FStation.Scalar(u"SELECT Password FROM Members WHERE NomComplet = ?"_s, {DoorKeeper}).toString(),
             TZIDovaro::GetMD5fromStr(TDemoClub::MemberPassword));
}

void tst_ZIDovaroAdmin::setEventTypeCalendar()
{
    Client().PreAuth();
    const QString Before =
        FStation.Scalar(u"SELECT group_concat(CalID || ':' || EventTypeID) FROM Calendar"_s).toString();

    // Calendar entry 2 goes from event type 1 to 3. Entry 99 does not exist, so the second call
    // below sends no PUT and leaves the table as After shows it.
    Client().SetEventTypeCalendar(2, 3);
    const QString After =
        FStation.Scalar(u"SELECT group_concat(CalID || ':' || EventTypeID) FROM Calendar"_s).toString();
    Client().SetEventTypeCalendar(99, 1);

    // replace() changes every match, so the expected text is right only while the seeded calendar
    // contains "2:1" in a single place; an entry 12 of type 1 would match too.
    QCOMPARE(After, QString(Before).replace(u"2:1"_s, u"2:3"_s));
    QCOMPARE(FStation.Scalar(u"SELECT group_concat(CalID || ':' || EventTypeID) FROM Calendar"_s).toString(),
             After);
    QCOMPARE(Operations(FServer.Log().Entries()).filter(u"PUT "_s),
             QStringList{u"PUT vrk/apimt/Calendar(2)"_s});
    QVERIFY(!Client().AureliusDs_Calendar()->Active());
}

void tst_ZIDovaroAdmin::calendarOnlyInTheDoorProgram()
{
    MakeClient(TBuildProfile::Lite);
    Client().PreAuth();
    FServer.Log().Clear();

    // The lighter build has no calendar list at all: the accessor gives null, so callers must test
    // it before use.
    QVERIFY(!Client().AureliusDs_Calendar());
    // Refused inside the client, before anything is sent, as the empty log shows.
    QVERIFY_THROWS_EXCEPTION(EContractError, Client().SetEventTypeCalendar(2, 3));
    QCOMPARE(FServer.Log().Count(), 0);
}

void tst_ZIDovaroAdmin::ticketBlocks()
{
    Client().PreAuth();
    // The name is used for this block only, so the counts below see no other tickets.
    const QString Golf = u"Tournoi de golf 2026"_s;

    // 20 tickets from 501 are 501 to 520. Deleting 511 to 515, both ends included, takes 5 away
    // and leaves 15.
    Client().Distrib_AddTicket(Golf, u"Hugo Lavoie"_s, 8, 501, 20, 150.0, 130.47);
    Client().Distrib_DeleteTicket(Golf, 511, 515);

    QCOMPARE(FStation.Scalar(u"SELECT COUNT(*) FROM Billets WHERE FundRaisingName = ?"_s, {Golf}).toInt(),
             15);
    // Counts only tickets with the right member, seller, prices and numbers: 501 to 510 are 10 and
    // 516 to 520 are 5. As this equals the total above, no ticket is wrong or left over.
    QCOMPARE(FStation
                 .Scalar(u"SELECT COUNT(*) FROM Billets WHERE FundRaisingName = ? AND MemberID = 8 AND "
                         "Vendeur = 'Hugo Lavoie' AND PrixAvecTx = 150.0 AND PrixSansTx = 130.47 AND "
                         "(BilletNo BETWEEN 501 AND 510 OR BilletNo BETWEEN 516 AND 520)"_s,
                         {Golf})
                 .toInt(),
             15);
    const TLoggedRequest Added = FServer.Log().Last(u"Distrib_AddTicket"_s);
    QCOMPARE(Added.Parameters.value(u"aStartingNumber"_s).toInt(), 501);
    QCOMPARE(Added.Parameters.value(u"aQtyPerMember"_s).toInt(), 20);
    QCOMPARE(Added.Parameters.value(u"fSansTx"_s).toDouble(), 130.47);
    const TLoggedRequest Deleted = FServer.Log().Last(u"Distrib_DeleteTicket"_s);
    QCOMPARE(Deleted.Parameters.value(u"aNoTicketStart"_s).toInt(), 511);
    QCOMPARE(Deleted.Parameters.value(u"aNoTicketEnd"_s).toInt(), 515);
}

void tst_ZIDovaroAdmin::addNewDistributionSendsNothing()
{
    // Returns 0 without contacting the server; not even a login is sent.
    QCOMPARE(Client().AddNewDistribution(TDemoClub::FundRaising, u"Hugo Lavoie"_s, u"note"_s, 1, 10), 0);
    QCOMPARE(FServer.Log().Count(), 0);
}

void tst_ZIDovaroAdmin::ticketDocuments()
{
    Client().PreAuth();
    const QString Fr = TDemoClub::FundRaising;

    // Several tickets travel in one text, separated by semicolons, and the server must receive it
    // unsplit.
    Client().SendTicketAsAttachement(u"fr"_s, u"Wicketeer"_s, Fr, u"42;43"_s, u"a@example.org"_s,
                                     u"club@example.org"_s, u"cc@example.org"_s);
    Client().SendTicketAsHyperLink(u"en"_s, u"Wicketeer"_s, Fr, u"44"_s, u"b@example.org"_s,
                                   u"club@example.org"_s, QString());
    const QString Pdf = Client().GenerateTicketPDF(u"fr"_s, u"Wicketeer"_s, Fr, 42, true);

    // Requests are looked up by operation name, so the order of the three calls above does not
    // matter.
    const TLoggedRequest Attachment = FServer.Log().Last(u"SendTicketAsAttachement"_s);
    QCOMPARE(Attachment.Status, 200);
    QCOMPARE(Attachment.Parameters.value(u"aTicketLine"_s).toString(), u"42;43"_s);
    QCOMPARE(Attachment.Parameters.value(u"aSendTo"_s).toString(), u"a@example.org"_s);
    QCOMPARE(Attachment.Parameters.value(u"aCC"_s).toString(), u"cc@example.org"_s);
    const TLoggedRequest Link = FServer.Log().Last(u"SendTicketAsHyperLink"_s);
    QCOMPARE(Link.Parameters.value(u"aLang"_s).toString(), u"en"_s);
    QCOMPARE(Link.Parameters.value(u"aFundRaisingName"_s).toString(), Fr);
    const TLoggedRequest Generated = FServer.Log().Last(u"GenerateTicketPDF"_s);
    QCOMPARE(Generated.Parameters.value(u"aTicketNo"_s).toInt(), 42);
    QCOMPARE(Generated.Parameters.value(u"bIsSend"_s).toBool(), true);
    // The test server makes no document; its answer is a text that names the ticket and says that
    // no PDF is produced.
    QVERIFY(Pdf.contains(u"42"_s));
    QVERIFY(Pdf.contains(u"ne produit pas de PDF"_s));
}

void tst_ZIDovaroAdmin::ticketDocumentsOnlyInTheDoorProgram()
{
    // PreAuth() is left out on purpose: the count of 0 at the end shows that the calls are refused
    // before even a login is sent. The arguments are placeholders that never reach the server.
    MakeClient(TBuildProfile::Lite);

    QVERIFY_THROWS_EXCEPTION(
        EContractError,
        Client().SendTicketAsAttachement(u"fr"_s, u"Wicketeer"_s, u"F"_s, u"1"_s, u"a"_s, u"b"_s, u"c"_s));
    QVERIFY_THROWS_EXCEPTION(EContractError, Client().SendTicketAsHyperLink(u"fr"_s, u"Wicketeer"_s, u"F"_s,
                                                                            u"1"_s, u"a"_s, u"b"_s, u"c"_s));
    QVERIFY_THROWS_EXCEPTION(EContractError,
                             Client().GenerateTicketPDF(u"fr"_s, u"Wicketeer"_s, u"F"_s, 1, false));
    QCOMPARE(FServer.Log().Count(), 0);
}

// Runs without a graphical interface; prompts go to the scripted ones of the station. The moc file
// has to be included here because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_ZIDovaroAdmin)
#include "tst_ZIDovaroAdmin.moc"
