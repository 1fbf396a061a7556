/*
 * Shortens the build's four version numbers to three parts; Text passes the build's constants to
 * Format, which takes its numbers as arguments.
 */
#include "platform/version/TVersion.h"

#include "BrenmoorVersion.h"

QString TVersion::Text()
{
    return Format(BRENMOOR_VERSION_MAJOR, BRENMOOR_VERSION_MINOR, BRENMOOR_VERSION_PATCH,
                  BRENMOOR_VERSION_TWEAK);
}

QString TVersion::Format(int aMajor, int aMinor, int aPatch, int aTweak)
{
    Q_UNUSED(aPatch) // the third part is not shown
    return QStringLiteral("%1.%2.%3").arg(aMajor).arg(aMinor).arg(aTweak);
}
