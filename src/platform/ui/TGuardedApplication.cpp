/*
 * Passes event delivery through RunGuarded; an event whose handler throws is reported as not
 * handled.
 */
#include "platform/ui/TGuardedApplication.h"

#include "platform/ui/GuardedHandlers.h"

TGuardedApplication::TGuardedApplication(int &aArgc, char **aArgv)
    : QApplication(aArgc, aArgv)
{
}

bool TGuardedApplication::notify(QObject *aReceiver, QEvent *aEvent)
{
    bool handled = false;
    RunGuarded([&] { handled = QApplication::notify(aReceiver, aEvent); });
    return handled;
}
