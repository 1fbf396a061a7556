// The club data module's members and roles, prospects and ticket distribution against the
// local club test server (demo seed): the texts the server received, the rows it holds
// afterwards, the module's tables and the results.

#include "core/clubdata/TClubSql.h"
#include "core/clubdata/uCohortdesk.h"
#include "core/clubserver/uZIDovaroClient.h"
#include "core/settings/BuildProfile.h"
#include "core/settings/uINIOperation.h"
#include "platform/Exception.h"
#include "platform/memtable/TMemTable.h"
#include "platform/ui/TScriptedPrompts.h"
#include "tests/support/TClubDataStation.h"
#include "testserver/TDemoClub.h"
#include "testserver/TFaultInjector.h"
#include "testserver/TRequestLog.h"
#include "testserver/TSql.h"

#include <QDate>
#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

using TCall = std::function<void(TCohortdesk &)>;
// Lets a test table hold a call as column data, so that a row can carry the operation it tries and
// QFETCH can hand it back. The macro has to stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(TCall)

namespace {

// The member whose prospects the tests arrange; member 3's are there to stay untouched.
constexpr int Member = 12;
constexpr int OtherMember = 3;

// The queries and statements the server received, in order, as "operation | table | SQL".
QStringList SqlSent(const TRequestLog &aLog)
{
    // Only loads and executed statements are listed. Requests of other kinds, such as
    // ApplyFDDatasetDelta and Distrib_AddTicket, are left out, so tests that care about those read
    // them from the log with Entries().
    QStringList sent;
    for (const TLoggedRequest &request : aLog.Entries()) {
        if (request.Operation == u"GetFDDataset"_s || request.Operation == u"ExecuteQry"_s)
            sent.append(request.Operation + u" | "_s + request.Parameters.value(u"TableName"_s).toString() +
                        u" | "_s + request.Parameters.value(u"sqlQry"_s).toString());
    }
    return sent;
}

// Builds an expected entry in the form SqlSent() gives: Load("Roles", "SELECT * FROM Roles") is
// "GetFDDataset | Roles | SELECT * FROM Roles". The two formats have to change together.
QString Load(const QString &aTable, const QString &aSql)
{
    return u"GetFDDataset | "_s + aTable + u" | "_s + aSql;
}

QString MemberProspects(int aMemberID)
{
    return Load(u"Prospect"_s,
                u"SELECT * FROM Prospect WHERE MemberID = %1 ORDER BY ProsLastName"_s.arg(aMemberID));
}

QString MemberEvents(int aMemberID)
{
    return Load(u"ProspectEvent"_s,
                u"SELECT * FROM ProspectEvent WHERE MemberID = %1 ORDER BY ProsEveDate"_s.arg(aMemberID));
}

// The load of the active members. Adding or removing a member sends it twice, once to have the
// rows to change and once to reload them, so several expectations list it two times.
const QString ActiveMembers =
    Load(u"Members"_s, u"SELECT * FROM Members WHERE Actif = 1 ORDER BY NomComplet"_s);

// Gives the field's values as text in the table's row order, so comparing with a string list
// checks the order and the number of rows as well as the values.
QStringList Column(TMemTable &aTable, const QString &aField)
{
    return TClubDataStation::Column(aTable, aField);
}

} // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after each data row. A
// slot ending in _data fills the table for the test of the same name. The rows added by init() are
// what the expected counts below rest on, so a change there reaches many tests.
class tst_CohortdeskMembers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sqlTexts_data();
    void sqlTexts();

    void newMemberIsTheOneThatAppeared_data();
    void newMemberIsTheOneThatAppeared();
    void newMemberThatDoesNotAppearGivesMinusOne();
    void removalChecks_data();
    void removalChecks();
    void removalCheckFilterEndsAtTheNextLoad_data();
    void removalCheckFilterEndsAtTheNextLoad();
    void deleteMemberOnlyMakesItInactive_data();
    void deleteMemberOnlyMakesItInactive();
    void passwordChanges_data();
    void passwordChanges();
    void rolesAreCachedAndRestored();
    void roleGivenByName_data();
    void roleGivenByName();

    void newProspectIsLeftForTheCaller();
    void deletesAnswerTheirResult_data();
    void deletesAnswerTheirResult();
    void prospectActionReset_data();
    void prospectActionReset();
    void prospectEventDate_data();
    void prospectEventDate();
    void prospectCachesAreTheMembersOnes();

    void distributionLogLoadsAndApplies();
    void generalDistributionHandsConsecutiveBlocks();
    void refusedBlockSendsOnlyTheBlocksCreated();
    void generalDistributionWithoutMembers();
    void addedBlockAndReturnedRange_data();
    void addedBlockAndReturnedRange();
    void refusedAddedBlockLeavesNoRow();
    void blocksNeedTheFundRaisingsLoaded_data();
    void blocksNeedTheFundRaisingsLoaded();

private:
    TCohortdesk &Module() { return FStation.Module(); }
    QStringList CacheFiles() const { return FStation.CacheFiles(); }
    // The server's own database, read and written directly. Such access leaves no request in the
    // server's log, so a test can arrange rows and check what was stored without disturbing what
    // it expects the module to have sent.
    QSqlDatabase Db() const { return FServer.Database(u"demo"_s); }
    QVariant Scalar(const QString &aSql) const { return TSql::Scalar(Db(), aSql); }
    void AddProspect(int aProspectID, int aMemberID, const QString &aLastName, const QString &aFlags);
    void AddProspectEvent(int aEventID, int aProspectID, int aMemberID, const QDate &aDate);
    // aState gives the columns that matter to the test, such as Vendu or BilletPaye. The fund
    // raising is Gala d'hiver for each ticket added this way.
    void AddTicket(const QString &aSeller, int aNo, const QVariantMap &aState);
    // Gala d'hiver at 20 and 17.4 among the loaded fund raisings, its empty log loaded, and
    // the active members loaded, only the first aActive of them left active.
    void PrepareDistribution(int aActive);
    QStringList DistributionRows() const;

    // Must stay declared before FServer: members are initialised in declaration order, and the
    // reference is taken from this object.
    TClubDataStation FStation;
    TLocalClubServer &FServer = FStation.Server();
};

void tst_CohortdeskMembers::initTestCase()
{
    // The event dates a user types are read in the user's form: French here.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    FStation.Start();
}

void tst_CohortdeskMembers::init()
{
    FStation.Begin();
    // These operations name their fund raising; none is the current one here.
    uINIOperation::CurrentFundRaising.clear();

    // Member 12's prospects Caron (contacted and bought) and Bélanger (every flag), with an
    // event each; member 3's prospect Simard with every flag.
    AddProspect(37, Member, u"Caron"_s, u"1010"_s);
    // Her four flags are set, so a reset shows exactly which of them it clears. Caron starts with
    // only two set, which shows that a reset does not set a flag either.
    AddProspect(38, Member, u"Bélanger"_s, u"1111"_s);
    // Same flags as Bélanger but another member, so a statement that lost its MemberID condition
    // would show on this row.
    AddProspect(40, OtherMember, u"Simard"_s, u"1111"_s);
    AddProspectEvent(70, 37, Member, QDate(2025, 10, 2));
    AddProspectEvent(71, 38, Member, QDate(2025, 9, 20));
    AddProspectEvent(72, 40, OtherMember, QDate(2025, 9, 21));
    // The tests compare the log from its first entry, so requests made while the station was being
    // set up must not be in it.
    FServer.Log().Clear();
}

void tst_CohortdeskMembers::cleanup()
{
    FStation.End();
}

void tst_CohortdeskMembers::AddProspect(int aProspectID, int aMemberID, const QString &aLastName,
                                        const QString &aFlags)
{
    QSqlDatabase db = Db();
    // Each character stands for one flag, in the order contacted, uninterested, bought, sponsored:
    // "1010" stores True, False, True, False. The string needs at least four characters. The flags
    // are stored as the words True and False, which the reading side in prospectActionReset()
    // relies on.
    const auto flag = [&](int i) { return aFlags.at(i) == u'1' ? u"True"_s : u"False"_s; };
    TDemoClub::Insert(db, u"Prospect"_s,
                      {{u"ProspectID"_s, aProspectID},
                       {u"MemberID"_s, aMemberID},
                       {u"ProsFirstName"_s, u"Lise"_s},
                       {u"ProsLastName"_s, aLastName},
                       {u"ProsType"_s, 0},
                       {u"ProsContacted"_s, flag(0)},
                       {u"ProsUninterested"_s, flag(1)},
                       {u"ProsBuyed"_s, flag(2)},
                       {u"ProsSponsored"_s, flag(3)}});
}

void tst_CohortdeskMembers::AddProspectEvent(int aEventID, int aProspectID, int aMemberID, const QDate &aDate)
{
    QSqlDatabase db = Db();
    // The date is stored as a date and time at midnight, for example 2025-10-02T00:00:00. Tests
    // that read event dates back pass them through SQLite's date() to drop the time.
    TDemoClub::Insert(db, u"ProspectEvent"_s,
                      {{u"ProspectEventID"_s, aEventID},
                       {u"ProspectID"_s, aProspectID},
                       {u"MemberID"_s, aMemberID},
                       {u"ProsEveDate"_s, aDate.toString(u"yyyy-MM-ddT00:00:00"_s)},
                       {u"ProsEveText"_s, u"Appel"_s}});
}

void tst_CohortdeskMembers::AddTicket(const QString &aSeller, int aNo, const QVariantMap &aState)
{
    QSqlDatabase db = Db();
    QVariantMap row{{u"FundRaisingName"_s, u"Gala d'hiver"_s}, {u"BilletNo"_s, aNo}, {u"Vendeur"_s, aSeller}};
    // Merges the caller's columns over the three above; a column in both takes the caller's value.
    // A column named in neither is not part of the insert, which is how ticket 115 of Hugo Lavoie
    // comes to have an empty member and empty prices.
    row.insert(aState);
    TDemoClub::Insert(db, u"Billets"_s, row);
}

// --- Every text sent --------------------------------------------------------------------------

void tst_CohortdeskMembers::sqlTexts_data()
{
    QTest::addColumn<TCall>("call");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("cacheFile"); // empty: none

    // The typed parameter turns each lambda into a TCall. Streamed directly, a lambda would have
    // its own type and would not match the column declared above.
    const auto row = [](const char *aName, TCall aCall, const QStringList &aSent, const QString &aCache) {
        QTest::newRow(aName) << aCall << aSent << aCache;
    };
    row(
        "roles", [](TCohortdesk &m) { m.GetRoles(true); }, {Load(u"Roles"_s, u"SELECT * FROM Roles"_s)},
        u"Roles.mtb"_s);
    // Goes to a cache file of its own, so loading the prospects of the whole club does not replace
    // the cached prospects of one member. prospectCachesAreTheMembersOnes() checks the effect on a
    // restore.
    row(
        "every prospect", [](TCohortdesk &m) { m.GetAllProspect(true); },
        {Load(u"Prospect"_s, u"SELECT * FROM Prospect ORDER BY ProsLastName"_s)}, u"AllProspect.mtb"_s);
    row(
        "every prospect event", [](TCohortdesk &m) { m.GetAllProspectEvent(true); },
        {Load(u"ProspectEvent"_s, u"SELECT * FROM ProspectEvent"_s)}, u"AllProspectEvent.mtb"_s);
    row(
        "a member's prospects", [](TCohortdesk &m) { m.GetProspect(Member, true); },
        {MemberProspects(Member)}, u"Prospect.mtb"_s);
    // The rows go into the caller's table, so the module's cache file must not be written: it
    // would then hold something other than what the module's own table was loaded with.
    row(
        "a member's prospects, caller's table",
        [](TCohortdesk &m) {
            TMemTable table;
            m.GetProspectTempMemTable(Member, table);
        },
        {MemberProspects(Member)}, QString());
    row(
        "a member's events", [](TCohortdesk &m) { m.GetProspectEventByMemberID(Member, true); },
        {MemberEvents(Member)}, u"ProspectEvent.mtb"_s);
    // Shares its cache file with the load of all the member's events, so whichever of the two ran
    // last is what a restore brings back.
    row(
        "a prospect's events",
        [](TCohortdesk &m) { m.GetProspectEventByMemberIDAndProspectID(Member, 37, true); },
        {Load(u"ProspectEvent"_s,
              u"SELECT * FROM ProspectEvent WHERE MemberID = 12 AND ProspectID = 37 ORDER BY ProsEveDate"_s)},
        u"ProspectEvent.mtb"_s);
    // A 0 clears the flag at its position and a 1 leaves it: "0101" clears the first and third,
    // contacted and bought. The member's prospects are then loaded again, and that reload writes
    // the cache file.
    row(
        "action reset", [](TCohortdesk &m) { m.InitProspectAction(Member, u"0101"_s); },
        {u"ExecuteQry | PROSPECT | UPDATE Prospect SET ProsContacted=0, ProsBuyed=0 WHERE MemberID = 12"_s,
         MemberProspects(Member)},
        u"Prospect.mtb"_s);
    row(
        "every distribution", [](TCohortdesk &m) { m.GetDistributionList(true); },
        {Load(u"DistributionList"_s, u"SELECT * FROM DistributionList"_s)}, u"DistributionList.mtb"_s);
    // The apostrophe has to be doubled inside the SQL literal, or l'été would end the text after
    // the l. The removal check below needs this for the seller's name as well as for the fund
    // raising.
    row(
        "one fund raising's distributions",
        [](TCohortdesk &m) { m.GetDistributionListYear(u"l'été"_s, true); },
        {Load(u"DistributionList"_s, u"SELECT * FROM DistributionList WHERE FundRaisingName = 'l''été'"_s)},
        u"DistributionList.mtb"_s);
    row(
        "removal check",
        [](TCohortdesk &m) { m.ValidBeforeDeleteMember_TicketNotPaid(u"l'été"_s, u"D'Arc"_s); },
        {Load(
            u"Billets"_s,
            u"SELECT * FROM Billets WHERE Vendeur = 'D''Arc' AND FundRaisingName = 'l''été' ORDER BY BilletNo"_s)},
        QString());
    // Two loads are expected because the new member's number is found by comparing the active
    // members before and after the insert. The insert itself travels as a delta, which SqlSent()
    // does not list.
    row(
        "new member", [](TCohortdesk &m) { m.AddNewMember(u"Zoé Nadeau"_s, u"x"_s, QString(), QString()); },
        {ActiveMembers, ActiveMembers}, u"Members.mtb"_s);
    row(
        "member removal",
        [](TCohortdesk &m) {
            // The member to remove is chosen by this shared value, not by the name passed on the
            // next line, so it has to be set before the call.
            uINIOperation::EditedMemberID = 3;
            m.DeleteMember(u"Chantal Roy"_s);
        },
        {ActiveMembers, ActiveMembers}, u"Members.mtb"_s);
}

void tst_CohortdeskMembers::sqlTexts()
{
    QFETCH(TCall, call);
    QFETCH(QStringList, sent);
    QFETCH(QString, cacheFile);

    call(Module());

    // Both lists are compared whole, so an extra load, a changed order or an unexpected cache file
    // fails the row just as a wrong text does.
    QCOMPARE(SqlSent(FServer.Log()), sent);
    QCOMPARE(CacheFiles(), cacheFile.isEmpty() ? QStringList() : QStringList{cacheFile});
}

// --- Members and roles ------------------------------------------------------------------------

void tst_CohortdeskMembers::newMemberIsTheOneThatAppeared_data()
{
    QTest::addColumn<QString>("name");         // empty: the short form
    QTest::addColumn<QVariantMap>("existing"); // a member there before, besides the demo club's

    // Same name as a member of the demo club and a number above the club's. A search for the new
    // member by name could stop at one of these two instead of the row just added.
    const QVariantMap homonym{{u"MemberID"_s, 40}, {u"Actif"_s, 1}, {u"NomComplet"_s, u"Bruno Gagnon"_s}};
    // Has no name at all. The short form of AddNewMember() gives no name either, so here too the
    // name cannot tell the new row from the one already there.
    const QVariantMap nameless{{u"MemberID"_s, 41}, {u"Actif"_s, 1}};
    QTest::newRow("new name") << u"Zoé Nadeau"_s << QVariantMap();
    QTest::newRow("homonym") << u"Bruno Gagnon"_s << homonym;
    QTest::newRow("full form beside a nameless member") << u"Zoé Nadeau"_s << nameless;
    QTest::newRow("short form") << QString() << QVariantMap();
    QTest::newRow("short form beside a nameless member") << QString() << nameless;
}

void tst_CohortdeskMembers::newMemberIsTheOneThatAppeared()
{
    QFETCH(QString, name);
    QFETCH(QVariantMap, existing);
    QSqlDatabase db = Db();
    // Has to come before the highest number is read. With the homonym in place that number is 40,
    // so the query after the call sees only rows numbered from 41 on.
    if (!existing.isEmpty())
        TDemoClub::Insert(db, u"Members"_s, existing);
    const int before = Scalar(u"SELECT MAX(MemberID) FROM Members"_s).toInt();

    // The short form takes the sponsor first and then the password, while the full form takes
    // name, password, address and sponsor. Both calls name the same sponsor, so the checks below
    // serve both.
    const int id = name.isEmpty()
                       ? Module().AddNewMember(u"Amélie Tremblay"_s, u"s3cret"_s)
                       : Module().AddNewMember(name, u"s3cret"_s, u"zoe@example.org"_s, u"Amélie Tremblay"_s);

    QSqlQuery row = TSql::Exec(db,
                               u"SELECT MemberID, Actif, RoleID, Password, NomComplet, Parain, IntroYear, "
                               u"date(IntroFullDate) FROM Members WHERE MemberID > ?"_s,
                               {before});
    // One row must be there, and the last check on this query requires that no second one follows,
    // so the call added exactly one member.
    QVERIFY(row.next());
    QCOMPARE(id, row.value(0).toInt());
    QCOMPARE(uINIOperation::NewMemberID, id);
    QCOMPARE(row.value(1).toInt(), 1);
    // New members get role 5 although the call names no role.
    QCOMPARE(row.value(2).toInt(), 5);
    const QString hash = row.value(3).toString();
    // The form is checked apart from the value: comparing with GetMD5fromStr() alone would still
    // pass if that function returned the password unchanged.
    QVERIFY2(QRegularExpression(u"^[0-9a-f]{32}$"_s).match(hash).hasMatch(), qPrintable(hash));
    QCOMPARE(hash, TZIDovaro::GetMD5fromStr(u"s3cret"_s));
    QCOMPARE(row.value(4).toString(), name);
    QCOMPARE(row.value(5).toString(), u"Amélie Tremblay"_s);
    QCOMPARE(row.value(6).toString(), QString::number(QDate::currentDate().year()));
    QCOMPARE(row.value(7).toString(), QDate::currentDate().toString(Qt::ISODate));
    QVERIFY(!row.next());

    // The module's table is the reloaded one, with the new member in it.
    QVERIFY(Module().FDMemTableMembers->Locate(u"MemberID"_s, id));
    // The change set must hold the inserted row alone. The active members loaded beforehand sit in
    // the same table and must not be sent back with it.
    const QList<TLoggedRequest> sent = FServer.Log().Entries(u"ApplyFDDatasetDelta"_s);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].ChangeSetTable, u"MEMBERS"_s);
    QCOMPARE(sent[0].ChangeRows.size(), 1);
    QCOMPARE(sent[0].ChangeRows[0].RowState, u"Inserted"_s);
}

void tst_CohortdeskMembers::newMemberThatDoesNotAppearGivesMinusOne()
{
    // A server that files every new member as inactive: no new active member comes back.
    QSqlQuery(Db()).exec(u"CREATE TRIGGER Inactive AFTER INSERT ON Members BEGIN "
                         u"UPDATE Members SET Actif = 0 WHERE MemberID = NEW.MemberID; END"_s);
    // Set to a plausible member number first, so that -1 afterwards can only come from the call.
    uINIOperation::NewMemberID = 4;

    QCOMPARE(Module().AddNewMember(u"Zoé Nadeau"_s, u"s3cret"_s, QString(), QString()), -1);
    QCOMPARE(uINIOperation::NewMemberID, -1);
    // The member was stored all the same: -1 says that the new number could not be found, not that
    // nothing was added. Calling again after -1 would add a second row.
    QCOMPARE(Scalar(u"SELECT COUNT(*) FROM Members WHERE NomComplet = 'Zoé Nadeau'"_s).toInt(), 1);
}

void tst_CohortdeskMembers::removalChecks_data()
{
    QTest::addColumn<QVariantMap>("ticket"); // empty: the seller has none
    QTest::addColumn<bool>("paidCheck");
    QTest::addColumn<bool>("stubCheck");

    // Builds a sold ticket from its payment and stub values. They are variants rather than
    // booleans so that a row can also pass null, for a value that was not recorded.
    const auto sold = [](const QVariant &aPaid, const QVariant &aStub) {
        return QVariantMap{{u"Vendu"_s, 1}, {u"BilletPaye"_s, aPaid}, {u"TalonRemis"_s, aStub}};
    };
    const QVariant null;
    QTest::newRow("no ticket") << QVariantMap() << true << true;
    QTest::newRow("unpaid, stub not back") << sold(u"False"_s, u"False"_s) << false << false;
    // An unrecorded payment or stub counts as missing, so both checks hold the removal back. A
    // condition comparing only with 'False' would skip nulls and let the member go.
    QTest::newRow("payment and stub not recorded") << sold(null, null) << false << false;
    QTest::newRow("paid, stub back") << sold(u"True"_s, u"True"_s) << true << true;
    QTest::newRow("paid, stub not back") << sold(u"True"_s, u"False"_s) << true << false;
    // A ticket that was not sold owes nothing, so neither check looks at its payment or stub.
    QTest::newRow("not sold") << QVariantMap{{u"Vendu"_s, 0}} << true << true;
}

void tst_CohortdeskMembers::removalChecks()
{
    QFETCH(QVariantMap, ticket);
    QFETCH(bool, paidCheck);
    QFETCH(bool, stubCheck);
    const QString seller = u"Zoé Nadeau"_s;
    // Her paid ticket of another fund raising, and another seller's unpaid one, count for nothing.
    AddTicket(u"Bruno Gagnon"_s, 1, {{u"Vendu"_s, 1}, {u"BilletPaye"_s, u"False"_s}});
    QSqlDatabase db = Db();
    // Same seller as the ticket under test, so only the fund raising's name keeps this one out of
    // the result. Ticket 1 above is the opposite case: same fund raising, other seller.
    TDemoClub::Insert(db, u"Billets"_s,
                      {{u"FundRaisingName"_s, TDemoClub::FundRaising},
                       {u"BilletNo"_s, 900},
                       {u"Vendeur"_s, seller},
                       {u"Vendu"_s, 1}});
    if (!ticket.isEmpty())
        AddTicket(seller, 2, ticket);

    QCOMPARE(Module().ValidBeforeDeleteMember_TicketNotPaid(u"Gala d'hiver"_s, seller), paidCheck);
    // The tickets that hold the removal back stay in view.
    QCOMPARE(Module().FDMemTableMesBillets->RecordCount(), paidCheck ? 0 : 1);
    // Runs on the same table right after the payment check, whose filter must not carry over. For
    // "paid, stub not back" the first check leaves no row in view, yet this one must still find
    // the ticket and answer false.
    QCOMPARE(Module().ValidBeforeDeleteMember_StubNotBack(u"Gala d'hiver"_s, seller), stubCheck);
    // The checks only read: nothing is sent to change the tickets, and no cache file is written
    // for a table that holds a filtered view.
    QVERIFY(FServer.Log().Entries(u"ApplyFDDatasetDelta"_s).isEmpty());
    QVERIFY(CacheFiles().isEmpty());
}

void tst_CohortdeskMembers::removalCheckFilterEndsAtTheNextLoad_data()
{
    QTest::addColumn<TCall>("check");
    QTest::addColumn<TCall>("load");
    QTest::addColumn<QString>("callerFilter"); // set by the caller after the check; empty: none
    QTest::addColumn<QStringList>("shown");    // the numbers of the tickets shown after the load

    // A QVERIFY that fails inside a lambda marks the test as failed but returns from the lambda
    // only, so the test function goes on to the load. The macro's plain return is also why these
    // calls return nothing.
    const TCall unpaid = [](TCohortdesk &m) {
        QVERIFY(!m.ValidBeforeDeleteMember_TicketNotPaid(u"Gala d'hiver"_s, u"Bruno Gagnon"_s));
    };
    const TCall stubNotBack = [](TCohortdesk &m) {
        QVERIFY(!m.ValidBeforeDeleteMember_StubNotBack(u"Gala d'hiver"_s, u"Bruno Gagnon"_s));
    };
    const TCall sellerTickets = [](TCohortdesk &m) {
        m.GetMesBillets(u"Bruno Gagnon"_s, u"Gala d'hiver"_s, false);
    };
    // Loads the whole fund raising rather than one seller, so Chantal Roy's ticket 5 is expected
    // after Bruno Gagnon's four.
    const TCall statement = [](TCohortdesk &m) {
        m.GetBilletsSQL(u"SELECT * FROM Billets WHERE FundRaisingName = 'Gala d''hiver' ORDER BY BilletNo"_s);
    };
    // Restores from the cache file that the test writes with its first load, so no request is
    // needed. The filter has to end here as well, although nothing comes from the server.
    const TCall cache = [](TCohortdesk &m) { m.InitMemTablesMesBillets(); };
    // Passes the module's own table where a caller's table is expected. The load must end the
    // check's filter then too, or the caller would see only part of the tickets.
    const TCall intoTheTable = [](TCohortdesk &m) {
        m.GetMesBilletsTempMemTable(u"Bruno Gagnon"_s, u"Gala d'hiver"_s, *m.FDMemTableMesBillets);
    };
    // The full list expected once the check's filter is gone. With the caller's own filter "Vendu
    // = 1" only the first three remain, since ticket 4 is not sold.
    const QStringList his{u"1"_s, u"2"_s, u"3"_s, u"4"_s};
    QTest::newRow("unpaid, seller's tickets again") << unpaid << sellerTickets << QString() << his;
    QTest::newRow("stub not back, seller's tickets again")
        << stubNotBack << sellerTickets << QString() << his;
    QTest::newRow("unpaid, caller's statement")
        << unpaid << statement << QString() << his + QStringList{u"5"_s};
    QTest::newRow("stub not back, from the cache file") << stubNotBack << cache << QString() << his;
    QTest::newRow("unpaid, loaded as the caller's table") << unpaid << intoTheTable << QString() << his;
    // A filter the caller set after the check is the caller's, kept as every filter is.
    QTest::newRow("caller's own filter") << unpaid << sellerTickets << u"Vendu = 1"_s << his.mid(0, 3);
}

void tst_CohortdeskMembers::removalCheckFilterEndsAtTheNextLoad()
{
    QFETCH(TCall, check);
    QFETCH(TCall, load);
    QFETCH(QString, callerFilter);
    QFETCH(QStringList, shown);
    // Bruno Gagnon's four tickets: sold, unpaid, stub not back; sold, paid, stub back; sold,
    // paid, stub not back; not sold. Another seller's one.
    AddTicket(u"Bruno Gagnon"_s, 1,
              {{u"Vendu"_s, 1}, {u"BilletPaye"_s, u"False"_s}, {u"TalonRemis"_s, u"False"_s}});
    AddTicket(u"Bruno Gagnon"_s, 2,
              {{u"Vendu"_s, 1}, {u"BilletPaye"_s, u"True"_s}, {u"TalonRemis"_s, u"True"_s}});
    AddTicket(u"Bruno Gagnon"_s, 3,
              {{u"Vendu"_s, 1}, {u"BilletPaye"_s, u"True"_s}, {u"TalonRemis"_s, u"False"_s}});
    AddTicket(u"Bruno Gagnon"_s, 4, {{u"Vendu"_s, 0}});
    AddTicket(u"Chantal Roy"_s, 5, {{u"Vendu"_s, 1}});
    // Loads with the cache turned on, which the cache file row depends on: without this file there
    // would be nothing to restore from.
    Module().GetMesBillets(u"Bruno Gagnon"_s, u"Gala d'hiver"_s, true);
    TMemTable &tickets = *Module().FDMemTableMesBillets;

    check(Module());
    QVERIFY(tickets.Filtered());
    // Shows that the check really hid something, without which the rest would prove nothing. The
    // payment check leaves ticket 1 in view; the stub check leaves tickets 1 and 3.
    QVERIFY(tickets.RecordCount() < 4);
    // Replaces the text of the check's filter. Filtering is already on from the check, so the
    // caller does not turn it on, and it is expected to stay on after the load.
    if (!callerFilter.isEmpty())
        tickets.SetFilter(callerFilter);
    load(Module());

    // The flag, the text and the visible rows are checked separately: an emptied filter text with
    // filtering still on, or the reverse, would otherwise pass unnoticed.
    QCOMPARE(tickets.Filtered(), !callerFilter.isEmpty());
    QCOMPARE(tickets.Filter(), callerFilter);
    QCOMPARE(Column(tickets, u"BilletNo"_s), shown);
}

void tst_CohortdeskMembers::deleteMemberOnlyMakesItInactive_data()
{
    QTest::addColumn<int>("memberID");
    QTest::addColumn<QString>("result");
    QTest::newRow("active member") << 3 << u"Chantal Roy"_s;
    // Member 11 exists but is inactive, so the loaded active members do not include him or her.
    // The answer is the same as for number 999, which does not exist at all.
    QTest::newRow("member already removed") << 11 << u"Membre non trouvée,"_s;
    QTest::newRow("no such member") << 999 << u"Membre non trouvée,"_s;
}

void tst_CohortdeskMembers::deleteMemberOnlyMakesItInactive()
{
    QFETCH(int, memberID);
    QFETCH(QString, result);
    uINIOperation::EditedMemberID = memberID;
    const int members = Scalar(u"SELECT COUNT(*) FROM Members"_s).toInt();
    const int active = Scalar(u"SELECT COUNT(*) FROM Members WHERE Actif = 1"_s).toInt();

    // The name is the same in all three rows, so the different results come from EditedMemberID
    // alone. On success the name passed in is the answer; otherwise it is the not-found text,
    // compared with its final comma.
    QCOMPARE(Module().DeleteMember(u"Chantal Roy"_s), result);

    QCOMPARE(Scalar(u"SELECT COUNT(*) FROM Members"_s).toInt(), members);
    const QList<TLoggedRequest> sent = FServer.Log().Entries(u"ApplyFDDatasetDelta"_s);
    // A result other than the name means nobody was found. The module loaded the active members
    // once to look, sent no change, and had no reason to reload.
    if (result != u"Chantal Roy"_s) {
        QVERIFY(sent.isEmpty());
        QCOMPARE(SqlSent(FServer.Log()), QStringList{ActiveMembers});
        QCOMPARE(Scalar(u"SELECT COUNT(*) FROM Members WHERE Actif = 1"_s).toInt(), active);
        return;
    }
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].ChangeSetTable, u"MEMBERS"_s);
    QCOMPARE(sent[0].ChangeRows[0].RowState, u"Modified"_s);
    // Removal clears Actif and keeps the row. The total count above stays equal, and the name is
    // still stored, so tickets and logs that name the member keep their reference.
    QCOMPARE(Scalar(u"SELECT Actif FROM Members WHERE MemberID = 3"_s).toInt(), 0);
    QCOMPARE(Scalar(u"SELECT NomComplet FROM Members WHERE MemberID = 3"_s).toString(), u"Chantal Roy"_s);
    QCOMPARE(SqlSent(FServer.Log()), (QStringList{ActiveMembers, ActiveMembers}));
    // The second load asks for active members only, which is how the removed one leaves the table.
    QVERIFY(!Module().FDMemTableMembers->Locate(u"MemberID"_s, 3));
    QCOMPARE(Module().FDMemTableMembers->RecordCount(), active - 1);
}

void tst_CohortdeskMembers::passwordChanges_data()
{
    QTest::addColumn<TCall>("change");
    QTest::addColumn<int>("changedID"); // 0: none
    QTest::newRow("by id") << TCall([](TCohortdesk &m) { m.MemberChangePwdByMemberID(4, u"n0uveau"_s); })
                           << 4;
    QTest::newRow("unknown id") << TCall([](TCohortdesk &m) {
        m.MemberChangePwdByMemberID(99, u"n0uveau"_s);
    }) << 0;
    // This form changes the row the cursor stands on, so the caller has to position the table
    // first. It works here because the test loads the members before the call.
    QTest::newRow("current row") << TCall([](TCohortdesk &m) {
        m.FDMemTableMembers->Locate(u"MemberID"_s, 6);
        m.MemberChangePwd(u"n0uveau"_s);
    }) << 6;
}

void tst_CohortdeskMembers::passwordChanges()
{
    QFETCH(TCall, change);
    QFETCH(int, changedID);
    Module().GetMembers(false);
    // Clearing after the load is what makes the last check meaningful: any query then found in the
    // log was sent by the password change.
    FServer.Log().Clear();
    const QString demoHash = TZIDovaro::GetMD5fromStr(TDemoClub::MemberPassword);

    change(Module());

    const QString hash = TZIDovaro::GetMD5fromStr(u"n0uveau"_s);
    // Counting the rows that carry the new hash shows that one member at most was changed, which
    // reading the intended row alone would not.
    QCOMPARE(Scalar(u"SELECT COUNT(*) FROM Members WHERE Password = '%1'"_s.arg(hash)).toInt(),
             changedID ? 1 : 0);
    if (changedID)
        QCOMPARE(Scalar(u"SELECT Password FROM Members WHERE MemberID = %1"_s.arg(changedID)).toString(),
                 hash);
    // The demo club's 12 members share one password, so one change leaves 11 with the old hash,
    // and an unknown number leaves all 12.
    QCOMPARE(Scalar(u"SELECT COUNT(*) FROM Members WHERE Password = '%1'"_s.arg(demoHash)).toInt(),
             changedID ? 11 : 12);
    QCOMPARE(FServer.Log().Entries(u"ApplyFDDatasetDelta"_s).size(), changedID ? 1 : 0);
    // No reload: the table keeps its rows.
    QVERIFY(SqlSent(FServer.Log()).isEmpty());
}

void tst_CohortdeskMembers::rolesAreCachedAndRestored()
{
    // With no cache file yet, the restore leaves the table closed and raises nothing, so callers
    // can try it first and load from the server if the table is not active.
    Module().InitMemTablesRoles();
    QVERIFY(!Module().FDMemTableRoles->Active());

    Module().GetRoles(true);
    Module().FDMemTableRoles->Close();
    Module().InitMemTablesRoles();

    QCOMPARE(Column(*Module().FDMemTableRoles, u"RoleName"_s),
             (QStringList{u"Administrateur principal"_s, u"Président"_s, u"Administrateur"_s,
                          u"Responsable de porte"_s, u"Bénévole"_s, u"Membre"_s}));
    // The only request is that of GetRoles(). The rows compared above therefore came from the
    // cache file, in the order they were loaded.
    QCOMPARE(FServer.Log().Entries(u"GetFDDataset"_s).size(), 1);
}

void tst_CohortdeskMembers::roleGivenByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("roles"); // RoleID of members 3 and 11 afterwards
    // The pairs start as "3 5", for members 3 and 11, so "4 5" means that only member 3 changed.
    QTest::newRow("active member") << u"Chantal Roy"_s << u"4 5"_s;
    // An inactive member's role changes as well, so the name is not looked up among the active
    // members only.
    QTest::newRow("inactive member") << u"Karine Ouellet"_s << u"3 4"_s;
    // The name must match exactly; another case finds nobody and changes nothing, without an
    // error.
    QTest::newRow("name in another case") << u"chantal roy"_s << u"3 5"_s;
    QTest::newRow("no such member") << u"Zoé Nadeau"_s << u"3 5"_s;
}

void tst_CohortdeskMembers::roleGivenByName()
{
    QFETCH(QString, name);
    QFETCH(QString, roles);

    Module().SetRolesMembers(name, 4);

    // The inner query sorts first because group_concat() takes the rows in the order it receives
    // them. Member 3's role then comes before member 11's.
    QCOMPARE(
        Scalar(u"SELECT group_concat(RoleID, ' ') FROM (SELECT RoleID FROM Members WHERE MemberID IN (3, 11) "
               u"ORDER BY MemberID)"_s)
            .toString(),
        roles);
    QVERIFY(!Module().FDMemTableMembers->Active());
}

// --- Prospects --------------------------------------------------------------------------------

void tst_CohortdeskMembers::newProspectIsLeftForTheCaller()
{
    TMemTable &prospects = *Module().FDMemTableProspect;
    // The call stops with the new row still being edited: it loads the member's prospects, starts
    // the row with its defaults, and leaves the number and the names to the caller. Nothing is
    // stored until ApplyUpdateProspect().
    QCOMPARE(Module().AddNewProspect(Member), 0);
    QCOMPARE(prospects.State(), TDataSetState::Insert);
    QCOMPARE(CacheFiles(), QStringList{u"Prospect.mtb"_s});
    prospects.FieldByName(u"ProspectID"_s)->SetAsInteger(50);
    prospects.FieldByName(u"ProsLastName"_s)->SetAsString(u"D'Amours"_s);
    Module().ApplyUpdateProspect();

    const QList<TLoggedRequest> sent = FServer.Log().Entries(u"ApplyFDDatasetDelta"_s);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].ChangeSetTable, u"PROSPECT"_s);
    QCOMPARE(sent[0].ChangeRows.size(), 1);
    const QVariantMap row = sent[0].ChangeRows[0].Current;
    QCOMPARE(row.value(u"MemberID"_s).toInt(), Member);
    QCOMPARE(row.value(u"ProsType"_s).toInt(), 0);
    // The flags are sent as the word False, not left out, so the new row reads like the others in
    // the table.
    for (const QString &flag :
         {u"ProsContacted"_s, u"ProsUninterested"_s, u"ProsBuyed"_s, u"ProsSponsored"_s})
        QCOMPARE(row.value(flag).toString(), u"False"_s);
    QCOMPARE(
        Scalar(u"SELECT ProsLastName FROM Prospect WHERE ProspectID = 50 AND MemberID = 12"_s).toString(),
        u"D'Amours"_s);

    // Cancelled, the next one sends nothing.
    Module().AddNewProspect(Member);
    Module().CancelUpdateProspect();
    Module().ApplyUpdateProspect();
    // Three prospects from init() and number 50 make four. A fifth would mean that the cancelled
    // row had been sent.
    QCOMPARE(Scalar(u"SELECT COUNT(*) FROM Prospect"_s).toInt(), 4);
}

void tst_CohortdeskMembers::deletesAnswerTheirResult_data()
{
    using TDelete = std::function<QString(TCohortdesk &)>;
    // These calls have to return their answer, so they cannot use TCall. The alias is repeated in
    // the test function, and the two must stay the same type because QFETCH requires the column's
    // exact type.
    QTest::addColumn<TDelete>("remove");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("applyName"); // empty: nothing sent
    QTest::addColumn<QString>("remaining"); // counted on the server before and after
    QTest::addColumn<int>("eventsLeft");

    const QString prospects = u"SELECT COUNT(*) FROM Prospect"_s;
    const QString events = u"SELECT COUNT(*) FROM ProspectEvent"_s;
    // Three events are left because deleting a prospect does not delete its events: event 70 stays
    // although prospect 37 is gone.
    QTest::newRow("prospect") << TDelete([](TCohortdesk &m) { return m.DeleteProspect(Member, 37); })
                              << u"37"_s << u"PROSPECT"_s << prospects << 3;
    QTest::newRow("another member's prospect")
        << TDelete([](TCohortdesk &m) { return m.DeleteProspect(Member, 40); }) << u"Prospect non trouvée,"_s
        << QString() << prospects << 3;
    // The short form takes the member from uINIOperation::uID, so that must be set before the
    // call. Prospect 40 in the next row shows that this form still refuses another member's
    // prospect.
    QTest::newRow("this program's user's prospect") << TDelete([](TCohortdesk &m) {
        uINIOperation::uID = Member;
        return m.DeleteProspect(38);
    }) << u"38"_s << u"PROSPECT"_s << prospects << 3;
    QTest::newRow("prospect of another member than this program's user") << TDelete([](TCohortdesk &m) {
        uINIOperation::uID = Member;
        return m.DeleteProspect(40);
    }) << u"Prospect non trouvée,"_s << QString() << prospects << 3;
    QTest::newRow("event") << TDelete([](TCohortdesk &m) { return m.DeleteProspectEvent(Member, 71); })
                           << u"71"_s << u"PROSPECTEVENT"_s << events << 2;
    QTest::newRow("another member's event")
        << TDelete([](TCohortdesk &m) { return m.DeleteProspectEvent(Member, 72); })
        << u"Prospect Event non trouvée,"_s << QString() << events << 3;
}

void tst_CohortdeskMembers::deletesAnswerTheirResult()
{
    using TDelete = std::function<QString(TCohortdesk &)>;
    QFETCH(TDelete, remove);
    QFETCH(QString, result);
    QFETCH(QString, applyName);
    QFETCH(QString, remaining);
    QFETCH(int, eventsLeft);
    const int before = Scalar(remaining).toInt();

    QCOMPARE(remove(Module()), result);

    const QList<TLoggedRequest> sent = FServer.Log().Entries(u"ApplyFDDatasetDelta"_s);
    // Checked before the two cases part, so a refused delete is also shown to have left the events
    // alone.
    QCOMPARE(Scalar(u"SELECT COUNT(*) FROM ProspectEvent"_s).toInt(), eventsLeft);
    if (applyName.isEmpty()) {
        QVERIFY(sent.isEmpty());
        QCOMPARE(Scalar(remaining).toInt(), before);
        return;
    }
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].ChangeSetTable, applyName);
    QCOMPARE(sent[0].ChangeRows.size(), 1);
    QCOMPARE(sent[0].ChangeRows[0].RowState, u"Deleted"_s);
    QCOMPARE(Scalar(remaining).toInt(), before - 1);
}

void tst_CohortdeskMembers::prospectActionReset_data()
{
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QString>("statement"); // empty: none shown or sent
    QTest::addColumn<QStringList>("flags"); // member 12's prospects by last name, afterwards
    QTest::addColumn<bool>("refused");

    QTest::newRow("0000") << u"0000"_s
                          << u"UPDATE Prospect SET ProsContacted=0, ProsUninterested=0, ProsBuyed=0, "
                             u"ProsSponsored=0 WHERE MemberID = 12"_s
                          << QStringList{u"0000"_s, u"0000"_s} << false;
    // Position by position, a 0 clears and anything else keeps. Bélanger goes from 1111 to 0101,
    // and Caron from 1010 to 0000: the 1 in second and fourth place does not set a flag that was
    // off.
    QTest::newRow("0101") << u"0101"_s
                          << u"UPDATE Prospect SET ProsContacted=0, ProsBuyed=0 WHERE MemberID = 12"_s
                          << QStringList{u"0101"_s, u"0000"_s} << false;
    QTest::newRow("1110") << u"1110"_s << u"UPDATE Prospect SET ProsSponsored=0 WHERE MemberID = 12"_s
                          << QStringList{u"1110"_s, u"1010"_s} << false;
    // The digits 2 and 9 keep their flags and the two zeros clear bought and sponsored, so 1111
    // becomes 1100 and 1010 becomes 1000. The x is the fifth character and is not read.
    QTest::newRow("other digits keep, extra characters ignored")
        << u"2900x"_s << u"UPDATE Prospect SET ProsBuyed=0, ProsSponsored=0 WHERE MemberID = 12"_s
        << QStringList{u"1100"_s, u"1000"_s} << false;
    // No flag is to be cleared, so there is no statement to show or send. An UPDATE with nothing
    // to set would not be valid SQL. The prospects are still loaded.
    QTest::newRow("1111") << u"1111"_s << QString() << QStringList{u"1111"_s, u"1010"_s} << false;
    // Within the first four characters a non-digit is an error, unlike the trailing x above. Too
    // few characters are refused in the same way.
    QTest::newRow("01x1") << u"01x1"_s << QString() << QStringList{u"1111"_s, u"1010"_s} << true;
    QTest::newRow("three characters") << u"000"_s << QString() << QStringList{u"1111"_s, u"1010"_s} << true;
    QTest::newRow("empty") << QString() << QString() << QStringList{u"1111"_s, u"1010"_s} << true;
}

void tst_CohortdeskMembers::prospectActionReset()
{
    QFETCH(QString, actions);
    QFETCH(QString, statement);
    QFETCH(QStringList, flags);
    QFETCH(bool, refused);

    // The text is checked before anything happens: no request is sent, no message is shown, and
    // the flags stay as they were.
    if (refused) {
        QVERIFY_THROWS_EXCEPTION(EConvertError, Module().InitProspectAction(Member, actions));
        QVERIFY(FServer.Log().Entries().isEmpty());
        QVERIFY(FStation.Prompts().Records().isEmpty());
    } else {
        Module().InitProspectAction(Member, actions);
        QStringList sent;
        // The same statement must reach both the user's message and the server, so one expected
        // text serves for both. The load follows in either case.
        if (!statement.isEmpty())
            sent.append(u"ExecuteQry | PROSPECT | "_s + statement);
        sent.append(MemberProspects(Member));
        QCOMPARE(SqlSent(FServer.Log()), sent);
        QCOMPARE(FStation.Prompts().Texts(TPromptKind::Message),
                 statement.isEmpty() ? QStringList() : QStringList{statement});
        QCOMPARE(Column(*Module().FDMemTableProspect, u"ProsLastName"_s),
                 (QStringList{u"Bélanger"_s, u"Caron"_s}));
    }

    QStringList stored;
    QSqlQuery q = TSql::Exec(Db(), u"SELECT ProsContacted, ProsUninterested, ProsBuyed, ProsSponsored FROM "
                                   u"Prospect WHERE MemberID = 12 ORDER BY ProsLastName"_s);
    while (q.next()) {
        QString row;
        // The stored text is either True from the setup or 0 written by the reset, so anything
        // other than True counts as off.
        for (int i = 0; i < 4; ++i)
            row += q.value(i).toString() == u"True"_s ? u'1' : u'0';
        stored.append(row);
    }
    QCOMPARE(stored, flags);
    // Prospect 40 belongs to member 3 and must keep its words. The || joins the two texts in
    // SQLite, hence TrueTrue; a cleared flag would give a 0 in its place.
    QCOMPARE(
        Scalar(u"SELECT ProsContacted || ProsSponsored FROM Prospect WHERE ProspectID = 40"_s).toString(),
        u"TrueTrue"_s);
}

void tst_CohortdeskMembers::prospectEventDate_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused
    // Day first, because initTestCase() makes French the default locale: 17/12/2026 is the 17th of
    // December.
    QTest::newRow("user's form") << u"17/12/2026"_s << u"2026-12-17"_s;
    QTest::newRow("ISO form") << u"2026-03-05"_s << u"2026-03-05"_s;
    QTest::newRow("no such day") << u"31/02/2026"_s << QString();
    // Refused rather than completed, since a two-digit year could be taken for a year of another
    // century.
    QTest::newRow("two-digit year") << u"17/12/26"_s << QString();
    QTest::newRow("month first") << u"12/17/2026"_s << QString();
    QTest::newRow("words") << u"demain"_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void tst_CohortdeskMembers::prospectEventDate()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);

    // The date is read before the events are loaded, so a refusal sends nothing and the three
    // events of init() remain.
    if (stored.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(EConvertError, Module().AddNewProspectEvent(Member, 37, typed, u"Visite"_s));
        QVERIFY(FServer.Log().Entries().isEmpty());
        QCOMPARE(Scalar(u"SELECT COUNT(*) FROM ProspectEvent"_s).toInt(), 3);
        return;
    }
    // The apostrophe in the text travels as a value in the change set, so it must arrive
    // undoubled. Member 12 had two events, 70 and 71, and the reload must bring three.
    Module().AddNewProspectEvent(Member, 37, typed, u"Visite d'été"_s);

    QCOMPARE(SqlSent(FServer.Log()), (QStringList{MemberEvents(Member), MemberEvents(Member)}));
    const QList<TLoggedRequest> sent = FServer.Log().Entries(u"ApplyFDDatasetDelta"_s);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].ChangeSetTable, u"PROSPECTEVENT"_s);
    QSqlQuery q = TSql::Exec(
        Db(), u"SELECT ProspectID, MemberID, date(ProsEveDate) FROM ProspectEvent WHERE ProsEveText = ?"_s,
        {u"Visite d'été"_s});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 37);
    QCOMPARE(q.value(1).toInt(), Member);
    QCOMPARE(q.value(2).toString(), stored);
    // Reloaded: the member's events by date, the new one among them.
    QCOMPARE(Module().FDMemTableProspectEvent->RecordCount(), 3);
}

void tst_CohortdeskMembers::prospectCachesAreTheMembersOnes()
{
    Module().GetAllProspect(true);
    Module().GetAllProspectEvent(true);
    // The files for the whole club exist at this point, but the restore looks for the
    // single-member files only. Both tables must stay closed instead of showing other members'
    // rows as one member's.
    Module().InitMemTablesProspect();
    Module().InitMemTablesProspectEvent();
    QVERIFY(!Module().FDMemTableProspect->Active());
    QVERIFY(!Module().FDMemTableProspectEvent->Active());

    Module().GetProspect(Member, true);
    // Narrower than a load of all the member's events: only event 71 belongs to prospect 38, so
    // that single row is what the restore must give.
    Module().GetProspectEventByMemberIDAndProspectID(Member, 38, true);
    Module().InitMemTablesProspect();
    Module().InitMemTablesProspectEvent();
    // Number 38 comes before 37 because the rows keep the order of the load, by last name:
    // Bélanger, then Caron.
    QCOMPARE(Column(*Module().FDMemTableProspect, u"ProspectID"_s), (QStringList{u"38"_s, u"37"_s}));
    QCOMPARE(Column(*Module().FDMemTableProspectEvent, u"ProspectEventID"_s), QStringList{u"71"_s});
}

// --- Ticket distribution ----------------------------------------------------------------------

void tst_CohortdeskMembers::distributionLogLoadsAndApplies()
{
    TMemTable &log = *Module().FDMemTableDistributionList;
    Module().GetDistributionListYear(TDemoClub::FundRaising, true);
    QCOMPARE(log.RecordCount(), 10);
    log.Locate(u"DistID"_s, 2);
    log.Edit();
    log.FieldByName(u"Notes"_s)->SetAsString(u"Bloc rendu d'avance"_s);
    // Cancelling drops an edit that was never posted, so Notes is null again. The edit made after
    // it must be the only one in the change set.
    Module().CancelUpdateDistributionList();
    QVERIFY(log.Locate(u"DistID"_s, 2));
    QVERIFY(log.FieldByName(u"Notes"_s)->IsNull());
    log.Edit();
    log.FieldByName(u"Notes"_s)->SetAsString(u"Bloc remis à l'accueil"_s);
    Module().ApplyUpdateDistributionList();

    const QList<TLoggedRequest> sent = FServer.Log().Entries(u"ApplyFDDatasetDelta"_s);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].ChangeSetTable, u"DISTRIBUTIONLIST"_s);
    QCOMPARE(Scalar(u"SELECT Notes FROM DistributionList WHERE DistID = 2"_s).toString(),
             u"Bloc remis à l'accueil"_s);

    // Closing first ensures that the ten rows counted next come from the cache file. The single
    // load in the log confirms that the server was not asked again.
    log.Close();
    Module().InitMemTablesDistributionList();
    QCOMPARE(log.RecordCount(), 10);
    QCOMPARE(FServer.Log().Entries(u"GetFDDataset"_s).size(), 1);
}

void tst_CohortdeskMembers::PrepareDistribution(int aActive)
{
    QSqlDatabase db = Db();
    // The prices are given here once and then expected on each ticket, as 20 and 17.4, by Block()
    // and the test rows.
    TDemoClub::Insert(db, u"FundraisingList"_s,
                      {{u"FundRaisingID"_s, 7},
                       {u"FundRaisingName"_s, u"Gala d'hiver"_s},
                       {u"TicketPrize"_s, 20},
                       {u"TicketPrizeWoTaxes"_s, 17.4}});
    // Leaves members 1 to aActive active, and with 0 nobody. It has to run before the loads below,
    // since the distribution goes by the members as loaded.
    TSql::Exec(db, u"UPDATE Members SET Actif = 0 WHERE MemberID > ?"_s, {aActive});
    Module().GetFundRaising(false);
    Module().GetMembers(false);
    Module().GetDistributionListYear(u"Gala d'hiver"_s, false);
    FServer.Log().Clear();
}

// The log rows of Gala d'hiver on the server, as "type seller member from-to notes day".
QStringList tst_CohortdeskMembers::DistributionRows() const
{
    QStringList rows;
    // From and To are SQL keywords, so the column names need their quotes. The stored day is
    // compared with the local day on the server's side, which gives 1 for today.
    QSqlQuery q =
        TSql::Exec(Db(), u"SELECT Type, Vendeur, MemberID, \"From\", \"To\", Notes, date(DateDist) = "
                         u"date('now', 'localtime') FROM DistributionList WHERE FundRaisingName = "
                         u"'Gala d''hiver' ORDER BY \"From\""_s);
    // The values go in through one call, so a percent sign in a note is not taken for a
    // placeholder. Empty notes leave two spaces in the line, as in "101-110  today".
    while (q.next())
        rows.append(u"%1 %2 %3 %4-%5 %6 %7"_s.arg(q.value(0).toString(), q.value(1).toString(),
                                                  q.value(2).toString(), q.value(3).toString(),
                                                  q.value(4).toString(), q.value(5).toString(),
                                                  q.value(6).toInt() ? u"today"_s : u"another day"_s));
    return rows;
}

namespace {

// The tickets of Gala d'hiver on the server, as "number seller member price price".
QStringList Tickets(const QSqlDatabase &aDb)
{
    QStringList tickets;
    QSqlQuery q = TSql::Exec(aDb, u"SELECT BilletNo, Vendeur, MemberID, PrixAvecTx, PrixSansTx FROM Billets "
                                  u"WHERE FundRaisingName = 'Gala d''hiver' ORDER BY BilletNo"_s);
    while (q.next())
        tickets.append(u"%1 %2 %3 %4 %5"_s.arg(q.value(0).toString(), q.value(1).toString(),
                                               q.value(2).toString(), q.value(3).toString(),
                                               q.value(4).toString()));
    return tickets;
}

QStringList Block(int aFrom, int aTo, const QString &aSeller)
{
    QStringList tickets;
    // Both ends are included: 101 to 110 gives ten tickets. aSeller carries the seller's name and
    // member number together, as in "Amélie Tremblay 1".
    for (int n = aFrom; n <= aTo; ++n)
        tickets.append(u"%1 %2 20 17.4"_s.arg(n).arg(aSeller));
    return tickets;
}

} // namespace

void tst_CohortdeskMembers::generalDistributionHandsConsecutiveBlocks()
{
    PrepareDistribution(3);

    // Each member gets ten tickets, and the next block starts where the last one ended: 101, then
    // 101 + 10 = 111, then 121. The members are taken in the order of the load, by full name.
    QCOMPARE(Module().DistributionGeneral(u"Gala d'hiver"_s, 101, 10), 1);

    QStringList calls;
    for (const TLoggedRequest &call : FServer.Log().Entries(u"Distrib_AddTicket"_s))
        calls.append(u"%1 %2 %3 %4"_s.arg(call.Parameters.value(u"aSellerName"_s).toString())
                         .arg(call.Parameters.value(u"aStartingNumber"_s).toInt())
                         .arg(call.Parameters.value(u"aQtyPerMember"_s).toInt())
                         .arg(call.Parameters.value(u"fSansTx"_s).toDouble()));
    QCOMPARE(calls, (QStringList{u"Amélie Tremblay 101 10 17.4"_s, u"Bruno Gagnon 111 10 17.4"_s,
                                 u"Chantal Roy 121 10 17.4"_s}));
    QCOMPARE(Tickets(Db()), Block(101, 110, u"Amélie Tremblay 1"_s) + Block(111, 120, u"Bruno Gagnon 2"_s) +
                                Block(121, 130, u"Chantal Roy 3"_s));
    QCOMPARE(DistributionRows(), (QStringList{u"Distribution Amélie Tremblay 1 101-110  today"_s,
                                              u"Distribution Bruno Gagnon 2 111-120  today"_s,
                                              u"Distribution Chantal Roy 3 121-130  today"_s}));
    // The log rows of all three blocks go out in a single change set, not one request per member.
    const QList<TLoggedRequest> sent = FServer.Log().Entries(u"ApplyFDDatasetDelta"_s);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].ChangeSetTable, u"DISTRIBUTIONLIST"_s);
    QCOMPARE(sent[0].ChangeRows.size(), 3);
}

void tst_CohortdeskMembers::refusedBlockSendsOnlyTheBlocksCreated()
{
    PrepareDistribution(3);
    // Ticket 115 exists already: the server refuses the second member's block.
    AddTicket(u"Hugo Lavoie"_s, 115, {});

    QVERIFY_THROWS_EXCEPTION(Exception, Module().DistributionGeneral(u"Gala d'hiver"_s, 101, 10));

    // The distribution stops at the refusal: the second member's request is the last, and the
    // third member is never tried.
    QCOMPARE(FServer.Log().Entries(u"Distrib_AddTicket"_s).size(), 2);
    // The refused block 111 to 120 left no ticket behind, not even those below 115. The three
    // spaces after Hugo Lavoie are the empty member and the two empty prices.
    QCOMPARE(Tickets(Db()), Block(101, 110, u"Amélie Tremblay 1"_s) + QStringList{u"115 Hugo Lavoie   "_s});
    // The first block's tickets exist on the server, so its log row must be sent even though the
    // call ends in an exception. Without it those ten tickets would have no trace in the
    // distribution log.
    QCOMPARE(DistributionRows(), QStringList{u"Distribution Amélie Tremblay 1 101-110  today"_s});
    TMemTable &log = *Module().FDMemTableDistributionList;
    QCOMPARE(log.State(), TDataSetState::Browse);
    QCOMPARE(log.RecordCount(), 1);
    // Nothing is left to send twice.
    Module().ApplyUpdateDistributionList();
    QCOMPARE(DistributionRows().size(), 1);
}

void tst_CohortdeskMembers::generalDistributionWithoutMembers()
{
    PrepareDistribution(0);

    QCOMPARE(Module().DistributionGeneral(u"Gala d'hiver"_s, 1, 25), 1);

    QVERIFY(FServer.Log().Entries(u"Distrib_AddTicket"_s).isEmpty());
    // With nobody to serve, the log is still applied once, with an empty change set, and the call
    // answers 1 as usual.
    const QList<TLoggedRequest> sent = FServer.Log().Entries(u"ApplyFDDatasetDelta"_s);
    QCOMPARE(sent.size(), 1);
    QVERIFY(sent[0].ChangeRows.isEmpty());
    QVERIFY(Tickets(Db()).isEmpty());
}

void tst_CohortdeskMembers::addedBlockAndReturnedRange_data()
{
    QTest::addColumn<TCall>("move");
    QTest::addColumn<QStringList>("tickets");
    QTest::addColumn<QString>("row");

    // The last number is the first plus the quantity less one, so a single ticket is logged as
    // 500-500. Ticket 503, placed by the test, must stay as it is.
    QTest::newRow("added block") << TCall([](TCohortdesk &m) {
        QCOMPARE(m.AddNewDistribution(u"Gala d'hiver"_s, u"Bruno Gagnon"_s, u"Bloc de plus"_s, 500, 1), 1);
    }) << QStringList{u"500 Bruno Gagnon 2 20 17.4"_s, u"503 Chantal Roy 3 20 17.4"_s}
                                 << u"Ajout Bruno Gagnon 2 500-500 Bloc de plus today"_s;
    // A seller who is not a member is accepted, and both the tickets and the log row carry -1 as
    // the member number.
    QTest::newRow("added block, seller not a member")
        << TCall([](TCohortdesk &m) {
               m.AddNewDistribution(u"Gala d'hiver"_s, u"Zoé Nadeau"_s, QString(), 501, 2);
           })
        << QStringList{u"501 Zoé Nadeau -1 20 17.4"_s, u"502 Zoé Nadeau -1 20 17.4"_s,
                       u"503 Chantal Roy 3 20 17.4"_s}
        << u"Ajout Zoé Nadeau -1 501-502  today"_s;
    // A return deletes the seller's tickets in the range. Only 503 exists, and the missing 504 and
    // 505 do not stop it; the log keeps the range as it was given.
    QTest::newRow("returned range") << TCall([](TCohortdesk &m) {
        QCOMPARE(m.ReturnDistributionList(u"Gala d'hiver"_s, u"Chantal Roy"_s, 503, 505, u"Rendus"_s), 1);
    }) << QStringList() << u"Retour Chantal Roy 3 503-505 Rendus today"_s;
}

void tst_CohortdeskMembers::addedBlockAndReturnedRange()
{
    QFETCH(TCall, move);
    QFETCH(QStringList, tickets);
    QFETCH(QString, row);
    PrepareDistribution(3);
    AddTicket(u"Chantal Roy"_s, 503, {{u"MemberID"_s, 3}, {u"PrixAvecTx"_s, 20}, {u"PrixSansTx"_s, 17.4}});
    // Counted with ticket 503 already in place and over all fund raisings, so tickets of the
    // others would show if they were touched.
    const int demoTickets = Scalar(u"SELECT COUNT(*) FROM Billets"_s).toInt();

    move(Module());

    QCOMPARE(Tickets(Db()), tickets);
    QCOMPARE(DistributionRows(), QStringList{row});
    // The one taken off is ticket 503, already in the earlier count. One added ticket gives 2 - 1
    // = 1, two give 3 - 1 = 2, and the return gives 0 - 1 = -1.
    QCOMPARE(Scalar(u"SELECT COUNT(*) FROM Billets"_s).toInt() - demoTickets, tickets.size() - 1);
    QCOMPARE(FServer.Log().Entries(u"ApplyFDDatasetDelta"_s).size(), 1);
}

void tst_CohortdeskMembers::refusedAddedBlockLeavesNoRow()
{
    PrepareDistribution(3);
    // Lies inside the block 500 to 504 that is asked for next, so the server refuses it.
    AddTicket(u"Chantal Roy"_s, 503, {});

    QVERIFY_THROWS_EXCEPTION(
        Exception, Module().AddNewDistribution(u"Gala d'hiver"_s, u"Bruno Gagnon"_s, QString(), 500, 5));

    TMemTable &log = *Module().FDMemTableDistributionList;
    QCOMPARE(log.State(), TDataSetState::Browse);
    QCOMPARE(log.RecordCount(), 0);
    // No block was created, so there is nothing to log. This differs from a general distribution
    // that stops midway, where the blocks already created are still sent.
    QVERIFY(FServer.Log().Entries(u"ApplyFDDatasetDelta"_s).isEmpty());
    // The next movement sends its own row only.
    Module().AddNewDistribution(u"Gala d'hiver"_s, u"Bruno Gagnon"_s, QString(), 600, 1);
    QCOMPARE(DistributionRows(), QStringList{u"Ajout Bruno Gagnon 2 600-600  today"_s});
}

void tst_CohortdeskMembers::blocksNeedTheFundRaisingsLoaded_data()
{
    QTest::addColumn<TCall>("move");
    QTest::addColumn<bool>("loaded");         // the fund raisings loaded, Gala d'hiver no longer among them
    QTest::addColumn<QStringList>("tickets"); // empty: refused, nothing sent

    // One active member and two tickets make this a single block, 101 and 102.
    const TCall general = [](TCohortdesk &m) { m.DistributionGeneral(u"Gala d'hiver"_s, 101, 2); };
    const TCall added = [](TCohortdesk &m) {
        m.AddNewDistribution(u"Gala d'hiver"_s, u"Amélie Tremblay"_s, QString(), 500, 2);
    };
    // Without the loaded fund raisings the prices cannot be known, so the block is refused. An
    // open table that lacks the name is a different case, and the rows below expect it to go
    // through.
    QTest::newRow("general, not loaded") << general << false << QStringList();
    QTest::newRow("added block, not loaded") << added << false << QStringList();
    // A fund raising that the loaded table does not hold is handed out at 0 and 0.
    QTest::newRow("general, not among the loaded")
        << general << true << QStringList{u"101 Amélie Tremblay 1 0 0"_s, u"102 Amélie Tremblay 1 0 0"_s};
    QTest::newRow("added block, not among the loaded")
        << added << true << QStringList{u"500 Amélie Tremblay 1 0 0"_s, u"501 Amélie Tremblay 1 0 0"_s};
}

void tst_CohortdeskMembers::blocksNeedTheFundRaisingsLoaded()
{
    QFETCH(TCall, move);
    QFETCH(bool, loaded);
    QFETCH(QStringList, tickets);
    PrepareDistribution(1);
    if (loaded) {
        // Deleted on the server and then reloaded, so the module's table is open but has no row
        // for Gala d'hiver.
        TSql::Exec(Db(), u"DELETE FROM FundraisingList WHERE FundRaisingID = 7"_s);
        Module().GetFundRaising(false);
    } else {
        Module().FDMemTableFundRaising->Close();
    }
    // The reload just above has been logged, so the log is emptied again after
    // PrepareDistribution() already did so.
    FServer.Log().Clear();

    if (loaded) {
        move(Module());
    } else {
        // Written out instead of using the exception macro because the message itself is compared.
        // If nothing is thrown, QFAIL ends the test at once.
        try {
            move(Module());
            QFAIL("the block was handed out without its prices");
        } catch (const Exception &error) {
            QCOMPARE(error.Message(), u"Les prix des billets de « Gala d'hiver » sont inconnus : les levées "
                                      u"de fonds ne sont pas chargées. Aucun billet n'a été distribué."_s);
        }
        // The prices are looked up before the first request, so the message's statement that no
        // ticket was distributed holds on the server too.
        QVERIFY(FServer.Log().Entries().isEmpty());
        TMemTable &log = *Module().FDMemTableDistributionList;
        QCOMPARE(log.State(), TDataSetState::Browse);
        // No unsent change may stay in the log table, or the next movement would send a row for a
        // block that was never created.
        QCOMPARE(log.ChangeCount(), 0);
    }
    QCOMPARE(Tickets(Db()), tickets);
    QCOMPARE(DistributionRows().size(), tickets.isEmpty() ? 0 : 1);
}

// Runs on a core application without a window system, the module's messages being answered by the
// station's scripted prompts. The moc include that follows is needed because the Q_OBJECT class is
// declared in a source file.
QTEST_GUILESS_MAIN(tst_CohortdeskMembers)
#include "tst_CohortdeskMembers.moc"
