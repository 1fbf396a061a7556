#pragma once

#include "tests/support/TProgramStation.h"

// A draw station of the tests: the local club server with the demo club in tenant
// "club42", this process named Rafflescope (light build) with scripted prompts, a settings
// file bound to that club, and the program's objects made in the program block's order.
class TDrawStation : public TProgramStation
{
public:
    TDrawStation();

    // Before a test of the draw window: a settings file bound to the demo club's current fund
    // raising, the program's objects, and the draw restrictions as at a program's start.
    void StartTest();

    // The winner of a prize of the club database (an invalid value when it has none).
    QVariant Winner(int aPrizeNo) const;
    void SetWinner(int aPrizeNo, const QVariant &aBilletNo) const;
};
