// The local club test server driven over real HTTPS with the programs' own REST layer.

#include "core/clubserver/ILoginService.h"
#include "core/clubserver/TClubEntitySet.h"
#include "core/clubserver/TLoginService.h"
#include "core/clubserver/TziDovaroService.h"
#include "core/clubserver/TziDovaroUpdateService.h"
#include "core/settings/BuildProfile.h"
#include "platform/crypto/TBase64.h"
#include "platform/crypto/TTextDigest.h"
#include "platform/memtable/TMemTable.h"
#include "platform/rest/EServerError.h"
#include "platform/rest/ETransportError.h"
#include "platform/rest/TEntityQuery.h"
#include "platform/rest/TRestClient.h"
#include "tests/support/TLocalClubServer.h"
#include "testserver/TDemoClub.h"
#include "testserver/TFaultInjector.h"
#include "testserver/TRequestLog.h"

#include <QNetworkRequest>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// The demo's current fund raising (TDemoClub::FundRaising), with its apostrophe.
const QString Fr = u"Souper d'automne 2025"_s;
// The second tenant. init gives it the same demo data as the first, so the two differ only by what
// a test changes in one of them.
const QString Other = u"club2"_s;

// Makes an SQL text literal by doubling each apostrophe and putting quotes around the whole. Fr
// becomes 'Souper d''automne 2025'; without the doubling its own apostrophe would end the literal
// early. The text is copied first because replace changes the string it is called on.
QString Quoted(const QString &aText)
{
    return u"'"_s + QString(aText).replace(u"'"_s, u"''"_s) + u"'"_s;
}

// Gives the first column of the first row, read straight from the database and not through the
// server's calls. A failed statement or an empty result gives -999, so neither can pass for a
// count of 0. A stored NULL does read as 0, so tests that care about NULL ask for it in the SQL.
int ScalarInt(const QSqlDatabase &aDb, const QString &aSql)
{
    QSqlQuery q(aDb);
    if (!q.exec(aSql) || !q.next())
        return -999;
    return q.value(0).toInt();
}

} // namespace

// Clients set up as the club client sets them: the tenant header on "/auth" and "/apimt",
// the bearer token on "/apimt", nothing on "/api"; both read when a request is sent.
class TClubClients
{
public:
    // Members are built in the order of their declaration below, whatever the order of this list:
    // first Tenant and Token, then the three REST clients, then the services that are handed those
    // clients. Moving a service above its client would hand it an object not yet built.
    explicit TClubClients(const QString &aBase)
        : Auth(aBase + u"vrk/auth"_s, ILoginService::ModelName())
        , Api(aBase + u"vrk/api"_s)
        , Apimt(aBase + u"vrk/apimt"_s)
        , Login(Auth)
        , Service(Apimt)
        , Update(Api)
    {
        // The hooks keep this, so the object must stay at its address for as long as its clients
        // send requests. Assigning Tenant or Token is enough to change the next request.
        Auth.AddBeforeSend([this](QNetworkRequest &r) { r.setRawHeader("database-name", Tenant.toUtf8()); });
        Apimt.AddBeforeSend([this](QNetworkRequest &r) {
            r.setRawHeader("database-name", Tenant.toUtf8());
            // An empty Token sends no Authorization header at all, which is what the "no token"
            // row of serviceNeedsAValidToken relies on.
            if (!Token.isEmpty())
                r.setRawHeader("Authorization", "Bearer " + Token.toUtf8());
        });
    }

    // Logs in as the connection account and keeps the answer for later calls on Apimt. The login
    // carries the current Tenant, so set that first. A refused login throws before the assignment
    // and leaves the old Token in place.
    void PreAuth(const QString &aPassword) { Token = Login.Auth(u"ockb_ybzbazm"_s, aPassword); }

    QString Tenant = u"demo"_s;
    QString Token;
    TRestClient Auth;
    TRestClient Api;
    TRestClient Apimt;
    TLoginService Login;
    TziDovaroService Service;
    TziDovaroUpdateService Update;
};

// The tests share one server, started once, while init puts the data, the faults, the log and the
// clients' tenant and token back before each test and each data row. That is why a test can name
// exact figures, such as 300 tickets, 30 entries or 12 members, and change the data without
// undoing it. A test that needs another starting point must set it up itself.
class tst_ClubTestServer : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test knows these three by name: it runs the first once before all tests, init before each
    // test function and each of its data rows, and the last once at the end.
    void initTestCase();
    void init();
    void cleanupTestCase();

    void loginAnswersAnOpaqueToken();
    void loginRefusals_data();
    void loginRefusals();
    void serviceNeedsAValidToken_data();
    void serviceNeedsAValidToken();
    void tenantRefusals_data();
    void tenantRefusals();
    void userTokenStaysOnItsTenant();

    void datasetStreamLoadsWithSchemaTypes();
    void datasetStreamTypesComputedColumns();
    void datasetQueryTextArrivesUnchanged();
    void datasetStreamFormats();
    void datasetQueryCannotWrite();
    void datasetDatesAreTheStoredWallClock_data();
    void datasetDatesAreTheStoredWallClock();
    void ticketLookupsUseAnIndex();

    void changeSetInsertsUpdatesDeletes();
    void changeSetLoggedRows();
    void malformedChangeSetChangesNothing_data();
    void malformedChangeSetChangesNothing();
    void failingChangeSetRollsBack();
    void changeSetRowThatCannotBeStored_data();
    void changeSetRowThatCannotBeStored();
    void insertedTicketOfAnUnsoldNumberIsItsSale();

    void executeQryRunsOneStatement();
    void executeQryRefusesSeveralStatements();

    void setEntryStatusCodes_data();
    void setEntryStatusCodes();
    void setEntryCountsPeoplePresent();
    void secondEntryIsRefusedAndRecorded();
    void entryCountByDoor();

    void parallelTenantsKeptApart();

    void validUserAndRole_data();
    void validUserAndRole();
    void currentSeasonAndFundRaising();
    void membersListFiltered();
    void entitySetsListGetUpdate();
    void entitySetFilterIsBound();
    void appVersionOnApi();
    void ticketBlocks();

    void faultSeenAsTheRightError_data();
    void faultSeenAsTheRightError();
    void delayShorterThanTimeoutAnswers();
    void requestLogKeepsHeadersAndParameters();

private:
    // Not checked for null, so it may be used only after initTestCase has built the clients and
    // before cleanupTestCase resets them.
    TClubClients &Clients() { return *FClients; }

    // Declared before FClients, so that the clients are destroyed first should the fixture end
    // without cleanupTestCase.
    TLocalClubServer FServer;
    std::unique_ptr<TClubClients> FClients;
};

void tst_ClubTestServer::initTestCase()
{
    SetBuildProfile(TBuildProfile::Full);
    FServer.Start(u"demo"_s, u"demo"_s);
    FServer.UseAsDeployment();
    // The clients build their addresses from the base address in their constructor, so the server
    // has to be started first.
    FClients = std::make_unique<TClubClients>(FServer.BaseAddress());
}

void tst_ClubTestServer::init()
{
    // Both clubs are filled again, so entries, sales and deletions of the test before do not reach
    // this one.
    FServer.Seed(u"demo"_s, u"demo"_s);
    FServer.Seed(u"demo"_s, Other);
    // A failed check returns from its test at once and skips any clearing at its end, so faults
    // left behind are removed here.
    FServer.Faults().ClearAll();
    FServer.Log().Clear();
    Clients().Tenant = u"demo"_s;
    // The tenant is set back first because the login sends it. The log was cleared just before, so
    // each test starts with this one Auth request in it; requestLogKeepsHeadersAndParameters reads
    // it.
    Clients().PreAuth(FServer.ConnectionPassword());
    Clients().Apimt.SetTimeoutMs(0);
}

void tst_ClubTestServer::cleanupTestCase()
{
    FClients.reset();
    FServer.Stop();
}

void tst_ClubTestServer::loginAnswersAnOpaqueToken()
{
    const QString first = Clients().Login.Auth(u"ockb_ybzbazm"_s, FServer.ConnectionPassword());
    const QString second = Clients().Login.Login(u"ockb_ybzbazm"_s, FServer.ConnectionPassword());
    QVERIFY(first.size() >= 32);
    // The same account logs in twice, so a token worked out from the name and password alone would
    // come out equal and fail here.
    QVERIFY(first != second);
    QVERIFY(!first.contains(FServer.ConnectionPassword()));
    const QString member = Clients().Login.Auth(u"Chantal Roy"_s, TDemoClub::MemberPassword);
    QVERIFY(!member.isEmpty());
    // The user login of the service endpoint rides on the connection account's token.
    QVERIFY(!Clients().Service.Login(u"Amélie Tremblay"_s, TDemoClub::MemberPassword).isEmpty());
}

void tst_ClubTestServer::loginRefusals_data()
{
    QTest::addColumn<QString>("tenant");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    // The status tells the cause apart: 401 for a name or password that does not match, 404 for a
    // tenant that does not exist and 400 for a tenant name of a form that is not accepted.
    QTest::newRow("wrong connection password") << u"demo"_s << u"ockb_ybzbazm"_s << u"x1y2z3x4y5z6"_s << 401;
    QTest::newRow("connection user in other case") << u"demo"_s << u"OCKB_YBZBAZM"_s << QString() << 401;
    QTest::newRow("member, wrong password") << u"demo"_s << u"Chantal Roy"_s << u"Demo"_s << 401;
    QTest::newRow("unknown member") << u"demo"_s << u"Nobody"_s << u"demo"_s << 401;
    QTest::newRow("member of an unknown tenant") << u"nowhere"_s << u"Chantal Roy"_s << u"demo"_s << 404;
    QTest::newRow("member, tenant not a plain name") << u"../demo"_s << u"Chantal Roy"_s << u"demo"_s << 400;
}

void tst_ClubTestServer::loginRefusals()
{
    QFETCH(QString, tenant);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, status);
    // An empty cell stands for the server's connection password, which the data function does not
    // spell out. The row with the user name in capitals is therefore refused for its case alone.
    if (password.isEmpty())
        password = FServer.ConnectionPassword();
    Clients().Tenant = tenant;
    try {
        Clients().Login.Auth(user, password);
        // QFAIL notes the failure and returns from the function, so the catch below never sees it.
        QFAIL("the login was accepted");
    } catch (const EServerError &e) {
        QCOMPARE(e.Status(), status);
        // The refusal must not repeat the password that was sent.
        QVERIFY(!e.Message().contains(password));
    }
}

void tst_ClubTestServer::serviceNeedsAValidToken_data()
{
    QTest::addColumn<QString>("token");
    QTest::newRow("no token") << QString();
    QTest::newRow("made-up token") << u"not-a-token"_s;
}

void tst_ClubTestServer::serviceNeedsAValidToken()
{
    QFETCH(QString, token);
    // Replaces the good token that init fetched.
    Clients().Token = token;
    try {
        // Ticket 50 is sold and not yet in, so with a valid token this call would let it enter.
        // The refusal can only come from the token.
        Clients().Service.SetEntry(Fr, 50, 1, false);
        QFAIL("the call was accepted");
    } catch (const EServerError &e) {
        QCOMPARE(e.Status(), 401);
    }
    // Nothing was recorded.
    QCOMPARE(ScalarInt(FServer.Database(u"demo"_s),
                       u"SELECT COUNT(*) FROM Billets WHERE BilletNo = 50 AND DoorID IS NOT NULL"_s),
             0);
}

void tst_ClubTestServer::tenantRefusals_data()
{
    QTest::addColumn<QString>("tenant");
    QTest::addColumn<int>("status");
    QTest::newRow("unknown") << u"nowhere"_s << 404;
    QTest::newRow("empty") << QString() << 400;
    // From here on the names are refused for their form, with 400, while the well-formed but
    // unknown name above gets 404. A slash or a leading dot is enough.
    QTest::newRow("parent folder") << u"../clubs/demo"_s << 400;
    QTest::newRow("dot dot") << u".."_s << 400;
    QTest::newRow("absolute path") << u"/etc/passwd"_s << 400;
    QTest::newRow("hidden file") << u".demo"_s << 400;
}

void tst_ClubTestServer::tenantRefusals()
{
    QFETCH(QString, tenant);
    QFETCH(int, status);
    // The token stays the valid one from init and only the tenant header changes, so the status
    // answers for the tenant name.
    Clients().Tenant = tenant;
    try {
        Clients().Service.GetCurrentFundRaising();
        QFAIL("the call was accepted");
    } catch (const EServerError &e) {
        QCOMPARE(e.Status(), status);
    }
}

void tst_ClubTestServer::userTokenStaysOnItsTenant()
{
    Clients().Token = Clients().Login.Auth(u"Chantal Roy"_s, TDemoClub::MemberPassword);
    // Shows that the member's token works on its own tenant; without this, the refusal after the
    // switch could just as well mean a bad token.
    QCOMPARE(Clients().Service.GetCurrentFundRaising(), Fr);
    Clients().Tenant = Other;
    QVERIFY_THROWS_EXCEPTION(EServerError, Clients().Service.GetCurrentFundRaising());
    // The connection account's token serves every tenant.
    Clients().PreAuth(FServer.ConnectionPassword());
    // Tenant is still the second club here. The answer is Fr all the same, because init fills both
    // clubs alike.
    QCOMPARE(Clients().Service.GetCurrentFundRaising(), Fr);
}

void tst_ClubTestServer::datasetStreamLoadsWithSchemaTypes()
{
    const QByteArray stream = Clients().Service.GetFDDataset(
        u"BILLETS"_s, u"SELECT * FROM Billets WHERE FundRaisingName = "_s + Quoted(Fr) + u" AND Vendu = 1"_s,
        u"FireDAC-JSON"_s);
    TMemTable table;
    table.LoadFromBytes(stream, TStorageFormat::Json);
    // 270 of the 300 tickets have Vendu = 1.
    QCOMPARE(table.RecordCount(), 270);
    QCOMPARE(table.FieldByName(u"BilletID"_s)->DataType(), TFieldType::Integer);
    QCOMPARE(table.FieldByName(u"Vendeur"_s)->DataType(), TFieldType::String);
    // The size belongs to the column and not to the rows: one measured from the longest name in
    // the answer would change with the data.
    QCOMPARE(table.FieldByName(u"Vendeur"_s)->Size(), 50);
    QCOMPARE(table.FieldByName(u"TalonRemis"_s)->Size(), 255);
    QCOMPARE(table.FieldByName(u"DoorTime"_s)->DataType(), TFieldType::DateTime);
    QCOMPARE(table.FieldByName(u"PrixSansTx"_s)->DataType(), TFieldType::Float);
    QVERIFY(table.Locate(u"BilletNo"_s, 271));
    // The door time of ticket 271 comes back as the stored 17:01, with no shift between time
    // zones.
    QCOMPARE(table.FieldByName(u"DoorTime"_s)->AsDateTime(), QDateTime(QDate(2025, 11, 15), QTime(17, 1)));
    QCOMPARE(table.FieldByName(u"PrixSansTx"_s)->AsFloat(), 86.98);
    QVERIFY(table.Locate(u"BilletNo"_s, 50));
    // NULL stays NULL: not 0, not an empty text.
    QVERIFY(table.FieldByName(u"DoorID"_s)->AsVariant().isNull());
    QVERIFY(table.FieldByName(u"AcheteurCompagnie"_s)->AsVariant().isNull());
    // A NULL DoorID does not pass the comparison, so only the tickets already let in remain. Their
    // number, 30, is what GetNBEntry gives for all doors.
    table.SetFilter(u"DoorID > 0"_s);
    table.SetFiltered(true);
    QCOMPARE(table.RecordCount(), 30);
}

void tst_ClubTestServer::datasetStreamTypesComputedColumns()
{
    const QByteArray stream = Clients().Service.GetFDDataset(
        u"Billets"_s,
        u"SELECT Vendeur, COUNT(*) AS Nb, SUM(PrixAvecTx) AS Total FROM Billets GROUP BY Vendeur ORDER BY Vendeur"_s,
        u"FireDAC-JSON"_s);
    TMemTable table;
    table.LoadFromBytes(stream);
    QCOMPARE(table.RecordCount(), 10);
    // COUNT and SUM are not columns of any table, so the schema holds no type for them and the
    // server has to find one another way. Vendeur is a real column and keeps its size of 50 even
    // in a grouped query.
    QCOMPARE(table.FieldByName(u"Nb"_s)->DataType(), TFieldType::Integer);
    QCOMPARE(table.FieldByName(u"Total"_s)->DataType(), TFieldType::Float);
    QCOMPARE(table.FieldByName(u"Vendeur"_s)->Size(), 50);
    table.First();
    // The first seller by name has 30 tickets for 3000.0 in all, which is 100.0 a ticket on
    // average.
    QCOMPARE(table.FieldByName(u"Nb"_s)->AsInteger(), 30);
    QCOMPARE(table.FieldByName(u"Total"_s)->AsFloat(), 3000.0);
}

void tst_ClubTestServer::datasetQueryTextArrivesUnchanged()
{
    // The text goes into the address of a GET request, where a bare + can turn into a space, &
    // would end the parameter and # the query. No member has this name, so the proof is the logged
    // parameter below and not the rows.
    const QString sql = u"SELECT * FROM Members WHERE NomComplet = 'A+B & C#1 d''été' ORDER BY NomComplet"_s;
    TMemTable table;
    table.LoadFromBytes(Clients().Service.GetFDDataset(u"Members"_s, sql, u"FireDAC-JSON"_s));
    QCOMPARE(table.RecordCount(), 0);
    // The columns are described even when no row matches.
    QCOMPARE(table.FieldByName(u"NomComplet"_s)->Size(), 50);
    const TLoggedRequest logged = FServer.Log().Last(u"GetFDDataset"_s);
    QCOMPARE(logged.Method, u"GET"_s);
    QCOMPARE(logged.Parameters.value(u"sqlQry"_s).toString(), sql);
    QCOMPARE(logged.Parameters.value(u"StreamFormat"_s).toString(), u"FireDAC-JSON"_s);
}

void tst_ClubTestServer::datasetStreamFormats()
{
    const QString sql = u"SELECT * FROM Members ORDER BY MemberID"_s;
    TMemTable binary;
    binary.LoadFromBytes(Clients().Service.GetFDDataset(u"Members"_s, sql, u"FireDAC-Binary"_s),
                         TStorageFormat::Binary);
    QCOMPARE(binary.RecordCount(), 12);
    QCOMPARE(binary.FieldByName(u"DateNaissance"_s)->DataType(), TFieldType::DateTime);
    QVERIFY(binary.Locate(u"MemberID"_s, 4));
    // The accents have to survive the binary format as well as the JSON one.
    QCOMPARE(binary.FieldByName(u"NomComplet"_s)->AsString(), u"Denis Côté"_s);
    try {
        // Differs from the accepted name only in its capitals: format names are matched by case.
        Clients().Service.GetFDDataset(u"Members"_s, sql, u"fireDAC-json"_s);
        QFAIL("an unknown format was answered");
    } catch (const EServerError &e) {
        QCOMPARE(e.Status(), 400);
    }
}

void tst_ClubTestServer::datasetQueryCannotWrite()
{
    QVERIFY_THROWS_EXCEPTION(EServerError, Clients().Service.GetFDDataset(
                                               u"Billets"_s, u"DELETE FROM Billets"_s, u"FireDAC-JSON"_s));
    // Counted in the database itself: the 300 tickets are still there. The entry after it then
    // gives 31, the 30 seeded ones and its own.
    QCOMPARE(ScalarInt(FServer.Database(u"demo"_s), u"SELECT COUNT(*) FROM Billets"_s), 300);
    // The connection is usable for writes afterwards.
    QCOMPARE(Clients().Service.SetEntry(Fr, 50, 1, false), 31);
}

void tst_ClubTestServer::datasetDatesAreTheStoredWallClock_data()
{
    QTest::addColumn<QByteArray>("zone"); // the server process's TZ; empty: unset
    QTest::newRow("TZ unset") << QByteArray();
    QTest::newRow("UTC") << QByteArray("UTC");
    QTest::newRow("Montréal") << QByteArray("America/Toronto");
    QTest::newRow("Kolkata") << QByteArray("Asia/Kolkata");
}

void tst_ClubTestServer::datasetDatesAreTheStoredWallClock()
{
    QFETCH(QByteArray, zone);
    const QByteArray before = qgetenv("TZ");
    // Asked separately because qgetenv gives the same empty value for an unset variable and for an
    // empty one.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    // Runs however the function ends, also when a check below fails and returns early. Otherwise
    // the zone of this row would stay set for the tests that follow.
    const auto restore = qScopeGuard([&] {
        if (hadZone)
            qputenv("TZ", before);
        else
            qunsetenv("TZ");
        tzset();
    });
    if (zone.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    // The C library keeps the zone it read last, so a new TZ counts for sure only after tzset;
    // restore calls it for the same reason.
    tzset();
    // An entry inside the spring-forward gap of Eastern time, a sale in its repeated
    // autumn hour and a time of day alone: each is answered as the club stored it.
    QSqlQuery(FServer.Database(u"demo"_s))
        .exec(u"UPDATE Billets SET DoorTime = '2026-03-08T02:30:00', VenduDate = '2025-11-02T01:30:15.250', "
              u"TalonRemisDate = '1899-12-30T22:23:38' WHERE BilletNo = 271"_s);

    const QByteArray stream = Clients().Service.GetFDDataset(
        u"BILLETS"_s,
        u"SELECT BilletNo, DoorTime, VenduDate, TalonRemisDate FROM Billets WHERE BilletNo = 271"_s,
        u"FireDAC-JSON"_s);

    // Looks at the bytes of the stream and not at a loaded field, so a shift in the stream cannot
    // be undone again by the loading. The stored 2026-03-08T02:30:00 only loses its separators and
    // becomes 20260308T023000; the fraction .250 in the next check is kept.
    QVERIFY2(stream.contains(R"("DoorTime":"20260308T023000")"), stream.constData());
    QVERIFY2(stream.contains(R"("VenduDate":"20251102T013015.250")"), stream.constData());
    QVERIFY2(stream.contains(R"("TalonRemisDate":"18991230T222338")"), stream.constData());
}

void tst_ClubTestServer::ticketLookupsUseAnIndex()
{
    // A door's scan and sale, and the loads of the door, draw and statistics windows.
    const QStringList lookups{
        u"SELECT BilletID FROM Billets WHERE FundRaisingName = 'x' AND BilletNo = 1"_s,
        u"SELECT * FROM Billets WHERE FundRaisingName = 'x' AND Vendu = 1"_s,
        u"SELECT * FROM DrawLotsPrizes WHERE FundRaisingName = 'x' ORDER BY PrizeNo"_s,
        u"SELECT * FROM Turnvista WHERE FundRaisingName = 'x'"_s,
        u"SELECT * FROM InvalidEntry WHERE FundRaisingName = 'x'"_s,
    };
    QSqlQuery plan(FServer.Database(u"demo"_s));
    for (const QString &lookup : lookups) {
        // SQLite only explains the statement and does not run it, so no fund raising named 'x' has
        // to exist.
        QVERIFY(plan.exec(u"EXPLAIN QUERY PLAN "_s + lookup));
        QVERIFY(plan.next());
        // Column 3 holds the description of a plan step. SEARCH means that SQLite goes to a subset
        // of the rows through an index or key, SCAN that it walks through all of them. Only the
        // first step is read, which is where the table is looked up.
        QVERIFY2(plan.value(3).toString().startsWith(u"SEARCH"_s), qPrintable(lookup)); // not "SCAN"
    }
}

void tst_ClubTestServer::changeSetInsertsUpdatesDeletes()
{
    TMemTable prizes;
    prizes.LoadFromBytes(Clients().Service.GetFDDataset(
        u"DrawLotsPrizes"_s,
        u"SELECT * FROM DrawLotsPrizes WHERE FundRaisingName = "_s + Quoted(Fr) + u" ORDER BY PrizeNo"_s,
        u"FireDAC-JSON"_s));
    QCOMPARE(prizes.RecordCount(), 8);
    // The changes are made on the loaded copy. The server learns of them only when the delta is
    // sent further down.
    QVERIFY(prizes.Locate(u"PrizeNo"_s, 2));
    prizes.Edit();
    prizes.FieldByName(u"WinnerBilletID"_s)->SetAsInteger(77);
    prizes.FieldByName(u"DisplayedText"_s)->SetAsString(u"Panier « gourmand » d'été"_s);
    prizes.Post();
    QVERIFY(prizes.Locate(u"PrizeNo"_s, 8));
    prizes.Delete();
    prizes.Append();
    // This test chooses the key itself so that it can find the row again; changeSetLoggedRows
    // leaves the key to the server.
    prizes.FieldByName(u"PrizeID"_s)->SetAsInteger(100);
    prizes.FieldByName(u"FundRaisingName"_s)->SetAsString(Fr);
    prizes.FieldByName(u"PrizeNo"_s)->SetAsInteger(9);
    prizes.FieldByName(u"DisplayedText"_s)->SetAsString(u"Prix de présence"_s);
    prizes.Post();

    // The delta holds only the changed rows, here one modified, one deleted and one inserted. It
    // goes out in the binary format, as Base64 text.
    const QByteArray changeSet = prizes.Delta()->SaveToBytes(TStorageFormat::Binary);
    Clients().Service.ApplyFDDatasetDelta(u"DRAWLOTSPRIZES"_s, TBase64::Encode(changeSet).toLatin1());

    const QSqlDatabase db = FServer.Database(u"demo"_s);
    // 8 prizes, less one, plus one, are 8 again. The count alone would also hold had nothing been
    // stored, so the checks after it look at each of the three rows.
    QCOMPARE(ScalarInt(db, u"SELECT COUNT(*) FROM DrawLotsPrizes"_s), 8);
    QCOMPARE(ScalarInt(db, u"SELECT WinnerBilletID FROM DrawLotsPrizes WHERE PrizeNo = 2"_s), 77);
    QCOMPARE(ScalarInt(db, u"SELECT COUNT(*) FROM DrawLotsPrizes WHERE PrizeNo = 8"_s), 0);
    QCOMPARE(ScalarInt(db, u"SELECT PrizeNo FROM DrawLotsPrizes WHERE PrizeID = 100"_s), 9);
    // Unchanged columns of the modified row keep their stored values.
    QCOMPARE(ScalarInt(db, u"SELECT Value FROM DrawLotsPrizes WHERE PrizeNo = 2"_s), 150);
    TMemTable again;
    again.LoadFromBytes(Clients().Service.GetFDDataset(
        u"DrawLotsPrizes"_s, u"SELECT * FROM DrawLotsPrizes WHERE PrizeNo = 2"_s, u"FireDAC-JSON"_s));
    // The accents and the quotation marks have now gone to the server in a change set and come
    // back in a dataset.
    QCOMPARE(again.FieldByName(u"DisplayedText"_s)->AsString(), u"Panier « gourmand » d'été"_s);
}

void tst_ClubTestServer::changeSetLoggedRows()
{
    TMemTable tickets;
    tickets.LoadFromBytes(Clients().Service.GetFDDataset(
        u"Billets"_s, u"SELECT * FROM Billets WHERE BilletNo IN (271, 272)"_s, u"FireDAC-JSON"_s));
    QVERIFY(tickets.Locate(u"BilletNo"_s, 271));
    tickets.Edit();
    // An empty QVariant makes the field NULL, which takes back the entry of ticket 271.
    tickets.FieldByName(u"DoorID"_s)->SetAsVariant(QVariant());
    tickets.FieldByName(u"DoorTime"_s)->SetAsVariant(QVariant());
    tickets.Post();
    // A ticket sold at the door: its key is left to the server.
    tickets.Append();
    tickets.FieldByName(u"BilletNo"_s)->SetAsInteger(301);
    tickets.FieldByName(u"FundRaisingName"_s)->SetAsString(Fr);
    tickets.FieldByName(u"Vendu"_s)->SetAsInteger(1);
    tickets.FieldByName(u"DoorID"_s)->SetAsInteger(2);
    tickets.Post();
    Clients().Service.ApplyFDDatasetDelta(u"BILLETS"_s,
                                          TBase64::Encode(tickets.Delta()->SaveToBytes()).toLatin1());

    const TLoggedRequest logged = FServer.Log().Last(u"ApplyFDDatasetDelta"_s);
    QCOMPARE(logged.ChangeSetTable, u"BILLETS"_s);
    QCOMPARE(logged.ChangeRows.size(), 2);
    QCOMPARE(logged.ChangeRows[0].RowState, u"Modified"_s);
    QCOMPARE(logged.ChangeRows[0].Original.value(u"DoorID"_s).toInt(), 2);
    // A column that was set to NULL is left out of the current values. The erased door therefore
    // shows as 2 in Original and as nothing at all in Current, not as a 0.
    QVERIFY(!logged.ChangeRows[0].Current.contains(u"DoorID"_s));
    QCOMPARE(logged.ChangeRows[1].RowState, u"Inserted"_s);
    QCOMPARE(logged.ChangeRows[1].Current.value(u"BilletNo"_s).toInt(), 301);

    const QSqlDatabase db = FServer.Database(u"demo"_s);
    QCOMPARE(
        ScalarInt(
            db,
            u"SELECT COUNT(*) FROM Billets WHERE BilletNo = 271 AND DoorID IS NULL AND DoorTime IS NULL"_s),
        1);
    // The demo has 300 tickets, so a key above that is one the server gave out. The -999 for a
    // missing row would fail here as well.
    QVERIFY(ScalarInt(db, u"SELECT BilletID FROM Billets WHERE BilletNo = 301"_s) > 300);
    QCOMPARE(Clients().Service.GetNBEntry(Fr, 0), 30); // one erased, one added
}

void tst_ClubTestServer::malformedChangeSetChangesNothing_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("not Base64") << QByteArray("this is not base64 at all!");
    QTest::newRow("Base64 of no change set") << QByteArray("aGVsbG8gd29ybGQ=");
    QTest::newRow("empty") << QByteArray();
    // This cell is never sent. The test builds the body from a real change set, and for that it
    // needs the running server.
    QTest::newRow("truncated") << QByteArray();
}

void tst_ClubTestServer::malformedChangeSetChangesNothing()
{
    QFETCH(QByteArray, body);
    // The row is recognised by its tag, so renaming it in the data function alone would quietly
    // make it a second "empty" case.
    if (QByteArray(QTest::currentDataTag()) == "truncated") {
        TMemTable prizes;
        prizes.LoadFromBytes(Clients().Service.GetFDDataset(
            u"DrawLotsPrizes"_s, u"SELECT * FROM DrawLotsPrizes"_s, u"FireDAC-JSON"_s));
        prizes.First();
        prizes.Delete();
        const QByteArray full = prizes.Delta()->SaveToBytes();
        // Cut in half before the encoding, so the Base64 is well formed and what is broken is the
        // change set inside it.
        body = TBase64::Encode(full.left(full.size() / 2)).toLatin1();
    }
    try {
        Clients().Service.ApplyFDDatasetDelta(u"DRAWLOTSPRIZES"_s, body);
        QFAIL("the change set was accepted");
    } catch (const EServerError &e) {
        QCOMPARE(e.Status(), 400);
        QCOMPARE(e.Code(), u"InvalidChangeSet"_s);
    }
    // Still all 8, so the delete in the truncated set was not carried out either.
    QCOMPARE(ScalarInt(FServer.Database(u"demo"_s), u"SELECT COUNT(*) FROM DrawLotsPrizes"_s), 8);
}

void tst_ClubTestServer::failingChangeSetRollsBack()
{
    TMemTable prizes;
    prizes.LoadFromBytes(Clients().Service.GetFDDataset(
        u"DrawLotsPrizes"_s, u"SELECT * FROM DrawLotsPrizes ORDER BY PrizeNo"_s, u"FireDAC-JSON"_s));
    prizes.First();
    prizes.Edit();
    // A change that could be stored on its own. It is there to show whether it is taken back when
    // the row after it fails.
    prizes.FieldByName(u"WinnerBilletID"_s)->SetAsInteger(99);
    prizes.Post();
    // A second row with a key that is already taken: the whole set is refused.
    prizes.Append();
    prizes.FieldByName(u"PrizeID"_s)->SetAsInteger(3);
    prizes.FieldByName(u"PrizeNo"_s)->SetAsInteger(42);
    prizes.Post();
    QVERIFY_THROWS_EXCEPTION(
        EServerError, Clients().Service.ApplyFDDatasetDelta(
                          u"DRAWLOTSPRIZES"_s, TBase64::Encode(prizes.Delta()->SaveToBytes()).toLatin1()));
    // No prize has a winner at the start, so a single one found here would be left over from the
    // refused set.
    QCOMPARE(ScalarInt(FServer.Database(u"demo"_s),
                       u"SELECT COUNT(*) FROM DrawLotsPrizes WHERE WinnerBilletID IS NOT NULL"_s),
             0);
    // An unknown table is refused too.
    QVERIFY_THROWS_EXCEPTION(
        EServerError, Clients().Service.ApplyFDDatasetDelta(
                          u"NOSUCHTABLE"_s, TBase64::Encode(prizes.Delta()->SaveToBytes()).toLatin1()));
}

void tst_ClubTestServer::changeSetRowThatCannotBeStored_data()
{
    QTest::addColumn<QString>("change"); // applied to the tickets 271 and 272 before the send
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message"); // {id}: the key of the row taken away
    // Update and delete give the same code, and the message tells them apart by the words modified
    // and deleted.
    QTest::newRow("update of a row no longer stored")
        << u"update 272"_s << u"RowNotFound"_s
        << u"A modified row of Billets was not found: no row has BilletID = {id}"_s;
    QTest::newRow("delete of a row no longer stored")
        << u"delete 272"_s << u"RowNotFound"_s
        << u"A deleted row of Billets was not found: no row has BilletID = {id}"_s;
    // Ticket 42 is in the demo as sold, so the inserted row is a second sale of the same number.
    // Its message has no {id} to fill in.
    QTest::newRow("sale of a ticket sold already")
        << u"insert 42"_s << u"TicketSold"_s << u"Ticket 42 of \"Souper d'automne 2025\" is already sold"_s;
}

void tst_ClubTestServer::changeSetRowThatCannotBeStored()
{
    QFETCH(QString, change);
    QFETCH(QString, code);
    QFETCH(QString, message);
    TMemTable tickets;
    tickets.LoadFromBytes(Clients().Service.GetFDDataset(
        u"Billets"_s, u"SELECT * FROM Billets WHERE BilletNo IN (271, 272) ORDER BY BilletNo"_s,
        u"FireDAC-JSON"_s));
    // Another station took row 272 away meanwhile.
    QSqlDatabase db = FServer.Database(u"demo"_s);
    // Both values are read before anything changes: door is what ticket 271 must still have at the
    // end, and missingID is the key that the message names once its row is gone.
    const int door = ScalarInt(db, u"SELECT DoorID FROM Billets WHERE BilletNo = 271"_s);
    const int missingID = ScalarInt(db, u"SELECT BilletID FROM Billets WHERE BilletNo = 272"_s);
    // NULL would read as 0 and a failed query as -999. Only with a real door can the end of the
    // test tell a change that was taken back from one that was stored.
    QVERIFY(door > 0);
    // Done behind the server's back and after the load, so the loaded table still holds row 272
    // and can change it.
    QSqlQuery(db).exec(u"DELETE FROM Billets WHERE BilletNo = 272"_s);
    QVERIFY(tickets.Locate(u"BilletNo"_s, 271));
    tickets.Edit();
    // Good in itself and made first, this change must be undone along with the one that fails.
    tickets.FieldByName(u"DoorID"_s)->Clear();
    tickets.Post();
    // The text in change selects a branch by exact match, and anything other than these two cases
    // ends up as the update of ticket 272. A new kind of row needs its own branch.
    if (change == u"insert 42") {
        tickets.Append();
        tickets.FieldByName(u"FundRaisingName"_s)->SetAsString(Fr);
        tickets.FieldByName(u"BilletNo"_s)->SetAsInteger(42);
        tickets.FieldByName(u"Vendu"_s)->SetAsInteger(1);
        tickets.FieldByName(u"AcheteurNomComplet"_s)->SetAsString(u"Jean D'Arc"_s);
        tickets.Post();
    } else {
        QVERIFY(tickets.Locate(u"BilletNo"_s, 272));
        if (change == u"delete 272") {
            tickets.Delete();
        } else {
            tickets.Edit();
            tickets.FieldByName(u"DoorID"_s)->SetAsInteger(3);
            tickets.Post();
        }
    }

    try {
        Clients().Service.ApplyFDDatasetDelta(u"BILLETS"_s,
                                              TBase64::Encode(tickets.Delta()->SaveToBytes()).toLatin1());
        QFAIL("the change set was accepted");
    } catch (const EServerError &e) {
        QCOMPARE(e.Status(), 409);
        QCOMPARE(e.Code(), code);
        // Compares the whole message. For a deleted or updated row it ends in the key read
        // earlier; the message of the sale has no placeholder and stays as it is.
        QCOMPARE(e.ServerMessage(), QString(message).replace(u"{id}"_s, QString::number(missingID)));
    }

    // Nothing of the change set was stored, not even its other row.
    QCOMPARE(ScalarInt(db, u"SELECT DoorID FROM Billets WHERE BilletNo = 271"_s), door);
    // 300 less the row that the test itself deleted. 300 here would mean that the refused sale had
    // been added.
    QCOMPARE(ScalarInt(db, u"SELECT COUNT(*) FROM Billets"_s), 299);
    QCOMPARE(ScalarInt(db, u"SELECT COUNT(*) FROM Billets WHERE BilletNo = 42"_s), 1);
    QCOMPARE(ScalarInt(db, u"SELECT COUNT(*) FROM Billets WHERE AcheteurNomComplet = 'Jean D''Arc'"_s), 0);
    QCOMPARE(FServer.Log().Last(u"ApplyFDDatasetDelta"_s).Status, 409);
}

void tst_ClubTestServer::insertedTicketOfAnUnsoldNumberIsItsSale()
{
    QSqlDatabase db = FServer.Database(u"demo"_s);
    // The key is noted before the sale, to show later that the row was filled in and not replaced
    // by a new one.
    const int billetID = ScalarInt(db, u"SELECT BilletID FROM Billets WHERE BilletNo = 5"_s);
    TMemTable tickets;
    // Wanted for its columns: the row to send is the one appended next, with no BilletID set.
    tickets.LoadFromBytes(Clients().Service.GetFDDataset(
        u"Billets"_s, u"SELECT * FROM Billets WHERE BilletNo = 0"_s, u"FireDAC-JSON"_s));
    tickets.Append();
    tickets.FieldByName(u"FundRaisingName"_s)->SetAsString(Fr);
    tickets.FieldByName(u"BilletNo"_s)->SetAsInteger(5);
    tickets.FieldByName(u"Vendu"_s)->SetAsInteger(1);
    tickets.FieldByName(u"Vendeur"_s)->SetAsString(u"Bruno Gagnon"_s);
    tickets.FieldByName(u"AcheteurNomComplet"_s)->SetAsString(u"Jean D'Arc"_s);
    tickets.FieldByName(u"PrixAvecTx"_s)->SetAsInteger(0);
    tickets.Post();

    Clients().Service.ApplyFDDatasetDelta(u"BILLETS"_s,
                                          TBase64::Encode(tickets.Delta()->SaveToBytes()).toLatin1());

    // One row remains: the distributed ticket, with its key and the values of the sale.
    QCOMPARE(ScalarInt(db, u"SELECT COUNT(*) FROM Billets WHERE BilletNo = 5"_s), 1);
    QCOMPARE(ScalarInt(db, u"SELECT BilletID FROM Billets WHERE BilletNo = 5"_s), billetID);
    QCOMPARE(ScalarInt(db, u"SELECT Vendu FROM Billets WHERE BilletNo = 5"_s), 1);
    QCOMPARE(ScalarInt(db, u"SELECT PrixAvecTx FROM Billets WHERE BilletNo = 5"_s), 0);
    // The sale did not set MemberID, and the stored row must not have one afterwards either.
    QCOMPARE(ScalarInt(db, u"SELECT COUNT(*) FROM Billets WHERE BilletNo = 5 AND Vendeur = 'Bruno Gagnon' "
                           "AND AcheteurNomComplet = 'Jean D''Arc' AND MemberID IS NULL"_s),
             1);
    QCOMPARE(ScalarInt(db, u"SELECT COUNT(*) FROM Billets"_s), 300);
    // The number can enter now and makes 31 of 30. Before the sale the same ticket answers -1, as
    // setEntryStatusCodes_data expects.
    QCOMPARE(Clients().Service.SetEntry(Fr, 5, 1, false), 31);
}

void tst_ClubTestServer::executeQryRunsOneStatement()
{
    // The door window's reset of all entries.
    Clients().Service.SetEntry(Fr, 250, 1, false);
    Clients().Service.ExecuteQry(
        u"BILLETS"_s,
        u"UPDATE Billets SET DoorID = null, DoorTime = null WHERE FundRaisingName = "_s + Quoted(Fr));
    Clients().Service.ExecuteQry(u"BILLETS"_s,
                                 u"DELETE FROM InvalidEntry WHERE FundRaisingName = "_s + Quoted(Fr));
    // Door 0 stands for all doors. The 30 seeded entries and the one made above are gone.
    QCOMPARE(Clients().Service.GetNBEntry(Fr, 0), 0);
    QCOMPARE(FServer.Log().Last(u"ExecuteQry"_s).Parameters.value(u"TableName"_s).toString(), u"BILLETS"_s);
}

void tst_ClubTestServer::executeQryRefusesSeveralStatements()
{
    QVERIFY_THROWS_EXCEPTION(
        EServerError,
        Clients().Service.ExecuteQry(u"BILLETS"_s, u"UPDATE Billets SET DoorID = 9; DELETE FROM Members"_s));
    const QSqlDatabase db = FServer.Database(u"demo"_s);
    // Each check covers one of the two statements. A server that ran only the first would keep all
    // members but leave tickets at door 9.
    QCOMPARE(ScalarInt(db, u"SELECT COUNT(*) FROM Members"_s), 12);
    QCOMPARE(ScalarInt(db, u"SELECT COUNT(*) FROM Billets WHERE DoorID = 9"_s), 0);
    QVERIFY_THROWS_EXCEPTION(EServerError,
                             Clients().Service.ExecuteQry(u"BILLETS"_s, u"UPDATE NoSuchTable SET x = 1"_s));
}

void tst_ClubTestServer::setEntryStatusCodes_data()
{
    QTest::addColumn<QString>("fundRaising");
    QTest::addColumn<int>("ticket");
    QTest::addColumn<int>("status");
    // A negative answer is a refusal: -1 not sold, -2 cancelled, -3 already in, -4 no such ticket
    // in this fund raising. A positive one is the number of people present with this entry
    // counted, so the first entry of a test gives 30 + 1 = 31.
    QTest::newRow("not sold") << Fr << 5 << -1;
    QTest::newRow("cancelled") << Fr << 35 << -2;
    QTest::newRow("already entered") << Fr << 280 << -3;
    QTest::newRow("unknown number") << Fr << 999 << -4;
    // Number 50 does exist in Fr. It is looked up together with the fund raising and so is unknown
    // here.
    QTest::newRow("number of another fund raising") << u"Tournoi de golf 2025"_s << 50 << -4;
    QTest::newRow("sold, paid, stub in") << Fr << 41 << 31;
    // A missing payment, or a missing stub in the next row, does not keep a sold ticket out.
    QTest::newRow("sold, not paid") << Fr << 42 << 31;
    QTest::newRow("sold, stub not in") << Fr << 44 << 31;
}

void tst_ClubTestServer::setEntryStatusCodes()
{
    QFETCH(QString, fundRaising);
    QFETCH(int, ticket);
    QFETCH(int, status);
    QCOMPARE(Clients().Service.SetEntry(fundRaising, ticket, 1, false), status);
}

void tst_ClubTestServer::setEntryCountsPeoplePresent()
{
    QCOMPARE(Clients().Service.GetNBEntry(Fr, 0), 30);
    QCOMPARE(Clients().Service.SetEntry(Fr, 100, 1, false), 31);
    // The count covers all doors: this ticket comes in at door 2 and still makes 32 after the 31
    // from door 1.
    QCOMPARE(Clients().Service.SetEntry(Fr, 101, 2, true), 32);
    // A refused ticket adds nobody, so the count after it stays at 32.
    QCOMPARE(Clients().Service.SetEntry(Fr, 5, 2, false), -1);
    QCOMPARE(Clients().Service.GetNBEntry(Fr, 0), 32);
    const QSqlDatabase db = FServer.Database(u"demo"_s);
    QCOMPARE(ScalarInt(db, u"SELECT DoorID FROM Billets WHERE BilletNo = 101"_s), 2);
    QSqlQuery q(db);
    QVERIFY(q.exec(u"SELECT DoorTime FROM Billets WHERE BilletNo = 100"_s) && q.next());
    const QDateTime at = QDateTime::fromString(q.value(0).toString(), Qt::ISODate);
    // The stored time carries no zone and is read as local time, the same clock as the one it is
    // compared with. A minute either way leaves room for a slow run.
    QVERIFY(qAbs(at.secsTo(QDateTime::currentDateTime())) < 60);
}

void tst_ClubTestServer::secondEntryIsRefusedAndRecorded()
{
    QCOMPARE(Clients().Service.SetEntry(Fr, 120, 1, false), 31);
    // Uses another door than the first entry, so that the attempted door 2 and the previous door 1
    // cannot be mixed up in the record checked below.
    QCOMPARE(Clients().Service.SetEntry(Fr, 120, 2, false), -3);
    QCOMPARE(Clients().Service.GetNBEntry(Fr, 0), 31);
    TMemTable refused;
    refused.LoadFromBytes(Clients().Service.GetFDDataset(
        u"InvalidEntry"_s, u"SELECT * FROM InvalidEntry WHERE FundRaisingName = "_s + Quoted(Fr),
        u"FireDAC-JSON"_s));
    // Only the refusal is recorded; the accepted entry leaves no row here.
    QCOMPARE(refused.RecordCount(), 1);
    QCOMPARE(refused.FieldByName(u"BilletNo"_s)->AsInteger(), 120);
    QCOMPARE(refused.FieldByName(u"IECause"_s)->AsInteger(), -3);
    QCOMPARE(refused.FieldByName(u"SuccAttemptDoorID"_s)->AsInteger(), 2);
    QCOMPARE(refused.FieldByName(u"PreviousDoorID"_s)->AsInteger(), 1);
    QCOMPARE(refused.FieldByName(u"PreviousDoorTime"_s)->DataType(), TFieldType::DateTime);
    QVERIFY(!refused.FieldByName(u"PreviousDoorTime"_s)->AsVariant().isNull());
}

void tst_ClubTestServer::entryCountByDoor()
{
    QCOMPARE(Clients().Service.GetNBEntry(Fr, 0), 30);
    // 15 at door 1 and 15 at door 2 make up the 30 that door 0 gives.
    QCOMPARE(Clients().Service.GetNBEntry(Fr, 1), 15);
    QCOMPARE(Clients().Service.GetNBEntry(Fr, 2), 15);
    QCOMPARE(Clients().Service.GetNBEntry(Fr, 3), 0);
    QCOMPARE(Clients().Service.GetNBEntry(u"Tournoi de golf 2025"_s, 0), 0);
}

void tst_ClubTestServer::parallelTenantsKeptApart()
{
    // Has a tenant and a token of its own, so requests for the two clubs can alternate without a
    // new login in between.
    TClubClients second(FServer.BaseAddress());
    second.Tenant = Other;
    second.PreAuth(FServer.ConnectionPassword());
    second.Service.ExecuteQry(u"Settings"_s, u"UPDATE Settings SET CurrentFundRaising = 'Autre club'"_s);

    QCOMPARE(Clients().Service.SetEntry(Fr, 60, 1, false), 31);
    QCOMPARE(second.Service.SetEntry(Fr, 61, 1, false), 31);
    // Ticket 60 is already in at the demo club but new at this one, so the answer is 32 and not
    // -3. The next line sends it to the demo club a second time and does get -3, which leaves that
    // club at 31.
    QCOMPARE(second.Service.SetEntry(Fr, 60, 1, false), 32);
    QCOMPARE(Clients().Service.SetEntry(Fr, 60, 1, false), -3);
    QCOMPARE(Clients().Service.GetNBEntry(Fr, 0), 31);
    QCOMPARE(second.Service.GetNBEntry(Fr, 0), 32);
    QCOMPARE(Clients().Service.GetCurrentFundRaising(), Fr);
    QCOMPARE(second.Service.GetCurrentFundRaising(), u"Autre club"_s);
}

void tst_ClubTestServer::validUserAndRole_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("role");
    QTest::newRow("president") << u"Amélie Tremblay"_s << TDemoClub::MemberPassword << 1;
    QTest::newRow("door") << u"Chantal Roy"_s << TDemoClub::MemberPassword << 3;
    QTest::newRow("member") << u"Hugo Lavoie"_s << TDemoClub::MemberPassword << 5;
    // The name exists and only the password is wrong, yet the answer is the same -1 as for an
    // unknown name.
    QTest::newRow("wrong password") << u"Chantal Roy"_s << u"Demo"_s << -1;
    QTest::newRow("name in other case") << u"chantal roy"_s << TDemoClub::MemberPassword << -1;
    QTest::newRow("unknown") << u"Personne"_s << TDemoClub::MemberPassword << -1;
}

void tst_ClubTestServer::validUserAndRole()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, role);
    // ValidUser is given the MD5 digest of the password, in hexadecimal, and not the password
    // itself.
    QCOMPARE(Clients().Service.ValidUser(user, TTextDigest::MD5Hex(password)), role);
    // GetRoleID goes by the name alone. In the row with the wrong password ValidUser gives -1, but
    // Chantal Roy still has her role 3. The 3 is written out for that one row, so another row with
    // a wrong password would need its own value.
    QCOMPARE(Clients().Service.GetRoleID(user), password == TDemoClub::MemberPassword ? role : 3);
}

void tst_ClubTestServer::currentSeasonAndFundRaising()
{
    QCOMPARE(Clients().Service.GetCurrentClubSeason(), TDemoClub::ClubSeason);
    QCOMPARE(Clients().Service.GetCurrentFundRaising(), Fr);
    // Fr is written out at the top of the file. This check fails when the demo's own name changes
    // and Fr does not follow.
    QCOMPARE(TDemoClub::FundRaising, Fr);
    QVERIFY(!Clients().Service.GetServerName().isEmpty());
}

void tst_ClubTestServer::membersListFiltered()
{
    const QList<TEntityRow> active = Clients().Service.GetMembers(true);
    const QList<TEntityRow> all = Clients().Service.GetMembers(false);
    // 10 of the 12 members are active; the full list also holds the other two.
    QCOMPARE(active.size(), 10);
    QCOMPARE(all.size(), 12);
    QCOMPARE(active.first().Value(u"NomComplet"_s).toString(), u"Amélie Tremblay"_s);
    QCOMPARE(active.first().Value(u"Password"_s).toString(), TTextDigest::MD5Hex(TDemoClub::MemberPassword));
    // A missing date has to arrive as null and not as some default day.
    QVERIFY(active.first().Value(u"DateNaissance"_s).isNull());
}

void tst_ClubTestServer::entitySetsListGetUpdate()
{
    TClubEntitySet settings(Clients().Apimt, u"TSettings"_s);
    TEntityRow row = settings.Get(1);
    QCOMPARE(row.Value(u"CurrentFundRaising"_s).toString(), Fr);
    row.SetValue(u"CurrentFundRaising"_s, u"Tournoi de golf 2025"_s);
    settings.Update(row);
    // Asks through another call, so the new value must have reached the stored settings and not
    // only the row held here.
    QCOMPARE(Clients().Service.GetCurrentFundRaising(), u"Tournoi de golf 2025"_s);
    QCOMPARE(settings.List().size(), 1);

    TClubEntitySet members(Clients().Apimt, u"TMembers"_s);
    const QList<TEntityRow> filtered = members.List(TEntityQuery::Equals(u"Actif"_s, 1), u"NomComplet"_s);
    // The same 10 that GetMembers(true) gives, here found through a filter on Actif.
    QCOMPARE(filtered.size(), 10);
    TEntityRow member = members.Get(3);
    member.SetValue(u"RoleID"_s, 2);
    members.Update(member);
    // Member 3 is Chantal Roy. Her role was 3, as in validUserAndRole_data, so the 2 comes from
    // the update.
    QCOMPARE(Clients().Service.GetRoleID(u"Chantal Roy"_s), 2);

    TClubEntitySet calendar(Clients().Apimt, u"TCalendar"_s);
    QCOMPARE(calendar.List().size(), 4);
    QCOMPARE(calendar.Get(3).Value(u"CalDate"_s).toDateTime(), QDateTime(QDate(2025, 11, 15), QTime(18, 0)));
    // A key that does not exist is an error and not an empty row.
    QVERIFY_THROWS_EXCEPTION(EServerError, calendar.Get(99));
}

void tst_ClubTestServer::entitySetFilterIsBound()
{
    // Pasted into a condition as it stands, the first value below would close its literal and add
    // a test that is true for each row, listing all 12 members. Kept as one value it is a name
    // that nobody has.
    TClubEntitySet members(Clients().Apimt, u"TMembers"_s);
    // A quote inside the value stays inside its literal.
    QCOMPARE(members.List(TEntityQuery::Equals(u"NomComplet"_s, u"x' or '1' = '1"_s)).size(), 0);
    // The same filter with a real name finds its member, so the 0 above does not come from a
    // filter that never matches.
    QCOMPARE(members.List(TEntityQuery::Equals(u"NomComplet"_s, u"Denis Côté"_s)).size(), 1);
    QVERIFY_THROWS_EXCEPTION(EServerError, members.List(u"NoSuchColumn eq 1"_s));
    QVERIFY_THROWS_EXCEPTION(EServerError, members.List(u"Actif eq 1; DROP TABLE Members"_s));
    // The second argument is the sort order, and text that is no plain column is refused there
    // just as in the filter.
    QVERIFY_THROWS_EXCEPTION(EServerError, members.List(QString(), u"NomComplet; DROP TABLE Members"_s));
    QCOMPARE(ScalarInt(FServer.Database(u"demo"_s), u"SELECT COUNT(*) FROM Members"_s), 12);
}

void tst_ClubTestServer::appVersionOnApi()
{
    const TEntityRow version = Clients().Update.GetAppVersion(u"Wicketeer"_s);
    QCOMPARE(version.Value(u"VersionWIN"_s).toString(), u"1.0.1_|_000"_s);
    const TLoggedRequest logged = FServer.Log().Last(u"GetAppVersion"_s);
    // Tenant and Token are both set at this point, so their absence shows that the client for this
    // address sends neither.
    QVERIFY(!logged.HasHeader("database-name"));
    QVERIFY(!logged.HasHeader("Authorization"));
}

void tst_ClubTestServer::ticketBlocks()
{
    Clients().Service.Distrib_AddTicket(u"Tournoi de golf 2025"_s, u"Hugo Lavoie"_s, 8, 1, 25, 150.0, 130.47);
    const QSqlDatabase db = FServer.Database(u"demo"_s);
    QCOMPARE(
        ScalarInt(
            db,
            u"SELECT COUNT(*) FROM Billets WHERE FundRaisingName = 'Tournoi de golf 2025' AND MemberID = 8 AND Vendu = 0"_s),
        25);
    // A block over existing numbers is refused whole.
    QVERIFY_THROWS_EXCEPTION(EServerError, Clients().Service.Distrib_AddTicket(u"Tournoi de golf 2025"_s,
                                                                               u"Luc Pelletier"_s, 12, 20, 10,
                                                                               150.0, 130.47));
    // Of the refused block, which starts at 20, the numbers up to 25 were taken and the later ones
    // were free. Had the free ones been stored, the count would be above 25.
    QCOMPARE(ScalarInt(db, u"SELECT COUNT(*) FROM Billets WHERE FundRaisingName = 'Tournoi de golf 2025'"_s),
             25);
    // Takes away 11 to 25, the upper end of the block, and leaves 1 to 10.
    Clients().Service.Distrib_DeleteTicket(u"Tournoi de golf 2025"_s, 11, 25);
    QCOMPARE(
        ScalarInt(db, u"SELECT MAX(BilletNo) FROM Billets WHERE FundRaisingName = 'Tournoi de golf 2025'"_s),
        10);
}

void tst_ClubTestServer::faultSeenAsTheRightError_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("transport");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    // The column transport says which exception is due. A fault that leaves no usable HTTP answer
    // is an ETransportError, which has no status to compare. The others are an EServerError, and
    // that includes a malformed body that arrives with status 200.
    QTest::newRow("delay past the timeout") << int(TFault::TKind::Delay) << true << 0 << QString();
    QTest::newRow("HTTP 500") << int(TFault::TKind::ServerError) << false << 500 << u"InjectedFault"_s;
    QTest::newRow("dropped connection") << int(TFault::TKind::DropConnection) << true << 0 << QString();
    QTest::newRow("malformed body") << int(TFault::TKind::MalformedBody) << false << 200
                                    << u"InvalidAnswer"_s;
}

void tst_ClubTestServer::faultSeenAsTheRightError()
{
    QFETCH(int, kind);
    QFETCH(bool, transport);
    QFETCH(int, status);
    QFETCH(QString, code);
    TFault fault;
    fault.Kind = TFault::TKind(kind);
    // Five times the timeout of 300 ms set below, so the client gives up long before the answer.
    // The other kinds of fault are told apart by Kind alone.
    fault.DelayMs = 1500;
    // Until cleared: the network layer resends a request once when a kept-alive
    // connection closes under it.
    fault.Times = -1;
    FServer.Faults().Set(u"SetEntry"_s, fault);
    Clients().Apimt.SetTimeoutMs(300);
    try {
        Clients().Service.SetEntry(Fr, 50, 1, false);
        QFAIL("no error");
    } catch (const ETransportError &) {
        // Each handler checks that it is the one the row expects, so an error of the wrong class
        // fails even when its contents look right.
        QVERIFY(transport);
    } catch (const EServerError &e) {
        QVERIFY(!transport);
        QCOMPARE(e.Status(), status);
        QCOMPARE(e.Code(), code);
    }
    // Must come before the last call, which goes to the same operation and would meet the fault
    // again.
    FServer.Faults().Clear(u"SetEntry"_s);
    // A call the client gave up on still takes effect once its delay is over.
    if (fault.Kind == TFault::TKind::Delay)
        QTRY_COMPARE_WITH_TIMEOUT(FServer.Log().Last(u"SetEntry"_s).Status, 200, 5000);
    Clients().Apimt.SetTimeoutMs(0);
    // Takes ticket 51 because the delayed call may have let 50 in already, which would give -3.
    // For the same reason the count can be 31 or 32, so only its sign is checked.
    QVERIFY(Clients().Service.SetEntry(Fr, 51, 1, false) > 0);
}

void tst_ClubTestServer::delayShorterThanTimeoutAnswers()
{
    TFault fault;
    fault.Kind = TFault::TKind::Delay;
    fault.DelayMs = 200;
    // The fault is set for one operation by name, which is why the other call at the end of the
    // test is not slowed.
    FServer.Faults().Set(u"GetNBEntry"_s, fault);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(Clients().Service.GetNBEntry(Fr, 0), 30);
    // The bound lies 50 ms under the delay, so a timer that fires a little early does not fail the
    // test.
    QVERIFY(timer.elapsed() >= 150);
    // Other operations are not held up.
    QCOMPARE(Clients().Service.GetCurrentFundRaising(), Fr);
}

void tst_ClubTestServer::requestLogKeepsHeadersAndParameters()
{
    Clients().Service.SetEntry(Fr, 50, 3, true);
    const TLoggedRequest logged = FServer.Log().Last(u"SetEntry"_s);
    QCOMPARE(logged.Method, u"POST"_s);
    QCOMPARE(logged.Path, u"vrk/apimt/ziDovaroService/SetEntry"_s);
    QCOMPARE(logged.Header("database-name"), QByteArray("demo"));
    QCOMPARE(logged.Header("Authorization"), "Bearer " + Clients().Token.toUtf8());
    QCOMPARE(logged.Parameters.value(u"aFundRaisingName"_s).toString(), Fr);
    QCOMPARE(logged.Parameters.value(u"aBilletNo"_s).toInt(), 50);
    QCOMPARE(logged.Parameters.value(u"aDoorID"_s).toInt(), 3);
    // A missing parameter would read as false. The call sends true so that the two can be told
    // apart.
    QCOMPARE(logged.Parameters.value(u"aEconoBandwidth"_s).toBool(), true);
    QCOMPARE(logged.Status, 200);
    // This is the login made by init. It goes through the Auth client, whose hook adds the tenant
    // and no token.
    const TLoggedRequest login = FServer.Log().Last(u"Auth"_s);
    QVERIFY(!login.HasHeader("Authorization"));
    QCOMPARE(login.Header("database-name"), QByteArray("demo"));
}

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(tst_ClubTestServer)
#include "tst_ClubTestServer.moc"
