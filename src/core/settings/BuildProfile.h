#pragma once

// The door program carries the full build of the core; the statistics and draw
// programs carry an older, lighter one. Each program sets its profile once at
// start-up; what differs between the two (login operation, door-only columns,
// a few column lengths) reads it here.
enum class TBuildProfile
{
    Full, // Wicketeer
    Lite  // Turnvista, Rafflescope
};

TBuildProfile BuildProfile();
void SetBuildProfile(TBuildProfile aProfile);
bool IsFullBuild();
