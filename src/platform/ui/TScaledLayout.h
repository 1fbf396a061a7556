#pragma once

#include <QFont>
#include <QHash>
#include <QRect>
#include <QSize>
#include <QWidget>

// Container that keeps a window laid out at one design size and scales it to any size:
// every child keeps its design rectangle and font, multiplied by width / design width
// across and height / design height down (a wider than tall stretch widens the glyphs).
//
// Children are placed in design coordinates, from a .ui file (a promoted QWidget with the
// dynamic properties designWidth and designHeight) or from code. A child is taken in,
// with its rectangle and font as design values, the first time the layout scales after it
// exists; widgets inside plain containers without a Qt layout (QWidget, QFrame, QGroupBox)
// are scaled the same way, widgets under a Qt layout are left to that layout. A font that
// code sets later on a child becomes its design font; a later move must go through
// SetDesignGeometry, since the layout owns the children's rectangles.
class TScaledLayout : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int designWidth READ DesignWidth WRITE SetDesignWidth)
    Q_PROPERTY(int designHeight READ DesignHeight WRITE SetDesignHeight)

public:
    explicit TScaledLayout(QWidget *aParent = nullptr);
    ~TScaledLayout() override;

    // Without a design size the layout takes its own size when it first scales.
    QSize DesignSize() const { return FDesignSize; }
    void SetDesignSize(const QSize &aSize);
    int DesignWidth() const { return FDesignSize.width(); }
    void SetDesignWidth(int aWidth);
    int DesignHeight() const { return FDesignSize.height(); }
    void SetDesignHeight(int aHeight);

    qreal ScaleX() const;
    qreal ScaleY() const;

    void SetDesignGeometry(QWidget *aWidget, const QRect &aRect);
    QRect DesignGeometry(QWidget *aWidget) const;
    void SetDesignFont(QWidget *aWidget, const QFont &aFont);
    QFont DesignFont(QWidget *aWidget) const;

    // Takes in new children and applies the current scale to all of them.
    void Rescale();

    static QRect ScaledRect(const QRect &aRect, qreal aScaleX, qreal aScaleY);
    static QFont ScaledFont(const QFont &aFont, qreal aScaleX, qreal aScaleY);

protected:
    void resizeEvent(QResizeEvent *aEvent) override;
    void showEvent(QShowEvent *aEvent) override;
    void childEvent(QChildEvent *aEvent) override;
    bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
    struct TDesign
    {
        QRect Rect;
        bool Placed = false; // false: a Qt layout places the widget, only its font scales
        QFont Font;
        QFont Applied;
    };

    QList<QWidget *> ScaledWidgets() const;
    TDesign &Track(QWidget *aWidget);
    void Apply(QWidget *aWidget, const TDesign &aDesign);
    void ScheduleRescale();

    QSize FDesignSize;
    QHash<QObject *, TDesign> FDesigns;
    bool FApplying = false;
    bool FRescalePending = false;
};
