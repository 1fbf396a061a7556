/*
 * Runs a client's SQL with writes switched off, holds the whole result in memory, then chooses a
 * type for each column and converts the values to it. The rows must be buffered because an
 * inferred type depends on a column's values in all rows, so nothing can be converted until the
 * last one is read. The field type chosen for a column also selects the conversion of its values,
 * which keeps column definitions and data in step.
 */
#include "testserver/TDatasetQuery.h"

#include "core/clubserver/TEntitySchema.h"
#include "core/settings/BuildProfile.h"
#include "testserver/EServiceFault.h"
#include "testserver/TColumnValues.h"
#include "testserver/TSql.h"

#include <QSqlField>
#include <QSqlRecord>

namespace {

// A column of another club table with the same name types a joined column, unless its
// values say otherwise (an alias such as "SUM(x) AS Total" is not Deposit.Total).
bool Fits(const TEntityColumn &aColumn, const TFieldDef &aInferred, bool bAllNull)
{
    // With no value to contradict it, the schema's type is accepted; the inferred type is String
    // in this case and would rule out an Integer column.
    if (bAllNull)
        return true;
    // The inferred type reflects what is stored: flags as integers, dates as text, and whole
    // numbers possibly in a double column. LargeInt fits no case, so a column holding 3000000000
    // is not typed by an Integer column of the same name.
    switch (aColumn.Type) {
    case TEntityType::Integer:
        return aInferred.DataType == TFieldType::Integer;
    case TEntityType::Double:
        return aInferred.DataType == TFieldType::Float || aInferred.DataType == TFieldType::Integer;
    case TEntityType::Blob:
        return aInferred.DataType == TFieldType::Blob;
    case TEntityType::Boolean:
        return aInferred.DataType == TFieldType::Integer;
    case TEntityType::Text:
    case TEntityType::DateTime:
        return aInferred.DataType == TFieldType::String || aInferred.DataType == TFieldType::WideMemo;
    }
    return false;
}

const TEntityColumn *OtherTableColumn(const QString &aName, const TFieldDef &aInferred, bool bAllNull)
{
    // The first class that has the name decides: if its type does not fit, the result is null and
    // the caller keeps the inferred type.
    for (const TEntityClass &cls : TEntitySchema::Classes(TBuildProfile::Full))
        if (const TEntityColumn *c = cls.Column(aName))
            return Fits(*c, aInferred, bAllNull) ? c : nullptr;
    return nullptr;
}

bool AllNull(const std::vector<QVariantList> &aRows, int aIndex)
{
    // Also true when there are no rows, so an empty result still gets schema types by name.
    for (const auto &row : aRows)
        if (!row[aIndex].isNull())
            return false;
    return true;
}

TFieldDef FieldFor(const TEntityColumn &aColumn)
{
    TFieldDef f;
    f.Name = aColumn.Name;
    switch (aColumn.Type) {
    case TEntityType::Integer:
        f.DataType = TFieldType::Integer;
        break;
    case TEntityType::Double:
        f.DataType = TFieldType::Float;
        break;
    case TEntityType::DateTime:
        f.DataType = TFieldType::DateTime;
        break;
    case TEntityType::Blob:
        f.DataType = TFieldType::Blob;
        break;
    case TEntityType::Boolean:
        f.DataType = TFieldType::Boolean;
        break;
    case TEntityType::Text:
        f.DataType = TFieldType::String;
        f.Size = aColumn.EffectiveLength();
        break;
    }
    return f;
}

TEntityType TypeOf(TFieldType aType)
{
    switch (aType) {
    case TFieldType::Integer:
        return TEntityType::Integer;
    case TFieldType::LargeInt:
        return TEntityType::Integer;
    case TFieldType::Float:
        return TEntityType::Double;
    case TFieldType::DateTime:
        return TEntityType::DateTime;
    case TFieldType::Blob:
        return TEntityType::Blob;
    case TFieldType::Boolean:
        return TEntityType::Boolean;
    default:
        return TEntityType::Text;
    }
}

QVariant Converted(TFieldType aType, const QVariant &aValue)
{
    // TypeOf folds LargeInt into Integer, so 64-bit values are handled before it is asked; the
    // null test keeps a null from becoming 0.
    if (aType == TFieldType::LargeInt)
        return aValue.isNull() ? QVariant() : QVariant(aValue.toLongLong());
    if (aType == TFieldType::DateTime)
        return TColumnValues::DatasetDateTime(aValue);
    return TColumnValues::FromStored(TypeOf(aType), aValue);
}

// A computed column (COUNT(*), an alias, an expression) takes the widest kind of its values.
TFieldDef InferredField(const QString &aName, const std::vector<QVariantList> &aRows, int aIndex)
{
    TFieldDef f;
    f.Name = aName;
    // Mixed values resolve in the order blob, text, double, integer: 1 and 2.5 give Float, and one
    // text among numbers gives String.
    bool anyInt = false, anyBig = false, anyDouble = false, anyText = false, anyBlob = false;
    int longest = 1;
    for (const auto &row : aRows) {
        const QVariant &v = row[aIndex];
        if (v.isNull())
            continue;
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int: {
            anyInt = true;
            const qlonglong n = v.toLongLong();
            // One value outside the 32-bit range, such as 2147483648, makes the whole column
            // LargeInt.
            anyBig = anyBig || n < INT_MIN || n > INT_MAX;
            break;
        }
        case QMetaType::Double:
            anyDouble = true;
            break;
        case QMetaType::QByteArray:
            anyBlob = true;
            break;
        default:
            anyText = true;
            longest = qMax(longest, int(v.toString().size()));
        }
    }
    if (anyBlob) {
        f.DataType = TFieldType::Blob;
    } else if (anyText || (!anyInt && !anyDouble)) {
        // A column without a single non-null value also ends here, as String 255. A longest text
        // of 900 gives size 900, while 4001 gives a WideMemo of size 0.
        f.DataType = longest > 4000 ? TFieldType::WideMemo : TFieldType::String;
        f.Size = longest > 4000 ? 0 : qMax(longest, 255);
    } else if (anyDouble) {
        f.DataType = TFieldType::Float;
    } else {
        f.DataType = anyBig ? TFieldType::LargeInt : TFieldType::Integer;
    }
    return f;
}

} // namespace

TDatasetImage TDatasetQuery::Run(QSqlDatabase &aDb, const QString &aTableName, const QString &aSql)
{
    TDatasetImage image;
    const TEntityClass *table = TEntitySchema::FindTable(aTableName, TBuildProfile::Full);
    image.TableName = table ? table->Table() : aTableName;

    std::vector<QVariantList> rows;
    QSqlRecord record;
    TSql::Exec(aDb, QStringLiteral("PRAGMA query_only = ON"));
    try {
        QSqlQuery q = TSql::Exec(aDb, aSql);
        // The column names come from the statement, so the image has its columns even when no row
        // follows.
        record = q.record();
        while (q.next()) {
            QVariantList row;
            row.reserve(record.count());
            for (int i = 0; i < record.count(); ++i)
                row.append(q.value(i));
            rows.push_back(std::move(row));
        }
    } catch (...) {
        TSql::Exec(aDb, QStringLiteral("PRAGMA query_only = OFF"));
        throw;
    }
    TSql::Exec(aDb, QStringLiteral("PRAGMA query_only = OFF"));

    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        const TEntityColumn *column = TEntitySchema::FindColumn(image.TableName, name, TBuildProfile::Full);
        TFieldDef f;
        if (column) {
            f = FieldFor(*column);
        } else {
            f = InferredField(name, rows, i);
            if (const TEntityColumn *other = OtherTableColumn(name, f, AllNull(rows, i)))
                f = FieldFor(*other);
        }
        // FieldFor fills in the schema's name; the client gets the name its query produced.
        f.Name = name;
        image.Columns.append(f);
    }
    image.Rows.reserve(rows.size());
    for (const auto &row : rows) {
        TStoredRow stored;
        stored.Status = TUpdateStatus::Unmodified;
        stored.Original.reserve(row.size());
        // Values are matched to columns by position, so image.Columns must be complete and in
        // query order by now.
        for (int i = 0; i < row.size(); ++i)
            stored.Original.append(Converted(image.Columns[i].DataType, row[i]));
        image.Rows.push_back(std::move(stored));
    }
    return image;
}
