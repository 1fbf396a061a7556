#pragma once

#include "core/clubdata/TClubTable.h"
#include "platform/memtable/TFieldType.h"

#include <QList>
#include <QString>

// One declared field of a club memory table. The declared fields give a table its
// structure until its first load; a load gives it the structure of the answer or file.
struct TClubFieldDecl
{
    QString Name;
    TFieldType Type = TFieldType::Integer;
    int Size = 0;
    bool Required = false;
    // Only the door program's build declares it; the statistics and draw builds lack it.
    bool FullOnly = false;
};

// A lookup text field: the value of ResultField in the row of LookupTable whose LookupKey
// equals this row's KeyField; empty when the key is NULL or no such row is loaded.
struct TClubLookupDecl
{
    QString Name;
    int Size = 0;
    QString KeyField;
    TClubTable LookupTable = TClubTable::Billets;
    QString LookupKey;
    QString ResultField;
};

// Everything the module knows of one memory table: its component name, declared fields,
// options, the server table its loads read, the name its change set is sent under and
// its cache file in the data folder. An empty name means the table has none.
struct TClubTableDef
{
    TClubTable Id = TClubTable::Members;
    QString Name;
    QString ServerTable;
    QString ApplyName;
    QString CacheName;
    bool CachedUpdates = true;
    bool EmptyStringAsNull = false;
    bool Filtered = false;
    QList<TClubFieldDecl> Fields;
    QList<TClubLookupDecl> Lookups;
    QList<TClubFieldDecl> Calculated;
};
