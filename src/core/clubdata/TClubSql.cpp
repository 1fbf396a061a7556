/*
 * Builds SQL text by filling the markers of a template with values turned into literals. Expand
 * walks the template once and picks the conversion each marker calls for: Q makes quoted text,
 * Decimal and Real make bare numbers. Every problem goes through Fail, which throws with the whole
 * template in the message, so a caller gets either the complete text or an exception, never a
 * partial statement.
 */
#include "core/clubdata/TClubSql.h"

#include <QtNumeric>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void Fail(const QString &aWhat, const QString &aTemplate)
{
    throw std::logic_error(QString(aWhat + u" : "_s + aTemplate).toStdString());
}

QString Decimal(const QVariant &aValue, const QString &aTemplate)
{
    bool ok = false;
    const qlonglong value = aValue.toLongLong(&ok);
    // QVariant would also parse text such as "12" as a number, so a text argument is refused by
    // its type.
    if (!ok || aValue.typeId() == QMetaType::QString)
        Fail(u"Valeur non entière pour un marqueur décimal"_s, aTemplate);
    return QString::number(value);
}

// Prices: the general decimal form with up to 15 significant digits and a period, whatever
// the user's locale (QString::number never uses the locale).
QString Real(const QVariant &aValue, const QString &aTemplate)
{
    bool ok = false;
    const double value = aValue.toDouble(&ok);
    // NaN and infinity convert without error but have no plain SQL numeric literal.
    if (!ok || aValue.typeId() == QMetaType::QString || !qIsFinite(value))
        Fail(u"Valeur non numérique pour un marqueur réel"_s, aTemplate);
    return QString::number(value, 'g', 15);
}

} // namespace

QString TClubSql::Q(const QString &aValue)
{
    QString quoted = aValue;
    // O'Neil becomes 'O''Neil'; with a single quote left inside, the literal would end after the
    // O.
    quoted.replace(u'\'', u"''"_s);
    return u'\'' + quoted + u'\'';
}

QString TClubSql::Expand(const QString &aTemplate, const QVariantList &aArgs)
{
    QString text;
    text.reserve(aTemplate.size() + 64);
    qsizetype next = 0;
    qsizetype pos = 0;
    while (pos < aTemplate.size()) {
        const qsizetype open = aTemplate.indexOf(u'{', pos);
        if (open < 0) {
            text += QStringView(aTemplate).mid(pos);
            break;
        }
        text += QStringView(aTemplate).mid(pos, open - pos);
        const qsizetype close = aTemplate.indexOf(u'}', open);
        if (close < 0)
            Fail(u"Marqueur non fermé"_s, aTemplate);
        const QStringView marker = QStringView(aTemplate).mid(open + 1, close - open - 1);
        if (next >= aArgs.size())
            Fail(u"Argument manquant"_s, aTemplate);
        // Every marker consumes one argument, so a value used twice must be passed twice.
        const QVariant &arg = aArgs.at(next++);
        if (marker == u"q")
            text += Q(arg.toString());
        else if (marker == u"n")
            text += Decimal(arg, aTemplate);
        else if (marker == u"qn")
            text += Q(Decimal(arg, aTemplate));
        else if (marker == u"p")
            text += Real(arg, aTemplate);
        else if (marker == u"s")
            text += arg.toString();
        else
            Fail(u"Marqueur inconnu"_s, aTemplate);
        pos = close + 1;
    }
    return text;
}
