/*
 * Runs the sampling window: button clicks and timer ticks ask FSchedule for a decision, and
 * ApplyControls then carries its state to the timers and widgets. TakeSnapshot counts the entries,
 * appends a row to the samples' table, sends it and reloads the list. The first show loads the
 * data and enters wait mode, but only when FormCreate has bound the club. Loads, samples and the
 * statistics reset each hold a TRequestScope on FSchedule, so a tick arriving meanwhile is
 * dropped, not queued.
 */
#include "apps/turnvista/uMainTurnvista.h"

#include "apps/turnvista/MultiDetailAppearanceU.h"
#include "apps/turnvista/TListItemAppearanceDelegate.h"
#include "apps/turnvista/TTimeOfDay.h"
#include "core/clubdata/EChangesRefused.h"
#include "core/clubdata/uCohortdesk.h"
#include "core/settings/uINIOperation.h"
#include "core/startup/uMainServices.h"
#include "platform/memtable/TMemTable.h"
#include "platform/rest/EAnswerLost.h"
#include "platform/ui/FormDesign.h"
#include "platform/ui/GuardedHandlers.h"
#include "platform/ui/TMemTableModel.h"
#include "platform/ui/TScaledLayout.h"
#include "platform/ui/TWindowPlacement.h"
#include "ui_uMainTurnvista.h"

#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QRadialGradient>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTimer>

#include <limits>

using namespace Qt::StringLiterals;
namespace ini = uINIOperation;

TfrmTurnvista *frmTurnvista = nullptr;

namespace {

const QString SampleCacheFile = u"Turnvista.mtb"_s;
const QString ResetStatsCaption = u"Mise a zéro des statistiques pour la levée de fond courante"_s;

// The evening-blue backdrop of the wall display.
QPixmap Backdrop(const QSize &aSize)
{
    QPixmap picture(aSize);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, aSize.height());
    // The sky is opaque and painted first because a new QPixmap holds undefined pixels.
    sky.setColorAt(0, QColor(0x0b, 0x1d, 0x3a));
    sky.setColorAt(1, QColor(0x12, 0x4a, 0x5c));
    painter.fillRect(picture.rect(), sky);
    // At 902 x 673 the glow is centred near (722, 101) with a radius of about 541 pixels. It ends
    // in the same gold at alpha 0, so it fades out without a rim.
    QRadialGradient glow(QPointF(aSize.width() * 0.8, aSize.height() * 0.15), aSize.width() * 0.6);
    glow.setColorAt(0, QColor(255, 215, 0, 46));
    glow.setColorAt(1, QColor(255, 215, 0, 0));
    painter.fillRect(picture.rect(), glow);
    return picture;
}

// A running timer is left alone because start() would begin its interval again. ApplyControls runs
// after each sample, and a restart there would push the next tick back by the time the sample
// took.
void SwitchTimer(QTimer *aTimer, bool bOn)
{
    if (!bOn)
        aTimer->stop();
    else if (!aTimer->isActive())
        aTimer->start();
}

} // namespace

TProgramDescription TurnvistaProgram()
{
    return {u"Turnvista"_s, TBuildProfile::Lite, [] {
                auto window = std::make_unique<TfrmTurnvista>();
                // The global only observes the window; the returned pointer owns it, and the
                // destructor clears the global.
                frmTurnvista = window.get();
                return std::unique_ptr<QWidget>(std::move(window));
            }};
}

TfrmTurnvista::TfrmTurnvista(QWidget *aParent)
    : QWidget(aParent)
    , FUi(std::make_unique<Ui::TfrmTurnvista>())
{
    // The order matters: setupUi makes the widgets the other steps use, PrepareControls makes the
    // timers that ConnectHandlers connects, and FormCreate binds the club once everything else is
    // in place.
    FUi->setupUi(this);
    FBusy = std::make_unique<TBusyDisplay>(FUi->ScaledLayout1, FUi->AniIndicator1);
    PrepareControls();
    PrepareSampleList();
    ConnectHandlers();
    FormCreate();
}

TfrmTurnvista::~TfrmTurnvista()
{
    // Destroying a second window leaves the global alone when it points to another one.
    if (frmTurnvista == this)
        frmTurnvista = nullptr;
}

void TfrmTurnvista::SetClock(TSamplingSchedule::TClock aClock)
{
    FSchedule.SetClock(std::move(aClock));
}

void TfrmTurnvista::PrepareControls()
{
    // Done before FStatusFont is kept: ApplyControls calculates with pixelSize(), which Qt reports
    // as -1 for a font sized in points.
    UsePixelFontSizes({FUi->lblClubName, FUi->lblFundRaisingYear, FUi->lblStatus, FUi->Label7,
                       FUi->lblNBPresence, FUi->lblLastSnap});
    // A failed sample's reason runs over more than one line, in a smaller size.
    FStatusFont = FUi->ScaledLayout1->DesignFont(FUi->lblStatus);
    FUi->lblStatus->setWordWrap(true);
    FUi->imgBackground->setPixmap(Backdrop(QSize(902, 673)));
    FUi->sbutRefresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));

    tmrControl = new QTimer(this);
    tmrControl->setObjectName(u"tmrControl"_s);
    tmrControl->setInterval(TSamplingSchedule::ControlInterval);
    // No interval is set yet, and a QTimer left at its default of 0 would fire continuously. The
    // wait mode and manual start handlers set it before ApplyControls can start the timer.
    tmrSnapshot = new QTimer(this);
    tmrSnapshot->setObjectName(u"tmrSnapshot"_s);

    PopupMenu1 = AddPopupMenu(
        this, u"PopupMenu1"_s, {FUi->mnuFullScreen, FUi->mnuResetAllStats, FUi->mnuResetConnection},
        {FUi->ScaledLayout1, FUi->imgBackground, FUi->lblClubName, FUi->lblFundRaisingYear});
}

void TfrmTurnvista::PrepareSampleList()
{
    RegisterMultiDetailAppearances();
    QListView *list = FUi->ListView_BilletsList;
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FSamples = new TMemTableModel(Cohortdesk->FDMemTableTurnvista, this);
    list->setModel(FSamples);
    FSamples->TrackCursor(list->selectionModel());
    // A load may bring the columns in another order: the bindings follow them.
    connect(FSamples, &QAbstractItemModel::modelReset, this, [this] { BindSampleList(); });
    BindSampleList();
}

void TfrmTurnvista::BindSampleList()
{
    const std::array<int, 3> columns{FSamples->ColumnOf(u"TimeFrame"_s), FSamples->ColumnOf(u"TotalAtTime"_s),
                                     FSamples->ColumnOf(u"IncrementAtTime"_s)};
    // A reload that keeps the column order keeps the delegate too. The null test makes the first
    // call build one even if the columns equal the initial -1, -1, -1.
    if (FSampleAppearance != nullptr && columns == FBoundColumns)
        return;
    QListView *list = FUi->ListView_BilletsList;
    auto *delegate = new TListItemAppearanceDelegate(list);
    delegate->SetItemAppearance(u"TMultiDetailItemAppearance"_s);
    delegate->SetItemEditAppearance(u"TMultiDetailShowCheckAppearance"_s);
    // The cast is unchecked: it relies on the appearance name set just above, so the two must
    // change together.
    auto *appearance = static_cast<TMultiDetailItemAppearance *>(delegate->ItemAppearance());
    // Time, total and increase on one line.
    appearance->MultiDetail1()->SetHeight(0);
    appearance->MultiDetail1()->SetPlaceOffset(QPointF(50, 0));
    appearance->MultiDetail2()->SetHeight(0);
    appearance->MultiDetail2()->SetPlaceOffset(QPointF(100, 0));
    appearance->MultiDetail3()->SetTextColor(Qt::red);
    appearance->MultiDetail3()->SetVertAlign(TListItemAlign::Leading);
    appearance->MultiDetail3()->SetPlaceOffset(QPointF(25, 25));
    appearance->Accessory()->SetAccessoryType(TAccessoryType::Detail);
    appearance->Accessory()->SetVisible(false);
    delegate->SetItemHeight(30);
    delegate->SetItemEditHeight(30);
    delegate->SetItemSpacing(5);
    delegate->SetShowSelection(false);
    delegate->BindMember(u"Text"_s, columns[0]);
    delegate->BindMember(u"Detail1"_s, columns[1]);
    delegate->BindMember(u"Detail2"_s, columns[2]);
    // The view does not own its delegate. The new one is installed before the old one is deleted,
    // so the view never points to a deleted object; on the first call the delete acts on null and
    // does nothing.
    list->setItemDelegate(delegate);
    delete FSampleAppearance;
    FSampleAppearance = delegate;
    FBoundColumns = columns;
}

void TfrmTurnvista::ConnectHandlers()
{
    connect(FUi->sbutRefresh, &QToolButton::clicked, this, Guarded([this] { sbutRefreshClick(); }));
    connect(FUi->butWatingMode, &QPushButton::clicked, this, Guarded([this] { butWatingModeClick(); }));
    connect(FUi->butStart, &QPushButton::clicked, this, Guarded([this] { butStartClick(); }));
    connect(FUi->butStop, &QPushButton::clicked, this, Guarded([this] { butStopClick(); }));
    connect(FUi->mnuFullScreen, &QAction::triggered, this, Guarded([this] { mnuFullScreenClick(); }));
    connect(FUi->mnuResetAllStats, &QAction::triggered, this, Guarded([this] { mnuResetAllStatsClick(); }));
    connect(FUi->mnuResetConnection, &QAction::triggered, this,
            Guarded([this] { mnuResetConnectionClick(); }));
    // The timer handlers are connected without Guarded because they call RunGuarded themselves,
    // which also covers direct calls to these public methods.
    connect(tmrControl, &QTimer::timeout, this, [this] { tmrControlTimer(); });
    connect(tmrSnapshot, &QTimer::timeout, this, [this] { tmrSnapshotTimer(); });
}

void TfrmTurnvista::FormCreate()
{
    // The validator limits the characters, not the time: "99:99" can be typed and is refused only
    // when it is parsed.
    const QRegularExpression times(u"["_s + TTimeOfDay::AcceptedCharacters + u"]*"_s);
    FUi->editStartTime->setValidator(new QRegularExpressionValidator(times, FUi->editStartTime));
    FUi->editStopTime->setValidator(new QRegularExpressionValidator(times, FUi->editStopTime));
    // In the top left corner at its design size, or smaller to fit a small screen with its
    // title bar.
    TWindowPlacement::Apply(*this, QSize(902, 673), TWindowPlacement::TPlace::TopLeft);
    // On false FBound stays false, and showEvent then neither loads anything nor enters wait mode.
    if (!uMainServices::InitClubConnection(this, FUi->lblVersion))
        return;
    FBound = true;
}

void TfrmTurnvista::showEvent(QShowEvent *aEvent)
{
    QWidget::showEvent(aEvent);
    // Spontaneous events come from the window system, for instance when a minimized window is
    // restored. FShown is set before FormShow runs, so a further show event arriving during its
    // requests, or after they failed, does not start the loading again.
    if (aEvent->spontaneous() || FShown || !FBound)
        return;
    FShown = true;
    RunGuarded([this] { FormShow(); });
}

void TfrmTurnvista::FormShow()
{
    {
        // One scope covers all the loads, so no tick is taken between two of them; RefreshDB nests
        // its own, which the schedule's request count allows. If a load throws, the entry into
        // wait mode below is skipped.
        const TSamplingSchedule::TRequestScope request(FSchedule);
        Cohortdesk->GetClubInfos(false);
        Cohortdesk->GetFundRaising(false);
        ShowClubAndFundRaising();
        RefreshDB();
    }
    butWatingModeClick();
}

void TfrmTurnvista::ShowClubAndFundRaising()
{
    const TMemTable &clubs = *Cohortdesk->FDMemTableClubInfos;
    const TField *clubName = clubs.FindField(u"ClubName"_s);
    FUi->lblClubName->setText(clubs.Active() && !clubs.IsEmpty() && clubName != nullptr ? clubName->AsString()
                                                                                        : QString());
    // A fund raising that the table does not hold shows under its settings name, never
    // under the name of whichever row the load left current.
    TMemTable &fundRaisings = *Cohortdesk->FDMemTableFundRaising;
    // Locate moves the table to the matching row, which is the row FieldByName then reads. A
    // closed table is never searched.
    const bool found =
        fundRaisings.Active() && fundRaisings.Locate(u"FundRaisingName"_s, ini::CurrentFundRaising);
    FUi->lblFundRaisingYear->setText(found ? fundRaisings.FieldByName(u"FundRaisingName"_s)->AsString()
                                           : ini::CurrentFundRaising);
}

void TfrmTurnvista::RefreshDB()
{
    const TSamplingSchedule::TRequestScope request(FSchedule);
    {
        FBusy->ShowBusy(0.5);
        // The guard hides the busy display even when a request throws. The exception then also
        // skips TakeStoredTotal, so the schedule keeps the total it had.
        const auto hideBusy = qScopeGuard([this] { FBusy->HideBusy(); });
        FUi->lblNBPresence->setText(QString::number(Cohortdesk->GetNbEntry(0)));
        Cohortdesk->GetTurnvista(ini::CurrentFundRaising, true);
    }
    FSchedule.TakeStoredTotal(LastStoredTotal());
    GoToLastSnapshot();
}

// Returns 0 for a closed or empty table. With keys 7, 9, 8 and totals 120, 150, 135 it returns
// 150, the total of key 9; of two equal keys the later row wins. The walk moves the table's cursor
// in spite of the const, so RefreshDB positions it again afterwards.
int TfrmTurnvista::LastStoredTotal() const
{
    // The newest sample is the one with the highest key, whatever order the server sends.
    TMemTable &samples = *Cohortdesk->FDMemTableTurnvista;
    if (!samples.Active())
        return 0;
    int newestKey = std::numeric_limits<int>::min();
    int total = 0;
    for (samples.First(); !samples.Eof(); samples.Next()) {
        const int key = samples.FieldByName(u"TV_ID"_s)->AsInteger();
        if (key >= newestKey) {
            newestKey = key;
            total = samples.FieldByName(u"TotalAtTime"_s)->AsInteger();
        }
    }
    return total;
}

void TfrmTurnvista::GoToLastSnapshot()
{
    TMemTable &samples = *Cohortdesk->FDMemTableTurnvista;
    if (!samples.Active())
        return;
    // Stepping to Eof leaves the last row in table order current, which need not be the one with
    // the highest key that LastStoredTotal looks for.
    samples.First();
    while (!samples.Eof())
        samples.Next();
}

double TfrmTurnvista::Minutes() const
{
    return FUi->spinMinutes->value();
}

void TfrmTurnvista::sbutRefreshClick()
{
    RefreshDB();
}

void TfrmTurnvista::butWatingModeClick()
{
    FSchedule.EnterWaitMode(Minutes(), FUi->editStartTime->text());
    // The interval is read after EnterWaitMode has taken it from the minutes. A later change of
    // the minutes has no effect until wait mode or a manual start is entered again.
    tmrSnapshot->setInterval(FSchedule.SnapshotInterval());
    ApplyControls();
}

void TfrmTurnvista::butStartClick()
{
    FSchedule.ManualStart(Minutes());
    tmrSnapshot->setInterval(FSchedule.SnapshotInterval());
    // The buttons follow the state before the first sample, which may fail or stop the sampling.
    ApplyControls();
    // The snapshot timer already runs, so its period counts from the click. A tick that fires
    // while this first sample waits for the server is skipped.
    TakeSnapshot();
}

void TfrmTurnvista::butStopClick()
{
    // Does not cancel a sample in progress: TakeSnapshot carries on and ends with its own
    // ApplyControls.
    FSchedule.ManualStop();
    ApplyControls();
}

void TfrmTurnvista::tmrControlTimer()
{
    RunGuarded([this] {
        if (!FSchedule.AcceptsControlTick())
            return;
        // With "17:00" as start text, a tick at exactly 17:00:00 keeps waiting and the next one,
        // ten seconds later, begins the sampling. An invalid text leaves through RunGuarded with
        // the window still waiting.
        if (!FSchedule.ControlTick(FUi->editStartTime->text()))
            return;
        ApplyControls();
        TakeSnapshot();
    });
}

void TfrmTurnvista::tmrSnapshotTimer()
{
    RunGuarded([this] {
        // A skipped tick is not made up for: when a sample outlasts the interval, the next one
        // waits for the following tick.
        if (FSchedule.AcceptsSnapshotTick())
            TakeSnapshot();
    });
}

void TfrmTurnvista::TakeSnapshot()
{
    const TSamplingSchedule::TRequestScope request(FSchedule);
    // Read once, so that the stop test at the end uses the text the sample began with, even if the
    // edit has changed since.
    const QString stopText = FUi->editStopTime->text();
    // Outside the try on purpose: an invalid stop time goes to the caller's guard before anything
    // is counted or appended.
    TSample sample = FSchedule.BeginSample(stopText);
    // A server failure goes to the status line, never to a box: a box opened from the
    // timer's handler would hold the timer until someone clicks, and the next tick is the
    // retry.
    QString earlierRefused;
    try {
        StoreSample(sample);
    } catch (const EAnswerLost &lost) {
        FSchedule.SampleUnconfirmed(sample, lost);
        ApplyControls();
        // Like the other early returns, this one skips EndSample. With a stop time of 22:00, a
        // sample that fails at 22:03 leaves the sampling on, and the next one stored stops it.
        return;
    } catch (const EChangesRefused &refused) {
        // Refused for good, a sample leaves the log; an earlier one refused leaves this one stored.
        if (refused.Names().contains(TCohortdesk::SampleName(sample.TimeFrame))) {
            FSchedule.SampleFailed(sample, refused.Message());
            ApplyControls();
            return;
        }
        earlierRefused = refused.Message();
    } catch (...) {
        FSchedule.SampleFailed(sample, ErrorText(std::current_exception()));
        ApplyControls();
        return;
    }
    // Comes before EarlierRefused, since a stored sample ends the failure shown so far and would
    // otherwise wipe out the refusal just reported.
    FSchedule.SampleStored();
    if (!earlierRefused.isEmpty())
        FSchedule.EarlierRefused(sample, earlierRefused);
    FUi->lblLastSnap->setText(u"Dernier échantillon "_s + sample.TimeFrame);
    // Caught here because the sample is already stored: a failed reload must not keep EndSample
    // from testing the stop time.
    try {
        RefreshDB();
    } catch (...) {
        // An earlier sample refused stays told beside the reload's failure.
        FSchedule.ReloadFailed(sample, ErrorText(std::current_exception()) +
                                           (earlierRefused.isEmpty() ? QString() : u" "_s + earlierRefused));
    }
    // The result is not needed, since ApplyControls reads the new state. With a stop time of
    // 22:00, a sample at exactly 22:00:00 lets the sampling go on and one at 22:00:30 stops it.
    FSchedule.EndSample(sample, stopText);
    ApplyControls();
}

void TfrmTurnvista::StoreSample(TSample &aSample)
{
    TMemTable &samples = *Cohortdesk->FDMemTableTurnvista;
    // The first increase of this process is measured from the samples already stored.
    if (!FSchedule.HasSampled() && !samples.Active())
        RefreshDB();
    // The total is recorded before the send, so it becomes the previous total even if the send
    // fails: after a failed 150, a count of 170 gives an increment of 20.
    FSchedule.RecordTotal(aSample, Cohortdesk->GetNbEntry(0));

    // After a failed reload the table is closed; the sample still goes to the server.
    if (!samples.Active())
        samples.Open();
    samples.Append();
    samples.FieldByName(u"FundRaisingName"_s)->SetAsString(ini::CurrentFundRaising);
    samples.FieldByName(u"TimeFrame"_s)->SetAsString(aSample.TimeFrame);
    samples.FieldByName(u"TotalAtTime"_s)->SetAsInteger(aSample.Total);
    samples.FieldByName(u"IncrementAtTime"_s)->SetAsInteger(aSample.Increment);
    Cohortdesk->ApplyUpdateTurnvista();
}

// The schedule's state reaches the widgets only through here, so a handler that changes the state
// must call this afterwards. Repeated calls are harmless: running timers keep their phase and an
// unchanged font is not set again.
void TfrmTurnvista::ApplyControls()
{
    const TSamplingControls controls = FSchedule.Controls();
    FUi->lblStatus->setText(controls.StatusText);
    // The window's own gold status colour, or red for a failed sample.
    FUi->lblStatus->setStyleSheet(controls.SampleFailed ? u"color: #ff4040;"_s : QString());
    // Starts from the design font, not the label's present one, so repeated failures do not shrink
    // it further. A 40 pixel font becomes 24, and qMax keeps a tiny one at 1, since Qt refuses a
    // pixel size of 0.
    QFont statusFont = FStatusFont;
    if (controls.SampleFailed)
        statusFont.setPixelSize(qMax(1, FStatusFont.pixelSize() * 3 / 5));
    if (FUi->ScaledLayout1->DesignFont(FUi->lblStatus) != statusFont)
        FUi->ScaledLayout1->SetDesignFont(FUi->lblStatus, statusFont);
    SwitchTimer(tmrControl, controls.ControlTimerOn);
    SwitchTimer(tmrSnapshot, controls.SnapshotTimerOn);
    FUi->butWatingMode->setEnabled(controls.WaitModeEnabled);
    FUi->butStart->setEnabled(controls.StartEnabled);
    FUi->butStop->setEnabled(controls.StopEnabled);
    if (controls.SettingsEnabled)
        UnlockSettings();
    else
        LockSettings();
}

void TfrmTurnvista::LockSettings()
{
    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (QWidget *setting :
         {static_cast<QWidget *>(FUi->spinMinutes), static_cast<QWidget *>(FUi->editStartTime),
          static_cast<QWidget *>(FUi->editStopTime)})
        setting->setEnabled(false);
}

void TfrmTurnvista::UnlockSettings()
{
    for (QWidget *setting :
         {static_cast<QWidget *>(FUi->spinMinutes), static_cast<QWidget *>(FUi->editStartTime),
          static_cast<QWidget *>(FUi->editStopTime)})
        setting->setEnabled(true);
}

void TfrmTurnvista::mnuFullScreenClick()
{
    // The action has already turned its check mark over: the mark is the new state.
    setWindowState(FUi->mnuFullScreen->isChecked() ? windowState() | Qt::WindowFullScreen
                                                   : windowState() & ~Qt::WindowFullScreen);
}

void TfrmTurnvista::mnuResetAllStatsClick()
{
    // No tick during the check and the reset: a sample now would go to the statistics
    // being erased.
    const TSamplingSchedule::TRequestScope request(FSchedule);
    const uMainServices::TOperatorRights rights = uMainServices::CheckOperatorRights(ResetStatsCaption);
    // Invalid ends here without a reload; Allowed erases and reloads; any other answer only
    // reloads.
    if (rights == uMainServices::TOperatorRights::Invalid)
        return;
    if (rights == uMainServices::TOperatorRights::Allowed)
        Cohortdesk->ResetStatistique();
    // The reload does not restart the increments once this process has sampled: after a total of
    // 150, a count of 160 still gives 10.
    RefreshDB();
    GoToLastSnapshot();
}

void TfrmTurnvista::mnuResetConnectionClick()
{
    uMainServices::ResetConnection({SampleCacheFile});
}
