/*
 * Writes and reads times of day through fixed patterns, so that what Format writes Parse reads
 * back to the minute, the seconds being dropped.
 */
#include "apps/turnvista/TTimeOfDay.h"

#include "platform/Exception.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

const QString TTimeOfDay::AcceptedCharacters = u"0123456789:"_s;

QString TTimeOfDay::Format(const QTime &aTime)
{
    return aTime.toString(u"HH:mm"_s);
}

QTime TTimeOfDay::Parse(const QString &aText)
{
    static const QRegularExpression pattern(u"^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"_s);
    const QRegularExpressionMatch match = pattern.match(aText);
    QTime time;
    if (match.hasMatch()) {
        const int seconds = match.hasCaptured(3) ? match.captured(3).toInt() : 0;
        time = QTime(match.captured(1).toInt(), match.captured(2).toInt(), seconds);
    }
    // "25:00" fits the pattern but gives an invalid QTime, so it raises just like text that never
    // matched.
    if (!time.isValid())
        throw EConvertError(u"'%1' n'est pas une heure valide"_s.arg(aText));
    return time;
}
