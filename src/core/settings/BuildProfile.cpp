/*
 * Holds the build profile of the process, which is Full until SetBuildProfile changes it.
 */
#include "core/settings/BuildProfile.h"

namespace {
TBuildProfile FProfile = TBuildProfile::Full;
}

TBuildProfile BuildProfile()
{
    return FProfile;
}

void SetBuildProfile(TBuildProfile aProfile)
{
    FProfile = aProfile;
}

bool IsFullBuild()
{
    return FProfile == TBuildProfile::Full;
}
