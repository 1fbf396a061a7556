/*
 * Holds the fixed description of one table and derives from it the set name, column lookups and
 * the SQL that creates the table. No method changes the object once built. Lookups by name go
 * through IndexOf, a linear scan of the columns.
 */
#include "core/entities/TEntityClass.h"

#include <QStringList>

TEntityClass::TEntityClass(const QString &aClassName, const QString &aTable, const QString &aKey,
                           TEntityGenerator aGenerator, const QList<TEntityColumn> &aColumns, bool bDoorOnly)
    : FClassName(aClassName)
    , FTable(aTable)
    , FKey(aKey)
    , FGenerator(aGenerator)
    , FColumns(aColumns)
    , FDoorOnly(bDoorOnly)
{
}

QString TEntityClass::EntitySet() const
{
    if (!IsEntity())
        return QString();
    // Only one leading capital T goes: "TTable" gives "Table", and "table" stays as it is.
    return FClassName.startsWith(QLatin1Char('T')) ? FClassName.mid(1) : FClassName;
}

int TEntityClass::IndexOf(const QString &aName) const
{
    // Property names are tried over the whole list before any column name, so a later column's
    // property wins over an earlier column's Name.
    for (qsizetype Index = 0; Index < FColumns.size(); ++Index) {
        if (FColumns.at(Index).Property.compare(aName, Qt::CaseInsensitive) == 0)
            return int(Index);
    }
    for (qsizetype Index = 0; Index < FColumns.size(); ++Index) {
        if (FColumns.at(Index).Name.compare(aName, Qt::CaseInsensitive) == 0)
            return int(Index);
    }
    return -1;
}

const TEntityColumn *TEntityClass::Column(const QString &aName) const
{
    const int Index = IndexOf(aName);
    // The pointer leads into FColumns, so it must not outlive this object.
    return Index < 0 ? nullptr : &FColumns.at(Index);
}

int TEntityClass::BlobCount() const
{
    return int(std::count_if(FColumns.cbegin(), FColumns.cend(),
                             [](const TEntityColumn &aColumn) { return aColumn.Type == TEntityType::Blob; }));
}

QString TEntityClass::CreateTableSql() const
{
    QStringList Definitions;
    for (const TEntityColumn &Column : FColumns) {
        QString Definition = QLatin1Char('"') + Column.Name + QStringLiteral("\" ") + Column.SqlType();
        if (Column.bKey) {
            // SQLite makes an INTEGER PRIMARY KEY the row id, which the database then
            // produces when an insert leaves it out.
            Definition += QStringLiteral(" NOT NULL PRIMARY KEY");
            // SQLite accepts AUTOINCREMENT only on an INTEGER PRIMARY KEY, so this generator needs
            // a key column of type Integer.
            if (FGenerator == TEntityGenerator::IdentityOrSequence)
                Definition += QStringLiteral(" AUTOINCREMENT");
        }
        Definitions.append(Definition);
    }
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (%2)")
        .arg(FTable, Definitions.join(QStringLiteral(", ")));
}
