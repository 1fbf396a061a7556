#include "core/clubdata/TClubClock.h"

#include "platform/Exception.h"

using namespace Qt::StringLiterals;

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

void TClubClock::RequireValid(const QDateTime &aDate, const QString &aOperation)
{
    RequireValid(aDate.isValid() ? aDate.date() : QDate(), aOperation);
}

void TClubClock::RequireValid(const QDate &aDate, const QString &aOperation)
{
    if (!aDate.isValid())
        throw EConvertError(aOperation +
                            u" : la date donnée n'est pas une date valide. Rien n'a été envoyé."_s);
}
