#pragma once

#include "apps/wicketeer/TTicketDisplay.h"
#include "apps/wicketeer/TTicketHolder.h"
#include "core/startup/TBusyDisplay.h"
#include "core/startup/TProgramBlock.h"
#include "platform/ui/GuardedHandlers.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFont>
#include <QScopeGuard>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QMenu;
class TMemTableModel;
class TTicketGridModel;
namespace Ui {
class TMainForm;
}

// The door window of Wicketeer: the operator scans or types the number printed on a ticket;
// the club server records the entry at this station's door and answers with a status code,
// and the window shows the ticket's holder, the status in words and the number of people
// present. Everything lies on ScaledLayout1, so the whole window scales with its size.
class TMainForm : public QWidget
{
    Q_OBJECT

public:
    explicit TMainForm(QWidget *aParent = nullptr);
    ~TMainForm() override;

    // Reloads the current fund raising, the sold tickets and the active members, and shows
    // the server's presence count. Sales still waiting go first; when they cannot, the reload
    // is held back and the volunteer is told that the reload button lets them go, unless
    // bLetSalesGo, when they are let go and the reload is done.
    void RefreshDB(bool bLetSalesGo = false);
    // A reload that the volunteer asked for: RefreshDB, whose outcome replaces an earlier
    // failure on the status line. Asked while the status line tells a reload held back by
    // waiting sales, it lets them go.
    void Reload();
    // Whether the creation bound the window to its club (false when the program is ending).
    bool Bound() const { return FBound; }

protected:
    void showEvent(QShowEvent *aEvent) override;
    void closeEvent(QCloseEvent *aEvent) override;
    bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
    void FormCreate();
    void FormShow();
    void PrepareControls();
    void ConnectHandlers();
    void LoadBigLogo();
    // The captions of the holder lines: "Nom:" and the others, each followed by its line.
    QList<QLabel *> CaptionLines() const;
    void FitCaptionLine(QLabel &aCaption);
    void ShowBigLogo();

    // An event handler of the window: guarded, its error told inside the window, and the
    // keyboard taken back afterwards.
    template <typename THandler> auto Handled(THandler aHandler)
    {
        return GuardedThen(
            std::move(aHandler), [this] { TakeBackKeyboard(); },
            [this](const QString &aText) { Tell(aText); });
    }
    // Runs a handler of the window's own events as Handled does.
    void RunHandled(const std::function<void()> &aHandler);
    // Puts the keyboard back in the code field (automatic mode) of the active window.
    void TakeBackKeyboard();
    // An error or a message of a handler, told inside the window, where no box takes the
    // next scan: on the status line while the ticket display shows, else in a notice.
    void Tell(const QString &aText);
    // aReason on the status line, in red, on a cleared display.
    void ShowFailure(const QString &aReason);

    void sbutRefreshClick();
    void txtCodebarKeyDown();
    // Runs a scan's validation; an error it ends with is shown on the status line. False then.
    bool RunScan(const std::function<void()> &aScan);
    void mnuResetConnectionClick();

    // Manual mode: the ticket grid, its filters and the entry erase.
    void BindTickets();
    void ApplyGridColumns();
    void cmdManuelClick();
    void cmdAutomatiqueClick();
    void SwitchToManualMode();
    void SwitchToAutomaticMode();
    // The grid and the filter controls, enabled in manual mode only.
    QList<QWidget *> ManualControls() const;
    void ClearFilters();
    void ApplyFilters();
    void txtNomCompletKeyUp();
    void cboVendeurChange(int aIndex);
    void chkCtrlClick(bool bChecked);
    void grdBilletDblClick();
    void mnuEraseEntryClick();
    void EraseTicketEntry(int aBilletNo);
    // The grid row the operator selected, or -1.
    int SelectedRow() const;
    // The ticket table's cursor shown as the grid's selected row.
    void SelectCurrentTicket();

    // The sale at the door.
    void cmdSaleTicketClick();
    // Sends the sales that wait in the tickets' log (their send failed) and returns, as
    // sentences, what became of them; raises, saying so, when some still wait, with how to
    // finish them when bHowToFinish.
    QString SendPendingSales(bool bHowToFinish = true);
    // The sales waiting in the station go before the window or the connection, which would
    // lose them: sent, or, when they cannot be, let go if the volunteer answers aGoOn with Yes.
    // Whether to go on; aTold gets what became of them (bGood: every one stored), or why they
    // still wait.
    bool PendingSalesGone(const QString &aGoOn, QString &aTold, bool &bGood);
    // The sales that an earlier run of the program left waiting, sent again at the start, as
    // SendPendingSales.
    QString SendRestoredSales();
    // What became of waiting sales, on the status line or, in manual mode, in a notice.
    void TellSales(const QString &aNews, bool bGood);

    // Administration menus and the big picture.
    void mnuResetAllEntryClick();
    void mnuBigLogoClick();
    void mnuEraseBigLogoClick();
    void MenuItem1Click();
    void mnuClearMaskClick();
    void ValidateTicket(int aBilletNo);
    // Reads one ticket from the club server: its entry goes into the loaded row, and its
    // holder as the server has it now is the answer (nothing when the server has none).
    std::optional<TTicketHolder> FetchTicket(int aBilletNo);
    // A scan whose answer was lost, until the ticket read again from the server tells what
    // became of it.
    struct TLostScan
    {
        int BilletNo = 0;
        QElapsedTimer SinceSent; // on the steady clock, never the station's wall clock
        std::optional<TTicketHolder> Before;
    };
    // Reads the ticket and shows it admitted when its entry is the scan's, "déja entré"
    // otherwise; false, with nothing shown, when the server holds no entry.
    bool ShowLostScanOutcome(const TLostScan &aScan, bool bEconoBandwidth);
    void ShowPresenceCount(int aCount);
    void ShowTicketDisplay(const TTicketDisplay &aDisplay);
    QScopeGuard<std::function<void()>> BeginTicketRequest();
    void BindSellers();
    bool EconoBandwidth() const;

    void ShowBusy(qreal aOpacity);
    void HideBusy();

    std::unique_ptr<Ui::TMainForm> FUi;
    std::unique_ptr<TBusyDisplay> FBusy;
    QMenu *PopupMenu1 = nullptr;
    QMenu *PopupMenu_GridManuel = nullptr;
    TMemTableModel *FSellers = nullptr;
    TTicketGridModel *FTicketGrid = nullptr;
    QPixmap FBigLogo;
    // The code field holds a scan that failed, kept for a retry with Enter.
    bool FFailedScanShown = false;
    // The status line tells a failure, in red.
    bool FFailureShown = false;
    // What the status line tells of a reload that waiting sales held back, while it tells it.
    QString FReloadHeldBack;
    std::optional<TLostScan> FLostScan;
    // The last key typed in the code field was a carriage return.
    bool FAfterCarriageReturn = false;
    // The status line's design font, room and colour.
    QFont FWarningFont;
    QSize FWarningRoom;
    QColor FWarningColour;
    bool FBound = false;
    bool FShown = false;
};

// The program's main window, made last by the program block.
extern TMainForm *MainForm;

// Wicketeer for the program block: its name, its build of the core and its main window.
TProgramDescription WicketeerProgram();
