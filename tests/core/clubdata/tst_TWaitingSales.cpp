// The door's sales as this station tried them: which sold row on the server is this station's
// own, and what is kept of the waiting ones in the data folder.
#include "core/clubdata/TWaitingSales.h"
#include "core/settings/uINIOperation.h"
#include "platform/memtable/EDatasetStorage.h"
#include "platform/memtable/TMemTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
namespace ini = uINIOperation;

namespace {

const QString Gala = u"Gala d'hiver"_s;

struct TSale
{
    int BilletNo = 470;
    int DoorID = 1;
    QString Stamp = u"2025-11-15T19:00:05"_s;
    QString Buyer = u"Jean D'Arc"_s;
    QString Seller = u"Amélie Tremblay"_s;
    QString Phone = u"819-555-0100"_s;
};

void MakeTickets(TMemTable &aTable)
{
    aTable.AddField(u"BilletID"_s, TFieldType::Integer);
    aTable.AddField(u"FundRaisingName"_s, TFieldType::String, 100);
    aTable.AddField(u"BilletNo"_s, TFieldType::Integer);
    aTable.AddField(u"DoorID"_s, TFieldType::Integer);
    aTable.AddField(u"TimeStamp"_s, TFieldType::DateTime);
    aTable.AddField(u"AcheteurNomComplet"_s, TFieldType::String, 100);
    aTable.AddField(u"AcheteurTel"_s, TFieldType::String, 25);
    aTable.AddField(u"Vendeur"_s, TFieldType::String, 100);
    aTable.Open();
}

void Fill(TMemTable &aTable, const TSale &aSale)
{
    aTable.FieldByName(u"FundRaisingName"_s)->SetAsString(Gala);
    aTable.FieldByName(u"BilletNo"_s)->SetAsInteger(aSale.BilletNo);
    aTable.FieldByName(u"DoorID"_s)->SetAsInteger(aSale.DoorID);
    aTable.FieldByName(u"TimeStamp"_s)->SetAsDateTime(QDateTime::fromString(aSale.Stamp, Qt::ISODate));
    aTable.FieldByName(u"AcheteurNomComplet"_s)->SetAsString(aSale.Buyer);
    aTable.FieldByName(u"AcheteurTel"_s)->SetAsString(aSale.Phone);
    aTable.FieldByName(u"Vendeur"_s)->SetAsString(aSale.Seller);
}

// A sale typed at the station, about to be sent: the tickets' current row.
void Try(TWaitingSales &aSales, TMemTable &aTickets, const TSale &aSale)
{
    aTickets.Append();
    Fill(aTickets, aSale);
    aSales.AddTry(aTickets);
    aTickets.Post();
}

// The row the server holds.
std::unique_ptr<TMemTable> ServerRow(const TSale &aSale)
{
    auto row = std::make_unique<TMemTable>();
    MakeTickets(*row);
    row->Append();
    row->FieldByName(u"BilletID"_s)->SetAsInteger(9001);
    Fill(*row, aSale);
    row->Post();
    return row;
}

} // namespace

Q_DECLARE_METATYPE(TSale)

class TestWaitingSales : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir FData;

private slots:
    void init()
    {
        QVERIFY(FData.isValid());
        ini::DataFolder = FData.path() + u"/"_s;
        QFile::remove(FData.filePath(TWaitingSales::FileName));
    }

    // Two tries of ticket 470 at door 1: the second at another second, with the phone typed
    // again. A sold row is this station's when it carries door 1 and what one of the tries sent.
    void ownOnlyByWhatATrySent_data()
    {
        QTest::addColumn<TSale>("onServer");
        QTest::addColumn<bool>("own");
        const TSale first;
        TSale second = first;
        second.Stamp = u"2025-11-15T19:02:40"_s;
        second.Phone = u"819-555-0199"_s;
        QTest::newRow("the first try") << first << true;
        QTest::newRow("the second try") << second << true;
        TSale otherSecond = first;
        otherSecond.Stamp = u"2025-11-15T19:05:00"_s;
        QTest::newRow("a try's buyer and seller, at another second") << otherSecond << true;
        TSale otherDoor = first;
        otherDoor.DoorID = 2;
        QTest::newRow("a try's values, at door 2") << otherDoor << false;
        TSale otherBuyer = otherSecond;
        otherBuyer.Buyer = u"Marie Autre"_s;
        QTest::newRow("another buyer at door 1, at another second") << otherBuyer << false;
        TSale otherTicket = first;
        otherTicket.BilletNo = 471;
        QTest::newRow("another ticket") << otherTicket << false;
    }

    void ownOnlyByWhatATrySent()
    {
        QFETCH(TSale, onServer);
        QFETCH(bool, own);
        TWaitingSales sales;
        TMemTable tickets;
        MakeTickets(tickets);
        TSale first;
        TSale second = first;
        second.Stamp = u"2025-11-15T19:02:40"_s;
        second.Phone = u"819-555-0199"_s;
        Try(sales, tickets, first);
        Try(sales, tickets, second);
        QCOMPARE(sales.IsOwn(*ServerRow(onServer), 1), own);
    }

    // A sale waits from its first failed send: kept in the data folder, read again by the next
    // run and put back in the tickets' log with what was typed last; stored, the file goes.
    void waitingSaleKeptAcrossRuns()
    {
        TMemTable tickets;
        MakeTickets(tickets);
        {
            TWaitingSales sales;
            TSale stored;
            stored.BilletNo = 469;
            Try(sales, tickets, stored);
            TSale first;
            Try(sales, tickets, first);
            TSale second = first;
            second.Buyer = u"Jeanne D'Arc"_s;
            Try(sales, tickets, second);
            sales.Save(); // nothing waits yet: nothing is written
            QVERIFY(!QFile::exists(FData.filePath(TWaitingSales::FileName)));
            sales.SetWaiting(Gala, 470);
            sales.Save();
            QVERIFY(QFile::exists(FData.filePath(TWaitingSales::FileName)));
            QCOMPARE(QFile::permissions(FData.filePath(TWaitingSales::FileName)) &
                         (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                     QFileDevice::Permissions());
        }
        TWaitingSales next;
        QVERIFY(next.Load());
        QVERIFY(next.Waits(Gala, 470));
        QVERIFY(!next.Waits(Gala, 469));
        TSale first;
        QVERIFY(next.IsOwn(*ServerRow(first), 1));

        TMemTable restarted;
        MakeTickets(restarted);
        QCOMPARE(next.AppendTo(restarted), QList<int>{470});
        QCOMPARE(restarted.ChangeCount(), 1);
        QVERIFY(restarted.Locate(u"BilletNo"_s, 470));
        QCOMPARE(restarted.FieldByName(u"AcheteurNomComplet"_s)->AsString(), u"Jeanne D'Arc"_s);
        QVERIFY(restarted.FieldByName(u"BilletID"_s)->IsNull());
        // Put back once: the log holds it already.
        QCOMPARE(next.AppendTo(restarted), QList<int>());

        next.Forget(Gala, 470);
        next.Save();
        QVERIFY(!QFile::exists(FData.filePath(TWaitingSales::FileName)));
    }

    // A file that cannot be read is told, never taken for no sale.
    void unreadableFileIsTold()
    {
        QFile broken(FData.filePath(TWaitingSales::FileName));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("ADBS\x0b\x00\x00\x00truncated");
        broken.close();
        TWaitingSales sales;
        QVERIFY_THROWS_EXCEPTION(EDatasetStorage, sales.Load());
    }
};

QTEST_GUILESS_MAIN(TestWaitingSales)
#include "tst_TWaitingSales.moc"
