#pragma once

#include "platform/memtable/TDataSetState.h"

#include <QVariant>

// One row of a memory table's change log, as a receiver of a change set reads it.
// Both lists hold one value per data field, in field order: Original the values at the
// last load or commit (all NULL for an inserted row), Current the values now (equal to
// Original for a deleted row).
struct TChangeRecord
{
    TUpdateStatus Status = TUpdateStatus::Unmodified;
    QVariantList Original;
    QVariantList Current;
};
