/*
 * Shows an indicator and fades a layout for the guard's lifetime, then puts both back. The
 * constructor records the earlier state and End() restores it once, whether called directly or by
 * the destructor.
 */
#include "platform/ui/TBusyGuard.h"

TBusyGuard::TBusyGuard(QWidget *aScaledLayout, QWidget *aIndicator, qreal aOpacity)
    : FLayout(aScaledLayout)
    , FIndicator(aIndicator)
{
    if (FIndicator) {
        // isHidden() is the widget's own flag, unaffected by a hidden parent.
        FIndicatorWasHidden = FIndicator->isHidden();
        FIndicator->raise();
        FIndicator->show();
    }
    if (!FLayout)
        return;
    QGraphicsEffect *current = FLayout->graphicsEffect();
    if (current == nullptr) {
        FEffect = new QGraphicsOpacityEffect(FLayout);
        FOwnEffect = true;
        FLayout->setGraphicsEffect(FEffect);
    } else {
        // A busy display already running (nested requests) keeps its effect; another kind
        // of effect is left alone rather than destroyed.
        FEffect = qobject_cast<QGraphicsOpacityEffect *>(current);
        if (FEffect)
            FPreviousOpacity = FEffect->opacity();
    }
    if (FEffect)
        FEffect->setOpacity(aOpacity);
}

TBusyGuard::~TBusyGuard()
{
    End();
}

void TBusyGuard::End()
{
    if (FEnded)
        return;
    FEnded = true;
    if (FIndicator)
        FIndicator->setHidden(FIndicatorWasHidden);
    // Either pointer is null if its object was destroyed meanwhile.
    if (FLayout && FEffect) {
        if (FOwnEffect && FLayout->graphicsEffect() == FEffect)
            FLayout->setGraphicsEffect(nullptr); // deletes the effect
        else
            FEffect->setOpacity(FPreviousOpacity);
    }
}
