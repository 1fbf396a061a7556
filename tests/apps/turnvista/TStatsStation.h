#pragma once

#include "tests/support/TProgramStation.h"

// A statistics station of the tests: the local club server with the demo club in tenant
// "club42", this process named Turnvista (light build) with scripted prompts, a settings
// file bound to that club and its current fund raising, and the program's objects made in
// the program block's order.
class TStatsStation : public TProgramStation
{
public:
    TStatsStation();

    // Makes exactly aCount tickets of the fund raising admitted (at door 1).
    void Admit(const QString &aFundRaising, int aCount) const;
};
