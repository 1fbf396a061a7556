#pragma once

#include <QSqlDatabase>
#include <QString>

// Door entries of a fund raising's tickets: recording an entry with its status code, and
// counting the people present.
class TDoorEntries
{
public:
    // Door entry status: the number of people present (> 0) when admitted; -1 not sold,
    // -2 cancelled, -3 already entered (a refused-entry row is written), -4 unknown ticket.
    enum : int
    {
        NotSold = -1,
        Cancelled = -2,
        AlreadyEntered = -3,
        NotFound = -4
    };

    static int SetEntry(QSqlDatabase &aDb, const QString &aFundRaising, int aBilletNo, int aDoorID);
    // Entries of a fund raising at one door; door 0 counts every door.
    static int Count(const QSqlDatabase &aDb, const QString &aFundRaising, int aDoorID);
};
