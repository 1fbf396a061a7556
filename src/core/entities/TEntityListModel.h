#pragma once

#include <QAbstractListModel>
#include <QList>
#include <functional>

class TEntityList;
class TEntityRow;

// An item model over the rows a TEntityList shows, for the club chooser's kind combo
// box and club list. Qt::DisplayRole is the line the chooser shows for a row; each
// member has its own role from Qt::UserRole on (role names: the property names),
// except the secret columns, which no role ever gives. Follows the list's resets.
class TEntityListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using TLineText = std::function<QString(const TEntityRow &aRow)>;

    TEntityListModel(TEntityList &aList, TLineText aLineText, QObject *aParent = nullptr);

    int rowCount(const QModelIndex &aParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &aIndex, int aRole = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The role of a member (by property name, case-insensitive); -1 for an unknown or
    // secret member.
    int RoleOf(const QString &aName) const;

    TEntityList &List() const { return FList; }

private:
    TEntityList &FList;
    TLineText FLineText;
    QList<int> FRoleColumns; // column of each role from Qt::UserRole on
};
