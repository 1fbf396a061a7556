/*
 * Paints the whole widget in one stored colour; a new colour appears with the repaint that SetFill
 * schedules.
 */
#include "apps/rafflescope/TColourRectangle.h"

#include <QPainter>

TColourRectangle::TColourRectangle(QWidget *aParent)
    : QWidget(aParent)
{
}

void TColourRectangle::SetFill(const QColor &aColour)
{
    if (aColour == FFill)
        return;
    FFill = aColour;
    update();
}

void TColourRectangle::paintEvent(QPaintEvent *aEvent)
{
    Q_UNUSED(aEvent)
    QPainter painter(this);
    painter.fillRect(rect(), FFill);
}
