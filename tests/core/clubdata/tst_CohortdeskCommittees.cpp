// The club data module's committees, donations, volunteer actions and sponsorships against
// the local club test server: the texts the server received, the rows it holds afterwards,
// the module's tables, the cached table files and what the user is told.

#include "core/clubdata/uCohortdesk.h"
#include "core/settings/uINIOperation.h"
#include "platform/Exception.h"
#include "platform/memtable/TMemTable.h"
#include "platform/ui/TScriptedPrompts.h"
#include "tests/support/TClubDataStation.h"
#include "testserver/TDemoClub.h"
#include "testserver/TFaultInjector.h"
#include "testserver/TRequestLog.h"
#include "testserver/TSql.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

using TCall = std::function<void(TCohortdesk &)>;
// Makes the callable type known to Qt's meta-type system, through which QTest stores the values of
// a data column and QFETCH reads them back. The data rows can then carry the operation to run as a
// value.
Q_DECLARE_METATYPE(TCall)

namespace {

// The apostrophe is deliberate test input: a statement that pasted the season in undoubled would
// end its SQL literal after the l and match neither the expected text nor the rows. The é carries
// the season through the request as a non-ASCII letter too.
const QString Season = u"l'été"_s;
// The season as it must stand inside a statement, with the quotes around it and the inner
// apostrophe doubled.
const QString Quoted = u"'l''été'"_s;
// The LEFT JOIN keeps a committee whose CalID matches no calendar row. The sort puts the type
// before the order, so a committee of type 0 and order 3 comes before one of type 2 and order 2.
const QString ComitiesSql =
    u"SELECT Comities.*, Calendar.CalTitle, Calendar.CalDate FROM Comities LEFT JOIN Calendar ON "
    u"Comities.CalID = Calendar.CalID WHERE ClubSeasonName = 'l''été' ORDER BY Comities.ComitiesType ASC, "
    u"Comities.ComitiesOrder ASC, Calendar.CalDate ASC, Comities.ComitiesName ASC"_s;
// Compared character by character, so the spacing around ORDER and the final semicolon are part of
// the expectation.
const QString MembersOf7 = u"SELECT * FROM ComitiesMembers WHERE ComitiesID ='7'ORDER BY Responsable DESC, "
                           u"NomComplet ASC;"_s;

// Builds the line expected for a dataset load: operation, table, a bar, then the statement. The
// table is the name sent with the request, which need not be the name of the cache file.
QString Load(const QString &aTable, const QString &aSql)
{
    return u"GetFDDataset "_s + aTable + u" | "_s + aSql;
}

// Names only the change set, so a row that expects this line checks that a delta was sent and
// when, not what it held. Tests that care about the contents read the logged rows or the database.
QString Apply(const QString &aName)
{
    return u"ApplyFDDatasetDelta "_s + aName;
}

QStringList Requests(const TRequestLog &aLog)
{
    return TClubDataStation::Requests(aLog);
}

QStringList Column(TMemTable &aTable, const QString &aField)
{
    return TClubDataStation::Column(aTable, aField);
}

// Local time cut down to the second, in a fixed-width form whose text order is its time order:
// 2025-10-04T09:59:59 sorts before 2025-10-04T10:00:00. Tests take one value before a call and one
// after it, and require the stored stamp to lie between them, ends included.
QString WholeSecondsNow()
{
    return QDateTime::currentDateTime().toString(u"yyyy-MM-ddTHH:mm:ss"_s);
}

// Writes straight to the server's database, past the module, so no request is involved. The member
// count is stored as given and not derived from member rows, so the caller has to keep the two in
// step. The order is a QVariant so that a null order can be stored. Calendar row 1 is used
// throughout, which gives the join a title to find.
void AddComity(QSqlDatabase &aDb, int aId, const QString &aName, int aType, const QVariant &aOrder,
               int aNbMember, const QString &aResponsable = QString(), const QString &aSeason = Season)
{
    TDemoClub::Insert(aDb, u"Comities"_s,
                      {{u"ComitiesID"_s, aId},
                       {u"ClubSeasonName"_s, aSeason},
                       {u"ComitiesName"_s, aName},
                       {u"ComitiesResponsable"_s, aResponsable},
                       {u"ComitiesType"_s, aType},
                       {u"ComitiesOrder"_s, aOrder},
                       {u"ComitiesNbMember"_s, aNbMember},
                       {u"CalID"_s, 1}});
}

// Adds the member row alone; ComitiesNbMember of the committee stays as AddComity wrote it.
// Responsable is stored as the text True or False, whereas a member added through the module is
// expected to have null there.
void AddComityMember(QSqlDatabase &aDb, int aId, int aComitiesID, int aMemberID, const QString &aName,
                     bool bResponsable)
{
    TDemoClub::Insert(aDb, u"ComitiesMembers"_s,
                      {{u"ComitiesMemberID"_s, aId},
                       {u"ComitiesID"_s, aComitiesID},
                       {u"MemberID"_s, aMemberID},
                       {u"NomComplet"_s, aName},
                       {u"Responsable"_s, bResponsable ? u"True"_s : u"False"_s}});
}

// Two committees of the season: the finances (7) with three members, its responsible
// person first, and the Christmas party (8) with one; a donation request (40), a volunteer
// action (50) and a sponsorship (60) of the season.
void ArrangeSeason(QSqlDatabase &aDb)
{
    // The count of 3 and the name must agree with the member rows 70 to 72 below, because the
    // tests work out their expected values from them: 4 after an addition, 2 after a removal.
    AddComity(aDb, 7, u"Finances"_s, 0, 1, 3, u"Amélie Tremblay"_s);
    // Has no responsible person and the highest order of the season, 2, so the next new committee
    // of this season would get 3.
    AddComity(aDb, 8, u"Fête de Noël"_s, 2, 2, 1);
    AddComityMember(aDb, 70, 7, 1, u"Amélie Tremblay"_s, true);
    AddComityMember(aDb, 71, 7, 12, u"Luc Pelletier"_s, false);
    AddComityMember(aDb, 72, 7, 5, u"Élise Bouchard"_s, false);
    // Luc Pelletier, member 12, belongs to both committees. An operation on committee 7 that
    // selected by member alone would change this row as well, and the counts for committee 8 would
    // show it.
    AddComityMember(aDb, 80, 8, 12, u"Luc Pelletier"_s, false);
    // The keys 40, 50 and 60 differ between the three tables, so a key that exists in one serves
    // as a key not found in another.
    TDemoClub::Insert(aDb, u"Donation"_s,
                      {{u"DonationID"_s, 40}, {u"ClubSeason"_s, Season}, {u"ApplicationTitle"_s, u"Camp"_s}});
    TDemoClub::Insert(aDb, u"VolunteersActions"_s,
                      {{u"VolunteersID"_s, 50},
                       {u"ClubSeason"_s, Season},
                       {u"VolunteersDate"_s, u"2025-10-04T00:00:00"_s}});
    TDemoClub::Insert(
        aDb, u"Sponsorship"_s,
        {{u"SponsorID"_s, 60}, {u"ClubSeason"_s, Season}, {u"SponsorDate"_s, u"2025-11-02T00:00:00"_s}});
}

} // namespace

// QTest drives the slots: initTestCase runs once, then init and cleanup run around each data row,
// so each row starts from the season that ArrangeSeason inserts. The tests call the module, then
// compare three things: the server's request log, the server's database read directly, and the
// module's own tables or cache files. The station owns the module and the server that they share,
// and what one row leaves behind must be gone before the next, as the fixture keys are fixed.
class tst_CohortdeskCommittees : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // QTest finds the data of a test by its name with _data appended, so the two slots of such a
    // pair must be renamed together.
    void requestsAreSentByteExact_data();
    void requestsAreSentByteExact();
    void newCommitteeComesAfterTheSeasonsLast_data();
    void newCommitteeComesAfterTheSeasonsLast();
    void deletedCommitteeTakesItsMembers_data();
    void deletedCommitteeTakesItsMembers();
    void interruptedCommitteeDeletionCompletesWhenRunAgain_data();
    void interruptedCommitteeDeletionCompletesWhenRunAgain();
    void duplicateMemberIsToldAndNothingIsSent();
    void addedMemberIsCountedInItsCommittee();
    void removedMemberIsCountedOut_data();
    void removedMemberIsCountedOut();
    void memberOperationsRefuseWhatIsNotThere_data();
    void memberOperationsRefuseWhatIsNotThere();
    void refusedMemberRowLeavesNoCountPending_data();
    void refusedMemberRowLeavesNoCountPending();
    void committeeTypesAfterServerAndCacheLoads();
    void cacheNamesDifferingInCaseAreOneFile_data();
    void cacheNamesDifferingInCaseAreOneFile();
    void seasonRowsAreAddedStamped_data();
    void seasonRowsAreAddedStamped();
    void seasonRowsAreDeleted_data();
    void seasonRowsAreDeleted();
    void donationStatusLabel_data();
    void donationStatusLabel();
    void sponsorshipFundRaisingLabel();

private:
    TCohortdesk &Module() { return FStation.Module(); }
    // Opens a view of the server's data that does not pass through the module or the request log,
    // so checking a result adds no request to the ones being counted.
    QSqlDatabase Db() const { return FServer.Database(u"demo"_s); }
    QVariant Scalar(const QString &aSql) const { return TSql::Scalar(Db(), aSql); }
    QStringList CacheFiles() const { return FStation.CacheFiles(); }

    // Must stay declared before FServer: members are initialised in the order of declaration, and
    // FServer is bound to what this object returns.
    TClubDataStation FStation;
    TLocalClubServer &FServer = FStation.Server();
};

void tst_CohortdeskCommittees::initTestCase()
{
    FStation.Start();
}

// Runs before each data row, not just once per test function. ArrangeSeason inserts fixed keys and
// the tests count whole tables, so Begin has to come first and leave no rows of an earlier test.
void tst_CohortdeskCommittees::init()
{
    FStation.Begin();
    // A named variable is needed because ArrangeSeason takes a non-const reference, to which the
    // temporary returned by Db cannot bind.
    QSqlDatabase db = Db();
    ArrangeSeason(db);
}

// QTest calls this after a failed row too, so the station is ended whatever the outcome of the
// test.
void tst_CohortdeskCommittees::cleanup()
{
    FStation.End();
}

// Each row gives one operation, the complete list of requests it may cause, in order, and the
// cache files found afterwards. An operation that needs committees loaded loads them inside its
// own lambda, so that load appears in the list as well.
void tst_CohortdeskCommittees::requestsAreSentByteExact_data()
{
    QTest::addColumn<TCall>("call");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("files"); // the cache files afterwards

    const QString comities = Load(u"Comities"_s, ComitiesSql);
    const QString membersOf7 = Load(u"ComitiesMembers"_s, MembersOf7);
    // The check for an existing membership, here for member 12 in committee 7. The row for
    // AddNewComitiesMember reuses it with the member number replaced.
    const QString verify7And12 = Load(
        u"ComitiesMembers"_s, u"SELECT * FROM ComitiesMembers WHERE ComitiesID ='7'AND MemberID ='12'"_s);
    // The condition leaves out negative orders, and null ones too because a comparison with null
    // is not true. The ascending sort puts the highest order in the last row.
    const QString lastOrder = Load(
        u"Comities"_s, u"SELECT ComitiesOrder, ClubSeasonName FROM Comities WHERE ComitiesOrder > -1 AND "
                       u"ClubSeasonName = 'l''été' ORDER BY ComitiesOrder"_s);
    const QString donations = Load(u"Donation"_s, u"SELECT * FROM Donation WHERE ClubSeason = "_s + Quoted);
    const QString volunteers =
        Load(u"VolunteersActions"_s, u"SELECT * FROM VolunteersActions WHERE ClubSeason = "_s + Quoted +
                                         u" ORDER BY VolunteersDate"_s);
    const QString sponsors = Load(u"Sponsorship"_s, u"SELECT * FROM Sponsorship WHERE ClubSeason = "_s +
                                                        Quoted + u" ORDER BY SponsorDate"_s);
    const QStringList noFile;
    const QStringList comitiesFile{u"Comities.mtb"_s};
    const QStringList membersFile{u"comitiesMembers.mtb"_s};
    const QStringList bothFiles{u"Comities.mtb"_s, u"comitiesMembers.mtb"_s};
    // The lambdas keep this pointer and run after this function has returned, so the table must
    // not be a local object. The test object is its parent and deletes it.
    TMemTable *const caller = new TMemTable(this);

    // The second argument decides whether the rows are also written to the cache file; the request
    // is sent either way. Rows that pass false expect the same load and no Comities.mtb.
    QTest::newRow("GetComities") << TCall([](TCohortdesk &m) { m.GetComities(Season, true); })
                                 << QStringList{comities} << comitiesFile;
    // Fills the caller's table with the same statement as GetComities but leaves no cache file.
    QTest::newRow("GetTempMemTableComities")
        << TCall([caller](TCohortdesk &m) { m.GetTempMemTableComities(Season, *caller); })
        << QStringList{comities} << noFile;
    QTest::newRow("GetComitiesMembers") << TCall([](TCohortdesk &m) { m.GetComitiesMembers(7, true); })
                                        << QStringList{membersOf7} << membersFile;
    // Writes the same cache file as the full member load although it asks for a single membership,
    // so the file name does not tell which selection was stored last.
    QTest::newRow("GetComitiesMemberVerify")
        << TCall([](TCohortdesk &m) { m.GetComitiesMemberVerify(7, 12, true); }) << QStringList{verify7And12}
        << membersFile;
    QTest::newRow("GetComitiesMemberColor")
        << TCall([](TCohortdesk &m) { m.GetComitiesMemberColor(12, true); })
        << QStringList{Load(u"ComitiesMembers"_s, u"SELECT * FROM ComitiesMembers WHERE  MemberID ='12'"_s)}
        << membersFile;
    QTest::newRow("GetTempMemTableComitiesMembers")
        << TCall([caller](TCohortdesk &m) { m.GetTempMemTableComitiesMembers(7, *caller); })
        << QStringList{membersOf7} << noFile;
    // The fixture holds the orders 1 and 2, so the last is 2.
    QTest::newRow("GetLastComitiesOrder")
        << TCall([](TCohortdesk &m) { QCOMPARE(m.GetLastComitiesOrder(Season), 2); })
        << QStringList{lastOrder} << noFile;
    // No delta is expected: the new row stays in the module's table until ApplyUpdateComities
    // sends it. The cache file comes from the load at the start.
    QTest::newRow("AddNewComities") << TCall([](TCohortdesk &m) { m.AddNewComities(Season); })
                                    << QStringList{comities, lastOrder} << comitiesFile;
    // The order of the requests matters. The members go first and the committee row last, so a
    // failure in between leaves a committee that a second call can still find. The final load
    // brings the table and the cache up to date.
    QTest::newRow("DeleteComities")
        << TCall([](TCohortdesk &m) { m.DeleteComities(Season, 8); })
        << QStringList{comities,
                       u"ExecuteQry ComitiesMembers | DELETE FROM ComitiesMembers WHERE ComitiesID = 8"_s,
                       Apply(u"COMITIES"_s), comities}
        << comitiesFile;
    // Deletes by statement on the server alone: no member rows are loaded beforehand and none are
    // reloaded.
    QTest::newRow("DeleteComitiesALLMember")
        << TCall([](TCohortdesk &m) { m.DeleteComitiesALLMember(7); })
        << QStringList{u"ExecuteQry ComitiesMembers | DELETE FROM ComitiesMembers WHERE ComitiesID = 7"_s}
        << noFile;
    // Nothing has been loaded when this runs, and the call is expected to send no request and
    // write no file.
    QTest::newRow("SetComitiesType") << TCall([](TCohortdesk &m) { m.SetComitiesType(7, 2); })
                                     << QStringList() << noFile;
    // The committees must be loaded first, because the count is changed in that table. Then come
    // the duplicate check, the load of the members, the new member row, the committee's new count,
    // and the members once more. The member row goes before the count, so a refused member never
    // leaves a raised count on the server.
    QTest::newRow("AddNewComitiesMember") << TCall([](TCohortdesk &m) {
        m.GetComities(Season, false);
        // The arguments are member 8 and committee 7, in that order. The 8 is not the committee of
        // the same number.
        m.AddNewComitiesMember(u"Hugo Lavoie"_s, u"Finances"_s, 8, 7);
    })
                                          << QStringList{comities,
                                                         QString(verify7And12).replace(u"'12'"_s, u"'8'"_s),
                                                         membersOf7,
                                                         Apply(u"COMITIESMEMBERS"_s),
                                                         Apply(u"COMITIES"_s),
                                                         membersOf7}
                                          << membersFile;
    // Here too the member row is sent before the count. No load follows the two deltas, so the
    // member table has to be right from the local deletion alone.
    QTest::newRow("DeleteComitiesMember") << TCall([](TCohortdesk &m) {
        m.GetComities(Season, true);
        m.DeleteComitiesMember(12, 7);
    }) << QStringList{comities, membersOf7, Apply(u"COMITIESMEMBERS"_s), Apply(u"COMITIES"_s)}
                                          << bothFiles;
    QTest::newRow("GetDonation") << TCall([](TCohortdesk &m) { m.GetDonation(Season, true); })
                                 << QStringList{donations} << QStringList{u"Donation.mtb"_s};
    QTest::newRow("GetVolunteers") << TCall([](TCohortdesk &m) { m.GetVolunteers(Season, true); })
                                   << QStringList{volunteers} << QStringList{u"Volunteers.mtb"_s};
    QTest::newRow("GetSponsor") << TCall([](TCohortdesk &m) { m.GetSponsor(Season, true); })
                                << QStringList{sponsors} << QStringList{u"Sponsorship.mtb"_s};
    QTest::newRow("GetSponsorTempMemTable")
        << TCall([caller](TCohortdesk &m) { m.GetSponsorTempMemTable(Season, *caller); })
        << QStringList{sponsors} << noFile;
    // Only the load is sent. The new donation waits in the table until ApplyUpdateDonation, as a
    // new committee does.
    QTest::newRow("AddDonation") << TCall([](TCohortdesk &m) { m.AddDonation(Season); })
                                 << QStringList{donations} << QStringList{u"Donation.mtb"_s};
    // A deletion loads the season, sends the change and loads again, so the table and its cache
    // file end up holding what the server holds.
    QTest::newRow("DelVolunteers") << TCall([](TCohortdesk &m) { m.DelVolunteers(Season, 50); })
                                   << QStringList{volunteers, Apply(u"VOLUNTEERSACTIONS"_s), volunteers}
                                   << QStringList{u"Volunteers.mtb"_s};
}

void tst_CohortdeskCommittees::requestsAreSentByteExact()
{
    QFETCH(TCall, call);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, files);

    call(Module());

    // The whole log is compared, so a request too many, one missing or two swapped all fail the
    // row, as does a difference of one character.
    QCOMPARE(Requests(FServer.Log()), requests);
    QCOMPARE(CacheFiles(), files);
}

// The next order is the highest non-negative order of the season plus one, or 1 when there is
// none.
void tst_CohortdeskCommittees::newCommitteeComesAfterTheSeasonsLast_data()
{
    QTest::addColumn<QVariantList>("orders");
    QTest::addColumn<int>("next");
    // The highest order is 4, so the new committee gets 5; the -1 plays no part.
    QTest::newRow("orders -1, 1, 2, 4") << QVariantList{-1, 1, 2, 4} << 5;
    QTest::newRow("no committee") << QVariantList{} << 1;
    // Neither -1 nor null passes the condition ComitiesOrder > -1. The last order counts as 0 and
    // the new one is 1, as for an empty season.
    QTest::newRow("negative and empty orders only") << QVariantList{-1, QVariant()} << 1;
}

void tst_CohortdeskCommittees::newCommitteeComesAfterTheSeasonsLast()
{
    QFETCH(QVariantList, orders);
    QFETCH(int, next);
    // A season of its own keeps the fixture's committees out of the calculation. Were the season
    // ignored, the row without committees would find the fixture's order 2 and give 3 instead of
    // 1.
    const QString season = u"2026-2027"_s;
    {
        QSqlDatabase db = Db();
        // The keys start at 100 to stay clear of the fixture's committees 7 and 8.
        for (int i = 0; i < orders.size(); ++i)
            AddComity(db, 100 + i, u"Comité %1"_s.arg(i), 0, orders[i], 0, QString(), season);
    }
    QCOMPARE(Module().GetLastComitiesOrder(season), next - 1);
    const QString before = WholeSecondsNow();

    QCOMPARE(Module().AddNewComities(season), next);

    TMemTable &comities = *Module().FDMemTableComitiesCalendar;
    // The row is still being inserted, so the caller can fill in the name before anything is sent.
    QCOMPARE(comities.State(), TDataSetState::Insert);
    QCOMPARE(comities.FieldByName(u"ClubSeasonName"_s)->AsString(), season);
    QCOMPARE(comities.FieldByName(u"ComitiesType"_s)->AsInteger(), 0);
    QCOMPARE(comities.FieldByName(u"ComitiesEmailType"_s)->AsString(), u"MembersDirect"_s);
    QCOMPARE(comities.FieldByName(u"ComitiesNbMember"_s)->AsInteger(), 0);
    QCOMPARE(comities.FieldByName(u"ComitiesOrder"_s)->AsInteger(), next);
    const QDateTime stamp = comities.FieldByName(u"TimeStamp"_s)->AsDateTime();
    // The stamp carries no milliseconds, which lets it be compared further down with bounds that
    // are cut to the second.
    QCOMPARE(stamp.time().msec(), 0);

    comities.FieldByName(u"ComitiesName"_s)->SetAsString(u"Accueil"_s);
    Module().ApplyUpdateComities();
    // Finds the row by the name given above and by its order, so this also shows that both reached
    // the server.
    const QString stored =
        Scalar(u"SELECT TimeStamp FROM Comities WHERE ComitiesName = 'Accueil' AND ComitiesOrder = %1"_s.arg(
                   next))
            .toString();
    QVERIFY2(before <= stored && stored <= WholeSecondsNow(), qPrintable(stored));
}

// Deleting committee 7 takes its three members along and leaves the one of committee 8. An unknown
// key changes nothing: both committees and all four member rows remain, and the outcome is told in
// the returned text.
void tst_CohortdeskCommittees::deletedCommitteeTakesItsMembers_data()
{
    QTest::addColumn<int>("comitiesID");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("committeesLeft");
    QTest::addColumn<int>("membersLeft");
    QTest::newRow("found") << 7 << u"Ok"_s << QStringList{u"8"_s} << 1;
    QTest::newRow("not found") << 99 << u"Comité non trouvée !"_s << QStringList{u"7"_s, u"8"_s} << 4;
}

void tst_CohortdeskCommittees::deletedCommitteeTakesItsMembers()
{
    QFETCH(int, comitiesID);
    QFETCH(QString, result);
    QFETCH(QStringList, committeesLeft);
    QFETCH(int, membersLeft);

    QCOMPARE(Module().DeleteComities(Season, comitiesID), result);

    // The module's table must agree with the server in both cases, after the reload that follows a
    // deletion as after the single load that found nothing.
    QCOMPARE(Column(*Module().FDMemTableComitiesCalendar, u"ComitiesID"_s), committeesLeft);
    QCOMPARE(Scalar(u"SELECT COUNT(*) FROM Comities"_s).toInt(), committeesLeft.size());
    QCOMPARE(Scalar(u"SELECT COUNT(*) FROM ComitiesMembers"_s).toInt(), membersLeft);
    QCOMPARE(Scalar(u"SELECT COUNT(*) FROM ComitiesMembers WHERE ComitiesID = 8"_s).toInt(), 1);
}

// The two Between columns say what the server still holds after the first call, and rerun is what
// the second call returns. A refused request changes nothing on the server, while one whose answer
// is lost has already taken effect.
void tst_CohortdeskCommittees::interruptedCommitteeDeletionCompletesWhenRunAgain_data()
{
    QTest::addColumn<QString>("operation"); // the request that fails the first time
    QTest::addColumn<int>("fault");         // TFault::TKind
    QTest::addColumn<bool>("committeeBetween");
    QTest::addColumn<bool>("membersBetween");
    QTest::addColumn<QString>("rerun");

    const int refused = int(TFault::TKind::ServerError);
    const int lost = int(TFault::TKind::AnswerLost);
    // The members could not be deleted, so the committee was not attempted either and both are
    // still there. The second call does the whole work.
    QTest::newRow("members' deletion refused") << u"ExecuteQry"_s << refused << true << true << u"Ok"_s;
    // The connection broke after the server ran the statement: it runs once more, changing
    // nothing more, and the deletion goes through at once.
    QTest::newRow("members' deletion, answer lost")
        << u"ExecuteQry"_s << lost << false << false << u"Comité non trouvée !"_s;
    // The members are already gone and the committee is left. The second call finds it, its member
    // statement matches no row, and the deletion finishes normally.
    QTest::newRow("committee's deletion refused")
        << u"ApplyFDDatasetDelta"_s << refused << true << false << u"Ok"_s;
    // The server deleted everything: the rerun finds nothing left to do.
    QTest::newRow("committee's deletion, answer lost")
        << u"ApplyFDDatasetDelta"_s << lost << false << false << u"Comité non trouvée !"_s;
}

void tst_CohortdeskCommittees::interruptedCommitteeDeletionCompletesWhenRunAgain()
{
    QFETCH(QString, operation);
    QFETCH(int, fault);
    QFETCH(bool, committeeBetween);
    QFETCH(bool, membersBetween);
    QFETCH(QString, rerun);
    const auto count = [this](const QString &aSql) { return Scalar(aSql).toInt(); };
    FServer.Faults().Set(operation, {TFault::TKind(fault), 0, 1});

    // A refusal must reach the caller as an exception, so returning normally is accepted only when
    // the answer was lost. In that case either ending passes, and the state of the server decides.
    try {
        Module().DeleteComities(Season, 8);
        QVERIFY(TFault::TKind(fault) == TFault::TKind::AnswerLost);
    } catch (const Exception &) {
    }
    // Committee 8 has exactly one member, so both counts are 0 or 1 and can be compared with the
    // flags converted to int.
    QCOMPARE(count(u"SELECT COUNT(*) FROM Comities WHERE ComitiesID = 8"_s), int(committeeBetween));
    QCOMPARE(count(u"SELECT COUNT(*) FROM ComitiesMembers WHERE ComitiesID = 8"_s), int(membersBetween));

    // The same call again, with no clean-up in between: recovery has to need nothing more than
    // repeating the operation.
    QCOMPARE(Module().DeleteComities(Season, 8), rerun);

    // As after one call that went through: committee 8 and its member gone, the rest kept.
    QCOMPARE(Column(*Module().FDMemTableComitiesCalendar, u"ComitiesID"_s), QStringList{u"7"_s});
    QCOMPARE(count(u"SELECT COUNT(*) FROM Comities WHERE ComitiesID = 8"_s), 0);
    QCOMPARE(count(u"SELECT COUNT(*) FROM ComitiesMembers WHERE ComitiesID = 8"_s), 0);
    QCOMPARE(count(u"SELECT COUNT(*) FROM Comities"_s), 1);
    QCOMPARE(count(u"SELECT COUNT(*) FROM ComitiesMembers WHERE ComitiesID = 7"_s), 3);
}

// Member 12 is already in committee 7. The add is refused with a message to the user and the
// return value 0, not with an exception, unlike the refusals in
// memberOperationsRefuseWhatIsNotThere.
void tst_CohortdeskCommittees::duplicateMemberIsToldAndNothingIsSent()
{
    Module().GetComities(Season, false);
    // Leaves the load of the committees out of the count of requests below.
    FServer.Log().Clear();

    QCOMPARE(Module().AddNewComitiesMember(u"Luc Pelletier"_s, u"Finances"_s, 12, 7), 0);

    QCOMPARE(FStation.Prompts().Texts(TPromptKind::Message),
             QStringList{u"Ce Membre fait déja parti du Comité"_s});
    const QStringList requests = Requests(FServer.Log());
    // One request is allowed, the load that looks for the membership. No delta goes out, so the
    // row and the count stay as they were.
    QCOMPARE(requests.size(), 1);
    QVERIFY(requests[0].startsWith(u"GetFDDataset"_s));
    QCOMPARE(Scalar(u"SELECT ComitiesNbMember FROM Comities WHERE ComitiesID = 7"_s).toInt(), 3);
    QCOMPARE(Scalar(u"SELECT COUNT(*) FROM ComitiesMembers"_s).toInt(), 4);
}

void tst_CohortdeskCommittees::addedMemberIsCountedInItsCommittee()
{
    TMemTable &comities = *Module().FDMemTableComitiesCalendar;
    Module().GetComities(Season, false);
    // A window left the cursor on the other committee.
    QVERIFY(comities.Locate(u"ComitiesID"_s, 8));
    const QString before = WholeSecondsNow();

    // Returns 1 for a member that was added, against 0 for a duplicate.
    QCOMPARE(Module().AddNewComitiesMember(u"Hugo Lavoie"_s, u"Finances"_s, 8, 7), 1);

    // The count goes from 3 to 4 in committee 7 and stays 1 in committee 8. Had the module changed
    // the row under the cursor instead of looking up the committee, the two would be the other way
    // round: 3 and 2.
    QCOMPARE(Scalar(u"SELECT ComitiesNbMember FROM Comities WHERE ComitiesID = 7"_s).toInt(), 4);
    QCOMPARE(Scalar(u"SELECT ComitiesNbMember FROM Comities WHERE ComitiesID = 8"_s).toInt(), 1);
    QSqlQuery added = TSql::Exec(Db(), u"SELECT ComitiesID, ComitiesName, NomComplet, Responsable, TimeStamp "
                                       u"FROM ComitiesMembers WHERE MemberID = 8"_s);
    QVERIFY(added.next());
    QCOMPARE(added.value(0).toInt(), 7);
    QCOMPARE(added.value(1).toString(), u"Finances"_s);
    QCOMPARE(added.value(2).toString(), u"Hugo Lavoie"_s);
    // The add leaves the responsible mark empty; it does not write False.
    QVERIFY(added.value(3).isNull());
    const QString stored = added.value(4).toString();
    QVERIFY2(before <= stored && stored <= WholeSecondsNow(), qPrintable(stored));
    QVERIFY(!added.next());

    // The member table is the committee's, reloaded, and so is its cache.
    TMemTable &members = *Module().FDMemTableComitiesMembers;
    // No change may stay pending in the table, or a later send would carry the new member a second
    // time.
    QCOMPARE(members.ChangeCount(), 0);
    // The responsible person comes first, then the two marked False, with Luc before Élise because
    // the accented capital sorts after the plain letters. The new member has no mark and comes
    // last.
    QCOMPARE(Column(members, u"NomComplet"_s),
             (QStringList{u"Amélie Tremblay"_s, u"Luc Pelletier"_s, u"Élise Bouchard"_s, u"Hugo Lavoie"_s}));
    // Reads the table back from the cache file. Four rows show that the file was written again
    // after the addition; the one from the load before it would give three.
    Module().InitMemTablescomitiesMembers();
    QCOMPARE(members.RecordCount(), 4);
}

// Removing the responsible member must also empty the name kept on the committee row. Removing
// someone else must leave that name alone.
void tst_CohortdeskCommittees::removedMemberIsCountedOut_data()
{
    QTest::addColumn<int>("memberID");
    QTest::addColumn<QString>("responsable");
    QTest::newRow("the responsible member") << 1 << QString();
    QTest::newRow("another member") << 12 << u"Amélie Tremblay"_s;
}

void tst_CohortdeskCommittees::removedMemberIsCountedOut()
{
    QFETCH(int, memberID);
    QFETCH(QString, responsable);
    TMemTable &comities = *Module().FDMemTableComitiesCalendar;
    Module().GetComities(Season, false);
    // Puts the cursor on the committee that is not concerned, so a count changed on the current
    // row would show up in committee 8.
    QVERIFY(comities.Locate(u"ComitiesID"_s, 8));

    // Returns the key of the committee, not the number of rows removed.
    QCOMPARE(Module().DeleteComitiesMember(memberID, 7), 7);

    QCOMPARE(Scalar(u"SELECT ComitiesNbMember FROM Comities WHERE ComitiesID = 7"_s).toInt(), 2);
    QCOMPARE(Scalar(u"SELECT ComitiesResponsable FROM Comities WHERE ComitiesID = 7"_s).toString(),
             responsable);
    QCOMPARE(Scalar(u"SELECT ComitiesNbMember FROM Comities WHERE ComitiesID = 8"_s).toInt(), 1);
    QCOMPARE(
        Scalar(u"SELECT COUNT(*) FROM ComitiesMembers WHERE ComitiesID = 7 AND MemberID = %1"_s.arg(memberID))
            .toInt(),
        0);
    // Luc Pelletier stays in the other committee.
    QCOMPARE(Scalar(u"SELECT COUNT(*) FROM ComitiesMembers WHERE ComitiesID = 8"_s).toInt(), 1);
    // The fixture's three members less one, reached without a reload as the request list of
    // DeleteComitiesMember shows.
    QCOMPARE(Module().FDMemTableComitiesMembers->RecordCount(), 2);
}

// The loads column gives the number of requests sent before the refusal. The committee is looked
// up in the table already loaded, so an unknown one costs none; a missing member is noticed only
// after the committee's members have been loaded, which costs one.
void tst_CohortdeskCommittees::memberOperationsRefuseWhatIsNotThere_data()
{
    QTest::addColumn<TCall>("call");
    QTest::addColumn<bool>("loadComities");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("loads");

    const QString noComity = u"Comité non trouvée !"_s;
    const TCall add = [](TCohortdesk &m) { m.AddNewComitiesMember(u"Hugo Lavoie"_s, u"Finances"_s, 8, 99); };
    const TCall remove = [](TCohortdesk &m) { m.DeleteComitiesMember(1, 99); };
    QTest::newRow("add to an unknown committee") << add << true << noComity << 0;
    QTest::newRow("remove from an unknown committee") << remove << true << noComity << 0;
    // Committee 7 exists on the server, yet the call is refused: what counts is the module's
    // loaded table. Callers have to load the committees before they add or remove members.
    QTest::newRow("add with no committee loaded")
        << TCall([](TCohortdesk &m) { m.AddNewComitiesMember(u"Hugo Lavoie"_s, u"Finances"_s, 8, 7); })
        << false << noComity << 0;
    QTest::newRow("remove a member the committee does not hold")
        << TCall([](TCohortdesk &m) { m.DeleteComitiesMember(8, 7); }) << true << u"Membre non trouvée,"_s
        << 1;
}

void tst_CohortdeskCommittees::memberOperationsRefuseWhatIsNotThere()
{
    QFETCH(TCall, call);
    QFETCH(bool, loadComities);
    QFETCH(QString, error);
    QFETCH(int, loads);
    if (loadComities)
        Module().GetComities(Season, false);
    FServer.Log().Clear();

    try {
        call(Module());
        // Reached only if the call returned without raising, which would mean the refusal did not
        // happen.
        QFAIL("the operation went through");
    } catch (const Exception &raised) {
        QCOMPARE(raised.Message(), error);
    }

    const QStringList requests = Requests(FServer.Log());
    QCOMPARE(requests.size(), loads);
    // With the comparison above, this shows that whatever was sent was a load, so no change went
    // out.
    QCOMPARE(requests.filter(u"GetFDDataset"_s).size(), loads);
    // The sum is 3 for committee 7 plus 1 for committee 8, so an altered count on either of them
    // would show.
    QCOMPARE(Scalar(u"SELECT SUM(ComitiesNbMember) FROM Comities"_s).toInt(), 4);
    QCOMPARE(Scalar(u"SELECT COUNT(*) FROM ComitiesMembers"_s).toInt(), 4);
    // The refusal is left to the caller as an exception; the module itself shows the user nothing.
    QVERIFY(FStation.Prompts().Records().isEmpty());
}

void tst_CohortdeskCommittees::refusedMemberRowLeavesNoCountPending_data()
{
    QTest::addColumn<TCall>("call");
    QTest::newRow("add") << TCall(
        [](TCohortdesk &m) { m.AddNewComitiesMember(u"Hugo Lavoie"_s, u"Finances"_s, 8, 7); });
    QTest::newRow("remove") << TCall([](TCohortdesk &m) { m.DeleteComitiesMember(1, 7); });
}

// The first delta of both operations carries the member row, and that is the one the server
// refuses. The local change to the committee's count must not outlive this failure.
void tst_CohortdeskCommittees::refusedMemberRowLeavesNoCountPending()
{
    QFETCH(TCall, call);
    TMemTable &comities = *Module().FDMemTableComitiesCalendar;
    Module().GetComities(Season, false);
    FServer.Faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::ServerError, 0, 1});

    QVERIFY_THROWS_EXCEPTION(Exception, call(Module()));

    // The committee row is as loaded: a later send of the committees carries no count.
    QCOMPARE(comities.State(), TDataSetState::Browse);
    QCOMPARE(comities.ChangeCount(), 0);
    QCOMPARE(comities.FieldByName(u"ComitiesNbMember"_s)->AsInteger(), 3);
    // The refused delta is the only one logged: the module stopped there and did not go on to send
    // the count.
    QCOMPARE(FServer.Log().Entries(u"ApplyFDDatasetDelta"_s).size(), 1);
    QCOMPARE(Scalar(u"SELECT ComitiesNbMember FROM Comities WHERE ComitiesID = 7"_s).toInt(), 3);
}

// ComitiesTypeList has one entry per committee in table order, repeats included, so position in
// the list matches position in the table. Loads from the server and from the cache must both
// rebuild it.
void tst_CohortdeskCommittees::committeeTypesAfterServerAndCacheLoads()
{
    {
        QSqlDatabase db = Db();
        // Type 0 with order 3 sorts between Finances (0, 1) and Fête de Noël (2, 2), which gives
        // the types 0, 0, 2.
        AddComity(db, 9, u"Accueil"_s, 0, 3, 0);
    }
    TMemTable &comities = *Module().FDMemTableComitiesCalendar;

    Module().GetComities(Season, true);
    const QStringList types{u"0"_s, u"0"_s, u"2"_s};
    QCOMPARE(ComitiesTypeList, types);
    // Building the list must not leave the cursor at the end of the table; it is back on the first
    // row.
    QCOMPARE(comities.RecNo(), 1);
    QCOMPARE(comities.FieldByName(u"CalTitle"_s)->AsString(), u"Réunion d'ouverture"_s);

    // Another season's load, not cached, empties the list; the cache brings it back.
    Module().GetComities(u"2030-2031"_s, false);
    QVERIFY(ComitiesTypeList.isEmpty());
    FServer.Log().Clear();
    // The load of the other season passed false and so left the file of the first load in place.
    // That file is what is read here.
    Module().InitMemTablesComities();
    QCOMPARE(ComitiesTypeList, types);
    QCOMPARE(comities.RecNo(), 1);
    QCOMPARE(Column(comities, u"ComitiesName"_s),
             (QStringList{u"Finances"_s, u"Accueil"_s, u"Fête de Noël"_s}));
    QVERIFY(Requests(FServer.Log()).isEmpty());
}

// The table column holds the object name under which the module's table is found, so it has to
// follow any change of that name.
void tst_CohortdeskCommittees::cacheNamesDifferingInCaseAreOneFile_data()
{
    QTest::addColumn<TCall>("load");
    QTest::addColumn<TCall>("reload");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("otherCase");
    QTest::addColumn<int>("rows");
    QTest::newRow("committees") << TCall([](TCohortdesk &m) { m.GetComities(Season, true); })
                                << TCall([](TCohortdesk &m) { m.InitMemTablesComities(); })
                                << u"FDMemTableComitiesCalendar"_s << u"Comities.mtb"_s << u"comities.mtb"_s
                                << 2;
    QTest::newRow("committee members")
        << TCall([](TCohortdesk &m) { m.GetComitiesMembers(7, true); })
        << TCall([](TCohortdesk &m) { m.InitMemTablescomitiesMembers(); }) << u"FDMemTableComitiesMembers"_s
        << u"comitiesMembers.mtb"_s << u"ComitiesMembers.mtb"_s << 3;
}

// On a file system that tells upper from lower case, the two spellings would be two files. The
// module has to read either one and still end up with a single file under its own spelling.
void tst_CohortdeskCommittees::cacheNamesDifferingInCaseAreOneFile()
{
    QFETCH(TCall, load);
    QFETCH(TCall, reload);
    QFETCH(QString, table);
    QFETCH(QString, written);
    QFETCH(QString, otherCase);
    QFETCH(int, rows);
    const QDir folder(FStation.CacheFolder());

    load(Module());
    QCOMPARE(CacheFiles(), QStringList{written});
    // The file as another station's folder holds it, under the other spelling.
    QVERIFY(QFile::rename(folder.filePath(written), folder.filePath(otherCase)));
    TMemTable &loaded = *Module().findChild<TMemTable *>(table);
    // Closed so that the rows counted after the reload can only have come from the renamed file
    // and not from the load before it.
    loaded.Close();

    reload(Module());
    QVERIFY(loaded.Active());
    QCOMPARE(loaded.RecordCount(), rows);

    // The next load writes its own name and leaves no second copy.
    load(Module());
    // Comparing the full list checks both the spelling and the absence of the renamed file.
    QCOMPARE(CacheFiles(), QStringList{written});
}

// Three names belong to each kind of row: the module's table object, the change set as it is sent,
// in capitals, and the table on the server. They are separate columns because they do not follow
// from one another.
void tst_CohortdeskCommittees::seasonRowsAreAddedStamped_data()
{
    QTest::addColumn<TCall>("add");
    QTest::addColumn<TCall>("apply");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("applyName");
    QTest::addColumn<QString>("serverTable");
    QTest::newRow("donation") << TCall([](TCohortdesk &m) { m.AddDonation(Season); })
                              << TCall([](TCohortdesk &m) { m.ApplyUpdateDonation(); })
                              << u"FDMemTableDonation"_s << u"DONATION"_s << u"Donation"_s;
    QTest::newRow("volunteer action")
        << TCall([](TCohortdesk &m) { m.AddVolunteers(Season); })
        << TCall([](TCohortdesk &m) { m.ApplyUpdateVolunteers(); }) << u"FDMemTableVolunteers"_s
        << u"VOLUNTEERSACTIONS"_s << u"VolunteersActions"_s;
    QTest::newRow("sponsorship") << TCall([](TCohortdesk &m) { m.AddSponsor(Season); })
                                 << TCall([](TCohortdesk &m) { m.ApplyUpdateSponsor(); })
                                 << u"FDMemTableSponsor"_s << u"SPONSORSHIP"_s << u"Sponsorship"_s;
}

void tst_CohortdeskCommittees::seasonRowsAreAddedStamped()
{
    QFETCH(TCall, add);
    QFETCH(TCall, apply);
    QFETCH(QString, table);
    QFETCH(QString, applyName);
    QFETCH(QString, serverTable);
    TMemTable &rows = *Module().findChild<TMemTable *>(table);
    const QString before = WholeSecondsNow();

    add(Module());
    // Adding only opens a new row with its season and stamp filled in; sending it is a separate
    // step, which the caller takes once the other fields are entered.
    QCOMPARE(rows.State(), TDataSetState::Insert);
    QCOMPARE(rows.FieldByName(u"ClubSeason"_s)->AsString(), Season);
    QCOMPARE(rows.FieldByName(u"TimeStamp"_s)->AsDateTime().time().msec(), 0);
    apply(Module());

    const QList<TLoggedRequest> sent = FServer.Log().Entries(u"ApplyFDDatasetDelta"_s);
    // One change set with a single inserted row: the fixture's own row was loaded unchanged and
    // must not be sent along.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].ChangeSetTable, applyName);
    QCOMPARE(sent[0].ChangeRows.size(), 1);
    QCOMPARE(sent[0].ChangeRows[0].RowState, u"Inserted"_s);
    QCOMPARE(sent[0].ChangeRows[0].Current.value(u"ClubSeason"_s).toString(), Season);
    // The fixture rows are inserted without a stamp, so the condition picks out the new row.
    const QString stored =
        Scalar(u"SELECT TimeStamp FROM %1 WHERE TimeStamp IS NOT NULL"_s.arg(serverTable)).toString();
    QVERIFY2(before <= stored && stored <= WholeSecondsNow(), qPrintable(stored));
    // The fixture's row and the new one. The season is compared on the server, so it must have
    // been stored with its single apostrophe and not with the doubled one.
    QCOMPARE(Scalar(u"SELECT COUNT(*) FROM %1 WHERE ClubSeason = 'l''été'"_s.arg(serverTable)).toInt(), 2);
}

// The failing rows use a key that exists in another table, such as 50, a volunteer action, for a
// donation. A deletion aimed at the wrong table would find it and not report it missing.
void tst_CohortdeskCommittees::seasonRowsAreDeleted_data()
{
    using TDelete = std::function<QString(TCohortdesk &, int)>;
    QTest::addColumn<TDelete>("remove");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("serverTable");
    const TDelete donation = [](TCohortdesk &m, int aKey) { return m.DelDonation(Season, aKey); };
    const TDelete volunteers = [](TCohortdesk &m, int aKey) { return m.DelVolunteers(Season, aKey); };
    const TDelete sponsor = [](TCohortdesk &m, int aKey) { return m.DelSponsor(Season, aKey); };
    QTest::newRow("donation") << donation << 40 << u"Ok"_s << u"Donation"_s;
    QTest::newRow("donation not found") << donation << 50 << u"Donation non trouvée,"_s << u"Donation"_s;
    QTest::newRow("volunteer action") << volunteers << 50 << u"Ok"_s << u"VolunteersActions"_s;
    QTest::newRow("volunteer action not found")
        << volunteers << 40 << u"Action bénévoles non trouvée,"_s << u"VolunteersActions"_s;
    QTest::newRow("sponsorship") << sponsor << 60 << u"Ok"_s << u"Sponsorship"_s;
    QTest::newRow("sponsorship not found")
        << sponsor << 40 << u"Commandite non trouvée,"_s << u"Sponsorship"_s;
}

void tst_CohortdeskCommittees::seasonRowsAreDeleted()
{
    using TDelete = std::function<QString(TCohortdesk &, int)>;
    QFETCH(TDelete, remove);
    QFETCH(int, key);
    QFETCH(QString, result);
    QFETCH(QString, serverTable);
    const bool found = result == u"Ok"_s;

    QCOMPARE(remove(Module(), key), result);

    QCOMPARE(FServer.Log().Entries(u"ApplyFDDatasetDelta"_s).size(), found ? 1 : 0);
    // A deletion loads once to find the row and once more afterwards. When the key is not found
    // the first load is the only request.
    QCOMPARE(FServer.Log().Entries(u"GetFDDataset"_s).size(), found ? 2 : 1);
    QCOMPARE(Scalar(u"SELECT COUNT(*) FROM %1"_s.arg(serverTable)).toInt(), found ? 0 : 1);
}

// Only 0, 1 and 2 have a label. A number outside them, such as 7, gives an empty one, while empty,
// non-numeric and null values are treated as 0 and read as being processed.
void tst_CohortdeskCommittees::donationStatusLabel_data()
{
    QTest::addColumn<QVariant>("status");
    QTest::addColumn<QString>("label");
    QTest::newRow("0") << QVariant(u"0"_s) << u"En traitement"_s;
    QTest::newRow("1") << QVariant(u"1"_s) << u"Accepté"_s;
    QTest::newRow("2") << QVariant(u"2"_s) << u"Refusé"_s;
    QTest::newRow("7") << QVariant(u"7"_s) << QString();
    QTest::newRow("empty") << QVariant(u""_s) << u"En traitement"_s;
    QTest::newRow("abc") << QVariant(u"abc"_s) << u"En traitement"_s;
    QTest::newRow("null") << QVariant() << u"En traitement"_s;
}

void tst_CohortdeskCommittees::donationStatusLabel()
{
    QFETCH(QVariant, status);
    QFETCH(QString, label);
    // Bound as a parameter, so that a null status reaches the database as null and not as text.
    TSql::Exec(Db(), u"UPDATE Donation SET DonationStatus = ? WHERE DonationID = 40"_s, {status});

    Module().GetDonation(Season, true);
    QCOMPARE(Module().FDMemTableDonation->FieldByName(u"StatusLabel"_s)->AsString(), label);
    // The label has to come out the same when the rows are read from the cache file as when they
    // come from the server.
    Module().InitMemTablesDonation();
    QCOMPARE(Module().FDMemTableDonation->FieldByName(u"StatusLabel"_s)->AsString(), label);
}

// The label is found by looking up the sponsorship's AssociatedFrID among the fund raisings the
// module has loaded. It therefore depends on two loads, which may come in either order.
void tst_CohortdeskCommittees::sponsorshipFundRaisingLabel()
{
    const int fundRaisingID =
        Scalar(u"SELECT FundRaisingID FROM FundraisingList ORDER BY FundRaisingID LIMIT 1"_s).toInt();
    const QString fundRaisingName =
        Scalar(u"SELECT FundRaisingName FROM FundraisingList WHERE FundRaisingID = %1"_s.arg(fundRaisingID))
            .toString();
    TSql::Exec(Db(), u"UPDATE Sponsorship SET AssociatedFrID = ? WHERE SponsorID = 60"_s, {fundRaisingID});
    {
        QSqlDatabase db = Db();
        // Names fund raising 999, for which no label is expected even once the list is loaded. Its
        // date is later than that of sponsorship 60, so it is the second row in the comparisons
        // below.
        TDemoClub::Insert(db, u"Sponsorship"_s,
                          {{u"SponsorID"_s, 61},
                           {u"ClubSeason"_s, Season},
                           {u"SponsorDate"_s, u"2025-12-01T00:00:00"_s},
                           {u"AssociatedFrID"_s, 999}});
    }
    TMemTable &sponsors = *Module().FDMemTableSponsor;

    // No fund raising loaded: no label.
    Module().GetSponsor(Season, true);
    QCOMPARE(Column(sponsors, u"FRLabel"_s), (QStringList{QString(), QString()}));

    // Loading the fund raisings after the sponsorships is enough: the label appears in rows
    // already in the table, with no new load of them.
    Module().GetFundRaising(false);
    QCOMPARE(Column(sponsors, u"FRLabel"_s), (QStringList{fundRaisingName, QString()}));
    Module().GetSponsor(Season, false);
    QCOMPARE(Column(sponsors, u"FRLabel"_s), (QStringList{fundRaisingName, QString()}));
    // The cache file was written by the first load, before any fund raising was loaded, and the
    // later load passed false. The name shown now must therefore come from the loaded list and not
    // from the file.
    Module().InitMemTablesSponsor();
    QCOMPARE(Column(sponsors, u"FRLabel"_s), (QStringList{fundRaisingName, QString()}));
}

// Runs the tests under a QCoreApplication, without a graphical platform; the messages meant for
// the user are read from the station's prompts instead.
QTEST_GUILESS_MAIN(tst_CohortdeskCommittees)
#include "tst_CohortdeskCommittees.moc"
