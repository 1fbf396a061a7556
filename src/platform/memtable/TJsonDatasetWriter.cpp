/*
 * Turns a table, or an image of one, into a single JSON text holding its name, columns and rows.
 * Both public overloads hand WriteDataset a callback that gives the status, original values and
 * current values of a row by number, so one routine fixes the layout for both sources. It appends
 * fixed JSON fragments and escaped values straight to the buffer of a TWriter, in document order,
 * without building a tree first. Nothing checks that brackets and commas balance, so a changed
 * fragment has to fit the ones around it.
 */
#include "platform/memtable/TJsonDatasetWriter.h"

#include <tuple>

#include "platform/memtable/EDatasetStorage.h"
#include "platform/memtable/TDatasetFormat.h"
#include "platform/memtable/TFieldValue.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// Appends JSON tokens to one growing buffer. Commas between tokens are the caller's business,
// except inside Values, which places its own.
class TWriter
{
public:
    QByteArray FOut;

    // Copies the text without escaping, so it suits only ready-made JSON fragments; names and text
    // values go through String.
    void Raw(const char *aText) { FOut.append(aText); }

    // Copies plain bytes in runs: start marks the first byte not yet written, and a byte that
    // needs an escape first flushes the run before it. For a"b the run a goes out, then the
    // escaped quote, then the last run b. Testing single bytes works on UTF-8 because the bytes of
    // a multi-byte character are all 0x80 or above.
    void String(QStringView aText)
    {
        FOut.append('"');
        const QByteArray utf8 = aText.toUtf8();
        qsizetype start = 0;
        for (qsizetype i = 0; i < utf8.size(); ++i) {
            const auto c = static_cast<unsigned char>(utf8[i]);
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            FOut.append(utf8.constData() + start, i - start);
            start = i + 1;
            switch (c) {
            case '"':
                FOut.append("\\\"");
                break;
            case '\\':
                FOut.append("\\\\");
                break;
            case '\n':
                FOut.append("\\n");
                break;
            case '\r':
                FOut.append("\\r");
                break;
            case '\t':
                FOut.append("\\t");
                break;
            default: {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                FOut.append(escape);
                break;
            }
            }
        }
        FOut.append(utf8.constData() + start, utf8.size() - start);
        FOut.append('"');
    }

    void Integer(qint64 aValue)
    {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, aValue);
        FOut.append(buffer, result.ptr - buffer);
    }

    // Without a precision, to_chars gives the shortest text that reads back as the same T. That is
    // why Single values come in as float: 0.1f is written 0.1, but widened to double it would be
    // 0.10000000149011612.
    template <typename T> void Floating(T aValue)
    {
        // JSON has no notation for infinity or NaN.
        if (!std::isfinite(aValue)) {
            FOut.append("null");
            return;
        }
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, aValue);
        FOut.append(buffer, result.ptr - buffer);
    }

    void Member(const char *aName)
    {
        FOut.append('"');
        FOut.append(aName);
        FOut.append("\":");
    }

    void Value(TFieldType aType, const QVariant &aValue)
    {
        // The column's declared type picks the JSON form, whatever type the variant holds. Types
        // not listed here are written as 64-bit integers.
        switch (aType) {
        case TFieldType::Boolean:
            FOut.append(aValue.toBool() ? "true" : "false");
            break;
        case TFieldType::Single:
            Floating(aValue.toFloat());
            break;
        case TFieldType::Float:
        case TFieldType::Currency:
            Floating(aValue.toDouble());
            break;
        case TFieldType::Date:
            String(TDatasetFormat::JsonDate(CheckedDate(aValue.toDate())));
            break;
        case TFieldType::Time:
            String(TDatasetFormat::JsonTime(aValue.toTime()));
            break;
        case TFieldType::DateTime: {
            const QDateTime value = aValue.toDateTime();
            // Called only for its exception; the date it returns is not needed.
            CheckedDate(value.date());
            String(TDatasetFormat::JsonDateTime(value));
            break;
        }
        case TFieldType::Blob:
            FOut.append('"');
            // Base64 uses no quote, backslash or control character, so the escaping in String can
            // be skipped.
            FOut.append(aValue.toByteArray().toBase64());
            FOut.append('"');
            break;
        case TFieldType::String:
        case TFieldType::AnsiString:
        case TFieldType::Memo:
        case TFieldType::WideMemo:
            String(aValue.toString());
            break;
        default:
            Integer(aValue.toLongLong());
            break;
        }
    }

    // Lets a date through only if its day number converts back to a date. The exception leaves
    // WriteDataset as well, so the caller gets no partial text.
    static QDate CheckedDate(QDate aDate)
    {
        if (!TDatasetFormat::DateFromDays(TDatasetFormat::DaysFromDate(aDate)))
            throw EDatasetStorage(
                QStringLiteral("La date %1 ne peut pas être enregistrée").arg(aDate.toString(Qt::ISODate)));
        return aDate;
    }

    void Values(const QList<TFieldDef> &aColumns, const QVariantList &aValues)
    {
        FOut.append('{');
        bool first = true;
        for (qsizetype i = 0; i < aColumns.size() && i < aValues.size(); ++i) {
            // A null is expressed by leaving its member out. The comma therefore depends on first
            // and not on i: null and 5 for columns A and B give {"B":5}.
            if (!aValues[i].isValid())
                continue;
            if (!first)
                FOut.append(',');
            first = false;
            String(aColumns[i].Name);
            FOut.append(':');
            Value(aColumns[i].DataType, aValues[i]);
        }
        FOut.append('}');
    }
};

} // namespace

namespace {

// The stream of a table whose rows aRow gives by number: status, original values, current values.
template <typename F>
QByteArray WriteDataset(const QString &aTableName, const QList<TFieldDef> &aColumns, size_t aRowCount, F aRow)
{
    TWriter w;
    // Only an estimate to save reallocations: 10 rows of 4 columns reserve 256 + 10 * 4 * 24 =
    // 1216 bytes, and the buffer still grows if needed.
    w.FOut.reserve(qsizetype(256 + aRowCount * aColumns.size() * 24));
    const QString tableName = aTableName.isEmpty() ? QStringLiteral("Table") : aTableName;
    w.Raw(R"({"FDBS":{"Version":15,"Manager":{"UpdatesRegistry":true,"TableList":[{"class":"Table","Name":)");
    w.String(tableName);
    w.Raw(R"(,"SourceName":)");
    w.String(tableName);
    w.Raw(R"(,"SourceID":1,"TabID":0,"EnforceConstraints":false,"MinimumCapacity":50,"ColumnList":[)");
    for (qsizetype i = 0; i < aColumns.size(); ++i) {
        const TFieldDef &column = aColumns[i];
        if (i)
            w.Raw(",");
        w.Raw(R"({"class":"Column","Name":)");
        w.String(column.Name);
        w.Raw(R"(,"SourceName":)");
        w.String(column.Name);
        w.Raw(R"(,"SourceID":)");
        w.Integer(i + 1);
        w.Raw(R"(,"DataType":)");
        w.String(TDatasetFormat::TypeName(column.DataType));
        if (column.Size > 0) {
            w.Raw(R"(,"Size":)");
            w.Integer(column.Size);
        }
        w.Raw(R"(,"Searchable":true,"AllowNull":)");
        w.Raw(column.Required ? "false" : "true");
        if (column.DataType == TFieldType::AutoInc)
            w.Raw(R"(,"AutoInc":true)");
        if (column.ReadOnly)
            w.Raw(R"(,"ReadOnly":true)");
        w.Raw(R"(,"Base":true,"OInUpdate":true,"OInWhere":true,"OriginColName":)");
        w.String(column.Name);
        w.Raw("}");
    }
    w.Raw(R"(],"ConstraintList":[],"ViewList":[],"RowList":[)");
    int changes = 0;
    for (size_t i = 0; i < aRowCount; ++i) {
        const auto [status, original, current] = aRow(i);
        if (i)
            w.Raw(",");
        w.Raw(R"({"RowID":)");
        w.Integer(qint64(i));
        if (status != TUpdateStatus::Unmodified) {
            ++changes;
            w.Raw(R"(,"RowState":)");
            w.String(TDatasetFormat::RowStateName(status));
        }
        // Inserted rows carry only Current, Modified rows both parts, Unmodified and Deleted rows
        // only Original. For an unmodified row Original is thus where its values are found.
        if (status != TUpdateStatus::Inserted) {
            w.Raw(R"(,"Original":)");
            w.Values(aColumns, original);
        }
        if (status == TUpdateStatus::Inserted || status == TUpdateStatus::Modified) {
            w.Raw(R"(,"Current":)");
            w.Values(aColumns, current);
        }
        w.Raw("}");
    }
    w.Raw(R"(]}],"RelationList":[],"UpdatesJournal":{"SavePoint":)");
    // The number of rows that are not Unmodified: two modified and one deleted among ten give 3.
    w.Integer(changes);
    w.Raw(R"(,"Changes":[]}}}})");
    return w.FOut;
}

} // namespace

QByteArray TJsonDatasetWriter::Write(const TDatasetTable &aTable)
{
    return WriteDataset(aTable.TableName, aTable.Columns, aTable.Rows.size(), [&aTable](size_t aIndex) {
        const TDatasetTable::TRow &row = aTable.Rows[aIndex];
        // The part that WriteDataset will not write for this status stays an empty list, which
        // saves building it.
        const bool current = row.Status == TUpdateStatus::Inserted || row.Status == TUpdateStatus::Modified;
        return std::tuple(row.Status,
                          row.Status == TUpdateStatus::Inserted ? QVariantList() : aTable.OriginalValues(row),
                          current ? aTable.PartValues(row.Current) : QVariantList());
    });
}

QByteArray TJsonDatasetWriter::Write(const TDatasetImage &aImage)
{
    return WriteDataset(aImage.TableName, aImage.Columns, aImage.Rows.size(), [&aImage](size_t aIndex) {
        const TStoredRow &row = aImage.Rows[aIndex];
        // tie passes references, so the value lists are not copied; they stay valid because aImage
        // outlives the call.
        return std::tie(row.Status, row.Original, row.Current);
    });
}
