/*
 * Checks the class and column descriptions that the schema holds, and the rows that carry records
 * to and from JSON. A test looks up a class through TEntitySchema, for a named build profile or
 * the current one. It then compares the columns, key and lengths with expected values, or builds a
 * TEntityRow on the class and inspects what ToJson and FromJson make of it. The current profile is
 * shared by the whole process, so lookups that name no profile depend on cleanup() putting Full
 * back. One test also runs the generated SQL against an in-memory SQLite database.
 */
#include "core/clubserver/TEntitySchema.h"
#include "core/entities/TEntityRow.h"
#include "core/settings/BuildProfile.h"
#include "platform/Exception.h"
#include "testserver/TDateCollation.h"

#include <QJsonDocument>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

// Qt Test stores data table cells as QVariant, so the enum must be a known metatype before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(TBuildProfile)

namespace {

// Keeps the column order, so callers can check positions as well as presence. With bProperties the
// JSON-side property names are returned; these can differ from the column names, as "To_" does
// from "To".
QStringList Names(const QList<TEntityColumn> &aColumns, bool bProperties = false)
{
    QStringList Result;
    for (const TEntityColumn &Each : aColumns)
        Result.append(bProperties ? Each.Property : Each.Name);
    return Result;
}

// Malformed text gives an empty object here, not an error, so a typing slip in a test's JSON shows
// up later as missing values.
QJsonObject Json(const char *aText)
{
    return QJsonDocument::fromJson(aText).object();
}

} // namespace

class TestEntitySchema : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, even a failed one, so a test
    // may switch to Lite and return early without affecting the next.
    void cleanup() { SetBuildProfile(TBuildProfile::Full); }

    void classesInRegistrationOrder()
    {
        // Registration order is part of what is checked: with 26 classes, index 24 is the last but
        // one and TVersionInfo sits at 25.
        const QStringList Full = TEntitySchema::ClassNames(TBuildProfile::Full);
        QCOMPARE(Full.size(), 26);
        QCOMPARE(Full.first(), u"TAttendanceConfirmation"_s);
        QCOMPARE(Full.at(12), u"TTurnvista"_s);
        QCOMPARE(Full.at(24), u"TEventType"_s);
        QCOMPARE(Full.last(), u"TVersionInfo"_s);

        QStringList Lite = TEntitySchema::ClassNames(TBuildProfile::Lite);
        QCOMPARE(Lite.size(), 25);
        QVERIFY(!Lite.contains(u"TEventType"_s));
        QStringList FullWithoutEventType = Full;
        FullWithoutEventType.removeAll(u"TEventType"_s);
        // List comparison covers order too: Lite must be the Full list with TEventType taken out
        // and nothing moved, which gives 26 - 1 = 25 names.
        QCOMPARE(Lite, FullWithoutEventType);
    }

    // Expected column counts per profile. A Lite count of 0 stands for a class that the profile
    // does not have at all, as with TEventType; a smaller count, such as 56 against 65 for
    // TClubInfos, means that some columns are missing there.
    void columnCounts_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("full");
        QTest::addColumn<int>("lite");
        const QList<std::tuple<const char *, int, int>> Counts = {
            {"TAttendanceConfirmation", 10, 10},
            {"TAttendanceSheetList", 4, 4},
            {"TBillets", 39, 39},
            {"TCalendar", 14, 13},
            {"TClubInfos", 65, 56},
            {"TClubSeasonList", 5, 5},
            {"TComities", 12, 12},
            {"TComitiesMembers", 8, 8},
            {"TDeposit", 11, 11},
            {"TDistributionList", 10, 10},
            {"TDonation", 17, 17},
            {"TDrawLotsPrizes", 7, 7},
            {"TTurnvista", 5, 5},
            {"TFundraisingList", 25, 22},
            {"TInvalidEntry", 9, 9},
            {"TMembers", 35, 35},
            {"TPaymentReception", 16, 16},
            {"TProspect", 18, 18},
            {"TProspectEvent", 6, 6},
            {"TRoles", 4, 4},
            {"TSettings", 5, 5},
            {"TSponsorship", 29, 29},
            {"TStubReception", 8, 8},
            {"TVolunteersActions", 9, 8},
            {"TEventType", 9, 0},
            {"TVersionInfo", 6, 6},
        };
        // The class name doubles as the row's tag, so a failing count is reported with its class.
        for (const auto &[Name, Full, Lite] : Counts)
            QTest::newRow(Name) << QString::fromLatin1(Name) << Full << Lite;
    }

    void columnCounts()
    {
        QFETCH(QString, className);
        QFETCH(int, full);
        QFETCH(int, lite);
        const TEntityClass *Full = TEntitySchema::Find(className, TBuildProfile::Full);
        QVERIFY(Full);
        QCOMPARE(Full->Columns().size(), full);
        // Table and entity set are both the class name without its leading T: "TBillets" gives
        // "Billets".
        QCOMPARE(Full->Table(), className.mid(1));
        QCOMPARE(Full->EntitySet(), className.mid(1));
        // This check must come before the next line, because KeyIndex() is used there as a list
        // index. QVERIFY leaves the function on failure, so a negative index is not passed to
        // at().
        QVERIFY(Full->KeyIndex() >= 0);
        QVERIFY(Full->Columns().at(Full->KeyIndex()).bRequired);
        // Find returns null for a class outside the profile. That is an expected result here and
        // is counted as 0 columns, matching the data table.
        const TEntityClass *Lite = TEntitySchema::Find(className, TBuildProfile::Lite);
        QCOMPARE(Lite ? int(Lite->Columns().size()) : 0, lite);
    }

    // Both photo columns are marked lazy, meaning that a row can exist without their content.
    // unloadedBlobsAreNeverSentBack() shows what that does to the JSON.
    void membersBlobsAreLazy()
    {
        const TEntityClass &Members = TEntitySchema::Require(u"TMembers"_s);
        QCOMPARE(Members.Columns().size(), 35);
        QCOMPARE(Members.BlobCount(), 2);
        QVERIFY(Members.Column(u"PhotoFaceIcon"_s)->bLazy);
        QVERIFY(Members.Column(u"PhotoOfficielle"_s)->bLazy);
        QCOMPARE(Members.Key(), u"MemberID"_s);
        QCOMPARE(Members.Column(u"Mentions"_s)->Length, 1500);
    }

    void clubInfosDoorOnlyColumnsFollowTheProfile()
    {
        // These nine columns account for the whole difference between the two TClubInfos counts:
        // 65 - 9 = 56.
        const QStringList DoorOnly = {u"IsSendTicketAuto"_s,       u"IsSendTicketAutoFull"_s,
                                      u"MandatoryEventsPoints"_s,  u"BuybackEventsPoints"_s,
                                      u"FRSalesPoints"_s,          u"VolunteerActionsPoints"_s,
                                      u"IsThresholdLimitActive"_s, u"OrangeZoneThresholdLimit"_s,
                                      u"RedZoneThresholdLimit"_s};
        const QStringList Full =
            Names(TEntitySchema::Require(u"TClubInfos"_s, TBuildProfile::Full).Columns());
        const QStringList Lite =
            Names(TEntitySchema::Require(u"TClubInfos"_s, TBuildProfile::Lite).Columns());
        for (const QString &Name : DoorOnly) {
            QVERIFY2(Full.contains(Name), qPrintable(Name));
            QVERIFY2(!Lite.contains(Name), qPrintable(Name));
        }
        // The extra columns are not simply appended: IsSendTicketAuto comes directly after
        // OnlineSalesBaseURLCustom in Full, and Lite still ends with TimeStamp.
        QCOMPARE(Lite.last(), u"TimeStamp"_s);
        QCOMPARE(Full.indexOf(u"IsSendTicketAuto"_s), Full.indexOf(u"OnlineSalesBaseURLCustom"_s) + 1);

        // The current profile is what callers get by default.
        SetBuildProfile(TBuildProfile::Lite);
        QCOMPARE(TEntitySchema::Require(u"TClubInfos"_s).Columns().size(), 56);
        QVERIFY(!TEntitySchema::Find(u"TEventType"_s));
    }

    // A profile can change more than the set of columns: the same column may have another length,
    // and the same key may be filled by another party.
    void profileDifferences()
    {
        QCOMPARE(
            TEntitySchema::FindColumn(u"Billets"_s, u"AcheteurCodePostal"_s, TBuildProfile::Full)->Length, 7);
        // The lower-case names are deliberate: table and column are found whatever their case.
        // FindColumn takes the table name, "Billets", where Find and Require take the class name,
        // "TBillets".
        QCOMPARE(
            TEntitySchema::FindColumn(u"billets"_s, u"acheteurcodepostal"_s, TBuildProfile::Lite)->Length,
            12);

        // In Full the member key has no generator and belongs in an insert. In Lite the database
        // generates it, so the key column is marked bNoInsert. Code that creates members must
        // therefore supply MemberID in one profile and not in the other.
        const TEntityClass &MembersFull = TEntitySchema::Require(u"TMembers"_s, TBuildProfile::Full);
        QCOMPARE(MembersFull.Generator(), TEntityGenerator::None);
        QVERIFY(!MembersFull.Columns().at(MembersFull.KeyIndex()).bNoInsert);
        const TEntityClass &MembersLite = TEntitySchema::Require(u"TMembers"_s, TBuildProfile::Lite);
        QCOMPARE(MembersLite.Generator(), TEntityGenerator::IdentityOrSequence);
        QVERIFY(MembersLite.Columns().at(MembersLite.KeyIndex()).bNoInsert);

        const TEntityClass &Billets = TEntitySchema::Require(u"TBillets"_s, TBuildProfile::Full);
        QCOMPARE(Billets.Generator(), TEntityGenerator::IdentityOrSequence);
        QVERIFY(Billets.Columns().at(Billets.KeyIndex()).bNoInsert);
        QVERIFY(Billets.Columns().at(Billets.KeyIndex()).bNoUpdate);
        // TInvalidEntry has a generator, yet its key may be inserted. The generator and bNoInsert
        // are thus separate facts, and one cannot be derived from the other.
        const TEntityClass &Invalid = TEntitySchema::Require(u"TInvalidEntry"_s, TBuildProfile::Full);
        QCOMPARE(Invalid.Generator(), TEntityGenerator::IdentityOrSequence);
        QVERIFY(!Invalid.Columns().at(Invalid.KeyIndex()).bNoInsert);
    }

    void columnTypesForDatasetStreams()
    {
        QCOMPARE(TEntitySchema::FindColumn(u"Billets"_s, u"BilletNo"_s)->DatasetDataType(), u"Int32"_s);
        QCOMPARE(TEntitySchema::FindColumn(u"Billets"_s, u"DoorTime"_s)->DatasetDataType(), u"DateTime"_s);
        QCOMPARE(TEntitySchema::FindColumn(u"Billets"_s, u"PrixAvecTx"_s)->DatasetDataType(), u"Double"_s);
        const TEntityColumn *Vendeur = TEntitySchema::FindColumn(u"Billets"_s, u"Vendeur"_s);
        QCOMPARE(Vendeur->DatasetDataType(), u"WideString"_s);
        QCOMPARE(Vendeur->EffectiveLength(), 50);
        // TalonRemis reports the schema's default text length, whereas Vendeur above reports a
        // length of its own, 50.
        QCOMPARE(TEntitySchema::FindColumn(u"Billets"_s, u"TalonRemis"_s)->EffectiveLength(),
                 TEntitySchema::DefaultTextLength);
        // An unknown column or table yields a null pointer, not an exception, so a caller unsure
        // of a name has to test the result before using it.
        QVERIFY(!TEntitySchema::FindColumn(u"Billets"_s, u"NoSuchColumn"_s));
        QVERIFY(!TEntitySchema::FindColumn(u"NoSuchTable"_s, u"BilletNo"_s));
    }

    void everyTableCreatesInSqlite_data()
    {
        QTest::addColumn<TBuildProfile>("profile");
        QTest::newRow("door program") << TBuildProfile::Full;
        QTest::newRow("statistics and draw programs") << TBuildProfile::Lite;
    }

    void everyTableCreatesInSqlite()
    {
        QFETCH(TBuildProfile, profile);
        // Qt requires that no QSqlDatabase or QSqlQuery still uses a connection when it is
        // removed. The guard is declared outside the inner block, so Database and Query are
        // destroyed first, even when a failed QVERIFY returns early. Removing the connection also
        // frees its name for the next data row.
        const auto Remove = qScopeGuard([] { QSqlDatabase::removeDatabase(u"schema"_s); });
        {
            QSqlDatabase Database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"schema"_s);
            Database.setDatabaseName(u":memory:"_s);
            QVERIFY(Database.open());
            // SQLite keeps collations per connection, so this one is registered on the open
            // database before the tables are created.
            TDateCollation::Register(Database);
            QSqlQuery Query(Database);
            for (const TEntityClass &Each : TEntitySchema::Classes(profile))
                QVERIFY2(Query.exec(Each.CreateTableSql()), qPrintable(Query.lastError().text()));
            QStringList Tables = Database.tables();
            // SQLite reserves names starting with "sqlite_" for its own tables, such as
            // sqlite_sequence; counting them would spoil the comparison with the number of
            // classes.
            Tables.removeIf([](const QString &aName) { return aName.startsWith(u"sqlite_"_s); });
            QCOMPARE(Tables.size(), TEntitySchema::Classes(profile).size());

            // Identity keys come from the database; columns named like SQL words work.
            QVERIFY(Query.exec(u"INSERT INTO \"Billets\" (\"BilletNo\") VALUES (5)"_s));
            // The insert gave only BilletNo, so it also proves that the other columns may be left
            // out. The first generated BilletID is 1, which cannot be confused with the 5 that was
            // inserted.
            QVERIFY(Query.exec(u"SELECT \"BilletID\" FROM \"Billets\""_s) && Query.next());
            QCOMPARE(Query.value(0).toInt(), 1);
            QVERIFY(Query.exec(u"INSERT INTO \"DistributionList\" (\"DistID\", \"From\", \"To\", \"Type\") "
                               "VALUES (1, 10, 20, 'Retour')"_s));
            QVERIFY(Query.exec(
                u"INSERT INTO \"Deposit\" (\"DepositID\", \"Check\", \"Date\") VALUES (1, 2, '2025-01-01')"_s));
        }
    }

    // Three names are in play: the columns "To" and "Type", and their properties "To_" and
    // "Type_". Rows accept either form when a value is set or read, but JSON is written with the
    // property names.
    void distributionListPropertyNames()
    {
        const TEntityClass &Distribution = TEntitySchema::Require(u"TDistributionList"_s);
        TEntityRow Row(Distribution);
        Row.SetValue(u"DistID"_s, 4);
        Row.SetValue(u"To_"_s, 120);
        Row.SetValue(u"Type"_s, u"Distribution"_s); // the column name finds the property too
        const QJsonObject Written = Row.ToJson();
        QCOMPARE(Written.value(u"To_"_s).toInt(), 120);
        QCOMPARE(Written.value(u"Type_"_s).toString(), u"Distribution"_s);
        QVERIFY(!Written.contains(u"To"_s));
        QVERIFY(!Written.contains(u"Type"_s));
        QCOMPARE(Distribution.Column(u"To_"_s)->Name, u"To"_s);

        const TEntityRow Read =
            TEntityRow::FromJson(Distribution, Json(R"({"DistID":4,"To_":7,"Type_":"Retour"})"));
        // The value arrived under "To_" and is read back under the column name "To", so both names
        // lead to the same cell.
        QCOMPARE(Read.Value(u"To"_s).toInt(), 7);
        QCOMPARE(Read.Value(u"Type_"_s).toString(), u"Retour"_s);
    }

    // A column that was never set and one set to an invalid QVariant are both written as JSON null
    // and not omitted. A null QString, in contrast, counts as empty text and stays a value in both
    // directions.
    void nullsTravelAsNull()
    {
        const TEntityClass &Billets = TEntitySchema::Require(u"TBillets"_s);
        TEntityRow Row(Billets);
        Row.SetValue(u"BilletID"_s, 3);
        Row.SetValue(u"Vendu"_s, QVariant());
        Row.SetValue(u"Vendeur"_s, QString());
        const QJsonObject Written = Row.ToJson();
        QVERIFY(Written.value(u"DoorID"_s).isNull());
        QVERIFY(Written.contains(u"DoorID"_s));
        QVERIFY(Written.value(u"Vendu"_s).isNull());
        QCOMPARE(Written.value(u"Vendeur"_s).toString(), QString()); // an empty text is a value
        // toString() would return an empty string for a JSON null as well, so this check is what
        // proves that the text was not turned into null.
        QVERIFY(Written.value(u"Vendeur"_s).isString());

        // Going through the serialised bytes makes the round trip cover the text form, not just
        // the object in memory.
        const QByteArray Wire = QJsonDocument(Written).toJson(QJsonDocument::Compact);
        const TEntityRow Read = TEntityRow::FromJson(Billets, QJsonDocument::fromJson(Wire).object());
        QVERIFY(Read.IsNull(u"DoorID"_s));
        QVERIFY(!Read.Value(u"DoorID"_s).isValid());
        QVERIFY(Read.IsNull(u"Vendu"_s));
        QCOMPARE(Read.Value(u"BilletID"_s).toInt(), 3);
        QVERIFY(!Read.IsNull(u"Vendeur"_s));
    }

    void datesWithoutZone_data()
    {
        QTest::addColumn<QString>("wire");
        QTest::addColumn<QDateTime>("value");
        const QDateTime Evening(QDate(2025, 12, 14), QTime(19, 30, 0));
        QTest::newRow("plain") << u"2025-12-14T19:30:00"_s << Evening;
        QTest::newRow("fraction") << u"2025-12-14T19:30:00.000"_s << Evening;
        // The Z is ignored, not converted: 19:30 stays 19:30 in local time. Honouring it would
        // shift the value on machines outside UTC.
        QTest::newRow("zone read past") << u"2025-12-14T19:30:00Z"_s << Evening;
        QTest::newRow("date alone") << u"2025-12-14"_s << QDateTime(QDate(2025, 12, 14), QTime(0, 0));
    }

    void datesWithoutZone()
    {
        QFETCH(QString, wire);
        QFETCH(QDateTime, value);
        const TEntityClass &Billets = TEntitySchema::Require(u"TBillets"_s);
        QJsonObject Object;
        Object.insert(u"DoorTime"_s, wire);
        const TEntityRow Row = TEntityRow::FromJson(Billets, Object);
        QCOMPARE(Row.Value(u"DoorTime"_s).toDateTime(), value);
        // Writing uses one form whatever was read: seconds, no fraction, no zone. The row "date
        // alone" goes out as 2025-12-14T00:00:00.
        QCOMPARE(Row.ToJson().value(u"DoorTime"_s).toString(), value.toString(u"yyyy-MM-dd'T'HH:mm:ss"_s));
    }

    // Values are not coerced: the text "12" is not taken as a number and 1.5 is not rounded for an
    // integer column. The last row has the right shape but names a day that does not exist, 30
    // February.
    void wrongValuesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("text in an integer") << QByteArray(R"({"BilletNo":"12"})");
        QTest::newRow("fraction in an integer") << QByteArray(R"({"BilletNo":1.5})");
        QTest::newRow("number in a text") << QByteArray(R"({"Vendeur":12})");
        QTest::newRow("not a date") << QByteArray(R"({"DoorTime":"yesterday"})");
        QTest::newRow("impossible date") << QByteArray(R"({"DoorTime":"2025-02-30T10:00:00"})");
    }

    void wrongValuesAreRefused()
    {
        QFETCH(QByteArray, json);
        // The error has to come from FromJson itself, so a bad value is caught on arrival and not
        // when the column is first read.
        QVERIFY_THROWS_EXCEPTION(EConvertError, TEntityRow::FromJson(TEntitySchema::Require(u"TBillets"_s),
                                                                     QJsonDocument::fromJson(json).object()));
    }

    // Covers a row holding one blob by reference and one by content. The "@xdata.proxy" member
    // marks PhotoFaceIcon as not loaded and keeps its address; PhotoOfficielle comes as Base64
    // text and is decoded to bytes.
    void unloadedBlobsAreNeverSentBack()
    {
        const TEntityClass &Members = TEntitySchema::Require(u"TMembers"_s);
        const TEntityRow Row = TEntityRow::FromJson(
            Members, Json("{\"$id\": 1, \"@xdata.type\": \"XData.Default.Members\", \"MemberID\": 7, "
                          "\"NomComplet\": \"Jean D'Arc\", \"RoleID\": null, "
                          "\"PhotoFaceIcon@xdata.proxy\": \"Members(7)/PhotoFaceIcon\", "
                          "\"PhotoOfficielle\": \"iVBORw0K\"}"));

        QVERIFY(!Row.IsBlobLoaded(u"PhotoFaceIcon"_s));
        QCOMPARE(Row.BlobProxy(u"PhotoFaceIcon"_s), u"Members(7)/PhotoFaceIcon"_s);
        QVERIFY(Row.IsBlobLoaded(u"PhotoOfficielle"_s));
        QCOMPARE(Row.Value(u"PhotoOfficielle"_s).toByteArray(), QByteArray::fromBase64("iVBORw0K"));

        const QJsonObject Update = Row.ToJson();
        // An unloaded blob is left out altogether, unlike an unset plain column, which is written
        // as null. A null here would be indistinguishable from a photo that is really empty.
        QVERIFY(!Update.contains(u"PhotoFaceIcon"_s));
        QVERIFY(!Update.contains(u"PhotoFaceIcon@xdata.proxy"_s));
        QVERIFY(!Update.contains(u"$id"_s));
        QVERIFY(!Update.contains(u"@xdata.type"_s));
        QCOMPARE(Update.value(u"PhotoOfficielle"_s).toString(), u"iVBORw0K"_s);
        QCOMPARE(Update.value(u"MemberID"_s).toInt(), 7);
        QVERIFY(Update.value(u"RoleID"_s).isNull());
        // 35 columns less the one unloaded blob gives 34. Columns missing from the input are still
        // written, as null, while "$id" and "@xdata.type" are not columns and vanish.
        QCOMPARE(Update.size(), 34);
    }

    // Passing true to ToJson asks for the insert form, which drops a key marked bNoInsert even if
    // it was set. The member half relies on the Full profile, where MemberID is supplied by the
    // caller and must stay in.
    void insertLeavesOutDatabaseKeys()
    {
        TEntityRow Billet(TEntitySchema::Require(u"TBillets"_s));
        Billet.SetValue(u"BilletID"_s, 5);
        Billet.SetValue(u"BilletNo"_s, 5);
        QVERIFY(!Billet.ToJson(true).contains(u"BilletID"_s));
        QVERIFY(Billet.ToJson().contains(u"BilletID"_s));

        TEntityRow Member(TEntitySchema::Require(u"TMembers"_s));
        Member.SetValue(u"MemberID"_s, 8);
        QCOMPARE(Member.ToJson(true).value(u"MemberID"_s).toInt(), 8);
    }

    void unknownMemberNames()
    {
        TEntityRow Row(TEntitySchema::Require(u"TSettings"_s));
        // Asking a row for an unknown name raises an error, where FindColumn would return null.
        QVERIFY_THROWS_EXCEPTION(EConvertError, Row.Value(u"NoSuchColumn"_s));
        // The server may add members of its own: they are read past.
        const TEntityRow Read =
            TEntityRow::FromJson(TEntitySchema::Require(u"TSettings"_s), Json(R"({"Id":1,"Extra":"x"})"));
        QCOMPARE(Read.Key().toInt(), 1);
    }

    // OLSale is a record with columns but is not an entity. Rows work on it in the same way, which
    // lets a service send it as a parameter.
    void onlineSaleRecord()
    {
        const TEntityClass &Sale = TEntitySchema::OLSale();
        QVERIFY(!Sale.IsEntity());
        QCOMPARE(Sale.Columns().size(), 35);
        const QStringList Properties = Names(Sale.Columns(), true);
        QCOMPARE(Properties.first(), u"Id"_s);
        QCOMPARE(Properties.at(4), u"SmID"_s);
        QCOMPARE(Properties.at(18), u"Bu_name"_s);
        QCOMPARE(Properties.last(), u"TimeStamp"_s);
        // The backing field is FSMID, not "F" followed by the property name SmID, so it cannot be
        // built from the property.
        QCOMPARE(Sale.Column(u"SmID"_s)->BackingField, u"FSMID"_s);
        QCOMPARE(Sale.Column(u"IsTest"_s)->Type, TEntityType::Boolean);

        TEntityRow Row(Sale);
        Row.SetValue(u"IsTest"_s, true);
        Row.SetValue(u"Qty"_s, 2);
        const QJsonObject Written = Row.ToJson();
        // Two values were set, yet all 35 properties are written; the others are null.
        QCOMPARE(Written.size(), 35);
        QCOMPARE(Written.value(u"IsTest"_s).toBool(), true);
        QVERIFY(Written.value(u"FullClubName"_s).isNull());
    }
};

// Provides a main() with a QCoreApplication and no GUI. The .moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestEntitySchema)
#include "tst_TEntitySchema.moc"
