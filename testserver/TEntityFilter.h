#pragma once

#include <QString>
#include <QVariantList>

class TEntityClass;

// The "$filter" and "$orderby" texts of an entity-set list, turned into SQL. Property
// names must be columns of the entity and every literal becomes a bound value, so the
// texts can only choose rows, never change the statement.
// Filter grammar: or / and / not, parentheses, comparisons eq ne gt ge lt le between a
// property and a literal ('text' with quotes doubled, numbers, true, false, null).
class TEntityFilter
{
public:
    // The WHERE condition (without "WHERE"); raises EServiceFault 400 on a bad filter.
    static QString Where(const TEntityClass &aClass, const QString &aFilter, QVariantList &aBinds);
    // The ORDER BY list (without "ORDER BY"); raises EServiceFault 400.
    static QString OrderBy(const TEntityClass &aClass, const QString &aOrderBy);
};
