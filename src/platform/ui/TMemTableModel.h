#pragma once

#include "platform/memtable/TMemTable.h"

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QPointer>

// A memory table as a table model for the views: one row per row that passes the table's
// filter, one column per field (data, then lookup and calculated fields). It follows the
// table's notifications (reset, row inserted, changed, removed) and its cursor, and reads
// rows without moving the cursor.
class TMemTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The row's change-log state (TUpdateStatus as int) under this role.
    static constexpr int UpdateStatusRole = Qt::UserRole + 1;

    explicit TMemTableModel(TMemTable *aTable, QObject *aParent = nullptr);

    TMemTable *Table() const { return FTable; }
    // The column of a field, or -1 when the table has no such field.
    int ColumnOf(const QString &aFieldName) const;
    // The row under the table's cursor, or -1.
    int CurrentRow() const;

    // Keeps a view's current row and the table's cursor together, both ways.
    void TrackCursor(QItemSelectionModel *aSelection);

    int rowCount(const QModelIndex &aParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &aParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &aIndex, int aRole = Qt::DisplayRole) const override;
    QVariant headerData(int aSection, Qt::Orientation aOrientation,
                        int aRole = Qt::DisplayRole) const override;

signals:
    void CurrentRowChanged(int aRow);

private:
    void Connect();
    void ShowCursor(int aRow);

    QPointer<TMemTable> FTable;
    QPointer<QItemSelectionModel> FSelection;
    QStringList FColumns;
    int FRowCount = 0;
    bool FFollowingCursor = false;
};
