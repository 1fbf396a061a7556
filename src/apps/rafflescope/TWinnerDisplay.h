#pragma once

#include <QColor>
#include <QString>

class TMemTable;

// What the winner panel of the draw window shows: the ticket number, the buyer's name,
// company and telephone, the seller, the message line and the presence bar's colour.
struct TWinnerDisplay
{
    static const QColor NoTicket;   // white: no ticket shown
    static const QColor Entered;    // green: the ticket was admitted at a door
    static const QColor NotEntered; // red: it never was

    QString Number = QStringLiteral("0000"); // lblTicketNumber1
    QString Name;                            // lblTicketName
    QString Company;                         // lblTicketCie
    QString Phone;                           // lblTicketTel
    QString Seller;                          // lblTicketVendeur
    QString Message;                         // lblMsg
    QColor Presence = NoTicket;              // Rectangle1_Presence

    bool operator==(const TWinnerDisplay &) const = default;

    // The sold ticket aBilletNo of the loaded tickets (its row becomes current), or
    // "Code: NT" on a cleared panel when no loaded ticket has that number.
    static TWinnerDisplay ForTicket(TMemTable &aBillets, int aBilletNo);
    // Whether aBilletNo is one of the loaded tickets (its row becomes current).
    static bool IsLoadedTicket(TMemTable &aBillets, int aBilletNo);
    // Whether aBilletNo is a loaded ticket that was cancelled (Annule 1), one that the random
    // draw never picks (its row becomes current).
    static bool IsCancelledTicket(TMemTable &aBillets, int aBilletNo);
};
