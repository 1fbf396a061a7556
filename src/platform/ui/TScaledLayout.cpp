/*
 * Keeps a design rectangle and font per tracked widget in FDesigns and computes the live ones from
 * them each time, so rounding does not add up over resizes. Resizing, showing or a new design size
 * runs Rescale at once, while added children wait for a timer. Rescale gathers the widgets, tracks
 * the new ones, then applies the scale. Font changes made by other code come back through the
 * event filter and update the design.
 */
#include "platform/ui/TScaledLayout.h"

#include <QChildEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLayout>
#include <QScopedValueRollback>
#include <QTimer>

namespace {

// Widgets whose children sit at fixed positions that the scaled layout may own.
bool IsPlainContainer(const QWidget *aWidget)
{
    // The exact class counts: a QLabel is a QFrame too, but has its own meta object, so its inner
    // children are left alone.
    const QMetaObject *meta = aWidget->metaObject();
    return aWidget->layout() == nullptr &&
           (meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject ||
            meta == &QGroupBox::staticMetaObject);
}

bool SameSize(const QFont &aLeft, const QFont &aRight)
{
    // A font set in points has pixelSize -1, so a pixel font never equals a point font here.
    if (aLeft.pixelSize() > 0 || aRight.pixelSize() > 0)
        return aLeft.pixelSize() == aRight.pixelSize();
    return qFuzzyCompare(aLeft.pointSizeF(), aRight.pointSizeF());
}

} // namespace

TScaledLayout::TScaledLayout(QWidget *aParent)
    : QWidget(aParent)
{
}

TScaledLayout::~TScaledLayout()
{
    // The children outlive this part of the object: QWidget deletes them later.
    for (auto found = FDesigns.cbegin(); found != FDesigns.cend(); ++found) {
        // Otherwise the destroyed handler would run when QWidget deletes the children and reach
        // into an FDesigns that is already gone.
        disconnect(found.key(), nullptr, this, nullptr);
        found.key()->removeEventFilter(this);
    }
}

void TScaledLayout::SetDesignSize(const QSize &aSize)
{
    FDesignSize = aSize;
    Rescale();
}

void TScaledLayout::SetDesignWidth(int aWidth)
{
    SetDesignSize(QSize(aWidth, FDesignSize.height()));
}

void TScaledLayout::SetDesignHeight(int aHeight)
{
    SetDesignSize(QSize(FDesignSize.width(), aHeight));
}

qreal TScaledLayout::ScaleX() const
{
    return FDesignSize.width() > 0 ? qreal(width()) / FDesignSize.width() : 1.0;
}

qreal TScaledLayout::ScaleY() const
{
    return FDesignSize.height() > 0 ? qreal(height()) / FDesignSize.height() : 1.0;
}

void TScaledLayout::SetDesignGeometry(QWidget *aWidget, const QRect &aRect)
{
    TDesign &design = Track(aWidget);
    design.Rect = aRect;
    // An explicit rectangle makes the layout place this widget from now on, even one tracked for
    // its font alone. Without a design size yet, Apply returns early and the values just wait
    // here.
    design.Placed = true;
    Apply(aWidget, design);
}

QRect TScaledLayout::DesignGeometry(QWidget *aWidget) const
{
    // A widget that is not tracked gives a null rectangle.
    return FDesigns.value(aWidget).Rect;
}

void TScaledLayout::SetDesignFont(QWidget *aWidget, const QFont &aFont)
{
    TDesign &design = Track(aWidget);
    design.Font = aFont;
    Apply(aWidget, design);
}

QFont TScaledLayout::DesignFont(QWidget *aWidget) const
{
    return FDesigns.contains(aWidget) ? FDesigns.value(aWidget).Font : aWidget->font();
}

void TScaledLayout::Rescale()
{
    if (FDesignSize.width() <= 0 || FDesignSize.height() <= 0) {
        if (width() <= 0 || height() <= 0)
            return;
        // Only the missing side is filled in: a design of 800 x 0 shown at 1000 x 600 becomes 800
        // x 600, scaled 1.25 across and 1 down.
        FDesignSize = QSize(FDesignSize.width() > 0 ? FDesignSize.width() : width(),
                            FDesignSize.height() > 0 ? FDesignSize.height() : height());
    }
    const QList<QWidget *> widgets = ScaledWidgets();
    // All are tracked before any is changed. Children inherit a container's scaled font, and one
    // tracked after that would take the scaled size as its design size.
    for (QWidget *widget : widgets)
        Track(widget);
    for (QWidget *widget : widgets)
        Apply(widget, FDesigns[widget]);
}

QRect TScaledLayout::ScaledRect(const QRect &aRect, qreal aScaleX, qreal aScaleY)
{
    // Edges are scaled rather than sizes, so neighbours that touch at design size still touch.
    const int left = qRound(aRect.x() * aScaleX);
    const int top = qRound(aRect.y() * aScaleY);
    // At scale 1.5, two widgets 3 wide at x 0 and 3 span 0 to 5 and 5 to 9: their widths differ by
    // a pixel, but no gap opens. QRect::right() would be one short of this edge.
    const int right = qRound((aRect.x() + aRect.width()) * aScaleX);
    const int bottom = qRound((aRect.y() + aRect.height()) * aScaleY);
    return QRect(left, top, right - left, bottom - top);
}

// The font's size follows the height scale, and the stretch makes up the difference across. 16
// pixels at 1.5 across and 1.25 down gives 20 pixels with stretch 100 * 1.5 / 1.25 = 120.
QFont TScaledLayout::ScaledFont(const QFont &aFont, qreal aScaleX, qreal aScaleY)
{
    QFont font = aFont;
    if (aFont.pixelSize() > 0)
        font.setPixelSize(qMax(1, qRound(aFont.pixelSize() * aScaleY)));
    else
        font.setPointSizeF(qMax(0.5, aFont.pointSizeF() * aScaleY));
    if (!qFuzzyCompare(aScaleX, aScaleY) && aScaleY > 0) {
        const int stretch = aFont.stretch() > 0 ? aFont.stretch() : int(QFont::Unstretched);
        font.setStretch(qBound(1, qRound(stretch * aScaleX / aScaleY), 4000));
    }
    return font;
}

void TScaledLayout::resizeEvent(QResizeEvent *aEvent)
{
    QWidget::resizeEvent(aEvent);
    Rescale();
}

void TScaledLayout::showEvent(QShowEvent *aEvent)
{
    QWidget::showEvent(aEvent);
    Rescale();
}

void TScaledLayout::childEvent(QChildEvent *aEvent)
{
    QWidget::childEvent(aEvent);
    if (aEvent->added() && aEvent->child()->isWidgetType()) {
        // The child is still being built; its design rectangle is set after this returns.
        ScheduleRescale();
    } else if (aEvent->removed()) {
        // Only direct children are reported here; those deeper in plain containers leave FDesigns
        // when they are destroyed.
        FDesigns.remove(aEvent->child());
    }
}

bool TScaledLayout::eventFilter(QObject *aWatched, QEvent *aEvent)
{
    if (aEvent->type() == QEvent::FontChange && !FApplying) {
        auto *widget = static_cast<QWidget *>(aWatched);
        auto found = FDesigns.find(widget);
        if (found != FDesigns.end()) {
            // A font of the same scaled size is a style change made on the scaled font
            // (bold, colour, family): the design size stays. Any other size is a new design size.
            QFont font = widget->font();
            // At scale 1.25 a design size of 16 pixels shows as 20. Bold set at 20 keeps 16 as its
            // design size; a font of 24 becomes the new design and shows at 30.
            if (SameSize(font, found->Applied)) {
                if (found->Font.pixelSize() > 0)
                    font.setPixelSize(found->Font.pixelSize());
                else
                    font.setPointSizeF(found->Font.pointSizeF());
                font.setStretch(found->Font.stretch());
            }
            found->Font = font;
            Apply(widget, *found);
        }
    } else if (aEvent->type() == QEvent::ChildAdded && IsPlainContainer(static_cast<QWidget *>(aWatched))) {
        // childEvent sees the layout's own children only; this catches widgets added inside a
        // tracked container.
        ScheduleRescale();
    }
    return QWidget::eventFilter(aWatched, aEvent);
}

// Goes breadth first, so a container comes before its children. Child windows such as dialogs are
// skipped with all they hold.
QList<QWidget *> TScaledLayout::ScaledWidgets() const
{
    QList<QWidget *> result;
    QList<const QWidget *> parents{this};
    while (!parents.isEmpty()) {
        const QWidget *parent = parents.takeFirst();
        for (QObject *object : parent->children()) {
            auto *widget = qobject_cast<QWidget *>(object);
            if (widget == nullptr || widget->isWindow())
                continue;
            result.append(widget);
            if (IsPlainContainer(widget))
                parents.append(widget);
        }
    }
    return result;
}

// Returns a reference into FDesigns, to be used before another widget is inserted, which may move
// the entries.
TScaledLayout::TDesign &TScaledLayout::Track(QWidget *aWidget)
{
    auto found = FDesigns.find(aWidget);
    if (found != FDesigns.end())
        return *found;
    TDesign design;
    design.Rect = aWidget->geometry();
    const QWidget *parent = aWidget->parentWidget();
    // False for a widget that SetDesignFont brings in from under a Qt layout; those found by
    // ScaledWidgets are placed.
    design.Placed = parent == this || (parent != nullptr && IsPlainContainer(parent));
    design.Font = aWidget->font();
    aWidget->installEventFilter(this);
    connect(aWidget, &QObject::destroyed, this, [this, aWidget] { FDesigns.remove(aWidget); });
    return *FDesigns.insert(aWidget, design);
}

void TScaledLayout::Apply(QWidget *aWidget, const TDesign &aDesign)
{
    if (FDesignSize.width() <= 0 || FDesignSize.height() <= 0)
        return;
    // setFont sends FontChange before it returns, to inheriting children too. The flag keeps
    // eventFilter from taking these scaled fonts for new design fonts.
    const QScopedValueRollback<bool> applying(FApplying, true);
    const qreal scaleX = ScaleX();
    const qreal scaleY = ScaleY();
    if (aDesign.Placed)
        aWidget->setGeometry(ScaledRect(aDesign.Rect, scaleX, scaleY));
    const QFont font = ScaledFont(aDesign.Font, scaleX, scaleY);
    FDesigns[aWidget].Applied = font;
    aWidget->setFont(font);
}

void TScaledLayout::ScheduleRescale()
{
    if (FRescalePending)
        return;
    FRescalePending = true;
    // Runs from the event loop, once for however many children were added meanwhile, and is
    // dropped if the layout is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so a child added during Rescale can schedule another pass.
        FRescalePending = false;
        Rescale();
    });
}
