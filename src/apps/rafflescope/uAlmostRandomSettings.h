#pragma once

#include "apps/rafflescope/TDrawRestrictions.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmAlmostRandomDraw;
}

// The small dialog where the operator sets the draw restrictions with four switches. It
// has no cancel: however it is closed, the switches as they are become the restrictions.
class TfrmAlmostRandomDraw : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmAlmostRandomDraw(QWidget *aOwner = nullptr);
    ~TfrmAlmostRandomDraw() override;

    // The switches, shown when the dialog is: each takes its restriction's state.
    void SetRestrictions(const TDrawRestrictions &aRestrictions);
    // The restrictions as the switches stand.
    TDrawRestrictions Restrictions() const;

protected:
    void showEvent(QShowEvent *aEvent) override;

private:
    void FormShow();
    void butCancelClick();

    std::unique_ptr<Ui::TfrmAlmostRandomDraw> FUi;
    TDrawRestrictions FRestrictions;
};

// The dialog while it is shown; nullptr otherwise.
extern TfrmAlmostRandomDraw *frmAlmostRandomDraw;
