// The club data module's stub receptions, payment receptions and deposits, club seasons,
// event types and calendar, and attendance, against the local club test server: the
// requests the server received (SQL texts byte-exact, change sets), the rows it holds
// afterwards, the module's tables and the cached table files.

#include "core/clubdata/uCohortdesk.h"
#include "core/settings/BuildProfile.h"
#include "core/settings/uINIOperation.h"
#include "platform/Exception.h"
#include "platform/memtable/TMemTable.h"
#include "tests/support/TClubDataStation.h"
#include "testserver/TDemoClub.h"
#include "testserver/TRequestLog.h"
#include "testserver/TSql.h"

#include <QDateTime>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

using TCall = std::function<void(TCohortdesk &, TMemTable &)>;
using TDelete = std::function<QString(TCohortdesk &)>;
// QTest keeps its data columns as QVariants and matches each streamed value to its column by exact
// type, so both callables are declared as metatypes. A bare lambda has a type of its own, which is
// why the rows wrap it in TCall(...) or TDelete(...), or pass it through a helper that takes a
// TCall.
Q_DECLARE_METATYPE(TCall)
Q_DECLARE_METATYPE(TDelete)

namespace {

// A fund raising and a season whose names need quoting.
const QString Ete = u"L'été"_s;
// The SQL literal of Ete: quotes around it and the inner apostrophe doubled. It is written out by
// hand instead of being computed, so a quoting mistake in the module cannot repeat itself in the
// expected text.
const QString EteQuoted = u"'L''été'"_s;
const QString Season = u"Saison d'essai"_s;
const QString SeasonQuoted = u"'Saison d''essai'"_s;

// A date counted from today, in the text form the rows are stored in. If today is 2026-03-10,
// Day(-31, 14) gives 2026-02-07T14:00:00. Counting from today keeps past activities past and
// future ones future on whatever day the tests run; the attendance query compares with the current
// date.
QString Day(int aDaysFromToday, int aHour = 0)
{
    return QDateTime(QDate::currentDate().addDays(aDaysFromToday), QTime(aHour, 0))
        .toString(u"yyyy-MM-ddTHH:mm:ss"_s);
}

// The log as one line per request, an operation, a table and its SQL or row changes. The tests
// compare whole lists, so an extra request, a missing one or another order fails as surely as a
// wrong text.
QStringList Requests(const TRequestLog &aLog)
{
    return TClubDataStation::Requests(aLog, true);
}

// Built from EteQuoted during static initialisation. Constants of one source file are initialised
// in the order they are written, so this one and those after it must stay below the quoted names
// they use.
const QString StubsOfEte =
    u"GetFDDataset StubReception | SELECT * FROM StubReception WHERE FundRaisingName = "_s + EteQuoted;
const QString PaymentsOfEte =
    u"GetFDDataset PaymentReception | SELECT * FROM PaymentReception WHERE FundRaisingName = "_s + EteQuoted;
const QString DepositsOfEte =
    u"GetFDDataset Deposit | SELECT * FROM Deposit WHERE FundRaisingName = "_s + EteQuoted;
// Unlike its neighbours, this holds the SQL alone; the rows that use it put the operation and
// table in front.
const QString SeasonCalendar =
    u"SELECT * FROM Calendar WHERE ClubSeason = "_s + SeasonQuoted + u" ORDER BY CalDate ASC"_s;
const QString AllConfirmations =
    u"GetFDDataset AttendanceConfirmation | SELECT * FROM AttendanceConfirmation"_s;
const QString AllSheets = u"GetFDDataset AttendanceSheetList | SELECT * FROM AttendanceSheetList"_s;

// The per-member attendance text, piece by piece as the club's other stations build it.
QString PerMemberAttendance(const QString &aMemberID, const QString &aQuotedSeason)
{
    // The member condition stands in the ON part of the join, so an activity the member missed is
    // still listed, with a NULL PLID and IsPresent 0. The flag condition stands in the WHERE part,
    // so an activity without an event type drops out: its T3 columns are NULL and neither
    // comparison holds.
    return u"SELECT T1.CalID, T1.CalTitle, T1.CalDate, T1.CalType, T1.CalFrom, T3.IsAccountable, "
           u"T3.IsBuyoutable, T2.PLID, T2.PLCalID, T2.PLMemberID, T2.PLCalName, "
           u"CAST(CASE WHEN T2.PLID IS NULL THEN 0 ELSE 1 END AS BIT) AS IsPresent "
           u"FROM Calendar T1 LEFT JOIN EventType T3 ON T1.EventTypeID = T3.EventTypeID "
           u"LEFT JOIN AttendanceSheetList T2 ON T1.CalID = T2.PLCalID AND T2.PLMemberID = "_s +
           aMemberID + u" "_s + u"WHERE T1.ClubSeason = "_s + aQuotedSeason + u" "_s +
           u"AND (T3.IsAccountable = 1 OR T3.IsBuyoutable = 1) "_s + u"AND T1.CalDate <= date('now') "_s +
           u"ORDER BY T1.CalDate"_s;
}

} // namespace

// Each test calls the module and then looks at three places that must agree: the server's request
// log, the server's database read directly, and the module's own tables with their cache files.
class tst_CohortdeskCalendar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // QTest runs init and cleanup around every data row as well as every plain test, so each row
    // starts from newly arranged records and may change them freely.
    void init();
    void cleanup();

    // QTest pairs a slot ending in _data with the test of the same name and runs that test once
    // for each row it adds, so the two must be renamed together.
    void operationsSendTheirRequests_data();
    void operationsSendTheirRequests();
    void tablesFollowTheirPatterns_data();
    void tablesFollowTheirPatterns();
    void newStubReceptionIsTheCurrentRow();
    void stubReceptionChangeDatesItToday();
    void stubReceptionDeletionBySeller();
    void paymentReceptionStoresEmptyTextAsNull();
    void paymentReceptionChangeKeepsMemberSellerAndDate();
    void depositSendsEveryPendingChange();
    void closedTableSendsNothing_data();
    void closedTableSendsNothing();
    void invalidDateIsRefusedBeforeAnythingIsSent_data();
    void invalidDateIsRefusedBeforeAnythingIsSent();
    void deletesByKey_data();
    void deletesByKey();
    void newSeasonAndActivityAreLeftForTheCaller();
    void calendarJoinsTheEventTypes();
    void eventTypeIsGivenOnTheServer();
    void attendanceSheetIsReplaced_data();
    void attendanceSheetIsReplaced();
    void memberAttendanceListsPastAccountableActivities();
    void confirmationsPerActivity();
    void attendanceSheetPerActivity();
    void memberConfirmationIsSentAndReloaded();
    void doorBuildOperations_data();
    void doorBuildOperations();

private:
    TCohortdesk &Module() { return FStation.Module(); }
    TLocalClubServer &Server() { return FStation.Server(); }
    // Reads the server's database directly and not through the module, so a check made with it
    // adds nothing to the request log and cannot be misled by what the module holds in memory.
    QVariant Scalar(const QString &aSql) { return TSql::Scalar(Server().Database(u"demo"_s), aSql); }
    QStringList ScalarColumn(const QString &aSql);
    void Insert(const QString &aTable, const QVariantMap &aRow)
    {
        // The records go straight into the database the server works on, so arranging them leaves
        // no trace in the request log.
        QSqlDatabase db = Server().Database(u"demo"_s);
        TDemoClub::Insert(db, aTable, aRow);
    }
    void ArrangeRecords();

    // One station serves the whole run: started once in initTestCase, then begun and ended around
    // each test. Anything a test changes outside it, such as the current club year, has to be set
    // again in init.
    TClubDataStation FStation;
};

void tst_CohortdeskCalendar::initTestCase()
{
    FStation.Start();
}

void tst_CohortdeskCalendar::init()
{
    // Begin comes first because the records are inserted into the database of the station it
    // prepares.
    FStation.Begin();
    ArrangeRecords();
    // Set for every row because the per-member attendance takes its season from this shared value
    // and not from an argument, and one row below changes it to 2024-2025.
    uINIOperation::CurrentClubYear = Season;
}

void tst_CohortdeskCalendar::cleanup()
{
    FStation.End();
}

QStringList tst_CohortdeskCalendar::ScalarColumn(const QString &aSql)
{
    // Gives the first column of every row, and an empty list when there is no row. NULL comes back
    // as the text NULL, so it can be told from an empty string. In SQL, joining anything to NULL
    // with || gives NULL, so one NULL column turns a whole joined line into NULL unless the query
    // wraps it in COALESCE.
    QStringList values;
    QSqlQuery query = TSql::Exec(Server().Database(u"demo"_s), aSql);
    while (query.next())
        values.append(query.value(0).isNull() ? u"NULL"_s : query.value(0).toString());
    return values;
}

// Two stub receptions, a payment and a deposit of L'été; a season with activities of every
// kind of event type, past and to come; attendance sheets and confirmations.
void tst_CohortdeskCalendar::ArrangeRecords()
{
    // The two rows of L'été have different sellers, since the deletion looks a row up by its
    // seller. This one has every field filled, so a change to it shows what was replaced and what
    // was kept.
    Insert(u"StubReception"_s, {{u"StubID"_s, 5},
                                {u"FundRaisingName"_s, Ete},
                                {u"DateStub"_s, Day(-31, 14)},
                                {u"MemberID"_s, 3},
                                {u"Vendeur"_s, u"Chantal Roy"_s},
                                {u"StubQuantity"_s, 4},
                                {u"Stub"_s, u"41-44"_s},
                                {u"Notes"_s, u"Premier"_s}});
    Insert(u"StubReception"_s, {{u"StubID"_s, 9},
                                {u"FundRaisingName"_s, Ete},
                                {u"DateStub"_s, Day(-3, 10)},
                                {u"MemberID"_s, 4},
                                {u"Vendeur"_s, u"Denis Côté"_s},
                                {u"StubQuantity"_s, 2}});
    // The same seller under another fund raising. It must survive a deletion by seller in L'été,
    // and it must not be counted when L'été is loaded. Its number, 12, is the highest, so a new
    // reception has to get a larger one. It has no date, so COUNT(DateStub) gives 2 where COUNT(*)
    // gives 3.
    Insert(u"StubReception"_s, {{u"StubID"_s, 12},
                                {u"FundRaisingName"_s, TDemoClub::FundRaising},
                                {u"MemberID"_s, 3},
                                {u"Vendeur"_s, u"Chantal Roy"_s}});
    // The amount is all cash, so the total of 100 can be kept while its split changes; the
    // modification test moves it to 60 cash and 40 by check.
    Insert(u"PaymentReception"_s, {{u"PaimentReceptionID"_s, 3},
                                   {u"FundRaisingName"_s, Ete},
                                   {u"PaimentDate"_s, Day(-10, 16)},
                                   {u"MemberID"_s, 3},
                                   {u"Vendeur"_s, u"Chantal Roy"_s},
                                   {u"AmountCash"_s, 100},
                                   {u"AmountCheck"_s, 0},
                                   {u"AmountTPV"_s, 0},
                                   {u"AmountDirect"_s, 0},
                                   {u"AmountPaypal"_s, 0},
                                   {u"AmountAutres"_s, 0},
                                   {u"AmountTotal"_s, 100},
                                   {u"Notes"_s, u"Avant"_s},
                                   {u"TicketsPaid"_s, u"41-42"_s}});
    // The only deposit. The deposit test edits its note without sending it, to see whether the
    // next operation takes that pending change along.
    Insert(u"Deposit"_s, {{u"DepositID"_s, 2},
                          {u"FundRaisingName"_s, Ete},
                          {u"Date"_s, Day(-9)},
                          {u"Argent"_s, 100},
                          {u"Check"_s, 0},
                          {u"TPV"_s, 0},
                          {u"Direct"_s, 0},
                          {u"Paypal"_s, 0},
                          {u"Autres"_s, 0},
                          {u"Total"_s, 100},
                          {u"Notes"_s, u"Dépôt 1"_s}});
    // The demo club brings two seasons of its own, so a full load gives three.
    Insert(u"ClubSeasonList"_s, {{u"ClubSeasonID"_s, 3}, {u"ClubSeasonName"_s, Season}});
    // The flags as the club server's queries compare them (= 1).
    const auto eventType = [&](int aID, const QString &aName, int bAccountable, int bBuyoutable) {
        // The numbers start at 10, away from the three event types the demo club already holds; a
        // full load therefore gives six.
        Insert(u"EventType"_s, {{u"EventTypeID"_s, aID},
                                {u"EventTypeName"_s, aName},
                                {u"IsAccountable"_s, bAccountable},
                                {u"IsBuyoutable"_s, bBuyoutable}});
    };
    // One type for each way through the attendance filter: accountable only, buyoutable only, and
    // neither. The first two must be listed, the third must not.
    eventType(10, u"Assemblée"_s, 1, 0);
    eventType(11, u"Rachat"_s, 0, 1);
    eventType(12, u"Libre"_s, 0, 0);
    // The event type is a QVariant so that an activity can have none at all: an empty QVariant is
    // stored as NULL.
    const auto activity = [&](int aCalID, const QString &aSeason, int aDays, const QVariant &aEventType,
                              const QString &aTitle) {
        Insert(u"Calendar"_s, {{u"CalID"_s, aCalID},
                               {u"ClubSeason"_s, aSeason},
                               {u"CalDate"_s, Day(aDays, 19)},
                               {u"CalFrom"_s, u"19:00"_s},
                               {u"EventTypeID"_s, aEventType},
                               {u"CalTitle"_s, aTitle}});
    };
    // Only 42 and 43 belong in a member's attendance for the season. 44 has a type with neither
    // flag, 45 is still to come, 46 has no type and 47 is of another season. By date the season's
    // activities run 43, 44, 42, 46, 45, which is not their numeric order, so a missing ORDER BY
    // shows.
    activity(42, Season, -20, 10, u"Assemblée générale"_s);
    activity(43, Season, -40, 11, u"Souper de rachat"_s);
    activity(44, Season, -30, 12, u"Pique-nique"_s);
    activity(45, Season, 20, 10, u"Assemblée d'hiver"_s);
    activity(46, Season, -10, QVariant(), u"Corvée"_s);
    activity(47, u"2024-2025"_s, -400, 10, u"Assemblée 2024"_s);
    // The PLID is given explicitly so that the tests can tell by number which sheet line was
    // joined, kept or deleted.
    const auto present = [&](int aPLID, int aCalID, const QString &aName, int aMemberID) {
        Insert(u"AttendanceSheetList"_s, {{u"PLID"_s, aPLID},
                                          {u"PLCalID"_s, aCalID},
                                          {u"PLCalName"_s, aName},
                                          {u"PLMemberID"_s, aMemberID}});
    };
    // Member 7 attended 42 and 43, member 8 attended 42 and 47. Member 8 thus has one activity
    // attended and one missed within the season, plus one attended outside it.
    present(1, 42, u"Assemblée générale"_s, 7);
    present(2, 42, u"Assemblée générale"_s, 8);
    present(3, 43, u"Souper de rachat"_s, 7);
    present(4, 47, u"Assemblée 2024"_s, 8);
    const auto confirmed = [&](int aID, int aCalID, int aMemberID, const QString &aMemberName) {
        Insert(u"AttendanceConfirmation"_s, {{u"AttConfID"_s, aID},
                                             {u"AttConfCalID"_s, aCalID},
                                             {u"AttConfMemberID"_s, aMemberID},
                                             {u"AttConfMemberName"_s, aMemberName},
                                             {u"AttConfWillPresent"_s, 1}});
    };
    // Three different cases for the list of activity 42: member 1 confirmed it, member 2 confirmed
    // only activity 43, and member 11 confirmed it but must still be left out, which only the
    // condition on active members can do.
    confirmed(1, 42, 1, u"Amélie Tremblay"_s);
    confirmed(2, 43, 2, u"Bruno Gagnon"_s);
    confirmed(3, 42, 11, u"Karine Ouellet"_s);
}

void tst_CohortdeskCalendar::operationsSendTheirRequests_data()
{
    // The columns must be streamed in the order they are added here; the row helper keeps that
    // order in one place.
    QTest::addColumn<TCall>("call");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("cacheFiles");
    QTest::addColumn<QString>("table"); // left open; empty: the caller's

    // Taking the call as a TCall converts each lambda on the way in, so the rows can pass plain
    // lambdas and the streamed type still matches the column.
    const auto row = [](const char *aName, TCall aCall, const QStringList &aRequests,
                        const QStringList &aCache, const QString &aTable) {
        QTest::newRow(aName) << aCall << aRequests << aCache << aTable;
    };
    // The lambdas run after this function has returned, so those that need this date capture it by
    // value; a reference would dangle.
    const QDateTime when(QDate(2026, 11, 20), QTime(15, 30, 45));

    row(
        "GetStubReception", [](TCohortdesk &m, TMemTable &) { m.GetStubReception(Ete, true); }, {StubsOfEte},
        {u"StubReception.mtb"_s}, u"FDMemTableStubReception"_s);
    row(
        "GetPaymentReception", [](TCohortdesk &m, TMemTable &) { m.GetPaymentReception(Ete, true); },
        {PaymentsOfEte}, {u"PaymentReception.mtb"_s}, u"FDMemTablePaymentReception"_s);
    // The variant for the caller's table sends the same query but leaves the module as it was: no
    // cache file is written and no table of the module is opened, hence the empty list and the
    // empty name.
    row(
        "GetPaymentReceptionTempMemTable",
        [](TCohortdesk &m, TMemTable &t) { m.GetPaymentReceptionTempMemTable(Ete, t); }, {PaymentsOfEte}, {},
        QString());
    row(
        "GetDeposit", [](TCohortdesk &m, TMemTable &) { m.GetDeposit(Ete, true); }, {DepositsOfEte},
        {u"Deposit.mtb"_s}, u"FDMemTableDeposit"_s);
    // Server table, cache file and module table do not share one name here: ClubSeasonList is kept
    // in ClubSeason.mtb and FDMemTableClubSeason.
    row(
        "GetClubSeason", [](TCohortdesk &m, TMemTable &) { m.GetClubSeason(true); },
        {u"GetFDDataset ClubSeasonList | SELECT * FROM ClubSeasonList"_s}, {u"ClubSeason.mtb"_s},
        u"FDMemTableClubSeason"_s);
    row(
        "GetEventType", [](TCohortdesk &m, TMemTable &) { m.GetEventType(true); },
        {u"GetFDDataset EventType | SELECT * FROM EventType ORDER BY EventTypeID ASC"_s},
        {u"EventType.mtb"_s}, u"FDMemTableEventType"_s);
    // With the build profile in force at the start of a test, the calendar is joined to the event
    // types. The LEFT JOIN keeps activities that have no type.
    row(
        "GetCalendar", [](TCohortdesk &m, TMemTable &) { m.GetCalendar(Season, true); },
        {u"GetFDDataset Calendar | SELECT Calendar.*, EventType.EventTypeName, EventType.EventTypeColor, "
         u"EventType.EventTypeIcon, EventType.IsAccountable, EventType.IsBuyoutable, EventType.EtWeight, "
         u"EventType.Displayed FROM Calendar LEFT JOIN EventType ON Calendar.EventTypeID = "
         u"EventType.EventTypeID "
         u"WHERE ClubSeason = "_s +
         SeasonQuoted + u" ORDER BY CalDate ASC"_s},
        {u"Calendar.mtb"_s}, u"FDMemTableCalendar"_s);
    row(
        "GetCalendar of the statistics and draw programs",
        [](TCohortdesk &m, TMemTable &) {
            // The profile is switched inside the call, after init has run. Under Lite the same
            // method sends the plain calendar query without the event types, but fills the same
            // table and file.
            SetBuildProfile(TBuildProfile::Lite);
            m.GetCalendar(Season, true);
        },
        {u"GetFDDataset Calendar | "_s + SeasonCalendar}, {u"Calendar.mtb"_s}, u"FDMemTableCalendar"_s);
    // The calendar for the caller's table goes without the join even under the default profile, so
    // its rows carry no event type columns.
    row(
        "GetCalendarTempMemTable", [](TCohortdesk &m, TMemTable &t) { m.GetCalendarTempMemTable(Season, t); },
        {u"GetFDDataset Calendar | "_s + SeasonCalendar}, {}, QString());
    row(
        "GetAttConf", [](TCohortdesk &m, TMemTable &) { m.GetAttConf(true); }, {AllConfirmations},
        {u"AttendanceConfirmation.mtb"_s}, u"FDMemTableAttendanceConfirmation"_s);
    row(
        "GetAttSheetList", [](TCohortdesk &m, TMemTable &) { m.GetAttSheetList(true); }, {AllSheets},
        {u"AttendanceSheetList.mtb"_s}, u"FDMemTableAttendanceSheetList"_s);
    // The activity number goes into the text unquoted. Its condition is applied after the join, so
    // a member whose only confirmations are for other activities is dropped.
    row(
        "GetAttConfPerActivity", [](TCohortdesk &m, TMemTable &t) { m.GetAttConfPerActivity(42, t); },
        {u"GetFDDataset AttendanceConfirmation | SELECT Members.NomComplet, AttendanceConfirmation.* "
         u"FROM Members LEFT JOIN AttendanceConfirmation "
         u"ON Members.MemberID = AttendanceConfirmation.AttConfMemberID WHERE Members.Actif = 1 AND (AttConfCalID IS NULL OR AttConfCalID = 42)"_s},
        {}, QString());
    // Here the sheet is narrowed to the activity in a subquery before the join. Active members who
    // were not present therefore stay in the list with NULL sheet columns, and those marked for
    // another activity only are not lost.
    row(
        "GetAttSheetListPerActivity",
        [](TCohortdesk &m, TMemTable &t) { m.GetAttSheetListPerActivity(42, t); },
        {u"GetFDDataset AttendanceSheetList | SELECT T1.MemberID, T1.NomComplet, T1.Employeur, T2.* "
         u"FROM Members T1 LEFT JOIN (SELECT * FROM AttendanceSheetList WHERE PLCalID = 42) T2 "
         u"ON T1.MemberID = T2.PLMemberID WHERE T1.Actif ORDER BY T1.NomComplet"_s},
        {}, QString());
    row(
        "GetAttSheetListPerMembers",
        [](TCohortdesk &m, TMemTable &t) {
            // Changed just before the call: the expected text must then name 2024-2025, which
            // shows that the season is read when the operation runs.
            uINIOperation::CurrentClubYear = u"2024-2025"_s;
            m.GetAttSheetListPerMembers(7, t);
        },
        {u"GetFDDataset AttendanceSheetList | "_s + PerMemberAttendance(u"7"_s, u"'2024-2025'"_s)}, {},
        QString());
    // Uses the season that init sets, so the apostrophe in its name has to arrive doubled in the
    // text.
    row(
        "GetAttSheetListPerMembers with a quote",
        [](TCohortdesk &m, TMemTable &t) { m.GetAttSheetListPerMembers(8, t); },
        {u"GetFDDataset AttendanceSheetList | "_s + PerMemberAttendance(u"8"_s, SeasonQuoted)}, {},
        QString());
    // The operation loads the table itself, sends the new row and loads again, which makes three
    // requests from one call. The second load brings the row back as the server stored it.
    row(
        "AddNewStubReception",
        [when](TCohortdesk &m, TMemTable &) {
            m.AddNewStubReception(5, Ete, u"Élise Bouchard"_s, u"Reçus"_s, u"45-48"_s, 4, when);
        },
        {StubsOfEte, u"ApplyFDDatasetDelta STUBRECEPTION | Inserted"_s, StubsOfEte}, {u"StubReception.mtb"_s},
        u"FDMemTableStubReception"_s);
    row(
        "ModificationStubReception",
        [](TCohortdesk &m, TMemTable &) {
            // The change works on the current row of a table that is already open, so the caller
            // loads it. The first request in the list comes from this line and only the other two
            // from the modification.
            m.GetStubReception(Ete, false);
            m.ModificationStubReception(5, Ete, u"Élise Bouchard"_s, u"Revus"_s, u"45-47"_s, 3);
        },
        {StubsOfEte, u"ApplyFDDatasetDelta STUBRECEPTION | Modified"_s, StubsOfEte}, {u"StubReception.mtb"_s},
        u"FDMemTableStubReception"_s);
    // The row is looked for by seller among those loaded for the fund raising; nothing is deleted
    // by a direct SQL command.
    row(
        "DeleteStubReception",
        [](TCohortdesk &m, TMemTable &) { m.DeleteStubReception(Ete, u"Denis Côté"_s); },
        {StubsOfEte, u"ApplyFDDatasetDelta STUBRECEPTION | Deleted"_s, StubsOfEte}, {u"StubReception.mtb"_s},
        u"FDMemTableStubReception"_s);
    row(
        "AddNewPaymentReception",
        [when](TCohortdesk &m, TMemTable &) {
            // The amounts stand in the order cash, check, TPV, direct, Paypal, others and then the
            // total. A swapped pair would still compile, since all of them are plain numbers.
            m.AddNewPaymentReception(4, u"Denis Côté"_s, Ete, u"Comptant"_s, u"51-52"_s, 200, 0, 0, 0, 0, 0,
                                     200, when);
        },
        {PaymentsOfEte, u"ApplyFDDatasetDelta PAYMENTRECEPTION | Inserted"_s, PaymentsOfEte},
        {u"PaymentReception.mtb"_s}, u"FDMemTablePaymentReception"_s);
    row(
        "ModificationPaymentReception",
        [when](TCohortdesk &m, TMemTable &) {
            // As with the stub receptions, the modification needs a loaded table, and the first
            // request belongs to this line.
            m.GetPaymentReception(Ete, false);
            m.ModificationPaymentReception(3, u"Chantal Roy"_s, Ete, u"Revu"_s, u"41-43"_s, 150, 0, 0, 0, 0,
                                           0, 150, when);
        },
        {PaymentsOfEte, u"ApplyFDDatasetDelta PAYMENTRECEPTION | Modified"_s, PaymentsOfEte},
        {u"PaymentReception.mtb"_s}, u"FDMemTablePaymentReception"_s);
    row(
        "AddNewDeposit",
        [when](TCohortdesk &m, TMemTable &) {
            // Unlike the new payment, a new deposit does not load its table first; without this
            // line the call throws.
            m.GetDeposit(Ete, false);
            m.AddNewDeposit(Ete, u"Dépôt 2"_s, 200, 0, 0, 0, 0, 0, 200, when);
        },
        {DepositsOfEte, u"ApplyFDDatasetDelta DEPOSIT | Inserted"_s, DepositsOfEte}, {u"Deposit.mtb"_s},
        u"FDMemTableDeposit"_s);
    // Only the load is sent. The new row is left pending in the table, and nothing about it
    // reaches the server until the caller applies it.
    row(
        "AddNewClubSeason", [](TCohortdesk &m, TMemTable &) { m.AddNewClubSeason(u"2026-2027"_s); },
        {u"GetFDDataset ClubSeasonList | SELECT * FROM ClubSeasonList"_s}, {u"ClubSeason.mtb"_s},
        u"FDMemTableClubSeason"_s);
    row(
        "AddActivityCalendar", [](TCohortdesk &m, TMemTable &) { m.AddActivityCalendar(Season); },
        {u"GetFDDataset Calendar | SELECT Calendar.*, EventType.EventTypeName, EventType.EventTypeColor, "
         u"EventType.EventTypeIcon, EventType.IsAccountable, EventType.IsBuyoutable, EventType.EtWeight, "
         u"EventType.Displayed FROM Calendar LEFT JOIN EventType ON Calendar.EventTypeID = "
         u"EventType.EventTypeID "
         u"WHERE ClubSeason = "_s +
         SeasonQuoted + u" ORDER BY CalDate ASC"_s},
        {u"Calendar.mtb"_s}, u"FDMemTableCalendar"_s);
    // The three steps again: the confirmations are loaded, the new one is sent and the table is
    // reloaded.
    row(
        "AddMemberAttConf",
        [](TCohortdesk &m, TMemTable &) {
            m.AddMemberAttConf(43, 5, u"Souper de rachat"_s, u"Élise Bouchard"_s, u"Malade"_s);
        },
        {AllConfirmations, u"ApplyFDDatasetDelta ATTENDANCECONFIRMATION | Inserted"_s, AllConfirmations},
        {u"AttendanceConfirmation.mtb"_s}, u"FDMemTableAttendanceConfirmation"_s);
    // The old sheet is deleted on the server before the table is loaded, so the loaded rows no
    // longer hold it and the three members go in as plain insertions. There is no reload after the
    // send.
    row(
        "AddAttendanceSheetList",
        [](TCohortdesk &m, TMemTable &) {
            m.AddAttendanceSheetList(42, u"Assemblée générale"_s, {u"12"_s, u"15"_s, u"31"_s});
        },
        {u"ExecuteQry AttendanceSheetList | DELETE FROM AttendanceSheetList WHERE PLCalID = 42"_s, AllSheets,
         u"ApplyFDDatasetDelta ATTENDANCESHEETLIST | Inserted, Inserted, Inserted"_s},
        {u"AttendanceSheetList.mtb"_s}, u"FDMemTableAttendanceSheetList"_s);
    // An empty list still clears the sheet. The change set is sent even though it has no rows, so
    // the expected line ends right after the separator.
    row(
        "AddAttendanceSheetList of nobody",
        [](TCohortdesk &m, TMemTable &) { m.AddAttendanceSheetList(42, u"Assemblée générale"_s, {}); },
        {u"ExecuteQry AttendanceSheetList | DELETE FROM AttendanceSheetList WHERE PLCalID = 42"_s, AllSheets,
         u"ApplyFDDatasetDelta ATTENDANCESHEETLIST | "_s},
        {u"AttendanceSheetList.mtb"_s}, u"FDMemTableAttendanceSheetList"_s);
}

void tst_CohortdeskCalendar::operationsSendTheirRequests()
{
    QFETCH(TCall, call);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, cacheFiles);
    QFETCH(QString, table);
    // Handed to every call, though only the operations that fill a table of the caller's use it.
    TMemTable callers;

    call(Module(), callers);

    // Checked first, because the checks below read the same log entry by entry and tell little
    // once the list itself is wrong.
    QCOMPARE(Requests(Server().Log()), requests);
    // The request lines do not show the stream format, so it is checked on each load apart.
    for (const TLoggedRequest &load : Server().Log().Entries(u"GetFDDataset"_s))
        QCOMPARE(load.Parameters.value(u"StreamFormat"_s).toString(), u"FireDAC-JSON"_s);
    // A refused request is logged like any other, and the comparison of texts would pass; the
    // status shows that the server accepted it.
    for (const TLoggedRequest &sent : Server().Log().Entries())
        QVERIFY2(sent.Status >= 200 && sent.Status < 300, qPrintable(sent.Path));
    QCOMPARE(FStation.CacheFiles(), cacheFiles);
    // Exactly the named table is open, so an operation that opened a second one on the side fails
    // here.
    QCOMPARE(FStation.OpenTables(), table.isEmpty() ? QStringList() : QStringList{table});
    // When no module table is named, the result must have gone into the caller's table.
    QVERIFY(!table.isEmpty() || callers.Active());
}

void tst_CohortdeskCalendar::tablesFollowTheirPatterns_data()
{
    // Four callables for each table, so that a single test body can put every table through the
    // same steps.
    QTest::addColumn<TCall>("load");
    QTest::addColumn<TCall>("apply");
    QTest::addColumn<TCall>("cancel");
    QTest::addColumn<TCall>("restore");
    QTest::addColumn<QString>("applyName");
    QTest::addColumn<QString>("table");
    // The count is for the arranged records together with what the demo club already holds, so a
    // record added in ArrangeRecords may change several of these numbers.
    QTest::addColumn<int>("rows");

    // Two rows, 5 and 9; number 12 is of another fund raising.
    QTest::newRow("stub receptions")
        << TCall([](TCohortdesk &m, TMemTable &) { m.GetStubReception(Ete, true); })
        << TCall([](TCohortdesk &m, TMemTable &) { m.ApplyUpdateStubReception(); })
        << TCall([](TCohortdesk &m, TMemTable &) { m.CancelUpdateStubReception(); })
        << TCall([](TCohortdesk &m, TMemTable &) { m.InitMemTablesStubReception(); }) << u"STUBRECEPTION"_s
        << u"FDMemTableStubReception"_s << 2;
    QTest::newRow("payment receptions")
        << TCall([](TCohortdesk &m, TMemTable &) { m.GetPaymentReception(Ete, true); })
        << TCall([](TCohortdesk &m, TMemTable &) { m.ApplyUpdatePaymentReception(); })
        << TCall([](TCohortdesk &m, TMemTable &) { m.CancelUpdatePaymentReception(); })
        << TCall([](TCohortdesk &m, TMemTable &) { m.InitMemTablesPaymentReception(); })
        << u"PAYMENTRECEPTION"_s << u"FDMemTablePaymentReception"_s << 1;
    QTest::newRow("deposits") << TCall([](TCohortdesk &m, TMemTable &) { m.GetDeposit(Ete, true); })
                              << TCall([](TCohortdesk &m, TMemTable &) { m.ApplyUpdateDeposit(); })
                              << TCall([](TCohortdesk &m, TMemTable &) { m.CancelUpdateDeposit(); })
                              << TCall([](TCohortdesk &m, TMemTable &) { m.InitMemTablesDeposit(); })
                              << u"DEPOSIT"_s << u"FDMemTableDeposit"_s << 1;
    // The change set names the server table, CLUBSEASONLIST, while the module table is
    // FDMemTableClubSeason. The two columns must not be derived from one another.
    QTest::newRow("club seasons") << TCall([](TCohortdesk &m, TMemTable &) { m.GetClubSeason(true); })
                                  << TCall([](TCohortdesk &m, TMemTable &) { m.ApplyUpdateClubSeason(); })
                                  << TCall([](TCohortdesk &m, TMemTable &) { m.CancelUpdateClubSeason(); })
                                  << TCall([](TCohortdesk &m, TMemTable &) { m.InitMemTablesClubSeason(); })
                                  << u"CLUBSEASONLIST"_s << u"FDMemTableClubSeason"_s << 3;
    QTest::newRow("event types") << TCall([](TCohortdesk &m, TMemTable &) { m.GetEventType(true); })
                                 << TCall([](TCohortdesk &m, TMemTable &) { m.ApplyUpdateEventType(); })
                                 << TCall([](TCohortdesk &m, TMemTable &) { m.CancelUpdateEventType(); })
                                 << TCall([](TCohortdesk &m, TMemTable &) { m.InitMemTableEventType(); })
                                 << u"EVENTTYPE"_s << u"FDMemTableEventType"_s << 6;
    // Five rows, 42 to 46. Activity 47 is of 2024-2025 and must not be loaded.
    QTest::newRow("calendar") << TCall([](TCohortdesk &m, TMemTable &) { m.GetCalendar(Season, true); })
                              << TCall([](TCohortdesk &m, TMemTable &) { m.ApplyUpdateCalendar(); })
                              << TCall([](TCohortdesk &m, TMemTable &) { m.CancelUpdateCalendar(); })
                              << TCall([](TCohortdesk &m, TMemTable &) { m.InitMemTablesCalendar(); })
                              << u"CALENDAR"_s << u"FDMemTableCalendar"_s << 5;
    QTest::newRow("confirmations") << TCall([](TCohortdesk &m, TMemTable &) { m.GetAttConf(true); })
                                   << TCall([](TCohortdesk &m, TMemTable &) { m.ApplyUpdateAttConf(); })
                                   << TCall([](TCohortdesk &m, TMemTable &) { m.CancelUpdateAttConf(); })
                                   << TCall([](TCohortdesk &m, TMemTable &) { m.InitMemTablesAttConf(); })
                                   << u"ATTENDANCECONFIRMATION"_s << u"FDMemTableAttendanceConfirmation"_s
                                   << 3;
    QTest::newRow("attendance sheets")
        << TCall([](TCohortdesk &m, TMemTable &) { m.GetAttSheetList(true); })
        << TCall([](TCohortdesk &m, TMemTable &) { m.ApplyUpdateAttSheetList(); })
        << TCall([](TCohortdesk &m, TMemTable &) { m.CancelUpdateAttSheetList(); })
        << TCall([](TCohortdesk &m, TMemTable &) { m.InitMemTablesAttSheetList(); })
        << u"ATTENDANCESHEETLIST"_s << u"FDMemTableAttendanceSheetList"_s << 4;
}

// Each table's load, apply, cancel and reload from its cache file, on the patterns every
// table of the module follows.
void tst_CohortdeskCalendar::tablesFollowTheirPatterns()
{
    QFETCH(TCall, load);
    QFETCH(TCall, apply);
    QFETCH(TCall, cancel);
    QFETCH(TCall, restore);
    QFETCH(QString, applyName);
    QFETCH(QString, table);
    QFETCH(int, rows);
    TMemTable none;
    // The table is found by its object name and dereferenced at once, so the name in the data row
    // must match an existing child exactly.
    TMemTable &memTable = *Module().findChild<TMemTable *>(table);

    load(Module(), none);
    QCOMPARE(memTable.RecordCount(), rows);
    // Applying with nothing changed still sends one request, with an empty change set, and the
    // server answers 204.
    apply(Module(), none);
    const QList<TLoggedRequest> sent = Server().Log().Entries(u"ApplyFDDatasetDelta"_s);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].Status, 204);
    QCOMPARE(sent[0].ChangeSetTable, applyName);
    QVERIFY(sent[0].ChangeRows.isEmpty());

    // A row being added is dropped by the cancel; the table's rows stay.
    memTable.Append();
    // The row just appended was not posted, and RecordCount counts it while it is being added. The
    // cancel must take it away and bring the table from Insert back to Browse, with no change left
    // to send.
    cancel(Module(), none);
    QCOMPARE(memTable.State(), TDataSetState::Browse);
    QCOMPARE(memTable.RecordCount(), rows);
    QCOMPARE(memTable.ChangeCount(), 0);

    // The cache file gives the rows back without the server; without it the table is closed.
    TCohortdesk fresh;
    // Taken before the restore and compared after it: an equal count shows that the rows came from
    // the file alone.
    const int requests = Server().Log().Count();
    restore(fresh, none);
    QVERIFY(fresh.findChild<TMemTable *>(table)->Active());
    QCOMPARE(fresh.findChild<TMemTable *>(table)->RecordCount(), rows);
    QCOMPARE(Server().Log().Count(), requests);
    // The row has loaded only one table, so the folder holds one file and the first is the right
    // one. The removal is verified because, if it failed, the next restore would find the file
    // again.
    QVERIFY(QFile::remove(QDir(FStation.CacheFolder()).filePath(FStation.CacheFiles().value(0))));
    // The table of this module is still open from the first restore. Without a file it has to be
    // closed, so that old rows do not pass for loaded ones.
    restore(fresh, none);
    QVERIFY(!fresh.findChild<TMemTable *>(table)->Active());
}

void tst_CohortdeskCalendar::newStubReceptionIsTheCurrentRow()
{
    TMemTable &stubs = *Module().FDMemTableStubReception;
    // The milliseconds are given on purpose: the date is stored to the second, so 15:30:45.678 has
    // to come back as 15:30:45.
    const QDateTime when(QDate(2026, 11, 20), QTime(15, 30, 45, 678));

    // A locale whose dates read day first changes nothing: the date goes in as a date.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // The default locale is shared by the whole process, so it is set just before this call and
    // put back straight after it.
    const int stubID =
        Module().AddNewStubReception(5, Ete, u"Élise Bouchard"_s, u"Reçus"_s, u"45-48"_s, 4, when);
    QLocale::setDefault(QLocale::c());

    // The number returned is the one the server holds for the new row, and so the highest of all.
    QCOMPARE(stubID, Scalar(u"SELECT MAX(StubID) FROM StubReception"_s).toInt());
    QVERIFY(stubID > 12);
    QCOMPARE(stubs.RecordCount(), 3);
    QCOMPARE(stubs.ChangeCount(), 0);
    // The table was reloaded after the send, yet it stands on the new row and not on the first:
    // the caller can go on working with the reception it has just added.
    QCOMPARE(stubs.FieldByName(u"StubID"_s)->AsInteger(), stubID);
    QCOMPARE(stubs.FieldByName(u"Vendeur"_s)->AsString(), u"Élise Bouchard"_s);
    QCOMPARE(
        ScalarColumn(u"SELECT FundRaisingName || ' | ' || DateStub || ' | ' || MemberID || ' | ' || Vendeur "
                     u"|| ' | ' || Stub || ' | ' || StubQuantity || ' | ' || Notes FROM StubReception "
                     u"WHERE StubID = "_s +
                     QString::number(stubID)),
        QStringList{u"L'été | 2026-11-20T15:30:45 | 5 | Élise Bouchard | 45-48 | 4 | Reçus"_s});

    // The cache file holds the three rows of the fund raising.
    TCohortdesk fresh;
    fresh.InitMemTablesStubReception();
    QCOMPARE(TClubDataStation::Column(*fresh.FDMemTableStubReception, u"Vendeur"_s).size(), 3);
}

void tst_CohortdeskCalendar::stubReceptionChangeDatesItToday()
{
    TMemTable &stubs = *Module().FDMemTableStubReception;
    Module().GetStubReception(Ete, false);
    // The modification takes no reception number; it changes the row the table stands on. Without
    // this step the test would depend on which row is current after a load.
    QVERIFY(stubs.Locate(u"StubID"_s, 5));

    // The fund raising passed differs from the row's own, to show what that argument does: the row
    // stays under L'été and only the reload uses the name. The empty note is stored as an empty
    // text: had it become NULL, the whole line read below would be NULL.
    Module().ModificationStubReception(6, u"Autre fête"_s, u"François Gauthier"_s, QString(), u"45-47"_s, 3);

    // Dated today whatever the row held; the fund raising stays; the other rows are not touched.
    QCOMPARE(
        ScalarColumn(u"SELECT FundRaisingName || ' | ' || DateStub || ' | ' || MemberID || ' | ' || Vendeur "
                     u"|| ' | ' || Stub || ' | ' || StubQuantity || ' | ' || Notes FROM StubReception "
                     u"WHERE StubID = 5"_s),
        QStringList{u"L'été | "_s + Day(0) + u" | 6 | François Gauthier | 45-47 | 3 | "_s});
    QCOMPARE(ScalarColumn(u"SELECT DateStub || ' | ' || Vendeur FROM StubReception WHERE StubID = 9"_s),
             QStringList{Day(-3, 10) + u" | Denis Côté"_s});
    // Reloaded for the fund raising the call names.
    QCOMPARE(Server().Log().Last(u"GetFDDataset"_s).Parameters.value(u"sqlQry"_s).toString(),
             u"SELECT * FROM StubReception WHERE FundRaisingName = 'Autre fête'"_s);
    // No reception belongs to the other fund raising, so the table is open but empty, and the
    // changed row is no longer in it.
    QVERIFY(stubs.Active());
    QCOMPARE(stubs.RecordCount(), 0);
}

void tst_CohortdeskCalendar::stubReceptionDeletionBySeller()
{
    TMemTable &stubs = *Module().FDMemTableStubReception;

    // The value returned is the number of the deleted reception.
    QCOMPARE(Module().DeleteStubReception(Ete, u"Chantal Roy"_s), 5);

    // Number 12 stays although its seller is the same, because only the rows of the fund raising
    // named in the call are searched.
    QCOMPARE(ScalarColumn(u"SELECT StubID FROM StubReception ORDER BY StubID"_s),
             (QStringList{u"9"_s, u"12"_s}));
    QCOMPARE(TClubDataStation::Column(stubs, u"Vendeur"_s), QStringList{u"Denis Côté"_s});

    // Not there any more, or named in another letter case: an error, and nothing sent.
    for (const QString &seller : {u"Chantal Roy"_s, u"denis côté"_s}) {
        // Cleared for each seller, so that the single request expected below is the load made by
        // this attempt.
        Server().Log().Clear();
        try {
            Module().DeleteStubReception(Ete, seller);
            QFAIL("a stub reception was found");
        } catch (const Exception &error) {
            QCOMPARE(error.Message(), u"Talon non trouvée,"_s);
        }
        // The load is sent because the search needs the rows; the error comes after it and before
        // any change set.
        QCOMPARE(Requests(Server().Log()), QStringList{StubsOfEte});
        QVERIFY(stubs.Active());
    }
    QCOMPARE(Scalar(u"SELECT COUNT(*) FROM StubReception"_s).toInt(), 2);
}

void tst_CohortdeskCalendar::paymentReceptionStoresEmptyTextAsNull()
{
    const QDateTime when(QDate(2026, 12, 1), QTime(9, 15, 30, 250));

    // Each of the six amounts is different, so a value put in the wrong column shows. Together
    // they make the total: 100 + 50 + 25 + 10 + 5 + 1 = 191. The note is left empty.
    Module().AddNewPaymentReception(4, u"Denis Côté"_s, Ete, QString(), u"51-53"_s, 100, 50, 25, 10, 5, 1,
                                    191, when);

    // The amounts are joined without COALESCE, so a NULL among them would turn the whole line into
    // NULL. Notes and TicketsPaid are wrapped because one of them is expected to be NULL.
    const QString values =
        u"SELECT FundRaisingName || ' | ' || PaimentDate || ' | ' || MemberID || ' | ' || Vendeur "
        u"|| ' | ' || AmountCash || ' ' || AmountCheck || ' ' || AmountTPV || ' ' || AmountDirect "
        u"|| ' ' || AmountPaypal || ' ' || AmountAutres || ' ' || AmountTotal || ' | ' || COALESCE(Notes, "
        u"'NULL') || ' | ' || "
        u"COALESCE(TicketsPaid, 'NULL') FROM PaymentReception ORDER BY PaimentReceptionID"_s;
    // In order of number the arranged payment, 3, comes first and the new one second.
    QCOMPARE(ScalarColumn(values).value(1),
             u"L'été | 2026-12-01T09:15:30 | 4 | Denis Côté | 100 50 25 10 5 1 191 | NULL | 51-53"_s);
    QCOMPARE(Module().FDMemTablePaymentReception->RecordCount(), 2);
}

void tst_CohortdeskCalendar::paymentReceptionChangeKeepsMemberSellerAndDate()
{
    TMemTable &payments = *Module().FDMemTablePaymentReception;
    Module().GetPaymentReception(Ete, false);
    QVERIFY(payments.Locate(u"PaimentReceptionID"_s, 3));

    // Member, seller and date all differ from the row's own values, 3, Chantal Roy and ten days
    // ago, and none of them may reach the row. The amounts move from 100 cash to 60 cash and 40 by
    // check, so the total stays 100.
    Module().ModificationPaymentReception(9, u"Isabelle Fortin"_s, Ete, u"Revu"_s, QString(), 60, 40, 0, 0, 0,
                                          0, 100, QDateTime(QDate(2020, 1, 1), QTime(8, 0)));

    QCOMPARE(ScalarColumn(
                 u"SELECT FundRaisingName || ' | ' || PaimentDate || ' | ' || MemberID || ' | ' || "
                 u"Vendeur || ' | ' || AmountCash || ' ' || AmountCheck || ' ' || AmountTotal || ' | ' || "
                 u"Notes || ' | ' || COALESCE(TicketsPaid, 'NULL') FROM PaymentReception"_s),
             QStringList{u"L'été | "_s + Day(-10, 16) + u" | 3 | Chantal Roy | 60 40 100 | Revu | NULL"_s});
    // Only the note, the tickets paid and the amounts changed.
    const TLoggedChangeRow changed = Server().Log().Last(u"ApplyFDDatasetDelta"_s).ChangeRows.value(0);
    QStringList names;
    // Finds the fields whose new value differs from the old one.
    for (auto it = changed.Current.cbegin(); it != changed.Current.cend(); ++it) {
        if (changed.Original.value(it.key()) != it.value())
            names.append(it.key());
    }
    // Finds the fields that are only in the old row. A column set to NULL then counts as changed
    // whether it is sent as a null value or left out, which matters for TicketsPaid here.
    for (auto it = changed.Original.cbegin(); it != changed.Original.cend(); ++it) {
        if (!changed.Current.contains(it.key()))
            names.append(it.key());
    }
    // AmountTotal is missing from the expected names because it was 100 before and is 100 after.
    names.sort();
    QCOMPARE(names, (QStringList{u"AmountCash"_s, u"AmountCheck"_s, u"Notes"_s, u"TicketsPaid"_s}));
}

void tst_CohortdeskCalendar::depositSendsEveryPendingChange()
{
    TMemTable &deposits = *Module().FDMemTableDeposit;
    Module().GetDeposit(Ete, false);
    // The caller left a change of its own in the table.
    QVERIFY(deposits.Locate(u"DepositID"_s, 2));
    // Edit and Post change the row in memory only; nothing is sent, and the change waits in the
    // table.
    deposits.Edit();
    deposits.FieldByName(u"Notes"_s)->SetAsString(u"Dépôt corrigé"_s);
    deposits.Post();

    // The amounts add up to the total, 200 + 30 + 20 + 10 + 5 + 0 = 265. The 999 milliseconds must
    // be cut off and not rounded up, so the stored time is 11:00:00.
    Module().AddNewDeposit(Ete, u"Dépôt 2"_s, 200, 30, 20, 10, 5, 0, 265,
                           QDateTime(QDate(2026, 12, 2), QTime(11, 0, 0, 999)));

    const TLoggedRequest sent = Server().Log().Last(u"ApplyFDDatasetDelta"_s);
    // The change set is that of the whole table: the corrected note and the new deposit travel
    // together in one request.
    QCOMPARE(sent.ChangeRows.size(), 2);
    // Check is a keyword in SQL, so the column name needs double quotes in this query.
    QCOMPARE(
        ScalarColumn(u"SELECT FundRaisingName || ' | ' || Date || ' | ' || Argent || ' ' || \"Check\" || ' ' "
                     u"|| TPV || ' ' || Direct || ' ' || Paypal || ' ' || Autres || ' ' || Total || ' | ' || "
                     u"Notes FROM Deposit ORDER BY DepositID"_s),
        (QStringList{u"L'été | "_s + Day(-9) + u" | 100 0 0 0 0 0 100 | Dépôt corrigé"_s,
                     u"L'été | 2026-12-02T11:00:00 | 200 30 20 10 5 0 265 | Dépôt 2"_s}));
    QCOMPARE(deposits.RecordCount(), 2);
    QCOMPARE(deposits.ChangeCount(), 0);
}

void tst_CohortdeskCalendar::closedTableSendsNothing_data()
{
    QTest::addColumn<TCall>("call");
    // Each query counts what the call would have left behind had it gone through, so an equal
    // count before and after shows that it had no effect.
    QTest::addColumn<QString>("count"); // the rows on the server, unchanged

    QTest::newRow("AddNewDeposit") << TCall([](TCohortdesk &m, TMemTable &) {
        m.AddNewDeposit(Ete, u"Dépôt 2"_s, 200, 0, 0, 0, 0, 0, 200, QDateTime::currentDateTime());
    }) << u"SELECT COUNT(*) FROM Deposit"_s;
    // No arranged reception has a quantity of 3, so the count starts at 0 and would become 1 if
    // the change were stored.
    QTest::newRow("ModificationStubReception") << TCall([](TCohortdesk &m, TMemTable &) {
        m.ModificationStubReception(6, Ete, u"François Gauthier"_s, QString(), u"45-47"_s, 3);
    }) << u"SELECT COUNT(*) FROM StubReception WHERE StubQuantity = 3"_s;
    QTest::newRow("ModificationPaymentReception") << TCall([](TCohortdesk &m, TMemTable &) {
        m.ModificationPaymentReception(3, u"Chantal Roy"_s, Ete, u"Revu"_s, QString(), 60, 40, 0, 0, 0, 0,
                                       100, QDateTime::currentDateTime());
    }) << u"SELECT COUNT(*) FROM PaymentReception WHERE Notes = 'Revu'"_s;
}

// The deposit appends to the table as the caller left it, and the changes work on the row
// the caller positioned: a table never loaded fails before anything is sent.
void tst_CohortdeskCalendar::closedTableSendsNothing()
{
    QFETCH(TCall, call);
    QFETCH(QString, count);
    // Read directly from the database, so it does not disturb the check below that the request log
    // is empty.
    const int before = Scalar(count).toInt();
    TMemTable none;

    QVERIFY_THROWS_EXCEPTION(Exception, call(Module(), none));

    QVERIFY(Requests(Server().Log()).isEmpty());
    QCOMPARE(Scalar(count).toInt(), before);
}

void tst_CohortdeskCalendar::invalidDateIsRefusedBeforeAnythingIsSent_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<TCall>("prepare"); // what the caller loaded before
    QTest::addColumn<TCall>("call");
    QTest::addColumn<QString>("rows"); // the rows on the server, unchanged

    // A default-constructed QDateTime is invalid, which is the case under test; the lambdas copy
    // it because they run later.
    const QDateTime none;
    // Declared as a TCall so that it can be streamed into the prepare column, for operations that
    // need nothing loaded beforehand.
    const TCall nothing = [](TCohortdesk &, TMemTable &) {};
    // The text reads 3 2 for the arranged rows: three receptions, two of them dated. A reception
    // stored without its date would make it 4 2, so both numbers are needed.
    QTest::newRow("AddNewStubReception")
        << u"AddNewStubReception"_s << nothing << TCall([none](TCohortdesk &m, TMemTable &) {
               m.AddNewStubReception(6, Ete, u"François Gauthier"_s, QString(), u"45-47"_s, 3, none);
           })
        << u"SELECT COUNT(*) || ' ' || COUNT(DateStub) FROM StubReception"_s;
    QTest::newRow("AddNewPaymentReception")
        << u"AddNewPaymentReception"_s << nothing << TCall([none](TCohortdesk &m, TMemTable &) {
               m.AddNewPaymentReception(4, u"Denis Côté"_s, Ete, QString(), u"51-53"_s, 100, 0, 0, 0, 0, 0,
                                        100, none);
           })
        << u"SELECT COUNT(*) || ' ' || COUNT(PaimentDate) FROM PaymentReception"_s;
    // The modification needs a loaded table and a current row; otherwise it could fail for that
    // reason and the date would not be tested. The query gives 100 Avant, where a change that got
    // through would give 100 Revu.
    QTest::newRow("ModificationPaymentReception")
        << u"ModificationPaymentReception"_s << TCall([](TCohortdesk &m, TMemTable &) {
               m.GetPaymentReception(Ete, false);
               QVERIFY(m.FDMemTablePaymentReception->Locate(u"PaimentReceptionID"_s, 3));
           })
        << TCall([none](TCohortdesk &m, TMemTable &) {
               m.ModificationPaymentReception(3, u"Chantal Roy"_s, Ete, u"Revu"_s, QString(), 60, 40, 0, 0, 0,
                                              0, 100, none);
           })
        << u"SELECT group_concat(AmountTotal || ' ' || COALESCE(Notes, 'NULL')) FROM PaymentReception"_s;
    QTest::newRow("AddNewDeposit") << u"AddNewDeposit"_s << TCall([](TCohortdesk &m, TMemTable &) {
        m.GetDeposit(Ete, false);
    }) << TCall([none](TCohortdesk &m, TMemTable &) {
        m.AddNewDeposit(Ete, u"Dépôt 2"_s, 200, 0, 0, 0, 0, 0, 200, none);
    }) << u"SELECT COUNT(*) || ' ' || COUNT(Date) FROM Deposit"_s;
    // The two bounds have a row each, so checking only one of them is not enough. These operations
    // only read, so there are no rows to compare and the query is empty.
    QTest::newRow("GetBilletsBySeason, beginning")
        << u"GetBilletsBySeason"_s << nothing << TCall([](TCohortdesk &m, TMemTable &) {
               m.GetBilletsBySeason(QDate(), QDate(2025, 6, 30), false);
           })
        << QString();
    QTest::newRow("GetBilletsBySeason, end")
        << u"GetBilletsBySeason"_s << nothing << TCall([](TCohortdesk &m, TMemTable &) {
               // 30 February: each part looks plausible alone, but QDate treats the date as
               // invalid.
               m.GetBilletsBySeason(QDate(2024, 9, 1), QDate(2025, 2, 30), false);
           })
        << QString();
}

// An invalid date would be stored as NULL, or sent as an empty bound of the query.
void tst_CohortdeskCalendar::invalidDateIsRefusedBeforeAnythingIsSent()
{
    QFETCH(QString, operation);
    QFETCH(TCall, prepare);
    QFETCH(TCall, call);
    QFETCH(QString, rows);
    TMemTable none;
    prepare(Module(), none);
    // Cleared after the preparation, so the loads the caller made do not count as requests of the
    // operation.
    Server().Log().Clear();
    const QString before = rows.isEmpty() ? QString() : Scalar(rows).toString();

    try {
        // Only EConvertError is caught below. Any other exception leaves the function and fails
        // the test, so a refusal for another reason does not pass.
        call(Module(), none);
        QFAIL("the invalid date was taken");
    } catch (const EConvertError &error) {
        // The message begins with the name of the operation, which tells the rows apart although
        // the rest of the text is the same.
        QCOMPARE(error.Message(),
                 operation + u" : la date donnée n'est pas une date valide. Rien n'a été envoyé."_s);
    }

    QCOMPARE(Requests(Server().Log()), QStringList());
    if (!rows.isEmpty())
        QCOMPARE(Scalar(rows).toString(), before);
    for (TMemTable *table : {Module().FDMemTableStubReception, Module().FDMemTablePaymentReception,
                             Module().FDMemTableDeposit}) {
        // Inactive where nothing was loaded, Browse where the caller had loaded the table. A table
        // left in Insert or Edit would mean that the operation began its row before it looked at
        // the date.
        QVERIFY(table->State() == TDataSetState::Inactive || table->State() == TDataSetState::Browse);
        QCOMPARE(table->ChangeCount(), 0);
    }
}

void tst_CohortdeskCalendar::deletesByKey_data()
{
    // Every deletion returns its outcome as a text, including when nothing is found, so one column
    // serves both cases.
    QTest::addColumn<TDelete>("remove");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("applyName"); // empty: nothing sent
    QTest::addColumn<QString>("remaining"); // the rows left on the server

    // Each query lists one whole table in a fixed order, so the lists before and after can be
    // compared.
    const QString seasons = u"SELECT ClubSeasonName FROM ClubSeasonList ORDER BY ClubSeasonID"_s;
    const QString types = u"SELECT EventTypeID FROM EventType ORDER BY EventTypeID"_s;
    const QString activities = u"SELECT CalID FROM Calendar ORDER BY CalID"_s;
    // A deleted season is answered with its own name, while event types and activities answer Ok.
    QTest::newRow("season") << TDelete([](TCohortdesk &m) { return m.DeleteClubSeason(Season); }) << Season
                            << u"CLUBSEASONLIST"_s << seasons;
    // The lookup respects letter case: the name differs only in its first letter and must not be
    // found.
    QTest::newRow("season in another letter case")
        << TDelete([](TCohortdesk &m) { return m.DeleteClubSeason(u"saison d'essai"_s); })
        << u"Saison non trouvée,"_s << QString() << seasons;
    QTest::newRow("event type") << TDelete([](TCohortdesk &m) { return m.DeleteEventType(12); }) << u"Ok"_s
                                << u"EVENTTYPE"_s << types;
    QTest::newRow("event type not found") << TDelete([](TCohortdesk &m) { return m.DeleteEventType(99); })
                                          << u"Type d'événement non trouvée,"_s << QString() << types;
    QTest::newRow("activity") << TDelete([](TCohortdesk &m) { return m.DeleteActivityCalendar(Season, 44); })
                              << u"Ok"_s << u"CALENDAR"_s << activities;
    // Activity 47 exists, but only the calendar of the named season is loaded and searched, so it
    // counts as not found.
    QTest::newRow("activity of another season")
        << TDelete([](TCohortdesk &m) { return m.DeleteActivityCalendar(Season, 47); })
        << u"Activité non trouvée,"_s << QString() << activities;
}

void tst_CohortdeskCalendar::deletesByKey()
{
    QFETCH(TDelete, remove);
    QFETCH(QString, result);
    QFETCH(QString, applyName);
    QFETCH(QString, remaining);
    // Read before the call, since the expected result is stated as a difference from it.
    const QStringList before = ScalarColumn(remaining);

    QCOMPARE(remove(Module()), result);

    const QStringList requests = Requests(Server().Log());
    if (applyName.isEmpty()) {
        // Not found means that the table was loaded and searched and that nothing followed: no
        // change set, no reload.
        QCOMPARE(requests.size(), 1);
        QVERIFY(requests[0].startsWith(u"GetFDDataset "_s));
        QCOMPARE(ScalarColumn(remaining), before);
        return;
    }
    // Load, deletion, and the same load again. The third request must equal the first, so the
    // reload has to ask for the same rows.
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests[1], u"ApplyFDDatasetDelta "_s + applyName + u" | Deleted"_s);
    QCOMPARE(requests[2], requests[0]);
    const QStringList after = ScalarColumn(remaining);
    QCOMPARE(after.size(), before.size() - 1);
    // Reloaded after the send, with its file.
    QCOMPARE(FStation.CacheFiles().size(), 1);
}

void tst_CohortdeskCalendar::newSeasonAndActivityAreLeftForTheCaller()
{
    TMemTable &seasons = *Module().FDMemTableClubSeason;
    // The return value is 0: the row has not been sent, so there is no number from the server to
    // give back.
    QCOMPARE(Module().AddNewClubSeason(u"2026-2027"_s), 0);
    QCOMPARE(seasons.State(), TDataSetState::Insert);
    // The row is handed over blank, even to the name passed in the call; filling it is left to the
    // caller.
    QVERIFY(seasons.FieldByName(u"ClubSeasonName"_s)->IsNull());
    // Three seasons plus the pending row, which counts while it is being added and goes away with
    // the cancel.
    QCOMPARE(seasons.RecordCount(), 4);
    Module().CancelUpdateClubSeason();
    QCOMPARE(seasons.RecordCount(), 3);

    TMemTable &calendar = *Module().FDMemTableCalendar;
    QCOMPARE(Module().AddActivityCalendar(Season), 0);
    QCOMPARE(calendar.State(), TDataSetState::Insert);
    // Goes through every column, the joined event type columns included: only the season is filled
    // in beforehand.
    for (const TField *field : calendar.Fields()) {
        if (field->FieldName() == u"ClubSeason"_s)
            QCOMPARE(field->AsString(), Season);
        else
            QVERIFY2(field->IsNull(), qPrintable(field->FieldName()));
    }
    calendar.FieldByName(u"CalID"_s)->SetAsInteger(50);
    calendar.FieldByName(u"CalTitle"_s)->SetAsString(u"Réunion d'été"_s);
    // The row is still in Insert state at this point, with no Post in between: the apply has to
    // post it before it sends the changes.
    Module().ApplyUpdateCalendar();

    QCOMPARE(ScalarColumn(u"SELECT ClubSeason || ' | ' || CalTitle FROM Calendar WHERE CalID = 50"_s),
             QStringList{Season + u" | Réunion d'été"_s});
    // One file for each of the two tables used, and none for the others.
    QCOMPARE(FStation.CacheFiles(), (QStringList{u"Calendar.mtb"_s, u"ClubSeason.mtb"_s}));
}

void tst_CohortdeskCalendar::calendarJoinsTheEventTypes()
{
    TMemTable &calendar = *Module().FDMemTableCalendar;

    Module().GetCalendar(Season, false);

    // Order of date: 40, 30, 20 and 10 days ago, then 20 days ahead.
    QCOMPARE(TClubDataStation::Column(calendar, u"CalID"_s),
             (QStringList{u"43"_s, u"44"_s, u"42"_s, u"46"_s, u"45"_s}));
    // The fourth is activity 46, which has no type: the LEFT JOIN keeps it, with an empty name.
    QCOMPARE(TClubDataStation::Column(calendar, u"EventTypeName"_s),
             (QStringList{u"Rachat"_s, u"Libre"_s, u"Assemblée"_s, QString(), u"Assemblée"_s}));
    QVERIFY(calendar.Locate(u"CalID"_s, 46));
    for (const QString &joined : {u"EventTypeName"_s, u"EventTypeColor"_s, u"EventTypeIcon"_s,
                                  u"IsAccountable"_s, u"IsBuyoutable"_s, u"EtWeight"_s, u"Displayed"_s})
        QVERIFY2(calendar.FieldByName(joined)->IsNull(), qPrintable(joined));
}

void tst_CohortdeskCalendar::eventTypeIsGivenOnTheServer()
{
    // Puts every other activity and its type into one text. The COALESCE is needed because
    // group_concat skips NULL: activity 46 has no type and would otherwise vanish from the
    // comparison.
    const QString others =
        u"SELECT group_concat(CalID || ':' || COALESCE(EventTypeID, '-')) FROM Calendar WHERE "
        u"CalID <> 44"_s;
    const QString before = Scalar(others).toString();

    // Activity 44 starts with type 12, so 11 is a real change.
    Module().SetEventTypeCalendar(44, 11);

    QCOMPARE(Scalar(u"SELECT EventTypeID FROM Calendar WHERE CalID = 44"_s).toInt(), 11);
    QCOMPARE(Scalar(others).toString(), before);
    // The type is set without a change set and without opening a table of the module, so a
    // calendar that is already loaded is not what this operation works on.
    QVERIFY(Server().Log().Entries(u"ApplyFDDatasetDelta"_s).isEmpty());
    QCOMPARE(FStation.OpenTables(), QStringList());
}

void tst_CohortdeskCalendar::attendanceSheetIsReplaced_data()
{
    // The entries are texts, as the operation takes them; turning them into member numbers is part
    // of what is tested.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("present"); // the members of activity 42 afterwards
    QTest::addColumn<bool>("refused");

    QTest::newRow("three members") << QStringList{u"12"_s, u"15"_s, u"31"_s}
                                   << QStringList{u"12"_s, u"15"_s, u"31"_s} << false;
    QTest::newRow("nobody") << QStringList() << QStringList() << false;
    // The first entry is valid and the second is not. The whole list has to be checked before the
    // old sheet is deleted, or members 7 and 8 would be lost.
    QTest::newRow("an entry that is no number")
        << QStringList{u"12"_s, u"x"_s} << QStringList{u"7"_s, u"8"_s} << true;
    // All digits, but beyond the largest 32-bit integer, 2147483647: it must be refused and not
    // cut down to some other member number.
    QTest::newRow("a number too large")
        << QStringList{u"99999999999"_s} << QStringList{u"7"_s, u"8"_s} << true;
}

void tst_CohortdeskCalendar::attendanceSheetIsReplaced()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, present);
    QFETCH(bool, refused);

    // Stays -1 if the call throws, a value no successful call gives, since success returns the
    // number of entries.
    int result = -1;
    try {
        result = Module().AddAttendanceSheetList(42, u"Assemblée générale"_s, entries);
        // Reached only when nothing was thrown, so a row that expects a refusal fails here.
        QVERIFY(!refused);
        QCOMPARE(result, int(entries.size()));
    } catch (const EConvertError &error) {
        QVERIFY2(refused, qPrintable(error.Message()));
        QVERIFY2(error.Message().contains(u"n'est pas un numéro de membre"_s), qPrintable(error.Message()));
        // Refused before anything reached the server.
        QVERIFY(Requests(Server().Log()).isEmpty());
        // The table was not even opened, so the entries were checked before the load as well as
        // before the deletion.
        QVERIFY(!Module().FDMemTableAttendanceSheetList->Active());
    }

    // Checked on both paths: after a refusal the old sheet of members 7 and 8 has to be intact.
    QCOMPARE(
        ScalarColumn(u"SELECT PLMemberID FROM AttendanceSheetList WHERE PLCalID = 42 ORDER BY PLMemberID"_s),
        present);
    if (!refused) {
        QCOMPARE(ScalarColumn(u"SELECT DISTINCT PLCalName FROM AttendanceSheetList WHERE PLCalID = 42"_s),
                 entries.isEmpty() ? QStringList() : QStringList{u"Assemblée générale"_s});
        // The insertions are sent in the order of the entries, each with the number and title of
        // the activity.
        const QList<TLoggedChangeRow> rows = Server().Log().Last(u"ApplyFDDatasetDelta"_s).ChangeRows;
        QCOMPARE(rows.size(), entries.size());
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].Current.value(u"PLCalID"_s).toInt(), 42);
            QCOMPARE(rows[i].Current.value(u"PLCalName"_s).toString(), u"Assemblée générale"_s);
            QCOMPARE(rows[i].Current.value(u"PLMemberID"_s).toString(), entries[i]);
        }
    }
    // The other activities' sheets are not touched.
    QCOMPARE(ScalarColumn(u"SELECT PLID FROM AttendanceSheetList WHERE PLCalID <> 42 ORDER BY PLID"_s),
             (QStringList{u"3"_s, u"4"_s}));
}

void tst_CohortdeskCalendar::memberAttendanceListsPastAccountableActivities()
{
    TMemTable attendance;

    Module().GetAttSheetListPerMembers(8, attendance);

    // Accountable or buyoutable, of the current season, held up to today, in date order.
    QCOMPARE(TClubDataStation::Column(attendance, u"CalID"_s), (QStringList{u"43"_s, u"42"_s}));
    QCOMPARE(TClubDataStation::Column(attendance, u"IsPresent"_s), (QStringList{u"0"_s, u"1"_s}));
    QVERIFY(attendance.Locate(u"CalID"_s, 42));
    QCOMPARE(attendance.FieldByName(u"PLID"_s)->AsInteger(), 2);
    QVERIFY(attendance.Locate(u"CalID"_s, 43));
    QVERIFY(attendance.FieldByName(u"PLID"_s)->IsNull());
    // The result is in the caller's table, and the module's own attendance table stays closed.
    QVERIFY(!Module().FDMemTableAttendanceSheetList->Active());
}

void tst_CohortdeskCalendar::confirmationsPerActivity()
{
    TMemTable confirmations;

    Module().GetAttConfPerActivity(42, confirmations);

    QCOMPARE(confirmations.Fields().first()->FieldName(), u"NomComplet"_s);
    // The active members with their confirmation, or with none at all. The condition on the
    // activity stands in the WHERE part as the club's other stations send it: Bruno Gagnon,
    // who confirmed another activity only, is not listed.
    const QStringList names = TClubDataStation::Column(confirmations, u"NomComplet"_s);
    // The demo club has ten active members, as the sheet of the same activity shows; leaving out
    // Bruno Gagnon makes nine.
    QCOMPARE(names.size(), 9);
    QVERIFY(!names.contains(u"Bruno Gagnon"_s));
    QVERIFY(!names.contains(u"Karine Ouellet"_s));
    QVERIFY(confirmations.Locate(u"NomComplet"_s, u"Amélie Tremblay"_s));
    QCOMPARE(confirmations.FieldByName(u"AttConfID"_s)->AsInteger(), 1);
    QCOMPARE(confirmations.FieldByName(u"AttConfWillPresent"_s)->AsInteger(), 1);
    // A member who confirmed nothing passes the WHERE part through its IS NULL branch and is
    // listed with empty columns.
    QVERIFY(confirmations.Locate(u"NomComplet"_s, u"Chantal Roy"_s));
    QVERIFY(confirmations.FieldByName(u"AttConfID"_s)->IsNull());
    QVERIFY(!Module().FDMemTableAttendanceConfirmation->Active());
}

void tst_CohortdeskCalendar::attendanceSheetPerActivity()
{
    TMemTable sheet;

    Module().GetAttSheetListPerActivity(42, sheet);

    const QStringList names = TClubDataStation::Column(sheet, u"NomComplet"_s);
    // All ten active members, present or not: the activity condition sits inside the subquery and
    // removes nobody.
    QCOMPARE(names.size(), 10);
    // QStringList sorts by character code, so a name beginning with É comes after those beginning
    // with A to Z, and the server's ORDER BY has to give the same order.
    QStringList sorted = names;
    sorted.sort();
    QCOMPARE(names, sorted);
    QStringList recorded;
    // A sheet number that is not NULL marks a member as recorded present. The member number is
    // taken from the members' side of the join, which is filled on every row.
    for (sheet.First(); !sheet.Eof(); sheet.Next()) {
        if (!sheet.FieldByName(u"PLID"_s)->IsNull())
            recorded.append(sheet.FieldByName(u"MemberID"_s)->AsString());
    }
    QCOMPARE(recorded, (QStringList{u"7"_s, u"8"_s}));
}

void tst_CohortdeskCalendar::memberConfirmationIsSentAndReloaded()
{
    TMemTable &confirmations = *Module().FDMemTableAttendanceConfirmation;

    // The return value is 0 and not the number of the new confirmation; the query below finds the
    // row by being above the three arranged ones.
    QCOMPARE(Module().AddMemberAttConf(43, 5, u"Souper de rachat"_s, u"Élise Bouchard"_s, u"Malade"_s), 0);

    // The last two columns are expected to be NULL, and without COALESCE either of them would turn
    // the whole line into NULL.
    QCOMPARE(
        ScalarColumn(u"SELECT AttConfCalID || ' | ' || AttConfCalName || ' | ' || AttConfMemberID || ' | ' "
                     u"|| AttConfMemberName || ' | ' || COALESCE(AttConfWillPresent, 'NULL') || ' | ' || "
                     u"COALESCE(AttConfAbsRaison, 'NULL') FROM AttendanceConfirmation WHERE AttConfID > 3"_s),
        QStringList{u"43 | Souper de rachat | 5 | Élise Bouchard | NULL | NULL"_s});
    // The three arranged confirmations and the new one, read back after the send with no change
    // left pending.
    QCOMPARE(confirmations.RecordCount(), 4);
    QCOMPARE(confirmations.ChangeCount(), 0);
    QCOMPARE(FStation.CacheFiles(), QStringList{u"AttendanceConfirmation.mtb"_s});
}

void tst_CohortdeskCalendar::doorBuildOperations_data()
{
    QTest::addColumn<TCall>("call");
    // Each of these works under the default profile elsewhere in these tests, with the same kind
    // of arguments, so a failure here comes from the profile.
    QTest::newRow("GetEventType") << TCall([](TCohortdesk &m, TMemTable &) { m.GetEventType(true); });
    QTest::newRow("DeleteEventType") << TCall([](TCohortdesk &m, TMemTable &) { m.DeleteEventType(12); });
    QTest::newRow("SetEventTypeCalendar")
        << TCall([](TCohortdesk &m, TMemTable &) { m.SetEventTypeCalendar(44, 11); });
    QTest::newRow("GetAttSheetListPerMembers")
        << TCall([](TCohortdesk &m, TMemTable &t) { m.GetAttSheetListPerMembers(8, t); });
}

// The statistics and draw programs carry no event type and no per-member attendance:
// nothing reaches the server.
void tst_CohortdeskCalendar::doorBuildOperations()
{
    QFETCH(TCall, call);
    TMemTable callers;
    // Set before the call because the operations look at the profile when they run.
    SetBuildProfile(TBuildProfile::Lite);

    QVERIFY_THROWS_EXCEPTION(Exception, call(Module(), callers));

    // The count covers requests of every kind, so even a load made before the refusal would fail.
    QCOMPARE(Server().Log().Count(), 0);
    // Six types, three of the demo club and three arranged: number 12 was not deleted. Activity 44
    // also keeps the type it was arranged with.
    QCOMPARE(Scalar(u"SELECT COUNT(*) FROM EventType"_s).toInt(), 6);
    QCOMPARE(Scalar(u"SELECT EventTypeID FROM Calendar WHERE CalID = 44"_s).toInt(), 12);
}

// Runs the tests with a QCoreApplication, which gives an event loop without needing a display. The
// moc output is included below because the class with Q_OBJECT is declared in a source file and
// not in a header.
QTEST_GUILESS_MAIN(tst_CohortdeskCalendar)
#include "tst_CohortdeskCalendar.moc"
