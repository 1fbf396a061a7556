#pragma once

#include "core/entities/TEntityColumn.h"

#include <QVariant>

// How values of the club tables are kept in SQLite and read back. Dates are stored as
// "YYYY-MM-DDTHH:NN:SS" text (sortable, readable in SQL texts), booleans of text flag
// columns as "True"/"False", everything else as SQLite's own kinds.
class TColumnValues
{
public:
    // A value from a change set or an entity body, ready to bind for aType.
    static QVariant ToStored(TEntityType aType, const QVariant &aValue);
    // A stored value read back as aType; a value that does not convert reads as NULL.
    static QVariant FromStored(TEntityType aType, const QVariant &aValue);

    static QString FormatDateTime(const QDateTime &aValue);
    // The current local time to the second, stored form.
    static QString Now();
    // Accepts "YYYY-MM-DDTHH:NN:SS[.zzz]", the same with a space, "YYYYMMDDTHHNNSS",
    // a date alone and a time alone; an invalid QDateTime otherwise.
    static QDateTime ParseDateTime(const QString &aText);
    // A stored date read for a dataset answer: zone-free (the wall-clock date and time, kept
    // as UTC as the memory table keeps them), so that no cell costs a local-time conversion.
    // The stored form is read digit by digit; any other text goes through ParseDateTime.
    // NULL when it does not convert.
    static QVariant DatasetDateTime(const QVariant &aValue);
};
