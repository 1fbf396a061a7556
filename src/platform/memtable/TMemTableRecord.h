#pragma once

// Internal to TMemTable: one row as the table keeps it. Its values live in the table's
// column store under Slot.
#include "platform/memtable/TMemTable.h"

struct TMemTable::TRecord
{
    quint32 Slot = 0;
    quint32 ViewPos = 0;   // place among the visible rows, while FViewPosValid
    QVariantList Original; // data values at the last load or commit, for modified and deleted rows
    TUpdateStatus Status = TUpdateStatus::Unmodified;
    bool Pending = false; // appended or inserted, not posted yet
};
