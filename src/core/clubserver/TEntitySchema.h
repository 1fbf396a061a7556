#pragma once

#include "core/entities/TEntityClass.h"
#include "core/settings/BuildProfile.h"

#include <QList>
#include <QStringList>

// The club database's entity classes as data: the 25 club tables and the table of
// released versions, in registration order, and the online-sale record. The build
// profile chooses the door-only classes and columns, a few lengths and the key
// generators, as each program's build has them.
class TEntitySchema
{
public:
    static constexpr int DefaultTextLength = 255;

    static const QList<TEntityClass> &Classes(TBuildProfile aProfile = BuildProfile());
    // By class name ("TMembers"), case-insensitive; nullptr when absent from the build.
    static const TEntityClass *Find(const QString &aClassName, TBuildProfile aProfile = BuildProfile());
    // As Find, but raises Exception when the class is absent from the build.
    static const TEntityClass &Require(const QString &aClassName, TBuildProfile aProfile = BuildProfile());
    static const TEntityClass *FindTable(const QString &aTable, TBuildProfile aProfile = BuildProfile());
    static const TEntityClass *FindEntitySet(const QString &aSet, TBuildProfile aProfile = BuildProfile());
    // A column of a known table (for the column types of dataset streams).
    static const TEntityColumn *FindColumn(const QString &aTable, const QString &aColumn,
                                           TBuildProfile aProfile = BuildProfile());
    // The online-sale record (door program only; its JSON members are its property names).
    static const TEntityClass &OLSale();
    // The class names, in registration order.
    static QStringList ClassNames(TBuildProfile aProfile = BuildProfile());
};
