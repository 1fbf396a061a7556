#pragma once

#include <QByteArray>
#include <QImage>
#include <QMargins>
#include <QRect>
#include <QStringList>

class QWidget;

// A top-level window as its window manager framed it on an X screen (the xcb platform): the
// actions the window manager allows on it, the types and states it holds for it, and what
// its title bar shows of the caption. The frame is read from the X server: Qt's
// frameGeometry() keeps the borders it read when the window last moved or changed size, so it
// still shows none for a window that the window manager framed where the window asked to be.
class TWindowFrame
{
public:
    // How long a window manager may take to frame a window that shows, on a loaded machine:
    // it takes some tens of milliseconds.
    static constexpr int FrameWaitMs = 10000;

    // Whether the windows are on an X screen, where their frames can be read.
    static bool OnXScreen();
    // Whether a window manager holds the X screen: the root window names a check window that
    // names itself (_NET_SUPPORTING_WM_CHECK), as a window manager sets once it has taken
    // the screen.
    static bool WindowManagerRunning();

    explicit TWindowFrame(QWidget &aWindow);

    // Waits at most FrameWaitMs for the window manager to frame the window: the window shows
    // inside a frame whose borders (_NET_FRAME_EXTENTS) give it a title bar. What is still
    // missing then, nothing once it is framed.
    QString WaitFramed() const;
    // The frame's borders, as the window manager gave them; none before it frames the window.
    QMargins Extents() const;
    // The window inside its frame, and the frame with its title bar, on the screen.
    QRect ClientGeometry() const;
    QRect FrameGeometry() const { return ClientGeometry().marginsAdded(Extents()); }

    // The names of the atoms in the window's property aProperty (_NET_WM_ALLOWED_ACTIONS,
    // _NET_WM_WINDOW_TYPE, _NET_WM_STATE), as the X server holds them.
    QStringList Atoms(const QByteArray &aProperty) const;
    // How the window differs from a dialog with a fixed border, a title bar with its system
    // menu and close box only, and its caption whole: in the hints it gives the window
    // manager and, on an X screen under a window manager, in what that window manager allows
    // and draws. Each difference as a line; none for such a dialog.
    QStringList NotAFixedDialog() const;
    // The same once the window manager, where there is one, has framed the window (or what is
    // missing of its frame); on an X screen the title bar is saved to aTitlePicture.
    QStringList CheckFixedDialog(const QString &aTitlePicture) const;
    // How the title bar fails to show the window's caption whole; nothing when it shows it
    // whole. A much longer caption, which the window manager must cut to the room its title
    // bar has, is drawn wider than a caption shown whole.
    QString CaptionCut() const;
    // The title bar as the screen shows it.
    QImage TitleBar() const;

private:
    // What keeps the window from being framed with a title bar now; nothing once it is.
    QString NotFramed() const;
    // How wide the caption on aDrawn is: the columns that differ from the blank title bar.
    static int DrawnWidth(const QImage &aDrawn, const QImage &aBlank);
    // The title bar once the window manager has drawn aCaption on it; a null picture when it
    // did not within FrameWaitMs.
    QImage TitleBarWith(const QString &aCaption) const;

    QWidget &FWindow;
};
