#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// How many pixels of a control, found by its object name, a colour check must pass.
struct TPixelCheck
{
    QString Control;
    std::function<bool(const QColor &)> Passes;
    int AtLeast = 1;
};

// The picture of a window for the README and the checks of its pixels.
class TWindowPicture
{
public:
    // On an X screen (Xvfb, the xcb platform) the picture is taken from the screen,
    // elsewhere the window renders itself.
    static QImage Take(QWidget &aWindow);
    // Where the picture goes: BRENMOOR_SCREENSHOT, else aFileName in the build folder.
    static QString Target(const QString &aFileName);
    // How many pixels of the control's area pass the check; -1 without that control.
    static int Matching(const QImage &aPicture, const QWidget &aWindow, const TPixelCheck &aCheck);
    // The checks that fewer pixels pass than they ask, each as the control and the count.
    static QStringList Failing(const QImage &aPicture, const QWidget &aWindow,
                               const QList<TPixelCheck> &aChecks);

    // The visible labels, buttons and check boxes below aWindow whose caption is wider than
    // the room their control gives it, or, for a label that wraps its words, whose wrapped
    // text is higher than the label, each as its object name and caption. A caption's ruled
    // line of underscores may be cut.
    static QStringList CutCaptions(const QWidget &aWindow);

    // The visible tables below aWindow that do not show every column whole in their rows'
    // room, or that show a scroll bar across, each as its object name and what is cut.
    static QStringList CutColumns(const QWidget &aWindow);

    // The visible controls below aWindow that are not whole on its screen: cut by a control
    // they lie in, by the window's edge or by the edge of the screen's available area, each
    // as its object name (or its class without one) and where it lies on the screen.
    static QStringList NotWhole(const QWidget &aWindow);
    // Whether the window's title bar, as its window manager framed it, lies on the screen's
    // available area (true for a window without a frame).
    static bool TitleBarOnScreen(QWidget &aWindow);

    // The programs' club name colour and their dark backdrops.
    static bool GhostWhite(const QColor &aColour);
    static bool Dark(const QColor &aColour);
};
