#pragma once

#include <QString>
#include <QStringList>

class TMemTable;

// The cached table files of the data folder. Names are matched without regard to letter
// case, as the club's stations always did: a table is written under its one canonical
// name (other-case copies are then removed) and read from whichever copy exists.
class TClubCacheFiles
{
public:
    // The path a file of that name is written to: the data folder joined with aName.
    static QString PathOf(const QString &aName);
    // The existing file whose name matches aName without regard to case, the canonical
    // one first; empty when there is none.
    static QString Find(const QString &aName);
    // Writes aTable (structure and rows, binary dataset format, readable by the owner only)
    // in place of any copy of that name. Raises EInOutError when it cannot.
    static void Save(TMemTable &aTable, const QString &aName);
    // Loads aTable from the file when one exists and returns true; otherwise returns false
    // and leaves the table as it is. An unreadable file raises EDatasetStorage.
    static bool Load(TMemTable &aTable, const QString &aName);
};
