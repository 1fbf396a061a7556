#pragma once

#include <QDateTime>
#include <QTime>

// The moments the club data module writes itself (time stamps, sale and entry times) carry
// whole seconds, as the club's tables keep them.
class TClubClock
{
public:
    static QDateTime ToTheSecond(const QDateTime &aMoment);
    static QDateTime NowToTheSecond();
    static QTime TimeOfDayToTheSecond();
};
