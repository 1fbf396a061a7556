/*
 * Converts values between the forms that clients and queries use and those kept in SQLite.
 * ToStored prepares a value for binding, and FromStored reads it back by column type.
 * ParseDateTime accepts many spellings while FormatDateTime writes the stored form, so a date that
 * parses is uniform once stored. DatasetDateTime is a separate read path that tries the stored
 * form first and the general parser second.
 */
#include "testserver/TColumnValues.h"

#include <QDateTime>
#include <algorithm>

namespace {

// The digits of aText from aFrom, aCount of them; -1 when one is not a digit.
int Digits(QStringView aText, qsizetype aFrom, int aCount)
{
    // The range must lie inside the text, which StoredForm ensures by testing the size first.
    // Digits never give a negative number, so -1 is free to mean failure.
    int value = 0;
    for (qsizetype i = aFrom; i < aFrom + aCount; ++i) {
        const char16_t c = aText[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// "YYYY-MM-DDTHH:NN:SS" or "YYYY-MM-DDTHH:NN:SS.ZZZ", as FormatDateTime writes them.
QDateTime StoredForm(QStringView aText)
{
    if ((aText.size() != 19 && aText.size() != 23) || aText[4] != u'-' || aText[7] != u'-' ||
        aText[10] != u'T' || aText[13] != u':' || aText[16] != u':' ||
        (aText.size() == 23 && aText[19] != u'.'))
        return {};
    const int year = Digits(aText, 0, 4), month = Digits(aText, 5, 2), day = Digits(aText, 8, 2);
    const int hour = Digits(aText, 11, 2), minute = Digits(aText, 14, 2), second = Digits(aText, 17, 2);
    const int msec = aText.size() == 23 ? Digits(aText, 20, 3) : 0;
    // One test of the smallest part catches a -1 from any of them.
    if (std::min({year, month, day, hour, minute, second, msec}) < 0)
        return {};
    // Digits alone do not make a date: 2024-02-30 gets this far and is refused by isValid.
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msec);
    return date.isValid() && time.isValid() ? QDateTime(date, time, Qt::UTC) : QDateTime();
}

} // namespace

QString TColumnValues::FormatDateTime(const QDateTime &aValue)
{
    // Milliseconds are written when they are not zero, giving the two lengths StoredForm accepts,
    // 19 and 23 characters.
    const QTime t = aValue.time();
    return aValue.toString(t.msec() ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")
                                    : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString TColumnValues::Now()
{
    const QDateTime now = QDateTime::currentDateTime();
    return FormatDateTime(
        QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second())));
}

QDateTime TColumnValues::ParseDateTime(const QString &aText)
{
    const QString s = aText.trimmed();
    // A format has to match the whole text, so a date alone fails all of these and reaches the
    // next loop.
    for (const QString &format :
         {QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"), QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
          QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
          QStringLiteral("yyyy-MM-ddTHH:mm"), QStringLiteral("yyyyMMddTHHmmss"),
          QStringLiteral("yyyyMMddTHHmmsszzz")}) {
        const QDateTime d = QDateTime::fromString(s, format);
        if (d.isValid())
            return d;
    }
    for (const QString &format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyyMMdd")}) {
        const QDate d = QDate::fromString(s, format);
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
    }
    // A time alone gets the date 1899-12-30, the same one ToStored gives a QTime, so 14:30 is
    // stored as 1899-12-30T14:30:00 either way.
    for (const QString &format :
         {QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm:ss.zzz"), QStringLiteral("HH:mm")}) {
        const QTime t = QTime::fromString(s, format);
        if (t.isValid())
            return QDateTime(QDate(1899, 12, 30), t);
    }
    return {};
}

QVariant TColumnValues::ToStored(TEntityType aType, const QVariant &aValue)
{
    if (aValue.isNull() || !aValue.isValid())
        return {};
    switch (aValue.typeId()) {
    case QMetaType::QDateTime:
        return FormatDateTime(aValue.toDateTime());
    case QMetaType::QDate:
        return aValue.toDate().toString(QStringLiteral("yyyy-MM-ddT00:00:00"));
    case QMetaType::QTime:
        return FormatDateTime(QDateTime(QDate(1899, 12, 30), aValue.toTime()));
    // The column type decides here, not the value: true becomes "True" in a text column and 1
    // elsewhere.
    case QMetaType::Bool:
        if (aType == TEntityType::Text)
            return aValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return aValue.toBool() ? 1 : 0;
    default:
        break;
    }
    // Text that parses is rewritten, so "2024-03-05 08:15:00" becomes "2024-03-05T08:15:00". Text
    // that does not parse is kept as it came, and FromStored later reads it as NULL.
    if (aType == TEntityType::DateTime && aValue.typeId() == QMetaType::QString) {
        const QDateTime d = ParseDateTime(aValue.toString());
        return d.isValid() ? QVariant(FormatDateTime(d)) : aValue;
    }
    return aValue;
}

QVariant TColumnValues::FromStored(TEntityType aType, const QVariant &aValue)
{
    if (aValue.isNull() || !aValue.isValid())
        return {};
    bool ok = false;
    switch (aType) {
    case TEntityType::Integer: {
        // A failed conversion returns 0, so ok is needed to keep "abc" from reading as a real
        // zero.
        const qlonglong n = aValue.toLongLong(&ok);
        return ok ? QVariant(int(n)) : QVariant();
    }
    case TEntityType::Double: {
        const double d = aValue.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case TEntityType::Boolean: {
        // Covers the words and the numbers ToStored writes, and -1 as well; any other text reads
        // as false, not NULL.
        const QString s = aValue.toString().trimmed().toLower();
        return QVariant(s == QLatin1String("true") || s == QLatin1String("1") || s == QLatin1String("-1"));
    }
    case TEntityType::DateTime: {
        const QDateTime d = ParseDateTime(aValue.toString());
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case TEntityType::Blob:
        return aValue.toByteArray();
    case TEntityType::Text:
        return aValue.toString();
    }
    return aValue;
}

QVariant TColumnValues::DatasetDateTime(const QVariant &aValue)
{
    if (aValue.isNull() || !aValue.isValid())
        return {};
    const QString text = aValue.toString();
    QDateTime value = StoredForm(text);
    if (!value.isValid()) {
        const QDateTime other = ParseDateTime(text);
        if (!other.isValid())
            return {};
        // Relabels the local result as UTC without converting it, so 10:00 stays 10:00 whatever
        // the machine's time zone.
        value = QDateTime(other.date(), other.time(), Qt::UTC);
    }
    return value;
}
