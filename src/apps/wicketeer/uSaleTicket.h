#pragma once

#include "apps/wicketeer/TSaleTicketCheck.h"

#include <QDialog>
#include <memory>

class QLineEdit;
namespace Ui {
class TfrmSaleTicket;
}

// The door sale dialog: the operator scans or types the number of a blank ticket and
// enters the buyer and the seller. OK runs the sale's checks in order; only when every one
// passes does the dialog close with UserChoice 1, and the door window then sends the sale.
class TfrmSaleTicket : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSaleTicket(QWidget *aOwner = nullptr);
    ~TfrmSaleTicket() override;

    // 1 when OK passed every check; 0 at creation, after Annuler and after closing.
    int UserChoice = 0;

    // The fields as the operator left them, the seller empty when none is chosen.
    TSaleTicketEntries Entries() const;

protected:
    void showEvent(QShowEvent *aEvent) override;
    bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
    void FormCreate();
    void FormShow();
    // The Enter chain: from a field to the next one, some only once they hold a text.
    void MoveOnEnter(QLineEdit *aField);
    void cmdOkClick();
    void cmdAnnulerClick();
    QWidget *FocusTarget(TSaleTicketField aField) const;

    std::unique_ptr<Ui::TfrmSaleTicket> FUi;
};
