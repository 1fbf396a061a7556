#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

class TMemTable;

// The holder of a sold ticket as the door window shows it, read from the loaded ticket
// table (Billets).
struct TTicketHolder
{
    int BilletNo = 0;
    QString Name;      // AcheteurNomComplet
    QString Company;   // AcheteurCompagnie
    QString Phone;     // AcheteurTel
    QString Seller;    // Vendeur
    QString TableTag;  // TableTag
    bool Paid = false; // BilletPaye; an empty value is not paid
    // DoorTime as text, empty when the ticket has not entered; an entry recorded as a time
    // of day alone (a sale at the door) shows that time only.
    QString DoorTime;
    QDateTime EnteredAt; // DoorTime, invalid when the ticket has not entered
    QString DoorID;      // DoorID as text, empty when the ticket has not entered

    // Locates aBilletNo (exact match on BilletNo) among the rows that pass the table's
    // filter and reads its row; the cursor stays on it. Nothing when no row has that number.
    static std::optional<TTicketHolder> Locate(TMemTable &aBillets, int aBilletNo);
};
