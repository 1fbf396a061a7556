#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

class TMemTable;

// What the door learns of ticket entries between two reloads of the ticket table: the
// entries it records itself, and the entry of one ticket read from the club server when a
// refusal names an entry the loaded table does not know.
class TTicketEntries
{
public:
    // Writes the entry (door aDoorID, time aDoorTime) into the loaded row of aBilletNo as a
    // reload would bring it: outside the change log, so that no later send carries it as a
    // change of this station. Nothing when the ticket is not among the rows shown.
    static void Write(TMemTable &aBillets, int aBilletNo, const QVariant &aDoorID, const QVariant &aDoorTime);
    // An admission by this station answered at aAnswered, recorded at that second.
    static void WriteAdmission(TMemTable &aBillets, int aBilletNo, int aDoorID, const QDateTime &aAnswered);
    // Copies the entry of aBilletNo from aFetched, the one ticket read from the server, into
    // its loaded row. Nothing when aFetched does not hold it.
    static void CopyEntry(TMemTable &aFetched, TMemTable &aBillets, int aBilletNo);

    // The statement that reads one ticket of a fund raising.
    static QString OneTicketSql(const QString &aFundRaising, int aBilletNo);
};
