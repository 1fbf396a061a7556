#pragma once

#include "platform/memtable/TDatasetImage.h"

#include <QSqlDatabase>
#include <QString>

// Runs a query of a client on a tenant database and turns its rows into a dataset image
// whose column types come from the club schema (the named table first, then any club
// table with a column of that name) or, for computed columns, from the values.
// The query runs read-only: a statement that writes is refused and changes nothing.
class TDatasetQuery
{
public:
    static TDatasetImage Run(QSqlDatabase &aDb, const QString &aTableName, const QString &aSql);
};
