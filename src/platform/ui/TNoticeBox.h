#pragma once

#include <QFrame>

class QLabel;

// A message shown inside a window instead of over it. It never takes the keyboard: what a
// scanner types while it shows still reaches the window's focused field, and nothing waits
// for it to be closed. A window holds one at a time; a new message replaces the one shown,
// and its OK button, clicked with the mouse, hides it.
class TNoticeBox : public QFrame
{
    Q_OBJECT

public:
    // Shows aText in aWindow's notice box, made the first time.
    static TNoticeBox &Show(QWidget &aWindow, const QString &aText);
    // aWindow's notice box while it shows, else nothing.
    static TNoticeBox *Shown(const QWidget &aWindow);

    QString Text() const;

protected:
    bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
    explicit TNoticeBox(QWidget &aWindow);
    void Centre();

    QLabel *FText = nullptr;
};
