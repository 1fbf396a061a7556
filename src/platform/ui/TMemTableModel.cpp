/*
 * Presents a memory table to Qt views by translating its notifications into model signals. Column
 * names and row count are cached, and change only between the matching begin and end calls, so
 * views see a consistent shape while the table itself is already changing. Cell values are read
 * from the table on demand. The cursor and a view's current row drive each other, with
 * FFollowingCursor stopping the echo.
 */
#include "platform/ui/TMemTableModel.h"

#include "platform/memtable/TMemTable.h"

#include <QItemSelectionModel>
#include <QScopedValueRollback>

namespace {

QStringList FieldNames(const TMemTable *aTable)
{
    QStringList names;
    if (aTable != nullptr) {
        for (const TField *field : aTable->Fields())
            names.append(field->FieldName());
    }
    return names;
}

int VisibleRows(const TMemTable *aTable)
{
    // A closed table counts as empty, though its columns remain listed.
    return aTable != nullptr && aTable->Active() ? aTable->VisibleCount() : 0;
}

} // namespace

TMemTableModel::TMemTableModel(TMemTable *aTable, QObject *aParent)
    : QAbstractTableModel(aParent)
    , FTable(aTable)
    , FColumns(FieldNames(aTable))
    , FRowCount(VisibleRows(aTable))
{
    Connect();
}

int TMemTableModel::ColumnOf(const QString &aFieldName) const
{
    for (int column = 0; column < FColumns.size(); ++column) {
        // Field names match regardless of case; the first match wins.
        if (FColumns.at(column).compare(aFieldName, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

int TMemTableModel::CurrentRow() const
{
    if (!FTable || !FTable->Active() || FRowCount == 0)
        return -1;
    return FTable->CurrentIndex();
}

void TMemTableModel::TrackCursor(QItemSelectionModel *aSelection)
{
    FSelection = aSelection;
    connect(aSelection, &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &aCurrent) {
        // The flag is set while ShowCursor moves the selection, so that move is not written back
        // to the table.
        if (FFollowingCursor || !FTable || !FTable->Active() || !aCurrent.isValid())
            return;
        // The rollback restores the flag even if SetCurrentIndex throws; meanwhile a CursorMoved
        // from the table leaves the selection alone.
        const QScopedValueRollback<bool> following(FFollowingCursor, true);
        FTable->SetCurrentIndex(aCurrent.row());
    });
    // At the start the table's cursor wins over the view's current row.
    ShowCursor(CurrentRow());
}

int TMemTableModel::rowCount(const QModelIndex &aParent) const
{
    // Rows have no children, so a valid parent gets 0, as Qt expects of a flat table.
    return aParent.isValid() ? 0 : FRowCount;
}

int TMemTableModel::columnCount(const QModelIndex &aParent) const
{
    return aParent.isValid() ? 0 : int(FColumns.size());
}

QVariant TMemTableModel::data(const QModelIndex &aIndex, int aRole) const
{
    // The index is checked against the cached counts, and a closed or destroyed table yields empty
    // values.
    if (!checkIndex(aIndex, CheckIndexOption::IndexIsValid) || !FTable || !FTable->Active())
        return {};
    switch (aRole) {
    case Qt::DisplayRole:
        return FTable->DisplayValue(aIndex.row(), aIndex.column());
    case Qt::EditRole:
        return FTable->Value(aIndex.row(), aIndex.column());
    case UpdateStatusRole:
        return int(FTable->RowStatus(aIndex.row()));
    default:
        return {};
    }
}

QVariant TMemTableModel::headerData(int aSection, Qt::Orientation aOrientation, int aRole) const
{
    if (aRole != Qt::DisplayRole)
        return {};
    if (aOrientation == Qt::Horizontal)
        return aSection >= 0 && aSection < FColumns.size() ? QVariant(FColumns.at(aSection)) : QVariant();
    // Row headers count from 1: section 0 shows 1.
    return aSection + 1;
}

void TMemTableModel::Connect()
{
    if (!FTable)
        return;
    // Fields come and go only while the table is closed, and a reset follows when it opens:
    // the columns are taken at each reset, so a view never sees them change between signals.
    connect(FTable, &TMemTable::AboutToReset, this, [this] { beginResetModel(); });
    connect(FTable, &TMemTable::Reset, this, [this] {
        FColumns = FieldNames(FTable);
        FRowCount = VisibleRows(FTable);
        endResetModel();
    });
    // Qt needs the begin call before the row exists; the count is refreshed only once RowInserted
    // arrives.
    connect(FTable, &TMemTable::RowAboutToBeInserted, this,
            [this](int aRow) { beginInsertRows(QModelIndex(), aRow, aRow); });
    connect(FTable, &TMemTable::RowInserted, this, [this] {
        FRowCount = VisibleRows(FTable);
        endInsertRows();
    });
    connect(FTable, &TMemTable::RowAboutToBeRemoved, this,
            [this](int aRow) { beginRemoveRows(QModelIndex(), aRow, aRow); });
    connect(FTable, &TMemTable::RowRemoved, this, [this] {
        FRowCount = VisibleRows(FTable);
        endRemoveRows();
    });
    connect(FTable, &TMemTable::RowChanged, this, [this](int aRow) {
        // With 4 columns the signal spans 0 to 3, so the whole row is redrawn. The check keeps
        // index() from being asked for a cell that does not exist.
        if (aRow >= 0 && aRow < FRowCount && !FColumns.isEmpty())
            emit dataChanged(index(aRow, 0), index(aRow, int(FColumns.size()) - 1));
    });
    connect(FTable, &TMemTable::CursorMoved, this, [this](int aRow) {
        ShowCursor(aRow);
        // Sends CurrentRow() rather than aRow, so listeners get -1 when the table is closed or has
        // no visible rows.
        emit CurrentRowChanged(CurrentRow());
    });
    // When destroyed() fires, the TMemTable part is already gone, so only the cached state is
    // touched.
    connect(FTable, &QObject::destroyed, this, [this] {
        beginResetModel();
        FColumns.clear();
        FRowCount = 0;
        endResetModel();
    });
}

void TMemTableModel::ShowCursor(int aRow)
{
    if (!FSelection || FFollowingCursor)
        return;
    const QScopedValueRollback<bool> following(FFollowingCursor, true);
    // A row outside the visible range, such as -1, leaves the view without a current row.
    if (aRow >= 0 && aRow < FRowCount)
        FSelection->setCurrentIndex(index(aRow, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        FSelection->clearCurrentIndex();
}
