#pragma once

#include "core/clubdata/TClubTableDef.h"

#include <QList>
#include <QString>

// The registry of the club data module's memory tables: one entry per table with its
// declared fields, options, server table, apply name and cache file.
class TClubTables
{
public:
    static const QList<TClubTableDef> &All();
    static const TClubTableDef &Def(TClubTable aTable);
    // The entry whose component name is aName (case-insensitive); nullptr when none.
    static const TClubTableDef *Find(const QString &aName);

    // Fields written the way the registry lists them: groups separated by ";", each group
    // one or more names followed by a type (Integer, AutoInc, LongWord, Boolean, Single,
    // Float, Date, Time, DateTime, String(n), Memo, Blob) and the optional words
    // "required" and "full" (door build only). Raises std::logic_error on a malformed text.
    static QList<TClubFieldDecl> ParseFields(const QString &aText);
};
