#pragma once

#include <QAction>
#include <QObject>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QtGlobal>

// A control of a window by its object name; the test ends at once without it, as a missing
// control means the window's design and the test have parted.
template <typename T> T *FindControl(const QObject &aWindow, const QString &aName)
{
    T *found = aWindow.findChild<T *>(aName);
    if (found == nullptr)
        qFatal("no control %s", qPrintable(aName));
    return found;
}

// A command of a window as its user gives it: the action (a menu item) of that name triggered,
// or else the control of that name clicked.
inline void GiveCommand(const QWidget &aWindow, const QString &aName)
{
    if (auto *action = aWindow.findChild<QAction *>(aName))
        action->trigger();
    else
        QTest::mouseClick(FindControl<QWidget>(aWindow, aName), Qt::LeftButton);
}
