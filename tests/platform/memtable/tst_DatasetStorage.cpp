/*
 * Checks that a TMemTable saved to its binary and JSON formats comes back the same, and that
 * unusable input raises an error. The tests load a fixture file or literal bytes, change the
 * table, save it and load the result into a second table. Dump turns a table into lines of text,
 * so one comparison covers columns, row states, values and the change log. One test decodes the
 * binary bytes with TByteDecoder instead of the table's own reader, so a mistake made alike in
 * writing and reading would still show. No table is shared between tests.
 */
#include "platform/memtable/EDatasetStorage.h"
#include "platform/memtable/TMemTable.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// The directory is a string literal set by the build, joined to the subfolder at compile time.
// Fixture names must stay within Latin-1.
QString DataFile(const char *aName)
{
    return QStringLiteral(BRENMOOR_TEST_DATA_DIR "/memtable/") + QLatin1String(aName);
}

// Every row of a table, deleted rows included, as state + values, for comparing two tables.
QStringList Dump(const TMemTable &aTable)
{
    // The first line describes the columns as name:type:size, so two tables with equal values but
    // different column definitions compare as different.
    QStringList lines;
    QStringList names;
    for (const TField *field : aTable.Fields())
        names << field->FieldName() + u':' + QString::number(int(field->DataType())) + u':' +
                     QString::number(field->Size());
    lines << names.join(u',');
    for (int row = 0; row < aTable.VisibleCount(); ++row) {
        QStringList values;
        for (int i = 0; i < aTable.FieldCount(); ++i) {
            const QVariant value = aTable.Value(row, i);
            // The type name goes in front of the value, so the text "NULL" gives "QString=NULL"
            // and cannot pass for a null, and an integer 1 differs from a text "1". Bytes are
            // written in hex because toString would decode them as text and could lose some. Times
            // keep their milliseconds so that a lost fraction shows up.
            values << (value.isValid() ? QString::fromLatin1(value.typeName()) + u'=' +
                                             (value.typeId() == QMetaType::QByteArray
                                                  ? QString::fromLatin1(value.toByteArray().toHex())
                                              : value.typeId() == QMetaType::QDateTime
                                                  ? value.toDateTime().toString(Qt::ISODateWithMs)
                                              : value.typeId() == QMetaType::QTime
                                                  ? value.toTime().toString(Qt::ISODateWithMs)
                                                  : value.toString())
                                       : QStringLiteral("NULL"));
        }
        lines << QString::number(int(aTable.RowStatus(row))) + u'|' + values.join(u'|');
    }
    // Log lines hold the status and the original values only. The values are written without their
    // type name, unlike those in the row lines above.
    for (const TChangeRecord &change : aTable.ChangeLog()) {
        QStringList original;
        for (const QVariant &value : change.Original)
            original << (value.isValid() ? value.toString() : QStringLiteral("NULL"));
        // The joined values are inserted by the last arg call, so a "%1" inside a value is not
        // taken for a marker.
        lines << QStringLiteral("log %1: %2").arg(int(change.Status)).arg(original.join(u'|'));
    }
    return lines;
}

// A small reader of the binary format written from its layout alone, to check the bytes.
class TByteDecoder
{
public:
    explicit TByteDecoder(const QByteArray &aData)
        : FData(aData)
    {
    }
    // Reads one little-endian number at FPos and moves past it: the bytes 0B 00 read as quint16
    // give 11 and advance FPos by 2. A read that would cross the end throws before FPos moves,
    // which ends the test with an error instead of reading foreign memory.
    template <typename T> T Get()
    {
        if (FPos + qsizetype(sizeof(T)) > FData.size())
            throw std::runtime_error("past the end");
        const T value = qFromLittleEndian<T>(FData.constData() + FPos);
        FPos += sizeof(T);
        return value;
    }
    // aBytes is a length in bytes, not in characters: "T" is stored with length 2 and gives one
    // QChar. Characters outside the basic plane simply arrive as two units.
    QString Utf16(int aBytes)
    {
        QString text;
        for (int i = 0; i < aBytes / 2; ++i)
            text += QChar(Get<quint16>());
        return text;
    }
    // Leaves FPos where it is, because the byte looked at may be the low half of a UInt16 that the
    // caller reads next.
    quint8 Peek() const { return quint8(FData.at(FPos)); }
    // Public so that the test can jump to the dictionary and then back to the tokens.
    qsizetype FPos = 0;

private:
    QByteArray FData;
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself: it fills
// the rows with which the slot of the same name is run, once per row.
class tst_DatasetStorage : public QObject
{
    Q_OBJECT

private slots:
    void loadsAServerDatasetStream();
    void roundTripKeepsTypesNullsTextsAndChanges_data();
    void roundTripKeepsTypesNullsTextsAndChanges();
    void jsonToBinaryToTable();
    void changeSetReloadsWithItsStates();
    void binaryFileDecodesByHandFromItsLayout();
    void minimalJsonWithoutColumnsLoads();
    void memberGivenTwiceInARowLeavesTheNextRowsText();
    void jsonRowStatesGiveAPendingLog();
    void formatByExtensionOnSaveAndContentOnLoad();
    void savedFilesAreForTheirOwnerOnly();
    void failedLoadLeavesTheTableClosed_data();
    void failedLoadLeavesTheTableClosed();
    void loadFromStreamReadsTheDevice();
};

void tst_DatasetStorage::loadsAServerDatasetStream()
{
    TMemTable table;
    table.LoadFromFile(DataFile("Billets.json"));
    QVERIFY(table.Active());
    QCOMPARE(table.TableName(), QStringLiteral("Billets"));
    QCOMPARE(table.RecordCount(), 7);
    // Rows read from a plain dataset stream count as unchanged, so the log starts empty, and the
    // cursor stands on the first row.
    QCOMPARE(table.ChangeCount(), 0);
    QCOMPARE(table.RecNo(), 1);
    QCOMPARE(table.FieldByName(QStringLiteral("BilletID"))->DataType(), TFieldType::Integer);
    QCOMPARE(table.FieldByName(QStringLiteral("Vendu"))->DataType(), TFieldType::Boolean);
    QCOMPARE(table.FieldByName(QStringLiteral("Vendeur"))->DataType(), TFieldType::String);
    QCOMPARE(table.FieldByName(QStringLiteral("Vendeur"))->Size(), 50);
    QCOMPARE(table.FieldByName(QStringLiteral("DoorTime"))->DataType(), TFieldType::DateTime);
    QCOMPARE(table.FieldByName(QStringLiteral("PrixAvecTx"))->DataType(), TFieldType::Single);
    QCOMPARE(table.FieldByName(QStringLiteral("FundRaisingName"))->AsString(),
             QStringLiteral("Souper d'été"));
    QVERIFY(table.FieldByName(QStringLiteral("DoorID"))->IsNull());
    table.Next();
    QCOMPARE(table.FieldByName(QStringLiteral("DoorTime"))->AsDateTime(),
             QDateTime(QDate(2025, 12, 14), QTime(19, 30)));
    // The second row holds both a null boolean and a false one. A reader that turned null into
    // false would fail here.
    QVERIFY(table.FieldByName(QStringLiteral("Annule"))->IsNull());
    QCOMPARE(table.FieldByName(QStringLiteral("BilletPaye"))->AsVariant(), QVariant(false));
    table.Last();
    // The ISO form of a date is read too.
    QCOMPARE(table.FieldByName(QStringLiteral("DoorTime"))->AsDateTime(),
             QDateTime(QDate(2025, 12, 14), QTime(21, 15)));
}

// Both formats go through the same test body, so anything the body checks is required of binary
// and JSON alike.
void tst_DatasetStorage::roundTripKeepsTypesNullsTextsAndChanges_data()
{
    QTest::addColumn<TStorageFormat>("format");
    QTest::newRow("binary") << TStorageFormat::Binary;
    QTest::newRow("json") << TStorageFormat::Json;
}

void tst_DatasetStorage::roundTripKeepsTypesNullsTextsAndChanges()
{
    QFETCH(TStorageFormat, format);
    TMemTable table;
    table.LoadFromFile(DataFile("AllTypes.json"));
    QCOMPARE(table.FieldByName(QStringLiteral("Id"))->DataType(), TFieldType::AutoInc);
    QVERIFY(table.FieldByName(QStringLiteral("Nom"))->Required());
    // This is 2^53 + 1, the first whole number that a double cannot hold. A reader that parsed
    // numbers through double would return 9007199254740992.
    QCOMPARE(table.FieldByName(QStringLiteral("Grand"))->AsLargeInt(), Q_INT64_C(9007199254740993));
    QCOMPARE(table.FieldByName(QStringLiteral("Moment"))->AsDateTime(),
             QDateTime(QDate(2025, 12, 14), QTime(19, 30, 5, 123)));
    // The dash and the euro sign lie outside Latin-1, so a narrowing conversion on the way would
    // lose them.
    QCOMPARE(table.FieldByName(QStringLiteral("Code"))->AsString(), QStringLiteral("Crème brûlée — 5 €"));
    // The bytes include a zero and sequences that are not valid UTF-8, so they survive only if
    // handled as bytes with an explicit length.
    QCOMPARE(table.FieldByName(QStringLiteral("Photo"))->AsVariant().toByteArray(),
             QByteArray::fromHex("000102feff807f"));
    // Pending changes: an edit, an insert and a deletion.
    table.Edit();
    table.FieldByName(QStringLiteral("Nom"))->SetAsString(QStringLiteral("Zoé modifiée"));
    table.FieldByName(QStringLiteral("Taux"))->Clear();
    table.Post();
    table.Append();
    // The emoji takes two UTF-16 units, which exercises surrogate pairs in both formats.
    table.FieldByName(QStringLiteral("Nom"))->SetAsString(QStringLiteral("Nouveau 😀"));
    table.FieldByName(QStringLiteral("Moment"))
        ->SetAsDateTime(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6)));
    table.Post();
    // The cursor is still on the appended row at this point. It has to move first, or Delete would
    // act on that row and not on a loaded one.
    table.Locate(QStringLiteral("Id"), 2);
    table.Delete();
    const QStringList before = Dump(table);

    const QByteArray saved = table.SaveToBytes(format);
    TMemTable reloaded;
    // No format is passed, so the reader has to recognise it from the bytes, for binary and JSON
    // alike.
    reloaded.LoadFromBytes(saved);
    QCOMPARE(Dump(reloaded), before);
    // One change each for the edit, the insert and the deletion.
    QCOMPARE(reloaded.ChangeCount(), 3);
    // Saving the reloaded table gives the same bytes.
    QCOMPARE(reloaded.SaveToBytes(format), saved);
}

// Takes the same data from JSON to binary and back to JSON. Both later tables are compared with
// the first one, so a loss in either direction shows, and the first failing comparison tells which
// step caused it.
void tst_DatasetStorage::jsonToBinaryToTable()
{
    TMemTable fromJson;
    fromJson.LoadFromFile(DataFile("AllTypes.json"));
    TMemTable fromBinary;
    fromBinary.LoadFromBytes(fromJson.SaveToBytes(TStorageFormat::Binary));
    QCOMPARE(Dump(fromBinary), Dump(fromJson));
    TMemTable backToJson;
    backToJson.LoadFromBytes(fromBinary.SaveToBytes(TStorageFormat::Json));
    QCOMPARE(Dump(backToJson), Dump(fromJson));
}

// Makes one change of each kind, saves only the delta and reads it into another table. The
// receiver must be able to tell the three kinds apart and see the values before and after.
void tst_DatasetStorage::changeSetReloadsWithItsStates()
{
    TMemTable table;
    table.LoadFromFile(DataFile("Billets.json"));
    table.Locate(QStringLiteral("BilletNo"), 1002);
    table.Edit();
    table.FieldByName(QStringLiteral("DoorID"))->Clear();
    table.FieldByName(QStringLiteral("DoorTime"))->Clear();
    table.Post();
    table.Locate(QStringLiteral("BilletNo"), 1005);
    table.Delete();
    table.Append();
    table.FieldByName(QStringLiteral("BilletNo"))->SetAsInteger(1008);
    table.Post();
    // What the club client sends, and what a receiver of it reads back.
    const QByteArray changeSet = table.Delta()->SaveToBytes(TStorageFormat::Binary);
    TMemTable received;
    received.LoadFromBytes(changeSet);
    // The entries are expected in the order in which the changes were made: edit, deletion,
    // insert.
    const auto log = received.ChangeLog();
    QCOMPARE(log.size(), size_t(3));
    // Original and Current are indexed by column position, so the positions are looked up in the
    // receiving table and not assumed from the sending one.
    const int door = received.FieldByName(QStringLiteral("DoorID"))->Index();
    const int number = received.FieldByName(QStringLiteral("BilletNo"))->Index();
    QCOMPARE(log[0].Status, TUpdateStatus::Modified);
    // The edit cleared a door that was 1, so the old value must still be there while the current
    // one is null. Losing either side would make the change impossible to apply or to undo.
    QCOMPARE(log[0].Original[door], QVariant(1));
    QVERIFY(log[0].Current[door].isNull());
    QCOMPARE(log[1].Status, TUpdateStatus::Deleted);
    QCOMPARE(log[1].Original[number], QVariant(1005));
    QCOMPARE(log[2].Status, TUpdateStatus::Inserted);
    QCOMPARE(log[2].Current[number], QVariant(1008));
    // A table without pending changes gives a change set without rows.
    table.CommitUpdates();
    received.LoadFromBytes(table.Delta()->SaveToBytes());
    QCOMPARE(received.RecordCount(), 0);
    QCOMPARE(received.FieldCount(), table.FieldCount());
}

void tst_DatasetStorage::binaryFileDecodesByHandFromItsLayout()
{
    TMemTable table;
    table.SetTableName(QStringLiteral("T"));
    table.AddField(QStringLiteral("N"), TFieldType::Integer);
    table.AddField(QStringLiteral("A"), TFieldType::AnsiString, 10);
    table.Open();
    table.Append();
    table.FieldByName(QStringLiteral("N"))->SetAsInteger(-2);
    // Each of these two characters takes one byte in the AnsiString column, E9 and 80, which is
    // the Windows-1252 encoding. In UTF-8 they would take five bytes.
    table.FieldByName(QStringLiteral("A"))->SetAsString(QStringLiteral("é€"));
    table.Post();
    // Without this the appended row would be saved as a pending insert and the expected tree, with
    // rsUnchanged and an empty Changes element, would not match.
    table.CommitUpdates();
    const QByteArray bytes = table.SaveToBytes(TStorageFormat::Binary);

    TByteDecoder d(bytes);
    QCOMPARE(bytes.left(4), QByteArray("ADBS"));
    d.FPos = 4;
    QCOMPARE(d.Get<qint32>(), 11);
    // The header is 12 bytes: the four letters, an Int32 and this offset at byte 8. The tokens
    // therefore start at byte 12 and run up to the offset, where the dictionary begins.
    const qint32 offset = d.Get<qint32>();
    QVERIFY(offset > 12 && offset < bytes.size());

    // The dictionary, from the offset to the end: UInt16 byte length + UTF-16LE.
    QStringList names;
    d.FPos = offset;
    // A name's position in this list is the index by which tokens refer to it, so the dictionary
    // has to be read before the tokens even though it comes after them.
    while (d.FPos < bytes.size())
        names << d.Utf16(d.Get<quint16>());
    // Names enter the dictionary in the order of first use, which is why the list starts like the
    // tree further down.
    QCOMPARE(names.mid(0, 4), (QStringList{QStringLiteral("Manager"), QStringLiteral("UpdatesRegistry"),
                                           QStringLiteral("TableList"), QStringLiteral("Table")}));
    // An enumeration's value is named before its property.
    QVERIFY(names.indexOf(QStringLiteral("dtInt32")) + 1 == names.indexOf(QStringLiteral("DataType")));
    QVERIFY(names.indexOf(QStringLiteral("rsUnchanged")) + 1 == names.indexOf(QStringLiteral("RowState")));
    // By the second column DataType already has an index, so only its new value is added, further
    // down the list.
    QVERIFY(names.indexOf(QStringLiteral("dtAnsiString")) > names.indexOf(QStringLiteral("DataType")));

    // The tokens, from byte 12: the object tree with its properties.
    d.FPos = 12;
    QStringList tree;
    // An index outside the dictionary becomes "?", so it shows up as a readable difference in the
    // tree.
    auto name = [&names](int aIndex) { return names.value(aIndex, QStringLiteral("?")); };
    // Tokens do not say what type a property's value has, so the decoder must know it by name.
    // Booleans take one byte, texts an Int32 byte length followed by UTF-16, enumerations a UInt16
    // dictionary index, and anything not listed here an Int32. A property put in the wrong list
    // shifts the reading of all that follows.
    const QStringList booleans{QStringLiteral("UpdatesRegistry"),
                               QStringLiteral("EnforceConstraints"),
                               QStringLiteral("Searchable"),
                               QStringLiteral("AllowNull"),
                               QStringLiteral("Base"),
                               QStringLiteral("OInUpdate"),
                               QStringLiteral("OInWhere")};
    const QStringList texts{QStringLiteral("Name"), QStringLiteral("SourceName"),
                            QStringLiteral("OriginColName")};
    const QStringList enums{QStringLiteral("DataType"), QStringLiteral("RowState")};
    // The elements opened and not yet closed. A closing token carries no name, so it is taken from
    // here, and the last entry tells whether row values or properties come next.
    QStringList open;
    while (d.FPos < offset) {
        const quint8 token = d.Peek();
        // FF opens an element and is followed by its name index in a single byte. Looking at one
        // byte is enough because this small table has only a few dozen names, so the low byte of a
        // property index never reaches FE or FF.
        if (token == 0xFF) {
            d.FPos++;
            open << name(d.Get<quint8>());
            tree << u'<' + open.last() + u'>';
            continue;
        }
        if (token == 0xFE) {
            d.FPos++;
            tree << QStringLiteral("</") + open.takeLast() + u'>';
            continue;
        }
        // Inside Original the UInt16 is a column position, not a name index, and the raw value
        // follows it. The value -2 is stored as FE FF FF FF, but it is read together with its
        // column and so its first byte is not mistaken for a closing token.
        if (open.last() == u"Original") {
            const quint16 column = d.Get<quint16>();
            if (column == 0) {
                tree << QStringLiteral("N=%1").arg(d.Get<qint32>());
            } else {
                // The length counts bytes: 2 for this value, giving e980 in the tree.
                const qint32 length = d.Get<qint32>();
                tree << QStringLiteral("A=") + QString::fromLatin1(bytes.mid(d.FPos, length).toHex());
                d.FPos += length;
            }
            continue;
        }
        // Property names take two bytes, while element names take one.
        const QString property = name(d.Get<quint16>());
        if (booleans.contains(property))
            tree << property + u'=' + QString::number(d.Get<quint8>());
        else if (texts.contains(property))
            tree << property + u'=' + d.Utf16(d.Get<qint32>());
        else if (enums.contains(property))
            tree << property + u'=' + name(d.Get<quint16>());
        else
            tree << property + u'=' + QString::number(d.Get<qint32>());
    }
    // The tokens must end exactly where the dictionary starts. A value read with the wrong width
    // would normally overshoot this point.
    QCOMPARE(d.FPos, qsizetype(offset));
    // Size appears only for the text column. SourceID counts columns from 1, whereas RowID counts
    // rows from 0.
    const QString expected = QStringLiteral(
        "<Manager> UpdatesRegistry=1 <TableList> <Table> Name=T SourceName=T SourceID=1 TabID=0 "
        "EnforceConstraints=0 MinimumCapacity=50 <ColumnList> "
        "<Column> Name=N SourceName=N SourceID=1 DataType=dtInt32 Searchable=1 AllowNull=1 Base=1 "
        "OInUpdate=1 "
        "OInWhere=1 OriginColName=N </Column> "
        "<Column> Name=A SourceName=A SourceID=2 DataType=dtAnsiString Size=10 Searchable=1 AllowNull=1 "
        "Base=1 "
        "OInUpdate=1 OInWhere=1 OriginColName=A </Column> </ColumnList> "
        "<ConstraintList> </ConstraintList> <ViewList> </ViewList> "
        "<RowList> <Row> RowID=0 RowState=rsUnchanged <Original> N=-2 A=e980 </Original> </Row> </RowList> "
        "</Table> </TableList> <RelationList> </RelationList> "
        "<UpdatesJournal> SavePoint=0 <Changes> </Changes> </UpdatesJournal> </Manager>");
    QCOMPARE(tree.join(u' '), expected);
}

void tst_DatasetStorage::minimalJsonWithoutColumnsLoads()
{
    // Without a ColumnList the columns have to be worked out from the members of the rows. Num,
    // Txt, Flag and Big come from the first row, Real and Mixed from the second, which makes six.
    // No single row names them all.
    const QByteArray json =
        R"({"FDBS":{"Version":15,"Manager":{"TableList":[{"class":"Table","Name":"T","RowList":[
        {"Original":{"Num":1,"Txt":"x","Flag":true,"Big":5000000000}},
        {"Original":{"Num":2,"Real":1.5,"Mixed":3}},
        {"RowID":2,"Original":{"Mixed":"trois","Txt":null}}]}]}}})";
    TMemTable table;
    table.LoadFromBytes(json);
    QCOMPARE(table.TableName(), QStringLiteral("T"));
    QCOMPARE(table.RecordCount(), 3);
    QCOMPARE(table.FieldCount(), 6);
    QCOMPARE(table.FieldByName(QStringLiteral("Num"))->DataType(), TFieldType::Integer);
    QCOMPARE(table.FieldByName(QStringLiteral("Txt"))->DataType(), TFieldType::String);
    QCOMPARE(table.FieldByName(QStringLiteral("Flag"))->DataType(), TFieldType::Boolean);
    // 5000000000 is above 2147483647, the largest Int32, so the column needs the wider type.
    QCOMPARE(table.FieldByName(QStringLiteral("Big"))->DataType(), TFieldType::LargeInt);
    QCOMPARE(table.FieldByName(QStringLiteral("Real"))->DataType(), TFieldType::Float);
    // Mixed holds the number 3 in one row and a text in another. Text is the type that can hold
    // both, so the 3 reads back as "3".
    QCOMPARE(table.FieldByName(QStringLiteral("Mixed"))->DataType(), TFieldType::String);
    QCOMPARE(table.FieldByName(QStringLiteral("Big"))->AsLargeInt(), Q_INT64_C(5000000000));
    table.Next();
    // The second row does not mention Txt at all, and an absent member reads as null.
    QVERIFY(table.FieldByName(QStringLiteral("Txt"))->IsNull());
    QCOMPARE(table.FieldByName(QStringLiteral("Mixed"))->AsString(), QStringLiteral("3"));
    // Rows without a RowState count as unchanged.
    QCOMPARE(table.ChangeCount(), 0);
}

void tst_DatasetStorage::memberGivenTwiceInARowLeavesTheNextRowsText()
{
    // The reader shares a text repeated down a column; a row naming a member twice must not
    // hand its second value to the next row's equal text.
    const QByteArray json =
        R"({"FDBS":{"Version":15,"Manager":{"TableList":[{"class":"Table","Name":"T",
        "ColumnList":[{"class":"Column","Name":"Nom","DataType":"WideString","Size":20}],
        "RowList":[{"Original":{"Nom":"Alice","Nom":null}},{"Original":{"Nom":"Alice"}},
                   {"Original":{"Nom":"Alice","Nom":"Bruno"}},{"Original":{"Nom":"Alice"}}]}]}}})";
    // Rows 1 and 3 name the member twice, with null and with "Bruno" as second value. Only rows 2
    // and 4 are checked, as these are the ones whose text could be overwritten.
    TMemTable table;
    table.LoadFromBytes(json);
    QCOMPARE(table.RecordCount(), 4);
    table.SetRecNo(2);
    QCOMPARE(table.FieldByName(QStringLiteral("Nom"))->AsString(), QStringLiteral("Alice"));
    table.SetRecNo(4);
    QCOMPARE(table.FieldByName(QStringLiteral("Nom"))->AsString(), QStringLiteral("Alice"));
}

void tst_DatasetStorage::jsonRowStatesGiveAPendingLog()
{
    // RowList comes before ColumnList, so the reader cannot rely on knowing the column types when
    // it meets the rows. The Extra and Unknown members must be skipped whole, however they are
    // nested.
    const QByteArray json = R"({"FDBS":{"Version":15,"Manager":{"TableList":[{"class":"Table","Name":"T",
        "RowList":[{"RowID":0,"RowState":"Modified","Original":{"Id":1,"Nom":"Avant"},"Current":{"Id":1,"Nom":"Après"}},
                   {"RowID":1,"Original":{"Id":2,"Nom":"Pareil"}}],
        "ColumnList":[{"Name":"Id","DataType":"Int32"},{"Name":"Nom","DataType":"WideString","Size":20,"Extra":[1,{}]}],
        "Unknown":{"deep":[[[]]]}}]}}})";
    TMemTable table;
    table.LoadFromBytes(json);
    // Only the first row has a RowState, so only that one enters the log. Its Current values are
    // shown and its Original ones stay available as old values until CancelUpdates puts them back.
    QCOMPARE(table.ChangeCount(), 1);
    QCOMPARE(table.UpdateStatus(), TUpdateStatus::Modified);
    QCOMPARE(table.FieldByName(QStringLiteral("Nom"))->AsString(), QStringLiteral("Après"));
    QCOMPARE(table.FieldByName(QStringLiteral("Nom"))->OldValue(), QVariant(QStringLiteral("Avant")));
    table.CancelUpdates();
    QCOMPARE(table.FieldByName(QStringLiteral("Nom"))->AsString(), QStringLiteral("Avant"));
}

void tst_DatasetStorage::formatByExtensionOnSaveAndContentOnLoad()
{
    QTemporaryDir dir;
    TMemTable table;
    table.LoadFromFile(DataFile("Billets.json"));
    const QString json = dir.filePath(QStringLiteral("Billets.json"));
    const QString mtb = dir.filePath(QStringLiteral("Billets.mtb"));
    const QString cnn = dir.filePath(QStringLiteral("ConnManager.cnn"));
    table.SaveToFile(json);
    table.SaveToFile(mtb);
    table.SaveToFile(cnn);
    // Returns the first four bytes, enough to tell the formats apart: binary starts with ADBS and
    // JSON with a brace. The file closes when it goes out of scope.
    auto head = [](const QString &aPath) {
        QFile file(aPath);
        file.open(QIODevice::ReadOnly);
        return file.read(4);
    };
    QCOMPARE(head(json).left(1), QByteArray("{"));
    QCOMPARE(head(mtb), QByteArray("ADBS"));
    QCOMPARE(head(cnn), QByteArray("ADBS"));
    // An extension that stands for neither format raises instead of falling back on a default.
    QVERIFY_THROWS_EXCEPTION(EDatasetStorage, table.SaveToFile(dir.filePath(QStringLiteral("Billets.xml"))));
    // Loading looks at the content, not the name.
    const QString binaryNamedJson = dir.filePath(QStringLiteral("binary.json"));
    // A format passed explicitly wins over the extension, which yields a binary file with a JSON
    // name.
    table.SaveToFile(binaryNamedJson, TStorageFormat::Binary);
    TMemTable reloaded;
    reloaded.LoadFromFile(binaryNamedJson);
    QCOMPARE(Dump(reloaded), Dump(table));
    reloaded.LoadFromFile(mtb);
    QCOMPARE(Dump(reloaded), Dump(table));
    // A missing file is an input/output error and not a bad stream, hence the different class. The
    // table still held the rows of the previous load, and it must not stay open with them.
    QVERIFY_THROWS_EXCEPTION(EInOutError, reloaded.LoadFromFile(dir.filePath(QStringLiteral("missing.mtb"))));
    QVERIFY(!reloaded.Active());
}

void tst_DatasetStorage::savedFilesAreForTheirOwnerOnly()
{
    QTemporaryDir dir;
    TMemTable table;
    table.LoadFromFile(DataFile("Billets.json"));
    const QString path = dir.filePath(QStringLiteral("Members.mtb"));
    table.SaveToFile(path);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Keeps only the group and other bits, which must all be off. A file readable by everyone
    // would leave ReadGroup and ReadOther here.
    QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
    QVERIFY(QFile::permissions(path).testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // A second save replaces the file as a whole.
    table.Close();
    // Closing and opening again drops the rows and keeps the 13 columns, so the second file is
    // shorter than the first. Remains of the longer file would show in the reload.
    table.Open();
    table.SaveToFile(path);
    TMemTable reloaded;
    reloaded.LoadFromFile(path);
    QCOMPARE(reloaded.RecordCount(), 0);
    QCOMPARE(reloaded.FieldCount(), 13);
}

// The message column holds only a fragment of the expected text, enough to prove that the load
// failed for the intended reason and not for another one.
void tst_DatasetStorage::failedLoadLeavesTheTableClosed_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("message");
    QTest::newRow("neither format") << QByteArray("<xml/>")
                                    << QStringLiteral("Ce n'est pas un flux de données");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("Ce n'est pas un flux de données");
    // The four letters are enough to choose the binary reader, which then finds the rest of its
    // header absent.
    QTest::newRow("header only") << QByteArray("ADBS") << QStringLiteral("en-tête");
    QTest::newRow("open brace") << QByteArray("{") << QStringLiteral("fin");
    QTest::newRow("no FDBS") << QByteArray(R"({"X":1})") << QStringLiteral("FDBS");
    QTest::newRow("no table") << QByteArray(R"({"FDBS":{"Manager":{"TableList":[]}}})")
                              << QStringLiteral("aucune table");
    // This stream has no table either, yet the error expected is the one about the text after the
    // end.
    QTest::newRow("trailing garbage") << QByteArray(R"({"FDBS":{}} x)") << QStringLiteral("après la fin");
    QTest::newRow("text in an integer column")
        << QByteArray(R"({"FDBS":{"Manager":{"TableList":[{"ColumnList":[{"Name":"N","DataType":"Int32"}],)"
                      R"("RowList":[{"Original":{"N":"abc"}}]}]}}})")
        << QStringLiteral("type de valeur incorrect pour la colonne « N »");
    // 40000 is a valid number but exceeds 32767, the largest Int16.
    QTest::newRow("out of range")
        << QByteArray(R"({"FDBS":{"Manager":{"TableList":[{"ColumnList":[{"Name":"N","DataType":"Int16"}],)"
                      R"("RowList":[{"Original":{"N":40000}}]}]}}})")
        << QStringLiteral("hors limites");
    QTest::newRow("unknown data type")
        << QByteArray(
               R"({"FDBS":{"Manager":{"TableList":[{"ColumnList":[{"Name":"N","DataType":"Quux"}]}]}}})")
        << QStringLiteral("type de données inconnu");
    // The digits read as year 2025, month 13, day 40.
    QTest::newRow("bad date")
        << QByteArray(R"({"FDBS":{"Manager":{"TableList":[{"ColumnList":[{"Name":"D","DataType":"Date"}],)"
                      R"("RowList":[{"Original":{"D":"20251340"}}]}]}}})")
        << QStringLiteral("date « 20251340 » invalide");
    // The arrays are never closed, yet the error is about depth and not about the end of the data,
    // so the limit must act long before 5000 levels. A recursive reader without one could exhaust
    // the stack. The member is one the reader does not know, so the limit must cover skipped
    // values too.
    QTest::newRow("deep nesting") << QByteArray("{\"Other\":") + QByteArray(5000, '[')
                                  << QStringLiteral("trop profonde");
}

void tst_DatasetStorage::failedLoadLeavesTheTableClosed()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, message);
    TMemTable table;
    // Starts from an open table with rows. On a fresh one the final checks would pass even if a
    // failed load changed nothing.
    table.LoadFromFile(DataFile("Billets.json"));
    try {
        table.LoadFromBytes(data);
        QFAIL("no error");
    } catch (const EDatasetStorage &e) {
        QVERIFY2(e.Message().contains(message), qPrintable(e.Message()));
    }
    QVERIFY(!table.Active());
    QCOMPARE(table.RecordCount(), 0);
}

void tst_DatasetStorage::loadFromStreamReadsTheDevice()
{
    TMemTable table;
    table.LoadFromFile(DataFile("Billets.json"));
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    table.SaveToStream(&buffer, TStorageFormat::Binary);
    // Writing leaves the position at the end of the buffer, and a load from there would find no
    // bytes.
    buffer.seek(0);
    TMemTable reloaded;
    reloaded.LoadFromStream(&buffer, TStorageFormat::Binary);
    QCOMPARE(Dump(reloaded), Dump(table));
    // A device that cannot be written to raises.
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    // Has to come before the call that triggers the warning. Qt Test also fails the test if the
    // announced message never appears.
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
    QVERIFY_THROWS_EXCEPTION(EInOutError, table.SaveToStream(&readOnly));
}

// No test needs a window, so this runs without a GUI application. The moc include below is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_DatasetStorage)
#include "tst_DatasetStorage.moc"
