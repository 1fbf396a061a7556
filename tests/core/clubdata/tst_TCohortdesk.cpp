// The club data module against the local club test server (demo seed): what the server
// received (queries, statements, change-set rows), what it holds afterwards, the module's
// tables and the cached table files of the data folder.

#include "core/clubdata/TClubSql.h"
#include "core/clubdata/uCohortdesk.h"
#include "core/settings/BuildProfile.h"
#include "core/settings/uINIOperation.h"
#include "platform/Exception.h"
#include "platform/ini/TDeployment.h"
#include "platform/memtable/TMemTable.h"
#include "platform/ui/TScriptedPrompts.h"
#include "tests/support/TClubDataStation.h"
#include "testserver/TDemoClub.h"
#include "testserver/TFaultInjector.h"
#include "testserver/TRequestLog.h"
#include "testserver/TSql.h"
#include "testserver/TTestServer.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

using TCall = std::function<void(TCohortdesk &, TMemTable &)>;
// QTest columns carry their values by meta type, so the types used in the data slots below are
// declared here. A TCall lets a row hold the module call it checks; its second argument is a table
// of the caller's, for the loads that fill one instead of a table of the module.
Q_DECLARE_METATYPE(TCall)
Q_DECLARE_METATYPE(TBuildProfile)

namespace {

// A name with an apostrophe, so that a statement built without quoting would break. The demo seed
// has no fund raising of this name, so tests that insert rows under it can count exactly what they
// put in.
const QString Ete = u"Souper d'été"_s;
// Written by hand and not with TClubSql::Q, so a mistake in the quoting cannot hide by being in
// both the expected and the sent text.
const QString EteQuoted = u"'Souper d''été'"_s;

QString Fr()
{
    return TDemoClub::FundRaising;
}

// The door and draw windows' statement for the sold tickets of a fund raising.
QString SoldTickets(const QString &aQuotedFundRaising)
{
    // Takes text that is already quoted. The condition on Vendu shapes several tests: a ticket
    // that is not sold, such as number 5, is missing from the loaded table although the server has
    // it.
    return u"SELECT * FROM Billets WHERE FundRaisingName = "_s + aQuotedFundRaising + u" AND Vendu = 1"_s;
}

// The prize fields that are looked up from the winning ticket. They are shown but do not belong to
// the server's table, so the winners test checks that a change set leaves them out.
const QStringList WinnerFields{u"WinnerName"_s,    u"WinnerCie"_s,   u"WinnerTel"_s,   u"WinnerCouriel"_s,
                               u"WinnerAdresse"_s, u"WinnerVille"_s, u"WinnerCodeP"_s, u"VendeurBillet"_s};

QStringList Column(TMemTable &aTable, const QString &aField)
{
    return TClubDataStation::Column(aTable, aField);
}

QStringList StatementsSent(const TRequestLog &aLog)
{
    return TClubDataStation::StatementsSent(aLog);
}

// The server tables of the loads the server answered, in order.
QStringList LoadedTables(const TRequestLog &aLog)
{
    // Keeps the spelling that was sent, so "BILLETS" and "Billets" stay distinct and tell which
    // kind of load was made.
    QStringList tables;
    for (const TLoggedRequest &request : aLog.Entries(u"GetFDDataset"_s))
        tables.append(request.Parameters.value(u"TableName"_s).toString());
    return tables;
}

} // namespace

class tst_TCohortdesk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void prizesAreCachedAndRestoredWithoutTheServer();
    void loadsSendTheirQueryAndWriteTheirCache_data();
    void loadsSendTheirQueryAndWriteTheirCache();
    void appliesSendUnderTheirApplyName_data();
    void appliesSendUnderTheirApplyName();
    void failedLoadKeepsTheEarlierCache();
    void cancelUpdateKeepsBrowseChangesAndDropsThemFromEdit();
    void appliedChangesAreNotSentTwice();
    void memberRenameRunsTheCascade_data();
    void memberRenameRunsTheCascade();
    void memberApplyWithoutRename_data();
    void memberApplyWithoutRename();
    void failedMemberApplyKeepsTheRenamePending();
    void prizeWinnersShowTheTicketsBuyer();
    void doorEntryAndCountUseTheCurrentFundRaising();
    void eraseEntryClearsTheEntryAndKeepsTheWindowFilter_data();
    void eraseEntryClearsTheEntryAndKeepsTheWindowFilter();
    void eraseEntryOfAnUnloadedTicketChangesNothing();
    void doorSaleSendsOneSoldTicketEachTime();
    void doorSaleWithoutPricesOrDoor();
    void doorSaleWhenTheFundRaisingsCannotBeLoaded_data();
    void doorSaleWhenTheFundRaisingsCannotBeLoaded();
    void doorSaleTakesTheServersKey_data();
    void doorSaleTakesTheServersKey();
    void entryEraseReadsAKeyTheSaleCouldNotRead();
    void saleWhoseSendFailedIsSentOnce_data();
    void saleWhoseSendFailedIsSentOnce();
    void resetsSendTheirStatements_data();
    void resetsSendTheirStatements();
    void declaredStructure_data();
    void declaredStructure();
    void donationStatusLabel_data();
    void donationStatusLabel();
    void committeeTypesFollowTheCommitteeTable();

    void ticketsOfTheFundRaisingsHeldInARange();
    void sellerStatisticsCountEachSeller();
    void sellerTicketsStoreEmptyTextAsNull();
    void renamesAndPriceChangeSendTheirStatements_data();
    void renamesAndPriceChangeSendTheirStatements();
    void interruptedRenameNamesWhereItStoppedAndCompletesWhenRunAgain();
    void deletesAnswerTheirResult_data();
    void deletesAnswerTheirResult();
    void addsLeaveANewRowForTheCaller();
    void currentSeasonAndFundRaisingSwitch();
    void failedSwitchKeepsTheSetting();
    void releaseCheck_data();
    void releaseCheck();

private:
    TCohortdesk &Module() { return FStation.Module(); }
    QString CacheFolder() const { return FStation.CacheFolder(); }
    QStringList CacheFiles() const { return FStation.CacheFiles(); }
    // Fills the module's ticket table the way the door and draw windows do, for the demo fund
    // raising. This load writes no cache file, so tests that list the cache folder are not
    // disturbed by it.
    void LoadSoldTickets()
    {
        Module().GetBilletsSQLMemTable(SoldTickets(TClubSql::Q(Fr())), *Module().FDMemTableBillets);
    }

    TClubDataStation FStation;
    // Bound to the server that the station owns. It must stay declared after FStation, because
    // members are initialised in the order of their declaration.
    TLocalClubServer &FServer = FStation.Server();
};

void tst_TCohortdesk::initTestCase()
{
    FStation.Start();
}

// Qt Test calls this before a data row as well as before a plain test. Many tests count requests
// from zero, so they rely on Begin giving them an empty request log.
void tst_TCohortdesk::init()
{
    FStation.Begin();
}

void tst_TCohortdesk::cleanup()
{
    FStation.End();
}

void tst_TCohortdesk::prizesAreCachedAndRestoredWithoutTheServer()
{
    {
        // The connection goes before the server stops.
        QSqlDatabase db = FServer.Database(u"demo"_s);
        const QStringList texts{u"Panier d'été"_s, u"Vélo"_s, u"Œuvre"_s};
        // The prize numbers run against the order of insertion: "Panier d'été" gets PrizeNo 3,
        // "Vélo" 2 and "Œuvre" 1. The reversed list expected below therefore proves that the rows
        // came in the order asked for and not in the order stored.
        for (int i = 0; i < texts.size(); ++i)
            TDemoClub::Insert(db, u"DrawLotsPrizes"_s,
                              {{u"PrizeID"_s, 100 + i},
                               {u"FundRaisingName"_s, Ete},
                               {u"PrizeNo"_s, 3 - i},
                               {u"DisplayedText"_s, texts[i]},
                               {u"Value"_s, 10 * (i + 1)}});
    }

    Module().GetDrawLotsPrizes(Ete, true);

    const QList<TLoggedRequest> loads = FServer.Log().Entries(u"GetFDDataset"_s);
    QCOMPARE(loads.size(), 1);
    QCOMPARE(loads[0].Parameters.value(u"TableName"_s).toString(), u"DrawLotsPrizes"_s);
    // The apostrophe of the name is doubled in the text the server received, and the accents
    // arrive unchanged.
    QCOMPARE(loads[0].Parameters.value(u"sqlQry"_s).toString(),
             u"SELECT * FROM DrawLotsPrizes WHERE FundRaisingName = 'Souper d''été' ORDER BY PrizeNo"_s);
    QCOMPARE(loads[0].Parameters.value(u"StreamFormat"_s).toString(), u"FireDAC-JSON"_s);
    QCOMPARE(CacheFiles(), QStringList{u"DrawLotsPrizes.mtb"_s});
    const QStringList loaded = Column(*Module().FDMemTableDrawLotsPrizes, u"DisplayedText"_s);
    QCOMPARE(loaded, (QStringList{u"Œuvre"_s, u"Vélo"_s, u"Panier d'été"_s}));

    // With the server stopped and a new module that has loaded nothing, the rows can come from
    // nowhere but the cache file.
    FServer.Stop();
    TCohortdesk fresh;
    fresh.InitMemTablesDrawLotsPrizes();
    QVERIFY(fresh.FDMemTableDrawLotsPrizes->Active());
    QCOMPARE(Column(*fresh.FDMemTableDrawLotsPrizes, u"DisplayedText"_s), loaded);
    QCOMPARE(Column(*fresh.FDMemTableDrawLotsPrizes, u"PrizeNo"_s), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    QCOMPARE(Column(*fresh.FDMemTableDrawLotsPrizes, u"FundRaisingName"_s), QStringList(3, Ete));

    // Without its file the table is closed, even one that was open, and nothing is shown.
    QVERIFY(QFile::remove(QDir(CacheFolder()).filePath(u"DrawLotsPrizes.mtb"_s)));
    fresh.InitMemTablesDrawLotsPrizes();
    QVERIFY(!fresh.FDMemTableDrawLotsPrizes->Active());
    // Neither the restore nor the missing file may show the user a message.
    QVERIFY(FStation.Prompts().Records().isEmpty());
}

// One row for a load: the call, the table name and statement the server must receive, the file it
// must leave and the table it must fill. The table name is checked with its letter case, which
// differs between loads of the same tickets ("Billets" and "BILLETS").
void tst_TCohortdesk::loadsSendTheirQueryAndWriteTheirCache_data()
{
    QTest::addColumn<TCall>("call");
    QTest::addColumn<QString>("serverTable");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("cacheName"); // empty: no file
    QTest::addColumn<QString>("table");     // empty: the caller's table

    const auto row = [](const char *aName, TCall aCall, const QString &aServer, const QString &aSql,
                        const QString &aCache, const QString &aTable) {
        QTest::newRow(aName) << aCall << aServer << aSql << aCache << aTable;
    };
    row(
        "GetClubInfos", [](TCohortdesk &m, TMemTable &) { m.GetClubInfos(true); }, u"ClubInfos"_s,
        u"SELECT * FROM ClubInfos"_s, u"ClubInfos.mtb"_s, u"FDMemTableClubInfos"_s);
    // The argument decides on the file alone: the query and the filled table are the same as in
    // the row above.
    row(
        "GetClubInfos without cache", [](TCohortdesk &m, TMemTable &) { m.GetClubInfos(false); },
        u"ClubInfos"_s, u"SELECT * FROM ClubInfos"_s, QString(), u"FDMemTableClubInfos"_s);
    row(
        "GetMembers", [](TCohortdesk &m, TMemTable &) { m.GetMembers(true); }, u"Members"_s,
        u"SELECT * FROM Members WHERE Actif = 1 ORDER BY NomComplet"_s, u"Members.mtb"_s,
        u"FDMemTableMembers"_s);
    row(
        "GetMembersAll", [](TCohortdesk &m, TMemTable &) { m.GetMembersAll(true); }, u"Members"_s,
        u"SELECT * FROM Members ORDER BY NomComplet"_s, u"MembersAll.mtb"_s, u"FDMemTableMembersAll"_s);
    row(
        "GetMembersAllTempMemTable", [](TCohortdesk &m, TMemTable &t) { m.GetMembersAllTempMemTable(t); },
        u"Members"_s, u"SELECT * FROM Members ORDER BY NomComplet"_s, QString(), QString());
    // The table name is sent as "FundraisingList" while the statement says "FundRaisingList". Both
    // spellings are expected exactly as they stand.
    row(
        "GetFundRaising", [](TCohortdesk &m, TMemTable &) { m.GetFundRaising(true); }, u"FundraisingList"_s,
        u"SELECT * FROM FundRaisingList ORDER BY ActivityDate"_s, u"FundRaising.mtb"_s,
        u"FDMemTableFundRaising"_s);
    row(
        "GetDrawLotsPrizes", [](TCohortdesk &m, TMemTable &) { m.GetDrawLotsPrizes(Ete, true); },
        u"DrawLotsPrizes"_s,
        u"SELECT * FROM DrawLotsPrizes WHERE FundRaisingName = "_s + EteQuoted + u" ORDER BY PrizeNo"_s,
        u"DrawLotsPrizes.mtb"_s, u"FDMemTableDrawLotsPrizes"_s);
    row(
        "GetBillets of a fund raising", [](TCohortdesk &m, TMemTable &) { m.GetBillets(Ete, true); },
        u"Billets"_s,
        u"SELECT * FROM Billets WHERE FundRaisingName = "_s + EteQuoted + u" ORDER BY BilletNo"_s,
        u"Billets.mtb"_s, u"FDMemTableBillets"_s);
    // An empty name means no condition at all, and the ordering by ticket number goes with it.
    // Without this case the statement would look for tickets whose fund raising name is ''.
    row(
        "GetBillets of every fund raising",
        [](TCohortdesk &m, TMemTable &) { m.GetBillets(QString(), true); }, u"Billets"_s,
        u"SELECT * FROM Billets"_s, u"Billets.mtb"_s, u"FDMemTableBillets"_s);
    row(
        "GetBilletsSQLMemTable",
        [](TCohortdesk &m, TMemTable &t) { m.GetBilletsSQLMemTable(SoldTickets(EteQuoted), t); },
        u"BILLETS"_s, SoldTickets(EteQuoted), QString(), QString());
    row(
        "GetTurnvista", [](TCohortdesk &m, TMemTable &) { m.GetTurnvista(Ete, true); }, u"Turnvista"_s,
        u"SELECT * FROM Turnvista WHERE FundRaisingName = "_s + EteQuoted, u"Turnvista.mtb"_s,
        u"FDMemTableTurnvista"_s);
    row(
        "GetInvalidEntry", [](TCohortdesk &m, TMemTable &) { m.GetInvalidEntry(Ete, true); },
        u"InvalidEntry"_s, u"SELECT * FROM InvalidEntry WHERE FundRaisingName = "_s + EteQuoted,
        u"InvalidEntry.mtb"_s, u"FDMemTableInvalidEntry"_s);
    // Shared by the load that fills the module's own table and by the one that fills the caller's,
    // which must send the same text. Both the seller and the fund raising have an apostrophe to
    // double.
    const QString sellerTickets =
        u"SELECT * FROM Billets WHERE Vendeur = 'Jean D''Arc' AND FundRaisingName = "_s + EteQuoted +
        u" ORDER BY BilletNo"_s;
    row(
        "GetMesBillets", [](TCohortdesk &m, TMemTable &) { m.GetMesBillets(u"Jean D'Arc"_s, Ete, true); },
        u"Billets"_s, sellerTickets, u"MesBillets.mtb"_s, u"FDMemTableMesBillets"_s);
    row(
        "GetMesBilletsTempMemTable",
        [](TCohortdesk &m, TMemTable &t) { m.GetMesBilletsTempMemTable(u"Jean D'Arc"_s, Ete, t); },
        u"Billets"_s, sellerTickets, QString(), QString());
    // Despite the general name, this load fills the seller's table, FDMemTableMesBillets, and
    // leaves FDMemTableBillets closed.
    row(
        "GetBilletsSQL", [](TCohortdesk &m, TMemTable &) { m.GetBilletsSQL(SoldTickets(EteQuoted)); },
        u"BILLETS"_s, SoldTickets(EteQuoted), QString(), u"FDMemTableMesBillets"_s);
    row(
        "GetBilletsTempMemTable of a fund raising",
        [](TCohortdesk &m, TMemTable &t) { m.GetBilletsTempMemTable(Ete, t); }, u"BILLETS"_s,
        u"SELECT * FROM Billets WHERE FundRaisingName = "_s + EteQuoted + u" ORDER BY BilletNo"_s, QString(),
        QString());
    row(
        "GetBilletsTempMemTable of every fund raising",
        [](TCohortdesk &m, TMemTable &t) { m.GetBilletsTempMemTable(QString(), t); }, u"BILLETS"_s,
        u"SELECT * FROM Billets"_s, QString(), QString());
    // The call asks for a cache file and still gets none. A file would have had to share the name
    // Billets.mtb with the tickets of a single fund raising. Both dates are part of the range.
    row(
        "GetBilletsBySeason writes no file",
        [](TCohortdesk &m, TMemTable &) {
            m.GetBilletsBySeason(QDate(2024, 9, 1), QDate(2025, 6, 30), true);
        },
        u"Billets"_s,
        u"SELECT B.* FROM Billets B INNER JOIN FundRaisingList F ON B.FundRaisingName = F.FundRaisingName "
        u"WHERE F.ActivityDate >= '2024-09-01' AND F.ActivityDate <= '2025-06-30'"_s,
        QString(), u"FDMemTableBillets"_s);
    // The amount to receive is a count of tickets, those sold less those paid. COALESCE turns the
    // NULL that SUM gives for a group without values into 0, so that the subtraction works.
    row(
        "GetStatsBillet", [](TCohortdesk &m, TMemTable &) { m.GetStatsBillet(Ete, true); }, u"Billets"_s,
        u"SELECT Vendeur, COALESCE(COUNT(Vendeur),0) AS countDistribued, COALESCE(SUM(Vendu),0) AS sumSell, "
        u"COALESCE(SUM(Annule),0) AS sumAnnule, COALESCE(SUM(TalonRemis),0) AS sumStub, "
        u"COALESCE(SUM(BilletPaye),0) AS sumPaid, COALESCE(SUM(Vendu),0) - COALESCE(SUM(BilletPaye),0) AS "
        u"sumToReceive FROM Billets WHERE FundRaisingName = "_s +
            EteQuoted + u" GROUP BY Vendeur"_s,
        u"StatsBillets.mtb"_s, u"FDMemTableStatsBillets"_s);
    row(
        "GetDrawLotsPrizesTempMemTable",
        [](TCohortdesk &m, TMemTable &t) { m.GetDrawLotsPrizesTempMemTable(Ete, t); }, u"DrawLotsPrizes"_s,
        u"SELECT * FROM DrawLotsPrizes WHERE FundRaisingName = "_s + EteQuoted + u" ORDER BY PrizeNo"_s,
        QString(), QString());
}

// Makes the call on a module that has loaded nothing, then looks at four things: the single
// request, the files left, the filled table and the tables that must have stayed closed.
void tst_TCohortdesk::loadsSendTheirQueryAndWriteTheirCache()
{
    QFETCH(TCall, call);
    QFETCH(QString, serverTable);
    QFETCH(QString, sql);
    QFETCH(QString, cacheName);
    QFETCH(QString, table);
    TMemTable callers;

    call(Module(), callers);

    const QList<TLoggedRequest> loads = FServer.Log().Entries(u"GetFDDataset"_s);
    // More than one request would mean a hidden second load, and the comparisons below look at the
    // first one.
    QCOMPARE(loads.size(), 1);
    QCOMPARE(loads[0].Parameters.value(u"TableName"_s).toString(), serverTable);
    QCOMPARE(loads[0].Parameters.value(u"sqlQry"_s).toString(), sql);
    QCOMPARE(loads[0].Parameters.value(u"StreamFormat"_s).toString(), u"FireDAC-JSON"_s);
    QCOMPARE(CacheFiles(), cacheName.isEmpty() ? QStringList() : QStringList{cacheName});
    // Module tables are found by their object name. An empty name in the row stands for the table
    // that was passed in by the caller.
    TMemTable *loaded = table.isEmpty() ? &callers : Module().findChild<TMemTable *>(table);
    QVERIFY(loaded);
    QVERIFY(loaded->Active());
    // Catches a load that opens a second table or fills the wrong one, such as the ticket loads
    // that differ just in their target.
    for (TMemTable *other : Module().findChildren<TMemTable *>()) {
        if (other != loaded)
            QVERIFY2(!other->Active(), qPrintable(other->objectName()));
    }
}

// The load comes first because it opens the table the apply reads from. The tickets and the
// seller's tickets are two tables in memory but go out under the same name, BILLETS.
void tst_TCohortdesk::appliesSendUnderTheirApplyName_data()
{
    QTest::addColumn<TCall>("load");
    QTest::addColumn<TCall>("apply");
    QTest::addColumn<QString>("applyName");

    QTest::newRow("ApplyUpdateClubInfos")
        << TCall([](TCohortdesk &m, TMemTable &) { m.GetClubInfos(false); })
        << TCall([](TCohortdesk &m, TMemTable &) { m.ApplyUpdateClubInfos(); }) << u"CLUBINFOS"_s;
    QTest::newRow("ApplyUpdateMembers")
        << TCall([](TCohortdesk &m, TMemTable &) { m.GetMembers(false); })
        << TCall([](TCohortdesk &m, TMemTable &) { m.ApplyUpdateMembers(); }) << u"MEMBERS"_s;
    QTest::newRow("ApplyUpdateFundRaising")
        << TCall([](TCohortdesk &m, TMemTable &) { m.GetFundRaising(false); })
        << TCall([](TCohortdesk &m, TMemTable &) { m.ApplyUpdateFundRaising(); }) << u"FUNDRAISINGLIST"_s;
    QTest::newRow("ApplyUpdateDrawLotsPrizes")
        << TCall([](TCohortdesk &m, TMemTable &) { m.GetDrawLotsPrizes(Fr(), false); })
        << TCall([](TCohortdesk &m, TMemTable &) { m.ApplyUpdateDrawLotsPrizes(); }) << u"DRAWLOTSPRIZES"_s;
    QTest::newRow("ApplyUpdateBillets")
        << TCall([](TCohortdesk &m, TMemTable &) { m.GetBillets(Fr(), false); })
        << TCall([](TCohortdesk &m, TMemTable &) { m.ApplyUpdateBillets(); }) << u"BILLETS"_s;
    QTest::newRow("ApplyUpdateMesBillets")
        << TCall([](TCohortdesk &m, TMemTable &) { m.GetMesBillets(u"Jean D'Arc"_s, Fr(), false); })
        << TCall([](TCohortdesk &m, TMemTable &) { m.ApplyUpdateMesBillets(); }) << u"BILLETS"_s;
    QTest::newRow("ApplyUpdateTurnvista")
        << TCall([](TCohortdesk &m, TMemTable &) { m.GetTurnvista(Fr(), false); })
        << TCall([](TCohortdesk &m, TMemTable &) { m.ApplyUpdateTurnvista(); }) << u"TURNVISTA"_s;
}

// Nothing is changed between the load and the apply. The request is sent all the same, with the
// right table name and no rows, and the server accepts it with 204, the HTTP answer without
// content.
void tst_TCohortdesk::appliesSendUnderTheirApplyName()
{
    QFETCH(TCall, load);
    QFETCH(TCall, apply);
    QFETCH(QString, applyName);
    TMemTable none;
    load(Module(), none);

    apply(Module(), none);

    const QList<TLoggedRequest> sent = FServer.Log().Entries(u"ApplyFDDatasetDelta"_s);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].Status, 204);
    QCOMPARE(sent[0].ChangeSetTable, applyName);
    QVERIFY(sent[0].ChangeRows.isEmpty());
}

void tst_TCohortdesk::failedLoadKeepsTheEarlierCache()
{
    Module().GetClubInfos(true);
    // Read inside a lambda so that the file is closed again before the next load, which would
    // write to the same path. A failed open gives empty bytes, which the check below catches.
    const QByteArray earlier = [&] {
        QFile file(QDir(CacheFolder()).filePath(u"ClubInfos.mtb"_s));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(!earlier.isEmpty());
    // Set after the first load, so that the single failure falls on the second one.
    FServer.Faults().Set(u"GetFDDataset"_s, TFault{TFault::TKind::ServerError, 0, 1});

    QVERIFY_THROWS_EXCEPTION(Exception, Module().GetClubInfos(true));

    // The table was open and full before the failed load. It ends up closed, so old rows cannot be
    // taken for fresh ones, while the file still has them and can be read back with
    // InitMemTablesClubInfos.
    QVERIFY(!Module().FDMemTableClubInfos->Active());
    QFile file(QDir(CacheFolder()).filePath(u"ClubInfos.mtb"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), earlier);
    Module().InitMemTablesClubInfos();
    QCOMPARE(Module().FDMemTableClubInfos->FieldByName(u"ClubName"_s)->AsString(),
             u"Club de service de Brenmoor"_s);
}

// What a cancel does depends on the state of the table. In Browse the posted changes waiting to be
// sent are kept; in Edit the row being typed and the earlier posted changes are dropped together.
void tst_TCohortdesk::cancelUpdateKeepsBrowseChangesAndDropsThemFromEdit()
{
    TMemTable &infos = *Module().FDMemTableClubInfos;
    Module().GetClubInfos(false);
    const QString name = infos.FieldByName(u"ClubName"_s)->AsString();
    infos.Edit();
    infos.FieldByName(u"ClubName"_s)->SetAsString(u"Club A"_s);
    infos.Post();

    Module().CancelUpdateClubInfos();
    // The table is in Browse here, as the Post above ended the edit, so the change to the name
    // survives the cancel.
    QCOMPARE(infos.ChangeCount(), 1);
    QCOMPARE(infos.FieldByName(u"ClubName"_s)->AsString(), u"Club A"_s);

    infos.Edit();
    infos.FieldByName(u"ClubSlogan"_s)->SetAsString(u"Slogan"_s);
    Module().CancelUpdateClubInfos();
    QCOMPARE(infos.State(), TDataSetState::Browse);
    // Zero and not one: cancelling the edit of the slogan also took back the posted change of the
    // name, which is why the club name is compared with its first value below.
    QCOMPARE(infos.ChangeCount(), 0);
    QCOMPARE(infos.FieldByName(u"ClubName"_s)->AsString(), name);

    // Closed: nothing to cancel, nothing raised.
    infos.Close();
    Module().CancelUpdateClubInfos();
    QVERIFY(FServer.Log().Entries(u"ApplyFDDatasetDelta"_s).isEmpty());
}

void tst_TCohortdesk::appliedChangesAreNotSentTwice()
{
    TMemTable &prizes = *Module().FDMemTableDrawLotsPrizes;
    Module().GetDrawLotsPrizes(Fr(), false);
    QVERIFY(prizes.Locate(u"PrizeID"_s, 2));
    prizes.Edit();
    // There is no Post after this. The apply has to post the open edit itself, or the change would
    // be missing from what it sends.
    prizes.FieldByName(u"Notes"_s)->SetAsString(u"Offert par l'épicerie"_s);

    // A send that fails keeps the change for the next try.
    FServer.Faults().Set(u"ApplyFDDatasetDelta"_s, TFault{TFault::TKind::ServerError, 0, 1});
    QVERIFY_THROWS_EXCEPTION(Exception, Module().ApplyUpdateDrawLotsPrizes());
    // The change is in the log although the send failed, so the next apply can send it again
    // without the user typing anything.
    QCOMPARE(prizes.ChangeCount(), 1);

    Module().ApplyUpdateDrawLotsPrizes();
    // The second call has nothing left to send. It still makes a request, the third in the log,
    // but with no rows: the successful send before it cleared the change log.
    Module().ApplyUpdateDrawLotsPrizes();

    const QList<TLoggedRequest> sent = FServer.Log().Entries(u"ApplyFDDatasetDelta"_s);
    // One failed send, one that carried the change and one that was empty. Comparing the rows of
    // the second and third shows which of them did the work.
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent[1].Status, 204);
    QCOMPARE(sent[1].ChangeRows.size(), 1);
    QCOMPARE(sent[1].ChangeRows[0].RowState, u"Modified"_s);
    QCOMPARE(sent[1].ChangeRows[0].Current.value(u"Notes"_s).toString(), u"Offert par l'épicerie"_s);
    QVERIFY(sent[2].ChangeRows.isEmpty());
    QCOMPARE(prizes.ChangeCount(), 0);
    QCOMPARE(
        TSql::Scalar(FServer.Database(u"demo"_s), u"SELECT Notes FROM DrawLotsPrizes WHERE PrizeID = 2"_s)
            .toString(),
        u"Offert par l'épicerie"_s);
}

// The renamed member is number 3 in both rows. What differs is whether that member is also the
// program's user, whose name is kept in the settings and must follow the rename.
void tst_TCohortdesk::memberRenameRunsTheCascade_data()
{
    QTest::addColumn<int>("user");
    QTest::newRow("the program's user") << 3;
    QTest::newRow("another member") << 1;
}

// Sets up a rename the way a member window leaves it, in the global settings: the flag, both names
// and the member's key. The apply turns it into four updates of copied seller names, then sends
// the member's own change.
void tst_TCohortdesk::memberRenameRunsTheCascade()
{
    QFETCH(int, user);
    using namespace uINIOperation;
    const QString iniPath = QDir(CacheFolder()).filePath(u"Wicketeer.INI"_s);
    // Points at a file that does not exist yet in the cache folder, so that its presence at the
    // end tells whether the settings were written.
    IniFilePath = iniPath;
    uID = user;
    Username = user == 3 ? u"Chantal Roy"_s : u"Amélie Tremblay"_s;
    MemberNameChanged = true;
    MemberOldName = u"Chantal Roy"_s;
    MemberNewName = u"Jean D'Roy"_s;
    EditedMemberID = 3;
    TMemTable &members = *Module().FDMemTableMembers;
    Module().GetMembers(false);
    QVERIFY(members.Locate(u"MemberID"_s, 3));
    members.Edit();
    members.FieldByName(u"NomComplet"_s)->SetAsString(MemberNewName);

    Module().ApplyUpdateMembers();

    // The rows are picked by MemberID and not by the old name, so another seller with the same
    // name is left alone. The apostrophe of the new name is doubled in the four statements.
    QCOMPARE(
        StatementsSent(FServer.Log()),
        (QStringList{u"MEMBERS | UPDATE Billets SET Vendeur='Jean D''Roy' WHERE MemberID= 3"_s,
                     u"MEMBERS | UPDATE DistributionList SET Vendeur='Jean D''Roy' WHERE MemberID= 3"_s,
                     u"MEMBERS | UPDATE StubReception SET Vendeur='Jean D''Roy' WHERE MemberID= 3"_s,
                     u"MEMBERS | UPDATE PaymentReception SET Vendeur='Jean D''Roy' WHERE MemberID= 3"_s}));
    const QList<TLoggedRequest> all = FServer.Log().Entries();
    // The member's change is the last request, so the copies are renamed before the member. If one
    // of them failed, the member would not have been sent yet.
    QCOMPARE(all.last().Operation, u"ApplyFDDatasetDelta"_s);
    QCOMPARE(all.last().ChangeSetTable, u"MEMBERS"_s);
    QCOMPARE(all.last().ChangeRows.size(), 1);
    QVERIFY(!MemberNameChanged);
    const QSqlDatabase db = FServer.Database(u"demo"_s);
    // Counts the tickets of the member that do not have the new name; zero means that the cascade
    // reached them.
    QCOMPARE(TSql::Scalar(db, u"SELECT COUNT(*) FROM Billets WHERE MemberID = 3 AND Vendeur <> ?"_s,
                          {MemberNewName})
                 .toInt(),
             0);
    QCOMPARE(TSql::Scalar(db, u"SELECT NomComplet FROM Members WHERE MemberID = 3"_s).toString(),
             MemberNewName);

    // Kept before the settings are reset. After the reset, the name that ReadIniFile brings back
    // can have come from the file alone and not from what was left in memory.
    const QString shownUser = Username;
    ResetSettingsValues();
    if (user == 3) {
        QCOMPARE(shownUser, u"Jean D'Roy"_s);
        ReadIniFile(iniPath);
        QCOMPARE(Username, u"Jean D'Roy"_s);
    } else {
        QCOMPARE(shownUser, u"Amélie Tremblay"_s);
        // Renaming somebody else must not write the settings file, as the program's own user has
        // not changed.
        QVERIFY(!QFile::exists(iniPath));
    }
}

// The cascade needs both the flag and two different names. Each row meets just one of these
// conditions, and neither may send a statement.
void tst_TCohortdesk::memberApplyWithoutRename_data()
{
    QTest::addColumn<bool>("nameChanged");
    QTest::addColumn<QString>("newName");
    QTest::newRow("flag set, equal names") << true << u"Chantal Roy"_s;
    QTest::newRow("flag off, other name") << false << u"Jean D'Roy"_s;
}

void tst_TCohortdesk::memberApplyWithoutRename()
{
    QFETCH(bool, nameChanged);
    QFETCH(QString, newName);
    uINIOperation::MemberNameChanged = nameChanged;
    uINIOperation::MemberOldName = u"Chantal Roy"_s;
    uINIOperation::MemberNewName = newName;
    uINIOperation::EditedMemberID = 3;
    Module().GetMembers(false);

    Module().ApplyUpdateMembers();

    QVERIFY(FServer.Log().Entries(u"ExecuteQry"_s).isEmpty());
    // The member's table is sent even when there is no rename to spread, and the flag ends up off,
    // so a stale one cannot start a cascade at a later apply.
    QCOMPARE(FServer.Log().Entries(u"ApplyFDDatasetDelta"_s).size(), 1);
    QVERIFY(!uINIOperation::MemberNameChanged);
}

// The flag may go down only after the member's own change is stored. If it went down earlier, the
// retry would send the member without repeating the cascade.
void tst_TCohortdesk::failedMemberApplyKeepsTheRenamePending()
{
    uINIOperation::MemberNameChanged = true;
    uINIOperation::MemberOldName = u"Chantal Roy"_s;
    uINIOperation::MemberNewName = u"Jean D'Roy"_s;
    uINIOperation::EditedMemberID = 3;
    Module().GetMembers(false);
    FServer.Faults().Set(u"ApplyFDDatasetDelta"_s, TFault{TFault::TKind::ServerError, 0, 1});

    QVERIFY_THROWS_EXCEPTION(Exception, Module().ApplyUpdateMembers());
    QVERIFY(uINIOperation::MemberNameChanged);

    Module().ApplyUpdateMembers();
    QVERIFY(!uINIOperation::MemberNameChanged);
    // Four statements from the failed try and four from the second. Running them twice does no
    // harm, since they set the same name on rows chosen by the member's key.
    QCOMPARE(FServer.Log().Entries(u"ExecuteQry"_s).size(), 8);
}

void tst_TCohortdesk::prizeWinnersShowTheTicketsBuyer()
{
    QSqlDatabase db = FServer.Database(u"demo"_s);
    // Three cases in one table: prize 1 is won by sold ticket 42, prize 3 by ticket 5, which is
    // not loaded, and prize 2 is left as it is until a winner is chosen below.
    TSql::Exec(db, u"UPDATE DrawLotsPrizes SET WinnerBilletID = 42 WHERE PrizeID = 1"_s);
    TSql::Exec(db,
               u"UPDATE DrawLotsPrizes SET WinnerBilletID = 5 WHERE PrizeID = 3"_s); // not sold: not loaded
    const QString buyer =
        TSql::Scalar(db,
                     u"SELECT AcheteurNomComplet FROM Billets WHERE BilletNo = 42 AND FundRaisingName = ?"_s,
                     {Fr()})
            .toString();
    const QString seller =
        TSql::Scalar(db, u"SELECT Vendeur FROM Billets WHERE BilletNo = 42 AND FundRaisingName = ?"_s, {Fr()})
            .toString();
    QVERIFY(!buyer.isEmpty());
    // The buyer's details are looked up in the loaded tickets, so the tickets are put in memory
    // before the prizes are read.
    LoadSoldTickets();
    TMemTable &prizes = *Module().FDMemTableDrawLotsPrizes;

    Module().GetDrawLotsPrizes(Fr(), false);

    QVERIFY(prizes.Locate(u"PrizeID"_s, 1));
    QCOMPARE(prizes.FieldByName(u"WinnerName"_s)->AsString(), buyer);
    QCOMPARE(prizes.FieldByName(u"WinnerTel"_s)->AsString(), u"819-555-0042"_s);
    QCOMPARE(prizes.FieldByName(u"WinnerCouriel"_s)->AsString(), u"acheteur42@example.org"_s);
    QCOMPARE(prizes.FieldByName(u"VendeurBillet"_s)->AsString(), seller);
    // A winning ticket that is not among the loaded ones gives null fields rather than an error or
    // the details of another buyer.
    for (int prizeID : {2, 3}) {
        QVERIFY(prizes.Locate(u"PrizeID"_s, prizeID));
        for (const QString &field : WinnerFields)
            QVERIFY2(prizes.FieldByName(field)->IsNull(), qPrintable(field));
    }

    QVERIFY(prizes.Locate(u"PrizeID"_s, 2));
    prizes.Edit();
    prizes.FieldByName(u"WinnerBilletID"_s)->SetAsInteger(43);
    // Read before any Post: the lookup follows the ticket number as soon as it is set, so a window
    // can show the buyer while the prize is still being edited.
    QCOMPARE(prizes.FieldByName(u"WinnerTel"_s)->AsString(), u"819-555-0043"_s);
    Module().ApplyUpdateDrawLotsPrizes();

    const TLoggedRequest sent = FServer.Log().Last(u"ApplyFDDatasetDelta"_s);
    QCOMPARE(sent.ChangeRows.size(), 1);
    QCOMPARE(sent.ChangeRows[0].Current.value(u"WinnerBilletID"_s).toInt(), 43);
    // The looked-up fields are kept out of the new values and of the old ones. The server's prize
    // table has no such columns, so a row carrying them could not be stored.
    for (const QString &field : WinnerFields) {
        QVERIFY2(!sent.ChangeRows[0].Current.contains(field), qPrintable(field));
        QVERIFY2(!sent.ChangeRows[0].Original.contains(field), qPrintable(field));
    }
    QCOMPARE(TSql::Scalar(db, u"SELECT WinnerBilletID FROM DrawLotsPrizes WHERE PrizeID = 2"_s).toInt(), 43);
}

// The seed has 30 entries, so recording ticket 45 answers 31. The fund raising is not an argument
// of SetEntry or GetNbEntry: they take it from the current setting, while GetNbEntryByFRName uses
// the name it is given.
void tst_TCohortdesk::doorEntryAndCountUseTheCurrentFundRaising()
{
    QCOMPARE(Module().SetEntry(45, 3, true), 31);
    const TLoggedRequest entry = FServer.Log().Last(u"SetEntry"_s);
    QCOMPARE(entry.Parameters.value(u"aFundRaisingName"_s).toString(), Fr());
    QCOMPARE(entry.Parameters.value(u"aBilletNo"_s).toInt(), 45);
    QCOMPARE(entry.Parameters.value(u"aDoorID"_s).toInt(), 3);
    QCOMPARE(entry.Parameters.value(u"aEconoBandwidth"_s).toBool(), true);
    // The same ticket a second time is refused with a negative answer. A caller must therefore
    // look at the sign before using the result as a count, and the count read below is still 31.
    QCOMPARE(Module().SetEntry(45, 3, false), -3);

    QCOMPARE(Module().GetNbEntry(0), 31);
    QCOMPARE(FServer.Log().Last(u"GetNBEntry"_s).Parameters.value(u"aFundRaisingName"_s).toString(), Fr());
    QCOMPARE(Module().GetNbEntryByFRName(Ete, 0), 0);
    QCOMPARE(FServer.Log().Last(u"GetNBEntry"_s).Parameters.value(u"aFundRaisingName"_s).toString(), Ete);
}

// The erase is the same in both rows. With bandwidth saving the answer is 0 in place of the count,
// so that 0 does not mean that nobody has entered.
void tst_TCohortdesk::eraseEntryClearsTheEntryAndKeepsTheWindowFilter_data()
{
    QTest::addColumn<bool>("econo");
    QTest::addColumn<int>("count");
    QTest::newRow("full count") << false << 29;
    QTest::newRow("bandwidth saving") << true << 0;
}

void tst_TCohortdesk::eraseEntryClearsTheEntryAndKeepsTheWindowFilter()
{
    QFETCH(bool, econo);
    QFETCH(int, count);
    LoadSoldTickets();
    TMemTable &tickets = *Module().FDMemTableBillets;
    // A filter as a window may have set it. Ticket 280 passes it, so the row can be checked
    // afterwards with the filter still on.
    tickets.SetFilter(u"BilletNo > 275"_s);
    tickets.SetFiltered(true);

    QCOMPARE(Module().EraseEntry(280, econo), count);

    // The erase may have to look beyond the window's filter, so its text, its state and the number
    // of visible rows are all checked to be as before.
    QCOMPARE(tickets.Filter(), u"BilletNo > 275"_s);
    QVERIFY(tickets.Filtered());
    QCOMPARE(tickets.RecordCount(), 25);
    QVERIFY(tickets.Locate(u"BilletNo"_s, 280));
    QVERIFY(tickets.FieldByName(u"DoorID"_s)->IsNull());
    QVERIFY(tickets.FieldByName(u"DoorTime"_s)->IsNull());
    const TLoggedRequest sent = FServer.Log().Last(u"ApplyFDDatasetDelta"_s);
    QCOMPARE(sent.ChangeSetTable, u"BILLETS"_s);
    // One row is sent, and it is a modification: the ticket stays sold and loses just its door and
    // its time.
    QCOMPARE(sent.ChangeRows.size(), 1);
    QCOMPARE(sent.ChangeRows[0].RowState, u"Modified"_s);
    const QSqlDatabase db = FServer.Database(u"demo"_s);
    QCOMPARE(
        TSql::Scalar(
            db,
            u"SELECT COUNT(*) FROM Billets WHERE BilletNo = 280 AND DoorID IS NULL AND DoorTime IS NULL"_s)
            .toInt(),
        1);
    // 30 entries less the erased one. It also shows that no other ticket lost its entry.
    QCOMPARE(TSql::Scalar(db, u"SELECT COUNT(*) FROM Billets WHERE DoorID IS NOT NULL"_s).toInt(), 29);
}

// Ticket 5 is not sold, so the loaded table does not have it. The call does not raise; it answers
// the unchanged count of 30, or 0 when saving bandwidth, and neither sends nor logs a change.
void tst_TCohortdesk::eraseEntryOfAnUnloadedTicketChangesNothing()
{
    LoadSoldTickets();
    QCOMPARE(Module().EraseEntry(5, false), 30);
    QCOMPARE(Module().EraseEntry(5, true), 0);
    QVERIFY(FServer.Log().Entries(u"ApplyFDDatasetDelta"_s).isEmpty());
    QCOMPARE(Module().FDMemTableBillets->ChangeCount(), 0);
}

// Follows two sales at the door from the call to the server's row. The first one also has to load
// the fund raisings for the prices, which the second finds already there.
void tst_TCohortdesk::doorSaleSendsOneSoldTicketEachTime()
{
    uINIOperation::DoorID = 2;
    LoadSoldTickets();
    QVERIFY(!Module().FDMemTableFundRaising->Active());
    // One second earlier, because the sale stores its times in whole seconds. A sale at
    // 10:00:05.800 is stored as 10:00:05.000, which would lie before a start taken at
    // 10:00:05.700.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

    // The answer is the number of entries: the 30 of the seed and this buyer, who is let in with
    // the sale.
    QCOMPARE(Module().AddTicketEntry(301, u"Jean D'Arc"_s, u"Cie d'été"_s, u"819-555-0301"_s,
                                     u"jean@example.org"_s, u"Amélie Tremblay"_s),
             31);

    QVERIFY(Module().FDMemTableFundRaising->Active());
    TLoggedRequest sent = FServer.Log().Last(u"ApplyFDDatasetDelta"_s);
    QCOMPARE(sent.ChangeSetTable, u"BILLETS"_s);
    QCOMPARE(sent.ChangeRows.size(), 1);
    QCOMPARE(sent.ChangeRows[0].RowState, u"Inserted"_s);
    const QSqlDatabase db = FServer.Database(u"demo"_s);
    QSqlQuery row(db);
    // Read straight from the database, so the check covers what was stored and not what the table
    // in memory believes.
    QVERIFY(row.exec(
        u"SELECT FundRaisingName, Vendu, Vendeur, AcheteurNomComplet, AcheteurCompagnie, AcheteurTel,"
        " AcheteurCouriel, TalonRemis, PaiementRecuNote, PrixAvecTx, PrixSansTx, DoorID, BilletPaye,"
        " PaiementRecu FROM Billets WHERE BilletNo = 301"_s));
    QVERIFY(row.next());
    QCOMPARE(row.value(0).toString(), Fr());
    QCOMPARE(row.value(1).toInt(), 1);
    QCOMPARE(row.value(2).toString(), u"Amélie Tremblay"_s);
    QCOMPARE(row.value(3).toString(), u"Jean D'Arc"_s);
    QCOMPARE(row.value(4).toString(), u"Cie d'été"_s);
    QCOMPARE(row.value(5).toString(), u"819-555-0301"_s);
    QCOMPARE(row.value(6).toString(), u"jean@example.org"_s);
    QCOMPARE(row.value(7).toString(), u"True"_s); // the club server keeps this flag as text
    QCOMPARE(row.value(8).toString(), u"Vente à la porte"_s);
    QCOMPARE(row.value(9).toDouble(), 100.0);
    // Compared in whole cents, as 86.98 has no exact binary form: times 100 and rounded it gives
    // 8698.
    QCOMPARE(qRound(row.value(10).toDouble() * 100), 8698);
    QCOMPARE(row.value(11).toInt(), 2);
    // The payment fields stay null: the sale leaves a note that it was made at the door but does
    // not record the payment as received.
    QVERIFY(row.value(12).isNull());
    QVERIFY(row.value(13).isNull());
    QVERIFY(!row.next());

    TMemTable &tickets = *Module().FDMemTableBillets;
    QVERIFY(tickets.Locate(u"BilletNo"_s, 301));
    for (const QString &field : {u"TimeStamp"_s, u"TalonRemisDate"_s}) {
        const QDateTime value = tickets.FieldByName(field)->AsDateTime();
        QVERIFY2(value >= before && value <= QDateTime::currentDateTime(), qPrintable(field));
        QCOMPARE(value.time().msec(), 0);
    }
    const QDateTime doorTime = tickets.FieldByName(u"DoorTime"_s)->AsDateTime();
    // 30 December 1899 is day zero of the Delphi date type. A field that holds just a time of day
    // has this date, so the door time must not be compared as a full date.
    QCOMPARE(doorTime.date(), QDate(1899, 12, 30));
    QCOMPARE(doorTime.time().msec(), 0);

    // The buyer's company, telephone and address may be empty. The answer rises to 32, which shows
    // that the first sale still counts.
    QCOMPARE(
        Module().AddTicketEntry(302, u"Marie Curie"_s, QString(), QString(), QString(), u"Bruno Gagnon"_s),
        32);
    sent = FServer.Log().Last(u"ApplyFDDatasetDelta"_s);
    // The first sale must not travel again with the second. If its row had stayed in the change
    // log, two rows would be sent and ticket 301 could be stored twice.
    QCOMPARE(sent.ChangeRows.size(), 1);
    QCOMPARE(sent.ChangeRows[0].Current.value(u"BilletNo"_s).toInt(), 302);
    QCOMPARE(TSql::Scalar(db, u"SELECT COUNT(*) FROM Billets WHERE BilletNo IN (301, 302)"_s).toInt(), 2);
    // The tickets, the fund raisings once, then each sale's key read back.
    QCOMPARE(LoadedTables(FServer.Log()),
             (QStringList{u"BILLETS"_s, u"FundraisingList"_s, u"Billets"_s, u"Billets"_s}));
}

// Neither a missing door nor a missing price stops a sale. Without a door the buyer is not counted
// as entered, so the answer stays at 30, and a fund raising that is not in the list gives prices
// of 0 instead of null.
void tst_TCohortdesk::doorSaleWithoutPricesOrDoor()
{
    uINIOperation::DoorID = 0;
    LoadSoldTickets();
    uINIOperation::CurrentFundRaising = Ete; // no such fund raising on the server

    QCOMPARE(
        Module().AddTicketEntry(303, u"Jean D'Arc"_s, QString(), QString(), QString(), u"Bruno Gagnon"_s),
        30);

    const QSqlDatabase db = FServer.Database(u"demo"_s);
    QCOMPARE(TSql::Scalar(db, u"SELECT PrixAvecTx FROM Billets WHERE BilletNo = 303"_s).toDouble(), 0.0);
    QCOMPARE(TSql::Scalar(db, u"SELECT PrixSansTx FROM Billets WHERE BilletNo = 303"_s).toDouble(), 0.0);
    QCOMPARE(TSql::Scalar(db, u"SELECT FundRaisingName FROM Billets WHERE BilletNo = 303"_s).toString(), Ete);
}

// The kind of fault is carried as an int and cast back in the test, which spares a meta type for
// it. Both a refusal and an answer that cannot be read must lead to the same sale.
void tst_TCohortdesk::doorSaleWhenTheFundRaisingsCannotBeLoaded_data()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("refused by the server") << int(TFault::TKind::ServerError);
    QTest::newRow("unreadable answer") << int(TFault::TKind::MalformedBody);
}

void tst_TCohortdesk::doorSaleWhenTheFundRaisingsCannotBeLoaded()
{
    QFETCH(int, fault);
    uINIOperation::DoorID = 1;
    LoadSoldTickets();
    // Set after the tickets are loaded, and for one request. It therefore hits the load of the
    // fund raisings inside the sale, and the later reading of the ticket's key works again.
    FServer.Faults().Set(u"GetFDDataset"_s, TFault{TFault::TKind(fault), 0, 1});

    QCOMPARE(
        Module().AddTicketEntry(303, u"Jean D'Arc"_s, QString(), QString(), QString(), u"Bruno Gagnon"_s),
        31);

    // The table stays closed, so a later sale can try the load again. This one went through with
    // both prices at 0.
    QVERIFY(!Module().FDMemTableFundRaising->Active());
    const QSqlDatabase db = FServer.Database(u"demo"_s);
    QCOMPARE(TSql::Scalar(db, u"SELECT COUNT(*) FROM Billets WHERE BilletNo = 303 AND PrixAvecTx = 0 "
                              u"AND PrixSansTx = 0 AND Vendu = 1"_s)
                 .toInt(),
             1);
    QCOMPARE(FServer.Log().Last(u"ApplyFDDatasetDelta"_s).Status, 204);
}

// The second filter leaves out ticket 301, so the sale has to find its own new row although the
// window does not show it.
void tst_TCohortdesk::doorSaleTakesTheServersKey_data()
{
    QTest::addColumn<QString>("filter"); // the window's filter while the ticket is sold
    QTest::newRow("no filter") << QString();
    QTest::newRow("a filter that hides the sale") << u"BilletNo < 100"_s;
}

// A new ticket has no key until the server gives it one. The sale reads the stored ticket back by
// fund raising and number and puts its BilletID in the local row, which a later change needs to
// name the row it is for.
void tst_TCohortdesk::doorSaleTakesTheServersKey()
{
    QFETCH(QString, filter);
    uINIOperation::DoorID = 2;
    LoadSoldTickets();
    TMemTable &tickets = *Module().FDMemTableBillets;
    tickets.SetFilter(filter);
    tickets.SetFiltered(!filter.isEmpty());

    Module().AddTicketEntry(301, u"Jean D'Arc"_s, QString(), QString(), QString(), u"Bruno Gagnon"_s);

    const QSqlDatabase db = FServer.Database(u"demo"_s);
    const int key = TSql::Scalar(db, u"SELECT BilletID FROM Billets WHERE BilletNo = 301"_s).toInt();
    // The seed has 300 tickets, so a higher key shows that the server made it for this sale.
    QVERIFY(key > 300);
    QCOMPARE(FServer.Log().Last(u"GetFDDataset"_s).Parameters.value(u"sqlQry"_s).toString(),
             u"SELECT * FROM Billets WHERE FundRaisingName = 'Souper d''automne 2025' AND BilletNo = "
             u"301 AND Vendu = 1"_s);
    QCOMPARE(tickets.Filter(), filter);
    QCOMPARE(tickets.Filtered(), !filter.isEmpty());
    // Writing the key into the row must not count as a change, or the next send would carry a
    // modification that nobody made.
    QCOMPARE(tickets.ChangeCount(), 0);
    // The filter is turned off just for the checks, as the second data row would hide the ticket
    // from Locate.
    tickets.SetFiltered(false);
    QVERIFY(tickets.Locate(u"BilletNo"_s, 301));
    QCOMPARE(tickets.FieldByName(u"BilletID"_s)->AsInteger(), key);

    // Its entry can be erased, and the next sale goes alone.
    QCOMPARE(Module().EraseEntry(301, false), 30);
    // Holds only if the change that cleared the entry named the right row, so it also checks the
    // key in use.
    QCOMPARE(
        TSql::Scalar(db, u"SELECT COUNT(*) FROM Billets WHERE BilletNo = 301 AND DoorID IS NULL"_s).toInt(),
        1);
    Module().AddTicketEntry(302, u"Marie Curie"_s, QString(), QString(), QString(), u"Bruno Gagnon"_s);
    const TLoggedRequest sent = FServer.Log().Last(u"ApplyFDDatasetDelta"_s);
    QCOMPARE(sent.Status, 204);
    // Neither the sale of 301 nor its erased entry is sent again.
    QCOMPARE(sent.ChangeRows.size(), 1);
    QCOMPARE(sent.ChangeRows[0].Current.value(u"BilletNo"_s).toInt(), 302);
    QCOMPARE(tickets.ChangeCount(), 0);
}

void tst_TCohortdesk::entryEraseReadsAKeyTheSaleCouldNotRead()
{
    uINIOperation::DoorID = 2;
    LoadSoldTickets();
    // Loaded beforehand so that the sale has its prices. The single fault set next then falls on
    // the only load left in the sale, the reading of the key.
    Module().GetFundRaising(false);
    FServer.Faults().Set(u"GetFDDataset"_s, TFault{TFault::TKind::ServerError, 0, 1});
    TMemTable &tickets = *Module().FDMemTableBillets;

    // The sale is stored; only the reading of its key failed, and nothing is shown for it.
    QCOMPARE(
        Module().AddTicketEntry(301, u"Jean D'Arc"_s, QString(), QString(), QString(), u"Bruno Gagnon"_s),
        31);
    QVERIFY(tickets.Locate(u"BilletNo"_s, 301));
    // The row is kept without its key and is not waiting to be sent. Treating it as unsent because
    // the key is missing would store the ticket a second time.
    QVERIFY(tickets.FieldByName(u"BilletID"_s)->IsNull());
    QCOMPARE(tickets.ChangeCount(), 0);

    // The erase has to get the missing key from the server first, as its change could not name a
    // row without it. The answer is 31 less the entry erased.
    QCOMPARE(Module().EraseEntry(301, false), 30);

    const QSqlDatabase db = FServer.Database(u"demo"_s);
    QCOMPARE(
        TSql::Scalar(db, u"SELECT COUNT(*) FROM Billets WHERE BilletNo = 301 AND DoorID IS NULL"_s).toInt(),
        1);
    QCOMPARE(FServer.Log().Last(u"ApplyFDDatasetDelta"_s).Status, 204);
    QCOMPARE(tickets.ChangeCount(), 0);
    QVERIFY(FStation.Prompts().Records().isEmpty());
}

// To the caller both failures look the same, as an exception. The difference is on the server,
// which has the ticket in the first row and not in the second, so the module cannot decide from
// the exception whether to send again.
void tst_TCohortdesk::saleWhoseSendFailedIsSentOnce_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("stored"); // whether the server stored the sale before failing
    QTest::newRow("answer lost after the server stored it") << int(TFault::TKind::Delay) << true;
    QTest::newRow("refused before anything was stored") << int(TFault::TKind::ServerError) << false;
}

// A sale that failed stays in memory. The next sale first has to find out whether the earlier one
// was stored, then sends it along or leaves it out, so that the server ends up with one copy in
// both cases.
void tst_TCohortdesk::saleWhoseSendFailedIsSentOnce()
{
    QFETCH(int, fault);
    QFETCH(bool, stored);
    uINIOperation::DoorID = 2;
    LoadSoldTickets();
    // The limit is much shorter than the delay of 1500 set below, so the client gives up while the
    // server is still holding its answer.
    FServer.UseAsDeployment(300);
    FServer.Faults().Set(u"ApplyFDDatasetDelta"_s, TFault{TFault::TKind(fault), 1500, 1});
    const QSqlDatabase db = FServer.Database(u"demo"_s);
    const auto copiesOf = [&](int aBilletNo) {
        return TSql::Scalar(db, u"SELECT COUNT(*) FROM Billets WHERE BilletNo = ?"_s, {aBilletNo}).toInt();
    };

    QVERIFY_THROWS_EXCEPTION(Exception, Module().AddTicketEntry(301, u"Jean D'Arc"_s, QString(), QString(),
                                                                QString(), u"Bruno Gagnon"_s));
    // Waits for the server, which may still be storing the ticket after the client has given up.
    // Going on at once could make the next sale look for a ticket that is not there yet.
    QTRY_COMPARE_WITH_TIMEOUT(copiesOf(301), stored ? 1 : 0, 5000);
    // Back to the usual deployment before the next sale, which is not meant to run into the short
    // limit.
    FServer.UseAsDeployment();

    Module().AddTicketEntry(302, u"Marie Curie"_s, QString(), QString(), QString(), u"Bruno Gagnon"_s);

    const TLoggedRequest sent = FServer.Log().Last(u"ApplyFDDatasetDelta"_s);
    QCOMPARE(sent.Status, 204);
    QList<int> numbers;
    for (const TLoggedChangeRow &row : sent.ChangeRows)
        numbers.append(row.Current.value(u"BilletNo"_s).toInt());
    // Sorted because the order of the rows in a change set is not part of what is checked.
    std::sort(numbers.begin(), numbers.end());
    // If the server has 301, the new sale goes alone; if not, both go in one send. Sending 301 in
    // the first case would give two copies, and leaving it out in the second would lose the sale.
    QCOMPARE(numbers, stored ? QList<int>{302} : (QList<int>{301, 302}));
    QCOMPARE(copiesOf(301), 1);
    QCOMPARE(copiesOf(302), 1);
    TMemTable &tickets = *Module().FDMemTableBillets;
    QCOMPARE(tickets.ChangeCount(), 0);
    // Both rows must have the server's key, including 301 in the case where it was found on the
    // server and not sent again.
    for (int billetNo : {301, 302}) {
        QVERIFY(tickets.Locate(u"BilletNo"_s, billetNo));
        QCOMPARE(tickets.FieldByName(u"BilletID"_s)->AsInteger(),
                 TSql::Scalar(db, u"SELECT BilletID FROM Billets WHERE BilletNo = ?"_s, {billetNo}).toInt());
    }
    // 30 entries of the seed and two sales make 32, less the one erased here. It also proves that
    // the recovered ticket can be changed like any other.
    QCOMPARE(Module().EraseEntry(301, false), 31);
    QCOMPARE(
        TSql::Scalar(db, u"SELECT COUNT(*) FROM Billets WHERE BilletNo = 301 AND DoorID IS NULL"_s).toInt(),
        1);
}

// The first reset sends two statements, and the second of them goes out under the name BILLETS
// although it deletes from InvalidEntry. The name sent with a statement does not have to be the
// table it changes.
void tst_TCohortdesk::resetsSendTheirStatements_data()
{
    QTest::addColumn<TCall>("reset");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("ResetAllEntry")
        << TCall([](TCohortdesk &m, TMemTable &) { m.ResetAllEntry(); })
        << QStringList{
               u"BILLETS | UPDATE Billets SET DoorID = null, DoorTime = null WHERE FundRaisingName = "_s +
                   EteQuoted,
               u"BILLETS | DELETE FROM InvalidEntry WHERE FundRaisingName = "_s + EteQuoted};
    QTest::newRow("ResetTirage") << TCall([](TCohortdesk &m, TMemTable &) { m.ResetTirage(); })
                                 << QStringList{
                                        u"DrawLotsPrizes | UPDATE DrawLotsPrizes SET WinnerBilletID = null "
                                        u"WHERE FundRaisingName = "_s +
                                        EteQuoted};
    QTest::newRow("ResetStatistique")
        << TCall([](TCohortdesk &m, TMemTable &) { m.ResetStatistique(); })
        << QStringList{u"Turnvista | DELETE FROM Turnvista WHERE FundRaisingName = "_s + EteQuoted};
}

void tst_TCohortdesk::resetsSendTheirStatements()
{
    QFETCH(TCall, reset);
    QFETCH(QStringList, statements);
    // The resets take no name and act on the current fund raising. This one has no rows on the
    // server, and a statement that changes no rows still counts as a success, with 204.
    uINIOperation::CurrentFundRaising = Ete;
    TMemTable none;

    reset(Module(), none);

    QCOMPARE(StatementsSent(FServer.Log()), statements);
    for (const TLoggedRequest &request : FServer.Log().Entries(u"ExecuteQry"_s))
        QCOMPARE(request.Status, 204);
}

// A size of 0 means that the field is declared and has no length, such as a number, while -1 means
// that this build does not have it. The two builds are told apart by the rows that name a field
// missing from the draw's.
void tst_TCohortdesk::declaredStructure_data()
{
    QTest::addColumn<TBuildProfile>("profile");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("size"); // -1: not declared in that build
    const auto row = [](const char *aName, TBuildProfile aProfile, const QString &aTable,
                        const QString &aField,
                        int aSize) { QTest::newRow(aName) << aProfile << aTable << aField << aSize; };
    const TBuildProfile full = TBuildProfile::Full;
    const TBuildProfile lite = TBuildProfile::Lite;
    row("door: threshold of the club", full, u"FDMemTableClubInfos"_s, u"RedZoneThresholdLimit"_s, 0);
    row("draw: no threshold", lite, u"FDMemTableClubInfos"_s, u"RedZoneThresholdLimit"_s, -1);
    row("draw: payment key", lite, u"FDMemTableClubInfos"_s, u"ElectronicPayment_SK"_s, 150);
    row("door: licence", full, u"FDMemTableFundRaising"_s, u"LicenceNumber"_s, 50);
    row("draw: no licence", lite, u"FDMemTableFundRaising"_s, u"LicenceNumber"_s, -1);
    row("draw: no event start", lite, u"FDMemTableFundRaising"_s, u"EventStartTime"_s, -1);
    row("door: calendar month group", full, u"FDMemTableCalendar"_s, u"MoisGroupe"_s, 20);
    row("draw: no calendar event type", lite, u"FDMemTableCalendar"_s, u"EventTypeID"_s, -1);
    row("old calendar copy: no month group", full, u"FDMemTableCalEventType_noMoreUsed"_s, u"MoisGroupe"_s,
        -1);
    row("draw: no volunteer member", lite, u"FDMemTableVolunteers"_s, u"VolunteersMemberID"_s, -1);
    // The same field has a different length in the two member tables, 50 and 100, just as the
    // buyer's name has 75 in the tickets and 50 in the seller's tickets. Text copied from the
    // longer to the shorter may not fit.
    row("members: spouse", full, u"FDMemTableMembers"_s, u"PrenomConjointe"_s, 50);
    row("all members: spouse", full, u"FDMemTableMembersAll"_s, u"PrenomConjointe"_s, 100);
    row("tickets: buyer", lite, u"FDMemTableBillets"_s, u"AcheteurNomComplet"_s, 75);
    row("my tickets: buyer", lite, u"FDMemTableMesBillets"_s, u"AcheteurNomComplet"_s, 50);
    row("prizes: winner lookup", lite, u"FDMemTableDrawLotsPrizes"_s, u"WinnerCodeP"_s, 7);
    row("sponsors: fund raising lookup", full, u"FDMemTableSponsor"_s, u"FRLabel"_s, 20);
    row("donations: status label", full, u"FDMemTableDonation"_s, u"StatusLabel"_s, 20);
}

void tst_TCohortdesk::declaredStructure()
{
    QFETCH(TBuildProfile, profile);
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(int, size);
    // Comes before the module is built, so that the new module declares its fields for the chosen
    // build. The station's module is not used here for that reason.
    SetBuildProfile(profile);
    TCohortdesk module;
    TMemTable *memTable = module.findChild<TMemTable *>(table);
    QVERIFY(memTable);

    // A table never loaded opens with its declared fields.
    memTable->Open();
    TField *found = memTable->FindField(field);
    QCOMPARE(found ? found->Size() : -1, size);
}

// The status is text and is read as a number. Empty, null and unreadable text count as 0 and get
// its label, while a number without a label, such as 7, gives empty text.
void tst_TCohortdesk::donationStatusLabel_data()
{
    QTest::addColumn<QVariant>("status");
    QTest::addColumn<QString>("label");
    QTest::newRow("0") << QVariant(u"0"_s) << u"En traitement"_s;
    QTest::newRow("1") << QVariant(u"1"_s) << u"Accepté"_s;
    QTest::newRow("2") << QVariant(u"2"_s) << u"Refusé"_s;
    QTest::newRow("7") << QVariant(u"7"_s) << QString();
    QTest::newRow("empty") << QVariant(QString()) << u"En traitement"_s;
    QTest::newRow("null") << QVariant() << u"En traitement"_s;
    QTest::newRow("not a number") << QVariant(u"oui"_s) << u"En traitement"_s;
}

void tst_TCohortdesk::donationStatusLabel()
{
    QFETCH(QVariant, status);
    QFETCH(QString, label);
    TMemTable &donations = *Module().FDMemTableDonation;
    // The table opens without the server. The label is not set by the test: it is worked out from
    // the status, so it is there to read after the Post.
    donations.Open();
    donations.Append();
    donations.FieldByName(u"DonationStatus"_s)->SetAsVariant(status);
    donations.Post();
    QCOMPARE(donations.FieldByName(u"StatusLabel"_s)->AsString(), label);
}

// ComitiesTypeList is a global list with one entry for a row of the committee table, in the order
// of the rows. Types that occur twice are kept twice, so that a position in the list matches a
// row.
void tst_TCohortdesk::committeeTypesFollowTheCommitteeTable()
{
    TMemTable source;
    source.AddField(u"ComitiesID"_s, TFieldType::Integer);
    source.AddField(u"ComitiesType"_s, TFieldType::Integer);
    source.Open();
    for (const auto &[id, type] : {std::pair{1, 0}, std::pair{2, 0}, std::pair{3, 2}}) {
        source.Append();
        source.FieldByName(u"ComitiesID"_s)->SetAsInteger(id);
        source.FieldByName(u"ComitiesType"_s)->SetAsInteger(type);
        source.Post();
    }
    TMemTable &committees = *Module().FDMemTableComitiesCalendar;

    // The bytes go straight into the table, without a load method of the module. The list must
    // therefore be filled by the table's own opening and not by the code that asked for the data.
    committees.LoadFromBytes(source.SaveToBytes());

    QCOMPARE(ComitiesTypeList, (QStringList{u"0"_s, u"0"_s, u"2"_s}));
    // Filling the list means walking through the rows, and the table must be back on its first one
    // afterwards.
    QCOMPARE(committees.RecNo(), 1);
    committees.Close();
    // Closing the table does not empty the list, so its readers can go on using it.
    QCOMPARE(ComitiesTypeList.size(), 3);
}

QTEST_GUILESS_MAIN(tst_TCohortdesk)
#include "tst_TCohortdesk.moc"

void tst_TCohortdesk::ticketsOfTheFundRaisingsHeldInARange()
{
    {
        QSqlDatabase db = FServer.Database(u"demo"_s);
        // Two fund raisings on neighbouring days, one on the last day of the range and one on the
        // day after it. They are stored with a time and the range is given as bare dates, so this
        // also checks that midnight of the last day still counts.
        TDemoClub::Insert(db, u"FundraisingList"_s,
                          {{u"FundRaisingID"_s, 30},
                           {u"FundRaisingName"_s, Ete},
                           {u"ActivityDate"_s, u"2025-06-30T00:00:00"_s}});
        TDemoClub::Insert(db, u"FundraisingList"_s,
                          {{u"FundRaisingID"_s, 31},
                           {u"FundRaisingName"_s, u"Gala d'automne"_s},
                           {u"ActivityDate"_s, u"2025-07-01T00:00:00"_s}});
        // Keys from 9001 and 9101 keep clear of the demo's own tickets. The same ticket numbers
        // are used in both fund raisings, so it is the name that tells the rows apart.
        for (int n = 1; n <= 3; ++n) {
            TDemoClub::Insert(db, u"Billets"_s,
                              {{u"BilletID"_s, 9000 + n}, {u"FundRaisingName"_s, Ete}, {u"BilletNo"_s, n}});
            TDemoClub::Insert(
                db, u"Billets"_s,
                {{u"BilletID"_s, 9100 + n}, {u"FundRaisingName"_s, u"Gala d'automne"_s}, {u"BilletNo"_s, n}});
        }
    }
    // Whatever the user's locale, the bounds go out as year-month-day.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::Canada));
    Module().GetBilletsBySeason(QDate(2024, 9, 1), QDate(2025, 6, 30), true);
    // The default locale is global to the process, so it is put back before the checks: one that
    // fails leaves the function at once and would pass the French locale on to the next tests.
    QLocale::setDefault(QLocale::c());

    // The fund raising held on the last day is in, the one of the next day is not.
    QCOMPARE(Column(*Module().FDMemTableBillets, u"FundRaisingName"_s), QStringList(3, Ete));
    QVERIFY(CacheFiles().isEmpty());

    // The draw build does not offer this load. It has to raise before any request goes out, and
    // the log is cleared first so that the load made above is not counted.
    SetBuildProfile(TBuildProfile::Lite);
    FServer.Log().Clear();
    QVERIFY_THROWS_EXCEPTION(Exception,
                             Module().GetBilletsBySeason(QDate(2024, 9, 1), QDate(2025, 6, 30), false));
    QVERIFY(FServer.Log().Entries(u"GetFDDataset"_s).isEmpty());
}

void tst_TCohortdesk::sellerStatisticsCountEachSeller()
{
    {
        QSqlDatabase db = FServer.Database(u"demo"_s);
        // Three tickets for one seller: sold, paid and with its stub, then sold but not paid, then
        // cancelled. The fourth, further down, has no seller at all.
        TDemoClub::Insert(db, u"Billets"_s,
                          {{u"BilletID"_s, 9001},
                           {u"FundRaisingName"_s, Ete},
                           {u"BilletNo"_s, 1},
                           {u"Vendeur"_s, u"Jean D'Arc"_s},
                           {u"Vendu"_s, 1},
                           {u"BilletPaye"_s, 1},
                           {u"TalonRemis"_s, 1}});
        TDemoClub::Insert(db, u"Billets"_s,
                          {{u"BilletID"_s, 9002},
                           {u"FundRaisingName"_s, Ete},
                           {u"BilletNo"_s, 2},
                           {u"Vendeur"_s, u"Jean D'Arc"_s},
                           {u"Vendu"_s, 1},
                           {u"BilletPaye"_s, 0}});
        TDemoClub::Insert(db, u"Billets"_s,
                          {{u"BilletID"_s, 9003},
                           {u"FundRaisingName"_s, Ete},
                           {u"BilletNo"_s, 3},
                           {u"Vendeur"_s, u"Jean D'Arc"_s},
                           {u"Vendu"_s, 0},
                           {u"Annule"_s, 1}});
        TDemoClub::Insert(db, u"Billets"_s,
                          {{u"BilletID"_s, 9004}, {u"FundRaisingName"_s, Ete}, {u"BilletNo"_s, 4}});
    }
    TMemTable &stats = *Module().FDMemTableStatsBillets;

    Module().GetStatsBillet(Ete, true);

    QCOMPARE(stats.RecordCount(), 2);
    // Tickets without a seller form one group, counted 0 since COUNT skips the NULL seller.
    const QStringList counts{u"countDistribued"_s, u"sumSell"_s, u"sumAnnule"_s,
                             u"sumStub"_s,         u"sumPaid"_s, u"sumToReceive"_s};
    QVERIFY(stats.Locate(u"Vendeur"_s, u"Jean D'Arc"_s));
    QStringList jean;
    for (const QString &field : counts)
        jean.append(stats.FieldByName(field)->AsString());
    // Three tickets held, two sold, one cancelled, one stub, one paid, and 2 - 1 = 1 still to
    // receive. The NULLs in the columns left out of the inserts are counted as 0.
    QCOMPARE(jean, (QStringList{u"3"_s, u"2"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s}));
    // The statement has no ordering, so the group without a seller can be the first or the second
    // row. Of two rows, it is the one that is not Jean's.
    stats.First();
    if (stats.FieldByName(u"Vendeur"_s)->AsString() == u"Jean D'Arc"_s)
        stats.Next();
    QVERIFY(stats.FieldByName(u"Vendeur"_s)->IsNull());
    QCOMPARE(stats.FieldByName(u"countDistribued"_s)->AsInteger(), 0);

    // The cache restores it without the server; a fund raising without tickets has no row.
    Module().InitMemTableStatsBillets();
    QCOMPARE(stats.RecordCount(), 2);
    Module().GetStatsBillet(u"Aucune"_s, false);
    // Open with no rows, which differs from closed: the load worked and there was nothing to
    // count.
    QVERIFY(stats.Active());
    QCOMPARE(stats.RecordCount(), 0);
}

void tst_TCohortdesk::sellerTicketsStoreEmptyTextAsNull()
{
    TMemTable &mine = *Module().FDMemTableMesBillets;
    // A seller without tickets gives an open, empty table, so a window can show it without
    // treating it as a failure.
    Module().GetMesBillets(u"Personne"_s, Fr(), false);
    QVERIFY(mine.Active());
    QCOMPARE(mine.RecordCount(), 0);

    const QString seller =
        TSql::Scalar(FServer.Database(u"demo"_s), u"SELECT Vendeur FROM Billets WHERE BilletNo = 42"_s)
            .toString();
    Module().GetMesBillets(seller, Fr(), false);
    QVERIFY(mine.Locate(u"BilletNo"_s, 42));
    mine.Edit();
    // Empty text is what a user leaves by clearing the box. The ticket stays in Edit here, and the
    // apply posts it before sending.
    mine.FieldByName(u"AcheteurNomComplet"_s)->SetAsString(QString());
    Module().ApplyUpdateMesBillets();

    // The server must have NULL and not '', so that a condition such as IS NULL finds the tickets
    // whose buyer was cleared.
    QVERIFY(
        TSql::Scalar(FServer.Database(u"demo"_s),
                     u"SELECT AcheteurNomComplet FROM Billets WHERE BilletNo = 42 AND FundRaisingName = "_s +
                         TClubSql::Q(Fr()))
            .isNull());
}

void tst_TCohortdesk::renamesAndPriceChangeSendTheirStatements_data()
{
    QTest::addColumn<TCall>("call");
    QTest::addColumn<QStringList>("statements");

    // The common end of the eight statements. Both names are written out as quoted text, with the
    // apostrophe of the old one doubled.
    const QString from = u"'Gala 2025' WHERE FundRaisingName = 'L''Été en fête'"_s;
    // The order is part of what is checked, since an interrupted rename reports how far it came.
    // The name sent along with the update of Billets is "FundRaisingName", unlike the others, and
    // is expected as it stands.
    QTest::newRow("fund raising rename")
        << TCall([](TCohortdesk &m, TMemTable &) {
               m.FRNameChangeApplyToOtherTable(u"L'Été en fête"_s, u"Gala 2025"_s);
           })
        << QStringList{u"DrawLotsPrizes | UPDATE DrawLotsPrizes SET FundRaisingName = "_s + from,
                       u"FundRaisingName | UPDATE Billets SET FundRaisingName = "_s + from,
                       u"DistributionList | UPDATE DistributionList SET FundRaisingName = "_s + from,
                       u"StubReception | UPDATE StubReception SET FundRaisingName = "_s + from,
                       u"PaymentReception | UPDATE PaymentReception SET FundRaisingName = "_s + from,
                       u"Deposit | UPDATE Deposit SET FundRaisingName = "_s + from,
                       u"Turnvista | UPDATE Turnvista SET FundRaisingName = "_s + from,
                       u"InvalidEntry | UPDATE InvalidEntry SET FundRaisingName = "_s + from};
    // The column is not the same everywhere: Comities calls it ClubSeasonName, while the other
    // four tables call it ClubSeason.
    QTest::newRow("season rename")
        << TCall([](TCohortdesk &m, TMemTable &) {
               m.CYNameChangeApplyToOtherTable(u"2024-2025"_s, u"Saison d'or"_s);
           })
        << QStringList{
               u"Calendar | UPDATE Calendar SET ClubSeason = 'Saison d''or' WHERE ClubSeason = '2024-2025'"_s,
               u"Comities | UPDATE Comities SET ClubSeasonName = 'Saison d''or' WHERE ClubSeasonName = '2024-2025'"_s,
               u"Donation | UPDATE Donation SET ClubSeason = 'Saison d''or' WHERE ClubSeason = '2024-2025'"_s,
               u"Sponsorship | UPDATE Sponsorship SET ClubSeason = 'Saison d''or' WHERE ClubSeason = '2024-2025'"_s,
               u"VolunteersActions | UPDATE VolunteersActions SET ClubSeason = 'Saison d''or' WHERE "
               u"ClubSeason = "
               u"'2024-2025'"_s};
    QTest::newRow("price change")
        << TCall([](TCohortdesk &m, TMemTable &) { m.FRPriceChangeApplyToOtherTable(Ete, 12.5, 10.87); })
        << QStringList{
               u"Billets | UPDATE Billets SET PrixAvecTx = 12.5, PrixSansTx = 10.87 WHERE FundRaisingName = "_s +
               EteQuoted};
    // Prices are written in their short form with a point: 20 and not 20.00, and 12.5 in the row
    // above.
    QTest::newRow("whole prices")
        << TCall([](TCohortdesk &m, TMemTable &) { m.FRPriceChangeApplyToOtherTable(Ete, 20, 17.39); })
        << QStringList{
               u"Billets | UPDATE Billets SET PrixAvecTx = 20, PrixSansTx = 17.39 WHERE FundRaisingName = "_s +
               EteQuoted};
}

void tst_TCohortdesk::renamesAndPriceChangeSendTheirStatements()
{
    QFETCH(TCall, call);
    QFETCH(QStringList, statements);
    TMemTable none;
    // A locale that writes decimals with a comma changes nothing.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    call(Module(), none);
    QLocale::setDefault(QLocale::c());

    QCOMPARE(StatementsSent(FServer.Log()), statements);
    // The updates run on the server alone. No table of the module is opened or reloaded by them,
    // so a caller that shows the old name has to load again itself.
    for (TMemTable *table : Module().findChildren<TMemTable *>())
        QVERIFY2(!table->Active(), qPrintable(table->objectName()));
}

// The eight statements of a rename are not one transaction: those before a failure stay done. The
// message therefore has to say where it stopped, and running the same rename again has to finish
// it.
void tst_TCohortdesk::interruptedRenameNamesWhereItStoppedAndCompletesWhenRunAgain()
{
    const QString renamed = u"Souper d'automne"_s;
    QSqlDatabase db = FServer.Database(u"demo"_s);
    // The third statement fails: its table is gone from the server.
    QSqlQuery(db).exec(u"ALTER TABLE DistributionList RENAME TO DistributionListAside"_s);

    try {
        Module().FRNameChangeApplyToOtherTable(Fr(), renamed);
        QFAIL("the rename went through");
    } catch (const Exception &error) {
        // The message gives the position, the total and the table: the third of 8, after 2 that
        // went through.
        QVERIFY2(error.Message().contains(u"3 sur 8 (DistributionList)"_s), qPrintable(error.Message()));
        QVERIFY2(error.Message().contains(u"après 2 instruction"_s), qPrintable(error.Message()));
    }
    const auto count = [&](const QString &aName) {
        return TSql::Scalar(db,
                            u"SELECT COUNT(*) FROM Billets WHERE FundRaisingName = "_s + TClubSql::Q(aName))
            .toInt();
    };
    // The tickets are the second statement, so they already have the new name although the rename
    // as a whole failed.
    QCOMPARE(count(Fr()), 0);
    QCOMPARE(count(renamed), 300);

    QSqlQuery(db).exec(u"ALTER TABLE DistributionListAside RENAME TO DistributionList"_s);
    FServer.Log().Clear();
    Module().FRNameChangeApplyToOtherTable(Fr(), renamed);

    // The second run sends the full eight again. The first two find no row with the old name any
    // more and change nothing, which is why repeating them is harmless.
    QCOMPARE(StatementsSent(FServer.Log()).size(), 8);
    QCOMPARE(count(renamed), 300);
    QCOMPARE(TSql::Scalar(db, u"SELECT COUNT(*) FROM DrawLotsPrizes WHERE FundRaisingName = "_s +
                                  TClubSql::Q(Fr()))
                 .toInt(),
             0);
}

// The answers differ by method: a fund raising that was deleted answers its name, a prize answers
// "Ok". The row that is not found differs from an existing name just in its first letter, so the
// search minds letter case.
void tst_TCohortdesk::deletesAnswerTheirResult_data()
{
    using TDelete = std::function<QString(TCohortdesk &)>;
    QTest::addColumn<TDelete>("remove");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("applyName"); // empty: nothing sent
    QTest::addColumn<QString>("remaining"); // the rows left on the server

    QTest::newRow("fund raising") << TDelete([](TCohortdesk &m) {
        return m.DeleteFundRaising(u"Tournoi de golf 2025"_s);
    }) << u"Tournoi de golf 2025"_s
                                  << u"FUNDRAISINGLIST"_s << u"SELECT COUNT(*) FROM FundraisingList"_s;
    QTest::newRow("fund raising not found")
        << TDelete([](TCohortdesk &m) { return m.DeleteFundRaising(u"tournoi de golf 2025"_s); })
        << u"Activité non trouvée,"_s << QString() << u"SELECT COUNT(*) FROM FundraisingList"_s;
    QTest::newRow("prize") << TDelete([](TCohortdesk &m) { return m.DeleteDrawLotsPrizes(Fr(), 2); })
                           << u"Ok"_s << u"DRAWLOTSPRIZES"_s << u"SELECT COUNT(*) FROM DrawLotsPrizes"_s;
    QTest::newRow("prize not found") << TDelete([](TCohortdesk &m) {
        return m.DeleteDrawLotsPrizes(Fr(), 999);
    }) << u"Prix non trouvée,"_s << QString()
                                     << u"SELECT COUNT(*) FROM DrawLotsPrizes"_s;
}

void tst_TCohortdesk::deletesAnswerTheirResult()
{
    using TDelete = std::function<QString(TCohortdesk &)>;
    QFETCH(TDelete, remove);
    QFETCH(QString, result);
    QFETCH(QString, applyName);
    QFETCH(QString, remaining);
    QSqlDatabase db = FServer.Database(u"demo"_s);
    // Counted directly in the database, so this does not appear among the logged requests that are
    // counted below.
    const int before = TSql::Scalar(db, remaining).toInt();

    QCOMPARE(remove(Module()), result);

    const QList<TLoggedRequest> sent = FServer.Log().Entries(u"ApplyFDDatasetDelta"_s);
    if (applyName.isEmpty()) {
        QVERIFY(sent.isEmpty());
        QCOMPARE(TSql::Scalar(db, remaining).toInt(), before);
        // The one load that looked for the row. With nothing to delete there is neither a send nor
        // a reload.
        QCOMPARE(FServer.Log().Entries(u"GetFDDataset"_s).size(), 1);
        return;
    }
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].ChangeSetTable, applyName);
    QCOMPARE(sent[0].ChangeRows.size(), 1);
    // The delete travels as a change row in a change set, like an edit, and not as a DELETE
    // statement.
    QCOMPARE(sent[0].ChangeRows[0].RowState, u"Deleted"_s);
    QCOMPARE(TSql::Scalar(db, remaining).toInt(), before - 1);
    // Reloaded after the send, with its file.
    QCOMPARE(FServer.Log().Entries(u"GetFDDataset"_s).size(), 2);
    QCOMPARE(CacheFiles().size(), 1);
}

// The add methods load the table and open a new row in Insert, but do not post or send it. The
// caller fills the row and applies it, or cancels.
void tst_TCohortdesk::addsLeaveANewRowForTheCaller()
{
    TMemTable &fundRaisings = *Module().FDMemTableFundRaising;
    QCOMPARE(Module().AddNewFundRaising(u"Gala 2026"_s), 0);
    QCOMPARE(fundRaisings.State(), TDataSetState::Insert);
    // The name given to the call is not put in the row, so the caller must set it. The prize below
    // differs: its row already has the fund raising's name.
    QVERIFY(fundRaisings.FieldByName(u"FundRaisingName"_s)->IsNull());
    QCOMPARE(CacheFiles(), QStringList{u"FundRaising.mtb"_s});
    // Leaves Insert without storing anything, so that the fund raising begun here does not go
    // further.
    Module().CancelUpdateFundRaising();

    // A fund raising without prizes gets its first one; the caller fills and sends it.
    TMemTable &prizes = *Module().FDMemTableDrawLotsPrizes;
    QCOMPARE(Module().AddNewDrawLotsPrizes(Ete), 0);
    QCOMPARE(prizes.State(), TDataSetState::Insert);
    QCOMPARE(prizes.FieldByName(u"FundRaisingName"_s)->AsString(), Ete);
    // The test gives the key itself, as the add leaves it to the caller along with the number and
    // the text.
    prizes.FieldByName(u"PrizeID"_s)->SetAsInteger(77);
    prizes.FieldByName(u"PrizeNo"_s)->SetAsInteger(1);
    prizes.FieldByName(u"DisplayedText"_s)->SetAsString(u"Panier d'été"_s);
    Module().ApplyUpdateDrawLotsPrizes();

    QCOMPARE(TSql::Scalar(FServer.Database(u"demo"_s),
                          u"SELECT DisplayedText FROM DrawLotsPrizes WHERE FundRaisingName = "_s + EteQuoted)
                 .toString(),
             u"Panier d'été"_s);
    // The prize went out as a change set; no separate statement was sent to create it.
    QVERIFY(FServer.Log().Entries(u"ExecuteQry"_s).isEmpty());
}

// A switch changes two places, the server's Settings row and the global setting in memory, and
// both are checked. The draw build also tells the user about it, which the door build does not.
void tst_TCohortdesk::currentSeasonAndFundRaisingSwitch()
{
    QSqlDatabase db = FServer.Database(u"demo"_s);
    const auto stored = [&](const QString &aColumn) {
        return TSql::Scalar(db, u"SELECT "_s + aColumn + u" FROM Settings WHERE Id = 1"_s).toString();
    };
    Module().ChangeCurrentFundRaising(Ete);
    QCOMPARE(stored(u"CurrentFundRaising"_s), Ete);
    QCOMPARE(uINIOperation::CurrentFundRaising, Ete);

    Module().ChangeCurrentClubSeason(u"Saison d'or"_s);
    QCOMPARE(stored(u"CurrentClubSeason"_s), u"Saison d'or"_s);
    QCOMPARE(uINIOperation::CurrentClubYear, u"Saison d'or"_s);
    // The door build says nothing; the settings file is left for its next write.
    QVERIFY(FStation.Prompts().Records().isEmpty());
    QVERIFY(CacheFiles().isEmpty());

    // The same module is used after the build is changed, so the message depends on the profile at
    // the time of the call and not on the one the module was built under.
    SetBuildProfile(TBuildProfile::Lite);
    Module().ChangeCurrentFundRaising(Fr());
    QCOMPARE(FStation.Prompts().Texts().last(), u"Active Fund Raising modified to "_s + Fr());
    QCOMPARE(stored(u"CurrentFundRaising"_s), Fr());
}

// The server comes first and the memory second. If the global were set before the failed request,
// this station would work with a fund raising that the club's settings do not name.
void tst_TCohortdesk::failedSwitchKeepsTheSetting()
{
    FServer.Stop();
    QVERIFY_THROWS_EXCEPTION(Exception, Module().ChangeCurrentFundRaising(Ete));
    QVERIFY_THROWS_EXCEPTION(Exception, Module().ChangeCurrentClubSeason(u"Saison d'or"_s));
    QCOMPARE(uINIOperation::CurrentFundRaising, Fr());
    QVERIFY(uINIOperation::CurrentClubYear != u"Saison d'or"_s);
}

// The server's text is three numbers, then the separator _|_, then three digits for the flags. The
// result is 1 for a newer version, 0 if there is none and -1 if the text cannot be read in that
// form.
void tst_TCohortdesk::releaseCheck_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("released");
    QTest::addColumn<QList<int>>("running");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("versionText"); // empty: the error message is shown instead
    QTest::addColumn<QList<bool>>("flags");

    const QList<int> v314{3, 1, 4};
    QTest::newRow("newer build") << u"WIN"_s << u"3.1.5_|_101"_s << v314 << 1 << u"3.1.5"_s
                                 << QList<bool>{true, false, true};
    // Being up to date still takes over the version text and the flags; just the result differs
    // from the row above.
    QTest::newRow("same version") << u"WIN"_s << u"3.1.5_|_101"_s << QList<int>{3, 1, 5} << 0 << u"3.1.5"_s
                                  << QList<bool>{true, false, true};
    // The numbers are compared from left to right: 3.2.0 is ahead of 3.1.5 because 2 is above 1,
    // whatever the build. In the next row 4 against 3 decides although 9.9 follows.
    QTest::newRow("running a newer minor") << u"WIN"_s << u"3.1.5_|_010"_s << QList<int>{3, 2, 0} << 0
                                           << u"3.1.5"_s << QList<bool>{false, true, false};
    QTest::newRow("newer major") << u"AND"_s << u"4.0.0_|_000"_s << QList<int>{3, 9, 9} << 1 << u"4.0.0"_s
                                 << QList<bool>{false, false, false};
    // Whole numbers: build 131 is newer than 120.
    QTest::newRow("build above 127") << u"WIN"_s << u"3.0.131_|_000"_s << QList<int>{3, 0, 120} << 1
                                     << u"3.0.131"_s << QList<bool>{false, false, false};
    QTest::newRow("system not known")
        << u"LNX"_s << u"3.1.5_|_101"_s << v314 << -1 << QString() << QList<bool>();
    QTest::newRow("no separator") << u"WIN"_s << u"3.1.5"_s << v314 << -1 << QString() << QList<bool>();
    QTest::newRow("two parts") << u"WIN"_s << u"3.1_|_101"_s << v314 << -1 << QString() << QList<bool>();
    QTest::newRow("not a number") << u"WIN"_s << u"3.x.5_|_101"_s << v314 << -1 << QString() << QList<bool>();
    QTest::newRow("negative part") << u"WIN"_s << u"3.-1.5_|_101"_s << v314 << -1 << QString()
                                   << QList<bool>();
    // The version itself is readable here, but with one flag in place of three the whole text is
    // refused rather than taken in part.
    QTest::newRow("short flags") << u"WIN"_s << u"3.1.5_|_1"_s << v314 << -1 << QString() << QList<bool>();
}

void tst_TCohortdesk::releaseCheck()
{
    QFETCH(QString, tag);
    QFETCH(QString, released);
    QFETCH(QList<int>, running);
    QFETCH(int, result);
    QFETCH(QString, versionText);
    QFETCH(QList<bool>, flags);
    QSqlDatabase shared = FServer.Server().Tenants().Shared();
    // The server has no version column for LNX, so that row writes to the WIN column instead. The
    // module still asks for LNX, and the server answers "error".
    TSql::Exec(shared,
               u"UPDATE VersionInfo SET Version"_s + (tag == u"LNX"_s ? u"WIN"_s : tag) +
                   u" = ? WHERE AppName = 'Wicketeer'"_s,
               {released});
    uINIOperation::AppName = u"Wicketeer"_s;
    uINIOperation::OSTag = tag;
    // A marker that no row expects as a version, so the test can tell whether the check left the
    // old text alone.
    uINIOperation::SrvVersionText = u"avant"_s;

    QCOMPARE(Module().CheckIfUpdate(running[0], running[1], running[2]), result);

    if (versionText.isEmpty()) {
        // The message repeats what the server answered, which is "error" for the unknown system
        // and otherwise the text that could not be read.
        const QString answer = tag == u"LNX"_s ? u"error"_s : released;
        QCOMPARE(
            FStation.Prompts().Texts(),
            QStringList{u"Une erreur s'est produite, contactez votre administrateur, A-U : Wicketeer_"_s +
                        tag + u"_"_s + answer});
        // A refused answer must not leave a half-read version behind.
        QCOMPARE(uINIOperation::SrvVersionText, u"avant"_s);
        return;
    }
    QVERIFY(FStation.Prompts().Records().isEmpty());
    QCOMPARE(uINIOperation::SrvVersionText, versionText);
    // The three numbers are put back together and compared with the text, so both forms of the
    // version must agree.
    QCOMPARE(u"%1.%2.%3"_s.arg(uINIOperation::SrvVerMajor)
                 .arg(uINIOperation::SrvVerMinor)
                 .arg(uINIOperation::SrvVerBuild),
             versionText);
    // The digits are taken from left to right: 101 gives true, false, true.
    QCOMPARE(
        (QList<bool>{uINIOperation::UpdateFlag1, uINIOperation::UpdateFlag2, uINIOperation::UpdateFlag3}),
        flags);
}
