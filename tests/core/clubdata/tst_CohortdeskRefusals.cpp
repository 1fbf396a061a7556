// A send that the club server refuses for good is taken only for the changes it refuses: the
// others of the same send are stored, the refused ones leave the log and are told with their
// item, and nothing rides along with later sends. The draw's winners (a winner recorded, a
// winner erased) and the statistics' samples, against the local club test server; and how the
// messages name several tickets.
#include "core/clubdata/EChangesRefused.h"
#include "core/clubdata/uCohortdesk.h"
#include "core/settings/uINIOperation.h"
#include "platform/Exception.h"
#include "platform/memtable/TMemTable.h"
#include "tests/support/TClubDataStation.h"
#include "testserver/TDemoClub.h"
#include "testserver/TFaultInjector.h"
#include "testserver/TRequestLog.h"
#include "testserver/TSql.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_CohortdeskRefusals : public QObject
{
    Q_OBJECT

private:
    TCohortdesk &Module() { return FStation.Module(); }
    QSqlDatabase Db() const { return FServer.Database(u"demo"_s); }
    QVariant Scalar(const QString &aSql) const { return TSql::Scalar(Db(), aSql); }
    int Applies() const { return int(FServer.Log().Entries(u"ApplyFDDatasetDelta"_s).size()); }

    // The prize aPrizeNo's winner as the station has it, and as it sends it.
    void SetWinner(int aPrizeNo, const QVariant &aWinner)
    {
        TMemTable &prizes = *Module().FDMemTableDrawLotsPrizes;
        QVERIFY(prizes.Locate(u"PrizeNo"_s, aPrizeNo));
        prizes.Edit();
        prizes.FieldByName(u"WinnerBilletID"_s)->SetAsVariant(aWinner);
        prizes.Post();
    }

    // A sample of the demo's fund raising, posted in the samples' log.
    static void AddSample(TMemTable &aSamples, const QVariant &aId, const QString &aTime, int aTotal)
    {
        aSamples.Append();
        aSamples.FieldByName(u"TV_ID"_s)->SetAsVariant(aId);
        aSamples.FieldByName(u"FundRaisingName"_s)->SetAsString(TDemoClub::FundRaising);
        aSamples.FieldByName(u"TimeFrame"_s)->SetAsString(aTime);
        aSamples.FieldByName(u"TotalAtTime"_s)->SetAsInteger(aTotal);
        aSamples.FieldByName(u"IncrementAtTime"_s)->SetAsInteger(5);
        aSamples.Post();
    }

    TClubDataStation FStation;
    TLocalClubServer &FServer = FStation.Server();

private slots:
    void initTestCase() { FStation.Start(); }
    void init()
    {
        FStation.Begin();
        uINIOperation::CurrentFundRaising = TDemoClub::FundRaising;
    }
    void cleanup() { FStation.End(); }

    // The tickets a message names: the first three, then how many more, so that fifty sales
    // stored at a start are told in a line.
    void ticketsNamedAsAList_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("named");
        QTest::newRow("one") << 1 << u"#1"_s;
        QTest::newRow("two") << 2 << u"#1 et #2"_s;
        QTest::newRow("three") << 3 << u"#1, #2 et #3"_s;
        QTest::newRow("fifty") << 50 << u"#1, #2, #3 et 47 autres"_s;
    }

    void ticketsNamedAsAList()
    {
        QFETCH(int, count);
        QFETCH(QString, named);
        QStringList names;
        for (int i = 1; i <= count; ++i)
            names.append(u"#%1"_s.arg(i));
        QCOMPARE(TCohortdesk::Names(names), named);
    }

    // Winners of prizes 1 and 3 in one send; prize 3 was deleted on the server meanwhile (or
    // its winner, erased here, has gone with it): prize 1's change is stored, prize 3's is
    // refused, undone and told; the next send carries only what changes next.
    void refusedWinnerTakesNoOtherWithIt_data()
    {
        QTest::addColumn<QVariant>("refusedWinner");
        QTest::addColumn<QString>("told");
        QTest::newRow("a winner recorded") << QVariant(287) << u"Le gagnant du prix n° 3 (billet #287)"_s;
        QTest::newRow("a winner erased") << QVariant() << u"L'effacement du gagnant du prix n° 3"_s;
    }

    void refusedWinnerTakesNoOtherWithIt()
    {
        QFETCH(QVariant, refusedWinner);
        QFETCH(QString, told);
        TSql::Exec(Db(), u"UPDATE DrawLotsPrizes SET WinnerBilletID = 290 WHERE PrizeNo = 3"_s);
        Module().GetDrawLotsPrizes(TDemoClub::FundRaising, false);
        SetWinner(1, 275);
        SetWinner(3, refusedWinner);
        TSql::Exec(Db(), u"DELETE FROM DrawLotsPrizes WHERE PrizeNo = 3"_s);
        FServer.Log().Clear();

        QString raised;
        try {
            Module().ApplyUpdateDrawLotsPrizes();
        } catch (const Exception &error) {
            raised = error.Message();
        }
        QVERIFY2(raised.startsWith(told + u" n'est pas enregistré, le serveur l'a refusé : "_s),
                 qPrintable(raised));
        QVERIFY2(raised.contains(u"no row has PrizeID = 3"_s), qPrintable(raised));
        QCOMPARE(Scalar(u"SELECT WinnerBilletID FROM DrawLotsPrizes WHERE PrizeNo = 1"_s).toInt(), 275);
        // The whole send, then each change alone.
        QCOMPARE(Applies(), 3);
        TMemTable &prizes = *Module().FDMemTableDrawLotsPrizes;
        QCOMPARE(prizes.ChangeCount(), 0);
        QVERIFY(prizes.Locate(u"PrizeNo"_s, 3));
        QCOMPARE(prizes.FieldByName(u"WinnerBilletID"_s)->AsInteger(), 290);

        SetWinner(2, 281);
        Module().ApplyUpdateDrawLotsPrizes();
        QCOMPARE(Scalar(u"SELECT WinnerBilletID FROM DrawLotsPrizes WHERE PrizeNo = 2"_s).toInt(), 281);
        QCOMPARE(FServer.Log().Last(u"ApplyFDDatasetDelta"_s).ChangeRows.size(), 1);
    }

    // Two samples in one send, the first refused as a duplicate of a stored one, and the server
    // failing when the second goes alone: the refusal is told with the failure, which is not a
    // refusal (the statistics window must not take the second sample for stored), and the second
    // stays to send, then goes alone.
    void failureAfterARefusalLeavesTheRestToSend()
    {
        TSql::Exec(Db(),
                   u"INSERT INTO Turnvista (TV_ID, FundRaisingName, TimeFrame, TotalAtTime, IncrementAtTime) "
                   u"VALUES (7, ?, '17:00', 12, 12)"_s,
                   {TDemoClub::FundRaising});
        Module().GetTurnvista(TDemoClub::FundRaising, false);
        TMemTable &samples = *Module().FDMemTableTurnvista;
        AddSample(samples, 7, u"17:10"_s, 17);
        AddSample(samples, QVariant(), u"17:20"_s, 22);
        // The whole send and the first alone are refused by the server; the second alone fails.
        FServer.Faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::ServerError, 0, 1, 2});
        bool refusal = false;
        QString raised;
        try {
            Module().ApplyUpdateTurnvista();
        } catch (const EChangesRefused &) {
            refusal = true;
        } catch (const Exception &error) {
            raised = error.Message();
        }
        QVERIFY(!refusal);
        QVERIFY2(
            raised.startsWith(u"L'échantillon de 17:10 n'est pas enregistré, le serveur l'a refusé : "_s),
            qPrintable(raised));
        QVERIFY2(raised.contains(u"The server failed on purpose"_s), qPrintable(raised));
        QCOMPARE(samples.ChangeCount(), 1);
        QCOMPARE(Scalar(u"SELECT COUNT(*) FROM Turnvista WHERE TimeFrame = '17:20'"_s).toInt(), 0);

        Module().ApplyUpdateTurnvista();
        QCOMPARE(Scalar(u"SELECT COUNT(*) FROM Turnvista WHERE TimeFrame = '17:20'"_s).toInt(), 1);
        QCOMPARE(samples.ChangeCount(), 0);
    }

    // Two samples in one send, the first refused as a duplicate of a stored one: the second is
    // stored, the first leaves the log and is told; the next sample goes alone.
    void refusedSampleTakesNoOtherWithIt()
    {
        TSql::Exec(Db(),
                   u"INSERT INTO Turnvista (TV_ID, FundRaisingName, TimeFrame, TotalAtTime, IncrementAtTime) "
                   u"VALUES (7, ?, '17:00', 12, 12)"_s,
                   {TDemoClub::FundRaising});
        Module().GetTurnvista(TDemoClub::FundRaising, false);
        TMemTable &samples = *Module().FDMemTableTurnvista;
        AddSample(samples, 7, u"17:10"_s, 17); // the key of the stored sample
        AddSample(samples, QVariant(), u"17:20"_s, 22);
        FServer.Log().Clear();
        QString raised;
        try {
            Module().ApplyUpdateTurnvista();
        } catch (const EChangesRefused &error) {
            raised = error.Message();
            // What the statistics window tells apart: its own sample refused, or an earlier one.
            QCOMPARE(error.Names(), QStringList{TCohortdesk::SampleName(u"17:10"_s)});
        }
        QVERIFY2(
            raised.startsWith(u"L'échantillon de 17:10 n'est pas enregistré, le serveur l'a refusé : "_s),
            qPrintable(raised));
        QCOMPARE(Scalar(u"SELECT COUNT(*) FROM Turnvista WHERE TimeFrame = '17:20'"_s).toInt(), 1);
        QCOMPARE(Scalar(u"SELECT COUNT(*) FROM Turnvista WHERE TimeFrame = '17:10'"_s).toInt(), 0);
        QCOMPARE(samples.ChangeCount(), 0);

        AddSample(samples, QVariant(), u"17:30"_s, 27);
        Module().ApplyUpdateTurnvista();
        QCOMPARE(Scalar(u"SELECT COUNT(*) FROM Turnvista WHERE TimeFrame = '17:30'"_s).toInt(), 1);
        QCOMPARE(FServer.Log().Last(u"ApplyFDDatasetDelta"_s).ChangeRows.size(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_CohortdeskRefusals)
#include "tst_CohortdeskRefusals.moc"
