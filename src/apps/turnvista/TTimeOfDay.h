#pragma once

#include <QString>
#include <QTime>

// Times of day as the statistics window writes and reads them. Fixed patterns, not the
// locale's short time: some French locales write "17 h 30" and could not read "17:00" back,
// and readers of the samples' TimeFrame expect hours and minutes with a colon.
class TTimeOfDay
{
public:
    // "HH:mm", the form of TimeFrame and of the last sample's time.
    static QString Format(const QTime &aTime);
    // "H:mm" or "H:mm:ss" (one or two hour digits); anything else raises EConvertError.
    static QTime Parse(const QString &aText);
    // The characters the start and stop edits accept.
    static const QString AcceptedCharacters;
};
