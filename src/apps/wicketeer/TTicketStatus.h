#pragma once

#include "apps/wicketeer/TTicketDisplay.h"
#include "apps/wicketeer/TTicketHolder.h"

#include <optional>

// The door entry status codes the club server answers to a scan, and what the door window
// shows for each: the holder, the status line and the presence count.
class TTicketStatus
{
public:
    enum : int
    {
        NotSold = -1,
        Cancelled = -2,
        AlreadyEntered = -3,
        NotFound = -4
    };

    // The display for code aCode of ticket aTicketNo, whose row in the loaded table is
    // aHolder (nothing when it is not loaded). An already entered ticket takes its time and
    // door from its own row only; without one they stay empty.
    static TTicketDisplay Display(int aCode, int aTicketNo, const std::optional<TTicketHolder> &aHolder);
    // The display with the holder's lines, or the cleared display without a holder.
    static TTicketDisplay HolderDisplay(const std::optional<TTicketHolder> &aHolder);
    // The display of an admitted ticket: its holder and "#n validé".
    static TTicketDisplay AdmittedDisplay(int aTicketNo, const std::optional<TTicketHolder> &aHolder);

    // After a scan whose answer was lost: whether the entry that the ticket now holds on the
    // server (aAfter, read again) is the one this scan of door aDoorID recorded. It must be
    // made at that door, not be the entry this station knew before the scan (aBefore), and,
    // when the server's clock is known, not be older than the scan's sending on that clock
    // (aServerSent), counted in whole seconds as entry times are. The station's own clock
    // plays no part.
    static bool IsOwnEntry(const std::optional<TTicketHolder> &aBefore,
                           const std::optional<TTicketHolder> &aAfter, int aDoorID,
                           const QDateTime &aServerSent);

    // An already entered ticket whose row is not loaded, or was loaded before its entry,
    // needs its row read again to show its entry time and door.
    static bool NeedsReload(int aCode, const std::optional<TTicketHolder> &aHolder);
    // The presence count to show after the scan, or nothing when it stays as it was.
    static std::optional<int> PresenceCount(int aCode, bool bEconoBandwidth);
    static QString PresenceText(int aCount);
};
