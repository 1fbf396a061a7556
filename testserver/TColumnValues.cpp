#include "testserver/TColumnValues.h"

#include <QDateTime>

QString TColumnValues::FormatDateTime(const QDateTime &aValue)
{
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
    case QMetaType::Bool:
        if (aType == TEntityType::Text)
            return aValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return aValue.toBool() ? 1 : 0;
    default:
        break;
    }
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
        const qlonglong n = aValue.toLongLong(&ok);
        return ok ? QVariant(int(n)) : QVariant();
    }
    case TEntityType::Double: {
        const double d = aValue.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case TEntityType::Boolean: {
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
