/*
 * Converts values between outside QVariants, text and the single QVariant type that each field
 * type is stored as. Coerce is the way in: it sends text to FromText, which parses it and, for
 * numbers and dates, calls Coerce again with the parsed value for range checks and rounding. The
 * To functions read a value back and turn NULL, an invalid QVariant, into zero, false or an empty
 * result. Date-times are kept labelled UTC as plain clock readings, and ToDateTime and External
 * relabel them as local time. A value that cannot be converted raises EConvertError.
 */
#include "platform/memtable/TFieldValue.h"

#include "platform/Exception.h"
#include "platform/memtable/TWin1252.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace {

const QDate KTimeOnlyDate(1899, 12, 30); // the day a time alone belongs to

// aWhat is the French adjective put after "valeur", so it must be feminine, as in "entière". Both
// arguments go into one arg call, so a "%2" inside the value is not taken for a placeholder.
[[noreturn]] void RaiseConvert(const QString &aWhat, const QVariant &aValue)
{
    throw EConvertError(QStringLiteral("'%1' n'est pas une valeur %2 valide").arg(aValue.toString(), aWhat));
}

// Bool is not counted as a number here, so the conversions test it separately.
bool IsNumberType(int aTypeId)
{
    switch (aTypeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Accepts only the listed words, whatever their case: the text "2" is refused, although ToBoolean
// takes the number 2 as true.
std::optional<bool> ParseBoolean(QStringView aText)
{
    const QStringView t = aText.trimmed();
    for (const auto *yes : {u"true", u"t", u"1", u"-1", u"yes", u"y"}) {
        if (t.compare(QStringView(yes), Qt::CaseInsensitive) == 0)
            return true;
    }
    for (const auto *no : {u"false", u"f", u"0", u"no", u"n"}) {
        if (t.compare(QStringView(no), Qt::CaseInsensitive) == 0)
            return false;
    }
    return std::nullopt;
}

std::optional<double> ParseFloat(QStringView aText)
{
    bool ok = false;
    const QStringView t = aText.trimmed();
    // The C locale goes first, so "1.5" reads the same on every machine; the system locale is
    // tried only for text it refuses.
    double value = QLocale::c().toDouble(t, &ok);
    if (!ok)
        value = QLocale::system().toDouble(t, &ok);
    // Infinity and NaN can be parsed without error, so they are refused here.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Reads exactly aCount digits at aPos.
bool Digits(QStringView aText, qsizetype &aPos, int aCount, int &aValue)
{
    if (aPos + aCount > aText.size())
        return false;
    int value = 0;
    for (int i = 0; i < aCount; ++i) {
        const QChar c = aText[aPos + i];
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    // Position and value change only after all the digits were read. ShortDigits relies on this to
    // try two digits and then one from the same place.
    aPos += aCount;
    aValue = value;
    return true;
}

// Reads 1 or 2 digits at aPos.
bool ShortDigits(QStringView aText, qsizetype &aPos, int &aValue)
{
    if (Digits(aText, aPos, 2, aValue))
        return true;
    return Digits(aText, aPos, 1, aValue);
}

// Reads HHmmss, H:mm or H:mm:ss, with an optional leading T and an optional fraction. The whole
// rest of the text must be used, otherwise the result is empty.
std::optional<QTime> ParseTimePart(QStringView aText, qsizetype aPos)
{
    int h = 0, m = 0, s = 0, ms = 0;
    qsizetype pos = aPos;
    if (pos < aText.size() && aText[pos] == u'T')
        ++pos;
    if (pos + 6 <= aText.size() && Digits(aText, pos, 6, h)) {
        // h holds all six digits at first, so it must be reduced last: 093015 is 93015, giving s =
        // 15, m = 930 % 100 = 30 and h = 9.
        s = h % 100;
        m = h / 100 % 100;
        h = h / 10000;
    } else {
        pos = aPos < aText.size() && aText[aPos] == u'T' ? aPos + 1 : aPos;
        // The colon is required after the hour, so four digits such as "0930" are not taken as a
        // time.
        if (!ShortDigits(aText, pos, h) || pos >= aText.size() || aText[pos] != u':')
            return std::nullopt;
        ++pos;
        if (!Digits(aText, pos, 2, m))
            return std::nullopt;
        if (pos < aText.size() && aText[pos] == u':') {
            ++pos;
            if (!Digits(aText, pos, 2, s))
                return std::nullopt;
        }
    }
    if (pos < aText.size() && (aText[pos] == u'.' || aText[pos] == u',')) {
        ++pos;
        const qsizetype start = pos;
        int scale = 100;
        while (pos < aText.size() && aText[pos].isDigit()) {
            // The scale goes 100, 10, 1, then 0, so digits after the third are read but add
            // nothing: ".5" is 500 ms and ".1239" is 123 ms.
            ms += scale * aText[pos].digitValue();
            scale /= 10;
            ++pos;
        }
        if (pos == start)
            return std::nullopt;
    }
    while (pos < aText.size() && aText[pos].isSpace())
        ++pos;
    // Anything but spaces after the time refuses it, including a zone such as "Z" or "+02:00".
    if (pos != aText.size())
        return std::nullopt;
    const QTime time(h, m, s, ms);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

// Reads dates that start with the year, as yyyyMMdd or with separators, alone or followed by a
// time. Other orders, such as "05/03/2024", fail here and are left to the system locale in
// ParseDateTime.
std::optional<QDateTime> ParseIsoLike(QStringView aText)
{
    qsizetype pos = 0;
    int y = 0, mo = 0, d = 0;
    if (Digits(aText, pos, 8, y) && (pos == aText.size() || aText[pos] == u'T' || aText[pos] == u' ')) {
        // y holds all eight digits until the last step: 20240305 gives d = 5, mo = 202403 % 100 =
        // 3 and y = 2024.
        d = y % 100;
        mo = y / 100 % 100;
        y /= 10000;
    } else {
        // The eight digits may have been read and then refused for what follows them, so reading
        // starts again from the beginning.
        pos = 0;
        if (!Digits(aText, pos, 4, y) || pos >= aText.size())
            return std::nullopt;
        const QChar sep = aText[pos];
        if (sep != u'-' && sep != u'/' && sep != u'.')
            return std::nullopt;
        ++pos;
        // The second separator must equal the first: "2024-3-5" passes, "2024-3/5" does not.
        if (!ShortDigits(aText, pos, mo) || pos >= aText.size() || aText[pos] != sep)
            return std::nullopt;
        ++pos;
        if (!ShortDigits(aText, pos, d))
            return std::nullopt;
    }
    const QDate date(y, mo, d);
    if (!date.isValid())
        return std::nullopt;
    if (pos == aText.size())
        return TFieldValue::Naive(date, QTime(0, 0));
    if (aText[pos] != u'T' && aText[pos] != u' ')
        return std::nullopt;
    // Only spaces are skipped here; a T is left for ParseTimePart.
    while (pos < aText.size() && aText[pos] == u' ')
        ++pos;
    const auto time = ParseTimePart(aText, pos);
    if (!time)
        return std::nullopt;
    return TFieldValue::Naive(date, *time);
}

} // namespace

// The QMetaType a non-NULL value of the field type is held in. Coerce returns these same types, so
// the two must change together. SmallInt is held as an int, and its 16-bit range is enforced only
// by Coerce.
int TFieldValue::StoredType(TFieldType aType)
{
    switch (aType) {
    case TFieldType::Integer:
    case TFieldType::AutoInc:
    case TFieldType::SmallInt:
        return QMetaType::Int;
    case TFieldType::LargeInt:
        return QMetaType::LongLong;
    case TFieldType::LongWord:
        return QMetaType::UInt;
    case TFieldType::Boolean:
        return QMetaType::Bool;
    case TFieldType::Single:
        return QMetaType::Float;
    case TFieldType::Float:
    case TFieldType::Currency:
        return QMetaType::Double;
    case TFieldType::Date:
        return QMetaType::QDate;
    case TFieldType::Time:
        return QMetaType::QTime;
    case TFieldType::DateTime:
        return QMetaType::QDateTime;
    case TFieldType::String:
    case TFieldType::AnsiString:
    case TFieldType::Memo:
    case TFieldType::WideMemo:
        return QMetaType::QString;
    case TFieldType::Blob:
        return QMetaType::QByteArray;
    }
    return QMetaType::UnknownType;
}

bool TFieldValue::IsText(TFieldType aType)
{
    return aType == TFieldType::String || aType == TFieldType::AnsiString || aType == TFieldType::Memo ||
           aType == TFieldType::WideMemo;
}

bool TFieldValue::IsSingleByteText(TFieldType aType)
{
    return aType == TFieldType::AnsiString || aType == TFieldType::Memo;
}

bool TFieldValue::IsInteger(TFieldType aType)
{
    return aType == TFieldType::Integer || aType == TFieldType::AutoInc || aType == TFieldType::SmallInt ||
           aType == TFieldType::LargeInt || aType == TFieldType::LongWord;
}

bool TFieldValue::IsFloat(TFieldType aType)
{
    return aType == TFieldType::Single || aType == TFieldType::Float || aType == TFieldType::Currency;
}

bool TFieldValue::IsDateTime(TFieldType aType)
{
    return aType == TFieldType::Date || aType == TFieldType::Time || aType == TFieldType::DateTime;
}

// Tries the fixed forms before the system locale, so that year-first dates and plain times mean
// the same on every machine. Eight digits are a date, while six digits are a time. Blank or
// unreadable text gives an empty optional and raises nothing.
std::optional<QDateTime> TFieldValue::ParseDateTime(QStringView aText)
{
    const QStringView text = aText.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (auto result = ParseIsoLike(text))
        return result;
    // "14:30" alone becomes 1899-12-30 14:30.
    if (auto time = ParseTimePart(text, 0))
        return Naive(KTimeOnlyDate, *time);
    const QLocale locale = QLocale::system();
    const QString owned = text.toString();
    QDateTime result = locale.toDateTime(owned, QLocale::ShortFormat);
    // The short format is tried first, then the short date with the long time, and last a date
    // alone, which stands for midnight.
    if (!result.isValid())
        result = locale.toDateTime(owned, locale.dateFormat(QLocale::ShortFormat) + u' ' +
                                              locale.timeFormat(QLocale::LongFormat));
    if (!result.isValid()) {
        const QDate date = locale.toDate(owned, QLocale::ShortFormat);
        if (date.isValid())
            result = QDateTime(date, QTime(0, 0));
    }
    if (!result.isValid())
        return std::nullopt;
    // Only the clock reading of the locale's result is kept, relabelled as UTC like the results of
    // the other branches.
    return Naive(result.date(), result.time());
}

// Places dates and date-times on one scale, milliseconds counted from Julian day 0, so a Date
// equals a DateTime at its midnight. 1970-01-01 is day 2440588, hence 210866803200000. A time
// alone counts from midnight and compares only with other times. NULL and other types give 0, the
// same as midnight, so the key alone cannot tell NULL apart.
double TFieldValue::SortKey(const QVariant &aValue)
{
    constexpr double KDay = 86400000.0;
    switch (aValue.typeId()) {
    case QMetaType::QDate:
        return double(aValue.toDate().toJulianDay()) * KDay;
    case QMetaType::QTime:
        return aValue.toTime().msecsSinceStartOfDay();
    case QMetaType::QDateTime: {
        const QDateTime dt = aValue.toDateTime();
        return double(dt.date().toJulianDay()) * KDay + dt.time().msecsSinceStartOfDay();
    }
    default:
        return 0;
    }
}

QVariant TFieldValue::FromText(TFieldType aType, const QString &aText)
{
    // Text fields keep the text untrimmed, and an empty one stays an empty string. This must come
    // before the blank test below, which would turn it into NULL; the same holds for Blob.
    if (IsText(aType))
        return IsSingleByteText(aType) ? TWin1252::Normalize(aText) : aText;
    if (aType == TFieldType::Blob)
        return aText.toLatin1();
    if (aText.trimmed().isEmpty())
        return QVariant();
    if (IsInteger(aType)) {
        bool ok = false;
        // Parsed as a whole number only, so the text "1.5" raises, while the number 1.5 given to
        // Coerce is rounded.
        const qint64 value = aText.trimmed().toLongLong(&ok);
        if (!ok)
            RaiseConvert(QStringLiteral("entière"), aText);
        return Coerce(aType, value);
    }
    if (IsFloat(aType)) {
        const auto value = ParseFloat(aText);
        if (!value)
            RaiseConvert(QStringLiteral("décimale"), aText);
        return Coerce(aType, *value);
    }
    if (aType == TFieldType::Boolean) {
        const auto value = ParseBoolean(aText);
        if (!value)
            RaiseConvert(QStringLiteral("booléenne"), aText);
        return *value;
    }
    const auto value = ParseDateTime(aText);
    if (!value)
        RaiseConvert(QStringLiteral("de date et heure"), aText);
    // The value is now a QDateTime, so Coerce does not come back here; it keeps the date, the time
    // or both. "2024-03-05 14:30" gives 14:30 for a Time field.
    return Coerce(aType, *value);
}

QVariant TFieldValue::Coerce(TFieldType aType, const QVariant &aValue)
{
    // NULL is accepted for every field type; whether a field is required is not tested here.
    if (!aValue.isValid() || aValue.isNull())
        return QVariant();
    const int typeId = aValue.typeId();
    // Text for a Blob is left out because the Blob case below turns it into bytes itself.
    if (typeId == QMetaType::QString && aType != TFieldType::Blob)
        return FromText(aType, aValue.toString());
    switch (aType) {
    case TFieldType::Integer:
    case TFieldType::AutoInc:
    case TFieldType::SmallInt:
    case TFieldType::LargeInt:
    case TFieldType::LongWord: {
        const qint64 value = ToLargeInt(aValue);
        // The int limits serve Integer and AutoInc, and the branches below replace them for the
        // other types. 40000 fits an Integer but raises for a SmallInt.
        qint64 low = std::numeric_limits<int>::min(), high = std::numeric_limits<int>::max();
        if (aType == TFieldType::SmallInt) {
            low = -32768;
            high = 32767;
        } else if (aType == TFieldType::LongWord) {
            low = 0;
            high = std::numeric_limits<quint32>::max();
        } else if (aType == TFieldType::LargeInt) {
            // ToLargeInt has already refused what a qint64 cannot hold, so no further range
            // applies.
            return value;
        }
        if (value < low || value > high)
            throw EConvertError(QStringLiteral("%1 est hors des limites du champ").arg(value));
        if (aType == TFieldType::LongWord)
            return QVariant::fromValue(quint32(value));
        return int(value);
    }
    case TFieldType::Boolean:
        return ToBoolean(aValue);
    case TFieldType::Single:
        return QVariant::fromValue(float(ToFloat(aValue)));
    case TFieldType::Float:
        return ToFloat(aValue);
    case TFieldType::Currency:
        // Keeps four decimals: 12.34567 x 10000 = 123456.7, rounded to 123457, gives 12.3457.
        return std::round(ToFloat(aValue) * 10000.0) / 10000.0;
    case TFieldType::Date:
        // A time alone gives 1899-12-30 here, and a date alone gives 00:00 for a Time field.
        return NaiveOf(aValue).date();
    case TFieldType::Time:
        return NaiveOf(aValue).time();
    case TFieldType::DateTime:
        return NaiveOf(aValue);
    case TFieldType::String:
    case TFieldType::WideMemo:
    case TFieldType::AnsiString:
    case TFieldType::Memo:
        // Goes through FromText so that AnsiString and Memo are also normalized to their character
        // set.
        return FromText(aType, ToText(TFieldType::String, aValue));
    case TFieldType::Blob:
        if (typeId == QMetaType::QByteArray)
            return aValue;
        if (typeId == QMetaType::QString)
            return aValue.toString().toLatin1();
        RaiseConvert(QStringLiteral("binaire"), aValue);
    }
    return QVariant();
}

// The text depends on the type of the value held; aType matters only for a double, shown with 7
// digits for a Single field and 15 otherwise. Times are written without milliseconds.
QString TFieldValue::ToText(TFieldType aType, const QVariant &aValue)
{
    if (!aValue.isValid() || aValue.isNull())
        return QString();
    switch (aValue.typeId()) {
    case QMetaType::QString:
        return aValue.toString();
    case QMetaType::Bool:
        return aValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Float:
        // Seven digits hide the error of the float: 0.1 is shown as "0.1", where 15 digits would
        // give 0.100000001490116.
        return QString::number(double(aValue.toFloat()), 'g', 7);
    case QMetaType::Double:
        return QString::number(aValue.toDouble(), 'g', aType == TFieldType::Single ? 7 : 15);
    case QMetaType::QDate:
        return aValue.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return aValue.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return aValue.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QByteArray:
        return QString::fromLatin1(aValue.toByteArray());
    default:
        return aValue.toString();
    }
}

qint64 TFieldValue::ToLargeInt(const QVariant &aValue)
{
    if (!aValue.isValid() || aValue.isNull())
        return 0;
    const int typeId = aValue.typeId();
    if (typeId == QMetaType::Double || typeId == QMetaType::Float) {
        const double value = aValue.toDouble();
        // The limit lies a little under 2^63, about 9.223e18, so the rounded value fits a qint64.
        // NaN and infinity are refused too.
        if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
            throw EConvertError(QStringLiteral("%1 est hors des limites d'un nombre entier").arg(value));
        return qRound64(value);
    }
    if (typeId == QMetaType::Bool)
        return aValue.toBool() ? 1 : 0;
    // Tested before IsNumberType, which also accepts this type: a value above the qint64 maximum
    // would otherwise turn negative instead of raising.
    if (typeId == QMetaType::ULongLong) {
        if (aValue.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            throw EConvertError(
                QStringLiteral("%1 est hors des limites d'un nombre entier").arg(aValue.toString()));
        return qint64(aValue.toULongLong());
    }
    if (IsNumberType(typeId))
        return aValue.toLongLong();
    if (typeId == QMetaType::QString) {
        bool ok = false;
        const qint64 value = aValue.toString().trimmed().toLongLong(&ok);
        if (ok)
            return value;
    }
    // Reached by text that is not a whole number and by types with no integer meaning. Blank text
    // raises here, while FromText makes it NULL.
    RaiseConvert(QStringLiteral("entière"), aValue);
}

double TFieldValue::ToFloat(const QVariant &aValue)
{
    if (!aValue.isValid() || aValue.isNull())
        return 0;
    const int typeId = aValue.typeId();
    if (typeId == QMetaType::Bool)
        return aValue.toBool() ? 1 : 0;
    if (IsNumberType(typeId))
        return aValue.toDouble();
    if (typeId == QMetaType::QString) {
        if (const auto value = ParseFloat(aValue.toString()))
            return *value;
    }
    // Blank text also ends here, since ParseFloat refuses it.
    RaiseConvert(QStringLiteral("décimale"), aValue);
}

bool TFieldValue::ToBoolean(const QVariant &aValue)
{
    if (!aValue.isValid() || aValue.isNull())
        return false;
    const int typeId = aValue.typeId();
    if (typeId == QMetaType::Bool)
        return aValue.toBool();
    if (IsNumberType(typeId))
        return aValue.toDouble() != 0;
    if (typeId == QMetaType::QString) {
        if (const auto value = ParseBoolean(aValue.toString()))
            return *value;
    }
    RaiseConvert(QStringLiteral("booléenne"), aValue);
}

// UTC has no clock changes, so each date and time stays exactly as given; in local time, an hour
// skipped in spring could be moved.
QDateTime TFieldValue::Naive(QDate aDate, QTime aTime)
{
    return QDateTime(aDate, aTime, Qt::UTC);
}

QDateTime TFieldValue::NaiveOf(const QVariant &aValue)
{
    switch (aValue.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime value = aValue.toDateTime();
        // Relabels and does not convert: 14:00 local time becomes 14:00 UTC. A value already in
        // UTC keeps its own reading, not the local equivalent.
        return value.timeSpec() == Qt::UTC ? value : Naive(value.date(), value.time());
    }
    case QMetaType::QDate:
        return Naive(aValue.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        // The same day that ParseDateTime gives to a time alone, so both routes store equal
        // values.
        return Naive(KTimeOnlyDate, aValue.toTime());
    case QMetaType::QString:
        if (const auto value = ParseDateTime(aValue.toString()))
            return *value;
        break;
    default:
        break;
    }
    RaiseConvert(QStringLiteral("de date et heure"), aValue);
}

QDateTime TFieldValue::ToDateTime(const QVariant &aValue)
{
    if (!aValue.isValid() || aValue.isNull())
        return QDateTime();
    const QDateTime naive = NaiveOf(aValue);
    // The reverse of NaiveOf: the same clock reading, now as local time, so 14:00 stored is 14:00
    // for the caller.
    return QDateTime(naive.date(), naive.time());
}

// Does the relabelling of ToDateTime for date-times only. Other values, NULL included, pass
// through unchanged, and nothing is raised.
QVariant TFieldValue::External(const QVariant &aValue)
{
    if (aValue.typeId() != QMetaType::QDateTime)
        return aValue;
    const QDateTime naive = aValue.toDateTime();
    return QDateTime(naive.date(), naive.time());
}
