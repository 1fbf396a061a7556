/*
 * Maps field types and row states to the names and binary kinds of the dataset formats, and dates
 * to day and millisecond counts. Names are found by a linear scan of two constant tables, so the
 * order of entries decides what gets written, while every entry can be read. Dates go through
 * Julian days, with day 1 at 0001-01-01, and the way back yields an empty optional for a count
 * outside the supported years.
 */
#include "platform/memtable/TDatasetFormat.h"

#include "platform/memtable/TFieldValue.h"

#include <cmath>

namespace {

struct TTypeName
{
    const char16_t *Name;
    TFieldType FieldType;
    TDatasetFormat::TBinaryKind Binary;
};

using K = TDatasetFormat::TBinaryKind;

// Every DataType name the formats know; the first entry of a field type is the one written.
const TTypeName KTypeNames[] = {
    {u"Int32", TFieldType::Integer, K::Int32},
    {u"Int16", TFieldType::SmallInt, K::Int16},
    {u"Int64", TFieldType::LargeInt, K::Int64},
    {u"UInt32", TFieldType::LongWord, K::UInt32},
    {u"Boolean", TFieldType::Boolean, K::Boolean16},
    {u"Single", TFieldType::Single, K::Single},
    {u"Double", TFieldType::Float, K::Double},
    {u"Currency", TFieldType::Currency, K::Currency},
    {u"Date", TFieldType::Date, K::Date},
    {u"Time", TFieldType::Time, K::Time},
    {u"DateTime", TFieldType::DateTime, K::DateTime},
    {u"WideString", TFieldType::String, K::Utf16},
    {u"AnsiString", TFieldType::AnsiString, K::Bytes},
    {u"Memo", TFieldType::Memo, K::Bytes},
    {u"WideMemo", TFieldType::WideMemo, K::Utf16},
    {u"Blob", TFieldType::Blob, K::Bytes},
    {u"SByte", TFieldType::SmallInt, K::Int8},
    {u"Byte", TFieldType::SmallInt, K::UInt8},
    {u"UInt16", TFieldType::Integer, K::UInt16},
    {u"UInt64", TFieldType::LargeInt, K::UInt64},
    {u"ByteString", TFieldType::Blob, K::Bytes},
    {u"Extended", TFieldType::Float, K::Unsupported},
    {u"BCD", TFieldType::Float, K::Unsupported},
    {u"FmtBCD", TFieldType::Float, K::Unsupported},
    {u"DateTimeStamp", TFieldType::DateTime, K::Unsupported},
    {u"GUID", TFieldType::String, K::Unsupported},
};

const struct
{
    const char16_t *Name;
    TUpdateStatus Status;
} KRowStates[] = {
    {u"Unchanged", TUpdateStatus::Unmodified},
    {u"Modified", TUpdateStatus::Modified},
    {u"Inserted", TUpdateStatus::Inserted},
    {u"Deleted", TUpdateStatus::Deleted},
};

constexpr qint64 KMsPerDay = 86400000;
const qint64 KFirstDay = QDate(1, 1, 1).toJulianDay();
const qint64 KLastDay = QDate(9999, 12, 31).toJulianDay();

// The prefix test is case-sensitive although the table comparison after it is not: "dtInt32" and
// "INT32" are both found, "DTInt32" is not.
QStringView WithoutPrefix(QStringView aName, QStringView aPrefix)
{
    return aName.startsWith(aPrefix) ? aName.mid(aPrefix.size()) : aName;
}

} // namespace

QString TDatasetFormat::TypeName(TFieldType aType)
{
    // AutoInc has no entry in the table, so without this test it would be written as "WideString".
    // The stored name is the one of Integer, and TypeInfo therefore reads it back as Integer.
    if (aType == TFieldType::AutoInc)
        return QStringLiteral("Int32");
    for (const auto &entry : KTypeNames) {
        if (entry.FieldType == aType)
            return QString::fromUtf16(entry.Name);
    }
    return QStringLiteral("WideString");
}

// Returns the binary kind of the name itself, which can differ from BinaryKind of its field type:
// "Byte" gives SmallInt read as UInt8, while a SmallInt is written as Int16. A known name such as
// "GUID" comes back with Unsupported, an unknown one as an empty optional.
std::optional<TDatasetFormat::TTypeInfo> TDatasetFormat::TypeInfo(QStringView aName)
{
    const QStringView name = WithoutPrefix(aName, u"dt");
    for (const auto &entry : KTypeNames) {
        if (name.compare(QStringView(entry.Name), Qt::CaseInsensitive) == 0)
            return TTypeInfo{entry.FieldType, entry.Binary};
    }
    return std::nullopt;
}

TDatasetFormat::TBinaryKind TDatasetFormat::BinaryKind(TFieldType aType)
{
    if (aType == TFieldType::AutoInc)
        return K::Int32;
    for (const auto &entry : KTypeNames) {
        if (entry.FieldType == aType)
            return entry.Binary;
    }
    return K::Unsupported;
}

QString TDatasetFormat::RowStateName(TUpdateStatus aStatus)
{
    for (const auto &entry : KRowStates) {
        if (entry.Status == aStatus)
            return QString::fromUtf16(entry.Name);
    }
    return QStringLiteral("Unchanged");
}

std::optional<TUpdateStatus> TDatasetFormat::RowState(QStringView aName)
{
    const QStringView name = WithoutPrefix(aName, u"rs");
    for (const auto &entry : KRowStates) {
        if (name.compare(QStringView(entry.Name), Qt::CaseInsensitive) == 0)
            return entry.Status;
    }
    // A second accepted spelling, kept out of the table; RowStateName writes "Unchanged".
    if (name.compare(u"Unmodified", Qt::CaseInsensitive) == 0)
        return TUpdateStatus::Unmodified;
    return std::nullopt;
}

qint64 TDatasetFormat::DaysFromDate(QDate aDate)
{
    // The + 1 makes 0001-01-01 day 1 and not day 0; 0001-01-31 gives 31. Expects a valid date.
    return aDate.toJulianDay() - KFirstDay + 1;
}

bool TDatasetFormat::DaysInRange(qint64 aDays)
{
    return aDays >= 1 && aDays - 1 + KFirstDay <= KLastDay;
}

std::optional<QDate> TDatasetFormat::DateFromDays(qint64 aDays)
{
    if (!DaysInRange(aDays))
        return std::nullopt;
    return QDate::fromJulianDay(aDays - 1 + KFirstDay);
}

double TDatasetFormat::MillisecondsFromDateTime(const QDateTime &aValue)
{
    // Uses the date and clock time as they read, without any time zone conversion. 0001-01-01
    // 06:00 gives 1 x 86400000 + 21600000 = 108000000.
    return double(DaysFromDate(aValue.date()) * KMsPerDay + aValue.time().msecsSinceStartOfDay());
}

std::optional<QDateTime> TDatasetFormat::DateTimeFromMilliseconds(double aValue)
{
    // The smallest accepted value is one full day, since day 1 starts at 86400000. The 1e15 limit
    // only keeps the rounding within qint64; 9999-12-31 is near 3.2e14, and DateFromDays refuses
    // the days past it.
    if (!std::isfinite(aValue) || aValue < double(KMsPerDay) || aValue > 1e15)
        return std::nullopt;
    const qint64 total = std::llround(aValue);
    const auto date = DateFromDays(total / KMsPerDay);
    if (!date)
        return std::nullopt;
    // The quotient was the day and the remainder is the time: 108000000 gives day 1 and 21600000
    // ms, so 06:00.
    return TFieldValue::Naive(*date, QTime::fromMSecsSinceStartOfDay(int(total % KMsPerDay)));
}

QString TDatasetFormat::JsonDate(QDate aDate)
{
    return aDate.toString(QStringLiteral("yyyyMMdd"));
}

QString TDatasetFormat::JsonTime(QTime aTime)
{
    // 09:05:07 gives "090507", and with 40 ms "090507.040".
    return aTime.toString(aTime.msec() ? QStringLiteral("HHmmss.zzz") : QStringLiteral("HHmmss"));
}

QString TDatasetFormat::JsonDateTime(const QDateTime &aValue)
{
    return JsonDate(aValue.date()) + u'T' + JsonTime(aValue.time());
}
