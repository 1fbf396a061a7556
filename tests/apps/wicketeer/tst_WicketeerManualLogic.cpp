// Decisions of the door window's manual mode, its sale and its picture, without widgets:
// the filter text of the four fields and the check box, the entered test, the sale
// dialog's checks in their order, the duplicate look-up over every loaded ticket, and the
// picture copy in the data folder.
#include "apps/wicketeer/TBigLogoFile.h"
#include "apps/wicketeer/TSaleTicketCheck.h"
#include "apps/wicketeer/TTicketFilter.h"
#include "core/settings/uINIOperation.h"
#include "platform/memtable/TMemTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks the rules behind a ticket list filter, a sale form and a picture kept in a data folder,
// calling them directly with made-up input. A slot whose name ends in _data fills a table of rows,
// and Qt Test then runs the slot of the same name once per row, which reads the columns with
// QFETCH. The two types are declared as metatypes because those columns are stored by type. The
// other slots build their own tables or temporary folders, so the state they share is
// uINIOperation::IniFileName, which the slots that depend on it set first.
Q_DECLARE_METATYPE(TSaleTicketEntries)
Q_DECLARE_METATYPE(TSaleTicketField)

namespace {

// True only when the file opened and all the bytes were taken; a failed write returns -1, which
// never equals the size. An existing file is replaced. The folder must already exist, since QFile
// does not create it.
bool WriteFile(const QString &aPath, const QByteArray &aData)
{
    QFile file(aPath);
    return file.open(QIODevice::WriteOnly) && file.write(aData) == aData.size();
}

// A file that is missing and a file that is empty both give an empty array, so callers compare
// with contents that are not empty.
QByteArray ReadFile(const QString &aPath)
{
    QFile file(aPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Tickets 1 to 5; 2 and 4 entered at door 2, 5 at door 0.
void FillTickets(TMemTable &aTable)
{
    aTable.AddField(u"BilletNo"_s, TFieldType::Integer);
    aTable.AddField(u"DoorID"_s, TFieldType::Integer);
    aTable.Open();
    for (int n = 1; n <= 5; ++n) {
        aTable.Append();
        aTable.FieldByName(u"BilletNo"_s)->SetAsInteger(n);
        // Tickets 1 and 3 match neither branch and keep an unset DoorID, while 5 gets an explicit
        // 0. Both kinds must count as not entered: "DoorID < 1" is expected to leave tickets 1, 3
        // and 5.
        if (n % 2 == 0)
            aTable.FieldByName(u"DoorID"_s)->SetAsInteger(2);
        else if (n == 5)
            aTable.FieldByName(u"DoorID"_s)->SetAsInteger(0);
        aTable.Post();
    }
    aTable.CommitUpdates();
}

} // namespace

// QCOMPARE and QVERIFY leave the slot at the first failure, so the later steps of a slot can rely
// on the earlier ones having held.
class TestWicketeerManualLogic : public QObject
{
    Q_OBJECT

private slots:
    // The rows fix the shape of the text: the door condition comes first, then seller, name,
    // company and phone, joined by AND. What was typed is put in lower case to match lower() on
    // the field, and a star is added so that it matches the beginning of the value.
    void filterText_data()
    {
        QTest::addColumn<bool>("showControlled");
        QTest::addColumn<QStringList>("fields"); // seller, name, company, phone
        QTest::addColumn<QString>("filter");

        // QStringList(4) holds four empty strings, not one string "4", so the test can index
        // fields 0 to 3. With nothing to filter on, the result is an empty text.
        QTest::newRow("nothing") << true << QStringList(4) << QString();
        QTest::newRow("entered hidden") << false << QStringList(4) << u"DoorID < 1"_s;
        QTest::newRow("name, upper case")
            << true << QStringList{{}, u"TRE"_s, {}, {}} << u"lower(AcheteurNomComplet) = 'tre*'"_s;
        // The apostrophe would end the quoted text early, so it is doubled: Paul D'A becomes paul
        // d'a, then 'paul d''a*'.
        QTest::newRow("name with a quote, entered hidden")
            << false << QStringList{{}, u"Paul D'A"_s, {}, {}}
            << u"DoorID < 1 AND lower(AcheteurNomComplet) = 'paul d''a*'"_s;
        QTest::newRow("all four in their order")
            << true << QStringList{u"Amélie"_s, u"Marie"_s, u"Quinc"_s, u"819"_s}
            << u"lower(Vendeur) = 'amélie*' AND lower(AcheteurNomComplet) = 'marie*' AND "
               u"lower(AcheteurCompagnie) = 'quinc*' AND lower(AcheteurTel) = '819*'"_s;
        QTest::newRow("empty fields skipped") << false << QStringList{{}, {}, {}, u"819-555-02"_s}
                                              << u"DoorID < 1 AND lower(AcheteurTel) = '819-555-02*'"_s;
    }

    void filterText()
    {
        QFETCH(bool, showControlled);
        QFETCH(QStringList, fields);
        QFETCH(QString, filter);
        QCOMPARE(TTicketFilter::Build(showControlled, fields[0], fields[1], fields[2], fields[3]), filter);
    }

    void controlFilter()
    {
        // True means that entered tickets are shown too, so there is no condition at all.
        QCOMPARE(TTicketFilter::ControlFilter(true), QString());
        QCOMPARE(TTicketFilter::ControlFilter(false), u"DoorID < 1"_s);
    }

    void filterRunsOnTheTable()
    {
        // The built text is one the ticket table accepts, quotes included.
        TMemTable table;
        table.AddField(u"AcheteurNomComplet"_s, TFieldType::String, 75);
        table.AddField(u"DoorID"_s, TFieldType::Integer);
        table.Open();
        // The typed PAUL D' becomes 'paul d''*'. The first two names match whatever their case,
        // and Paul Dubé fails at the apostrophe, hence 2 rows. DoorID is left unset, so the door
        // condition hides none of them.
        for (const QString &name : {u"Paul D'Amours"_s, u"paul d'arc"_s, u"Paul Dubé"_s}) {
            table.Append();
            table.FieldByName(u"AcheteurNomComplet"_s)->SetAsString(name);
            table.Post();
        }
        table.SetFilter(TTicketFilter::Build(false, {}, u"PAUL D'"_s, {}, {}));
        table.SetFiltered(true);
        QCOMPARE(table.RecordCount(), 2);
    }

    void entered_data()
    {
        // The value is a QVariant because a door may come as a number, as text or as nothing. Only
        // a number above 0 counts as entered; an empty value reads as not entered.
        QTest::addColumn<QVariant>("doorID");
        QTest::addColumn<bool>("entered");
        QTest::newRow("door 2") << QVariant(2) << true;
        QTest::newRow("door 1 as text") << QVariant(u"1"_s) << true;
        QTest::newRow("door 0") << QVariant(0) << false;
        QTest::newRow("empty") << QVariant() << false;
        QTest::newRow("empty text") << QVariant(QString()) << false;
        QTest::newRow("negative") << QVariant(-1) << false;
    }

    void entered()
    {
        QFETCH(QVariant, doorID);
        QFETCH(bool, entered);
        QCOMPARE(TTicketFilter::IsEntered(doorID), entered);
    }

    // The company and e-mail columns hold what the entries must contain after the check, because
    // Check changes them in place. They also show how far it got before it stopped.
    void saleChecks_data()
    {
        QTest::addColumn<TSaleTicketEntries>("entries");
        QTest::addColumn<QString>("message");
        QTest::addColumn<TSaleTicketField>("focus");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("email");

        // The values go by position: number, name, company, telephone, e-mail, seller. The rows
        // below start from this copy and spoil one thing at a time.
        const TSaleTicketEntries full{u"301"_s,          u"Jean"_s,          u"Cie"_s,
                                      u"819-555-0301"_s, u"j@example.org"_s, u"Amélie"_s};
        TSaleTicketEntries e;
        QTest::newRow("nothing") << e << TSaleTicketCheck::NoMissing << TSaleTicketField::No << QString()
                                 << QString();
        // The company is still empty afterwards: the check stopped at the name, before it filled
        // in the company.
        e = {u"301"_s, {}, {}, {}, {}, u"Amélie"_s};
        QTest::newRow("number only") << e << TSaleTicketCheck::NomMissing << TSaleTicketField::Nom
                                     << QString() << QString();
        // The company has become a single space while the e-mail is still empty, so the company is
        // filled in before the telephone is tested and the e-mail only after it.
        e = {u"301"_s, u"Jean"_s, {}, {}, {}, u"Amélie"_s};
        QTest::newRow("number and name")
            << e << TSaleTicketCheck::TelephoneMissing << TSaleTicketField::Telephone << u" "_s << QString();
        e = full;
        e.Vendeur.clear();
        // A missing seller gives a message but names no field to focus, unlike the number, name
        // and telephone.
        QTest::newRow("no seller") << e << TSaleTicketCheck::VendeurMissing << TSaleTicketField::None
                                   << u"Cie"_s << u"j@example.org"_s;
        e = full;
        e.No = u"42"_s;
        QTest::newRow("sold already")
            << e << TSaleTicketCheck::AlreadySold << TSaleTicketField::None << u"Cie"_s << u"j@example.org"_s;
        e = full;
        // A lone dot counts as no company and is replaced by a space, as an empty e-mail is.
        // Neither stops the sale.
        e.Compagnie = u"."_s;
        e.Couriel.clear();
        QTest::newRow("dot company, empty e-mail")
            << e << QString() << TSaleTicketField::None << u" "_s << u" "_s;
        QTest::newRow("all passed") << full << QString() << TSaleTicketField::None << u"Cie"_s
                                    << u"j@example.org"_s;
    }

    void saleChecks()
    {
        QFETCH(TSaleTicketEntries, entries);
        QFETCH(QString, message);
        QFETCH(TSaleTicketField, focus);
        QFETCH(QString, company);
        QFETCH(QString, email);
        QStringList asked;
        // This function stands in for the ticket table: it knows only ticket 42 as sold and
        // records the numbers it is asked about. The entries are this slot's own copy, so the
        // changes made by Check do not reach the row data.
        const TSaleTicketVerdict verdict = TSaleTicketCheck::Check(entries, [&asked](const QString &aNo) {
            asked.append(aNo);
            return aNo == u"42"_s;
        });
        QCOMPARE(verdict.Passed, message.isEmpty());
        QCOMPARE(verdict.Message, message);
        QCOMPARE(verdict.Focus, focus);
        QCOMPARE(entries.Compagnie, company);
        QCOMPARE(entries.Couriel, email);
        // The duplicate look-up runs last, only when everything else passed.
        const bool lookedUp = message.isEmpty() || message == TSaleTicketCheck::AlreadySold;
        // For example, "sold already" and "all passed" ask once, while "no seller" must not ask at
        // all.
        QCOMPARE(asked.size(), lookedUp ? 1 : 0);
    }

    // The look-up works on the same table that the grid shows, so it has to see past the filter
    // and then leave the filter, its switch and the current row as it found them.
    void duplicateLookupIgnoresTheGridFilter()
    {
        TMemTable tickets;
        FillTickets(tickets);
        tickets.SetFilter(u"DoorID < 1"_s);
        tickets.SetFiltered(true);
        // Standing on ticket 3, between the visible tickets 1 and 5, makes a look-up that leaves
        // the cursor on another row show up below.
        QVERIFY(tickets.Locate(u"BilletNo"_s, 3));
        const int row = tickets.RecNo();
        QCOMPARE(tickets.RecordCount(), 3);

        // Ticket 4 is entered, so the filter hides it: it is sold all the same.
        QVERIFY(TSaleTicketCheck::IsSold(tickets, u"4"_s));
        QVERIFY(TSaleTicketCheck::IsSold(tickets, u"1"_s));
        QVERIFY(!TSaleTicketCheck::IsSold(tickets, u"6"_s));
        // This number is beyond a 32-bit integer. It must be answered as not sold, without
        // wrapping round to some other ticket.
        QVERIFY(!TSaleTicketCheck::IsSold(tickets, u"99999999999"_s));
        // The grid's filter and row stay as they were.
        QCOMPARE(tickets.Filter(), u"DoorID < 1"_s);
        QVERIFY(tickets.Filtered());
        QCOMPARE(tickets.RecNo(), row);
        QCOMPARE(tickets.RecordCount(), 3);

        // A table that was never opened has no tickets, so the answer is false and not an
        // exception.
        TMemTable closed;
        QVERIFY(!TSaleTicketCheck::IsSold(closed, u"1"_s));
    }

    // Reserved names are files the program keeps in the same folder as the picture. They match
    // whatever their case, but as whole names: Billets.png is free although Billets.mtb is not.
    void reservedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("reserved");
        QTest::newRow("settings file") << u"Wicketeer.INI"_s << true;
        QTest::newRow("settings file, lower case") << u"wicketeer.ini"_s << true;
        QTest::newRow("picture settings file") << u"WicketeerImage.INI"_s << true;
        QTest::newRow("connection list") << u"ConnManager.cnn"_s << true;
        QTest::newRow("ticket cache") << u"Billets.mtb"_s << true;
        QTest::newRow("members cache, other case") << u"MEMBERS.MTB"_s << true;
        QTest::newRow("a picture") << u"logo.png"_s << false;
        QTest::newRow("a picture named like a table") << u"Billets.png"_s << false;
    }

    void reservedNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, reserved);
        // Set here so that the settings file rows do not depend on what another slot left in this
        // global.
        uINIOperation::IniFileName = u"Wicketeer.INI"_s;
        QCOMPARE(TBigLogoFile::IsReserved(name), reserved);
    }

    void installCopiesIntoTheDataFolder()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString data = root.filePath(u"data"_s);
        const QString elsewhere = root.filePath(u"photos"_s);
        QVERIFY(QDir().mkpath(data) && QDir().mkpath(elsewhere));
        QVERIFY(WriteFile(elsewhere + u"/first.png"_s, "first"));
        QVERIFY(WriteFile(elsewhere + u"/second.png"_s, "second"));

        // The last argument is the path of the picture installed before; an empty one means there
        // is none to remove.
        const QString first = TBigLogoFile::Install(elsewhere + u"/first.png"_s, data, QString());
        QCOMPARE(first, data + u"/first.png"_s);
        QCOMPARE(ReadFile(first), QByteArray("first"));

        // The next picture replaces the copy; the chosen originals stay.
        const QString second = TBigLogoFile::Install(elsewhere + u"/second.png"_s, data, first);
        QCOMPARE(ReadFile(second), QByteArray("second"));
        QVERIFY(!QFile::exists(first));
        QVERIFY(QFile::exists(elsewhere + u"/first.png"_s));
        // The listing also proves that the copy left no temporary file behind.
        QCOMPARE(QDir(data).entryList(QDir::Files), QStringList{u"second.png"_s});

        // Choosing the copy itself keeps it.
        QCOMPARE(TBigLogoFile::Install(second, data, second), second);
        // Source, target and earlier picture are one path here. Removing the earlier picture as
        // usual would delete the only copy, so the contents are read back.
        QCOMPARE(ReadFile(second), QByteArray("second"));
    }

    void failedCopyKeepsTheEarlierPicture()
    {
        QTemporaryDir root;
        const QString data = root.filePath(u"data"_s);
        QVERIFY(QDir().mkpath(data));
        QVERIFY(WriteFile(data + u"/old.png"_s, "old"));
        QVERIFY(WriteFile(root.filePath(u"new.png"_s), "new"));
        // A folder in the way of the copy: the copy cannot be put in place.
        QVERIFY(QDir().mkpath(data + u"/new.png"_s));
        // A file cannot take the place of the folder new.png, so Install throws. The earlier
        // picture may therefore be removed only once the new copy is in place.
        QVERIFY_THROWS_EXCEPTION(
            EInOutError, TBigLogoFile::Install(root.filePath(u"new.png"_s), data, data + u"/old.png"_s));
        QCOMPARE(ReadFile(data + u"/old.png"_s), QByteArray("old"));

        // The same rule when the source does not exist.
        QVERIFY_THROWS_EXCEPTION(
            EInOutError, TBigLogoFile::Install(root.filePath(u"absent.png"_s), data, data + u"/old.png"_s));
        QCOMPARE(ReadFile(data + u"/old.png"_s), QByteArray("old"));
    }

    void reservedNameIsRefused()
    {
        uINIOperation::IniFileName = u"Wicketeer.INI"_s;
        QTemporaryDir root;
        const QString data = root.filePath(u"data"_s);
        QVERIFY(QDir().mkpath(data));
        QVERIFY(WriteFile(data + u"/Wicketeer.INI"_s, "[Connection]\n"));
        QVERIFY(WriteFile(root.filePath(u"Wicketeer.INI"_s), "not a picture"));
        // Copying under this name would overwrite the program's settings, so the refusal has to
        // come before anything is written; the contents compared below show that it does.
        QVERIFY_THROWS_EXCEPTION(EBigLogoRefused,
                                 TBigLogoFile::Install(root.filePath(u"Wicketeer.INI"_s), data, QString()));
        QCOMPARE(ReadFile(data + u"/Wicketeer.INI"_s), QByteArray("[Connection]\n"));
    }

    void eraseStaysInTheDataFolder()
    {
        uINIOperation::IniFileName = u"Wicketeer.INI"_s;
        QTemporaryDir root;
        const QString data = root.filePath(u"data"_s);
        QVERIFY(QDir().mkpath(data + u"/sub"_s));
        // One path for each reason to refuse: outside the folder, in a subfolder, a reserved cache
        // and the settings file. Erase leaves them alone without throwing.
        const QStringList kept{root.filePath(u"outside.png"_s), data + u"/sub/below.png"_s,
                               data + u"/Billets.mtb"_s, data + u"/Wicketeer.INI"_s};
        for (const QString &path : kept)
            QVERIFY(WriteFile(path, "x"));
        QVERIFY(WriteFile(data + u"/logo.png"_s, "x"));

        for (const QString &path : kept)
            TBigLogoFile::Erase(path, data);
        // This path begins with the data folder's name but leads to outside.png, the first of the
        // kept files. Comparing only the start of the text would let it through.
        TBigLogoFile::Erase(data + u"/../outside.png"_s, data);
        for (const QString &path : kept)
            QVERIFY2(QFile::exists(path), qPrintable(path));

        TBigLogoFile::Erase(data + u"/logo.png"_s, data);
        QVERIFY(!QFile::exists(data + u"/logo.png"_s));
        TBigLogoFile::Erase(data + u"/logo.png"_s, data); // gone already: nothing to do
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TestWicketeerManualLogic)
#include "tst_WicketeerManualLogic.moc"
