/*
 * Checks the club data layer's fixed definitions and text helpers without a server: how values are
 * quoted and set into statements, which server table, apply name and cache file go with a table,
 * and how cache files are found, saved and read. The data slots hand their rows to the test of the
 * same name, and the expected text is written out by hand rather than built with the helpers under
 * test. The cache file tests share one temporary folder: init points the global data folder at it,
 * and cleanup deletes the files a test left there. The refusal tests expect std::logic_error, the
 * sign of a mistake in a definition or a call rather than in the club's data.
 */
#include "core/clubdata/TClubCacheFiles.h"
#include "core/clubdata/TClubLoads.h"
#include "core/clubdata/TClubSql.h"
#include "core/clubdata/TClubStatements.h"
#include "core/clubdata/TClubTables.h"
#include "core/settings/uINIOperation.h"
#include "platform/memtable/TMemTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

using namespace Qt::StringLiterals;

class TestClubRegistry : public QObject
{
    Q_OBJECT

private slots:
    // Runs before a test and before a data row. The folder is checked first because a
    // QTemporaryDir that could not be created has an empty path, which would turn the data folder
    // into "/", the root of the disk.
    void init()
    {
        QVERIFY(FFolder.isValid());
        uINIOperation::DataFolder = FFolder.path() + u'/';
    }

    // Empties the folder but keeps it, since the next test uses it again. Without this, a
    // Comities.mtb saved by one cache test would still be there for the next, whose listing of the
    // folder expects a single file.
    void cleanup()
    {
        for (const QString &name : QDir(FFolder.path()).entryList(QDir::Files))
            QFile::remove(QDir(FFolder.path()).filePath(name));
    }

    // The rule is to double the apostrophes in the value, then set one at both ends. 'x' becomes
    // ''x'' and then '''x'''. A null string gives '' and not the word NULL, and in the last row
    // the doubled apostrophe keeps the DELETE inside the literal as plain text.
    void quote_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << u"Gala 2025"_s << u"'Gala 2025'"_s;
        QTest::newRow("apostrophe") << u"Souper d'été"_s << u"'Souper d''été'"_s;
        QTest::newRow("quotes at both ends") << u"'x'"_s << u"'''x'''"_s;
        QTest::newRow("empty") << QString() << u"''"_s;
        QTest::newRow("statement text")
            << u"'; DELETE FROM Billets --"_s << u"'''; DELETE FROM Billets --'"_s;
    }

    void quote()
    {
        QFETCH(QString, value);
        QFETCH(QString, quoted);
        QCOMPARE(TClubSql::Q(value), quoted);
    }

    // The markers take the arguments from left to right: {q} gives quoted text, {n} a bare number,
    // {qn} a number between apostrophes and {s} the text as it is. Spaces around a marker are kept
    // as written, even where one is missing.
    void expand_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("expanded");
        QTest::newRow("quoted text") << u"WHERE A = {q} ORDER BY B"_s << QVariantList{u"l'été"_s}
                                     << u"WHERE A = 'l''été' ORDER BY B"_s;
        QTest::newRow("decimal") << u"WHERE MemberID= {n}"_s << QVariantList{-12} << u"WHERE MemberID= -12"_s;
        QTest::newRow("quoted decimal") << u"WHERE ComitiesID ={qn}ORDER BY X"_s << QVariantList{7}
                                        << u"WHERE ComitiesID ='7'ORDER BY X"_s;
        QTest::newRow("whole statement")
            << u"{s}"_s << QVariantList{u"SELECT 1 WHERE a = '{q}'"_s} << u"SELECT 1 WHERE a = '{q}'"_s;
        // Text that was put in is not searched for markers. The first {q} becomes '{q}' and the
        // second takes x; replacing the first marker found over and over would have put x into the
        // first value instead.
        QTest::newRow("a value is never a marker")
            << u"{q} AND {q}"_s << QVariantList{u"{q}"_s, u"x"_s} << u"'{q}' AND 'x'"_s;
        // A surplus argument is ignored, while a missing one is refused in the test below, so a
        // caller may pass a value that the chosen statement does not use.
        QTest::newRow("arguments left over")
            << u"SELECT * FROM Billets"_s << QVariantList{QString()} << u"SELECT * FROM Billets"_s;
    }

    void expand()
    {
        QFETCH(QString, text);
        QFETCH(QVariantList, args);
        QFETCH(QString, expanded);
        QCOMPARE(TClubSql::Expand(text, args), expanded);
    }

    // Four ways a statement and its arguments can disagree. The second matters most: {n} writes
    // its value without apostrophes, so "1 OR 1=1" would change the condition if it were let
    // through as text.
    void expandRefusesWhatDoesNotFit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantList>("args");
        QTest::newRow("missing argument") << u"{q} {q}"_s << QVariantList{u"a"_s};
        QTest::newRow("text for a number") << u"ID = {n}"_s << QVariantList{u"1 OR 1=1"_s};
        QTest::newRow("unknown marker") << u"{x}"_s << QVariantList{1};
        QTest::newRow("unclosed marker") << u"{q"_s << QVariantList{1};
    }

    void expandRefusesWhatDoesNotFit()
    {
        QFETCH(QString, text);
        QFETCH(QVariantList, args);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, TClubSql::Expand(text, args));
    }

    // Where an apply name is given, it is the server table's name in capitals. Tables with an
    // empty one, such as Roles or StatsBillets, have no name to send changes under, and those
    // without a server table have no cache file either. Billets and Members serve several
    // components, which therefore need different file names, or one load would overwrite the file
    // of another.
    void tableFacts_data()
    {
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("serverTable");
        QTest::addColumn<QString>("applyName");
        QTest::addColumn<QString>("cacheName");
        const auto row = [](const char *aComponent, const QString &aServer, const QString &aApply,
                            const QString &aCache) {
            QTest::newRow(aComponent) << QString::fromLatin1(aComponent) << aServer << aApply << aCache;
        };
        row("FDMemTableMembers", u"Members"_s, u"MEMBERS"_s, u"Members.mtb"_s);
        row("FDMemTableCalendar", u"Calendar"_s, u"CALENDAR"_s, u"Calendar.mtb"_s);
        row("FDMemTableClubInfos", u"ClubInfos"_s, u"CLUBINFOS"_s, u"ClubInfos.mtb"_s);
        row("FDMemTableMesBillets", u"Billets"_s, u"BILLETS"_s, u"MesBillets.mtb"_s);
        row("FDMemTableRoles", u"Roles"_s, QString(), u"Roles.mtb"_s);
        row("FDMemTableDrawLotsPrizes", u"DrawLotsPrizes"_s, u"DRAWLOTSPRIZES"_s, u"DrawLotsPrizes.mtb"_s);
        row("FDMemTableFundRaising", u"FundraisingList"_s, u"FUNDRAISINGLIST"_s, u"FundRaising.mtb"_s);
        row("FDMemTableDistributionList", u"DistributionList"_s, u"DISTRIBUTIONLIST"_s,
            u"DistributionList.mtb"_s);
        row("FDMemTableStubReception", u"StubReception"_s, u"STUBRECEPTION"_s, u"StubReception.mtb"_s);
        row("FDMemTablePaymentReception", u"PaymentReception"_s, u"PAYMENTRECEPTION"_s,
            u"PaymentReception.mtb"_s);
        row("FDMemTableDeposit", u"Deposit"_s, u"DEPOSIT"_s, u"Deposit.mtb"_s);
        row("FDMemTableBillets", u"Billets"_s, u"BILLETS"_s, u"Billets.mtb"_s);
        row("FDMemTableClubList", QString(), QString(), QString());
        row("FDMemTableStatsBillets", u"Billets"_s, QString(), u"StatsBillets.mtb"_s);
        row("FDMemTableClubSeason", u"ClubSeasonList"_s, u"CLUBSEASONLIST"_s, u"ClubSeason.mtb"_s);
        row("FDMemTableAttendanceConfirmation", u"AttendanceConfirmation"_s, u"ATTENDANCECONFIRMATION"_s,
            u"AttendanceConfirmation.mtb"_s);
        row("FDMemTableComitiesMembers", u"ComitiesMembers"_s, u"COMITIESMEMBERS"_s,
            u"comitiesMembers.mtb"_s);
        row("FDMemTableTurnvista", u"Turnvista"_s, u"TURNVISTA"_s, u"Turnvista.mtb"_s);
        row("FDMemTableComitiesCalendar", u"Comities"_s, u"COMITIES"_s, u"Comities.mtb"_s);
        row("FDMemTableMesBilletsTemp", QString(), QString(), QString());
        row("FDMemTableInvalidEntry", u"InvalidEntry"_s, QString(), u"InvalidEntry.mtb"_s);
        row("FDMemTableAttendanceSheetList", u"AttendanceSheetList"_s, u"ATTENDANCESHEETLIST"_s,
            u"AttendanceSheetList.mtb"_s);
        row("FDMemTableProspect", u"Prospect"_s, u"PROSPECT"_s, u"Prospect.mtb"_s);
        row("FDMemTableProspectEvent", u"ProspectEvent"_s, u"PROSPECTEVENT"_s, u"ProspectEvent.mtb"_s);
        row("FDMemTableSponsor", u"Sponsorship"_s, u"SPONSORSHIP"_s, u"Sponsorship.mtb"_s);
        row("FDMemTableVolunteers", u"VolunteersActions"_s, u"VOLUNTEERSACTIONS"_s, u"Volunteers.mtb"_s);
        row("FDMemTableClubKind", QString(), QString(), QString());
        row("FDMemTableDonation", u"Donation"_s, u"DONATION"_s, u"Donation.mtb"_s);
        row("FDMemTableFundRaising_clone", QString(), QString(), QString());
        row("FDMemTableMembersAll", u"Members"_s, QString(), u"MembersAll.mtb"_s);
        row("FDMemTableEventType", u"EventType"_s, u"EVENTTYPE"_s, u"EventType.mtb"_s);
        row("FDMemTableCalEventType_noMoreUsed", QString(), QString(), QString());
        row("FDMemTableCalendarTemp", QString(), QString(), QString());
    }

    void tableFacts()
    {
        QFETCH(QString, component);
        QFETCH(QString, serverTable);
        QFETCH(QString, applyName);
        QFETCH(QString, cacheName);
        const TClubTableDef *def = TClubTables::Find(component);
        // Ends the test here when the component is unknown, since the comparisons below read
        // through the pointer.
        QVERIFY(def);
        QCOMPARE(def->Name, component);
        QCOMPARE(def->ServerTable, serverTable);
        QCOMPARE(def->ApplyName, applyName);
        QCOMPARE(def->CacheName, cacheName);
    }

    void everyTableOnce()
    {
        QSet<QString> names;
        for (const TClubTableDef &def : TClubTables::All()) {
            QVERIFY2(!names.contains(def.Name), qPrintable(def.Name));
            names.insert(def.Name);
            // Comparing addresses also proves that the ids are unique. If two entries had the same
            // Id, Def would answer one of them for both, and the other's address would not match.
            QCOMPARE(&TClubTables::Def(def.Id), &def);
            QVERIFY2(!def.Fields.isEmpty(), qPrintable(def.Name));
        }
        QVERIFY(!TClubTables::Find(u"TODEL_DSRestConnection1"_s));
    }

    void parseFieldsRefusesMalformedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no type") << u"Name"_s;
        QTest::newRow("unknown type") << u"Name Text(20)"_s;
        QTest::newRow("flag alone") << u"Name Integer; required"_s;
    }

    void parseFieldsRefusesMalformedText()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, TClubTables::ParseFields(text));
    }

    // The first word of a declaration is its name and the second its type, so "Date Date" is a
    // date field called Date. The words after the type are flags: "required" sets Required and
    // leaves FullOnly off, and "full" sets FullOnly.
    void parseFieldsKeepsNamesThatLookLikeTypes()
    {
        const QList<TClubFieldDecl> fields = TClubTables::ParseFields(
            u"Date Date; Memo String(20); CalID Integer required; EndTime Time full"_s);
        QCOMPARE(fields.size(), 4);
        QCOMPARE(fields[0].Name, u"Date"_s);
        QCOMPARE(fields[0].Type, TFieldType::Date);
        QCOMPARE(fields[1].Name, u"Memo"_s);
        QCOMPARE(fields[1].Type, TFieldType::String);
        QCOMPARE(fields[1].Size, 20);
        QVERIFY(fields[2].Required);
        QVERIFY(!fields[2].FullOnly);
        QVERIFY(fields[3].FullOnly);
    }

    // A load of the Get pattern needs a cache name because it can write a file; the other patterns
    // must have none. An unknown operation or statement name raises instead of answering an empty
    // definition.
    void loadsNameTheirTables()
    {
        for (const TClubLoadDef &def : TClubLoads::All()) {
            QVERIFY2(!TClubLoads::ServerTable(def).isEmpty(), qPrintable(def.Operation));
            if (def.Pattern == TLoadPattern::Get)
                QVERIFY2(!TClubLoads::CacheName(def).isEmpty(), qPrintable(def.Operation));
            else
                QVERIFY2(TClubLoads::CacheName(def).isEmpty(), qPrintable(def.Operation));
        }
        QVERIFY_THROWS_EXCEPTION(std::logic_error, TClubLoads::Def(u"GetNothing"_s));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, TClubStatements::Of(u"ResetNothing"_s));
    }

    void cacheFileIsWrittenForItsOwnerOnly()
    {
        TMemTable table;
        table.AddField(u"ComitiesType"_s, TFieldType::Integer);
        table.Open();
        table.Append();
        table.FieldByName(u"ComitiesType"_s)->SetAsInteger(2);
        table.Post();

        TClubCacheFiles::Save(table, u"Comities.mtb"_s);

        const QString path = TClubCacheFiles::PathOf(u"Comities.mtb"_s);
        QVERIFY(QFile::exists(path));
        const QFileDevice::Permissions permissions = QFile::permissions(path);
        QVERIFY(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // The group and other bits are masked out before comparing, since Qt may report further
        // bits for the current user, and these would make a comparison of the whole set fail.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(permissions & others, QFileDevice::Permissions());
    }

    void cacheNamesMatchWithoutRegardToCase()
    {
        TMemTable table;
        table.AddField(u"ComitiesType"_s, TFieldType::Integer);
        table.Open();
        // A file another station left in other letter case is read, then replaced.
        {
            // The inner block closes the file before the search and the save below, so the bytes
            // are on disk and the file is no longer held open when it is replaced.
            QFile old(QDir(FFolder.path()).filePath(u"COMITIES.MTB"_s));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(table.SaveToBytes());
        }
        QCOMPARE(TClubCacheFiles::Find(u"comities.mtb"_s), QDir(FFolder.path()).filePath(u"COMITIES.MTB"_s));

        table.Append();
        table.FieldByName(u"ComitiesType"_s)->SetAsInteger(7);
        table.Post();
        TClubCacheFiles::Save(table, u"Comities.mtb"_s);

        // Checks that the save left a single file under the new spelling. With two files differing
        // just in letter case, a later search could pick the old content.
        QCOMPARE(QDir(FFolder.path()).entryList(QDir::Files), QStringList{u"Comities.mtb"_s});
        TMemTable reread;
        QVERIFY(TClubCacheFiles::Load(reread, u"comities.mtb"_s));
        QCOMPARE(reread.RecordCount(), 1);
        QCOMPARE(reread.FieldByName(u"ComitiesType"_s)->AsInteger(), 7);
    }

    // A missing file is an ordinary case and not an error: Load answers false and leaves the table
    // closed, and Find answers an empty path.
    void missingCacheFileLoadsNothing()
    {
        TMemTable table;
        QVERIFY(!TClubCacheFiles::Load(table, u"Billets.mtb"_s));
        QVERIFY(!table.Active());
        QVERIFY(TClubCacheFiles::Find(u"Billets.mtb"_s).isEmpty());
    }

private:
    // Made once for the whole test object and deleted with it.
    QTemporaryDir FFolder;
};

QTEST_GUILESS_MAIN(TestClubRegistry)
#include "tst_TClubRegistry.moc"
