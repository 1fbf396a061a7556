#pragma once

#include "apps/turnvista/TSamplingSchedule.h"
#include "core/startup/TBusyDisplay.h"
#include "core/startup/TProgramBlock.h"

#include <QFont>
#include <QWidget>
#include <array>
#include <memory>

class QMenu;
class QTimer;
class TListItemAppearanceDelegate;
class TMemTableModel;
namespace Ui {
class TfrmTurnvista;
}

// The wall display of Turnvista: between a start and a stop time of day it takes a sample
// at a set interval (how many people the club server has admitted to the current fund
// raising so far), stores it on the server and shows the running list of samples with the
// club, the fund raising, the people present and the version. Its decisions live in
// TSamplingSchedule; the window runs them, talks to the club data module and shows them.
class TfrmTurnvista : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmTurnvista(QWidget *aParent = nullptr);
    ~TfrmTurnvista() override;

    // Shows the people present and reloads (and caches) the current fund raising's samples.
    void RefreshDB();
    // Whether the creation bound the window to its club (false when the program is ending).
    bool Bound() const { return FBound; }

    // The time of day of the control tick and of the samples; tests set their own.
    void SetClock(TSamplingSchedule::TClock aClock);
    const TSamplingSchedule &Schedule() const { return FSchedule; }

    // The timers' handlers as the timers run them (an error goes to the error display);
    // a tick that comes while a server request runs is skipped.
    void tmrControlTimer();
    void tmrSnapshotTimer();

protected:
    void showEvent(QShowEvent *aEvent) override;

private:
    void FormCreate();
    void FormShow();
    void PrepareControls();
    void PrepareSampleList();
    void BindSampleList();
    void ConnectHandlers();
    void ShowClubAndFundRaising();

    void sbutRefreshClick();
    void butWatingModeClick();
    void butStartClick();
    void butStopClick();
    void mnuFullScreenClick();
    void mnuResetAllStatsClick();
    void mnuResetConnectionClick();

    void TakeSnapshot();
    void StoreSample(TSample &aSample);
    int LastStoredTotal() const;
    void ApplyControls();
    void LockSettings();
    void UnlockSettings();
    void GoToLastSnapshot();
    double Minutes() const;

    std::unique_ptr<Ui::TfrmTurnvista> FUi;
    std::unique_ptr<TBusyDisplay> FBusy;
    TSamplingSchedule FSchedule;
    QTimer *tmrControl = nullptr;
    QTimer *tmrSnapshot = nullptr;
    QMenu *PopupMenu1 = nullptr;
    TMemTableModel *FSamples = nullptr;
    TListItemAppearanceDelegate *FSampleAppearance = nullptr;
    std::array<int, 3> FBoundColumns{-1, -1, -1};
    QFont FStatusFont; // the status line's design font
    bool FBound = false;
    bool FShown = false;
};

// The program's main window, made last by the program block.
extern TfrmTurnvista *frmTurnvista;

// Turnvista for the program block: its name, its build of the core and its main window.
TProgramDescription TurnvistaProgram();
