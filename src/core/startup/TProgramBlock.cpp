#include "core/startup/TProgramBlock.h"

#include "core/startup/TProgramObjects.h"
#include "core/startup/uMainServices.h"
#include "platform/ui/GuardedHandlers.h"
#include "platform/ui/TGuardedApplication.h"
#include "platform/ui/TQtTranslation.h"

int TProgramBlock::Run(int &aArgc, char **aArgv, const TProgramDescription &aProgram)
{
    TGuardedApplication application(aArgc, aArgv);
    QCoreApplication::setApplicationName(aProgram.ApplicationName);
    // Before any window or message box: their standard buttons are read when made.
    TQtTranslation::Install();
    SetBuildProfile(aProgram.Profile);
    uMainServices::ClearTerminationRequest();

    // Declared after the application, so freed before it.
    TProgramObjects objects;
    const int code = RunGuardedCreation([&] {
        objects.CreateModules();
        objects.CreateMainWindow(aProgram.CreateMainWindow);
    });
    if (code != 0)
        return code;
    if (uMainServices::TerminationRequested())
        return 0;
    objects.MainWindow()->show();
    return application.exec();
}
