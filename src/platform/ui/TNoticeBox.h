#pragma once

#include <QFrame>

class QLabel;

// A message shown inside a window instead of over it. It never takes the keyboard: what a
// scanner types while it shows still reaches the window's focused field, and nothing waits
// for it to be closed. A window holds one at a time; a new message replaces the one shown.
// It goes as soon as the operator goes on: a key typed in the window (the next number, or
// Escape) or a click in it, on its OK button too, so it never covers what the window shows
// next. Its text is wrapped to the window and shown whole at any window size.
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
    void showEvent(QShowEvent *aEvent) override;
    void hideEvent(QHideEvent *aEvent) override;

private:
    explicit TNoticeBox(QWidget &aWindow);
    void Centre();
    // The box's height for aWidth with the text's font at its current size.
    int HeightFor(int aWidth) const;

    QLabel *FText = nullptr;
};
