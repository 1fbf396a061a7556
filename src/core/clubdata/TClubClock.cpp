#include "core/clubdata/TClubClock.h"

QDateTime TClubClock::ToTheSecond(const QDateTime &aMoment)
{
    return aMoment.addMSecs(-aMoment.time().msec());
}

QDateTime TClubClock::NowToTheSecond()
{
    return ToTheSecond(QDateTime::currentDateTime());
}

QTime TClubClock::TimeOfDayToTheSecond()
{
    const QTime now = QTime::currentTime();
    return QTime(now.hour(), now.minute(), now.second());
}
