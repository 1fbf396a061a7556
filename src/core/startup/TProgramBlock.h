#pragma once

#include "core/settings/BuildProfile.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

// What tells one program from the others in the program block.
struct TProgramDescription
{
    QString ApplicationName; // names the data folder and the settings file
    TBuildProfile Profile = TBuildProfile::Full;
    // Makes the main window, whose creation handler binds the process to its club; it
    // also sets the window's program-wide variable.
    std::function<std::unique_ptr<QWidget>()> CreateMainWindow;
};

// The program block of the three programs: the application object, then the five
// program-wide objects made in this order, each reachable through its variable: the
// translation data module (DMLang), the management-server client (QVMngt), the club-server
// client (ZIDovaro), the club data module (Cohortdesk) and the main window. An error while
// they are made is shown and ends the process with exit code 217; a creation that ended
// the program (first run answered No) ends it with 0; otherwise the main window is shown
// and the event loop runs until it closes. Everything is freed, main window first, when
// the process ends. Qt's own texts (standard dialog buttons) are French from the start.
class TProgramBlock
{
public:
    static int Run(int &aArgc, char **aArgv, const TProgramDescription &aProgram);
};
