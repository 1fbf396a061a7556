#pragma once

// Internal to TMemTable: one row as the table keeps it.
#include "platform/memtable/TMemTable.h"

struct TMemTable::TRecord
{
    QVariantList Values;   // one per field (lookup slots stay NULL)
    QVariantList Original; // data values at the last load or commit, for modified and deleted rows
    TUpdateStatus Status = TUpdateStatus::Unmodified;
    bool Pending = false; // appended or inserted, not posted yet
};
