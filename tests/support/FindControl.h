#pragma once

#include <QObject>
#include <QString>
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
