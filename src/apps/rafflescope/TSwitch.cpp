/*
 * Draws a checkable button as a sliding switch. QAbstractButton keeps the checked state and turns
 * it over; painting only reads that state, with the enabled state and the palette.
 */
#include "apps/rafflescope/TSwitch.h"

#include <QPainter>

TSwitch::TSwitch(QWidget *aParent)
    : QAbstractButton(aParent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void TSwitch::paintEvent(QPaintEvent *aEvent)
{
    Q_UNUSED(aEvent)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The one pixel inset leaves room for the outline, which is drawn centred on the track's edge.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    const QColor on = palette().color(QPalette::Highlight);
    painter.setPen(QPen(isChecked() ? on.darker(120) : QColor(0x9a, 0x9a, 0x9a), 1));
    painter.setBrush(isChecked() ? on : QColor(0xd8, 0xd8, 0xd8));
    painter.drawRoundedRect(track, radius, radius);

    const qreal margin = 3;
    const qreal diameter = track.height() - 2 * margin;
    // At 78 by 32 the track runs from 1 to 77 and the thumb is 24 wide: x is 4 when off and 50
    // when on.
    const qreal x = isChecked() ? track.right() - margin - diameter : track.left() + margin;
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    painter.setBrush(isEnabled() ? Qt::white : QColor(0xee, 0xee, 0xee));
    painter.drawEllipse(QRectF(x, track.top() + margin, diameter, diameter));
}
