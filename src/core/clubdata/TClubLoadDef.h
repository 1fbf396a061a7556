#pragma once

#include "core/clubdata/TClubTable.h"

#include <QString>

// How a load operation fills its table (the patterns of the club data module).
enum class TLoadPattern
{
    Get,         // the module's table, cache file written when asked
    GetNoCache,  // the module's table, never cached
    TempMemTable // a caller's table, never cached
};

// One load operation: the table whose facts it shares, its SQL text (markers of
// TClubSql::Expand) and, where they differ from the table's, its server table and cache.
struct TClubLoadDef
{
    QString Operation;
    TLoadPattern Pattern = TLoadPattern::Get;
    TClubTable Table = TClubTable::Members;
    QString Sql;
    // Sent instead of Sql when the first argument is an empty text; empty: never.
    QString SqlWhenEmpty;
    QString ServerTable; // empty: the table's
    QString CacheName;   // empty: the table's
};
