#include "apps/rafflescope/uAlmostRandomSettings.h"

#include "platform/ui/GuardedHandlers.h"
#include "ui_uAlmostRandomSettings.h"

#include <QScreen>
#include <QShowEvent>
#include <QStyle>

TfrmAlmostRandomDraw *frmAlmostRandomDraw = nullptr;

TfrmAlmostRandomDraw::TfrmAlmostRandomDraw(QWidget *aOwner)
    : QDialog(aOwner, Qt::Tool)
    , FUi(std::make_unique<Ui::TfrmAlmostRandomDraw>())
{
    FUi->setupUi(this);
    FUi->butCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    connect(FUi->butCancel, &QPushButton::clicked, this, Guarded([this] { butCancelClick(); }));
    frmAlmostRandomDraw = this;
}

TfrmAlmostRandomDraw::~TfrmAlmostRandomDraw()
{
    if (frmAlmostRandomDraw == this)
        frmAlmostRandomDraw = nullptr;
}

void TfrmAlmostRandomDraw::SetRestrictions(const TDrawRestrictions &aRestrictions)
{
    FRestrictions = aRestrictions;
}

TDrawRestrictions TfrmAlmostRandomDraw::Restrictions() const
{
    return {FUi->Switch_saled->isChecked(), FUi->Switch_stub->isChecked(), FUi->Switch_paid->isChecked(),
            FUi->Switch_IncludeAlreadyWinner->isChecked()};
}

void TfrmAlmostRandomDraw::showEvent(QShowEvent *aEvent)
{
    QDialog::showEvent(aEvent);
    if (aEvent->spontaneous())
        return;
    // In the middle of the screen, whatever the owner's place.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    RunGuarded([this] { FormShow(); });
}

void TfrmAlmostRandomDraw::FormShow()
{
    FUi->Switch_saled->setChecked(FRestrictions.OnlySold);
    FUi->Switch_stub->setChecked(FRestrictions.OnlyStubHandedIn);
    FUi->Switch_paid->setChecked(FRestrictions.OnlyPaid);
    // On excludes the earlier winners, whatever its label says.
    FUi->Switch_IncludeAlreadyWinner->setChecked(FRestrictions.ExcludePreviousWinners);
}

void TfrmAlmostRandomDraw::butCancelClick()
{
    close();
}
