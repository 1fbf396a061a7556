/*
 * Builds the winner panel's contents from the ticket table. Each query first locates the ticket
 * through IsLoadedTicket, which leaves the table on that ticket's row, and then reads the fields
 * of that row. The table's cursor is therefore shared state that these calls move.
 */
#include "apps/rafflescope/TWinnerDisplay.h"

#include "core/startup/uMainServices.h"
#include "platform/memtable/TMemTable.h"

using namespace Qt::StringLiterals;

const QColor TWinnerDisplay::NoTicket = QColor::fromRgba(0xFFFFFFFF);
const QColor TWinnerDisplay::Entered = QColor::fromRgba(0xFF00FF00);
const QColor TWinnerDisplay::NotEntered = QColor::fromRgba(0xFFFF0000);

TWinnerDisplay TWinnerDisplay::ForTicket(TMemTable &aBillets, int aBilletNo)
{
    TWinnerDisplay display;
    // This call also places the cursor: the field reads below depend on it.
    if (!IsLoadedTicket(aBillets, aBilletNo)) {
        // The other members keep their defaults, so the panel shows "0000" and a white bar beside
        // the message.
        display.Message = u"Code: NT"_s;
        return display;
    }
    display.Number = uMainServices::FormatZeroPadded(aBilletNo, 4);
    display.Name = aBillets.FieldByName(u"AcheteurNomComplet"_s)->AsString();
    display.Company = aBillets.FieldByName(u"AcheteurCompagnie"_s)->AsString();
    display.Phone = aBillets.FieldByName(u"AcheteurTel"_s)->AsString();
    display.Seller = aBillets.FieldByName(u"Vendeur"_s)->AsString();
    // A ticket never admitted has no door: it reads as 0.
    display.Presence = aBillets.FieldByName(u"DoorID"_s)->AsInteger() > 0 ? Entered : NotEntered;
    return display;
}

bool TWinnerDisplay::IsCancelledTicket(TMemTable &aBillets, int aBilletNo)
{
    if (!IsLoadedTicket(aBillets, aBilletNo))
        return false;
    const TField *cancelled = aBillets.FindField(u"Annule"_s);
    // A missing or null Annule counts as not cancelled, and so does a value other than 1.
    return cancelled != nullptr && !cancelled->IsNull() && cancelled->AsInteger() == 1;
}

// Active is tested first, so Locate is not called on a table that is not loaded.
bool TWinnerDisplay::IsLoadedTicket(TMemTable &aBillets, int aBilletNo)
{
    // A ticket table that failed to load holds no ticket.
    return aBillets.Active() && aBillets.Locate(u"BilletNo"_s, aBilletNo);
}
