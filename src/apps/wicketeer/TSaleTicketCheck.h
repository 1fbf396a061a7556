#pragma once

#include <QString>
#include <functional>

class TMemTable;

// What the operator entered in the door sale dialog; the seller is empty when none is chosen.
struct TSaleTicketEntries
{
    QString No;
    QString Nom;
    QString Compagnie;
    QString Telephone;
    QString Couriel;
    QString Vendeur;
};

// The dialog field that takes the focus when a check fails.
enum class TSaleTicketField
{
    None,
    No,
    Nom,
    Telephone
};

struct TSaleTicketVerdict
{
    bool Passed = false;
    QString Message;
    TSaleTicketField Focus = TSaleTicketField::None;
};

// The checks of the door sale dialog's OK, in their order: the first one that fails gives
// its message and the field to go back to. The company and the e-mail are never required:
// left empty, or typed as ".", they are sent as a single blank.
class TSaleTicketCheck
{
public:
    static const QString NoMissing;
    static const QString NomMissing;
    static const QString TelephoneMissing;
    static const QString VendeurMissing;
    static const QString AlreadySold;

    // Runs the checks on aEntries, whose company and e-mail become a blank on the way as the
    // dialog shows them; aIsSold tells whether a ticket number is sold already.
    static TSaleTicketVerdict Check(TSaleTicketEntries &aEntries,
                                    const std::function<bool(const QString &)> &aIsSold);
    // An empty text or "." as a single blank; any other text unchanged.
    static QString BlankWhenEmpty(const QString &aText);
    // Whether aNo is a ticket of aTickets, looked up among every loaded ticket whatever
    // filter the door window's manual mode set, so that a ticket hidden from the grid
    // cannot be sold twice. A closed table or a text that is no number holds no ticket.
    static bool IsSold(TMemTable &aTickets, const QString &aNo);
};
