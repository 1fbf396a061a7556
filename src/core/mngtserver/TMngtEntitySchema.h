#pragma once

#include "core/entities/TEntityClass.h"

#include <QList>
#include <QStringList>

// The management server's eight entity classes as data, in registration order:
// TClubListContacts, TClubKind, TClubList, TUsers, TAppVersionInfo,
// TLogConnectionCreation, TLogAutoUpDlVersion, TRole. Every key is produced by the
// server (never sent on insert or update); keys and the foreign keys are required,
// every other column may be null. The JSON members are the property names
// ("avi_AppName", "ck_ClubKindTag", "Type_"). The same in every build.
class TMngtEntitySchema
{
public:
    static const QList<TEntityClass> &Classes();
    // By class name ("TClubList"), case-insensitive; nullptr when unknown.
    static const TEntityClass *Find(const QString &aClassName);
    // As Find, but raises Exception for an unknown class.
    static const TEntityClass &Require(const QString &aClassName);
    static const TEntityClass *FindEntitySet(const QString &aSet);
    static QStringList ClassNames();

    static const TEntityClass &ClubKind() { return Require(QStringLiteral("TClubKind")); }
    static const TEntityClass &ClubList() { return Require(QStringLiteral("TClubList")); }

    // Columns that hold a secret (the club's secret code): they travel because the club
    // chooser compares them, but no list model, log or message ever shows them.
    static bool IsSecret(const TEntityColumn &aColumn);
};
