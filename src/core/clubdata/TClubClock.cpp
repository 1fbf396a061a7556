#include "core/clubdata/TClubClock.h"

namespace {

TClubClock::TSource &Source()
{
    static TClubClock::TSource Clock;
    return Clock;
}

} // namespace

QDateTime TClubClock::Now()
{
    return Source() ? Source()() : QDateTime::currentDateTime();
}

QDateTime TClubClock::ToTheSecond(const QDateTime &aMoment)
{
    return aMoment.addMSecs(-aMoment.time().msec());
}

QDateTime TClubClock::NowToTheSecond()
{
    return ToTheSecond(Now());
}

QTime TClubClock::TimeOfDayToTheSecond()
{
    const QTime now = Now().time();
    return QTime(now.hour(), now.minute(), now.second());
}

void TClubClock::SetSource(TSource aSource)
{
    Source() = std::move(aSource);
}
