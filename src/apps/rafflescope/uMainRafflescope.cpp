#include "apps/rafflescope/uMainRafflescope.h"

#include "apps/rafflescope/TDrawCodeField.h"
#include "apps/rafflescope/TPrizeTable.h"
#include "apps/rafflescope/uAlmostRandomSettings.h"
#include "core/clubdata/TClubCacheFiles.h"
#include "core/clubdata/TClubSql.h"
#include "core/clubdata/uCohortdesk.h"
#include "core/settings/uINIOperation.h"
#include "core/startup/uMainServices.h"
#include "platform/memtable/TMemTable.h"
#include "platform/ui/FormDesign.h"
#include "platform/ui/GuardedHandlers.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/TScaledLayout.h"
#include "platform/ui/TWindowPlacement.h"
#include "ui_uMainRafflescope.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QShowEvent>
#include <QStyle>
#include <QtMath>

using namespace Qt::StringLiterals;
namespace ini = uINIOperation;

TfrmTirage *frmTirage = nullptr;

bool OnlySold = false;
bool OnlyStubHandedIn = false;
bool OnlyPaid = false;
bool ExcludePreviousWinners = false;

namespace {

const QString TicketCacheFile = u"Billets.mtb"_s;
const QString PrizeCacheFile = u"DrawLotsPrizes.mtb"_s;
const QString ResetWinnersCaption = u"Mise a zéro des gagnants"_s;
const QString SendQuestion =
    u"Les changements n'ont pas été enregistré. Clicker OUI pour appliqué les changements ?"_s;
const QString UnknownTicket =
    u"Le billet %1 n'est pas un billet vendu de cette levée de fonds : aucun gagnant n'est enregistré."_s;
const QString CancelledTicket = u"Le billet %1 est annulé : aucun gagnant n'est enregistré."_s;
// The smallest font, in design pixels, that a long name is shrunk to before it is shortened.
constexpr int SmallestFittedSize = 12;

// The stage behind the draw: deep violet fading to night blue, with a scatter of gold
// sparks along the top.
QPixmap Backdrop(const QSize &aSize)
{
    QPixmap picture(aSize);
    QPainter painter(&picture);
    QLinearGradient stage(0, 0, aSize.width() * 0.3, aSize.height());
    stage.setColorAt(0, QColor(0x2a, 0x0c, 0x3f));
    stage.setColorAt(1, QColor(0x0c, 0x16, 0x40));
    painter.fillRect(picture.rect(), stage);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    std::minstd_rand sparks(7);
    for (int spark = 0; spark < 70; ++spark) {
        const qreal x = sparks() % aSize.width();
        const qreal y = sparks() % qMax(1, aSize.height() / 2);
        const qreal radius = 1.5 + sparks() % 3;
        painter.setBrush(QColor(255, 215, 0, 40 + int(sparks() % 90)));
        painter.drawEllipse(QPointF(x, y), radius, radius);
    }
    return picture;
}

QString Text(const TMemTable &aTable, const QString &aField)
{
    const TField *field = aTable.FindField(aField);
    return field != nullptr ? field->AsString() : QString();
}

} // namespace

TDrawRestrictions CurrentDrawRestrictions()
{
    return {OnlySold, OnlyStubHandedIn, OnlyPaid, ExcludePreviousWinners};
}

void SetDrawRestrictions(const TDrawRestrictions &aRestrictions)
{
    OnlySold = aRestrictions.OnlySold;
    OnlyStubHandedIn = aRestrictions.OnlyStubHandedIn;
    OnlyPaid = aRestrictions.OnlyPaid;
    ExcludePreviousWinners = aRestrictions.ExcludePreviousWinners;
}

TProgramDescription RafflescopeProgram()
{
    return {u"Rafflescope"_s, TBuildProfile::Lite, [] {
                auto window = std::make_unique<TfrmTirage>();
                frmTirage = window.get();
                return std::unique_ptr<QWidget>(std::move(window));
            }};
}

TfrmTirage::TfrmTirage(QWidget *aParent)
    : QWidget(aParent)
    , FUi(std::make_unique<Ui::TfrmTirage>())
{
    FUi->setupUi(this);
    FBusy = std::make_unique<TBusyDisplay>(FUi->ScaledLayout1, FUi->AniIndicator1);
    FRandom = [this](int aCount) { return std::uniform_int_distribution<int>(0, aCount - 1)(FGenerator); };
    PrepareControls();
    ConnectHandlers();
    FormCreate();
}

TfrmTirage::~TfrmTirage()
{
    if (frmTirage == this)
        frmTirage = nullptr;
}

void TfrmTirage::SetRandomSource(TRandomDraw::TRandomSource aSource)
{
    FRandom = std::move(aSource);
}

void TfrmTirage::PrepareControls()
{
    // A system menu and a minimise button, no maximise: the window goes full screen from
    // its menu.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    UsePixelFontSizesBelow(FUi->ScaledLayout1);
    for (QLabel *label :
         {FUi->lblClubName, FUi->lblTicketName, FUi->lblTicketCie, FUi->lblTicketTel, FUi->lblTicketVendeur})
        FFittedLabels.insert(label, {label->font(), label->width(), QString()});
    FUi->imgBackground->setPixmap(Backdrop(QSize(1135, 760)));
    FUi->sbutRefresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    FUi->sbutApplyToServer->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));

    PopupMenu1 = AddPopupMenu(this, u"PopupMenu1"_s,
                              {FUi->mnuFullScreen, FUi->mnuResetAllWinner, FUi->mnuResetCurWinner,
                               FUi->mnuAlmostRandomSettings, FUi->mnuResetConnection},
                              {FUi->ScaledLayout1, FUi->imgBackground, FUi->imgLogo, FUi->lblClubName,
                               FUi->lblEdition, FUi->lblTirage, FUi->lblNo, FUi->lblTitle, FUi->lblDes,
                               FUi->lblFelicitation, FUi->Panel1});
}

void TfrmTirage::ConnectHandlers()
{
    FUi->txtCodeBar->installEventFilter(this);
    FUi->ScaledLayout1->installEventFilter(this);
    FUi->lblC->installEventFilter(this);
    FUi->lblT->installEventFilter(this);
    connect(FUi->sbutRefresh, &QToolButton::clicked, this, Handled([this] { sbutRefreshClick(); }));
    connect(FUi->sbutApplyToServer, &QToolButton::clicked, this,
            Handled([this] { sbutApplyToServerClick(); }));
    connect(FUi->mnuFullScreen, &QAction::triggered, this, Handled([this] { mnuFullScreenClick(); }));
    connect(FUi->mnuResetAllWinner, &QAction::triggered, this, Handled([this] { mnuResetAllWinnerClick(); }));
    connect(FUi->mnuResetCurWinner, &QAction::triggered, this, Handled([this] { mnuResetCurWinnerClick(); }));
    connect(FUi->mnuAlmostRandomSettings, &QAction::triggered, this,
            Handled([this] { mnuAlmostRandomSettingsClick(); }));
    connect(FUi->mnuResetConnection, &QAction::triggered, this,
            Handled([this] { mnuResetConnectionClick(); }));

    // The prize labels follow the current prize, as bound controls do.
    TMemTable *prizes = Cohortdesk->FDMemTableDrawLotsPrizes;
    connect(prizes, &TMemTable::Reset, this, [this] { ShowPrize(); });
    connect(prizes, &TMemTable::CursorMoved, this, [this] { ShowPrize(); });
    connect(prizes, &TMemTable::RowChanged, this, [this] { ShowPrize(); });
}

void TfrmTirage::FormCreate()
{
    FUi->txtCodeBar->setValidator(new QRegularExpressionValidator(
        QRegularExpression(u"["_s + TDrawCodeField::AcceptedCharacters + u"]*"_s), FUi->txtCodeBar));
    // In the top left corner at its design size, or smaller to fit a laptop's screen with its
    // title bar.
    TWindowPlacement::Apply(*this, QSize(1135, 760), TWindowPlacement::TPlace::TopLeft);
    ClearTicketDisplay();
    if (!uMainServices::InitClubConnection(this, FUi->lblVersion))
        return;
    FBound = true;
    OnlySold = true;
}

void TfrmTirage::showEvent(QShowEvent *aEvent)
{
    QWidget::showEvent(aEvent);
    if (aEvent->spontaneous() || FShown || !FBound)
        return;
    FShown = true;
    RunHandled([this] { FormShow(); });
}

void TfrmTirage::FormShow()
{
    FGenerator.seed(std::mt19937::result_type(QDateTime::currentMSecsSinceEpoch()));
    Cohortdesk->GetClubInfos(false);
    Cohortdesk->GetFundRaising(false);
    ShowClub();
    ShowEdition();
    RefreshDB();
    FUi->txtCodeBar->setFocus();
}

void TfrmTirage::closeEvent(QCloseEvent *aEvent)
{
    // Winners that could not be sent keep the window open, still waiting.
    if (!RunGuarded([this] { FormCloseQuery(); }, [this](const QString &aText) { Tell(aText); })) {
        aEvent->ignore();
        return;
    }
    QWidget::closeEvent(aEvent);
}

void TfrmTirage::FormCloseQuery()
{
    if (PendingWinners() && Prompts().AskYesNo(SendQuestion, true))
        SendWinners();
}

bool TfrmTirage::eventFilter(QObject *aWatched, QEvent *aEvent)
{
    if (aWatched == FUi->txtCodeBar) {
        if (aEvent->type() == QEvent::KeyPress) {
            const auto *keyEvent = static_cast<QKeyEvent *>(aEvent);
            const int key = TDrawCodeField::KeyCode(keyEvent->key(), keyEvent->text());
            if (key != 0) {
                RunHandled([this, key] { txtCodeBarKeyDown(key); });
                return true;
            }
        } else if (aEvent->type() == QEvent::MouseButtonDblClick) {
            RunHandled([this] { txtCodeBarDblClick(); });
            return true;
        }
    } else if (aWatched == FUi->ScaledLayout1 && aEvent->type() == QEvent::Resize) {
        // The layout has its new size: the names are fitted again for it.
        for (auto label = FFittedLabels.keyBegin(); label != FFittedLabels.keyEnd(); ++label)
            FitLabel(*label);
    } else if (aEvent->type() == QEvent::MouseButtonDblClick) {
        if (aWatched == FUi->lblC)
            RunHandled([this] { lblCDblClick(); });
        else if (aWatched == FUi->lblT)
            RunHandled([this] { lblTDblClick(); });
    }
    return QWidget::eventFilter(aWatched, aEvent);
}

void TfrmTirage::RefreshDB()
{
    // Winners not yet sent would be lost by the reload: the operator sends them or drops them.
    if (PendingWinners() && Prompts().AskYesNo(SendQuestion, true))
        SendWinners();
    try {
        FBusy->ShowBusy(0.5);
        const auto hideBusy = qScopeGuard([this] { FBusy->HideBusy(); });
        ini::CurrentFundRaising = Cohortdesk->GetCurrentFundRaising();
        ini::WriteIniFile(ini::IniFilePath);
        TMemTable &billets = *Cohortdesk->FDMemTableBillets;
        Cohortdesk->GetBilletsSQLMemTable(u"SELECT * FROM Billets WHERE FundRaisingName = "_s +
                                              TClubSql::Q(ini::CurrentFundRaising) + u" AND Vendu = 1"_s,
                                          billets);
        TClubCacheFiles::Save(billets, TicketCacheFile);
        Cohortdesk->GetDrawLotsPrizes(ini::CurrentFundRaising, true);
        TMemTable &prizes = *Cohortdesk->FDMemTableDrawLotsPrizes;
        if (prizes.Active())
            prizes.First();
    } catch (...) {
        // Half reloaded, the prize shown and the panel may no longer belong together: the
        // panel shows no winner rather than another prize's.
        ClearTicketDisplay();
        throw;
    }
    // The prizes hold the server's winners now: nothing waits any more, and the panel shows
    // the first prize's own winner, read from the tickets just loaded.
    SetPending(false);
    ShowCurrentWinner();
}

bool TfrmTirage::PendingWinners() const
{
    return !FUi->sbutApplyToServer->isHidden();
}

void TfrmTirage::SetPending(bool bPending)
{
    FUi->sbutApplyToServer->setVisible(bPending);
}

void TfrmTirage::SendWinners()
{
    // A winner refused for good leaves the log, told: only those still to send keep the button.
    const auto pending =
        qScopeGuard([this] { SetPending(Cohortdesk->FDMemTableDrawLotsPrizes->ChangeCount() > 0); });
    Cohortdesk->ApplyUpdateDrawLotsPrizes();
}

void TfrmTirage::ShowClub()
{
    const TMemTable &clubs = *Cohortdesk->FDMemTableClubInfos;
    const bool loaded = clubs.Active() && !clubs.IsEmpty();
    ShowFitted(FUi->lblClubName, loaded ? Text(clubs, u"ClubName"_s) : QString());
    QPixmap logo;
    if (const TField *picture = loaded ? clubs.FindField(u"ClubLogo"_s) : nullptr; picture != nullptr)
        logo.loadFromData(picture->AsVariant().toByteArray());
    FUi->imgLogo->setPixmap(logo);
}

void TfrmTirage::ShowFitted(QLabel *aLabel, const QString &aText)
{
    FFittedLabels[aLabel].Text = aText;
    FitLabel(aLabel);
}

void TfrmTirage::FitLabel(QLabel *aLabel)
{
    // A long club or holder name keeps to its label's width: a smaller font first, down to
    // a size still read from the back of the room, and only then an ellipsis. The width is
    // measured with the font as the scaled layout draws it at the window's size, since a
    // font does not always stretch as the window does.
    const TFittedLabel design = FFittedLabels.value(aLabel);
    const qreal scaleX = FUi->ScaledLayout1->ScaleX();
    const qreal scaleY = FUi->ScaledLayout1->ScaleY();
    const int room = qFloor((design.Width - 8) * scaleX);
    const auto drawn = [&](const QFont &aFont) {
        return QFontMetrics(TScaledLayout::ScaledFont(aFont, scaleX, scaleY));
    };
    QFont font = design.Font;
    QString shown = design.Text;
    const int wanted = drawn(font).horizontalAdvance(design.Text);
    if (font.pixelSize() > 0 && wanted > room) {
        font.setPixelSize(qMax(SmallestFittedSize, font.pixelSize() * room / wanted));
        while (font.pixelSize() > SmallestFittedSize && drawn(font).horizontalAdvance(design.Text) > room)
            font.setPixelSize(font.pixelSize() - 1);
        shown = drawn(font).elidedText(design.Text, Qt::ElideRight, room);
    }
    aLabel->setText(shown);
    FUi->ScaledLayout1->SetDesignFont(aLabel, font);
}

void TfrmTirage::ShowEdition()
{
    // A fund raising that the table does not hold shows no edition, never the edition of
    // whichever row the load left current.
    TMemTable &fundRaisings = *Cohortdesk->FDMemTableFundRaising;
    const bool found =
        fundRaisings.Active() && fundRaisings.Locate(u"FundRaisingName"_s, ini::CurrentFundRaising);
    FUi->lblEdition->setText(found ? Text(fundRaisings, u"Notes"_s) : QString());
}

void TfrmTirage::ShowPrize()
{
    const TMemTable &prizes = *Cohortdesk->FDMemTableDrawLotsPrizes;
    const bool current = TPrizeTable::HasCurrentPrize(prizes);
    const auto show = [&](QLabel *aLabel, const QString &aField) {
        aLabel->setText(current ? Text(prizes, aField) : QString());
    };
    show(FUi->lblNo, u"PrizeNo"_s);
    show(FUi->lblTitle, u"DisplayedText"_s);
    show(FUi->lblDes, u"Notes"_s);
    show(FUi->lblValue, u"Value"_s);
    show(FUi->lblWinner, u"WinnerBilletID"_s);
}

void TfrmTirage::ClearTicketDisplay()
{
    ShowWinnerDisplay(TWinnerDisplay());
}

void TfrmTirage::ShowTicket(int aBilletNo)
{
    FBusy->ShowBusy(0.5);
    const auto hideBusy = qScopeGuard([this] { FBusy->HideBusy(); });
    ClearTicketDisplay();
    ShowWinnerDisplay(TWinnerDisplay::ForTicket(*Cohortdesk->FDMemTableBillets, aBilletNo));
}

void TfrmTirage::ShowWinnerDisplay(const TWinnerDisplay &aDisplay)
{
    FUi->lblTicketNumber1->setText(aDisplay.Number);
    ShowFitted(FUi->lblTicketName, aDisplay.Name);
    ShowFitted(FUi->lblTicketCie, aDisplay.Company);
    ShowFitted(FUi->lblTicketTel, aDisplay.Phone);
    ShowFitted(FUi->lblTicketVendeur, aDisplay.Seller);
    FUi->lblMsg->setText(aDisplay.Message);
    FUi->Rectangle1_Presence->SetFill(aDisplay.Presence);
}

void TfrmTirage::ShowCurrentWinner()
{
    if (const std::optional<int> winner = TPrizeTable::ShownWinner(*Cohortdesk->FDMemTableDrawLotsPrizes))
        ShowTicket(*winner);
    else
        ClearTicketDisplay();
}

void TfrmTirage::txtCodeBarKeyDown(int aKey)
{
    TMemTable &prizes = *Cohortdesk->FDMemTableDrawLotsPrizes;
    QLineEdit *codeBar = FUi->txtCodeBar;
    switch (aKey) {
    case TDrawCodeField::KeyRight:
        TPrizeTable::MoveNext(prizes);
        codeBar->setCursorPosition(0);
        codeBar->setFocus();
        break;
    case TDrawCodeField::KeyLeft:
        TPrizeTable::MovePrior(prizes);
        codeBar->setCursorPosition(0);
        codeBar->setFocus();
        break;
    case TDrawCodeField::KeyEnter: {
        if (codeBar->text().isEmpty())
            return;
        const std::optional<int> number = TDrawCodeField::TicketNumber(codeBar->text());
        TMemTable &billets = *Cohortdesk->FDMemTableBillets;
        if (!number || !TWinnerDisplay::IsLoadedTicket(billets, *number)) {
            RefuseTicket(UnknownTicket);
            return;
        }
        // The random draw never picks a cancelled ticket; a typed one wins nothing either.
        if (TWinnerDisplay::IsCancelledTicket(billets, *number)) {
            RefuseTicket(CancelledTicket);
            return;
        }
        ShowTicket(*number);
        // Without a prize there is nothing to record the winner on.
        if (TPrizeTable::HasCurrentPrize(prizes)) {
            TPrizeTable::SetCurrentWinner(prizes, *number);
            SetPending(true);
        }
        codeBar->clear();
        codeBar->setFocus();
        break;
    }
    default:
        return;
    }
    ShowCurrentWinner();
}

void TfrmTirage::RefuseTicket(const QString &aReason)
{
    // A mistyped or foreign number never becomes a winner: only a sold ticket of the fund
    // raising, not cancelled, can be handed a prize.
    QLineEdit *codeBar = FUi->txtCodeBar;
    const QString typed = codeBar->text();
    // The field is emptied as after a recorded winner, so the next scan is never glued to the
    // refused number; the message names it.
    codeBar->clear();
    ShowCurrentWinner();
    Tell(aReason.arg(typed));
    codeBar->setFocus();
}

void TfrmTirage::RunHandled(const std::function<void()> &aHandler)
{
    RunGuarded(aHandler, [this](const QString &aText) { Tell(aText); });
    TakeBackKeyboard();
}

void TfrmTirage::TakeBackKeyboard()
{
    // The next number typed or scanned must reach the code field.
    ::TakeBackKeyboard(*this, FUi->txtCodeBar);
}

void TfrmTirage::Tell(const QString &aText)
{
    // The notice takes no key and goes with the next number, so it never covers the winner
    // shown after it.
    Prompts().ShowNotice(aText, this);
}

void TfrmTirage::txtCodeBarDblClick()
{
    TMemTable &prizes = *Cohortdesk->FDMemTableDrawLotsPrizes;
    if (!TPrizeTable::HasCurrentPrize(prizes))
        return;
    if (TPrizeTable::CurrentWinner(prizes)) {
        Tell(u"Ce tirage a déjà un gagnant !"_s);
        return;
    }
    const int position = prizes.RecNo();
    const QString filter = TRandomDraw::FilterText(CurrentDrawRestrictions(), TPrizeTable::Winners(prizes));
    const std::optional<int> drawn = TRandomDraw::Draw(*Cohortdesk->FDMemTableBillets, filter, FRandom);
    prizes.SetRecNo(position);
    if (!drawn) {
        Tell(u"La sélection ne donne aucun billet"_s);
        return;
    }
    ini::DrawnTicketNo = *drawn;
    FUi->txtCodeBar->setText(QString::number(*drawn));
    txtCodeBarKeyDown(TDrawCodeField::KeyEnter);
}

void TfrmTirage::sbutRefreshClick()
{
    RefreshDB();
}

void TfrmTirage::sbutApplyToServerClick()
{
    SendWinners();
}

void TfrmTirage::mnuResetCurWinnerClick()
{
    TMemTable &prizes = *Cohortdesk->FDMemTableDrawLotsPrizes;
    if (!TPrizeTable::HasCurrentPrize(prizes))
        return;
    if (!Prompts().AskYesNo(u"Etes-vous sur de vouloir supprimer le gagnant pour ce prix ?"_s))
        return;
    TPrizeTable::SetCurrentWinner(prizes, std::nullopt);
    ClearTicketDisplay();
    SetPending(true);
    FUi->txtCodeBar->setFocus();
}

void TfrmTirage::mnuResetAllWinnerClick()
{
    const uMainServices::TOperatorRights rights = uMainServices::CheckOperatorRights(
        ResetWinnersCaption, [this](const QString &aText) { Tell(aText); });
    if (rights == uMainServices::TOperatorRights::Invalid)
        return;
    if (rights == uMainServices::TOperatorRights::Allowed) {
        Cohortdesk->ResetTirage();
        // Every winner is erased, those waiting to be sent with the others.
        SetPending(false);
    }
    RefreshDB();
}

void TfrmTirage::mnuAlmostRandomSettingsClick()
{
    TfrmAlmostRandomDraw dialog(this);
    dialog.SetRestrictions(CurrentDrawRestrictions());
    dialog.exec();
    SetDrawRestrictions(dialog.Restrictions());
}

void TfrmTirage::mnuResetConnectionClick()
{
    // The program ends with the connection: winners not yet sent are sent or dropped first,
    // as at closing, and a send that fails keeps the program, its settings and its caches.
    if (PendingWinners()) {
        if (Prompts().AskYesNo(SendQuestion, true))
            SendWinners();
        else
            SetPending(false);
    }
    uMainServices::ResetConnection({TicketCacheFile, PrizeCacheFile});
}

void TfrmTirage::mnuFullScreenClick()
{
    // The action has already turned its check mark over: the mark is the new state.
    setWindowState(FUi->mnuFullScreen->isChecked() ? windowState() | Qt::WindowFullScreen
                                                   : windowState() & ~Qt::WindowFullScreen);
}

void TfrmTirage::lblCDblClick()
{
    FUi->lblTicketCie->setHidden(!FUi->lblTicketCie->isHidden());
}

void TfrmTirage::lblTDblClick()
{
    FUi->lblTicketTel->setHidden(!FUi->lblTicketTel->isHidden());
}
