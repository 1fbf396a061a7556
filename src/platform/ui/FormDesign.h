#pragma once

#include <QList>
#include <QString>

class QAction;
class QMenu;
class QWidget;

// The windows were drawn with font sizes in device-independent pixels: each widget's
// font point size becomes its pixel size.
void UsePixelFontSizes(const QList<QWidget *> &aWidgets);
// The same for every widget below aRoot whose font the design sets.
void UsePixelFontSizesBelow(const QWidget *aRoot);

// A pop-up menu of aParent named aName with aActions, shown where any of aOwners is
// right-clicked.
QMenu *AddPopupMenu(QWidget *aParent, const QString &aName, const QList<QAction *> &aActions,
                    const QList<QWidget *> &aOwners);
