// The management-server client over real HTTPS against the local test server: addresses,
// the bearer token, the kind and club requests with their filters, the club-server hosts,
// the logs, failures, and the club secret kept out of sight.

#include "core/mngtserver/TLoginServiceMngt.h"
#include "core/mngtserver/TMngtEntitySchema.h"
#include "core/mngtserver/uQVMngtClient.h"
#include "core/settings/BuildProfile.h"
#include "core/settings/TConnectionAccount.h"
#include "platform/Exception.h"
#include "platform/rest/EServerError.h"
#include "platform/rest/ETransportError.h"
#include "platform/rest/TEntitySetClient.h"
#include "platform/rest/TRestClient.h"
#include "tests/support/TLocalClubServer.h"
#include "testserver/TDemoClub.h"
#include "testserver/TFaultInjector.h"
#include "testserver/TMngtDirectory.h"
#include "testserver/TRequestLog.h"
#include "testserver/TTestServer.h"

#include <QAbstractItemModelTester>
#include <QNetworkRequest>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The request log gives paths without a leading slash. The prefixes end with one, so an operation
// or entity set name can be appended directly.
const QString Api = u"vrkmngt/api/"_s;
const QString Auth = u"vrkmngt/auth/"_s;

// Reads by index instead of stepping the cursor, and keeps the order of the list, so the
// comparisons also check the order of the clubs.
QList<int> Ids(TEntityList &aList)
{
    QList<int> Result;
    for (int Index = 0; Index < aList.RecordCount(); ++Index)
        Result.append(aList.Row(Index).Value(u"ClubId"_s).toInt());
    return Result;
}

// Returns each matching value instead of the first one, so that a header sent twice shows up as a
// size of 2. HTTP header names ignore letter case, hence the comparison.
QList<QByteArray> Authorizations(const TLoggedRequest &aRequest)
{
    QList<QByteArray> Result;
    for (const auto &Header : aRequest.Headers) {
        if (Header.first.compare("Authorization", Qt::CaseInsensitive) == 0)
            Result.append(Header.second);
    }
    return Result;
}

} // namespace

// One server is started for the whole run, and its database keeps what the tests write. The
// client, the faults, the deployment values and the request log are renewed by init before each
// test row, so a test can count requests from zero.
class tst_TQVMngt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addressesOfBothEndpoints_data();
    void addressesOfBothEndpoints();
    void requestsReachBothEndpoints();
    void oneBearerHookAfterTwoAssignments();
    void noAuthorizationBeforeAuth();
    void bearerOnEveryServiceRequestNeverOnLogin();
    void refusedLoginKeepsNoToken();
    void missingPasswordIsClearErrorBeforeSending();
    void lighterBuildLogsInThroughLogin();
    void everyKindForEmptyName();
    void kindsOfOneApplicationWithQuotedFilter();
    void clubListByServiceOperation_data();
    void clubListByServiceOperation();
    void clubListByEntitySetAddsActiveFilter_data();
    void clubListByEntitySetAddsActiveFilter();
    void emptyClubListStaysOpen();
    void hostsOfKindsAndBranches_data();
    void hostsOfKindsAndBranches();
    void unknownApplicationOrBranchRaises();
    void absentMembersReadAsNull();
    void failedRequestKeepsPreviousRows_data();
    void failedRequestKeepsPreviousRows();
    void clubSecretStaysInsideTheClient();
    void autoUpdateLogLogsInFirst();
    void connectionLogIsStored();
    void demoServerProcessServesTheDirectory();

private:
    TLocalClubServer FServer;
    // Replaced before each test row, so a test starts without a token and with closed lists.
    std::unique_ptr<TQVMngt> FClient;
};

void tst_TQVMngt::initTestCase()
{
    FServer.Start(u"demo"_s);
    // Makes the connection values of this server, its password among them, the ones the client
    // reads when it logs in.
    FServer.UseAsDeployment();
    // A kind whose application name holds a quote: the filter must keep it inside its literal.
    QSqlDatabase Directory = FServer.Server().Tenants().Shared();
    // Other tests rely on this row: it is the third kind in the full list, and it has no clubs,
    // which gives an empty club list on a successful request.
    TDemoClub::Insert(Directory, u"ClubKind"_s,
                      {{u"ClubKindId"_s, 3},
                       {u"ClubKindTag"_s, u"O'Neil"_s},
                       {u"avi_AppNameId"_s, 3},
                       {u"avi_AppName"_s, u"O'Neil"_s},
                       {u"BaseURL"_s, u"oneil.clubs.example"_s}});
}

// The deployment values are set again because some tests change the password or point to another
// server. Faults may have been set to last until cleared. The log is emptied last, so that it
// starts with the test's own requests.
void tst_TQVMngt::init()
{
    FServer.UseAsDeployment();
    FServer.Faults().ClearAll();
    FClient = std::make_unique<TQVMngt>();
    FClient->AssignBaseURL(FServer.BaseAddress());
    FServer.Log().Clear();
}

void tst_TQVMngt::cleanup()
{
    FClient.reset();
    // Needed after the Lite test, as init does not set the profile and the next client would
    // otherwise log in through another operation.
    SetBuildProfile(TBuildProfile::Full);
}

void tst_TQVMngt::addressesOfBothEndpoints_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("auth");
    QTest::addColumn<QString>("api");
    QTest::newRow("final slash") << u"https://mngt.example:8443/"_s
                                 << u"https://mngt.example:8443/vrkmngt/auth"_s
                                 << u"https://mngt.example:8443/vrkmngt/api"_s;
    QTest::newRow("no final slash, none added")
        << u"https://mngt.example/x"_s << u"https://mngt.example/xvrkmngt/auth"_s
        << u"https://mngt.example/xvrkmngt/api"_s;
}

void tst_TQVMngt::addressesOfBothEndpoints()
{
    QFETCH(QString, base);
    QFETCH(QString, auth);
    QFETCH(QString, api);
    // Only the composed addresses are read and no request is sent, so the hosts need not exist.
    TQVMngt Client;
    Client.AssignBaseURL(base);
    QCOMPARE(Client.AuthAddress(), auth);
    QCOMPARE(Client.ApiAddress(), api);
}

void tst_TQVMngt::requestsReachBothEndpoints()
{
    FClient->Auth();
    FClient->GetCLubKinds(QString());
    const QList<TLoggedRequest> Log = FServer.Log().Entries();
    // Exactly two requests: the login is a POST to a service operation, and reading an entity set
    // is a plain GET on its name.
    QCOMPARE(Log.size(), 2);
    QCOMPARE(Log.at(0).Method, u"POST"_s);
    QCOMPARE(Log.at(0).Path, Auth + u"LoginService/AuthMngt"_s);
    QCOMPARE(Log.at(0).Parameters.value(u"User"_s).toString(), TConnectionAccount::User);
    QCOMPARE(Log.at(1).Method, u"GET"_s);
    QCOMPARE(Log.at(1).Path, Api + u"ClubKind"_s);
    QCOMPARE(Log.at(1).Status, 200);
}

void tst_TQVMngt::oneBearerHookAfterTwoAssignments()
{
    // The second assignment, as init has made the first. Assigning again must not stack another
    // hook on the service client.
    FClient->AssignBaseURL(FServer.BaseAddress());
    QCOMPARE(FClient->ServiceHookCount(), 1);
    FClient->Auth();
    FClient->GetCLubKinds(QString());
    QCOMPARE(Authorizations(FServer.Log().Last(u"ClubKind"_s)).size(), 1);
}

void tst_TQVMngt::noAuthorizationBeforeAuth()
{
    QVERIFY(!FClient->HasToken());
    // Written out instead of using the macro, because the status has to be read from the
    // exception. If the call returns normally, QFAIL ends the test.
    try {
        FClient->GetCLubKinds(QString());
        QFAIL("the directory answered without a token");
    } catch (const EServerError &Error) {
        QCOMPARE(Error.Status(), 401);
    }
    QVERIFY_THROWS_EXCEPTION(EServerError, FClient->GetBaseURLofClubKind(TMngtDirectory::DemoAppName));
    const QList<TLoggedRequest> Log = FServer.Log().Entries();
    // Both requests went out without the header and were refused by the server. These methods do
    // not log in by themselves, unlike the one that logs automatic updates.
    QCOMPARE(Log.size(), 2);
    for (const TLoggedRequest &Each : Log)
        QVERIFY(Authorizations(Each).isEmpty());
    // A refused first request leaves the list closed, which is different from open and empty.
    QVERIFY(!FClient->AureliusDs_ClubKind().Active());
}

void tst_TQVMngt::bearerOnEveryServiceRequestNeverOnLogin()
{
    FClient->Auth();
    QVERIFY(FClient->HasToken());
    FClient->GetCLubKinds(QString());
    FClient->GetCLubKindTag(TMngtDirectory::DemoAppName);
    FClient->GetCLubListBySO(TMngtDirectory::DemoKindTag, false);
    FClient->GetCLubListByCRUD(TMngtDirectory::DemoKindTag, false);
    FClient->GetBaseURLofClubKind(TMngtDirectory::DemoAppName);
    FClient->GetBaseURLbyKindBranch(u"Nord"_s);
    FClient->CreateConnectionLog(TMngtDirectory::DemoKindTag, u"Brenmoor"_s, u"Amélie Tremblay"_s, u"Door"_s);
    FClient->Auth(); // a second login, with a token held: still without the header

    const QList<TLoggedRequest> Log = FServer.Log().Entries();
    // Two logins and seven service requests, one for each call above.
    QCOMPARE(Log.size(), 9);
    // Holds the header of the first service request, and the later ones must equal it. The second
    // login comes last, so a new token could not disturb the comparison.
    QByteArray Bearer;
    for (const TLoggedRequest &Each : Log) {
        const QList<QByteArray> Values = Authorizations(Each);
        if (Each.Path.startsWith(Auth)) {
            QVERIFY2(Values.isEmpty(), qPrintable(Each.Path));
            continue;
        }
        QVERIFY2(Each.Path.startsWith(Api), qPrintable(Each.Path));
        QCOMPARE(Values.size(), 1);
        QVERIFY(Values.first().startsWith("Bearer "));
        // "Bearer " takes 7 characters, so this asks for a token of at least 10 and would catch an
        // empty one.
        QVERIFY(Values.first().size() > 16);
        if (Bearer.isEmpty())
            Bearer = Values.first();
        QCOMPARE(Values.first(), Bearer);
        QVERIFY2(Each.Status >= 200 && Each.Status < 300, qPrintable(Each.Path));
    }
}

void tst_TQVMngt::refusedLoginKeepsNoToken()
{
    // A changed copy of the server's values. It becomes the global deployment and stays so until
    // init restores the right one.
    TDeploymentValues Wrong = FServer.Deployment();
    Wrong.ConnectionPassword = u"z9y8x7w6v5u4"_s;
    TDeployment::SetValues(Wrong);
    try {
        FClient->Auth();
        QFAIL("a wrong password was accepted");
    } catch (const EServerError &Error) {
        QCOMPARE(Error.Status(), 401);
        // The message may end up on screen or in a log, so it must not repeat the password that
        // was tried.
        QVERIFY(!Error.Message().contains(Wrong.ConnectionPassword));
    }
    QVERIFY(!FClient->HasToken());
    // After the refusal a service request still goes out, but without a header: nothing from the
    // failed login may be used as a token.
    QVERIFY_THROWS_EXCEPTION(EServerError, FClient->GetCLubListBySO(TMngtDirectory::DemoKindTag, false));
    QVERIFY(Authorizations(FServer.Log().Last(u"GetClubList"_s)).isEmpty());
}

void tst_TQVMngt::missingPasswordIsClearErrorBeforeSending()
{
    TDeploymentValues Missing = FServer.Deployment();
    // An empty password has to stop the login in the client, with a message that names what is
    // missing.
    Missing.ConnectionPassword.clear();
    TDeployment::SetValues(Missing);
    try {
        FClient->Auth();
        QFAIL("a login went out without a password");
    } catch (const Exception &Error) {
        QVERIFY(Error.Message().contains(u"mot de passe de connexion"_s));
    }
    // init emptied the log, so zero means that not even the login request reached the server.
    QCOMPARE(FServer.Log().Count(), 0);
}

void tst_TQVMngt::lighterBuildLogsInThroughLogin()
{
    SetBuildProfile(TBuildProfile::Lite);
    // FClient was created by init under the Full profile. This client is built after the switch,
    // so it has known nothing but Lite.
    TQVMngt Client;
    Client.AssignBaseURL(FServer.BaseAddress());
    Client.Auth();
    Client.GetCLubKinds(QString());
    // The Lite contract has no AuthMngt, so the same Auth() call must go through Login. The status
    // below shows that the directory accepts the token obtained this way.
    QCOMPARE(FServer.Log().Entries().first().Path, Auth + u"LoginService/Login"_s);
    QCOMPARE(FServer.Log().Last(u"ClubKind"_s).Status, 200);
}

void tst_TQVMngt::everyKindForEmptyName()
{
    FClient->Auth();
    FClient->GetCLubKinds(QString());
    // An empty name means no condition at all, not a filter for an empty application name.
    QVERIFY(!FServer.Log().Last(u"ClubKind"_s).Parameters.contains(u"$filter"_s));
    TEntityList &Kinds = FClient->AureliusDs_ClubKind();
    QVERIFY(Kinds.Active());
    // Two kinds come from the demo data and the third is the one inserted by initTestCase.
    QCOMPARE(Kinds.RecordCount(), 3);
    QCOMPARE(Kinds.Value(u"ClubKindTag"_s).toString(), TMngtDirectory::DemoKindTag);
    QCOMPARE(Kinds.Value(u"avi_AppName"_s).toString(), TMngtDirectory::DemoAppName);
    TEntityListModel &Model = FClient->ClubKindModel();
    QAbstractItemModelTester Tester(&Model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(Model.rowCount(), 3);
    // The display text is the kind's tag, not its application name: for this kind the tag is
    // "Aurore" and the application "Aurora".
    QCOMPARE(Model.index(1).data().toString(), u"Aurore"_s);
    QCOMPARE(Model.index(2).data().toString(), u"O'Neil"_s);
}

void tst_TQVMngt::kindsOfOneApplicationWithQuotedFilter()
{
    FClient->Auth();
    FClient->GetCLubKinds(u"O'Neil"_s);
    // A quote inside an OData literal is written twice, so O'Neil becomes 'O''Neil'. A single one
    // would end the literal after the O.
    QCOMPARE(FServer.Log().Last(u"ClubKind"_s).Parameters.value(u"$filter"_s).toString(),
             u"avi_AppName eq 'O''Neil'"_s);
    TEntityList &Kinds = FClient->AureliusDs_ClubKind();
    QCOMPARE(Kinds.RecordCount(), 1);
    QCOMPARE(Kinds.Value(u"ClubKindTag"_s).toString(), u"O'Neil"_s);

    // Exact: another letter case is another application.
    FClient->GetCLubKinds(u"quillora"_s);
    // No match is still a successful answer: the list stays open and is merely empty.
    QVERIFY(Kinds.Active());
    QVERIFY(Kinds.IsEmpty());
    FClient->GetCLubKinds(TMngtDirectory::DemoAppName);
    QCOMPARE(Kinds.RecordCount(), 1);
    // A value that tries to end its literal only ever names an application.
    FClient->GetCLubKinds(u"x' or ClubKindId gt 0 or avi_AppName eq 'x"_s);
    // With its quotes doubled, the whole text is one literal compared with avi_AppName, so the
    // "or" inside it is never read as an operator.
    QVERIFY(Kinds.IsEmpty());
}

void tst_TQVMngt::clubListByServiceOperation_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("inactiveToo");
    QTest::addColumn<QList<int>>("clubs");
    // Club 3 is the inactive one, so it is what tells the first two rows apart. Clubs 5 and 6
    // belong to the other kind and must never mix with these.
    QTest::newRow("active clubs") << TMngtDirectory::DemoKindTag << false << QList<int>{1, 2, 4};
    QTest::newRow("inactive too") << TMngtDirectory::DemoKindTag << true << QList<int>{1, 2, 3, 4};
    QTest::newRow("other kind") << u"Aurore"_s << false << QList<int>{5, 6};
}

void tst_TQVMngt::clubListByServiceOperation()
{
    QFETCH(QString, tag);
    QFETCH(bool, inactiveToo);
    QFETCH(QList<int>, clubs);
    FClient->Auth();
    FClient->GetCLubListBySO(tag, inactiveToo);
    const TLoggedRequest Logged = FServer.Log().Last(u"GetClubList"_s);
    QCOMPARE(Logged.Path, Api + u"qvMngtService/GetClubList"_s);
    QCOMPARE(Logged.Parameters.value(u"aClubKindTag"_s).toString(), tag);
    // Parameters are looked up under the exact names that are sent, spelling included. Here the
    // server does the filtering, from these two values.
    QCOMPARE(Logged.Parameters.value(u"bIncludeInnative"_s).toBool(), inactiveToo);
    TEntityList &List = FClient->AureliusDs_ClubList();
    QCOMPARE(Ids(List), clubs);
    for (int Index = 0; Index < List.RecordCount(); ++Index)
        QCOMPARE(List.Row(Index).Value(u"ck_ClubKindTag"_s).toString(), tag);
}

void tst_TQVMngt::clubListByEntitySetAddsActiveFilter_data()
{
    QTest::addColumn<bool>("inactiveToo");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<int>>("clubs");
    // In this variant the client writes the condition itself. Active is compared with the text
    // '1', and that part is dropped when inactive clubs are wanted. The expected clubs are the
    // same as for the service operation.
    QTest::newRow("active only") << false << u"ck_ClubKindTag eq 'Brenmoor' and Active eq '1'"_s
                                 << QList<int>{1, 2, 4};
    QTest::newRow("inactive too") << true << u"ck_ClubKindTag eq 'Brenmoor'"_s << QList<int>{1, 2, 3, 4};
}

void tst_TQVMngt::clubListByEntitySetAddsActiveFilter()
{
    QFETCH(bool, inactiveToo);
    QFETCH(QString, filter);
    QFETCH(QList<int>, clubs);
    FClient->Auth();
    FClient->GetCLubListByCRUD(TMngtDirectory::DemoKindTag, inactiveToo);
    const TLoggedRequest Logged = FServer.Log().Last(u"ClubList"_s);
    QCOMPARE(Logged.Path, Api + u"ClubList"_s);
    QCOMPARE(Logged.Parameters.value(u"$filter"_s).toString(), filter);
    QCOMPARE(Ids(FClient->AureliusDs_ClubList()), clubs);
}

void tst_TQVMngt::emptyClubListStaysOpen()
{
    FClient->Auth();
    FClient->GetCLubListBySO(TMngtDirectory::DemoKindTag, false);
    // The list holds three clubs from the call before. A successful answer without rows must
    // replace them, whereas a failed request keeps them.
    FClient->GetCLubListBySO(u"O'Neil"_s, false);
    QVERIFY(FClient->AureliusDs_ClubList().Active());
    QVERIFY(FClient->AureliusDs_ClubList().IsEmpty());
    QCOMPARE(FClient->ClubListModel().rowCount(), 0);
}

void tst_TQVMngt::hostsOfKindsAndBranches_data()
{
    // The port is known here because Qt Test runs the data functions after initTestCase. The
    // expected host is a name with an optional port, without scheme or path.
    const QString Local = u"127.0.0.1:%1"_s.arg(FServer.Port());
    QTest::addColumn<bool>("byBranch");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("host");
    QTest::newRow("kind on the local server") << false << TMngtDirectory::DemoAppName << Local;
    QTest::newRow("kind elsewhere") << false << u"Aurora"_s << u"aurora.clubs.example"_s;
    QTest::newRow("branch elsewhere") << true << u"Nord"_s << u"nord.clubs.example"_s;
    QTest::newRow("branch on the local server") << true << u"Est"_s << Local;
}

void tst_TQVMngt::hostsOfKindsAndBranches()
{
    QFETCH(bool, byBranch);
    QFETCH(QString, name);
    QFETCH(QString, host);
    FClient->Auth();
    const QString Answer =
        byBranch ? FClient->GetBaseURLbyKindBranch(name) : FClient->GetBaseURLofClubKind(name);
    QCOMPARE(Answer, host);
    const QString Operation = byBranch ? u"GetBaseURLbyKindBranch"_s : u"GetBaseURLofClubKind"_s;
    // The two operations name their parameter differently, so the logged value is looked up under
    // the name that goes with the operation called.
    QCOMPARE(FServer.Log()
                 .Last(Operation)
                 .Parameters.value(byBranch ? u"aKindBranch"_s : u"aAppName"_s)
                 .toString(),
             name);
}

void tst_TQVMngt::unknownApplicationOrBranchRaises()
{
    FClient->Auth();
    try {
        FClient->GetBaseURLofClubKind(u"Inconnue"_s);
        QFAIL("an unknown application got a host");
    } catch (const EServerError &Error) {
        // An unknown name is reported as an error and never as an empty host, which a caller could
        // take for an address.
        QCOMPARE(Error.Status(), 404);
    }
    QVERIFY_THROWS_EXCEPTION(EServerError, FClient->GetBaseURLbyKindBranch(u"Sud"_s));
    // The client remains usable after the two failures, with the same token.
    QCOMPARE(FClient->GetCLubKindTag(u"Aurora"_s), u"Aurore"_s);
}

void tst_TQVMngt::absentMembersReadAsNull()
{
    FClient->Auth();
    // The server leaves null members out of its rows: club 4 has no secret, no districts,
    // no end of service.
    TRestClient RawAuth(FServer.BaseAddress() + u"vrkmngt/auth"_s, u"Auth"_s);
    // The client does not show the JSON it receives, so the test logs in on its own and reads the
    // raw row. The hook below captures the token by reference, so the token has to outlive the
    // requests made through Raw.
    const QString Token =
        TLoginServiceMngt(RawAuth).AuthMngt(TConnectionAccount::User, FServer.ConnectionPassword());
    TRestClient Raw(FServer.BaseAddress() + u"vrkmngt/api"_s);
    Raw.AddBeforeSend([&Token](QNetworkRequest &aRequest) {
        aRequest.setRawHeader("Authorization", QByteArrayLiteral("Bearer ") + Token.toUtf8());
    });
    const QJsonObject Json = TEntitySetClient(Raw).Get(u"ClubList"_s, 4);
    QCOMPARE(Json.value(u"ClubNo"_s).toString(), u"0104"_s);
    // Absent means that the member is missing altogether, not present with a JSON null.
    QVERIFY(!Json.contains(u"ClubSecret"_s));
    QVERIFY(!Json.contains(u"EndServiceDate"_s));

    // The same club through the client: each member missing from the JSON must read as null in its
    // row.
    FClient->GetCLubListBySO(TMngtDirectory::DemoKindTag, false);
    TEntityList &List = FClient->AureliusDs_ClubList();
    QVERIFY(List.Locate(u"ClubId"_s, 4));
    const TEntityRow &Club = List.Current();
    QCOMPARE(Club.Value(u"ClubShortName"_s).toString(), u"Val-d'Ambre"_s);
    for (const QString &Absent :
         {u"ClubSecret"_s, u"KindBranch"_s, u"ClubDivision"_s, u"ClubSubDistrict"_s, u"ClubDistrict"_s,
          u"ClubSuperDistrict"_s, u"InscriptionDate"_s, u"EndServiceDate"_s})
        QVERIFY2(Club.IsNull(Absent), qPrintable(Absent));
    TEntityListModel &Model = FClient->ClubListModel();
    // The display text is put together from the kind's tag, the short name and the club number.
    QCOMPARE(Model.index(List.CurrentIndex()).data().toString(), u"Brenmoor - Val-d'Ambre (0104)"_s);
    QCOMPARE(Model.index(List.CurrentIndex()).data(Model.RoleOf(u"ClubDivision"_s)).toString(), QString());
    // Club 3 carries its end of service as a date.
    FClient->GetCLubListBySO(TMngtDirectory::DemoKindTag, true);
    // Club 3 is inactive, so it can be located only because the request above included the
    // inactive clubs.
    QVERIFY(List.Locate(u"ClubId"_s, 3));
    QCOMPARE(List.Value(u"EndServiceDate"_s).toDateTime(), QDateTime(QDate(2023, 6, 30), QTime(0, 0)));
}

void tst_TQVMngt::failedRequestKeepsPreviousRows_data()
{
    QTest::addColumn<bool>("kinds");
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("transport");
    QTest::newRow("club list, server error") << false << int(TFault::TKind::ServerError) << false;
    // An answer that cannot be read counts as a server error, since the server did respond. A
    // dropped connection gives no answer at all and is reported as a transport error.
    QTest::newRow("club list, unreadable answer") << false << int(TFault::TKind::MalformedBody) << false;
    QTest::newRow("club list, dropped connection") << false << int(TFault::TKind::DropConnection) << true;
    QTest::newRow("kinds, server error") << true << int(TFault::TKind::ServerError) << false;
    QTest::newRow("kinds, unreadable answer") << true << int(TFault::TKind::MalformedBody) << false;
}

void tst_TQVMngt::failedRequestKeepsPreviousRows()
{
    QFETCH(bool, kinds);
    QFETCH(int, fault);
    QFETCH(bool, transport);
    FClient->Auth();
    // Both lists are filled before the fault is set, so that there are rows to lose.
    FClient->GetCLubKinds(QString());
    FClient->GetCLubListBySO(TMngtDirectory::DemoKindTag, false);
    TFault Fault;
    Fault.Kind = TFault::TKind(fault);
    // Until cleared: the network layer resends a request once on a dropped kept-alive connection.
    Fault.Times = -1;
    FServer.Faults().Set(kinds ? u"ClubKind"_s : u"GetClubList"_s, Fault);
    // Asks for something other than what is loaded. If the rows were replaced after all, there
    // would be one kind instead of three, or clubs 5 and 6 instead of 1, 2 and 4.
    const auto Request = [&] {
        if (kinds)
            FClient->GetCLubKinds(TMngtDirectory::DemoAppName);
        else
            FClient->GetCLubListBySO(u"Aurore"_s, false);
    };
    if (transport)
        QVERIFY_THROWS_EXCEPTION(ETransportError, Request());
    else
        QVERIFY_THROWS_EXCEPTION(EServerError, Request());
    // Both lists are checked whichever request failed, so a failure in one must not touch the
    // other either. The model has to agree with its list.
    QCOMPARE(FClient->AureliusDs_ClubKind().RecordCount(), 3);
    QCOMPARE(Ids(FClient->AureliusDs_ClubList()), QList<int>({1, 2, 4}));
    QCOMPARE(FClient->ClubListModel().rowCount(), 3);
}

void tst_TQVMngt::clubSecretStaysInsideTheClient()
{
    FClient->Auth();
    FClient->GetCLubListBySO(TMngtDirectory::DemoKindTag, false);
    TEntityList &List = FClient->AureliusDs_ClubList();
    TEntityListModel &Model = FClient->ClubListModel();
    QCOMPARE(Model.RoleOf(u"ClubSecret"_s), -1);
    for (int Row = 0; Row < Model.rowCount(); ++Row) {
        // Tries the role numbers one by one instead of trusting the announced names, so the secret
        // would also be found in the display text or under an unnamed role.
        for (int Role = 0; Role < Qt::UserRole + 64; ++Role)
            QVERIFY(Model.index(Row).data(Role).toString() != TMngtDirectory::DemoClubSecret);
    }
    QVERIFY(List.Locate(u"ClubId"_s, 1));
    // The comparison is made inside the client, against the current row, so Locate decides which
    // club is meant. Letter case is ignored, but another text or an empty one is refused.
    QVERIFY(FClient->ClubSecretMatches(TMngtDirectory::DemoClubSecret.toUpper()));
    QVERIFY(!FClient->ClubSecretMatches(u"Erable6"_s));
    QVERIFY(!FClient->ClubSecretMatches(QString()));
    QVERIFY(List.Locate(u"ClubId"_s, 4)); // no secret: the empty text is the secret
    QVERIFY(FClient->ClubSecretMatches(QString()));

    FClient->ReleaseClubList();
    QVERIFY(!List.Active());
    QCOMPARE(Model.rowCount(), 0);
    // With no current club even the empty text must fail. Otherwise a released list would look
    // like a club without a secret.
    QVERIFY(!FClient->ClubSecretMatches(QString()));
}

void tst_TQVMngt::autoUpdateLogLogsInFirst()
{
    // The test does not call Auth() first: this method has to log in by itself when no token is
    // held.
    FClient->CreateAutoUpDlVersionLog(TMngtDirectory::DemoTenant, u"1.0.2_|_003"_s, 7);
    const QList<TLoggedRequest> Log = FServer.Log().Entries();
    QCOMPARE(Log.size(), 2);
    QCOMPARE(Log.at(0).Operation, u"AuthMngt"_s);
    QCOMPARE(Log.at(1).Operation, u"LogAutoUpDlVersion"_s);
    // 204 means success without a body, so the client must accept an empty answer here.
    QCOMPARE(Log.at(1).Status, 204);
    QCOMPARE(Log.at(1).Parameters.value(u"aMemberID"_s).toInt(), 7);
    // Reads the server's database directly, as a successful status alone does not show what was
    // stored. The highest id is taken because the table may hold older rows.
    QSqlQuery Stored(FServer.Server().Tenants().Shared());
    QVERIFY(Stored.exec(u"SELECT AutoDL_ClubDBName, AutoDL_UserId, AutoDL_FullTag FROM LogAutoUpDlVersion "
                        u"ORDER BY AutoDL_Id DESC LIMIT 1"_s));
    QVERIFY(Stored.next());
    QCOMPARE(Stored.value(0).toString(), TMngtDirectory::DemoTenant);
    QCOMPARE(Stored.value(1).toInt(), 7);
    QCOMPARE(Stored.value(2).toString(), u"1.0.2_|_003"_s);

    // With a token held, no second login.
    FClient->CreateAutoUpDlVersionLog(TMngtDirectory::DemoTenant, u"1.0.2_|_003"_s, 7);
    // Counts the logins since the start of the test, so 1 means that the second call reused the
    // token of the first.
    QCOMPARE(FServer.Log().Entries(u"AuthMngt"_s).size(), 1);
}

void tst_TQVMngt::connectionLogIsStored()
{
    FClient->Auth();
    FClient->CreateConnectionLog(u"Aurore"_s, u"Mont-Clair"_s, u"Hugo Lavoie"_s, u"Door"_s);
    const TLoggedRequest Logged = FServer.Log().Last(u"CreateLogConnection"_s);
    // The name is the one used on the wire, spelling included. Changing it on one side alone would
    // lose the value.
    QCOMPARE(Logged.Parameters.value(u"aClubKingTag"_s).toString(), u"Aurore"_s);
    QCOMPARE(Logged.Parameters.value(u"aType"_s).toString(), u"Door"_s);
    QSqlQuery Stored(FServer.Server().Tenants().Shared());
    QVERIFY(
        Stored.exec(u"SELECT ck_ClubKindTag, cl_ClubShortName, UserUsed, \"Type\" FROM LogConnectionCreation "
                    u"ORDER BY ccId DESC LIMIT 1"_s));
    QVERIFY(Stored.next());
    // The numbers are positions in the SELECT list above, so both have to change together.
    QCOMPARE(Stored.value(1).toString(), u"Mont-Clair"_s);
    QCOMPARE(Stored.value(2).toString(), u"Hugo Lavoie"_s);
    QCOMPARE(Stored.value(3).toString(), u"Door"_s);
}

void tst_TQVMngt::demoServerProcessServesTheDirectory()
{
    // The same server as a separate program. It becomes the global deployment, and init switches
    // back to the shared server before any later test.
    TLocalClubServer Process(TLocalClubServer::TMode::ChildProcess);
    Process.Start(u"demo"_s);
    Process.UseAsDeployment();
    TQVMngt Client;
    Client.AssignBaseURL(Process.BaseAddress());
    Client.Auth();
    Client.GetCLubKinds(QString());
    // Two and not three: the kind added by initTestCase exists only in the shared server's
    // database, and this process has its own demo data.
    QCOMPARE(Client.AureliusDs_ClubKind().RecordCount(), 2);
    Client.GetCLubListBySO(TMngtDirectory::DemoKindTag, false);
    QVERIFY(Client.AureliusDs_ClubList().Locate(u"ClubShortName"_s, u"Brenmoor"_s));
    QCOMPARE(Client.AureliusDs_ClubList().Value(u"DBFileName"_s).toString(), TMngtDirectory::DemoTenant);
    // The directory must answer with the port this process really listens on, so that a client can
    // go on from the directory to the club server.
    QCOMPARE(Client.GetBaseURLofClubKind(TMngtDirectory::DemoAppName), u"127.0.0.1:%1"_s.arg(Process.Port()));
}

QTEST_GUILESS_MAIN(tst_TQVMngt)
#include "tst_TQVMngt.moc"
