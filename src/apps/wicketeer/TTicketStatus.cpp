/*
 * Turns the server's answer to a scan into what the door window shows and decides what has to
 * follow. The caller asks NeedsReload before Display, so that a row read again supplies the entry
 * time and door. IsOwnEntry settles a scan whose answer was lost, by comparing the ticket before
 * and after it. Nothing is kept between calls: every result comes from the arguments.
 */
#include "apps/wicketeer/TTicketStatus.h"

#include "core/clubdata/TClubClock.h"
#include "core/startup/uMainServices.h"

using namespace Qt::StringLiterals;

TTicketDisplay TTicketStatus::HolderDisplay(const std::optional<TTicketHolder> &aHolder)
{
    TTicketDisplay display;
    if (!aHolder)
        return display;
    display.Number = uMainServices::FormatZeroPadded(aHolder->BilletNo, 4);
    display.Name = aHolder->Name;
    display.Company = aHolder->Company;
    display.Phone = aHolder->Phone;
    display.Seller = aHolder->Seller;
    if (!aHolder->TableTag.isEmpty())
        display.TableLog = u"Table : "_s + aHolder->TableTag;
    // Set only with a holder, so a cleared display never carries the unpaid mark.
    display.UnPaidVisible = !aHolder->Paid;
    return display;
}

TTicketDisplay TTicketStatus::AdmittedDisplay(int aTicketNo, const std::optional<TTicketHolder> &aHolder)
{
    TTicketDisplay display = HolderDisplay(aHolder);
    display.Warning = u"#"_s + QString::number(aTicketNo) + u" validé"_s;
    return display;
}

bool TTicketStatus::IsOwnEntry(const std::optional<TTicketHolder> &aBefore,
                               const std::optional<TTicketHolder> &aAfter, int aDoorID,
                               const QDateTime &aServerSent)
{
    // Doors are compared as text: door 3 matches "3" only, and an empty door never matches.
    if (!aAfter || !aAfter->EnteredAt.isValid() || aAfter->DoorID != QString::number(aDoorID))
        return false;
    // Time and door both unchanged mean the entry was there before the scan. A difference in
    // either one leaves the decision to the time test below.
    if (aBefore && aBefore->EnteredAt.isValid() && aBefore->EnteredAt == aAfter->EnteredAt &&
        aBefore->DoorID == aAfter->DoorID)
        return false;
    // A scan sent at 20:15:07.300 and recorded as 20:15:07 would look older than its own sending
    // if the fraction stayed. Without a server time this test is dropped and the two above decide.
    return !aServerSent.isValid() || aAfter->EnteredAt >= TClubClock::ToTheSecond(aServerSent);
}

TTicketDisplay TTicketStatus::Display(int aCode, int aTicketNo, const std::optional<TTicketHolder> &aHolder)
{
    if (aCode > 0)
        return AdmittedDisplay(aTicketNo, aHolder);
    const QString number = QString::number(aTicketNo);
    TTicketDisplay display;
    switch (aCode) {
    case NotSold:
        display.Warning = u"Billet non vendu: #"_s + number;
        break;
    case Cancelled:
        display.Warning = u"Billet annulé: #"_s + number;
        break;
    case AlreadyEntered:
        // The only refusal that shows the holder; the others keep the cleared display with just
        // the status line.
        display = HolderDisplay(aHolder);
        display.Warning = u"Billet déja entré à "_s + (aHolder ? aHolder->DoorTime : QString()) +
                          u", à la porte #"_s + (aHolder ? aHolder->DoorID : QString());
        break;
    case NotFound:
        display.Warning = u"Billet non trouvé dans la base de donnée: #"_s + number;
        break;
    default: // 0 and the codes below -4 say nothing
        break;
    }
    return display;
}

bool TTicketStatus::NeedsReload(int aCode, const std::optional<TTicketHolder> &aHolder)
{
    return aCode == AlreadyEntered && (!aHolder || aHolder->DoorTime.isEmpty());
}

std::optional<int> TTicketStatus::PresenceCount(int aCode, bool bEconoBandwidth)
{
    // A positive code is itself the presence count: 57 admits the ticket and shows 57 people. In
    // economy mode the count on screen is left as it was.
    if (aCode > 0 && !bEconoBandwidth)
        return aCode;
    return std::nullopt;
}

QString TTicketStatus::PresenceText(int aCount)
{
    return u"Nombre de personne présentes: "_s + QString::number(aCount);
}
