#include "core/clubdata/TClubClock.h"

QDateTime TClubClock::NowToTheSecond()
{
    const QDateTime now = QDateTime::currentDateTime();
    return now.addMSecs(-now.time().msec());
}

QTime TClubClock::TimeOfDayToTheSecond()
{
    const QTime now = QTime::currentTime();
    return QTime(now.hour(), now.minute(), now.second());
}
