#pragma once

#include "platform/memtable/TDataSetState.h"
#include "platform/memtable/TFieldDef.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

// One stored row: unchanged and deleted rows carry their values in Original, inserted rows
// in Current, modified rows both (Original before the change, Current after it). Each list
// holds one value per column; a NULL is an invalid QVariant.
struct TStoredRow
{
    TUpdateStatus Status = TUpdateStatus::Unmodified;
    QVariantList Original;
    QVariantList Current;
};

// One table's columns and rows with their states as plain values, for code that builds or
// inspects a dataset outside a memory table.
struct TDatasetImage
{
    QString TableName;
    QList<TFieldDef> Columns;
    std::vector<TStoredRow> Rows;
};
