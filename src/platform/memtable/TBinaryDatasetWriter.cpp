#include "platform/memtable/TBinaryDatasetWriter.h"

#include "platform/memtable/EDatasetStorage.h"
#include "platform/memtable/TDatasetFormat.h"
#include "platform/memtable/TWin1252.h"

#include <QHash>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace {

class TWriter
{
public:
    QByteArray FOut;

    template <typename T> void Put(T aValue)
    {
        const T le = qToLittleEndian(aValue);
        FOut.append(reinterpret_cast<const char *>(&le), sizeof le);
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
        for (QChar c : aText)
            Put<quint16>(c.unicode());
    }

    void PutBytes(const QByteArray &aBytes)
    {
        Put<qint32>(qint32(aBytes.size()));
        FOut.append(aBytes);
    }

    int Name(const QString &aName)
    {
        auto it = FIndex.find(aName);
        if (it == FIndex.end()) {
            it = FIndex.insert(aName, int(FNames.size()));
            FNames.append(aName);
        }
        return it.value();
    }

    void PutPropertyName(const QString &aName)
    {
        const int index = Name(aName);
        // A property's index must not read as an opening or closing token.
        if ((index & 0xFF) >= 0xFE || index > 0xFFFF)
            throw EDatasetStorage(QStringLiteral("Too many names for the binary dataset format"));
        Put<quint16>(quint16(index));
    }

    void Open(const QString &aName)
    {
        const int index = Name(aName);
        if (index > 0xFF)
            throw EDatasetStorage(QStringLiteral("Too many names for the binary dataset format"));
        FOut.append(char(0xFF));
        FOut.append(char(index));
    }

    void Close() { FOut.append(char(0xFE)); }

    void Bool(const QString &aName, bool aValue)
    {
        PutPropertyName(aName);
        FOut.append(char(aValue ? 1 : 0));
    }

    void Int(const QString &aName, qint32 aValue)
    {
        PutPropertyName(aName);
        Put<qint32>(aValue);
    }

    void Text(const QString &aName, const QString &aValue)
    {
        PutPropertyName(aName);
        PutUtf16(aValue);
    }

    void Enum(const QString &aName, const QString &aValue)
    {
        const int value = Name(aValue); // the value's name is registered first
        PutPropertyName(aName);
        if (value > 0xFFFF)
            throw EDatasetStorage(QStringLiteral("Too many names for the binary dataset format"));
        Put<quint16>(quint16(value));
    }

    void Value(TFieldType aType, const QVariant &aValue)
    {
        using K = TDatasetFormat::TBinaryKind;
        switch (TDatasetFormat::BinaryKind(aType)) {
        case K::Boolean16:
            Put<quint16>(aValue.toBool() ? 1 : 0);
            break;
        case K::Int16:
            Put<qint16>(qint16(aValue.toInt()));
            break;
        case K::Int32:
            Put<qint32>(aValue.toInt());
            break;
        case K::UInt32:
            Put<quint32>(aValue.toUInt());
            break;
        case K::Int64:
            Put<qint64>(aValue.toLongLong());
            break;
        case K::Single:
            PutFloat(aValue.toFloat());
            break;
        case K::Double:
            PutDouble(aValue.toDouble());
            break;
        case K::Currency: {
            const double scaled = std::round(aValue.toDouble() * 10000.0);
            if (!std::isfinite(scaled) || std::fabs(scaled) > 9.2e18)
                throw EDatasetStorage(QStringLiteral("A currency value is out of range"));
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
            const QDateTime value = aValue.toDateTime();
            CheckDays(TDatasetFormat::DaysFromDate(value.date()));
            PutDouble(TDatasetFormat::MillisecondsFromDateTime(value));
            break;
        }
        case K::Bytes:
            PutBytes(aType == TFieldType::Blob ? aValue.toByteArray() : TWin1252::Encode(aValue.toString()));
            break;
        case K::Utf16:
            PutUtf16(aValue.toString());
            break;
        default:
            throw EDatasetStorage(
                QStringLiteral("A value type cannot be stored in the binary dataset format"));
        }
    }

    static void CheckDays(qint64 aDays)
    {
        if (!TDatasetFormat::DateFromDays(aDays))
            throw EDatasetStorage(QStringLiteral("A date outside 0001-01-01 to 9999-12-31 cannot be stored"));
    }

    void Values(const QString &aObject, const QList<TFieldDef> &aColumns, const QVariantList &aValues)
    {
        Open(aObject);
        for (qsizetype i = 0; i < aColumns.size() && i < aValues.size(); ++i) {
            if (!aValues[i].isValid())
                continue;
            Put<quint16>(quint16(i));
            Value(aColumns[i].DataType, aValues[i]);
        }
        Close();
    }

    QList<QString> FNames;
    QHash<QString, int> FIndex;
};

} // namespace

QByteArray TBinaryDatasetWriter::Write(const TDatasetImage &aImage)
{
    if (aImage.Columns.size() > KMaxColumns)
        throw EDatasetStorage(
            QStringLiteral("The binary dataset format holds at most %1 columns").arg(KMaxColumns));
    TWriter w;
    w.FOut.reserve(qsizetype(1024 + aImage.Rows.size() * aImage.Columns.size() * 12));
    w.FOut.append("ADBS", 4);
    w.Put<qint32>(KVersion);
    w.Put<qint32>(0); // dictionary offset, set at the end
    const QString tableName = aImage.TableName.isEmpty() ? QStringLiteral("Table") : aImage.TableName;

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
    for (qsizetype i = 0; i < aImage.Columns.size(); ++i) {
        const TFieldDef &column = aImage.Columns[i];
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
    int changes = 0;
    for (size_t i = 0; i < aImage.Rows.size(); ++i) {
        const TStoredRow &row = aImage.Rows[i];
        w.Open(QStringLiteral("Row"));
        w.Int(QStringLiteral("RowID"), qint32(i));
        w.Enum(QStringLiteral("RowState"), u"rs" + TDatasetFormat::RowStateName(row.Status));
        if (row.Status != TUpdateStatus::Unmodified)
            ++changes;
        if (row.Status != TUpdateStatus::Inserted)
            w.Values(QStringLiteral("Original"), aImage.Columns, row.Original);
        if (row.Status == TUpdateStatus::Inserted || row.Status == TUpdateStatus::Modified)
            w.Values(QStringLiteral("Current"), aImage.Columns, row.Current);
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

    const qint32 offset = qToLittleEndian(qint32(w.FOut.size()));
    std::memcpy(w.FOut.data() + 8, &offset, sizeof offset);
    for (const QString &name : std::as_const(w.FNames)) {
        w.Put<quint16>(quint16(name.size() * 2));
        for (QChar c : name)
            w.Put<quint16>(c.unicode());
    }
    return w.FOut;
}
