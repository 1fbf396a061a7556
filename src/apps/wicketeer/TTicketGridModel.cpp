/*
 * Gives the grid its own headers and greys the rows of entered tickets, while the source model's
 * rows and columns stay where they are. Grid column numbers are positions in Columns();
 * SourceColumn maps them to model columns by field name, and Cell, IsEntered and headerData rely
 * on that mapping. TMainForm::ApplyGridColumns uses it too, to hide, order and size the columns.
 */
#include "apps/wicketeer/TTicketGridModel.h"

#include "apps/wicketeer/TTicketFilter.h"
#include "platform/ui/TMemTableModel.h"

#include <QColor>

using namespace Qt::StringLiterals;

const QColor TTicketGridModel::EnteredColour = QColor::fromRgba(0xFFD3D3D3);

const QList<TTicketGridModel::TColumn> &TTicketGridModel::Columns()
{
    // The order is fixed by BilletNoColumn (0) and DoorIDColumn (5), which index this list: a
    // column inserted before either one means changing its constant.
    static const QList<TColumn> columns{
        {u"BilletNo"_s, u"No. Billet"_s, 84},
        {u"AcheteurNomComplet"_s, u"Acheteur Nom"_s, 344},
        {u"AcheteurCompagnie"_s, u"Acheteur Compagnie"_s, 304},
        {u"AcheteurTel"_s, u"Acheteur Téléphone"_s, 254},
        {u"Vendeur"_s, QString(), 270},
        // Read by the handlers, too narrow to be seen.
        {u"DoorID"_s, QString(), 1},
    };
    return columns;
}

int TTicketGridModel::SourceColumn(int aGridColumn) const
{
    const auto *tickets = qobject_cast<const TMemTableModel *>(sourceModel());
    // The cast gives null without a source model or with one of another type. The -1 then also
    // keeps Cell from using a null sourceModel().
    if (tickets == nullptr || aGridColumn < 0 || aGridColumn >= Columns().size())
        return -1;
    return tickets->ColumnOf(Columns().at(aGridColumn).Field);
}

QVariant TTicketGridModel::Cell(int aRow, int aGridColumn) const
{
    const int column = SourceColumn(aGridColumn);
    if (column < 0 || aRow < 0 || aRow >= sourceModel()->rowCount())
        return {};
    return sourceModel()->index(aRow, column).data(Qt::EditRole);
}

bool TTicketGridModel::IsEntered(int aRow) const
{
    return TTicketFilter::IsEntered(Cell(aRow, DoorIDColumn));
}

QVariant TTicketGridModel::data(const QModelIndex &aIndex, int aRole) const
{
    const bool drawnRole =
        aRole == Qt::BackgroundRole || aRole == Qt::ForegroundRole || aRole == Qt::TextAlignmentRole;
    // The door number is tested last, so it is looked up only for the three roles that a row's
    // entry changes.
    if (!drawnRole || !aIndex.isValid() || !IsEntered(aIndex.row()))
        return QIdentityProxyModel::data(aIndex, aRole);
    if (aRole == Qt::BackgroundRole)
        return EnteredColour;
    // Set together with the grey, so the text stays readable under a palette with light text.
    if (aRole == Qt::ForegroundRole)
        return QColor(Qt::black);
    return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
}

QVariant TTicketGridModel::headerData(int aSection, Qt::Orientation aOrientation, int aRole) const
{
    if (aOrientation == Qt::Horizontal && aRole == Qt::DisplayRole) {
        for (int column = 0; column < Columns().size(); ++column) {
            // aSection is a model column, while the loop counts grid columns, so the mapped number
            // is compared. A field with an empty header falls through to the source model's
            // header.
            if (SourceColumn(column) == aSection && !Columns().at(column).Header.isEmpty())
                return Columns().at(column).Header;
        }
    }
    return QIdentityProxyModel::headerData(aSection, aOrientation, aRole);
}
