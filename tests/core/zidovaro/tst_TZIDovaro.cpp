// The club-server client against the local club test server over HTTPS: what the server
// received (its request log, its database, the raw bodies) and what the client gives back.

#include "core/clubserver/TziDovaroUpdateService.h"
#include "core/clubserver/uZIDovaroClient.h"
#include "core/settings/BuildProfile.h"
#include "core/settings/uINIOperation.h"
#include "platform/crypto/TBase64.h"
#include "platform/crypto/TDataProtection.h"
#include "platform/memtable/TMemTable.h"
#include "platform/rest/EAnswerLost.h"
#include "platform/rest/EServerError.h"
#include "platform/rest/ETransportError.h"
#include "platform/rest/TRestClient.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/TScriptedPrompts.h"
#include "tests/support/TLocalClubServer.h"
#include "testserver/EServiceFault.h"
#include "testserver/TDemoClub.h"
#include "testserver/TFaultInjector.h"
#include "testserver/TRequestLog.h"
#include "testserver/TServiceCall.h"
#include "testserver/TTestServer.h"
#include "testserver/TTokenStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

// Registers the type with Qt's meta-type system, which a column of test data and QFETCH need.
// TClientCall is registered in the same way, so that a data row can carry a whole call.
Q_DECLARE_METATYPE(TBuildProfile)
using TClientCall = std::function<void(TZIDovaro &)>;
Q_DECLARE_METATYPE(TClientCall)

namespace {

// Read when used: the demo club's texts are made when their own file is initialised.
QString Fr()
{
    return TDemoClub::FundRaising;
}
// Sorted, so that the first loaded record is prize 1.
const QString PrizesQuery = u"SELECT * FROM DrawLotsPrizes ORDER BY PrizeNo"_s;

// Returns the first column of the first row. A failed query, no row and a NULL value are all null
// to the caller; toInt then gives 0 and toString an empty text. Bound values fill the question
// marks in order.
QVariant Scalar(const QSqlDatabase &aDb, const QString &aSql, const QVariantList &aBinds = {})
{
    QSqlQuery Query(aDb);
    Query.prepare(aSql);
    for (const QVariant &Each : aBinds)
        Query.addBindValue(Each);
    if (!Query.exec() || !Query.next())
        return QVariant();
    return Query.value(0);
}

// Empty for a missing file as well as for an empty one.
QByteArray ReadAll(const QString &aPath)
{
    QFile File(aPath);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

void WriteAll(const QString &aPath, const QByteArray &aBytes)
{
    QFile File(aPath);
    QVERIFY(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(File.write(aBytes), aBytes.size());
}

// Runs a call whose answer does not matter to the test (only what the server received).
void Attempt(const std::function<void()> &aCall)
{
    // Only error answers of the server are swallowed; another exception passes through and fails
    // the test.
    try {
        aCall();
    } catch (const EServerError &) {
    }
}

// The raw bodies one operation of the server receives. The operation is wrapped on the
// server's own thread (its routing table lives there); aAnswer, when given, answers in
// place of the server's handler. The original handler comes back when the tap goes; an
// operation the server lacked keeps the fixture's answer.
class TBodyTap
{
public:
    // With an empty aAnswer the server's own handler still does the work and the tap merely
    // listens. An operation the server lacks needs aAnswer, since there is no handler to fall back
    // on.
    TBodyTap(const TLocalClubServer &aServer, const QString &aOperation, THandler aAnswer = {})
        : FServer(aServer.Server())
        , FKey{u"vrk"_s, u"apimt"_s, u"ziDovaroService"_s, aOperation}
    {
        // The handler keeps its own share of the store instead of a pointer to the tap, so it
        // stays valid if the server still calls it after the tap has gone.
        auto Bodies = FBodies;
        OnServerThread([&] {
            const auto Match = FServer.Operations().Find(FKey);
            // Describes an operation the server does not have, as in applyDeltaListSendsJson; for
            // a known one it is overwritten by the server's own description, so access rules and
            // parameter style stay the same.
            TOperation Tapped{u"vrk/apimt"_s,          u"ziDovaroService"_s,        aOperation,
                              TAccess::TokenAndTenant, TParameterStyle::StreamBody, {}};
            if (Match.Operation) {
                FOriginal = *Match.Operation;
                Tapped = *Match.Operation;
            }
            THandler Inner = aAnswer ? aAnswer : Tapped.Handler;
            Tapped.Handler = [Bodies, Inner](TServiceCall &aCall) {
                // Stored before the handler runs, so a body is kept even when the handler throws.
                Bodies->Append(aCall.Request().Body);
                return Inner(aCall);
            };
            FServer.Operations().Add(Tapped);
        });
    }

    ~TBodyTap()
    {
        // An empty handler means that the server had no such operation, so there is nothing to put
        // back.
        if (FOriginal.Handler)
            OnServerThread([this] { FServer.Operations().Add(FOriginal); });
    }

    QList<QByteArray> Bodies() const { return FBodies->All(); }

private:
    // Filled on the server's thread and read on the test's, hence the lock in both methods.
    struct TStore
    {
        void Append(const QByteArray &aBody)
        {
            QMutexLocker Lock(&Mutex);
            List.append(aBody);
        }
        // Hands out a copy made under the lock, so the caller can go through it while further
        // requests arrive.
        QList<QByteArray> All()
        {
            QMutexLocker Lock(&Mutex);
            return List;
        }
        QMutex Mutex;
        QList<QByteArray> List;
    };

    // Waits until the work is done, which is why callers may capture local variables by reference.
    // The server's thread must be running its event loop, and calling this from that very thread
    // would block for good.
    void OnServerThread(const std::function<void()> &aWork)
    {
        QMetaObject::invokeMethod(&FServer, aWork, Qt::BlockingQueuedConnection);
    }

    TTestServer &FServer;
    QStringList FKey;
    // Its handler stays empty if the operation was not found; the destructor relies on that.
    TOperation FOriginal;
    std::shared_ptr<TStore> FBodies = std::make_shared<TStore>();
};

} // namespace

// One HTTPS server runs for the whole class, while init gives each test and data row fresh demo
// data, an empty request log and a new client without a token. A test usually calls PreAuth, then
// the operation, and compares the answer with the log, with a TBodyTap or with the database
// itself.
class tst_TZIDovaro : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void assignBaseURLGivesTheThreeAddresses();
    void headerMatrix_data();
    void headerMatrix();
    void tenantAndTokenAreReadWhenSent();
    void preAuthOperationFollowsTheBuild_data();
    void preAuthOperationFollowsTheBuild();
    void refusedPreAuthKeepsTheToken();
    void preAuthRefusedBeforeSending_data();
    void preAuthRefusedBeforeSending();
    void transferTimeoutApplies();
    void readsGoAgainOnABrokenConnection_data();
    void readsGoAgainOnABrokenConnection();
    void changeGoesOutOnceOnABrokenConnection();
    void failureMessagesInFrench_data();
    void failureMessagesInFrench();
    void lostTokenIsRenewedOnce_data();
    void lostTokenIsRenewedOnce();
    void secondRefusalRaises();
    void refusedRenewalSendsNothingMore();

    void getFDDatasetFormats_data();
    void getFDDatasetFormats();
    void getFDDatasetReplacesStructureAndRows();
    void getFDDatasetWithoutTokenSendsNothing();
    void getTextDatasetLines_data();
    void getTextDatasetLines();

    void applyFDMTDeltaChangesExactlyThoseRows();
    void applyFDMTDeltaBodyLines();
    void applyFDMTDeltaWithoutChanges();
    void applyFDMTDeltaNotEncoded();
    void applyDeltaListSendsJson();
    void executeQryRunsTheStatement();

    void setEntryAnswersUnchanged_data();
    void setEntryAnswersUnchanged();
    void getNBEntryCounts_data();
    void getNBEntryCounts();
    void currentSeasonAndFundRaising();
    void validUserServerMethod_data();
    void validUserServerMethod();
    void getMD5fromStr_data();
    void getMD5fromStr();

    void connectionListRoundTrip();
    void connectionListWithoutFile();
    void corruptConnectionList_data();
    void corruptConnectionList();
    void connectionListInAnotherLetterCase();
    void connectionListSaveToUnwritableFolder();

private:
    TZIDovaro &Client() { return *FClient; }
    // Opens the server's data directly, so a result can be checked without going through the
    // client under test.
    QSqlDatabase Demo() const { return FServer.Database(u"demo"_s); }
    // The demo prizes, loaded through the client.
    void LoadPrizes(TMemTable &aTable);
    // One insert, one change, one deletion on the loaded prizes.
    void ChangePrizes(TMemTable &aTable);

    // Shared by all tests; whatever a test changes in it must be something init puts back.
    TLocalClubServer FServer;
    std::unique_ptr<TZIDovaro> FClient;
    // Not owned, and usable only until cleanup replaces the prompts.
    TScriptedPrompts *FPrompts = nullptr;
    // Outlives cleanup; the next init replaces it and thereby deletes the old folder.
    std::unique_ptr<QTemporaryDir> FDataFolder;
};

void tst_TZIDovaro::initTestCase()
{
    SetBuildProfile(TBuildProfile::Full);
    FServer.Start(u"demo"_s, u"demo"_s);
}

void tst_TZIDovaro::init()
{
    // Tests sell, admit and delete for real, so the counts used below, such as 8 prizes and 30
    // people present, hold only after this.
    FServer.Seed(u"demo"_s, u"demo"_s);
    // A fault set with a count of -1 stays until it is cleared and would reach the next test.
    FServer.Faults().ClearAll();
    FServer.Log().Clear();
    // Restores the connection password, certificate file and time limit, which several tests
    // replace.
    FServer.UseAsDeployment();
    auto Prompts = std::make_unique<TScriptedPrompts>();
    FPrompts = Prompts.get();
    SetPrompts(std::move(Prompts));
    FDataFolder = std::make_unique<QTemporaryDir>();
    uINIOperation::DataFolder = FDataFolder->path() + u"/"_s;
    FClient = std::make_unique<TZIDovaro>();
    Client().AssignBaseURL(FServer.BaseAddress());
    // No login here: some tests are about what happens without a token.
    Client().SetTenant_DBName(u"demo"_s);
}

void tst_TZIDovaro::cleanup()
{
    FClient.reset();
    SetPrompts(nullptr);
    FPrompts = nullptr;
    // Needed after preAuthOperationFollowsTheBuild, which changes this program-wide value.
    SetBuildProfile(TBuildProfile::Full);
    uINIOperation::ResetSettingsValues();
}

void tst_TZIDovaro::cleanupTestCase()
{
    FServer.Stop();
}

// Needs a token, so PreAuth must have run. The query goes over HTTPS and therefore also adds an
// entry to the request log.
void tst_TZIDovaro::LoadPrizes(TMemTable &aTable)
{
    Client().GetFDDataset(aTable, u"DrawLotsPrizes"_s, PrizesQuery, u"FireDAC-JSON"_s);
    QCOMPARE(aTable.RecordCount(), 8);
}

// Leaves the changes pending in the table and sends nothing. One row goes and one comes, so the
// number of prizes stays 8 - 1 + 1 = 8.
void tst_TZIDovaro::ChangePrizes(TMemTable &aTable)
{
    QVERIFY(aTable.Locate(u"PrizeNo"_s, 2));
    aTable.Edit();
    // Accents and French quotation marks show whether text survives the way to the database.
    aTable.FieldByName(u"DisplayedText"_s)->SetAsString(u"Panier « gourmand » d'été"_s);
    aTable.Post();
    QVERIFY(aTable.Locate(u"PrizeNo"_s, 8));
    aTable.Delete();
    aTable.Append();
    aTable.FieldByName(u"PrizeID"_s)->SetAsInteger(100);
    aTable.FieldByName(u"FundRaisingName"_s)->SetAsString(Fr());
    aTable.FieldByName(u"PrizeNo"_s)->SetAsInteger(9);
    aTable.FieldByName(u"DisplayedText"_s)->SetAsString(u"Tirage surprise"_s);
    aTable.Post();
    // One change each for prize 2 (edited), prize 8 (deleted) and prize 9 (inserted).
    QCOMPARE(aTable.ChangeCount(), 3);
}

void tst_TZIDovaro::assignBaseURLGivesTheThreeAddresses()
{
    TZIDovaro Fresh;
    // Nothing is sent to this address; only the way the three addresses are put together is looked
    // at.
    Fresh.AssignBaseURL(u"https://127.0.0.1:1/"_s);
    QCOMPARE(Fresh.AuthClient().BaseUrl(), u"https://127.0.0.1:1/vrk/auth"_s);
    QCOMPARE(Fresh.ApiClient().BaseUrl(), u"https://127.0.0.1:1/vrk/api"_s);
    QCOMPARE(Fresh.ApimtClient().BaseUrl(), u"https://127.0.0.1:1/vrk/apimt"_s);

    const QString Base = FServer.BaseAddress();
    // The same client gets a second address, which must replace the first one entirely.
    Fresh.AssignBaseURL(Base);
    QCOMPARE(Fresh.AuthClient().BaseUrl(), Base + u"vrk/auth"_s);
    QCOMPARE(Fresh.ApiClient().BaseUrl(), Base + u"vrk/api"_s);
    QCOMPARE(Fresh.ApimtClient().BaseUrl(), Base + u"vrk/apimt"_s);
    // Still 1 after two assignments: the step that adds the headers must not be attached again
    // each time, or headers would be sent twice. The third client has none, as its requests carry
    // neither tenant nor token.
    QCOMPARE(Fresh.AuthClient().BeforeSendCount(), 1);
    QCOMPARE(Fresh.ApimtClient().BeforeSendCount(), 1);
    QCOMPARE(Fresh.ApiClient().BeforeSendCount(), 0);

    // The requests reach the second address, each header once.
    Fresh.SetTenant_DBName(u"demo"_s);
    Fresh.PreAuth();
    QCOMPARE(Fresh.GetServerName(), FServer.Server().Config().ServerName);
    const QList<TLoggedRequest> Sent = FServer.Log().Entries();
    QCOMPARE(Sent.size(), 2);
    QCOMPARE(Sent[0].Path, u"vrk/auth/LoginService/Auth"_s);
    QCOMPARE(Sent[1].Path, u"vrk/apimt/ziDovaroService/GetServerName"_s);
    for (const TLoggedRequest &Each : Sent) {
        // Counted by hand because looking a header up by name would not show that it was sent
        // twice.
        int Tenants = 0;
        int Authorizations = 0;
        for (const auto &Header : Each.Headers) {
            Tenants += Header.first.compare("database-name", Qt::CaseInsensitive) == 0;
            Authorizations += Header.first.compare("Authorization", Qt::CaseInsensitive) == 0;
        }
        QCOMPARE(Tenants, 1);
        // The login goes out without a token; the request after it carries exactly one.
        QCOMPARE(Authorizations, Each.Path.startsWith(u"vrk/apimt"_s) ? 1 : 0);
    }
}

void tst_TZIDovaro::headerMatrix_data()
{
    QTest::addColumn<QString>("tenant");
    QTest::newRow("demo tenant") << u"demo"_s;
    // An empty tenant must still be sent as a header with no value, rather than left out.
    QTest::newRow("empty tenant") << QString();
}

// Sends five requests, found in the log as 0: a call without token, 1: login, 2: the call with
// token, 3: login while holding a token, 4: the update service.
void tst_TZIDovaro::headerMatrix()
{
    QFETCH(QString, tenant);
    Client().SetTenant_DBName(tenant);
    TziDovaroUpdateService Update(Client().ApiClient());

    // Refused with 401, and no login follows by itself, since the log has five entries in all.
    // Renewal is for a token that was lost, not for one never obtained.
    Attempt([&] { Client().GetServerName(); });
    Client().PreAuth();
    Attempt([&] { Client().GetServerName(); });
    // Repeated on purpose: a login must not carry the token the client already holds.
    Client().PreAuth();
    Attempt([&] { Update.GetAppVersion(u"Wicketeer"_s); });

    const QList<TLoggedRequest> Sent = FServer.Log().Entries();
    QCOMPARE(Sent.size(), 5);
    const TLoggedRequest &BeforeLogin = Sent[0];
    QCOMPARE(BeforeLogin.Path, u"vrk/apimt/ziDovaroService/GetServerName"_s);
    // Checked apart from the value, because for the empty tenant a missing header could look the
    // same as an empty one.
    QVERIFY(BeforeLogin.HasHeader("database-name"));
    QCOMPARE(BeforeLogin.Header("database-name"), tenant.toUtf8());
    QVERIFY(!BeforeLogin.HasHeader("Authorization"));
    QCOMPARE(BeforeLogin.Status, 401);

    for (const int Login : {1, 3}) {
        QCOMPARE(Sent[Login].Operation, u"Auth"_s);
        QVERIFY(Sent[Login].HasHeader("database-name"));
        QCOMPARE(Sent[Login].Header("database-name"), tenant.toUtf8());
        QVERIFY(!Sent[Login].HasHeader("Authorization"));
    }

    const TLoggedRequest &AfterLogin = Sent[2];
    QCOMPARE(AfterLogin.Header("database-name"), tenant.toUtf8());
    const QByteArray Authorization = AfterLogin.Header("Authorization");
    QVERIFY(Authorization.startsWith("Bearer "));
    // Drops the seven characters of "Bearer " and asks the server whose token the rest is.
    const auto Holder = FServer.Server().Tokens().Find(QString::fromLatin1(Authorization.mid(7)));
    QVERIFY(Holder.has_value());
    QVERIFY(Holder->ConnectionAccount);

    const TLoggedRequest &Api = Sent[4];
    QCOMPARE(Api.Path, u"vrk/api/ziDovaroUpdateService/GetAppVersion"_s);
    QVERIFY(!Api.HasHeader("database-name"));
    QVERIFY(!Api.HasHeader("Authorization"));
}

// The tenant changes between login and call. Each request must carry the one valid when it is
// sent, not a copy made when the client was set up or logged in.
void tst_TZIDovaro::tenantAndTokenAreReadWhenSent()
{
    Client().SetTenant_DBName(u"nowhere"_s);
    Client().PreAuth();
    Client().SetTenant_DBName(u"demo"_s);
    QCOMPARE(Client().GetCurrentFundRaising(), Fr());
    QCOMPARE(FServer.Log().Last(u"GetCurrentFundRaising"_s).Header("database-name"), QByteArray("demo"));
    QCOMPARE(FServer.Log().Last(u"Auth"_s).Header("database-name"), QByteArray("nowhere"));
}

void tst_TZIDovaro::preAuthOperationFollowsTheBuild_data()
{
    QTest::addColumn<TBuildProfile>("profile");
    QTest::addColumn<QString>("operation");
    QTest::newRow("door program") << TBuildProfile::Full << u"Auth"_s;
    QTest::newRow("statistics and draw") << TBuildProfile::Lite << u"Login"_s;
}

void tst_TZIDovaro::preAuthOperationFollowsTheBuild()
{
    QFETCH(TBuildProfile, profile);
    QFETCH(QString, operation);
    // Set before the client is created, so the test holds whether the profile is read then or at
    // login.
    SetBuildProfile(profile);
    TZIDovaro Program;
    Program.AssignBaseURL(FServer.BaseAddress());
    Program.SetTenant_DBName(u"demo"_s);

    Program.PreAuth();

    const TLoggedRequest Login = FServer.Log().Last();
    QCOMPARE(Login.Path, u"vrk/auth/LoginService/"_s + operation);
    QCOMPARE(Login.Parameters.value(u"User"_s).toString(), u"ockb_ybzbazm"_s);
    QCOMPARE(Login.Parameters.value(u"Password"_s).toString(), FServer.ConnectionPassword());
    QVERIFY(Program.HasToken());
    // Shows that the token of either login operation is good for a normal call.
    QCOMPARE(Program.GetCurrentClubSeason(), TDemoClub::ClubSeason);
}

void tst_TZIDovaro::refusedPreAuthKeepsTheToken()
{
    Client().PreAuth();
    TDeploymentValues Wrong = FServer.Deployment();
    Wrong.ConnectionPassword = u"x1y2z3x1y2z3"_s;
    TDeployment::SetValues(Wrong);

    // The server refuses the login, but the token from the first one must not be thrown away.
    QVERIFY_THROWS_EXCEPTION(EServerError, Client().PreAuth());

    QCOMPARE(FServer.Log().Last(u"Auth"_s).Status, 401);
    // Passes only with the old token: a renewal would use the wrong password and be refused.
    QCOMPARE(Client().GetServerName(), FServer.Server().Config().ServerName);
}

void tst_TZIDovaro::preAuthRefusedBeforeSending_data()
{
    QTest::addColumn<bool>("withPassword");
    QTest::addColumn<bool>("withCA");
    // Each row takes away one of two things the login needs, and in neither case may a request
    // reach the server.
    QTest::newRow("no connection password") << false << true;
    QTest::newRow("server certificate not trusted") << true << false;
}

void tst_TZIDovaro::preAuthRefusedBeforeSending()
{
    QFETCH(bool, withPassword);
    QFETCH(bool, withCA);
    TDeploymentValues Values = FServer.Deployment();
    if (!withPassword)
        Values.ConnectionPassword.clear();
    if (!withCA)
        Values.CAFile.clear();
    TDeployment::SetValues(Values);

    // The specific type is caught before the general one. Each branch then checks that it belongs
    // to its row: a transport error to the missing certificate file, another exception to the
    // missing password.
    try {
        Client().PreAuth();
        QFAIL("PreAuth went through");
    } catch (const ETransportError &) {
        QVERIFY(!withCA);
    } catch (const Exception &) {
        QVERIFY(!withPassword);
    }

    QCOMPARE(FServer.Log().Count(), 0);
    QVERIFY(!Client().HasToken());
}

void tst_TZIDovaro::transferTimeoutApplies()
{
    // The limit is in milliseconds and far below the delay of 5000 set further down, so the client
    // gives up long before the server answers.
    FServer.UseAsDeployment(300);
    Client().PreAuth();
    FServer.Faults().Set(u"SetEntry"_s, {TFault::TKind::Delay, 5000, 1});

    QVERIFY_THROWS_EXCEPTION(ETransportError, Client().SetEntry(Fr(), 100, 1, false));
}

// The connection breaks before the server answers (it closes it unread): a request that
// only reads goes once more and is answered, whatever its verb.
void tst_TZIDovaro::readsGoAgainOnABrokenConnection_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<TClientCall>("call");
    // The calls run after this function has returned, so those using it capture it by copy.
    const QString DoorKeeper = u"Chantal Roy"_s;
    // Tickets 271 to 300 have entered in the demo data, which makes 30; door 0 asks for all doors.
    QTest::newRow("presence count") << u"GetNBEntry"_s
                                    << TClientCall([](TZIDovaro &c) { QCOMPARE(c.GetNBEntry(Fr(), 0), 30); });
    QTest::newRow("user check") << u"ValidUser"_s << TClientCall([](TZIDovaro &c) {
        QCOMPARE(c.ValidUserServerMethod(u"Amélie Tremblay"_s,
                                         TZIDovaro::GetMD5fromStr(TDemoClub::MemberPassword)),
                 1);
    });
    // This row and the next make the same call, which sends two requests, Login and GetRoleID.
    // Each row breaks the connection under one of them.
    QTest::newRow("user login") << u"Login"_s << TClientCall([=](TZIDovaro &c) {
        QCOMPARE(c.ValidUserAndGetRoleID(DoorKeeper, TDemoClub::MemberPassword), 3);
    });
    QTest::newRow("rights of a user") << u"GetRoleID"_s << TClientCall([=](TZIDovaro &c) {
        QCOMPARE(c.ValidUserAndGetRoleID(DoorKeeper, TDemoClub::MemberPassword), 3);
    });
    QTest::newRow("connection account login") << u"Auth"_s << TClientCall([](TZIDovaro &c) {
        c.PreAuth();
        QVERIFY(c.HasToken());
    });
    QTest::newRow("dataset load") << u"GetFDDataset"_s << TClientCall([](TZIDovaro &c) {
        TMemTable Prizes;
        c.GetFDDataset(Prizes, u"DrawLotsPrizes"_s, PrizesQuery, u"FireDAC-JSON"_s);
        QVERIFY(Prizes.RecordCount() > 0);
    });
}

void tst_TZIDovaro::readsGoAgainOnABrokenConnection()
{
    QFETCH(QString, operation);
    QFETCH(TClientCall, call);
    Client().PreAuth();
    // Removes the first login from the log, so the row that tests Auth counts only its own two
    // requests.
    FServer.Log().Clear();
    // The fault strikes once, so the repeated request gets through.
    FServer.Faults().Set(operation, {TFault::TKind::DropConnection, 0, 1});
    call(Client());
    const QList<TLoggedRequest> Sent = FServer.Log().Entries(operation);
    QCOMPARE(Sent.size(), 2);
    // A status of 0 marks the request whose connection was closed without an answer.
    QCOMPARE(Sent.at(0).Status, 0);
    QCOMPARE(Sent.at(1).Status, 200);
}

// A change is sent once: the connection broken under it, its answer is lost.
void tst_TZIDovaro::changeGoesOutOnceOnABrokenConnection()
{
    Client().PreAuth();
    FServer.Log().Clear();
    FServer.Faults().Set(u"SetEntry"_s, {TFault::TKind::DropConnection, 0, 1});
    // The client cannot know whether the server had already recorded the entry, so it reports the
    // lost answer instead of sending again and perhaps admitting the ticket twice.
    QVERIFY_THROWS_EXCEPTION(EAnswerLost, Client().SetEntry(Fr(), 100, 1, false));
    QCOMPARE(FServer.Log().Entries(u"SetEntry"_s).size(), 1);
}

void tst_TZIDovaro::failureMessagesInFrench_data()
{
    // Carried as a number and turned back into the fault kind by the test, which spares
    // registering one more type.
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("dropped connection")
        << int(TFault::TKind::DropConnection)
        << u"Impossible de joindre le serveur %1vrk/apimt/ziDovaroService/GetFDDataset : le serveur a "
           u"fermé la connexion."_s;
    // The limit of 300 ms is shown in seconds with a decimal comma: 0,3. The %1 becomes the
    // server's base address, which already ends in a slash.
    QTest::newRow("no answer in time")
        << int(TFault::TKind::Delay)
        << u"Aucune réponse du serveur %1vrk/apimt/ziDovaroService/GetFDDataset "
           u"en 0,3 s."_s;
}

// The dataset query travels in the address: the message names the server and the
// operation, never the query, nor the token.
void tst_TZIDovaro::failureMessagesInFrench()
{
    QFETCH(int, fault);
    QFETCH(QString, message);
    FServer.UseAsDeployment(300);
    Client().PreAuth();
    // Until cleared: Qt sends a read again by itself on a fresh connection once.
    FServer.Faults().Set(u"GetFDDataset"_s, {TFault::TKind(fault), 3000, -1});

    TMemTable Members;
    try {
        // The query carries a recognisable value. Since the whole message is compared, any part of
        // the query turning up in it would fail the test.
        Client().GetFDDataset(Members, u"Members"_s,
                              u"SELECT * FROM Members WHERE Password = 'fe9d483299598c8a8a7727714d57daa4'"_s,
                              u"FireDAC-JSON"_s);
        QFAIL("no error raised");
    } catch (const ETransportError &Error) {
        QCOMPARE(Error.Message(), message.arg(FServer.BaseAddress()));
    }
}

void tst_TZIDovaro::lostTokenIsRenewedOnce_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("dataset") << u"GetFDDataset"_s;
    QTest::newRow("door entry") << u"SetEntry"_s;
    QTest::newRow("change set") << u"ApplyFDDatasetDelta"_s;
    // A wrong password is answered with -1 and a success status, so it must not be mistaken for a
    // refused token.
    QTest::newRow("user check refused") << u"ValidUser"_s;
}

void tst_TZIDovaro::lostTokenIsRenewedOnce()
{
    QFETCH(QString, operation);
    Client().PreAuth();
    TMemTable Prizes;
    // Loaded and changed while the token is still good, because loading afterwards would itself
    // trigger the renewal.
    LoadPrizes(Prizes);
    ChangePrizes(Prizes);
    // The server restarted: every token it gave is gone.
    FServer.Server().Tokens().RevokeAll();
    FServer.Log().Clear();

    if (operation == u"GetFDDataset") {
        TMemTable Reloaded;
        LoadPrizes(Reloaded);
    } else if (operation == u"SetEntry") {
        // 30 were present, so 31 means the ticket was counted once although the request went out
        // twice; the first attempt was refused before it had an effect.
        QCOMPARE(Client().SetEntry(Fr(), 100, 2, false), 31);
        QVERIFY(!Scalar(Demo(), u"SELECT DoorID FROM Billets WHERE BilletNo = 100"_s).isNull());
    } else if (operation == u"ApplyFDDatasetDelta") {
        Client().ApplyFDMTDelta(u"DrawLotsPrizes"_s, Prizes);
        QCOMPARE(Scalar(Demo(), u"SELECT DisplayedText FROM DrawLotsPrizes WHERE PrizeNo = 9"_s).toString(),
                 u"Tirage surprise"_s);
    } else {
        // The answer after the renewal is still the plain refusal of this user.
        QCOMPARE(Client().ValidUserServerMethod(u"Amélie Tremblay"_s, TZIDovaro::GetMD5fromStr(u"Demo"_s)),
                 -1);
    }

    // The expected course is the call refused with 401, one login, and the same call again with
    // the new token.
    const QList<TLoggedRequest> Sent = FServer.Log().Entries();
    QCOMPARE(Sent.size(), 3);
    QCOMPARE(Sent[0].Operation, operation);
    QCOMPARE(Sent[0].Status, 401);
    QCOMPARE(Sent[1].Operation, u"Auth"_s);
    QCOMPARE(Sent[1].Status, 200);
    QCOMPARE(Sent[2].Operation, operation);
    // A range, since a call with an answer and one without give different success codes, such as
    // 200 and 204.
    QVERIFY(Sent[2].Status >= 200 && Sent[2].Status < 300);
    QVERIFY(Sent[2].Header("Authorization") != Sent[0].Header("Authorization"));

    // The renewed token serves the next requests without another login.
    QCOMPARE(Client().GetCurrentFundRaising(), Fr());
    // Still the one login from above, so the new token was kept for later calls.
    QCOMPARE(FServer.Log().Entries(u"Auth"_s).size(), 1);
}

void tst_TZIDovaro::secondRefusalRaises()
{
    Client().PreAuth();
    // The operation answers 401 whatever the token, so a renewal cannot help and the client has to
    // stop by itself.
    TBodyTap Refusing(FServer, u"GetCurrentClubSeason"_s, [](TServiceCall &) -> TServerReply {
        throw EServiceFault(401, u"Unauthorized"_s, u"Authentication required"_s);
    });

    try {
        Client().GetCurrentClubSeason();
        QFAIL("no error raised");
    } catch (const EServerError &Error) {
        QCOMPARE(Error.Status(), 401);
    }

    const QList<TLoggedRequest> Sent = FServer.Log().Entries();
    // Login, call, renewal, call: after the second 401 the error is raised and no third attempt is
    // made.
    QCOMPARE(Sent.size(), 4);
    QCOMPARE(Sent[1].Operation, u"GetCurrentClubSeason"_s);
    QCOMPARE(Sent[2].Operation, u"Auth"_s);
    QCOMPARE(Sent[3].Operation, u"GetCurrentClubSeason"_s);
    QCOMPARE(Sent[3].Status, 401);
}

void tst_TZIDovaro::refusedRenewalSendsNothingMore()
{
    Client().PreAuth();
    FServer.Server().Tokens().RevokeAll();
    TDeploymentValues Wrong = FServer.Deployment();
    // The token is gone and the password wrong, so the login meant to replace the token must fail.
    Wrong.ConnectionPassword = u"x1y2z3x1y2z3"_s;
    TDeployment::SetValues(Wrong);
    FServer.Log().Clear();

    QVERIFY_THROWS_EXCEPTION(EServerError, Client().SetEntry(Fr(), 100, 2, false));

    const QList<TLoggedRequest> Sent = FServer.Log().Entries();
    // The refused call and the refused login. Without a new token the entry is not sent again.
    QCOMPARE(Sent.size(), 2);
    QCOMPARE(Sent[0].Status, 401);
    QCOMPARE(Sent[1].Operation, u"Auth"_s);
    QCOMPARE(Sent[1].Status, 401);
    // The ticket has no door, so nobody was admitted.
    QVERIFY(Scalar(Demo(), u"SELECT DoorID FROM Billets WHERE BilletNo = 100"_s).isNull());
}

void tst_TZIDovaro::getFDDatasetFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("loads");
    QTest::newRow("JSON") << u"FireDAC-JSON"_s << true;
    QTest::newRow("binary") << u"FireDAC-Binary"_s << true;
    // Format names are compared with regard to letter case, so these two are unknown formats to
    // the client.
    QTest::newRow("JSON in another letter case") << u"firedac-json"_s << false;
    QTest::newRow("binary in another letter case") << u"FIREDAC-BINARY"_s << false;
}

void tst_TZIDovaro::getFDDatasetFormats()
{
    QFETCH(QString, format);
    QFETCH(bool, loads);
    Client().PreAuth();
    TMemTable Prizes;
    // A structure unlike that of the prizes, with one row, shows whether the table was replaced or
    // left alone.
    Prizes.AddField(u"Before"_s, TFieldType::Integer);
    Prizes.Open();
    Prizes.Append();
    Prizes.FieldByName(u"Before"_s)->SetAsInteger(7);
    Prizes.Post();

    // The server may refuse a format it does not know; the answer is not used either way.
    Attempt([&] { Client().GetFDDataset(Prizes, u"DrawLotsPrizes"_s, PrizesQuery, format); });

    // The request goes out in all four rows with the format exactly as given; what differs is
    // whether the client uses the answer.
    const TLoggedRequest Sent = FServer.Log().Last(u"GetFDDataset"_s);
    QCOMPARE(Sent.Method, u"GET"_s);
    QCOMPARE(Sent.Parameters.value(u"StreamFormat"_s).toString(), format);
    QCOMPARE(Sent.Parameters.value(u"TableName"_s).toString(), u"DrawLotsPrizes"_s);
    QCOMPARE(Sent.Parameters.value(u"sqlQry"_s).toString(), PrizesQuery);
    QVERIFY(Prizes.Active());
    if (loads) {
        QVERIFY(!Prizes.FindField(u"Before"_s));
        QCOMPARE(Prizes.RecordCount(), 8);
    } else {
        // An unknown format leaves the table as it was, open and with its own field, row and
        // value.
        QCOMPARE(Prizes.FieldCount(), 1);
        QCOMPARE(Prizes.RecordCount(), 1);
        QCOMPARE(Prizes.FieldByName(u"Before"_s)->AsInteger(), 7);
    }
}

void tst_TZIDovaro::getFDDatasetReplacesStructureAndRows()
{
    Client().PreAuth();
    TMemTable Prizes;
    // Declared as text on purpose: the load must take the type from the server, not keep a field
    // because its name matches.
    Prizes.AddField(u"PrizeNo"_s, TFieldType::String, 5);
    Prizes.AddField(u"Old"_s, TFieldType::String, 10);
    Prizes.Open();

    LoadPrizes(Prizes);

    QVERIFY(!Prizes.FindField(u"Old"_s));
    QCOMPARE(Prizes.FieldByName(u"PrizeNo"_s)->DataType(), TFieldType::Integer);
    // Loaded rows are the starting point and not changes; otherwise the next change set would send
    // them all back as insertions.
    QCOMPARE(Prizes.ChangeCount(), 0);
    Prizes.First();
    QCOMPARE(Prizes.FieldByName(u"PrizeNo"_s)->AsInteger(), 1);
    QCOMPARE(Prizes.FieldByName(u"DisplayedText"_s)->AsString(),
             Scalar(Demo(), u"SELECT DisplayedText FROM DrawLotsPrizes WHERE PrizeNo = 1"_s).toString());
    QCOMPARE(Prizes.FieldByName(u"FundRaisingName"_s)->AsString(), Fr());
}

// Here the client itself refuses, before anything is sent, unlike GetServerName in headerMatrix,
// which goes out without a token.
void tst_TZIDovaro::getFDDatasetWithoutTokenSendsNothing()
{
    TMemTable Prizes;
    Prizes.AddField(u"Before"_s, TFieldType::Integer);
    Prizes.Open();
    Prizes.Append();
    Prizes.FieldByName(u"Before"_s)->SetAsInteger(7);
    Prizes.Post();

    try {
        Client().GetFDDataset(Prizes, u"DrawLotsPrizes"_s, PrizesQuery, u"FireDAC-JSON"_s);
        QFAIL("GetFDDataset without a token went on as if it had loaded");
    } catch (const Exception &Error) {
        QCOMPARE(Error.Message(), u"Not authentificated"_s);
    }

    // Neither the dataset request nor a login was attempted.
    QCOMPARE(FServer.Log().Count(), 0);
    QVERIFY(Prizes.Active());
    QCOMPARE(Prizes.FieldCount(), 1);
    QCOMPARE(Prizes.RecordCount(), 1);
    // The pending insertion made above is also still there, so the table was not even emptied and
    // refilled.
    QCOMPARE(Prizes.ChangeCount(), 1);
}

void tst_TZIDovaro::getTextDatasetLines_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("lines");
    // What the list holds beforehand; it must remain when the format is not accepted.
    const QStringList Kept{u"kept"_s};
    // The two bytes C3 A9 are "é" in UTF-8, so the bytes must be decoded as such and not one
    // character at a time.
    QTest::newRow("CSV, CR LF") << u"CSV"_s << QByteArray("Id;Nom\r\n1;Am\xC3\xA9lie\r\n")
                                << QStringList{u"Id;Nom"_s, u"1;Amélie"_s};
    // The last line counts although no line break follows it, while in the row above the final
    // break does not add an empty line.
    QTest::newRow("JSON, LF, no final break")
        << u"JSON"_s << QByteArray("[\n{\"a\":1}\n]") << QStringList{u"["_s, u"{\"a\":1}"_s, u"]"_s};
    // A single CR ends a line too, so two in a row enclose an empty line: "a", nothing, "b".
    QTest::newRow("CSV, CR, empty line")
        << u"CSV"_s << QByteArray("a\r\rb") << QStringList{u"a"_s, QString(), u"b"_s};
    // The mark at the start must not become part of the first line.
    QTest::newRow("CSV, byte-order mark")
        << u"CSV"_s << QByteArray("\xEF\xBB\xBFx;y\n") << QStringList{u"x;y"_s};
    // An accepted format with nothing in it empties the list, so the earlier line goes as well.
    QTest::newRow("empty answer") << u"CSV"_s << QByteArray() << QStringList();
    QTest::newRow("other format discarded") << u"FireDAC-JSON"_s << QByteArray("a\nb") << Kept;
    QTest::newRow("letter case matters") << u"csv"_s << QByteArray("a\nb") << Kept;
}

void tst_TZIDovaro::getTextDatasetLines()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, lines);
    // The server answers text streams only in this fixture.
    TBodyTap Tap(FServer, u"GetFDDataset"_s,
                 [answer](TServiceCall &) { return TServerReply::Stream(answer, "text/plain"); });
    Client().PreAuth();
    QStringList TextBase{u"kept"_s};

    Client().GetTextDataset(TextBase, u"Members"_s, u"SELECT NomComplet FROM Members"_s, format);

    QCOMPARE(TextBase, lines);
    const TLoggedRequest Sent = FServer.Log().Last(u"GetFDDataset"_s);
    // The request was sent even for a format whose answer is then dropped.
    QCOMPARE(Sent.Parameters.value(u"StreamFormat"_s).toString(), format);
    QCOMPARE(Sent.Parameters.value(u"sqlQry"_s).toString(), u"SELECT NomComplet FROM Members"_s);
}

void tst_TZIDovaro::applyFDMTDeltaChangesExactlyThoseRows()
{
    Client().PreAuth();
    TMemTable Prizes;
    LoadPrizes(Prizes);
    ChangePrizes(Prizes);
    // Read before the change set goes out, to prove later that a row nobody touched kept its text.
    const QString Unchanged =
        Scalar(Demo(), u"SELECT DisplayedText FROM DrawLotsPrizes WHERE PrizeNo = 5"_s).toString();

    // The table name is given in capitals; it must appear so in the path and still reach the right
    // table.
    Client().ApplyFDMTDelta(u"DRAWLOTSPRIZES"_s, Prizes);

    const TLoggedRequest Sent = FServer.Log().Last(u"ApplyFDDatasetDelta"_s);
    QCOMPARE(Sent.Status, 204);
    QCOMPARE(Sent.Method, u"POST"_s);
    QCOMPARE(Sent.Path, u"vrk/apimt/ziDovaroService/ApplyFDDatasetDelta/DRAWLOTSPRIZES"_s);
    QStringList States;
    for (const TLoggedChangeRow &Row : Sent.ChangeRows)
        States.append(Row.RowState);
    // Sorted because the order of the rows within the change set is not what is tested here.
    States.sort();
    QCOMPARE(States, (QStringList{u"Deleted"_s, u"Inserted"_s, u"Modified"_s}));

    // One deleted and one inserted, so the total is the same as before; the queries below tell the
    // rows apart.
    QCOMPARE(Scalar(Demo(), u"SELECT COUNT(*) FROM DrawLotsPrizes"_s).toInt(), 8);
    QCOMPARE(Scalar(Demo(), u"SELECT DisplayedText FROM DrawLotsPrizes WHERE PrizeNo = 2"_s).toString(),
             u"Panier « gourmand » d'été"_s);
    QCOMPARE(Scalar(Demo(), u"SELECT COUNT(*) FROM DrawLotsPrizes WHERE PrizeNo = 8"_s).toInt(), 0);
    QCOMPARE(Scalar(Demo(), u"SELECT DisplayedText FROM DrawLotsPrizes WHERE PrizeID = 100"_s).toString(),
             u"Tirage surprise"_s);
    QCOMPARE(Scalar(Demo(), u"SELECT DisplayedText FROM DrawLotsPrizes WHERE PrizeNo = 5"_s).toString(),
             Unchanged);
    // The caller commits the log once the server has taken the changes.
    QCOMPARE(Prizes.ChangeCount(), 3);
}

void tst_TZIDovaro::applyFDMTDeltaBodyLines()
{
    // Without an answer of its own, the tap lets the real handler run, so the changes are really
    // applied.
    TBodyTap Tap(FServer, u"ApplyFDDatasetDelta"_s);
    Client().PreAuth();
    TMemTable Prizes;
    LoadPrizes(Prizes);
    ChangePrizes(Prizes);

    Client().ApplyFDMTDelta(u"DRAWLOTSPRIZES"_s, Prizes);

    QCOMPARE(Tap.Bodies().size(), 1);
    const QByteArray Body = Tap.Bodies().first();
    // Splitting at LF leaves the CR at the end of each line except the last, which the loop checks
    // first.
    const QList<QByteArray> Lines = Body.split('\n');
    QVERIFY(Lines.size() > 2);
    for (qsizetype i = 0; i < Lines.size(); ++i) {
        const bool Last = i == Lines.size() - 1;
        QCOMPARE(Lines[i].endsWith('\r'), !Last);
        const QByteArray Text = Last ? Lines[i] : Lines[i].chopped(1);
        QVERIFY(!Text.contains('\r'));
        // No empty line anywhere, so the body does not end with a line break either.
        QVERIFY(!Text.isEmpty());
        // Every line but the last is full: 200 characters of Base64 would give lines of 76, 76 and
        // 48.
        if (Last)
            QVERIFY(Text.size() <= 76);
        else
            QCOMPARE(Text.size(), 76);
    }
    // Decoded from the whole body, line breaks included.
    const QByteArray Decoded = TBase64::Decode(QString::fromLatin1(Body));
    QVERIFY(Decoded.startsWith("ADBS"));
}

// A table without changes still causes a request, and its body is a valid dataset with the fields
// but no rows.
void tst_TZIDovaro::applyFDMTDeltaWithoutChanges()
{
    TBodyTap Tap(FServer, u"ApplyFDDatasetDelta"_s);
    Client().PreAuth();
    TMemTable Prizes;
    LoadPrizes(Prizes);

    Client().ApplyFDMTDelta(u"DRAWLOTSPRIZES"_s, Prizes);

    const TLoggedRequest Sent = FServer.Log().Last(u"ApplyFDDatasetDelta"_s);
    QCOMPARE(Sent.Status, 204);
    QVERIFY(Sent.ChangeRows.isEmpty());
    TMemTable Received;
    // If no body arrived, value(0) gives an empty one instead of reading past the end of the list.
    Received.LoadFromBytes(TBase64::Decode(QString::fromLatin1(Tap.Bodies().value(0))));
    QCOMPARE(Received.RecordCount(), 0);
    QVERIFY(Received.FindField(u"PrizeNo"_s));
    QCOMPARE(Scalar(Demo(), u"SELECT COUNT(*) FROM DrawLotsPrizes"_s).toInt(), 8);
}

void tst_TZIDovaro::applyFDMTDeltaNotEncoded()
{
    TBodyTap Tap(FServer, u"ApplyFDDatasetDeltaNE"_s);
    Client().PreAuth();
    TMemTable Prizes;
    LoadPrizes(Prizes);
    ChangePrizes(Prizes);

    Client().ApplyFDMTDeltaNotEncoded(u"DRAWLOTSPRIZES"_s, Prizes);

    // The body starts directly with the dataset's own bytes, where ApplyFDMTDelta would send them
    // as Base64 text.
    QVERIFY(Tap.Bodies().value(0).startsWith("ADBS"));
    QCOMPARE(FServer.Log().Last(u"ApplyFDDatasetDeltaNE"_s).ChangeRows.size(), 3);
    QCOMPARE(Scalar(Demo(), u"SELECT COUNT(*) FROM DrawLotsPrizes WHERE PrizeNo = 8"_s).toInt(), 0);
    // As with the encoded form, the pending changes stay in the table for the caller to commit.
    QCOMPARE(Prizes.ChangeCount(), 3);
    QVERIFY(FPrompts->Records().isEmpty());
}

void tst_TZIDovaro::applyDeltaListSendsJson()
{
    // The club server takes no delta list yet: the fixture only records it.
    TBodyTap Tap(FServer, u"ApplyDeltaList"_s, [](TServiceCall &) { return TServerReply::NoContent(); });
    Client().PreAuth();
    TMemTable Prizes;
    LoadPrizes(Prizes);
    ChangePrizes(Prizes);

    // Takes pairs of a name and a table. The name in the pair ends up inside the JSON, the first
    // argument in the path.
    Client().ApplyDeltaList(u"DRAWLOTSPRIZES"_s, {{u"DrawLotsPrizes"_s, &Prizes}});

    QCOMPARE(FServer.Log().Last(u"ApplyDeltaList"_s).Path,
             u"vrk/apimt/ziDovaroService/ApplyDeltaList/DRAWLOTSPRIZES"_s);
    const QJsonObject List = QJsonDocument::fromJson(Tap.Bodies().value(0)).object();
    const QJsonArray Deltas = List.value(u"Deltas"_s).toArray();
    QCOMPARE(Deltas.size(), 1);
    QCOMPARE(Deltas[0].toObject().value(u"Name"_s).toString(), u"DrawLotsPrizes"_s);
    TMemTable Delta;
    // The delta is nested in the JSON as an object. It is written out again as a document of its
    // own, so a table can load it and count its changes.
    Delta.LoadFromBytes(QJsonDocument(Deltas[0].toObject().value(u"Delta"_s).toObject()).toJson(),
                        TStorageFormat::Json);
    QCOMPARE(Delta.ChangeCount(), 3);
    QCOMPARE(Prizes.ChangeCount(), 3);
}

void tst_TZIDovaro::executeQryRunsTheStatement()
{
    Client().PreAuth();
    // The doubled apostrophe is SQL's way of writing one inside a text, so the stored value is
    // "Bon d'achat".
    const QString Sql = u"UPDATE DrawLotsPrizes SET DisplayedText = 'Bon d''achat' WHERE PrizeNo = 4"_s;

    Client().ExecuteQry(u"DrawLotsPrizes"_s, Sql);

    const TLoggedRequest Sent = FServer.Log().Last(u"ExecuteQry"_s);
    QCOMPARE(Sent.Parameters.value(u"sqlQry"_s).toString(), Sql);
    QCOMPARE(Sent.Parameters.value(u"TableName"_s).toString(), u"DrawLotsPrizes"_s);
    QCOMPARE(Scalar(Demo(), u"SELECT DisplayedText FROM DrawLotsPrizes WHERE PrizeNo = 4"_s).toString(),
             u"Bon d'achat"_s);
}

void tst_TZIDovaro::setEntryAnswersUnchanged_data()
{
    QTest::addColumn<int>("ticket");
    QTest::addColumn<int>("status");
    // 271-300 have entered already: an admission makes 31 people present.
    QTest::newRow("admitted") << 100 << 31;
    // Refusals are negative numbers and must reach the caller unchanged, each with its own
    // meaning; an admission gives the number of people present.
    QTest::newRow("not sold") << 5 << -1;
    QTest::newRow("cancelled") << 35 << -2;
    QTest::newRow("already entered") << 280 << -3;
    QTest::newRow("not found") << 9999 << -4;
}

void tst_TZIDovaro::setEntryAnswersUnchanged()
{
    QFETCH(int, ticket);
    QFETCH(int, status);
    Client().PreAuth();

    // For ticket 100 this is 30 + 1 = 31.
    QCOMPARE(Client().SetEntry(Fr(), ticket, 2, true), status);

    const TLoggedRequest Sent = FServer.Log().Last(u"SetEntry"_s);
    QCOMPARE(Sent.Parameters.value(u"aFundRaisingName"_s).toString(), Fr());
    QCOMPARE(Sent.Parameters.value(u"aBilletNo"_s).toInt(), ticket);
    QCOMPARE(Sent.Parameters.value(u"aDoorID"_s).toInt(), 2);
    // The last argument must reach the server as true, since a lost flag would not show in the
    // answer alone.
    QCOMPARE(Sent.Parameters.value(u"aEconoBandwidth"_s).toBool(), true);
}

void tst_TZIDovaro::getNBEntryCounts_data()
{
    QTest::addColumn<int>("door");
    QTest::newRow("all doors") << 0;
    QTest::newRow("door 1") << 1;
    QTest::newRow("door 2") << 2;
    // No ticket has entered by this door, so the expected count is 0 and not an error.
    QTest::newRow("door without entries") << 9;
}

void tst_TZIDovaro::getNBEntryCounts()
{
    QFETCH(int, door);
    Client().PreAuth();
    // Door 0 means all doors, so each ticket that has a door counts; another number selects that
    // door alone.
    const QString Where = door == 0 ? u"DoorID IS NOT NULL"_s : u"DoorID = %1"_s.arg(door);
    const int Expected =
        Scalar(Demo(), u"SELECT COUNT(*) FROM Billets WHERE FundRaisingName = ? AND "_s + Where, {Fr()})
            .toInt();

    QCOMPARE(Client().GetNBEntry(Fr(), door), Expected);

    QCOMPARE(FServer.Log().Last(u"GetNBEntry"_s).Parameters.value(u"aDoorID"_s).toInt(), door);
}

void tst_TZIDovaro::currentSeasonAndFundRaising()
{
    Client().PreAuth();
    QCOMPARE(Client().GetCurrentClubSeason(), TDemoClub::ClubSeason);
    QCOMPARE(Client().GetCurrentFundRaising(), Fr());
}

void tst_TZIDovaro::validUserServerMethod_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("role");
    QTest::newRow("president") << u"Amélie Tremblay"_s << TDemoClub::MemberPassword << 1;
    QTest::newRow("member") << u"Élise Bouchard"_s << TDemoClub::MemberPassword << 4;
    QTest::newRow("wrong password") << u"Amélie Tremblay"_s << u"Demo"_s << -1;
    QTest::newRow("unknown user") << u"Personne"_s << TDemoClub::MemberPassword << -1;
    // Both texts are empty, and the request is sent all the same; the server answers -1.
    QTest::newRow("empty answer to the prompt") << QString() << QString() << -1;
}

void tst_TZIDovaro::validUserServerMethod()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, role);
    Client().PreAuth();
    // The server receives the digest, so the comparison of sPassword below also shows that the
    // password itself is not sent.
    const QString Hash = TZIDovaro::GetMD5fromStr(password);

    QCOMPARE(Client().ValidUserServerMethod(user, Hash), role);

    const TLoggedRequest Sent = FServer.Log().Last(u"ValidUser"_s);
    QCOMPARE(Sent.Parameters.value(u"sUserName"_s).toString(), user);
    QCOMPARE(Sent.Parameters.value(u"sPassword"_s).toString(), Hash);
}

void tst_TZIDovaro::getMD5fromStr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digest");
    // The well-known MD5 digest of no bytes at all.
    QTest::newRow("empty") << QString() << u"d41d8cd98f00b204e9800998ecf8427e"_s;
    QTest::newRow("demo") << u"demo"_s << u"fe9d483299598c8a8a7727714d57daa4"_s;
    // The accented letter becomes a question mark before hashing, so "café" and "caf?" share one
    // digest. Hashing the UTF-8 bytes instead would change the digest of each password that has an
    // accent.
    QTest::newRow("accent hashes as ?") << u"caf\u00e9"_s << TZIDovaro::GetMD5fromStr(u"caf?"_s);
}

void tst_TZIDovaro::getMD5fromStr()
{
    QFETCH(QString, text);
    QFETCH(QString, digest);
    const QString Result = TZIDovaro::GetMD5fromStr(text);
    QCOMPARE(Result, digest);
    QCOMPARE(Result.size(), 32);
    // The digits a to f must be lower case, because the digest is compared as text.
    QCOMPARE(Result, Result.toLower());
}

// Fills the list directly, without AddConnectionManager, and so tests the save and the load by
// themselves.
void tst_TZIDovaro::connectionListRoundTrip()
{
    TMemTable &List = Client().FDMemTableConectionList();
    List.Open();
    for (const QString &Club : {u"Brenmoor"_s, u"Valbois"_s}) {
        List.Append();
        List.FieldByName(u"ConnName"_s)->SetAsString(u"Lions "_s + Club + u" [Amélie Tremblay]"_s);
        List.FieldByName(u"ClubKind"_s)->SetAsString(u"Lions"_s);
        List.FieldByName(u"ClubName"_s)->SetAsString(Club);
        List.FieldByName(u"Usr"_s)->SetAsString(u"Amélie Tremblay"_s);
        List.FieldByName(u"Pwd"_s)->SetAsString(TDataProtection::Protect(u"secret-"_s + Club));
        List.FieldByName(u"DBName"_s)->SetAsString(Club.toLower());
        List.FieldByName(u"BaseURL"_s)->SetAsString(u"club.example.org"_s);
        List.FieldByName(u"MemberId"_s)->SetAsInteger(12);
        List.FieldByName(u"RoleId"_s)->SetAsInteger(3);
        List.Post();
    }
    // Settles the two insertions, so the rows are saved as existing records and not as pending
    // changes.
    List.CommitUpdates();
    QList<int> Ids;
    // The Ids were given by the table and not set here, so they are noted now and compared after
    // loading.
    for (List.First(); !List.Eof(); List.Next())
        Ids.append(List.FieldByName(u"Id"_s)->AsInteger());

    Client().SaveConnectionManagerList();

    const QString Path = uINIOperation::DataFolder + u"ConnManager.cnn"_s;
    QVERIFY(ReadAll(Path).startsWith("ADBS"));
    QVERIFY(!ReadAll(Path).contains(QString(u"secret-Brenmoor"_s).toUtf8()));
    // Neither the group nor others may read the file; the masked rights must be empty.
    QCOMPARE(QFile::permissions(Path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    TZIDovaro Next;
    Next.LoadConnectionManagerList();
    TMemTable &Loaded = Next.FDMemTableConectionList();
    QVERIFY(Loaded.Active());
    QCOMPARE(Loaded.RecordCount(), 2);
    // All the fields of the list come back, including those this test left without a value.
    QCOMPARE(Loaded.FieldCount(), 13);
    Loaded.First();
    QCOMPARE(Loaded.FieldByName(u"Id"_s)->AsInteger(), Ids[0]);
    QCOMPARE(Loaded.FieldByName(u"ClubName"_s)->AsString(), u"Brenmoor"_s);
    QCOMPARE(Loaded.FieldByName(u"Usr"_s)->AsString(), u"Amélie Tremblay"_s);
    QCOMPARE(TDataProtection::Unprotect(Loaded.FieldByName(u"Pwd"_s)->AsString()), u"secret-Brenmoor"_s);
    QCOMPARE(Loaded.FieldByName(u"RoleId"_s)->AsInteger(), 3);
    Loaded.Next();
    QCOMPARE(Loaded.FieldByName(u"Id"_s)->AsInteger(), Ids[1]);
    QCOMPARE(Loaded.FieldByName(u"DBName"_s)->AsString(), u"valbois"_s);
    QVERIFY(FPrompts->Records().isEmpty());
}

void tst_TZIDovaro::connectionListWithoutFile()
{
    Client().LoadConnectionManagerList();

    // The table stays closed, which is how callers such as StoredIds in the other test class
    // recognise that there is no list; its fields are defined nevertheless.
    QVERIFY(!Client().FDMemTableConectionList().Active());
    QCOMPARE(Client().FDMemTableConectionList().FieldCount(), 13);
    QVERIFY(FPrompts->Records().isEmpty());
    // Loading must not create the file either.
    QVERIFY(QDir(uINIOperation::DataFolder).isEmpty());
}

void tst_TZIDovaro::corruptConnectionList_data()
{
    QTest::addColumn<QByteArray>("content");
    // A real list is built only to have a genuine file that can be cut in half, so that its
    // beginning still looks right.
    TMemTable Valid;
    Valid.AddField(u"Id"_s, TFieldType::AutoInc);
    Valid.AddField(u"ConnName"_s, TFieldType::String, 200);
    Valid.Open();
    Valid.Append();
    Valid.FieldByName(u"ConnName"_s)->SetAsString(u"Lions Brenmoor [Amélie Tremblay]"_s);
    Valid.Post();
    const QByteArray Binary = Valid.SaveToBytes(TStorageFormat::Binary);
    QTest::newRow("not a dataset file") << QByteArray("this is not a connection list");
    // An existing file without content counts as damaged, unlike a missing one, which is passed
    // over silently.
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("truncated binary") << Binary.left(Binary.size() / 2);
    QTest::newRow("broken JSON") << QByteArray("{\"FDBS\":{\"Version\":15,");
}

void tst_TZIDovaro::corruptConnectionList()
{
    QFETCH(QByteArray, content);
    const QString Path = uINIOperation::DataFolder + u"ConnManager.cnn"_s;
    WriteAll(Path, content);

    Client().LoadConnectionManagerList();
    // The first load has moved the file away, so the second finds none and the user is not told
    // again.
    Client().LoadConnectionManagerList();

    QVERIFY(!Client().FDMemTableConectionList().Active());
    QCOMPARE(FPrompts->Texts(TPromptKind::Message).size(), 1);
    // Kept aside, out of the way of the next save.
    const QString Aside = Path + u".illisible"_s;
    QVERIFY(FPrompts->Texts(TPromptKind::Message).first().contains(u"« "_s + Path + u" »"_s));
    QVERIFY(
        FPrompts->Texts(TPromptKind::Message).first().endsWith(u"conservée sous « "_s + Aside + u" »."_s));
    QVERIFY(!QFile::exists(Path));
    // Byte for byte what was there, so nothing of the damaged list is lost.
    QCOMPARE(ReadAll(Aside), content);
}

void tst_TZIDovaro::connectionListInAnotherLetterCase()
{
    TMemTable &List = Client().FDMemTableConectionList();
    List.Open();
    List.Append();
    List.FieldByName(u"ConnName"_s)->SetAsString(u"Lions Brenmoor [Amélie Tremblay]"_s);
    List.Post();
    // Where file names depend on letter case, this is another name than the one the client uses,
    // so it must search for the file without regard to case.
    const QString Other = uINIOperation::DataFolder + u"connmanager.CNN"_s;
    WriteAll(Other, List.SaveToBytes(TStorageFormat::Binary));

    TZIDovaro Next;
    Next.LoadConnectionManagerList();
    QCOMPARE(Next.FDMemTableConectionList().RecordCount(), 1);
    Next.SaveConnectionManagerList();

    // The save went back into the file that was found. A second file under the usual spelling
    // would leave two lists side by side.
    QCOMPARE(QDir(uINIOperation::DataFolder).entryList(QDir::Files), QStringList{u"connmanager.CNN"_s});
}

void tst_TZIDovaro::connectionListSaveToUnwritableFolder()
{
    uINIOperation::DataFolder = FDataFolder->path() + u"/missing/folder/"_s;
    // Opened so that there is a list to save; the missing folder is then the one obstacle.
    Client().FDMemTableConectionList().Open();

    // The failure must reach the caller, who would otherwise believe the list was stored.
    QVERIFY_THROWS_EXCEPTION(EInOutError, Client().SaveConnectionManagerList());
}

// Network and database need no window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(tst_TZIDovaro)
#include "tst_TZIDovaro.moc"
