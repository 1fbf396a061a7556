/*
 * Presents the list's visible rows to Qt views, reading them from the list on demand without a
 * copy. The constructor fixes which columns get a role, and the other methods translate between
 * roles and columns through FRoleColumns. The list must outlive the model's use of it.
 */
#include "core/entities/TEntityListModel.h"

#include "core/entities/TEntityList.h"
#include "core/mngtserver/TMngtEntitySchema.h"

TEntityListModel::TEntityListModel(TEntityList &aList, TLineText aLineText, QObject *aParent)
    : QAbstractListModel(aParent)
    , FList(aList)
    , FLineText(std::move(aLineText))
{
    const QList<TEntityColumn> &Columns = aList.Class().Columns();
    for (qsizetype Index = 0; Index < Columns.size(); ++Index) {
        // Leaving a secret column out here hides it from data, roleNames and RoleOf alike, as all
        // three go through FRoleColumns.
        if (!TMngtEntitySchema::IsSecret(Columns.at(Index)))
            FRoleColumns.append(int(Index));
    }
    connect(&FList, &TEntityList::ResetStarting, this, [this] { beginResetModel(); });
    connect(&FList, &TEntityList::ResetDone, this, [this] { endResetModel(); });
}

int TEntityListModel::rowCount(const QModelIndex &aParent) const
{
    // A flat list: a valid parent is itself a row and has no children.
    return aParent.isValid() ? 0 : FList.RecordCount();
}

QVariant TEntityListModel::data(const QModelIndex &aIndex, int aRole) const
{
    if (!checkIndex(aIndex, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const TEntityRow &Row = FList.Row(aIndex.row());
    if (aRole == Qt::DisplayRole)
        return FLineText ? FLineText(Row) : QVariant();
    // With columns 0, 1 and 2 where 1 is secret, FRoleColumns is {0, 2}, so Qt::UserRole + 1 reads
    // column 2.
    const int Role = aRole - Qt::UserRole;
    if (Role < 0 || Role >= FRoleColumns.size())
        return QVariant();
    return Row.Value(FList.Class().Columns().at(FRoleColumns.at(Role)).Property);
}

QHash<int, QByteArray> TEntityListModel::roleNames() const
{
    QHash<int, QByteArray> Names = QAbstractListModel::roleNames();
    for (qsizetype Role = 0; Role < FRoleColumns.size(); ++Role)
        Names.insert(Qt::UserRole + int(Role),
                     FList.Class().Columns().at(FRoleColumns.at(Role)).Property.toUtf8());
    return Names;
}

int TEntityListModel::RoleOf(const QString &aName) const
{
    // Compares property names only, whereas TEntityClass::IndexOf also accepts column names.
    for (qsizetype Role = 0; Role < FRoleColumns.size(); ++Role) {
        if (FList.Class().Columns().at(FRoleColumns.at(Role)).Property.compare(aName, Qt::CaseInsensitive) ==
            0)
            return Qt::UserRole + int(Role);
    }
    return -1;
}
