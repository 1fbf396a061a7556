#pragma once

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QWidget>

// The busy display around one longer request: the activity indicator shows and the
// window's scaled layout fades to the given opacity; both return to what they were when
// the guard ends, also when the request ends with an error that goes on to the error display.
// A window keeps one in a std::optional for ShowBusy (emplace) and HideBusy (reset).
class TBusyGuard
{
public:
    TBusyGuard(QWidget *aScaledLayout, QWidget *aIndicator, qreal aOpacity);
    ~TBusyGuard();
    TBusyGuard(const TBusyGuard &) = delete;
    TBusyGuard &operator=(const TBusyGuard &) = delete;

    // Ends the busy display before the guard goes out of scope.
    void End();

private:
    QPointer<QWidget> FLayout;
    QPointer<QWidget> FIndicator;
    QPointer<QGraphicsOpacityEffect> FEffect;
    bool FIndicatorWasHidden = true;
    bool FOwnEffect = false;
    qreal FPreviousOpacity = 1.0;
    bool FEnded = false;
};
