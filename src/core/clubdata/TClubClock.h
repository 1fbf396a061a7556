#pragma once

#include <QDateTime>
#include <QTime>
#include <functional>

class QString;

// This station's clock. The moments the club data module writes itself (time stamps, sale
// and entry times) carry whole seconds, as the club's tables keep them. A station's clock
// may differ from the club server's: nothing that judges what the server did compares
// with it (see TZIDovaro::ServerNow). Tests give the station another clock through
// SetSource, without changing the machine's.
class TClubClock
{
public:
    using TSource = std::function<QDateTime()>;

    static QDateTime Now();
    static QDateTime ToTheSecond(const QDateTime &aMoment);
    static QDateTime NowToTheSecond();
    static QTime TimeOfDayToTheSecond();

    // An empty source gives the machine's clock back.
    static void SetSource(TSource aSource);

    // A date that an operation takes must be a real one: an invalid date would reach the
    // server as NULL, or as an empty bound of a query. Raises EConvertError naming
    // aOperation; the operations call it before they send anything.
    static void RequireValid(const QDateTime &aDate, const QString &aOperation);
    static void RequireValid(const QDate &aDate, const QString &aOperation);
};
