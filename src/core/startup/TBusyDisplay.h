#pragma once

#include "platform/ui/TBusyGuard.h"

#include <optional>

// ShowBusy and HideBusy of a main window: the activity indicator shows and the window's
// scaled layout fades while a longer server request runs. One display at a time: a
// ShowBusy while busy replaces the display, and the first HideBusy ends it.
class TBusyDisplay
{
public:
    TBusyDisplay(QWidget *aScaledLayout, QWidget *aIndicator);

    void ShowBusy(qreal aOpacity);
    void HideBusy();
    bool IsBusy() const { return FGuard.has_value(); }

private:
    QWidget *FLayout;
    QWidget *FIndicator;
    std::optional<TBusyGuard> FGuard;
};
