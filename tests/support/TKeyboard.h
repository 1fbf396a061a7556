#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QWidget;

// The keyboard of a station, as a scanner or a person types on it: each key goes to whatever
// holds the keyboard focus at the moment it is typed, from the event loop, one key at a time.
// While the program handles a key, the next ones wait, as the window system holds them during
// a server request, unless that handling opened a modal box: the box then gets them, as it
// would on a screen. A key typed while no widget has the focus is lost, as on a screen.
class TKeyboard : public QObject
{

public:
    static constexpr int DefaultTimeoutMs = 15000;

    explicit TKeyboard(QObject *aParent = nullptr);
    ~TKeyboard() override;

    // Queues keys: printable characters as typed, '\r' the Enter key (carriage return), '\n' a
    // line feed, '\x1b' Escape.
    void Type(const QString &aKeys);
    // Queues keys that a person types once a modal box has opened after the earlier keys: the
    // first box that was not answered yet gets them.
    void TypeInNextBox(const QString &aKeys);
    // Waits until every queued key was typed; false when some were not within aTimeoutMs, in
    // which case a modal box still open is closed, so the test can go on and fail.
    bool Typed(int aTimeoutMs = DefaultTimeoutMs);

    // The keys that found no widget with the focus.
    const QString &Lost() const { return FLost; }
    // How many modal boxes opened while keys were typed.
    int BoxesSeen() const { return FBoxes.size(); }

private:
    void Start();
    void Tick();
    void Press(QWidget &aTarget, QChar aKey);

    struct TKey
    {
        QChar Key;
        bool bWaitForBox = false;
    };
    QList<TKey> FQueue;
    QTimer FTimer;
    QString FLost;
    QList<QPointer<QWidget>> FBoxes;
    QPointer<QWidget> FAnswered;
    // The modal box open when the key being handled was typed.
    QPointer<QWidget> FBoxWhileHandling;
    int FHandling = 0;
    qint64 FDeadline = 0;
};
