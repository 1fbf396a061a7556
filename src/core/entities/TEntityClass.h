#pragma once

#include "core/entities/TEntityColumn.h"

#include <QList>
#include <QString>

enum class TEntityGenerator
{
    None,              // a new row's key is given with the row
    IdentityOrSequence // the database produces the key
};

// One club table as an entity class: "T" + table name, its entity set (the class
// name without "T"), key, generator and columns in declaration order. Records that
// are no table (the online-sale record) have no table, set or key.
class TEntityClass
{
public:
    TEntityClass() = default;
    TEntityClass(const QString &aClassName, const QString &aTable, const QString &aKey,
                 TEntityGenerator aGenerator, const QList<TEntityColumn> &aColumns, bool bDoorOnly = false);

    const QString &ClassName() const { return FClassName; }
    const QString &Table() const { return FTable; }
    QString EntitySet() const;
    const QString &Key() const { return FKey; }
    TEntityGenerator Generator() const { return FGenerator; }
    const QList<TEntityColumn> &Columns() const { return FColumns; }
    bool IsEntity() const { return !FTable.isEmpty(); }
    bool DoorOnly() const { return FDoorOnly; }

    // Index of a column by property or column name, case-insensitive; -1 when absent.
    int IndexOf(const QString &aName) const;
    const TEntityColumn *Column(const QString &aName) const;
    int KeyIndex() const { return IndexOf(FKey); }
    int BlobCount() const;

    // "CREATE TABLE IF NOT EXISTS" statement for an SQL database (names quoted: some
    // columns are SQL words, e.g. "Check", "From", "To").
    QString CreateTableSql() const;

private:
    QString FClassName;
    QString FTable;
    QString FKey;
    TEntityGenerator FGenerator = TEntityGenerator::None;
    QList<TEntityColumn> FColumns;
    bool FDoorOnly = false;
};
