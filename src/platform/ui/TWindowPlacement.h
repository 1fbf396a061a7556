#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The first size and place of a main window drawn at a design size. Where the screen's
// available area holds the window with its frame, it keeps the design size; on a smaller
// screen (a 1366 x 768 laptop) the design size is scaled down evenly, keeping its
// proportions, so that the whole frame, title bar included, lies inside the available area.
// The window's scaled layout scales its content to the size.
class TWindowPlacement
{
public:
    enum class TPlace
    {
        Centred, // the window as large as its client area centred on the available area
        TopLeft  // the frame in the available area's top left corner
    };

    // The client size of a window designed at aDesign in aAvailable, with aFrame (the part of
    // the window manager's frame that must stay on the screen) around it.
    static QSize FirstSize(const QSize &aDesign, const QSize &aAvailable, const QMargins &aFrame);
    // Where the frame's top left corner goes for a client area of aClient framed by aFrame:
    // aPlace, then moved as little as needed to keep the whole frame inside aAvailable.
    static QPoint FramePosition(const QSize &aClient, const QMargins &aFrame, const QRect &aAvailable,
                                TPlace aPlace);

    // Gives aWindow, not shown yet, its first size and place on its screen, reckoning with a
    // title bar of the usual height. Once the window manager has framed the shown window, its
    // real title bar is known: if the client area or the title bar then reaches beyond the
    // available area, size and place are given again with it.
    static void Apply(QWidget &aWindow, const QSize &aDesign, TPlace aPlace);
};
