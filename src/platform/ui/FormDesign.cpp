/*
 * Fits a window's fonts to its drawn sizes, hands the keyboard back after a dialog and attaches
 * pop-up menus. These are separate helpers that keep no state; the two size converters are linked,
 * one choosing the widgets and the other changing them.
 */
#include "platform/ui/FormDesign.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QWidget>

void UsePixelFontSizes(const QList<QWidget *> &aWidgets)
{
    for (QWidget *widget : aWidgets) {
        QFont font = widget->font();
        // Needs a font sized in points, since pointSize() is -1 for one sized in pixels.
        font.setPixelSize(font.pointSize());
        widget->setFont(font);
    }
}

void UsePixelFontSizesBelow(const QWidget *aRoot)
{
    QList<QWidget *> designed;
    const QList<QWidget *> widgets = aRoot->findChildren<QWidget *>();
    // A widget that merely inherits its font lacks WA_SetFont and is left out.
    for (QWidget *widget : widgets)
        if (widget->testAttribute(Qt::WA_SetFont) && widget->font().pointSize() > 0)
            designed.append(widget);
    UsePixelFontSizes(designed);
}

QFont FontToFit(const QFont &aFont, const QString &aText, const QSize &aRoom, int aSmallestPixelSize)
{
    QFont font = aFont;
    // From 20 down to 12, sizes 20 to 13 are measured and 12 is returned unmeasured. The huge
    // height leaves wrapping unbounded; a single word wider than the room shows up in the width.
    while (font.pixelSize() > aSmallestPixelSize) {
        const QRect needed = QFontMetrics(font).boundingRect(
            QRect(QPoint(0, 0), QSize(aRoom.width(), 1 << 20)), Qt::TextWordWrap, aText);
        if (needed.width() <= aRoom.width() && needed.height() <= aRoom.height())
            break;
        font.setPixelSize(font.pixelSize() - 1);
    }
    return font;
}

void TakeBackKeyboard(QWidget &aWindow, QWidget *aField)
{
    if (!aWindow.isVisible() || QApplication::activeModalWidget() != nullptr ||
        QApplication::activePopupWidget() != nullptr)
        return;
    if (!aWindow.isActiveWindow())
        aWindow.activateWindow();
    if (aField != nullptr && aField->isVisible() && aField->isEnabled())
        aField->setFocus();
}

QMenu *AddPopupMenu(QWidget *aParent, const QString &aName, const QList<QAction *> &aActions,
                    const QList<QWidget *> &aOwners)
{
    auto *menu = new QMenu(aParent);
    menu->setObjectName(aName);
    menu->addActions(aActions);
    for (QWidget *owner : aOwners) {
        owner->setContextMenuPolicy(Qt::CustomContextMenu);
        // With aParent as context, the connection ends with the menu's parent.
        QObject::connect(owner, &QWidget::customContextMenuRequested, aParent,
                         [menu, owner](const QPoint &aPos) { menu->popup(owner->mapToGlobal(aPos)); });
    }
    return menu;
}
