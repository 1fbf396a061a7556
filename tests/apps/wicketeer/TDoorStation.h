#pragma once

#include "tests/support/TProgramStation.h"

#include <QString>

// A door station of the tests: the local club server with the demo club in tenant
// "club42", this process named Wicketeer with scripted prompts, a settings file bound to
// that club, and the program's objects made the way the program block makes them. The data
// folder stays when the station goes.
class TDoorStation : public TProgramStation
{
public:
    TDoorStation();

    // The settings file of a station bound to the demo club; the values in memory go back
    // to their start state, so that start-up reads them from the file.
    void WriteSettings(const QString &aDBName = QStringLiteral("club42.sdb"), int aDoorID = 1,
                       const QString &aInputMask = QString(), const QString &aBaseURL = QString());
    // Before each test of a window: the demo club seeded again, a fresh data folder with a
    // bound settings file, the program's objects, and no prompt, request or fault left.
    void StartTest();

    // How many rows of ticket aBilletNo of the demo's fund raising the server holds, sold and
    // entered at door 1.
    int SoldAtDoor1(int aBilletNo);

    // Makes the server answer SetEntry with aCode for aBilletNo; other numbers as before.
    void AnswerSetEntry(int aBilletNo, int aCode);
};
