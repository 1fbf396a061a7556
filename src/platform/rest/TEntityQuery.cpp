/*
 * Builds the text pieces of filters and entity addresses. Equals and KeyLiteral both go through
 * Literal, which picks the form by the variant's type and passes text to QuoteText. Nothing is
 * percent-encoded here; that is left to the code that builds the address.
 */
#include "platform/rest/TEntityQuery.h"

#include <QDateTime>

QString TEntityQuery::QuoteText(const QString &aText)
{
    QString Doubled = aText;
    // The text l'eau becomes 'l''eau'.
    Doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + Doubled + QLatin1Char('\'');
}

QString TEntityQuery::Literal(const QVariant &aValue)
{
    // A null string passes this test and ends as the empty literal ''; an invalid variant or
    // another null gives null.
    if (!aValue.isValid() || (aValue.isNull() && aValue.typeId() != QMetaType::QString))
        return QStringLiteral("null");
    switch (aValue.typeId()) {
    case QMetaType::Bool:
        return aValue.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return aValue.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits let a finite double be read back unchanged, at the price of 0.1
        // being written as 0.10000000000000001.
        return QString::number(aValue.toDouble(), 'g', 17);
    case QMetaType::QDateTime:
        return QuoteText(aValue.toDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")));
    case QMetaType::QDate:
        return QuoteText(aValue.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    default:
        return QuoteText(aValue.toString());
    }
}

QString TEntityQuery::Equals(const QString &aProperty, const QVariant &aValue)
{
    // Only the value is quoted: aProperty goes in as it is and must be a plain property name.
    return aProperty + QStringLiteral(" eq ") + Literal(aValue);
}

TQueryItems TEntityQuery::Items(const QString &aFilter, const QString &aOrderBy)
{
    TQueryItems Items;
    if (!aFilter.isEmpty())
        Items.append({QStringLiteral("$filter"), aFilter});
    if (!aOrderBy.isEmpty())
        Items.append({QStringLiteral("$orderby"), aOrderBy});
    return Items;
}

QString TEntityQuery::KeyLiteral(const QVariant &aKey)
{
    return Literal(aKey);
}
