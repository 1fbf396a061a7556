#pragma once

#include <QString>
#include <QVariant>

// The filters of the door window's manual mode, as a filter text of the ticket table:
// prefix comparisons in any letter case on the seller, the buyer's name, company and
// phone, and, when the already entered tickets are not to be listed, "DoorID < 1" (an
// empty door number compares lower than any number).
class TTicketFilter
{
public:
    // The filter text of the four fields and the check box of controlled tickets.
    static QString Build(bool bShowControlled, const QString &aVendeur, const QString &aNomComplet,
                         const QString &aCompagnie, const QString &aTel);
    // The filter text the check box alone sets: every ticket, or only those not entered.
    static QString ControlFilter(bool bShowControlled);
    // aText in lower case followed by "*", between single quotes, each quote inside doubled.
    static QString QuotedPrefix(const QString &aText);
    // Whether a door number counts as entered: a number above 0 (an empty value counts as 0).
    static bool IsEntered(const QVariant &aDoorID);
};
