/*
 * Paints a turning ring of fading spokes. Showing the widget starts a timer, each tick advances
 * the step and asks for a repaint, and hiding stops it, so a hidden indicator costs no ticks.
 */
#include "platform/ui/TActivityIndicator.h"

#include <QPainter>

TActivityIndicator::TActivityIndicator(QWidget *aParent)
    : QWidget(aParent)
{
    // Clicks pass through to whatever lies beneath the indicator.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Twelve steps of 80 ms make one turn in 960 ms.
    FTimer.setInterval(80);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        FStep = (FStep + 1) % SpokeCount;
        update();
    });
}

void TActivityIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    if (side <= 0)
        return;
    painter.translate(width() / 2.0, height() / 2.0);
    QPen pen(palette().color(QPalette::WindowText), qMax(1.5, side / 12.0), Qt::SolidLine, Qt::RoundCap);
    for (int spoke = 0; spoke < SpokeCount; ++spoke) {
        // The spoke at the current step is darkest; the ones behind it fade out.
        const int age = (FStep - spoke + SpokeCount) % SpokeCount;
        QColor color = pen.color();
        // Age 0 is opaque, age 3 gives 0.7875, and age 11 still keeps about 0.22.
        color.setAlphaF(1.0 - qreal(age) / SpokeCount * 0.85);
        QPen spokePen = pen;
        spokePen.setColor(color);
        painter.setPen(spokePen);
        painter.save();
        painter.rotate(360.0 * spoke / SpokeCount);
        painter.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.42));
        painter.restore();
    }
}

void TActivityIndicator::showEvent(QShowEvent *aEvent)
{
    QWidget::showEvent(aEvent);
    FTimer.start();
}

void TActivityIndicator::hideEvent(QHideEvent *aEvent)
{
    QWidget::hideEvent(aEvent);
    FTimer.stop();
}
