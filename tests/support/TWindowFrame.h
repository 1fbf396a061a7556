#pragma once

#include <QByteArray>
#include <QImage>
#include <QStringList>

class QWidget;

// A top-level window as its window manager framed it on an X screen (the xcb platform): the
// actions the window manager allows on it, the types and states it holds for it, and what
// its title bar shows of the caption.
class TWindowFrame
{
public:
    // Whether the windows are on an X screen, where their frames can be read.
    static bool OnXScreen();

    explicit TWindowFrame(QWidget &aWindow);

    // The names of the atoms in the window's property aProperty (_NET_WM_ALLOWED_ACTIONS,
    // _NET_WM_WINDOW_TYPE, _NET_WM_STATE), as the X server holds them.
    QStringList Atoms(const QByteArray &aProperty) const;
    // How the window differs from a dialog with a fixed border, a title bar with its system
    // menu and close box only, and its caption whole: in the hints it gives the window
    // manager and, on an X screen under a window manager, in what that window manager allows
    // and draws. Each difference as a line; none for such a dialog.
    QStringList NotAFixedDialog() const;
    // Whether the title bar shows the window's caption whole: a much longer caption, which the
    // window manager must cut to the room its title bar has, is drawn wider than the caption.
    bool CaptionWhole() const;
    // The title bar as the screen shows it.
    QImage TitleBar() const;

private:
    // How wide aCaption is drawn on the title bar: the columns it changes from a blank one.
    int DrawnWidth(const QString &aCaption, const QImage &aBlank) const;
    QImage TitleBarWith(const QString &aCaption) const;

    QWidget &FWindow;
};
