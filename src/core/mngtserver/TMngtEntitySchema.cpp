/*
 * Describes the management tables as entity classes that the REST code uses to turn JSON into
 * rows. A small fluent builder collects the columns of one table, Declared lists the tables with
 * it, and Classes keeps the result for the life of the process. Find, Require and FindEntitySet
 * search that one list and hand out pointers or references into it, so callers never own or free a
 * class.
 */
#include "core/mngtserver/TMngtEntitySchema.h"

#include "platform/Exception.h"

using namespace Qt::StringLiterals;

namespace {

// Declares one management class: the key first, then its columns. A builder keeps each
// class reading like its table: Key, required foreign keys, then nullable columns.
class TMngtClassBuilder
{
public:
    // Starts the table with its key, so the key is the first column whatever is chained
    // afterwards.
    TMngtClassBuilder(const QString &aTable, const QString &aKey)
        : FTable(aTable)
        , FKey(aKey)
    {
        TEntityColumn KeyColumn = Make(aKey, TEntityType::Integer, 0);
        KeyColumn.bKey = true;
        KeyColumn.bRequired = true;
        // The server produces the key, so the column is marked as taking no value on insert or on
        // update.
        KeyColumn.bNoInsert = true;
        KeyColumn.bNoUpdate = true;
        FColumns.append(KeyColumn);
    }

    // Same integer column as Integer() makes, but required. Each of these methods returns the
    // builder itself, so the calls chain and their order becomes the column order.
    TMngtClassBuilder &ForeignKey(const QString &aName)
    {
        TEntityColumn Column = Make(aName, TEntityType::Integer, 0);
        Column.bRequired = true;
        FColumns.append(Column);
        return *this;
    }
    // A length of 0 means that none is stated, as for the Active column.
    TMngtClassBuilder &Text(const QString &aName, int aLength = 0)
    {
        FColumns.append(Make(aName, TEntityType::Text, aLength));
        return *this;
    }
    TMngtClassBuilder &Integer(const QString &aName)
    {
        FColumns.append(Make(aName, TEntityType::Integer, 0));
        return *this;
    }
    TMngtClassBuilder &DateTime(const QString &aName)
    {
        FColumns.append(Make(aName, TEntityType::DateTime, 0));
        return *this;
    }
    // A property whose column carries another name ("Type_" in column "Type").
    TMngtClassBuilder &Renamed(const QString &aProperty, const QString &aColumn, int aLength)
    {
        // Make gives both names the column's name, so only the property has to be replaced:
        // "Type_" is the JSON member while "Type" stays the column.
        TEntityColumn Column = Make(aColumn, TEntityType::Text, aLength);
        Column.Property = aProperty;
        FColumns.append(Column);
        return *this;
    }

    // The class name is the table name with a "T" in front: "ClubKind" becomes TClubKind, the name
    // that Require is given for it. Build copies the columns and leaves the builder unchanged.
    TEntityClass Build() const
    {
        return TEntityClass(u"T"_s + FTable, FTable, FKey, TEntityGenerator::IdentityOrSequence, FColumns);
    }

private:
    // Leaves the key, required and no-write flags at the defaults of TEntityColumn; the
    // constructor and ForeignKey set them where they differ.
    static TEntityColumn Make(const QString &aName, TEntityType aType, int aLength)
    {
        TEntityColumn Column;
        Column.Name = aName;
        Column.Property = aName;
        Column.Type = aType;
        Column.Length = aLength;
        return Column;
    }

    QString FTable;
    QString FKey;
    QList<TEntityColumn> FColumns;
};

// Column names are used as text elsewhere: the client filters on avi_AppName, ck_ClubKindTag and
// Active and reads ClubShortName, ClubNo and ClubSecret. A rename here must be followed there.
QList<TEntityClass> Declared()
{
    using B = TMngtClassBuilder;
    return {
        B(u"ClubListContacts"_s, u"ClubContactId"_s)
            .ForeignKey(u"ck_ClubKindId"_s)
            .Text(u"ck_ClubKindTag"_s, 50)
            .ForeignKey(u"cl_ClubId"_s)
            .Text(u"cl_ClubShortName"_s, 50)
            .Text(u"ContactFirstName"_s, 50)
            .Text(u"ContactLastName"_s, 50)
            .Text(u"ContactEmail"_s, 150)
            .Text(u"ContactCell"_s, 50)
            .Build(),
        B(u"ClubKind"_s, u"ClubKindId"_s)
            .Text(u"ClubKindTag"_s, 50)
            .Text(u"KindBranch"_s, 50)
            .Text(u"ClubKindDescription"_s, 250)
            .Text(u"ClubKind_icon"_s, 50)
            .ForeignKey(u"avi_AppNameId"_s)
            .Text(u"avi_AppName"_s, 50)
            .Text(u"BaseURL"_s, 100)
            .Text(u"Residence"_s, 50)
            .Build(),
        B(u"ClubList"_s, u"ClubId"_s)
            .Text(u"Active"_s)
            .ForeignKey(u"ck_ClubKindId"_s)
            .Text(u"ck_ClubKindTag"_s, 50)
            .Text(u"KindBranch"_s, 50)
            .Text(u"SearchField"_s, 100)
            .Text(u"ClubNo"_s, 15)
            .Text(u"ClubShortName"_s, 50)
            .Text(u"ClubSecret"_s, 50)
            .Text(u"DBFileName"_s, 25)
            .Text(u"ClubName"_s, 250)
            .Text(u"ClubDivision"_s, 250)
            .Text(u"ClubSubDistrict"_s, 250)
            .Text(u"ClubDistrict"_s, 250)
            .Text(u"ClubSuperDistrict"_s, 250)
            .Text(u"InscriptionDate"_s, 50)
            .DateTime(u"EndServiceDate"_s)
            .Build(),
        B(u"Users"_s, u"user_id"_s)
            .Text(u"user_account"_s, 50)
            .Text(u"password_hash"_s, 50)
            .ForeignKey(u"role_id"_s)
            .Text(u"token"_s, 100)
            .DateTime(u"token_exp_date"_s)
            .Text(u"last_modified"_s, 25)
            .Integer(u"last_modifier"_s)
            .Build(),
        B(u"AppVersionInfo"_s, u"AppNameId"_s)
            .Text(u"AppName"_s, 50)
            .Text(u"VersionWIN"_s, 25)
            .Text(u"VersionOSX"_s, 25)
            .Text(u"VersionIOS"_s, 25)
            .Text(u"VersionAND"_s, 25)
            .Text(u"Note"_s, 255)
            .Build(),
        B(u"LogConnectionCreation"_s, u"ccId"_s)
            .DateTime(u"DateCreated"_s)
            .Text(u"ck_ClubKindTag"_s, 50)
            .Text(u"cl_ClubShortName"_s, 150)
            .Text(u"UserUsed"_s, 100)
            .Renamed(u"Type_"_s, u"Type"_s, 50)
            .Build(),
        B(u"LogAutoUpDlVersion"_s, u"AutoDL_Id"_s)
            .DateTime(u"AutoDL_Date"_s)
            .Text(u"AutoDL_ClubDBName"_s, 50)
            .Integer(u"AutoDL_UserId"_s)
            .Text(u"AutoDL_FullTag"_s, 50)
            .Text(u"AutoDL_OSTag"_s, 15)
            .Text(u"AutoDL_VersionTag"_s, 15)
            .Build(),
        B(u"Role"_s, u"role_id"_s)
            .Text(u"role_name"_s, 50)
            .Text(u"role_icon"_s, 50)
            .Text(u"last_modified"_s, 25)
            .Integer(u"last_modifier"_s)
            .Build(),
    };
}

} // namespace

// The list is never changed after it is built, which keeps the pointers from Find and
// FindEntitySet valid until the program ends.
const QList<TEntityClass> &TMngtEntitySchema::Classes()
{
    // Made on first use, before any contract call can read a row.
    static const QList<TEntityClass> Registered = Declared();
    return Registered;
}

// A linear search is enough for eight classes. The pointer leads into the list of Classes, so it
// must not be deleted.
const TEntityClass *TMngtEntitySchema::Find(const QString &aClassName)
{
    for (const TEntityClass &Each : Classes()) {
        if (Each.ClassName().compare(aClassName, Qt::CaseInsensitive) == 0)
            return &Each;
    }
    return nullptr;
}

// ClubKind() and ClubList() call this with fixed names, so for them the exception can only mean
// that the name and the table in Declared no longer agree.
const TEntityClass &TMngtEntitySchema::Require(const QString &aClassName)
{
    const TEntityClass *Class = Find(aClassName);
    if (!Class)
        throw Exception(u"La classe d'entités de gestion %1 n'existe pas."_s.arg(aClassName));
    return *Class;
}

// Same search as Find, but by entity set name instead of class name; nullptr when no class has
// that set.
const TEntityClass *TMngtEntitySchema::FindEntitySet(const QString &aSet)
{
    for (const TEntityClass &Each : Classes()) {
        if (Each.EntitySet().compare(aSet, Qt::CaseInsensitive) == 0)
            return &Each;
    }
    return nullptr;
}

// Follows the order of the table in Declared.
QStringList TMngtEntitySchema::ClassNames()
{
    QStringList Names;
    for (const TEntityClass &Each : Classes())
        Names.append(Each.ClassName());
    return Names;
}

// Decides by the property name alone, in any letter case, so a new secret column is recognised
// only once its name is added here.
bool TMngtEntitySchema::IsSecret(const TEntityColumn &aColumn)
{
    return aColumn.Property.compare(u"ClubSecret"_s, Qt::CaseInsensitive) == 0;
}
