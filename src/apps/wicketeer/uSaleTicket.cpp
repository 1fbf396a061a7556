/*
 * Collects one sale at the door and lets it through only once its checks pass. An event filter on
 * the five text fields turns Enter into a walk from one field to the next, ending on the OK
 * button. OK gathers the fields and has them checked; a refusal shows a notice and leaves the
 * dialog open, a pass sets UserChoice and accepts. Nothing is sent from here.
 */
#include "apps/wicketeer/uSaleTicket.h"

#include "core/clubdata/uCohortdesk.h"
#include "platform/ui/GuardedHandlers.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/TMemTableModel.h"
#include "ui_uSaleTicket.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QScreen>

using namespace Qt::StringLiterals;

TfrmSaleTicket::TfrmSaleTicket(QWidget *aOwner)
    : QDialog(aOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                          Qt::MSWindowsFixedSizeDialogHint)
    , FUi(std::make_unique<Ui::TfrmSaleTicket>())
{
    FUi->setupUi(this);
    setObjectName(u"frmSaleTicket"_s);
    setModal(true);
    setFixedSize(394, 306);
    // The captions' size was drawn in device-independent pixels.
    for (QLabel *caption : findChildren<QLabel *>()) {
        QFont font = caption->font();
        font.setPixelSize(16);
        caption->setFont(font);
    }
    // Only line edits get this filter, because eventFilter casts whatever it watches to QLineEdit.
    for (QLineEdit *field : {FUi->txtNo, FUi->txtNom, FUi->txtCompagnie, FUi->txtTelephone, FUi->txtCouriel})
        field->installEventFilter(this);
    connect(FUi->cmdOk, &QPushButton::clicked, this, Guarded([this] { cmdOkClick(); }));
    connect(FUi->cmdAnnuler, &QPushButton::clicked, this, Guarded([this] { cmdAnnulerClick(); }));
    FormCreate();
}

TfrmSaleTicket::~TfrmSaleTicket() = default;

void TfrmSaleTicket::FormCreate()
{
    // The pattern also matches an empty text, so a missing number can still reach OK.
    FUi->txtNo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"[0123456789]*"_s), FUi->txtNo));
    FUi->txtTelephone->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"[0123456789-]*"_s), FUi->txtTelephone));
    // The sellers are the active members the door window loaded: their full names.
    if (Cohortdesk != nullptr) {
        // The model belongs to the dialog and goes with it. A negative answer from ColumnOf falls
        // back to the first column.
        auto *sellers = new TMemTableModel(Cohortdesk->FDMemTableMembers, this);
        FUi->cboVendeur->setModel(sellers);
        FUi->cboVendeur->setModelColumn(qMax(0, sellers->ColumnOf(u"NomComplet"_s)));
    }
    // Giving a combo box a model selects its first row. Clearing that keeps a sale from being
    // credited to the first member unasked.
    FUi->cboVendeur->setCurrentIndex(-1);
}

void TfrmSaleTicket::showEvent(QShowEvent *aEvent)
{
    QDialog::showEvent(aEvent);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window; position and focus then stay as the operator left them.
    if (aEvent->spontaneous())
        return;
    // For a 394 by 306 dialog rect().center() is (196, 152). On a 1920 by 1040 area starting at
    // 0,0, whose centre is (959, 519), the dialog goes to (763, 367).
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    FormShow();
}

void TfrmSaleTicket::FormShow()
{
    FUi->txtNo->setFocus();
}

bool TfrmSaleTicket::eventFilter(QObject *aWatched, QEvent *aEvent)
{
    if (aEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(aEvent)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter moves along the fields and never reaches the dialog's default button.
            MoveOnEnter(static_cast<QLineEdit *>(aWatched));
            return true;
        }
    }
    return QDialog::eventFilter(aWatched, aEvent);
}

// Number and name hold the focus while empty; the other fields may be passed blank. The seller
// list is not in the chain, so it has to be reached by mouse or Tab.
void TfrmSaleTicket::MoveOnEnter(QLineEdit *aField)
{
    if (aField == FUi->txtNo && !FUi->txtNo->text().isEmpty())
        FUi->txtNom->setFocus();
    else if (aField == FUi->txtNom && !FUi->txtNom->text().isEmpty())
        FUi->txtCompagnie->setFocus();
    else if (aField == FUi->txtCompagnie)
        FUi->txtTelephone->setFocus();
    else if (aField == FUi->txtTelephone)
        FUi->txtCouriel->setFocus();
    else if (aField == FUi->txtCouriel)
        FUi->cmdOk->setFocus();
}

TSaleTicketEntries TfrmSaleTicket::Entries() const
{
    return {FUi->txtNo->text(),
            FUi->txtNom->text(),
            FUi->txtCompagnie->text(),
            FUi->txtTelephone->text(),
            FUi->txtCouriel->text(),
            FUi->cboVendeur->currentIndex() >= 0 ? FUi->cboVendeur->currentText() : QString()};
}

void TfrmSaleTicket::cmdOkClick()
{
    // A copy that the check may alter; the fields are rewritten from it below, so a later call of
    // Entries gives the texts that were checked.
    TSaleTicketEntries entries = Entries();
    // A sale of this station whose send failed is no other buyer's ticket: made again, it
    // finishes that sale.
    const TSaleTicketVerdict verdict = TSaleTicketCheck::Check(entries, [](const QString &aNo) {
        // If tickets 120 and 121 are both marked sold in the loaded table and only 120 is still
        // pending, 120 passes and 121 counts as sold.
        return Cohortdesk != nullptr && TSaleTicketCheck::IsSold(*Cohortdesk->FDMemTableBillets, aNo) &&
               !Cohortdesk->IsPendingSale(aNo.toInt());
    });
    // A company or e-mail left empty shows, and is sent, as a single blank.
    FUi->txtCompagnie->setText(entries.Compagnie);
    FUi->txtCouriel->setText(entries.Couriel);
    if (!verdict.Passed) {
        // Inside the dialog, where the number scanned next still reaches its field.
        Prompts().ShowNotice(verdict.Message, this);
        // A verdict that points at no field gives a null target, and the focus is left alone.
        if (QWidget *target = FocusTarget(verdict.Focus))
            target->setFocus();
        return;
    }
    // Set before accept, so that code reacting to the dialog's end already finds it.
    UserChoice = 1;
    accept();
}

void TfrmSaleTicket::cmdAnnulerClick()
{
    UserChoice = 0;
    reject();
}

QWidget *TfrmSaleTicket::FocusTarget(TSaleTicketField aField) const
{
    switch (aField) {
    case TSaleTicketField::No:
        return FUi->txtNo;
    case TSaleTicketField::Nom:
        return FUi->txtNom;
    case TSaleTicketField::Telephone:
        return FUi->txtTelephone;
    case TSaleTicketField::None:
        break;
    }
    return nullptr;
}
