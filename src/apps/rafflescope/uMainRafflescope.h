#pragma once

#include "apps/rafflescope/TDrawRestrictions.h"
#include "apps/rafflescope/TRandomDraw.h"
#include "apps/rafflescope/TWinnerDisplay.h"
#include "core/startup/TBusyDisplay.h"
#include "core/startup/TProgramBlock.h"
#include "platform/ui/GuardedHandlers.h"

#include <QFont>
#include <QHash>
#include <QWidget>
#include <memory>
#include <random>

class QLabel;
class QMenu;
namespace Ui {
class TfrmTirage;
}

// The draw display of Rafflescope, shown on a screen while the prizes of the current fund
// raising are drawn: the club, the fund raising's edition, the current prize and its
// winner with the presence bar (green when the winning ticket was admitted at a door).
// The operator walks through the prizes with the arrow keys of the code field, records a
// winner by typing or scanning its number and Enter, or draws one at random by a
// double-click on the field; recorded and erased winners wait until they are sent.
// Its decisions live in TPrizeTable, TRandomDraw, TWinnerDisplay and TDrawCodeField.
class TfrmTirage : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmTirage(QWidget *aParent = nullptr);
    ~TfrmTirage() override;

    // Reloads the current fund raising, its sold tickets (cached) and its prizes (cached),
    // makes the first prize current and shows its winner. Winners not yet sent are offered
    // for sending first.
    void RefreshDB();
    // Whether the creation bound the window to its club (false when the program is ending).
    bool Bound() const { return FBound; }
    // Whether recorded or erased winners wait to be sent.
    bool PendingWinners() const;

    // The draw's random source; by default a generator seeded from the clock at show.
    void SetRandomSource(TRandomDraw::TRandomSource aSource);

    // The key handler of the code field, by key code (TDrawCodeField); the random draw
    // calls it with Enter.
    void txtCodeBarKeyDown(int aKey);

protected:
    void showEvent(QShowEvent *aEvent) override;
    void closeEvent(QCloseEvent *aEvent) override;
    bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
    void FormCreate();
    void FormShow();
    void FormCloseQuery();
    void PrepareControls();
    void ConnectHandlers();

    void ShowClub();
    void ShowEdition();
    void ShowPrize();
    void ShowFitted(QLabel *aLabel, const QString &aText);
    void FitLabel(QLabel *aLabel);
    void ClearTicketDisplay();
    void ShowTicket(int aBilletNo);
    void ShowWinnerDisplay(const TWinnerDisplay &aDisplay);
    void ShowCurrentWinner();
    // Refuses the number in the code field as a winner, aReason naming it ("%1").
    void RefuseTicket(const QString &aReason);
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
    // Puts the keyboard back in the code field of the active window.
    void TakeBackKeyboard();
    // An error or a message of a handler, told in a notice inside the window, where no box
    // takes the next number.
    void Tell(const QString &aText);
    void SendWinners();
    void SetPending(bool bPending);

    void sbutRefreshClick();
    void sbutApplyToServerClick();
    void txtCodeBarDblClick();
    void mnuResetCurWinnerClick();
    void mnuResetAllWinnerClick();
    void mnuAlmostRandomSettingsClick();
    void mnuResetConnectionClick();
    void mnuFullScreenClick();
    void lblCDblClick();
    void lblTDblClick();

    std::unique_ptr<Ui::TfrmTirage> FUi;
    std::unique_ptr<TBusyDisplay> FBusy;
    QMenu *PopupMenu1 = nullptr;
    std::mt19937 FGenerator;
    TRandomDraw::TRandomSource FRandom;
    // The club and holder labels with their design font and width and their whole text,
    // fitted to the window's size by FitLabel.
    struct TFittedLabel
    {
        QFont Font;
        int Width = 0;
        QString Text;
    };
    QHash<QLabel *, TFittedLabel> FFittedLabels;
    bool FBound = false;
    bool FShown = false;
};

// The draw restrictions (TfrmAlmostRandomDraw), for the life of the process.
extern bool OnlySold;
extern bool OnlyStubHandedIn;
extern bool OnlyPaid;
extern bool ExcludePreviousWinners;
TDrawRestrictions CurrentDrawRestrictions();
void SetDrawRestrictions(const TDrawRestrictions &aRestrictions);

// The program's main window, made last by the program block.
extern TfrmTirage *frmTirage;

// Rafflescope for the program block: its name, its build of the core and its main window.
TProgramDescription RafflescopeProgram();
