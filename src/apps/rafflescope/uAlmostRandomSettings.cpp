#include "apps/rafflescope/uAlmostRandomSettings.h"

#include "platform/ui/GuardedHandlers.h"
#include "ui_uAlmostRandomSettings.h"

#include <QScreen>
#include <QShowEvent>
#include <QStyle>

TfrmAlmostRandomDraw *frmAlmostRandomDraw = nullptr;

TfrmAlmostRandomDraw::TfrmAlmostRandomDraw(QWidget *aOwner)
    // A tool window's border: a title and its close box, no minimise or maximise buttons, and a
    // size of its own that the operator does not change.
    : QDialog(aOwner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
    , FUi(std::make_unique<Ui::TfrmAlmostRandomDraw>())
{
    FUi->setupUi(this);
    // Wide enough for a desktop window manager's title bar, with its icon and buttons, to
    // show the caption whole.
    setFixedSize(280, 287);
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
