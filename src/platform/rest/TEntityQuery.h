#pragma once

#include "platform/rest/TRestRequest.h"

#include <QString>
#include <QVariant>

// Pieces of an entity-set query: "$filter" and "$orderby" texts with literals
// quoted safely, so a value can never end its literal and change the filter.
class TEntityQuery
{
public:
    // 'text' with every single quote doubled.
    static QString QuoteText(const QString &aText);
    // A literal for a value: text quoted, numbers as numbers, booleans true/false,
    // dates as 'YYYY-MM-DDTHH:NN:SS', null as null.
    static QString Literal(const QVariant &aValue);
    // "<Property> eq <literal>".
    static QString Equals(const QString &aProperty, const QVariant &aValue);
    // The query items of a list call; empty texts are left out.
    static TQueryItems Items(const QString &aFilter, const QString &aOrderBy);
    // The key in an entity address: Set(1) or Set('text').
    static QString KeyLiteral(const QVariant &aKey);
};
