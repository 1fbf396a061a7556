#include "platform/ui/FormDesign.h"

#include <QMenu>
#include <QWidget>

void UsePixelFontSizes(const QList<QWidget *> &aWidgets)
{
    for (QWidget *widget : aWidgets) {
        QFont font = widget->font();
        font.setPixelSize(font.pointSize());
        widget->setFont(font);
    }
}

void UsePixelFontSizesBelow(const QWidget *aRoot)
{
    QList<QWidget *> designed;
    const QList<QWidget *> widgets = aRoot->findChildren<QWidget *>();
    for (QWidget *widget : widgets)
        if (widget->testAttribute(Qt::WA_SetFont) && widget->font().pointSize() > 0)
            designed.append(widget);
    UsePixelFontSizes(designed);
}

QMenu *AddPopupMenu(QWidget *aParent, const QString &aName, const QList<QAction *> &aActions,
                    const QList<QWidget *> &aOwners)
{
    auto *menu = new QMenu(aParent);
    menu->setObjectName(aName);
    menu->addActions(aActions);
    for (QWidget *owner : aOwners) {
        owner->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(owner, &QWidget::customContextMenuRequested, aParent,
                         [menu, owner](const QPoint &aPos) { menu->popup(owner->mapToGlobal(aPos)); });
    }
    return menu;
}
