#pragma once

#include "core/clubdata/TClubLoadDef.h"

#include <QList>
#include <QString>

// The registry of the club data module's load operations.
class TClubLoads
{
public:
    static const QList<TClubLoadDef> &All();
    // The entry of aOperation; raises std::logic_error when there is none.
    static const TClubLoadDef &Def(const QString &aOperation);
    // What the entry sends and writes, with the table's facts where it names none.
    static QString ServerTable(const TClubLoadDef &aDef);
    static QString CacheName(const TClubLoadDef &aDef); // empty: no cache file
};
