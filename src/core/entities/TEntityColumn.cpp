/*
 * Fills in optional column settings through chained setters and translates the column's type into
 * the names used by dataset streams and by SQL. SqlType relies on EffectiveLength for the size of
 * a text column.
 */
#include "core/entities/TEntityColumn.h"

#include "core/clubserver/TEntitySchema.h"

// The setters return a reference to this same column, so a chain begun on a temporary must be
// copied before the full expression ends.
TEntityColumn &TEntityColumn::DoorOnly()
{
    bDoorOnly = true;
    return *this;
}

TEntityColumn &TEntityColumn::WithLiteLength(int aLength)
{
    LiteLength = aLength;
    return *this;
}

TEntityColumn &TEntityColumn::WithPrecision(int aPrecision, int aScale)
{
    Precision = aPrecision;
    Scale = aScale;
    return *this;
}

TEntityColumn &TEntityColumn::WithProperty(const QString &aProperty)
{
    Property = aProperty;
    return *this;
}

int TEntityColumn::EffectiveLength() const
{
    if (Type != TEntityType::Text)
        return 0;
    // A length of 0 or less counts as undeclared and takes the schema default.
    return Length > 0 ? Length : TEntitySchema::DefaultTextLength;
}

QString TEntityColumn::DatasetDataType() const
{
    switch (Type) {
    case TEntityType::Integer:
        return QStringLiteral("Int32");
    case TEntityType::Text:
        return QStringLiteral("WideString");
    case TEntityType::Double:
        return QStringLiteral("Double");
    case TEntityType::DateTime:
        return QStringLiteral("DateTime");
    case TEntityType::Blob:
        return QStringLiteral("Blob");
    case TEntityType::Boolean:
        return QStringLiteral("Boolean");
    }
    // Reached only by a value outside the enumeration. The switch has no default label, which lets
    // compilers warn when a new type lacks its case.
    return QStringLiteral("WideString");
}

QString TEntityColumn::SqlType() const
{
    switch (Type) {
    case TEntityType::Integer:
        return QStringLiteral("INTEGER");
    case TEntityType::Text:
        // A text column with Length 40 becomes VARCHAR(40).
        return QStringLiteral("VARCHAR(%1)").arg(EffectiveLength());
    case TEntityType::Double:
        return QStringLiteral("DOUBLE");
    case TEntityType::DateTime:
        // Compared as dates, as a database server does (the test server registers it).
        return QStringLiteral("DATETIME COLLATE CLUBDATE");
    case TEntityType::Blob:
        return QStringLiteral("BLOB");
    case TEntityType::Boolean:
        return QStringLiteral("BOOLEAN");
    }
    return QStringLiteral("TEXT");
}
