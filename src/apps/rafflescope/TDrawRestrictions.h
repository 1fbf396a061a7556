#pragma once

// The restrictions of the random draw, as the operator sets them in the restriction
// dialog; they hold for the life of the process and are never stored.
struct TDrawRestrictions
{
    bool OnlySold = false;               // the ticket is sold
    bool OnlyStubHandedIn = false;       // its stub was handed in
    bool OnlyPaid = false;               // it is paid
    bool ExcludePreviousWinners = false; // it has not won another prize

    bool operator==(const TDrawRestrictions &) const = default;
};
