// The club data module when the club server carries a change out and its answer is lost on
// the way back: nothing is stored twice, the user is told in French that the change may be
// stored, and the tables show what the server holds. Against the local club test server and
// its AnswerLost fault.

#include "core/clubdata/TClubStatements.h"
#include "core/clubdata/uCohortdesk.h"
#include "core/clubserver/uZIDovaroClient.h"
#include "core/settings/uINIOperation.h"
#include "platform/Exception.h"
#include "platform/ini/TDeployment.h"
#include "platform/memtable/TMemTable.h"
#include "platform/rest/EAnswerLost.h"
#include "platform/rest/EServerError.h"
#include "tests/support/TClubDataStation.h"
#include "testserver/TDemoClub.h"
#include "testserver/TFaultInjector.h"
#include "testserver/TRequestLog.h"
#include "testserver/TSql.h"

#include <QDateTime>
#include <QLocale>
#include <QTcpServer>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

using TCall = std::function<void(TCohortdesk &)>;
Q_DECLARE_METATYPE(TCall)
Q_DECLARE_METATYPE(TFault)

namespace {

const QString Gala = u"Gala d'hiver"_s;

} // namespace

class tst_CohortdeskLostAnswers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void changeStoredOnceAndShown_data();
    void changeStoredOnceAndShown();
    void lostAnswerWithoutALoadToRepeat();
    void failedReloadKeepsWhatWasTyped();
    void cancelAfterAFailedReloadSendsNothingTwice();
    void changeSetWithoutAnAnswerInTimeIsKept();
    void changeThatNeverLeftStaysToSend();
    void lostBlockIsFoundOnTheServer_data();
    void lostBlockIsFoundOnTheServer();
    void interruptedDistributionCompletesWhenRunAgain_data();
    void interruptedDistributionCompletesWhenRunAgain();
    void addedBlockWhoseAnswerWasLost();
    void blockOfAnotherMovementStaysRefused_data();
    void blockOfAnotherMovementStaysRefused();
    void nonMembersBlockCompletesWhenRunAgain();
    void blockGivenAgainAfterItsReturn();
    void movementDroppedUnreadGoesOnceMore();
    void statementDroppedUnreadRunsOnceMore();

private:
    TCohortdesk &Module() { return FStation.Module(); }
    QSqlDatabase Db() const { return FServer.Database(u"demo"_s); }
    int Count(const QString &aSql) const { return TSql::Scalar(Db(), aSql).toInt(); }
    void LoseNextAnswer(const QString &aOperation)
    {
        FServer.Faults().Set(aOperation, {TFault::TKind::AnswerLost, 0, 1});
    }
    // Gala d'hiver with its prices among the loaded fund raisings, its empty log loaded, and
    // the first three members left active and loaded.
    void PrepareDistribution();
    // The tickets and log rows of Gala d'hiver, as "number member" and "type member from-to".
    QStringList Tickets() const;
    QStringList LogRows() const;

    TClubDataStation FStation;
    TLocalClubServer &FServer = FStation.Server();
};

void tst_CohortdeskLostAnswers::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    FStation.Start();
}

void tst_CohortdeskLostAnswers::init()
{
    FStation.Begin();
    QSqlDatabase db = Db();
    TDemoClub::Insert(db, u"Prospect"_s,
                      {{u"ProspectID"_s, 37}, {u"MemberID"_s, 12}, {u"ProsLastName"_s, u"Caron"_s}});
    FServer.Log().Clear();
}

void tst_CohortdeskLostAnswers::cleanup()
{
    FStation.End();
}

void tst_CohortdeskLostAnswers::changeStoredOnceAndShown_data()
{
    QTest::addColumn<TCall>("change");
    QTest::addColumn<QString>("rows");       // counts the rows the change makes on the server
    QTest::addColumn<int>("added");          // how many it makes
    QTest::addColumn<TCall>("sendAgain");    // the table's own apply, called once more after
    QTest::addColumn<QString>("tableShown"); // the module's table that shows the server's rows

    const QDateTime when(QDate(2026, 12, 5), QTime(19, 30));
    const QString fr = TDemoClub::FundRaising;
    QTest::newRow("member") << TCall([](TCohortdesk &m) {
        m.AddNewMember(u"Zoé L'Été"_s, u"x"_s, QString(), QString());
    }) << u"SELECT COUNT(*) FROM Members WHERE NomComplet = 'Zoé L''Été'"_s
                            << 1 << TCall([](TCohortdesk &m) { m.ApplyUpdateMembers(); })
                            << u"FDMemTableMembers"_s;
    QTest::newRow("stub reception") << TCall([=](TCohortdesk &m) {
        m.AddNewStubReception(5, fr, u"Élise Bouchard"_s, u"Reçus"_s, u"45-48"_s, 4, when);
    }) << u"SELECT COUNT(*) FROM StubReception WHERE Notes = 'Reçus'"_s
                                    << 1 << TCall([](TCohortdesk &m) { m.ApplyUpdateStubReception(); })
                                    << u"FDMemTableStubReception"_s;
    QTest::newRow("payment reception") << TCall([=](TCohortdesk &m) {
        m.AddNewPaymentReception(4, u"Denis Côté"_s, fr, u"Comptant"_s, u"51-52"_s, 200, 0, 0, 0, 0, 0, 200,
                                 when);
    }) << u"SELECT COUNT(*) FROM PaymentReception WHERE Notes = 'Comptant'"_s
                                       << 1 << TCall([](TCohortdesk &m) { m.ApplyUpdatePaymentReception(); })
                                       << u"FDMemTablePaymentReception"_s;
    QTest::newRow("deposit") << TCall([=](TCohortdesk &m) {
        m.GetDeposit(fr, false);
        m.AddNewDeposit(fr, u"Dépôt 2"_s, 200, 0, 0, 0, 0, 0, 200, when);
    }) << u"SELECT COUNT(*) FROM Deposit WHERE Notes = 'Dépôt 2'"_s
                             << 1 << TCall([](TCohortdesk &m) { m.ApplyUpdateDeposit(); })
                             << u"FDMemTableDeposit"_s;
    QTest::newRow("prospect event") << TCall([](TCohortdesk &m) {
        m.AddNewProspectEvent(12, 37, u"2026-12-05"_s, u"Visite d'été"_s);
    }) << u"SELECT COUNT(*) FROM ProspectEvent WHERE ProspectID = 37"_s
                                    << 1 << TCall([](TCohortdesk &m) { m.ApplyUpdateProspectEvent(); })
                                    << u"FDMemTableProspectEvent"_s;
    QTest::newRow("attendance sheet") << TCall([](TCohortdesk &m) {
        m.AddAttendanceSheetList(42, u"Assemblée générale"_s, {u"12"_s, u"15"_s});
    }) << u"SELECT COUNT(*) FROM AttendanceSheetList WHERE PLCalID = 42"_s
                                      << 2 << TCall([](TCohortdesk &m) { m.ApplyUpdateAttSheetList(); })
                                      << u"FDMemTableAttendanceSheetList"_s;
    QTest::newRow("distribution log row")
        << TCall([](TCohortdesk &m) {
               m.GetFundRaising(false);
               m.GetMembers(false);
               m.GetDistributionListYear(TDemoClub::FundRaising, false);
               m.AddNewDistribution(TDemoClub::FundRaising, u"Bruno Gagnon"_s, u"Bloc de plus"_s, 900, 2);
           })
        << u"SELECT COUNT(*) FROM DistributionList WHERE Notes = 'Bloc de plus'"_s << 1
        << TCall([](TCohortdesk &m) { m.ApplyUpdateDistributionList(); }) << u"FDMemTableDistributionList"_s;
}

void tst_CohortdeskLostAnswers::changeStoredOnceAndShown()
{
    QFETCH(TCall, change);
    QFETCH(QString, rows);
    QFETCH(int, added);
    QFETCH(TCall, sendAgain);
    QFETCH(QString, tableShown);
    const int before = Count(rows);
    LoseNextAnswer(u"ApplyFDDatasetDelta"_s);

    QString message;
    try {
        change(Module());
        QFAIL("an unconfirmed change was reported as done");
    } catch (const EAnswerLost &error) {
        message = error.Message();
    }

    QCOMPARE(FServer.Log().Entries(u"ApplyFDDatasetDelta"_s).size(), 1);
    QCOMPARE(Count(rows), before + added);
    QVERIFY2(message.startsWith(u"La réponse du serveur a été perdue : les modifications de la table "_s) &&
                 message.contains(u"ont peut-être été enregistrées. La table a été relue du serveur"_s),
             qPrintable(message));
    // The table was read again: it holds the server's rows and nothing left to send.
    TMemTable *table = Module().findChild<TMemTable *>(tableShown);
    QVERIFY(table);
    QVERIFY(table->Active());
    QCOMPARE(table->ChangeCount(), 0);
    QCOMPARE(table->State(), TDataSetState::Browse);
    sendAgain(Module());
    QCOMPARE(Count(rows), before + added);
}

// A table never loaded from the server cannot be shown as the server holds it: its change
// log stays, and is not sent again until the table is loaded.
void tst_CohortdeskLostAnswers::lostAnswerWithoutALoadToRepeat()
{
    TMemTable &deposits = *Module().FDMemTableDeposit;
    deposits.Open();
    deposits.Append();
    deposits.FieldByName(u"FundRaisingName"_s)->SetAsString(TDemoClub::FundRaising);
    deposits.FieldByName(u"Notes"_s)->SetAsString(u"Dépôt 3"_s);
    deposits.Post();
    LoseNextAnswer(u"ApplyFDDatasetDelta"_s);
    try {
        Module().ApplyUpdateDeposit();
        QFAIL("an unconfirmed change was reported as done");
    } catch (const EAnswerLost &error) {
        QVERIFY2(error.Message().contains(u"Rechargez la table"_s), qPrintable(error.Message()));
    }
    QVERIFY_THROWS_EXCEPTION(Exception, Module().ApplyUpdateDeposit());
    QCOMPARE(FServer.Log().Entries(u"ApplyFDDatasetDelta"_s).size(), 1);
    QCOMPARE(Count(u"SELECT COUNT(*) FROM Deposit WHERE Notes = 'Dépôt 3'"_s), 1);

    Module().GetDeposit(TDemoClub::FundRaising, false);
    QCOMPARE(deposits.ChangeCount(), 0);
    QVERIFY(deposits.Locate(u"Notes"_s, u"Dépôt 3"_s));
}

// The answer is lost and the table cannot be read again right after: what the user typed
// stays, rows and change log, and is not sent until a load shows what the server holds.
void tst_CohortdeskLostAnswers::failedReloadKeepsWhatWasTyped()
{
    TMemTable &deposits = *Module().FDMemTableDeposit;
    Module().GetDeposit(TDemoClub::FundRaising, false);
    const int loaded = deposits.RecordCount();
    for (const QString &notes : {u"Dépôt A"_s, u"Dépôt B"_s}) {
        deposits.Append();
        deposits.FieldByName(u"FundRaisingName"_s)->SetAsString(TDemoClub::FundRaising);
        deposits.FieldByName(u"Notes"_s)->SetAsString(notes);
        deposits.Post();
    }
    LoseNextAnswer(u"ApplyFDDatasetDelta"_s);
    FServer.Faults().Set(u"GetFDDataset"_s, {TFault::TKind::ServerError, 0, 1});
    try {
        Module().ApplyUpdateDeposit();
        QFAIL("an unconfirmed change was reported as done");
    } catch (const EAnswerLost &error) {
        QVERIFY2(error.Message().contains(u"La table n'a pas pu être relue"_s) &&
                     error.Message().contains(u"Vos modifications restent affichées mais ne seront pas "
                                              u"envoyées : un rechargement de la table montrera les lignes "
                                              u"du serveur, et ce qui y manque sera à refaire."_s),
                 qPrintable(error.Message()));
    }
    QVERIFY(deposits.Active());
    QCOMPARE(deposits.RecordCount(), loaded + 2);
    QCOMPARE(deposits.ChangeCount(), 2);
    QVERIFY(deposits.Locate(u"Notes"_s, u"Dépôt A"_s));
    QVERIFY(deposits.Locate(u"Notes"_s, u"Dépôt B"_s));
    try {
        Module().ApplyUpdateDeposit();
        QFAIL("changes the server may hold were sent again");
    } catch (const Exception &error) {
        QVERIFY2(error.Message().contains(u"rechargez la table avant d'envoyer"_s),
                 qPrintable(error.Message()));
    }
    QCOMPARE(FServer.Log().Entries(u"ApplyFDDatasetDelta"_s).size(), 1);

    // The server reachable again, a load shows its rows: each deposit once, nothing to send.
    Module().GetDeposit(TDemoClub::FundRaising, false);
    QCOMPARE(deposits.ChangeCount(), 0);
    QCOMPARE(deposits.RecordCount(), loaded + 2);
    QCOMPARE(Count(u"SELECT COUNT(*) FROM Deposit WHERE Notes IN ('Dépôt A', 'Dépôt B')"_s), 2);
}

// After a failed reload the table keeps what was typed and refuses to send it; cancelled, the
// log goes with the refusal, and the next apply sends only what is typed after: nothing that
// the server may hold already goes twice.
void tst_CohortdeskLostAnswers::cancelAfterAFailedReloadSendsNothingTwice()
{
    TMemTable &deposits = *Module().FDMemTableDeposit;
    Module().GetDeposit(TDemoClub::FundRaising, false);
    const auto add = [&](const QString &aNotes) {
        deposits.Append();
        deposits.FieldByName(u"FundRaisingName"_s)->SetAsString(TDemoClub::FundRaising);
        deposits.FieldByName(u"Notes"_s)->SetAsString(aNotes);
        deposits.Post();
    };
    add(u"Dépôt D"_s);
    LoseNextAnswer(u"ApplyFDDatasetDelta"_s);
    FServer.Faults().Set(u"GetFDDataset"_s, {TFault::TKind::ServerError, 0, 1});
    QVERIFY_THROWS_EXCEPTION(EAnswerLost, Module().ApplyUpdateDeposit());
    QCOMPARE(deposits.State(), TDataSetState::Browse);
    QCOMPARE(deposits.ChangeCount(), 1);

    Module().CancelUpdateDeposit();
    QCOMPARE(deposits.ChangeCount(), 0);
    add(u"Dépôt E"_s);
    Module().ApplyUpdateDeposit();
    QCOMPARE(FServer.Log().Entries(u"ApplyFDDatasetDelta"_s).size(), 2);
    QCOMPARE(FServer.Log().Last(u"ApplyFDDatasetDelta"_s).ChangeRows.size(), 1);
    QCOMPARE(Count(u"SELECT COUNT(*) FROM Deposit WHERE Notes = 'Dépôt D'"_s), 1);
    QCOMPARE(Count(u"SELECT COUNT(*) FROM Deposit WHERE Notes = 'Dépôt E'"_s), 1);
}

// The server does not answer a change set with new rows in time, and stores it after: the
// table is not read again at once (the rows could be missing from it a moment before the
// server stores them), keeps what was typed, says so, and refuses to send it until it is
// loaded again; the load shows each row once.
void tst_CohortdeskLostAnswers::changeSetWithoutAnAnswerInTimeIsKept()
{
    TMemTable &deposits = *Module().FDMemTableDeposit;
    Module().GetDeposit(TDemoClub::FundRaising, false);
    const int loaded = deposits.RecordCount();
    deposits.Append();
    deposits.FieldByName(u"FundRaisingName"_s)->SetAsString(TDemoClub::FundRaising);
    deposits.FieldByName(u"Notes"_s)->SetAsString(u"Dépôt F"_s);
    deposits.Post();
    FServer.UseAsDeployment(300);
    FServer.Faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::Delay, 800, 1});
    FServer.Log().Clear();
    try {
        Module().ApplyUpdateDeposit();
        QFAIL("an unanswered change was reported as done");
    } catch (const EAnswerLost &error) {
        QVERIFY(error.Way() == EAnswerLost::TWay::TimedOut);
        QCOMPARE(
            error.Message(),
            u"Le serveur n'a pas répondu à temps : on ne sait pas encore si les modifications de la table "
            u"Deposit ont été enregistrées. Elles restent affichées mais ne seront pas envoyées de nouveau : "
            u"rechargez la table dans un moment pour voir ce que le serveur a reçu, puis refaites ce qui "
            u"manque."_s);
    }
    FServer.UseAsDeployment();
    QCOMPARE(FServer.Log().Entries(u"GetFDDataset"_s).size(), 0);
    QCOMPARE(deposits.ChangeCount(), 1);
    QVERIFY(deposits.Locate(u"Notes"_s, u"Dépôt F"_s));
    QVERIFY_THROWS_EXCEPTION(Exception, Module().ApplyUpdateDeposit());
    QTRY_COMPARE(Count(u"SELECT COUNT(*) FROM Deposit WHERE Notes = 'Dépôt F'"_s), 1);
    QCOMPARE(FServer.Log().Entries(u"ApplyFDDatasetDelta"_s).size(), 1);

    Module().GetDeposit(TDemoClub::FundRaising, false);
    QCOMPARE(deposits.ChangeCount(), 0);
    QCOMPARE(deposits.RecordCount(), loaded + 1);
}

// A server that takes the connection and never goes through with TLS: the change set never
// left, so it stays to send as it is, and goes once the server is reachable.
void tst_CohortdeskLostAnswers::changeThatNeverLeftStaysToSend()
{
    TMemTable &deposits = *Module().FDMemTableDeposit;
    Module().GetDeposit(TDemoClub::FundRaising, false);
    deposits.Append();
    deposits.FieldByName(u"FundRaisingName"_s)->SetAsString(TDemoClub::FundRaising);
    deposits.FieldByName(u"Notes"_s)->SetAsString(u"Dépôt C"_s);
    deposits.Post();
    QTcpServer mute;
    QVERIFY(mute.listen(QHostAddress::LocalHost, 0));
    FServer.UseAsDeployment(300);
    ZIDovaro->AssignBaseURL(u"https://127.0.0.1:%1/"_s.arg(mute.serverPort()));
    try {
        Module().ApplyUpdateDeposit();
        QFAIL("no error");
    } catch (const EAnswerLost &error) {
        QFAIL(qPrintable(u"nothing went out, yet told lost: "_s + error.Message()));
    } catch (const ETransportError &error) {
        QVERIFY2(error.Message().startsWith(u"Aucune réponse du serveur"_s), qPrintable(error.Message()));
    }
    QCOMPARE(deposits.ChangeCount(), 1);

    ZIDovaro->AssignBaseURL(FServer.BaseAddress());
    FServer.UseAsDeployment();
    Module().ApplyUpdateDeposit();
    QCOMPARE(FServer.Log().Entries(u"ApplyFDDatasetDelta"_s).size(), 1);
    QCOMPARE(Count(u"SELECT COUNT(*) FROM Deposit WHERE Notes = 'Dépôt C'"_s), 1);
    QCOMPARE(deposits.ChangeCount(), 0);
}

void tst_CohortdeskLostAnswers::PrepareDistribution()
{
    QSqlDatabase db = Db();
    TDemoClub::Insert(db, u"FundraisingList"_s,
                      {{u"FundRaisingID"_s, 7},
                       {u"FundRaisingName"_s, Gala},
                       {u"TicketPrize"_s, 20},
                       {u"TicketPrizeWoTaxes"_s, 17.4}});
    TSql::Exec(db, u"UPDATE Members SET Actif = 0 WHERE MemberID > 3"_s);
    Module().GetFundRaising(false);
    Module().GetMembers(false);
    Module().GetDistributionListYear(Gala, false);
    FServer.Log().Clear();
}

QStringList tst_CohortdeskLostAnswers::Tickets() const
{
    QStringList tickets;
    QSqlQuery q = TSql::Exec(Db(),
                             u"SELECT BilletNo, MemberID FROM Billets WHERE FundRaisingName = ? "
                             u"ORDER BY BilletNo"_s,
                             {Gala});
    while (q.next())
        tickets.append(q.value(0).toString() + u' ' + q.value(1).toString());
    return tickets;
}

QStringList tst_CohortdeskLostAnswers::LogRows() const
{
    QStringList rows;
    QSqlQuery q = TSql::Exec(Db(),
                             u"SELECT Type, MemberID, \"From\", \"To\" FROM DistributionList "
                             u"WHERE FundRaisingName = ? ORDER BY \"From\""_s,
                             {Gala});
    while (q.next())
        rows.append(u"%1 %2 %3-%4"_s.arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                         q.value(3).toString()));
    return rows;
}

namespace {

QStringList Block(int aFrom, int aTo, int aMember)
{
    QStringList tickets;
    for (int n = aFrom; n <= aTo; ++n)
        tickets.append(u"%1 %2"_s.arg(n).arg(aMember));
    return tickets;
}

const QStringList ThreeBlocks = Block(101, 110, 1) + Block(111, 120, 2) + Block(121, 130, 3);
const QStringList ThreeRows{u"Distribution 1 101-110"_s, u"Distribution 2 111-120"_s,
                            u"Distribution 3 121-130"_s};

} // namespace

// The server makes a member's block and loses its answer: the block is found on the server
// and the distribution goes on, each block asked for once.
void tst_CohortdeskLostAnswers::lostBlockIsFoundOnTheServer_data()
{
    QTest::addColumn<int>("lostCall"); // which member's block loses its answer
    QTest::newRow("first member") << 0;
    QTest::newRow("last member") << 2;
}

void tst_CohortdeskLostAnswers::lostBlockIsFoundOnTheServer()
{
    QFETCH(int, lostCall);
    PrepareDistribution();
    FServer.Faults().Set(u"Distrib_AddTicket"_s, {TFault::TKind::AnswerLost, 0, 1, lostCall});

    QCOMPARE(Module().DistributionGeneral(Gala, 101, 10), 1);

    QCOMPARE(FServer.Log().Entries(u"Distrib_AddTicket"_s).size(), 3);
    QCOMPARE(Tickets(), ThreeBlocks);
    QCOMPARE(LogRows(), ThreeRows);
    QCOMPARE(FServer.Log().Entries(u"ApplyFDDatasetDelta"_s).size(), 1);
}

// A distribution stopped part-way (the log rows refused or their answer lost, or a block
// refused) completes when it is run again: every block once, every log row once.
void tst_CohortdeskLostAnswers::interruptedDistributionCompletesWhenRunAgain_data()
{
    QTest::addColumn<TFault>("fault");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("rowsAfterFailure");
    QTest::newRow("log rows refused")
        << TFault{TFault::TKind::ServerError, 0, 1} << u"ApplyFDDatasetDelta"_s << QStringList();
    QTest::newRow("log rows' answer lost")
        << TFault{TFault::TKind::AnswerLost, 0, 1} << u"ApplyFDDatasetDelta"_s << ThreeRows;
    QTest::newRow("second block refused")
        << TFault{TFault::TKind::ServerError, 0, 1, 1} << u"Distrib_AddTicket"_s << ThreeRows.mid(0, 1);
}

void tst_CohortdeskLostAnswers::interruptedDistributionCompletesWhenRunAgain()
{
    QFETCH(TFault, fault);
    QFETCH(QString, operation);
    QFETCH(QStringList, rowsAfterFailure);
    PrepareDistribution();
    FServer.Faults().Set(operation, fault);
    QVERIFY_THROWS_EXCEPTION(Exception, Module().DistributionGeneral(Gala, 101, 10));
    QCOMPARE(LogRows(), rowsAfterFailure);

    QCOMPARE(Module().DistributionGeneral(Gala, 101, 10), 1);

    QCOMPARE(Tickets(), ThreeBlocks);
    QCOMPARE(LogRows(), ThreeRows);
    // A third run changes nothing.
    QCOMPARE(Module().DistributionGeneral(Gala, 101, 10), 1);
    QCOMPARE(Tickets(), ThreeBlocks);
    QCOMPARE(LogRows(), ThreeRows);
}

void tst_CohortdeskLostAnswers::addedBlockWhoseAnswerWasLost()
{
    PrepareDistribution();
    LoseNextAnswer(u"Distrib_AddTicket"_s);
    QCOMPARE(Module().AddNewDistribution(Gala, u"Bruno Gagnon"_s, u"Bloc de plus"_s, 500, 2), 1);
    QCOMPARE(FServer.Log().Entries(u"Distrib_AddTicket"_s).size(), 1);
    QCOMPARE(Tickets(), Block(500, 501, 2));
    QCOMPARE(LogRows(), QStringList{u"Ajout 2 500-501"_s});
}

// The server refuses a block because its tickets exist, and they came another way: another
// seller's who is not a member either, or handed out and logged by another movement. The
// refusal stands: no log row, nothing changed on the server.
void tst_CohortdeskLostAnswers::blockOfAnotherMovementStaysRefused_data()
{
    QTest::addColumn<TCall>("before");
    QTest::addColumn<TCall>("attempt");
    QTest::newRow("a non-member's block added for another non-member")
        << TCall([](TCohortdesk &m) { m.AddNewDistribution(Gala, u"Alice Dion"_s, QString(), 7000, 3); })
        << TCall([](TCohortdesk &m) { m.AddNewDistribution(Gala, u"Bob Dion"_s, QString(), 7000, 3); });
    QTest::newRow("a block of the general distribution added again") << TCall([](TCohortdesk &m) {
        m.DistributionGeneral(Gala, 101, 10);
    }) << TCall([](TCohortdesk &m) { m.AddNewDistribution(Gala, u"Amélie Tremblay"_s, QString(), 101, 10); });
    QTest::newRow("a part of it added again")
        << TCall([](TCohortdesk &m) { m.DistributionGeneral(Gala, 101, 10); })
        << TCall([](TCohortdesk &m) { m.AddNewDistribution(Gala, u"Amélie Tremblay"_s, QString(), 103, 2); });
}

void tst_CohortdeskLostAnswers::blockOfAnotherMovementStaysRefused()
{
    QFETCH(TCall, before);
    QFETCH(TCall, attempt);
    PrepareDistribution();
    before(Module());
    const QStringList tickets = Tickets();
    const QStringList rows = LogRows();
    FServer.Log().Clear();
    QString message;
    try {
        attempt(Module());
        QFAIL("a refused block was reported as made");
    } catch (const EServerError &error) {
        message = error.Message();
    }
    QVERIFY2(message.startsWith(u"Le serveur a refusé la demande : "_s), qPrintable(message));
    QCOMPARE(Tickets(), tickets);
    QCOMPARE(LogRows(), rows);
    QCOMPARE(Module().FDMemTableDistributionList->ChangeCount(), 0);
    QCOMPARE(FServer.Log().Entries(u"ApplyFDDatasetDelta"_s).size(), 0);
}

// A non-member's block whose log row was refused: run again, the block is the seller's, by
// name, and its row goes once.
void tst_CohortdeskLostAnswers::nonMembersBlockCompletesWhenRunAgain()
{
    PrepareDistribution();
    FServer.Faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::ServerError, 0, 1});
    QVERIFY_THROWS_EXCEPTION(EServerError,
                             Module().AddNewDistribution(Gala, u"Alice Dion"_s, QString(), 7000, 3));
    QCOMPARE(Tickets(), Block(7000, 7002, -1));
    QCOMPARE(LogRows(), QStringList());

    QCOMPARE(Module().AddNewDistribution(Gala, u"Alice Dion"_s, QString(), 7000, 3), 1);
    QCOMPARE(Tickets(), Block(7000, 7002, -1));
    QCOMPARE(LogRows(), QStringList{u"Ajout -1 7000-7002"_s});
    QCOMPARE(FServer.Log().Entries(u"Distrib_AddTicket"_s).size(), 2);
}

// A seller's block given, given back, then given again, the last answer lost: the server made
// the block, it is found, and its log row is written once; the earlier return does not make it
// another movement's.
void tst_CohortdeskLostAnswers::blockGivenAgainAfterItsReturn()
{
    PrepareDistribution();
    QCOMPARE(Module().AddNewDistribution(Gala, u"Bruno Gagnon"_s, QString(), 500, 3), 1);
    QCOMPARE(Module().ReturnDistributionList(Gala, u"Bruno Gagnon"_s, 500, 502, QString()), 1);
    QCOMPARE(Tickets(), QStringList());
    LoseNextAnswer(u"Distrib_AddTicket"_s);

    QCOMPARE(Module().AddNewDistribution(Gala, u"Bruno Gagnon"_s, QString(), 500, 3), 1);

    QCOMPARE(Tickets(), Block(500, 502, 2));
    QStringList rows = LogRows();
    rows.sort();
    QCOMPARE(rows, (QStringList{u"Ajout 2 500-502"_s, u"Ajout 2 500-502"_s, u"Retour 2 500-502"_s}));
    QCOMPARE(Module().FDMemTableDistributionList->ChangeCount(), 0);
    // Asked again, the block is the one just logged: nothing more is written.
    QCOMPARE(Module().AddNewDistribution(Gala, u"Bruno Gagnon"_s, QString(), 500, 3), 1);
    rows = LogRows();
    QCOMPARE(rows.size(), 3);
}

// The server closes the connection without reading a block's creation, then its return: each
// is looked up or simply sent once more, and logged once.
void tst_CohortdeskLostAnswers::movementDroppedUnreadGoesOnceMore()
{
    PrepareDistribution();
    FServer.Faults().Set(u"Distrib_AddTicket"_s, {TFault::TKind::DropConnection, 0, 1});
    QCOMPARE(Module().AddNewDistribution(Gala, u"Bruno Gagnon"_s, QString(), 600, 2), 1);
    QCOMPARE(Tickets(), Block(600, 601, 2));
    QCOMPARE(LogRows(), QStringList{u"Ajout 2 600-601"_s});

    FServer.Faults().Set(u"Distrib_DeleteTicket"_s, {TFault::TKind::DropConnection, 0, 1});
    QCOMPARE(Module().ReturnDistributionList(Gala, u"Bruno Gagnon"_s, 600, 601, QString()), 1);
    QCOMPARE(Tickets(), QStringList());
    QStringList rows = LogRows();
    rows.sort();
    QCOMPARE(rows, (QStringList{u"Ajout 2 600-601"_s, u"Retour 2 600-601"_s}));
    QCOMPARE(Module().FDMemTableDistributionList->ChangeCount(), 0);
}

// The server closes the connection without reading a statement of the entries' reset: the
// statement runs once more and the reset completes.
void tst_CohortdeskLostAnswers::statementDroppedUnreadRunsOnceMore()
{
    uINIOperation::CurrentFundRaising = TDemoClub::FundRaising;
    const QString entered = u"SELECT COUNT(*) FROM Billets WHERE FundRaisingName = '%1' AND DoorID > 0"_s.arg(
        QString(TDemoClub::FundRaising).replace(u"'"_s, u"''"_s));
    QVERIFY(Count(entered) > 0);
    FServer.Faults().Set(u"ExecuteQry"_s, {TFault::TKind::DropConnection, 0, 1});
    Module().ResetAllEntry();
    QCOMPARE(Count(entered), 0);
    QCOMPARE(FServer.Log().Entries(u"ExecuteQry"_s).size(),
             int(TClubStatements::Of(u"ResetAllEntry"_s).size()) + 1);
}

QTEST_MAIN(tst_CohortdeskLostAnswers)
#include "tst_CohortdeskLostAnswers.moc"
