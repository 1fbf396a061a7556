#include "core/startup/TBusyDisplay.h"

TBusyDisplay::TBusyDisplay(QWidget *aScaledLayout, QWidget *aIndicator)
    : FLayout(aScaledLayout)
    , FIndicator(aIndicator)
{
}

void TBusyDisplay::ShowBusy(qreal aOpacity)
{
    FGuard.reset();
    FGuard.emplace(FLayout, FIndicator, aOpacity);
}

void TBusyDisplay::HideBusy()
{
    FGuard.reset();
}
