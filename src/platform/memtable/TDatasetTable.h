#pragma once

#include "platform/memtable/TColumnStore.h"
#include "platform/memtable/TDataSetState.h"
#include "platform/memtable/TFieldDef.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

// One table as the dataset storage formats carry it and a memory table keeps it: the
// columns, and the rows with their states, whose values sit in a column store (column i of
// the store is column i of the table). Readers fill it and a table adopts its store; a table
// lends its store to the writers.
struct TDatasetTable
{
    static constexpr quint32 KNoSlot = 0xFFFFFFFFu; // a part whose values are all NULL

    // Unchanged and deleted rows carry their values in Original, inserted rows in Current,
    // modified rows both (Original before the change, Current after it).
    struct TRow
    {
        TUpdateStatus Status = TUpdateStatus::Unmodified;
        quint32 Original = KNoSlot;
        quint32 Current = KNoSlot;
        // The values before the change of a changed row, when a table keeps them apart from
        // its store (in place of Original).
        std::optional<QVariantList> OriginalValues;
    };

    QString TableName;
    QList<TFieldDef> Columns;
    std::shared_ptr<TColumnStore> Store = std::make_shared<TColumnStore>();
    std::vector<TRow> Rows;

    // The values of a part as QVariants, one per column.
    QVariantList PartValues(quint32 aSlot) const
    {
        QVariantList values(Columns.size());
        if (aSlot != KNoSlot) {
            for (qsizetype i = 0; i < Columns.size(); ++i)
                values[i] = Store->Value(aSlot, int(i));
        }
        return values;
    }
    QVariantList OriginalValues(const TRow &aRow) const
    {
        return aRow.OriginalValues ? *aRow.OriginalValues : PartValues(aRow.Original);
    }
};
