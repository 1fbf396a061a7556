#pragma once

#include "platform/memtable/TDataSetState.h"
#include "platform/memtable/TFieldType.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

// What the JSON and binary dataset formats share: the names of column types and row states,
// and the scales of the binary dates.
class TDatasetFormat
{
public:
    // How the binary format stores a value of a column type.
    enum class TBinaryKind
    {
        Boolean16, // UInt16, 1 true, 0 false
        Int8,
        UInt8,
        Int16,
        UInt16,
        Int32,
        UInt32,
        Int64,
        UInt64,
        Single,
        Double,
        Currency, // Int64 x 10000
        Date,     // Int32 days, 1 = 0001-01-01
        Time,     // Int32 milliseconds since midnight
        DateTime, // Double milliseconds since 0000-12-31
        Bytes,    // Int32 length + bytes (Windows-1252 for text)
        Utf16,    // Int32 byte length + UTF-16LE
        Unsupported
    };

    struct TTypeInfo
    {
        TFieldType FieldType;
        TBinaryKind Binary;
    };

    // The DataType name a field type is stored under, without the "dt" prefix ("Int32").
    static QString TypeName(TFieldType aType);
    // A stored DataType name, with or without the "dt" prefix.
    static std::optional<TTypeInfo> TypeInfo(QStringView aName);
    static TBinaryKind BinaryKind(TFieldType aType);

    // Row states without the "rs" prefix ("Unchanged", "Modified"...).
    static QString RowStateName(TUpdateStatus aStatus);
    static std::optional<TUpdateStatus> RowState(QStringView aName);

    static qint64 DaysFromDate(QDate aDate);
    static std::optional<QDate> DateFromDays(qint64 aDays);
    // Days between 0001-01-01 and 9999-12-31, the dates the binary format holds.
    static bool DaysInRange(qint64 aDays);
    static double MillisecondsFromDateTime(const QDateTime &aValue);
    static std::optional<QDateTime> DateTimeFromMilliseconds(double aValue);

    // Dates in the JSON format: "YYYYMMDD", "HHNNSS" and "YYYYMMDDTHHNNSS", with ".ZZZ"
    // when there are milliseconds.
    static QString JsonDate(QDate aDate);
    static QString JsonTime(QTime aTime);
    static QString JsonDateTime(const QDateTime &aValue);
};
