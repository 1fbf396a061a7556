#pragma once

#include "platform/memtable/TFieldType.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

// Conversions between the values callers give and the values a field stores.
// Stored forms: Integer, AutoInc, SmallInt int; LargeInt qint64; LongWord uint; Boolean bool;
// Single float; Float and Currency double (Currency to 4 decimals); Date QDate; Time QTime;
// DateTime QDateTime; texts QString; Blob QByteArray; NULL an invalid QVariant.
// Dates and times carry no zone: a value keeps the wall-clock time it was given. Inside the
// table they are held as UTC-spec QDateTime, which costs no time-zone lookup (loading,
// saving and filtering thousands of them stays fast); callers receive local-time QDateTime
// with the same wall-clock time (External, ToDateTime).
class TFieldValue
{
public:
    // The value as a field of aType stores it; raises EConvertError when it cannot be.
    static QVariant Coerce(TFieldType aType, const QVariant &aValue);
    // A text as typed by a user or a caller ("" is NULL for every type but the texts).
    static QVariant FromText(TFieldType aType, const QString &aText);
    static QString ToText(TFieldType aType, const QVariant &aValue);

    static qint64 ToLargeInt(const QVariant &aValue);
    static double ToFloat(const QVariant &aValue);
    static bool ToBoolean(const QVariant &aValue);
    // A local-time QDateTime with the value's wall-clock time.
    static QDateTime ToDateTime(const QVariant &aValue);
    // The value as callers receive it (a date and time as local time).
    static QVariant External(const QVariant &aValue);
    // The zone-free form held inside the table.
    static QDateTime Naive(QDate aDate, QTime aTime);
    static QDateTime NaiveOf(const QVariant &aValue);

    // The QMetaType of the values a field of aType stores (Coerce's results).
    static int StoredType(TFieldType aType);

    static bool IsText(TFieldType aType);
    static bool IsSingleByteText(TFieldType aType);
    static bool IsInteger(TFieldType aType);
    static bool IsFloat(TFieldType aType);
    static bool IsDateTime(TFieldType aType);

    // Dates as the dataset streams and callers write them: "YYYYMMDD[THHNNSS[.ZZZ]]",
    // "YYYY-MM-DD[THH:NN:SS[.ZZZ]]" (or with "/" and a blank), a time alone
    // ("HH:NN[:SS[.ZZZ]]", "HHNNSS", "THHNNSS"), else the system locale's short forms.
    static std::optional<QDateTime> ParseDateTime(QStringView aText);
    // Milliseconds of a date, a time or a date and time on one zone-free scale (for ordering).
    static double SortKey(const QVariant &aValue);
};
