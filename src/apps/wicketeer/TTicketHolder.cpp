/*
 * Reads one ticket's row into a holder whose values no longer depend on the table's cursor or on a
 * later reload. A field the table lacks leaves its member empty or unpaid; only BilletNo has to
 * exist, as the row is found by it.
 */
#include "apps/wicketeer/TTicketHolder.h"

#include "platform/memtable/TMemTable.h"

using namespace Qt::StringLiterals;

namespace {

// The day a time of day stored alone belongs to.
const QDate TimeOnlyDay(1899, 12, 30);

} // namespace

std::optional<TTicketHolder> TTicketHolder::Locate(TMemTable &aBillets, int aBilletNo)
{
    if (!aBillets.Active() || !aBillets.Locate(u"BilletNo"_s, aBilletNo))
        return std::nullopt;
    const auto text = [&aBillets](const QString &aField) {
        const TField *field = aBillets.FindField(aField);
        return field != nullptr ? field->AsString() : QString();
    };
    TTicketHolder holder;
    holder.BilletNo = aBillets.FieldByName(u"BilletNo"_s)->AsInteger();
    holder.Name = text(u"AcheteurNomComplet"_s);
    holder.Company = text(u"AcheteurCompagnie"_s);
    holder.Phone = text(u"AcheteurTel"_s);
    holder.Seller = text(u"Vendeur"_s);
    holder.TableTag = text(u"TableTag"_s);
    const TField *paid = aBillets.FindField(u"BilletPaye"_s);
    holder.Paid = paid != nullptr && !paid->IsNull() && paid->AsBoolean();
    if (const TField *doorTime = aBillets.FindField(u"DoorTime"_s);
        doorTime != nullptr && !doorTime->IsNull()) {
        holder.EnteredAt = doorTime->AsDateTime();
        // A value of 1899-12-30 19:05:00 shows as "19:05:00". EnteredAt keeps that old day, so it
        // compares as earlier than an entry with a real date.
        holder.DoorTime = holder.EnteredAt.date() == TimeOnlyDay
                              ? holder.EnteredAt.time().toString(u"HH:mm:ss"_s)
                              : doorTime->AsString();
    }
    holder.DoorID = text(u"DoorID"_s);
    return holder;
}
