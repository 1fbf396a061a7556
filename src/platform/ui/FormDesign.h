#pragma once

#include <QFont>
#include <QList>
#include <QSize>
#include <QString>

class QAction;
class QMenu;
class QWidget;

// The windows were drawn with font sizes in device-independent pixels: each widget's
// font point size becomes its pixel size.
void UsePixelFontSizes(const QList<QWidget *> &aWidgets);
// The same for every widget below aRoot whose font the design sets.
void UsePixelFontSizesBelow(const QWidget *aRoot);

// aFont, or a smaller size of it down to aSmallestPixelSize, whichever is the largest in which
// aText, wrapped at its words, fits aRoom; aSmallestPixelSize when none does. aFont has a
// pixel size.
QFont FontToFit(const QFont &aFont, const QString &aText, const QSize &aRoom, int aSmallestPixelSize);

// After a command, a dialog or a message of aWindow, whatever its outcome: aWindow is made
// active again (some window managers, and the offscreen platform, leave no window active
// once a dialog is gone, and keys typed then reach nobody) and aField, when it can take them,
// gets the keys. Nothing happens while a dialog or a pop-up menu is open.
void TakeBackKeyboard(QWidget &aWindow, QWidget *aField);

// A pop-up menu of aParent named aName with aActions, shown where any of aOwners is
// right-clicked.
QMenu *AddPopupMenu(QWidget *aParent, const QString &aName, const QList<QAction *> &aActions,
                    const QList<QWidget *> &aOwners);
