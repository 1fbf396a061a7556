#pragma once

#include <QApplication>

// The programs' application object: an error that escapes an event handler not wrapped in
// Guarded() is still shown in the error display instead of ending the program.
class TGuardedApplication : public QApplication
{
    Q_OBJECT

public:
    TGuardedApplication(int &aArgc, char **aArgv);

    bool notify(QObject *aReceiver, QEvent *aEvent) override;
};
