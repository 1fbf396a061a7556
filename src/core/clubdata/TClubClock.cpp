/*
 * Tells the time from one replaceable source shared by the whole program; the whole-second
 * variants build on Now.
 */
#include "core/clubdata/TClubClock.h"

#include "platform/Exception.h"

using namespace Qt::StringLiterals;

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
    // Cuts rather than rounds: 17:10:05.738 becomes 17:10:05.000.
    return aMoment.addMSecs(-aMoment.time().msec());
}

QDateTime TClubClock::NowToTheSecond()
{
    return ToTheSecond(Now());
}

QTime TClubClock::TimeOfDayToTheSecond()
{
    // One reading serves all three parts, which could otherwise straddle a change of minute.
    const QTime now = Now().time();
    return QTime(now.hour(), now.minute(), now.second());
}

void TClubClock::SetSource(TSource aSource)
{
    Source() = std::move(aSource);
}

void TClubClock::RequireValid(const QDateTime &aDate, const QString &aOperation)
{
    // A real day with an invalid time is refused too, by passing on a null date.
    RequireValid(aDate.isValid() ? aDate.date() : QDate(), aOperation);
}

void TClubClock::RequireValid(const QDate &aDate, const QString &aOperation)
{
    if (!aDate.isValid())
        throw EConvertError(aOperation +
                            u" : la date donnée n'est pas une date valide. Rien n'a été envoyé."_s);
}
