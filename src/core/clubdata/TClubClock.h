#pragma once

#include <QDateTime>
#include <QTime>

class QString;

// The moments the club data module writes itself (time stamps, sale and entry times) carry
// whole seconds, as the club's tables keep them.
class TClubClock
{
public:
    static QDateTime ToTheSecond(const QDateTime &aMoment);
    static QDateTime NowToTheSecond();
    static QTime TimeOfDayToTheSecond();
    // A date that an operation takes must be a real one: an invalid date would reach the
    // server as NULL, or as an empty bound of a query. Raises EConvertError naming
    // aOperation; the operations call it before they send anything.
    static void RequireValid(const QDateTime &aDate, const QString &aOperation);
    static void RequireValid(const QDate &aDate, const QString &aOperation);
};
