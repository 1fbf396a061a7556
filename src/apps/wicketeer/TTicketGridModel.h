#pragma once

#include <QIdentityProxyModel>
#include <QList>

// The ticket grid of the door window's manual mode over the ticket table's model: the
// headers of the grid's columns, and the rows of entered tickets in light grey.
class TTicketGridModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    // A column of the grid: its field, its header (empty: the field's name) and its width.
    struct TColumn
    {
        QString Field;
        QString Header;
        int Width = 0;
    };
    // The grid's columns in their order; the handlers read cells by these numbers.
    static const QList<TColumn> &Columns();
    static constexpr int BilletNoColumn = 0;
    static constexpr int DoorIDColumn = 5;
    static const QColor EnteredColour;

    using QIdentityProxyModel::QIdentityProxyModel;

    // The model column that holds a grid column's field, -1 when the table lacks it.
    int SourceColumn(int aGridColumn) const;
    // The value of a grid column in a row.
    QVariant Cell(int aRow, int aGridColumn) const;
    // Whether the row's ticket counts as entered (its door number above 0).
    bool IsEntered(int aRow) const;

    QVariant data(const QModelIndex &aIndex, int aRole = Qt::DisplayRole) const override;
    QVariant headerData(int aSection, Qt::Orientation aOrientation,
                        int aRole = Qt::DisplayRole) const override;
};
