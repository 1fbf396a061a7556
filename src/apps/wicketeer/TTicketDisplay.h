#pragma once

#include <QString>

// What the ticket display of the door window shows: the number, the four holder lines,
// the table line, the status line and the unpaid mark.
struct TTicketDisplay
{
    QString Number = QStringLiteral("0000"); // lblTicketNumber1
    QString Name;                            // lblTicketName
    QString Company;                         // lblTicketCie
    QString Phone;                           // lblTicketTel
    QString Seller;                          // lblTicketVendeur
    QString TableLog;                        // lblTableLog
    QString Warning;                         // lblWarning
    bool UnPaidVisible = false;              // imgUnPaid
    // The status line tells why the scan failed, in red, on a cleared display.
    bool Failed = false;

    bool operator==(const TTicketDisplay &) const = default;
};
