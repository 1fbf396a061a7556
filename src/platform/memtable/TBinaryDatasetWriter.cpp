/*
 * Writes a table or a table image as one "ADBS" stream: a header, a tree of named objects and
 * properties, and behind it the dictionary of the names used. TWriter is the growing output buffer
 * together with that dictionary; names are numbered on first use and appear in the tree as
 * indexes. WriteDataset lays down the fixed frame and calls back for a row's state and values, so
 * both Write overloads share it and differ in where the values come from. The dictionary must be
 * written last, since names are still being added while rows are written, and its offset is then
 * patched into the header.
 */
#include "platform/memtable/TBinaryDatasetWriter.h"

#include "platform/memtable/EDatasetStorage.h"
#include "platform/memtable/TDatasetFormat.h"
#include "platform/memtable/TWin1252.h"

#include <QHash>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace {

// Append relies on FLength, not FOut.size(), as the end of the data; what lies beyond it is spare
// room until Result cuts it off. Open and Close must be paired by the caller, as no nesting is
// tracked.
class TWriter
{
public:
    // The output grows by doubling and is cut to its length at the end: thousands of small
    // appends to a QByteArray cost more than the whole rest of the writing.
    QByteArray FOut;
    qsizetype FLength = 0;

    void Append(const void *aData, qsizetype aSize)
    {
        // If 65,536 bytes are full and 4 more arrive, the buffer goes to 131,072. The second size,
        // with 4,096 to spare, wins for a small buffer or a large block, where doubling would fall
        // short.
        if (FLength + aSize > FOut.size())
            FOut.resize(std::max(FOut.size() * 2, FLength + aSize + 4096));
        std::memcpy(FOut.data() + FLength, aData, size_t(aSize));
        FLength += aSize;
    }

    void AppendByte(char aByte) { Append(&aByte, 1); }

    QByteArray Result()
    {
        FOut.resize(FLength);
        return FOut;
    }

    template <typename T> void Put(T aValue)
    {
        const T le = qToLittleEndian(aValue);
        Append(&le, sizeof le);
    }

    void PutDouble(double aValue)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &aValue, sizeof bits);
        Put<quint64>(bits);
    }

    void PutFloat(float aValue)
    {
        quint32 bits = 0;
        std::memcpy(&bits, &aValue, sizeof bits);
        Put<quint32>(bits);
    }

    void PutUtf16(QStringView aText)
    {
        Put<qint32>(qint32(aText.size() * 2));
        PutUtf16Data(aText);
    }

    void PutUtf16Data(QStringView aText)
    {
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            Append(aText.utf16(), aText.size() * 2);
        } else {
            for (QChar c : aText)
                Put<quint16>(c.unicode());
        }
    }

    void PutBytes(const QByteArray &aBytes)
    {
        Put<qint32>(qint32(aBytes.size()));
        Append(aBytes.constData(), aBytes.size());
    }

    // A name used for every row: its index is looked up once.
    struct TName
    {
        QString Text;
        int Index = -1;
    };

    // The templates below pass their argument as an lvalue, so a TName lands here and a QString in
    // the overload that searches FIndex. The cached index stays valid because names are not
    // removed or reordered.
    int Name(TName &aName)
    {
        if (aName.Index < 0)
            aName.Index = Name(aName.Text);
        return aName.Index;
    }

    // The index is the name's position in FNames, which is also its place in the dictionary at the
    // end of the stream; the two containers must grow together.
    int Name(const QString &aName)
    {
        auto it = FIndex.find(aName);
        if (it == FIndex.end()) {
            it = FIndex.insert(aName, int(FNames.size()));
            FNames.append(aName);
        }
        return it.value();
    }

    // The index goes out low byte first, and the reader looks at that byte to tell a property from
    // a token. Index 254 would be written FE 00 and taken for a close, so it raises an error, as
    // do 255 and 510.
    template <typename N> void PutPropertyName(N &&aName)
    {
        const int index = Name(aName);
        // A property's index must not read as an opening or closing token.
        if ((index & 0xFF) >= 0xFE || index > 0xFFFF)
            throw EDatasetStorage(QStringLiteral("Trop de noms pour le format binaire des données"));
        Put<quint16>(quint16(index));
    }

    // An object's index has a single byte, so its name must be among the first 256. Column names
    // and table names are written as text and take no place in the dictionary.
    template <typename N> void Open(N &&aName)
    {
        const int index = Name(aName);
        if (index > 0xFF)
            throw EDatasetStorage(QStringLiteral("Trop de noms pour le format binaire des données"));
        AppendByte(char(0xFF));
        AppendByte(char(index));
    }

    void Close() { AppendByte(char(0xFE)); }

    void Bool(const QString &aName, bool aValue)
    {
        PutPropertyName(aName);
        AppendByte(char(aValue ? 1 : 0));
    }

    template <typename N> void Int(N &&aName, qint32 aValue)
    {
        PutPropertyName(aName);
        Put<qint32>(aValue);
    }

    void Text(const QString &aName, const QString &aValue)
    {
        PutPropertyName(aName);
        PutUtf16(aValue);
    }

    template <typename N, typename V> void Enum(N &&aName, V &&aValue)
    {
        const int value = Name(aValue); // the value's name is registered first
        PutPropertyName(aName);
        if (value > 0xFFFF)
            throw EDatasetStorage(QStringLiteral("Trop de noms pour le format binaire des données"));
        Put<quint16>(quint16(value));
    }

    // The value held in the variant, read in place when it has the expected type.
    template <typename T> static T Direct(const QVariant &aValue, QMetaType::Type aType)
    {
        // The pointer cast is valid for the exact type alone; anything else goes through
        // QVariant's conversion, which yields a default value if it cannot convert.
        if (aValue.typeId() == aType)
            return *static_cast<const T *>(aValue.constData());
        return aValue.value<T>();
    }

    // The bytes must match what the reader takes for the same kind, since a fixed-size value has
    // no length of its own in the stream; Bytes and Utf16 carry one. Kinds without a case here
    // raise an error.
    void Value(TFieldType aType, TDatasetFormat::TBinaryKind aKind, const QVariant &aValue)
    {
        using K = TDatasetFormat::TBinaryKind;
        switch (aKind) {
        case K::Boolean16:
            Put<quint16>(Direct<bool>(aValue, QMetaType::Bool) ? 1 : 0);
            break;
        case K::Int16:
            Put<qint16>(qint16(Direct<int>(aValue, QMetaType::Int)));
            break;
        case K::Int32:
            Put<qint32>(Direct<int>(aValue, QMetaType::Int));
            break;
        case K::UInt32:
            Put<quint32>(aValue.toUInt());
            break;
        case K::Int64:
            Put<qint64>(aValue.toLongLong());
            break;
        case K::Single:
            PutFloat(Direct<float>(aValue, QMetaType::Float));
            break;
        case K::Double:
            PutDouble(Direct<double>(aValue, QMetaType::Double));
            break;
        case K::Currency: {
            // 12.34 becomes 123400. Rounding is needed because the product may fall just short of
            // a whole number, and the limit of 9.2e18 stays below the qint64 maximum of about
            // 9.223e18, so the cast is defined.
            const double scaled = std::round(aValue.toDouble() * 10000.0);
            if (!std::isfinite(scaled) || std::fabs(scaled) > 9.2e18)
                throw EDatasetStorage(QStringLiteral("Une valeur monétaire est hors limites"));
            Put<qint64>(qint64(scaled));
            break;
        }
        case K::Date: {
            const qint64 days = TDatasetFormat::DaysFromDate(aValue.toDate());
            CheckDays(days);
            Put<qint32>(qint32(days));
            break;
        }
        case K::Time:
            Put<qint32>(aValue.toTime().msecsSinceStartOfDay());
            break;
        case K::DateTime: {
            const QDateTime value = Direct<QDateTime>(aValue, QMetaType::QDateTime);
            CheckDays(TDatasetFormat::DaysFromDate(value.date()));
            PutDouble(TDatasetFormat::MillisecondsFromDateTime(value));
            break;
        }
        case K::Bytes:
            PutBytes(aType == TFieldType::Blob ? aValue.toByteArray() : TWin1252::Encode(aValue.toString()));
            break;
        case K::Utf16:
            if (aValue.typeId() == QMetaType::QString)
                PutUtf16(*static_cast<const QString *>(aValue.constData()));
            else
                PutUtf16(aValue.toString());
            break;
        default:
            throw EDatasetStorage(QStringLiteral(
                "Un type de valeur ne peut pas être enregistré dans le format binaire des données"));
        }
    }

    static void CheckDays(qint64 aDays)
    {
        if (!TDatasetFormat::DaysInRange(aDays))
            throw EDatasetStorage(QStringLiteral(
                "Une date hors de l'intervalle 0001-01-01 à 9999-12-31 ne peut pas être enregistrée"));
    }

    // Writes values from a list. An invalid variant is a null and is left out with its index, and
    // a list shorter than the columns leaves the rest null.
    void Values(TName &aObject, const QList<TFieldDef> &aColumns,
                const std::vector<TDatasetFormat::TBinaryKind> &aKinds, const QVariantList &aValues)
    {
        Open(aObject);
        for (qsizetype i = 0; i < aColumns.size() && i < aValues.size(); ++i) {
            if (!aValues[i].isValid())
                continue;
            Put<quint16>(quint16(i));
            Value(aColumns[i].DataType, aKinds[size_t(i)], aValues[i]);
        }
        Close();
    }

    // A value of the column's own type, written from the store's cell; false when it takes
    // the general way through a QVariant.
    bool StoredValue(TDatasetFormat::TBinaryKind aKind, const TColumnStore &aStore, quint32 aSlot,
                     int aColumn)
    {
        using K = TDatasetFormat::TBinaryKind;
        // A case tests the stored type before it writes. This must stay so: the column's index is
        // already in the stream, and after false the caller writes the whole value through Value.
        const int type = aStore.MetaType(aColumn);
        const quint64 cell = aStore.RawCell(aSlot, aColumn);
        switch (aKind) {
        case K::Boolean16:
            if (type != QMetaType::Bool)
                return false;
            Put<quint16>(cell ? 1 : 0);
            return true;
        case K::Int16:
            if (type != QMetaType::Int)
                return false;
            Put<qint16>(qint16(qint64(cell)));
            return true;
        case K::Int32:
            if (type != QMetaType::Int)
                return false;
            Put<qint32>(qint32(qint64(cell)));
            return true;
        case K::UInt32:
            if (type != QMetaType::UInt)
                return false;
            Put<quint32>(quint32(cell));
            return true;
        case K::Int64:
            if (type != QMetaType::LongLong)
                return false;
            Put<qint64>(qint64(cell));
            return true;
        case K::Single:
            if (type != QMetaType::Float)
                return false;
            PutFloat(float(TColumnStore::FloatOf(cell)));
            return true;
        case K::Double:
            if (type != QMetaType::Double)
                return false;
            PutDouble(TColumnStore::FloatOf(cell));
            return true;
        case K::DateTime: {
            if (type != QMetaType::QDateTime)
                return false;
            // Milliseconds since 1970-01-01 moved to the format's scale, which starts on
            // 0000-12-31.
            constexpr qint64 KMsPerDay = 86400000;
            static const qint64 epochDays = TDatasetFormat::DaysFromDate(QDate(1970, 1, 1));
            const qint64 ms = qint64(cell);
            // Division rounds toward zero, so times before 1970 need the shift to land on the day
            // they belong to: -1 gives day -1, and -86400000 also gives -1, not -2.
            const qint64 day = (ms >= 0 ? ms / KMsPerDay : (ms - KMsPerDay + 1) / KMsPerDay);
            CheckDays(day + epochDays);
            PutDouble(double(ms + epochDays * KMsPerDay));
            return true;
        }
        case K::Utf16:
            if (type != QMetaType::QString)
                return false;
            PutUtf16(aStore.Text(aSlot, aColumn));
            return true;
        default:
            return false;
        }
    }

    void Values(TName &aObject, const QList<TFieldDef> &aColumns,
                const std::vector<TDatasetFormat::TBinaryKind> &aKinds, const TColumnStore &aStore,
                const std::vector<const quint8 *> &aStates, quint32 aSlot)
    {
        // The object is opened and closed even when the slot is KNoSlot, so the reader finds the
        // part, with no values in it.
        Open(aObject);
        if (aSlot != TDatasetTable::KNoSlot) {
            for (int i = 0; i < int(aColumns.size()); ++i) {
                // aStates holds one array per column, indexed by slot. A null is left out, a typed
                // cell tries the direct way, and a cell in another state goes through the store's
                // Value.
                const quint8 state = aStates[size_t(i)][aSlot];
                if (state == TColumnStore::KNullState)
                    continue;
                Put<quint16>(quint16(i));
                if (state != TColumnStore::KTypedState || !StoredValue(aKinds[size_t(i)], aStore, aSlot, i))
                    Value(aColumns[i].DataType, aKinds[size_t(i)], aStore.Value(aSlot, i));
            }
        }
        Close();
    }

    // The size of the rows in the stream, near enough that the output is allocated once.
    static qsizetype RowsSize(const TDatasetTable &aTable, const std::vector<const quint8 *> &aStates)
    {
        const TColumnStore &store = *aTable.Store;
        // 40 bytes per row and 10 per cell are a rough allowance: 1,000 rows of 5 columns give
        // 90,000 bytes before texts. An estimate that is too small costs time alone, as Append
        // still grows the buffer.
        qsizetype size = qsizetype(aTable.Rows.size()) * (40 + 10 * aTable.Columns.size());
        for (int i = 0; i < int(aTable.Columns.size()); ++i) {
            if (store.MetaType(i) != QMetaType::QString)
                continue;
            const quint64 *cells = store.CellData(i);
            const quint8 *states = aStates[size_t(i)];
            for (const TDatasetTable::TRow &row : aTable.Rows) {
                for (const quint32 slot : {row.Original, row.Current}) {
                    // For a text cell the upper 32 bits hold the length in characters, doubled
                    // here to bytes. A modified row counts with both slots; a null or untyped cell
                    // is passed over, as its bits need not be a length.
                    if (slot != TDatasetTable::KNoSlot && states[slot] == TColumnStore::KTypedState)
                        size += qsizetype(cells[slot] >> 32) * 2;
                }
            }
        }
        return size;
    }

    QList<QString> FNames;
    QHash<QString, int> FIndex;
};

} // namespace

namespace {

// The stream of a table of aRowCount rows: aStatus gives a row's state by number, aPart writes
// its original or current values.
template <typename FStatus, typename FPart>
QByteArray WriteDataset(const QString &aTableName, const QList<TFieldDef> &aColumns, size_t aRowCount,
                        qsizetype aRowsSize, FStatus aStatus, FPart aPart)
{
    constexpr int KMaxColumns = TBinaryDatasetWriter::KMaxColumns;
    constexpr int KVersion = TBinaryDatasetWriter::KVersion;
    // Checked before anything is written. Column indexes share their first byte with the closing
    // token, so their range has to be bounded: index 254 would read as the end of the row's
    // values.
    if (aColumns.size() > KMaxColumns)
        throw EDatasetStorage(
            QStringLiteral("Le format binaire des données contient au plus %1 colonnes").arg(KMaxColumns));
    TWriter w;
    w.FOut.resize(65536 + aColumns.size() * 256 + aRowsSize);
    w.Append("ADBS", 4);
    w.Put<qint32>(KVersion);
    w.Put<qint32>(0); // dictionary offset, set at the end
    const QString tableName = aTableName.isEmpty() ? QStringLiteral("Table") : aTableName;

    w.Open(QStringLiteral("Manager"));
    w.Bool(QStringLiteral("UpdatesRegistry"), true);
    w.Open(QStringLiteral("TableList"));
    w.Open(QStringLiteral("Table"));
    w.Text(QStringLiteral("Name"), tableName);
    w.Text(QStringLiteral("SourceName"), tableName);
    w.Int(QStringLiteral("SourceID"), 1);
    w.Int(QStringLiteral("TabID"), 0);
    w.Bool(QStringLiteral("EnforceConstraints"), false);
    w.Int(QStringLiteral("MinimumCapacity"), 50);
    w.Open(QStringLiteral("ColumnList"));
    for (qsizetype i = 0; i < aColumns.size(); ++i) {
        const TFieldDef &column = aColumns[i];
        w.Open(QStringLiteral("Column"));
        w.Text(QStringLiteral("Name"), column.Name);
        w.Text(QStringLiteral("SourceName"), column.Name);
        w.Int(QStringLiteral("SourceID"), qint32(i + 1));
        w.Enum(QStringLiteral("DataType"), u"dt" + TDatasetFormat::TypeName(column.DataType));
        if (column.Size > 0)
            w.Int(QStringLiteral("Size"), column.Size);
        w.Bool(QStringLiteral("Searchable"), true);
        w.Bool(QStringLiteral("AllowNull"), !column.Required);
        if (column.DataType == TFieldType::AutoInc)
            w.Bool(QStringLiteral("AutoInc"), true);
        if (column.ReadOnly)
            w.Bool(QStringLiteral("ReadOnly"), true);
        w.Bool(QStringLiteral("Base"), true);
        w.Bool(QStringLiteral("OInUpdate"), true);
        w.Bool(QStringLiteral("OInWhere"), true);
        w.Text(QStringLiteral("OriginColName"), column.Name);
        w.Close();
    }
    w.Close();
    w.Open(QStringLiteral("ConstraintList"));
    w.Close();
    w.Open(QStringLiteral("ViewList"));
    w.Close();
    w.Open(QStringLiteral("RowList"));
    std::vector<TDatasetFormat::TBinaryKind> kinds;
    for (const TFieldDef &column : aColumns)
        kinds.push_back(TDatasetFormat::BinaryKind(column.DataType));
    int changes = 0;
    TWriter::TName row{QStringLiteral("Row")}, rowId{QStringLiteral("RowID")},
        rowState{QStringLiteral("RowState")};
    TWriter::TName original{QStringLiteral("Original")}, current{QStringLiteral("Current")};
    TWriter::TName states[4];
    for (size_t i = 0; i < aRowCount; ++i) {
        const TUpdateStatus status = aStatus(i);
        w.Open(row);
        w.Int(rowId, qint32(i));
        // One cached name per state, picked by the state's number, so TUpdateStatus must stay
        // within 0 to 3. The text is built the first time a state occurs.
        TWriter::TName &state = states[int(status)];
        if (state.Text.isEmpty())
            state.Text = u"rs" + TDatasetFormat::RowStateName(status);
        w.Enum(rowState, state);
        if (status != TUpdateStatus::Unmodified)
            ++changes;
        // An inserted row gets Current alone, a modified row both parts, and the others Original
        // alone. This is the form ReadRows in the reader restores, so the two must change
        // together.
        if (status != TUpdateStatus::Inserted)
            aPart(w, original, kinds, i, false);
        if (status == TUpdateStatus::Inserted || status == TUpdateStatus::Modified)
            aPart(w, current, kinds, i, true);
        w.Close();
    }
    w.Close(); // RowList
    w.Close(); // Table
    w.Close(); // TableList
    w.Open(QStringLiteral("RelationList"));
    w.Close();
    w.Open(QStringLiteral("UpdatesJournal"));
    w.Int(QStringLiteral("SavePoint"), changes);
    w.Open(QStringLiteral("Changes"));
    w.Close();
    w.Close();
    w.Close(); // Manager

    // The tree is complete, so the present length is where the dictionary starts. It replaces the
    // zero at byte 8, behind four bytes of signature and four of version.
    const qint32 offset = qToLittleEndian(qint32(w.FLength));
    std::memcpy(w.FOut.data() + 8, &offset, sizeof offset);
    // No name may be registered from here on. "Row" takes 8 bytes: the length 6 in two bytes, then
    // six bytes of UTF-16.
    for (const QString &name : std::as_const(w.FNames)) {
        w.Put<quint16>(quint16(name.size() * 2));
        w.PutUtf16Data(name);
    }
    return w.Result();
}

} // namespace

QByteArray TBinaryDatasetWriter::Write(const TDatasetTable &aTable)
{
    std::vector<const quint8 *> cellStates;
    for (int i = 0; i < int(aTable.Columns.size()); ++i)
        cellStates.push_back(aTable.Store->StateData(i));
    return WriteDataset(
        aTable.TableName, aTable.Columns, aTable.Rows.size(), TWriter::RowsSize(aTable, cellStates),
        [&aTable](size_t aIndex) { return aTable.Rows[aIndex].Status; },
        [&](TWriter &w, TWriter::TName &aObject, const std::vector<TDatasetFormat::TBinaryKind> &aKinds,
            size_t aIndex, bool bCurrent) {
            const TDatasetTable::TRow &row = aTable.Rows[aIndex];
            // If the row carries its original values as a list of its own, they take precedence
            // over the Original slot; current values come from the store in either case.
            if (!bCurrent && row.OriginalValues)
                w.Values(aObject, aTable.Columns, aKinds, *row.OriginalValues);
            else
                w.Values(aObject, aTable.Columns, aKinds, *aTable.Store, cellStates,
                         bCurrent ? row.Current : row.Original);
        });
}

// An image holds its rows as value lists, so the values go through the QVariant path. The 16 bytes
// per cell are a starting size: 1,000 rows of 10 columns reserve 160,000.
QByteArray TBinaryDatasetWriter::Write(const TDatasetImage &aImage)
{
    return WriteDataset(
        aImage.TableName, aImage.Columns, aImage.Rows.size(),
        qsizetype(aImage.Rows.size()) * aImage.Columns.size() * 16,
        [&aImage](size_t aIndex) { return aImage.Rows[aIndex].Status; },
        [&aImage](TWriter &w, TWriter::TName &aObject, const std::vector<TDatasetFormat::TBinaryKind> &aKinds,
                  size_t aIndex, bool bCurrent) {
            const TStoredRow &row = aImage.Rows[aIndex];
            w.Values(aObject, aImage.Columns, aKinds, bCurrent ? row.Current : row.Original);
        });
}
