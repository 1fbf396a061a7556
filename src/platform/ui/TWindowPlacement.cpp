#include "platform/ui/TWindowPlacement.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>

namespace {

// How long after the window shows the window manager's frame is waited for; without a
// window manager there never is one, and the first size already fits.
constexpr int FrameWaitMs = 5000;

QRect AvailableArea(const QWidget &aWindow)
{
    const QScreen *screen = aWindow.screen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

// The part of a window manager's frame that must stay on the screen with the client area: its
// title bar. Borders of a pixel or two may leave the screen, as they do on a screen exactly as
// wide as the window.
QMargins TitleBar(int aHeight)
{
    return QMargins(0, aHeight, 0, 0);
}

// The title bar a window manager usually draws, until the real one is known.
QMargins UsualTitleBar(const QWidget &aWindow)
{
    return TitleBar(aWindow.style()->pixelMetric(QStyle::PM_TitleBarHeight));
}

void Place(QWidget &aWindow, const QSize &aDesign, TWindowPlacement::TPlace aPlace, const QMargins &aFrame)
{
    const QRect available = AvailableArea(aWindow);
    if (available.isEmpty()) {
        aWindow.resize(aDesign);
        return;
    }
    const QSize client = TWindowPlacement::FirstSize(aDesign, available.size(), aFrame);
    aWindow.resize(client);
    // A window's position is its frame's.
    aWindow.move(TWindowPlacement::FramePosition(client, aFrame, available, aPlace));
}

// Watches a shown window until its window manager has framed it, then places it again once
// if the frame reaches beyond the available area.
class TFrameWatch : public QObject
{
public:
    TFrameWatch(QWidget &aWindow, const QSize &aDesign, TWindowPlacement::TPlace aPlace)
        : QObject(&aWindow)
        , FWindow(&aWindow)
        , FDesign(aDesign)
        , FPlace(aPlace)
    {
        aWindow.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *aWatched, QEvent *aEvent) override
    {
        switch (aEvent->type()) {
        case QEvent::Show:
            // Some platforms frame the window as it shows.
            QTimer::singleShot(0, this, [this] { Check(); });
            QTimer::singleShot(FrameWaitMs, this, [this] { deleteLater(); });
            break;
        case QEvent::Move:
        case QEvent::Resize:
            Check();
            break;
        default:
            break;
        }
        return QObject::eventFilter(aWatched, aEvent);
    }

private:
    void Check()
    {
        if (FWindow == nullptr || !FWindow->isVisible() || FChecked)
            return;
        const QRect client = FWindow->geometry();
        const QRect frame = FWindow->frameGeometry();
        if (frame == client)
            return; // not framed yet
        const QMargins titleBar = TitleBar(client.top() - frame.top());
        if (!AvailableArea(*FWindow).contains(client.marginsAdded(titleBar)))
            Place(*FWindow, FDesign, FPlace, titleBar);
        // Only the first size and place are the program's; later ones are the user's.
        FChecked = true;
        FWindow->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QWidget> FWindow;
    QSize FDesign;
    TWindowPlacement::TPlace FPlace;
    bool FChecked = false;
};

} // namespace

QSize TWindowPlacement::FirstSize(const QSize &aDesign, const QSize &aAvailable, const QMargins &aFrame)
{
    const QSize room(aAvailable.width() - aFrame.left() - aFrame.right(),
                     aAvailable.height() - aFrame.top() - aFrame.bottom());
    if (room.width() >= aDesign.width() && room.height() >= aDesign.height())
        return aDesign;
    if (room.width() <= 0 || room.height() <= 0 || aDesign.isEmpty())
        return aDesign;
    // The side that limits takes the whole room, the other its share, in whole pixels.
    if (qint64(room.width()) * aDesign.height() <= qint64(room.height()) * aDesign.width())
        return QSize(room.width(), int(qint64(aDesign.height()) * room.width() / aDesign.width()));
    return QSize(int(qint64(aDesign.width()) * room.height() / aDesign.height()), room.height());
}

QPoint TWindowPlacement::FramePosition(const QSize &aClient, const QMargins &aFrame, const QRect &aAvailable,
                                       TPlace aPlace)
{
    QPoint frame = aAvailable.topLeft();
    if (aPlace == TPlace::Centred)
        frame = aAvailable.center() - QRect(QPoint(0, 0), aClient).center();
    const QSize outer(aClient.width() + aFrame.left() + aFrame.right(),
                      aClient.height() + aFrame.top() + aFrame.bottom());
    // Inside on the right and the bottom first, so that a frame too large for the area at
    // least keeps its title bar on it.
    frame.setX(
        qMax(aAvailable.left(), qMin(frame.x(), aAvailable.left() + aAvailable.width() - outer.width())));
    frame.setY(
        qMax(aAvailable.top(), qMin(frame.y(), aAvailable.top() + aAvailable.height() - outer.height())));
    return frame;
}

void TWindowPlacement::Apply(QWidget &aWindow, const QSize &aDesign, TPlace aPlace)
{
    Place(aWindow, aDesign, aPlace, UsualTitleBar(aWindow));
    new TFrameWatch(aWindow, aDesign, aPlace);
}
