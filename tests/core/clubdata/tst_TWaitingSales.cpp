// The door's sales as this station tried them: which sold row on the server is this station's
// own, and what is kept of the waiting ones in the data folder.
#include "core/clubdata/TWaitingSales.h"
#include "core/settings/uINIOperation.h"
#include "platform/memtable/EDatasetStorage.h"
#include "platform/memtable/TMemTable.h"

#include <QDate>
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

QByteArray ReadBytes(const QString &aPath)
{
    QFile file(aPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString &aPath, const QByteArray &aBytes)
{
    QFile file(aPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(aBytes) != aBytes.size())
        qFatal("cannot write the fixture");
}

// A waiting-sales file in the data folder, of the kind the test names: one sale of ticket 470,
// damaged or not, of this club or of another.
void WriteWaitingFile(const QString &aKind)
{
    const QString path = QDir(ini::DataFolder).filePath(TWaitingSales::FileName);
    if (aKind == u"columns" || aKind == u"no club") {
        // A dataset whose table is not a list of waiting sales, or a list that does not say whose.
        TMemTable other;
        if (aKind == u"no club") {
            other.SetTableName(u"VentesEnAttente"_s);
            MakeTickets(other);
            other.Append();
            Fill(other, TSale());
        } else {
            other.AddField(u"BilletID"_s, TFieldType::Integer);
            other.AddField(u"Nom"_s, TFieldType::String, 50);
            other.Open();
            other.Append();
            other.FieldByName(u"Nom"_s)->SetAsString(u"Marie"_s);
        }
        other.Post();
        other.SaveToFile(path);
        return;
    }
    if (aKind == u"garbage") {
        WriteBytes(path, "Ceci n'est pas un fichier de ventes.\n");
        return;
    }
    const QString ownBase = ini::DBName;
    {
        TWaitingSales sales;
        TMemTable tickets;
        MakeTickets(tickets);
        if (aKind == u"other club" || aKind == u"both clubs")
            ini::DBName = u"club17"_s;
        Try(sales, tickets, TSale());
        ini::DBName = ownBase;
        sales.SetWaiting(Gala, 470);
        if (aKind == u"both clubs") {
            TSale own;
            own.BilletNo = 471;
            Try(sales, tickets, own);
            sales.SetWaiting(Gala, 471);
        }
        sales.Save();
    }
    QByteArray bytes = ReadBytes(path);
    if (aKind == u"cut")
        bytes.truncate(bytes.size() / 2);
    else if (aKind == u"version")
        bytes.replace(4, 4, QByteArray("\xd0\x07\x00\x00", 4)); // format version 2000, after "ADBS"
    WriteBytes(path, bytes);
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
        ini::BaseURL = u"clubs.example.org"_s;
        ini::DBName = u"club42"_s;
        for (const QString &name : QDir(FData.path()).entryList(QDir::Files))
            QFile::remove(FData.filePath(name));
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
        QVERIFY(next.Load().Found);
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

    // A file present at start that is not this club's list of waiting sales: nothing of it is
    // used, it is set aside whole under a name that says so and the date, and it is told; the
    // run's own waiting sales go to a new file beside it.
    void fileNotUsedIsSetAside_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("asideAs");
        QTest::newRow("cut") << u"cut"_s << u"n'a pas pu être lu"_s << u"illisible"_s;
        QTest::newRow("garbage") << u"garbage"_s << u"n'a pas pu être lu"_s << u"illisible"_s;
        QTest::newRow("another version") << u"version"_s << u"n'a pas pu être lu"_s << u"illisible"_s;
        QTest::newRow("a dataset of other columns")
            << u"columns"_s << u"n'a pas pu être lu (ce n'est pas une liste de ventes en attente)"_s
            << u"illisible"_s;
        QTest::newRow("waiting sales without their club")
            << u"no club"_s << u"n'a pas pu être lu (la colonne « ClubServeur » manque)"_s << u"illisible"_s;
        QTest::newRow("another club's")
            << u"other club"_s
            << u"La vente en attente du billet #470 est celle d'un autre club (base « club17 » du serveur "
               u"clubs.example.org) : elle n'est pas envoyée."_s
            << u"autre-club"_s;
    }

    void fileNotUsedIsSetAside()
    {
        QFETCH(QString, kind);
        QFETCH(QString, told);
        QFETCH(QString, asideAs);
        const QString path = FData.filePath(TWaitingSales::FileName);
        WriteWaitingFile(kind);
        const QByteArray before = ReadBytes(path);

        TWaitingSales sales;
        const TWaitingSales::TRestored restored = sales.Load();
        QVERIFY(!restored.Found);
        QVERIFY(sales.IsEmpty());
        const QString aside = TWaitingSales::FileName + u"."_s + asideAs + u"-"_s +
                              QDate::currentDate().toString(u"yyyy-MM-dd"_s);
        QVERIFY2(restored.Told.contains(told), qPrintable(restored.Told));
        QVERIFY2(restored.Told.endsWith(u"Le fichier est gardé à part sous le nom « %1 »."_s.arg(aside)),
                 qPrintable(restored.Told));
        QCOMPARE(ReadBytes(FData.filePath(aside)), before);
        QVERIFY(!QFile::exists(path));

        // The run's own sale waits in a file of its own; the one set aside stays as it was.
        TMemTable tickets;
        MakeTickets(tickets);
        TSale sale;
        sale.BilletNo = 331;
        Try(sales, tickets, sale);
        sales.SetWaiting(Gala, 331);
        sales.Save();
        TWaitingSales next;
        QVERIFY(next.Load().Told.isEmpty());
        QVERIFY(next.Waits(Gala, 331));
        QCOMPARE(ReadBytes(FData.filePath(aside)), before);
    }

    // This club's sales and another club's in one file: only this club's are read back, and kept
    // in a file of their own.
    void onlyThisClubsSalesAreReadBack()
    {
        WriteWaitingFile(u"both clubs"_s);
        TWaitingSales sales;
        const TWaitingSales::TRestored restored = sales.Load();
        QVERIFY(restored.Found);
        QVERIFY2(restored.Told.startsWith(u"La vente en attente du billet #470 est celle d'un autre club"_s),
                 qPrintable(restored.Told));
        QVERIFY(sales.Waits(Gala, 471));
        QVERIFY(!sales.Waits(Gala, 470));
        TMemTable tickets;
        MakeTickets(tickets);
        QCOMPARE(sales.AppendTo(tickets), QList<int>{471});
        sales.Save();
        TWaitingSales next;
        QVERIFY(next.Load().Told.isEmpty());
        QVERIFY(next.Waits(Gala, 471));
        QVERIFY(!next.Waits(Gala, 470));
    }

    // Whether a sale's send may have reached the server is kept with it across runs.
    void answerLostIsKeptAcrossRuns()
    {
        {
            TWaitingSales sales;
            TMemTable tickets;
            MakeTickets(tickets);
            TSale lost;
            TSale failed;
            failed.BilletNo = 471;
            Try(sales, tickets, lost);
            Try(sales, tickets, failed);
            sales.SetWaiting(Gala, 470);
            sales.SetWaiting(Gala, 471);
            sales.SetMayBeStored(Gala, 470);
            sales.Save();
        }
        TWaitingSales next;
        QVERIFY(next.Load().Found);
        QVERIFY(next.MayBeStored(Gala, 470));
        QVERIFY(!next.MayBeStored(Gala, 471));
    }
};

QTEST_GUILESS_MAIN(TestWaitingSales)
#include "tst_TWaitingSales.moc"
