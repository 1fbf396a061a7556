#include "apps/wicketeer/uMainWicketeer.h"

#include "apps/wicketeer/TBigLogoFile.h"
#include "apps/wicketeer/TCodebarInput.h"
#include "apps/wicketeer/TTicketEntries.h"
#include "apps/wicketeer/TTicketFilter.h"
#include "apps/wicketeer/TTicketGridModel.h"
#include "apps/wicketeer/TTicketHolder.h"
#include "apps/wicketeer/TTicketStatus.h"
#include "apps/wicketeer/uSaleTicket.h"
#include "core/clubdata/TClubClock.h"
#include "core/clubdata/TClubSql.h"
#include "core/clubdata/TWaitingSales.h"
#include "core/clubdata/uCohortdesk.h"
#include "core/clubserver/uZIDovaroClient.h"
#include "core/settings/uINIOperation.h"
#include "core/startup/uMainServices.h"
#include "platform/memtable/TMemTable.h"
#include "platform/rest/EAnswerLost.h"
#include "platform/ui/FormDesign.h"
#include "platform/ui/GuardedHandlers.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/TMemTableModel.h"
#include "platform/ui/TWindowPlacement.h"
#include "ui_uMainWicketeer.h"

#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QScreen>
#include <QtMath>

using namespace Qt::StringLiterals;
namespace ini = uINIOperation;

TMainForm *MainForm = nullptr;

namespace {

const QString &PictureSettingsFile = TBigLogoFile::PictureSettingsFile;
// Why a scan failed, on the status line.
const QColor FailedScanColour(0xd0, 0x00, 0x00);
// The smallest font, in design pixels, that a long reason is shrunk to.
constexpr int SmallestReasonSize = 9;

// A white letter on a coloured disc, bold, a little smaller than the disc.
void DrawDiscLetter(QPainter &aPainter, const QRectF &aDisc, const QColor &aColour, const QString &aLetter)
{
    aPainter.setRenderHint(QPainter::Antialiasing);
    aPainter.setPen(Qt::NoPen);
    aPainter.setBrush(aColour);
    aPainter.drawEllipse(aDisc);
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(qRound(aDisc.height() * 0.7));
    font.setBold(true);
    aPainter.setFont(font);
    aPainter.setPen(Qt::white);
    aPainter.drawText(aDisc, Qt::AlignCenter, aLetter);
}

// The maker's mark in the bottom right corner.
QPixmap CompanyLogo()
{
    const QColor colour(0x1f, 0x4e, 0x8c);
    QPixmap logo(340, 92);
    logo.fill(Qt::white);
    QPainter painter(&logo);
    DrawDiscLetter(painter, QRectF(6, 14, 64, 64), colour, u"Q"_s);
    painter.setPen(colour);
    painter.drawText(QRectF(80, 0, 260, 92), Qt::AlignVCenter | Qt::AlignLeft, u"Quillora"_s);
    return logo;
}

// The unpaid mark left of the status line.
QPixmap UnpaidMark()
{
    QPixmap mark(36, 36);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    DrawDiscLetter(painter, QRectF(1, 1, 34, 34), Qt::red, u"$"_s);
    return mark;
}

} // namespace

TProgramDescription WicketeerProgram()
{
    return {u"Wicketeer"_s, TBuildProfile::Full, [] {
                auto window = std::make_unique<TMainForm>();
                MainForm = window.get();
                return std::unique_ptr<QWidget>(std::move(window));
            }};
}

TMainForm::TMainForm(QWidget *aParent)
    : QWidget(aParent)
    , FUi(std::make_unique<Ui::TMainForm>())
{
    FUi->setupUi(this);
    FBusy = std::make_unique<TBusyDisplay>(FUi->ScaledLayout1, FUi->AniIndicator1);
    PrepareControls();
    ConnectHandlers();
    FormCreate();
}

TMainForm::~TMainForm()
{
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::PrepareControls()
{
    // The design's font sizes are in device-independent pixels, as the window was drawn.
    UsePixelFontSizesBelow(FUi->ScaledLayout1);
    // Centred at its design size, or smaller to fit a laptop's screen with its title bar.
    TWindowPlacement::Apply(*this, QSize(1280, 799), TWindowPlacement::TPlace::Centred);

    FUi->sbutRefresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    FUi->imgCieLOGO->setPixmap(CompanyLogo());
    FUi->imgCieLOGO->setScaledContents(true);
    FUi->imgUnPaid->setPixmap(UnpaidMark());
    FUi->imgUnPaid->setScaledContents(true);
    FUi->imgBigLogo->installEventFilter(this);
    FWarningFont = FUi->lblWarning->font();
    FWarningRoom = FUi->lblWarning->size();
    FWarningColour = FUi->lblWarning->palette().color(QPalette::WindowText);
    for (QLabel *caption : CaptionLines())
        caption->installEventFilter(this);

    PopupMenu1 = AddPopupMenu(this, u"PopupMenu1"_s,
                              {FUi->mnuResetAllEntry, FUi->mnuResetConnection, FUi->mnuEconoBandWidth,
                               FUi->mnuBigLogo, FUi->mnuEraseBigLogo, FUi->MenuItem1, FUi->mnuClearMask},
                              {FUi->ScaledLayout1, FUi->Rectangle1, FUi->Rectangle3, FUi->imgBigLogo});
    // The grid's menu opens where its rows were right-clicked: the position is the viewport's.
    PopupMenu_GridManuel = new QMenu(this);
    PopupMenu_GridManuel->setObjectName(u"PopupMenu_GridManuel"_s);
    PopupMenu_GridManuel->addAction(FUi->mnuEraseEntry);
    FUi->grdBillet->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FUi->grdBillet, &QWidget::customContextMenuRequested, this, [this](const QPoint &aPos) {
        PopupMenu_GridManuel->popup(FUi->grdBillet->viewport()->mapToGlobal(aPos));
    });
}

void TMainForm::ConnectHandlers()
{
    FUi->txtCodebar->installEventFilter(this);
    connect(FUi->sbutRefresh, &QToolButton::clicked, this, Handled([this] { sbutRefreshClick(); }));
    connect(FUi->mnuResetConnection, &QAction::triggered, this,
            Handled([this] { mnuResetConnectionClick(); }));
    // mnuEconoBandWidth is a check item: the action turns its mark over itself, and every
    // validation reads it; the keyboard comes back to the code field all the same.
    connect(FUi->mnuEconoBandWidth, &QAction::triggered, this, [this] { TakeBackKeyboard(); });

    connect(FUi->cmdManuel, &QPushButton::clicked, this, Handled([this] { cmdManuelClick(); }));
    connect(FUi->cmdAutomatique, &QPushButton::clicked, this, Handled([this] { cmdAutomatiqueClick(); }));
    connect(FUi->cmdClearFilter, &QPushButton::clicked, this, Handled([this] { ClearFilters(); }));
    for (QLineEdit *filter : {FUi->txtNomComplet, FUi->txtCompagnie, FUi->txtTel, FUi->txtVendeur})
        filter->installEventFilter(this);
    connect(FUi->cboVendeur, &QComboBox::activated, this,
            Handled([this](int aIndex) { cboVendeurChange(aIndex); }));
    connect(FUi->chkCtrl, &QCheckBox::clicked, this,
            Handled([this](bool bChecked) { chkCtrlClick(bChecked); }));
    connect(FUi->grdBillet, &QTableView::doubleClicked, this, Handled([this] { grdBilletDblClick(); }));
    connect(FUi->mnuEraseEntry, &QAction::triggered, this, Handled([this] { mnuEraseEntryClick(); }));
    connect(FUi->cmdSaleTicket, &QPushButton::clicked, this, Handled([this] { cmdSaleTicketClick(); }));
    connect(FUi->mnuResetAllEntry, &QAction::triggered, this, Handled([this] { mnuResetAllEntryClick(); }));
    connect(FUi->mnuBigLogo, &QAction::triggered, this, Handled([this] { mnuBigLogoClick(); }));
    connect(FUi->sbutBigLogo, &QPushButton::clicked, this, Handled([this] { mnuBigLogoClick(); }));
    connect(FUi->mnuEraseBigLogo, &QAction::triggered, this, Handled([this] { mnuEraseBigLogoClick(); }));
    connect(FUi->MenuItem1, &QAction::triggered, this, Handled([this] { MenuItem1Click(); }));
    connect(FUi->mnuClearMask, &QAction::triggered, this, Handled([this] { mnuClearMaskClick(); }));
}

void TMainForm::FormCreate()
{
    FUi->chkCtrl->hide();
    ShowTicketDisplay(TTicketDisplay());
    FUi->txtCodebar->setValidator(new QRegularExpressionValidator(
        QRegularExpression(u"["_s + TCodebarInput::AcceptedCharacters + u"]*"_s), FUi->txtCodebar));
    if (!uMainServices::InitClubConnection(this, FUi->lblVersion))
        return;
    FBound = true;
    BindSellers();
    BindTickets();
    LoadBigLogo();
}

void TMainForm::LoadBigLogo()
{
    const QString settings = ini::DataFolder + PictureSettingsFile;
    if (!QFileInfo::exists(settings))
        return;
    ini::ReadImageIni(settings);
    // A picture that cannot be read leaves the window without it and the load button shown.
    const QPixmap picture(ini::ImagePath);
    if (picture.isNull())
        return;
    FBigLogo = picture;
    ShowBigLogo();
    FUi->sbutBigLogo->hide();
}

void TMainForm::ShowBigLogo()
{
    if (FBigLogo.isNull())
        return;
    FUi->imgBigLogo->setPixmap(
        FBigLogo.scaled(FUi->imgBigLogo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TMainForm::showEvent(QShowEvent *aEvent)
{
    QWidget::showEvent(aEvent);
    if (aEvent->spontaneous() || FShown || !FBound)
        return;
    FShown = true;
    RunHandled([this] { FormShow(); });
}

bool TMainForm::eventFilter(QObject *aWatched, QEvent *aEvent)
{
    if (aWatched == FUi->txtCodebar && aEvent->type() == QEvent::KeyPress) {
        const auto *keyEvent = static_cast<QKeyEvent *>(aEvent);
        const TCodebarInput::TScanKey scanKey =
            TCodebarInput::ScanKey(keyEvent->key(), keyEvent->text(), FAfterCarriageReturn);
        FAfterCarriageReturn = TCodebarInput::IsCarriageReturn(keyEvent->key(), keyEvent->text());
        if (scanKey == TCodebarInput::TScanKey::EndsNothing)
            return true;
        if (scanKey == TCodebarInput::TScanKey::EndsScan) {
            RunHandled([this] { txtCodebarKeyDown(); });
            return true;
        }
        // The failed scan's selection may have gone with a click or a dialog: a new
        // scan still replaces the failed one, while any other key starts editing it.
        if (FFailedScanShown && keyEvent->text().size() == 1 && keyEvent->text().front().isDigit())
            FUi->txtCodebar->selectAll();
        FFailedScanShown = false;
    } else if (aEvent->type() == QEvent::KeyRelease &&
               (aWatched == FUi->txtNomComplet || aWatched == FUi->txtCompagnie || aWatched == FUi->txtTel ||
                aWatched == FUi->txtVendeur)) {
        RunGuarded([this] { txtNomCompletKeyUp(); }, [this](const QString &aText) { Tell(aText); });
    } else if (aWatched == FUi->imgBigLogo && aEvent->type() == QEvent::Resize) {
        ShowBigLogo();
    } else if (aWatched == FUi->grdBillet->viewport() && aEvent->type() == QEvent::Resize) {
        // A new scale of the window, or the scroll bar come or gone.
        ApplyGridColumns();
    } else if (aEvent->type() == QEvent::Resize || aEvent->type() == QEvent::FontChange) {
        if (auto *caption = qobject_cast<QLabel *>(aWatched);
            caption != nullptr && CaptionLines().contains(caption))
            FitCaptionLine(*caption);
    }
    return QWidget::eventFilter(aWatched, aEvent);
}

QList<QLabel *> TMainForm::CaptionLines() const
{
    return {FUi->lblN, FUi->lblC, FUi->lblT, FUi->lblV};
}

// The line after a holder caption is drawn with underscores; as many as the label holds in
// the font it has, which depends on the fonts installed and on the window's scale.
void TMainForm::FitCaptionLine(QLabel &aCaption)
{
    const QString text = aCaption.text();
    const qsizetype lineStart = text.indexOf(u'_');
    const QString caption = lineStart < 0 ? text : text.left(lineStart);
    const QFontMetrics metrics(aCaption.font());
    const int room = aCaption.contentsRect().width();
    const int underscore = qMax(1, metrics.horizontalAdvance(u'_'));
    QString line = caption + QString(qMax(0, (room - metrics.horizontalAdvance(caption)) / underscore), u'_');
    while (line.size() > caption.size() && metrics.horizontalAdvance(line) > room)
        line.chop(1);
    if (line != text)
        aCaption.setText(line);
}

void TMainForm::FormShow()
{
    FUi->lblWarning->clear();
    FUi->imgUnPaid->hide();
    FUi->txtCodebar->setFocus();
    QStringList failures;
    try {
        RefreshDB();
    } catch (...) {
        failures.append(ErrorText(std::current_exception()));
    }
    // The sales an earlier run left waiting go back into the tickets (into an empty list when
    // they could not be loaded) and are sent; what became of them is told with the load's
    // failure, if any.
    QString news;
    try {
        news = SendRestoredSales();
    } catch (...) {
        failures.append(ErrorText(std::current_exception()));
    }
    if (!failures.isEmpty())
        throw Exception(failures.join(u" "_s) + (news.isEmpty() ? QString() : u" "_s + news));
    if (!news.isEmpty())
        TellSales(news, Cohortdesk->SalesNewsAreGood());
}

QString TMainForm::SendRestoredSales()
{
    const TCohortdesk::TRestoredSales restored = Cohortdesk->RestoreWaitingSales();
    // A file set aside is told in red, with what became of this club's sales.
    const auto withSetAside = [&restored](const QString &aNews) -> QString {
        return restored.SetAside + (restored.SetAside.isEmpty() || aNews.isEmpty() ? QString() : u" "_s) +
               aNews;
    };
    QString news;
    if (!restored.Restored.isEmpty()) {
        try {
            news = SendPendingSales();
        } catch (const Exception &error) {
            throw Exception(withSetAside(error.Message()));
        }
        // A sale stored now is an entry the count read by the load did not hold.
        ShowPresenceCount(Cohortdesk->GetNbEntry(0));
    }
    if (!restored.SetAside.isEmpty())
        throw Exception(withSetAside(news));
    return news;
}

void TMainForm::TellSales(const QString &aNews, bool bGood)
{
    if (FUi->Panel1->isHidden()) {
        Prompts().ShowNotice(aNews, this);
        return;
    }
    TTicketDisplay told;
    told.Warning = aNews;
    told.Failed = !bGood;
    ShowTicketDisplay(told);
}

void TMainForm::RefreshDB(bool bLetSalesGo)
{
    ShowBusy(0.5);
    const auto hideBusy = qScopeGuard([this] { HideBusy(); });
    // The reload replaces the tickets and their log: a sale still waiting there goes first.
    // When it cannot, the reload is held back, and the volunteer is told that the reload
    // button lets it go. No box asks: the next scan's digits and Enter would answer it.
    QString news;
    bool good = true;
    try {
        news = SendPendingSales(/*bHowToFinish=*/false);
        good = Cohortdesk->SalesNewsAreGood();
    } catch (const Exception &error) {
        if (!bLetSalesGo) {
            const bool several = Cohortdesk->PendingSales().size() > 1;
            FReloadHeldBack = error.Message() +
                              u" Liste des billets non rechargée, pour ne rien perdre. Pour "_s
                              u"recharger quand même, cliquez de nouveau sur le bouton de rechargement : "_s +
                              (several ? u"les ventes seront alors perdues pour cette station."_s
                                       : u"la vente sera alors perdue pour cette station."_s);
            throw Exception(FReloadHeldBack);
        }
        news = Cohortdesk->LetPendingSalesGo();
        good = false;
    }
    // The settings live in memory: a settings file that cannot be written (a full disk) is told,
    // and the door still loads its tickets and sellers.
    QString notWritten;
    try {
        ini::CurrentFundRaising = Cohortdesk->GetCurrentFundRaising();
        try {
            ini::WriteIniFile(ini::IniFilePath);
        } catch (const EInOutError &error) {
            notWritten = error.Message();
        }
        Cohortdesk->GetBilletsSQLMemTable(u"SELECT * FROM Billets WHERE FundRaisingName = "_s +
                                              TClubSql::Q(ini::CurrentFundRaising) + u" AND Vendu = 1"_s,
                                          *Cohortdesk->FDMemTableBillets);
        Cohortdesk->GetMembers(false);
        FUi->cboVendeur->setModelColumn(qMax(0, FSellers->ColumnOf(u"NomComplet"_s)));
        ShowPresenceCount(Cohortdesk->GetNbEntry(0));
    } catch (const Exception &error) {
        // What became of the waiting sales is told with the reload's failure.
        if (news.isEmpty())
            throw;
        throw Exception(news + u" "_s + error.Message());
    }
    if (!notWritten.isEmpty())
        throw Exception(notWritten + (news.isEmpty() ? QString() : u" "_s + news));
    if (!news.isEmpty())
        TellSales(news, good);
}

void TMainForm::Reload()
{
    // Asked again while the status line tells that waiting sales held the reload back: the
    // volunteer lets them go.
    const bool letSalesGo = !FReloadHeldBack.isEmpty();
    // Done, the reload replaces an earlier failure on the status line; failed, it tells its own.
    if (FFailureShown)
        ShowTicketDisplay(TTicketDisplay());
    RefreshDB(letSalesGo);
}

QString TMainForm::SendPendingSales(bool bHowToFinish)
{
    if (Cohortdesk->PendingSales().isEmpty())
        return QString();
    QString failure;
    try {
        Cohortdesk->ApplyUpdateBillets();
    } catch (const Exception &error) {
        failure = error.Sentence();
    }
    // Stored, sold elsewhere or refused for good: each is told, and no longer waits.
    const QString news = Cohortdesk->SalesNewsTold();
    const QStringList names = Cohortdesk->PendingSaleNames();
    if (names.isEmpty())
        return news;
    // The tickets that still wait come first.
    const bool one = names.size() == 1;
    QString told =
        (one ? u"La vente en attente du billet %1 n'a pas pu être confirmée par le serveur : "_s
             : u"Les ventes en attente des billets %1 n'ont pas pu être confirmées par le serveur : "_s)
            .arg(TCohortdesk::Names(names)) +
        failure;
    if (bHowToFinish)
        told +=
            one ? u" Refaites la vente du même billet pour la terminer ; elle ne sera pas enregistrée deux fois."_s
                : u" Refaites la vente de chaque billet pour la terminer ; aucune ne sera enregistrée deux fois."_s;
    if (!Cohortdesk->WaitingSalesNotKept().isEmpty())
        told += (one ? u" Elle n'a pas pu être gardée sur le disque : "_s
                     : u" Elles n'ont pas pu être gardées sur le disque : "_s) +
                Cohortdesk->WaitingSalesNotKept();
    if (!news.isEmpty())
        told += u" "_s + news;
    throw Exception(told);
}

bool TMainForm::PendingSalesGone(const QString &aGoOn, QString &aTold, bool &bGood)
{
    aTold.clear();
    bGood = true;
    if (Cohortdesk->PendingSales().isEmpty())
        return true;
    try {
        aTold = SendPendingSales();
        bGood = Cohortdesk->SalesNewsAreGood();
        return true;
    } catch (const Exception &error) {
        aTold = error.Message();
    }
    const bool several = Cohortdesk->PendingSales().size() > 1;
    if (!Prompts().AskYesNo(aTold + u"\n\n"_s + aGoOn + u" "_s +
                                (several ? u"Les ventes seront perdues pour cette station."_s
                                         : u"La vente sera perdue pour cette station."_s),
                            false))
        return false;
    aTold = Cohortdesk->LetPendingSalesGo();
    bGood = false;
    return true;
}

void TMainForm::closeEvent(QCloseEvent *aEvent)
{
    // A sale still waiting in the log is lost with the window: it is sent first, or let go
    // only by the volunteer's own choice.
    bool close = true;
    RunGuarded(
        [&] {
            if (Cohortdesk == nullptr)
                return;
            QString news;
            bool good = true;
            close = PendingSalesGone(u"Fermer quand même ?"_s, news, good);
            // A sale sold elsewhere, refused or let go is told before the window goes.
            if (close && !news.isEmpty() && !good)
                Prompts().ShowMessage(news);
        },
        [this](const QString &aText) { Tell(aText); });
    if (!close) {
        aEvent->ignore();
        TakeBackKeyboard();
        return;
    }
    QWidget::closeEvent(aEvent);
}

void TMainForm::BindSellers()
{
    // The seller list follows the active members: their full names, shown and used as value.
    FSellers = new TMemTableModel(Cohortdesk->FDMemTableMembers, this);
    FUi->cboVendeur->setModel(FSellers);
    FUi->cboVendeur->setCurrentIndex(-1);
}

void TMainForm::sbutRefreshClick()
{
    Reload();
}

void TMainForm::txtCodebarKeyDown()
{
    const QString scanned = FUi->txtCodebar->text();
    if (scanned.isEmpty())
        return;
    const bool validated = RunScan([&] {
        QString code = scanned;
        if (!ini::InputMask.isEmpty()) {
            code = TCodebarInput::StripInputMask(scanned, ini::InputMask);
            Prompts().ShowNotice(code, this);
        }
        ValidateTicket(TCodebarInput::TicketNumber(code));
    });
    if (!validated) {
        // A scan that failed keeps its text, selected: Enter retries it and the next scan
        // replaces it instead of being glued to it.
        FUi->txtCodebar->selectAll();
        FFailedScanShown = true;
        return;
    }
    FFailedScanShown = false;
    FUi->txtCodebar->clear();
}

bool TMainForm::RunScan(const std::function<void()> &aScan)
{
    try {
        aScan();
        return true;
    } catch (...) {
        ShowFailure(ErrorText(std::current_exception()));
        return false;
    }
}

void TMainForm::RunHandled(const std::function<void()> &aHandler)
{
    RunGuarded(aHandler, [this](const QString &aText) { Tell(aText); });
    TakeBackKeyboard();
}

void TMainForm::TakeBackKeyboard()
{
    // The next scan must reach the code field; manual mode, where it is hidden, keeps its own
    // field.
    ::TakeBackKeyboard(*this, FUi->txtCodebar);
}

void TMainForm::Tell(const QString &aText)
{
    // Never in a box, which would take the next scan's digits and its Enter, so that ticket
    // would be neither sent nor refused. Manual mode hides the status line with the display.
    if (FUi->Panel1->isHidden())
        Prompts().ShowNotice(aText, this);
    else
        ShowFailure(aText);
}

void TMainForm::ShowFailure(const QString &aReason)
{
    TTicketDisplay failed;
    failed.Warning = aReason;
    failed.Failed = true;
    ShowTicketDisplay(failed);
}

// A scan or an erase clears the ticket display and keeps the code field disabled behind
// the busy display until the server has answered, also when the request fails.
QScopeGuard<std::function<void()>> TMainForm::BeginTicketRequest()
{
    ShowTicketDisplay(TTicketDisplay());
    FUi->txtCodebar->setEnabled(false);
    ShowBusy(0.3);
    return qScopeGuard(std::function<void()>([this] {
        FUi->txtCodebar->setEnabled(true);
        HideBusy();
        FUi->txtCodebar->setFocus();
    }));
}

void TMainForm::ValidateTicket(int aBilletNo)
{
    const auto restore = BeginTicketRequest();
    const bool econo = EconoBandwidth();
    TMemTable &billets = *Cohortdesk->FDMemTableBillets;
    // The ticket as this station knew it before the scan.
    const std::optional<TTicketHolder> before = TTicketHolder::Locate(billets, aBilletNo);
    // A lost scan is judged only when its own ticket is presented next: the entry a later
    // scan finds could be anyone's.
    if (FLostScan && FLostScan->BilletNo != aBilletNo)
        FLostScan.reset();
    // Presented again, the ticket of a scan that could not be judged is read first: the entry
    // may be that scan's own, recorded late, and a scan sent again would be refused for it
    // and leave a refused entry on the server.
    if (FLostScan && ShowLostScanOutcome(*FLostScan, econo))
        return;
    TLostScan scan{aBilletNo, QElapsedTimer(), before};
    scan.SinceSent.start();
    int code = 0;
    std::optional<TTicketHolder> holder;
    // Told when the scan is left to judge: the ticket is neither said entered nor not.
    const auto presentAgain = [aBilletNo](const EAnswerLost &aLost) -> QString {
        const QString unknown = u" : on ne sait pas encore s'il est entré. Présentez-le de nouveau."_s;
        if (aLost.Way() == EAnswerLost::TWay::TimedOut)
            return u"Le serveur n'a pas répondu à temps au billet #%1"_s.arg(aBilletNo) + unknown;
        return u"Billet #%1 : "_s.arg(aBilletNo) + aLost.How() + unknown;
    };
    // Reads the ticket after a lost answer; true when it told the scan's outcome. A reading
    // that fails leaves the scan to judge when the ticket is presented again.
    const auto judged = [&](const EAnswerLost &aLost) {
        try {
            // After a time-out the server may be hung: the volunteer, who has waited a whole
            // time-out already, does not wait a second one for the reading.
            std::optional<TZIDovaro::TShortWait> shortWait;
            if (aLost.MayStillLand())
                shortWait.emplace(*ZIDovaro);
            return ShowLostScanOutcome(*FLostScan, econo);
        } catch (const Exception &error) {
            throw Exception((aLost.MayStillLand()
                                 ? presentAgain(aLost)
                                 : u"La réponse du serveur au billet #%1 a été perdue et le billet "
                                   u"n'a pas pu être relu : on ne sait pas s'il est entré. "
                                   u"Présentez-le de nouveau."_s.arg(aBilletNo)) +
                            u" ("_s + error.Message() + u")"_s);
        }
    };
    try {
        code = Cohortdesk->SetEntry(aBilletNo, ini::DoorID, econo);
    } catch (const EAnswerLost &lost) {
        // Kept until the ticket is read: a scan that cannot be judged now is judged when it
        // is presented again.
        FLostScan = scan;
        if (judged(lost))
            return;
        // Out of time, or a gateway's answer: the server may still be working on the scan and
        // record it after this reading. Nothing is sent again, and the ticket presented again is
        // judged then.
        if (lost.MayStillLand())
            throw Exception(presentAgain(lost));
        // The connection broke: the server is done with the scan and holds no entry, so the
        // scan never reached it (a kept-alive connection the server closed while it was on its
        // way). Sent once more, it gets its normal answer.
        try {
            code = Cohortdesk->SetEntry(aBilletNo, ini::DoorID, econo);
        } catch (const EAnswerLost &again) {
            if (judged(again))
                return;
            if (again.MayStillLand())
                throw Exception(presentAgain(again));
            throw Exception(u"La réponse du serveur au billet #%1 a été perdue et le billet n'est pas entré. "
                            u"Présentez-le de nouveau."_s.arg(aBilletNo));
        }
    }
    // The earlier scan of this ticket lost its answer and could not be judged: the entry the
    // server refuses this one for may be that scan's own.
    if (code == TTicketStatus::AlreadyEntered && FLostScan && FLostScan->BilletNo == aBilletNo &&
        ShowLostScanOutcome(*FLostScan, econo))
        return;
    FLostScan.reset();
    // The answer changed nothing in the loaded row: it is the one read before the scan.
    if (code > 0 || code == TTicketStatus::AlreadyEntered)
        holder = before;
    if (TTicketStatus::NeedsReload(code, holder)) {
        // Entered at another door, or here, after the last reload: its time and door come
        // with the ticket read again alone, and the server's presence count with them.
        holder = FetchTicket(aBilletNo);
        if (!econo)
            ShowPresenceCount(Cohortdesk->GetNbEntry(0));
    }
    // The next scan of the same ticket finds its entry in the loaded row, at the time the
    // server recorded it.
    if (code > 0) {
        const QDateTime serverNow = Cohortdesk->ServerNow();
        TTicketEntries::WriteAdmission(billets, aBilletNo, ini::DoorID,
                                       serverNow.isValid() ? serverNow : TClubClock::Now());
    }
    ShowTicketDisplay(TTicketStatus::Display(code, aBilletNo, holder));
    if (const std::optional<int> count = TTicketStatus::PresenceCount(code, econo))
        ShowPresenceCount(*count);
}

bool TMainForm::ShowLostScanOutcome(const TLostScan &aScan, bool bEconoBandwidth)
{
    // The server may have recorded the entry: the ticket as the server holds it now tells.
    // Its entry is the scan's when it is not the one known before and was made after the
    // scan left, on the server's clock.
    const int billetNo = aScan.BilletNo;
    const std::optional<TTicketHolder> holder = FetchTicket(billetNo);
    const QDateTime serverNow = Cohortdesk->ServerNow();
    const QDateTime serverSent =
        serverNow.isValid() ? serverNow.addMSecs(-aScan.SinceSent.elapsed()) : QDateTime();
    const bool ownEntry = TTicketStatus::IsOwnEntry(aScan.Before, holder, ini::DoorID, serverSent);
    // Not entered yet, the scan stays to judge: a server that answered too late may still
    // record it, and the ticket presented again is then refused for the scan's own entry.
    if (!ownEntry && !(holder && holder->EnteredAt.isValid()))
        return false;
    FLostScan.reset();
    if (!bEconoBandwidth)
        ShowPresenceCount(Cohortdesk->GetNbEntry(0));
    ShowTicketDisplay(ownEntry ? TTicketStatus::AdmittedDisplay(billetNo, holder)
                               : TTicketStatus::Display(TTicketStatus::AlreadyEntered, billetNo, holder));
    return true;
}

std::optional<TTicketHolder> TMainForm::FetchTicket(int aBilletNo)
{
    TMemTable fetched;
    Cohortdesk->GetBilletsSQLMemTable(TTicketEntries::OneTicketSql(ini::CurrentFundRaising, aBilletNo),
                                      fetched);
    TTicketEntries::CopyEntry(fetched, *Cohortdesk->FDMemTableBillets, aBilletNo);
    // The holder as the server has it now, as a reload would show it.
    return TTicketHolder::Locate(fetched, aBilletNo);
}

void TMainForm::ShowPresenceCount(int aCount)
{
    FUi->lblNBPresence->setText(TTicketStatus::PresenceText(aCount));
}

void TMainForm::ShowTicketDisplay(const TTicketDisplay &aDisplay)
{
    QPalette palette = FUi->lblWarning->palette();
    FFailureShown = aDisplay.Failed;
    if (aDisplay.Warning != FReloadHeldBack)
        FReloadHeldBack.clear();
    palette.setColor(QPalette::WindowText, aDisplay.Failed ? FailedScanColour : FWarningColour);
    FUi->lblWarning->setPalette(palette);
    // A reason, or the news of several sales, is longer than a status: it wraps, in a font small
    // enough for the line's room.
    QFont font = FWarningFont;
    font.setBold(aDisplay.Failed);
    const bool wraps =
        aDisplay.Failed || QFontMetrics(font).horizontalAdvance(aDisplay.Warning) > FWarningRoom.width();
    FUi->lblWarning->setWordWrap(wraps);
    if (wraps)
        font = FontToFit(font, aDisplay.Warning, FWarningRoom, SmallestReasonSize);
    // Higher than its room even in the smallest font, a text shows from its first line.
    const bool overflows = wraps && QFontMetrics(font)
                                            .boundingRect(QRect(0, 0, FWarningRoom.width(), 1 << 20),
                                                          Qt::TextWordWrap, aDisplay.Warning)
                                            .height() > FWarningRoom.height();
    FUi->lblWarning->setAlignment(Qt::AlignLeft | (overflows ? Qt::AlignTop : Qt::AlignVCenter));
    if (FUi->ScaledLayout1->DesignFont(FUi->lblWarning) != font)
        FUi->ScaledLayout1->SetDesignFont(FUi->lblWarning, font);
    FUi->lblTicketNumber1->setText(aDisplay.Number);
    FUi->lblTicketName->setText(aDisplay.Name);
    FUi->lblTicketCie->setText(aDisplay.Company);
    FUi->lblTicketTel->setText(aDisplay.Phone);
    FUi->lblTicketVendeur->setText(aDisplay.Seller);
    FUi->lblTableLog->setText(aDisplay.TableLog);
    FUi->lblWarning->setText(aDisplay.Warning);
    FUi->imgUnPaid->setVisible(aDisplay.UnPaidVisible);
}

bool TMainForm::EconoBandwidth() const
{
    return FUi->mnuEconoBandWidth->isChecked();
}

void TMainForm::mnuResetConnectionClick()
{
    // The sales waiting in the station belong to this club: they go before the connection, or
    // are let go on the volunteer's word, and never wait for another club's.
    QString told;
    bool good = true;
    if (!PendingSalesGone(u"Effacer la connexion quand même ?"_s, told, good))
        throw Exception(told + u" La connexion n'est pas effacée."_s);
    // What became of each (stored, sold at another door, let go) is told before the settings go.
    if (!told.isEmpty())
        Prompts().ShowMessage(told);
    uMainServices::ResetConnection({TWaitingSales::FileName});
}

void TMainForm::ShowBusy(qreal aOpacity)
{
    FBusy->ShowBusy(aOpacity);
}

void TMainForm::HideBusy()
{
    FBusy->HideBusy();
}

// ---- Manual mode -----------------------------------------------------------------------

void TMainForm::BindTickets()
{
    auto *tickets = new TMemTableModel(Cohortdesk->FDMemTableBillets, this);
    FTicketGrid = new TTicketGridModel(this);
    FTicketGrid->setSourceModel(tickets);
    QTableView *grid = FUi->grdBillet;
    grid->setModel(FTicketGrid);
    grid->setWordWrap(true);
    grid->horizontalHeader()->setMinimumSectionSize(1);
    // Every load gives the grid the columns of the answer: the grid's own are laid out again.
    connect(FTicketGrid, &QAbstractItemModel::modelReset, this, [this] { ApplyGridColumns(); });
    connect(FTicketGrid, &QAbstractItemModel::layoutChanged, this, [this] { ApplyGridColumns(); });
    grid->viewport()->installEventFilter(this);
    // The selected row is the ticket table's current row, as the erase remembers it.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [](const QModelIndex &aCurrent) {
                TMemTable &table = *Cohortdesk->FDMemTableBillets;
                if (aCurrent.isValid() && table.Active() && aCurrent.row() != table.CurrentIndex())
                    table.SetCurrentIndex(aCurrent.row());
            });
    ApplyGridColumns();
}

void TMainForm::ApplyGridColumns()
{
    QHeaderView *header = FUi->grdBillet->horizontalHeader();
    for (int column = 0; column < FTicketGrid->columnCount(); ++column)
        header->setSectionHidden(column, true);
    const QList<TTicketGridModel::TColumn> &columns = TTicketGridModel::Columns();
    // The design's widths scale with the window, as the rest of its content does. The grid's
    // scroll bar keeps its size, so where the scaled columns would not fit beside it they are
    // narrowed to the room left: every column shows whole, with no scroll bar across.
    int designed = 0;
    for (int position = 0; position < columns.size(); ++position)
        designed += FTicketGrid->SourceColumn(position) < 0 ? 0 : columns.at(position).Width;
    const int room = FUi->grdBillet->viewport()->width() - int(columns.size());
    const qreal scale =
        designed > 0 ? qMin(FUi->ScaledLayout1->ScaleX(), qreal(qMax(0, room)) / designed) : 1.0;
    for (int position = 0; position < columns.size(); ++position) {
        const int column = FTicketGrid->SourceColumn(position);
        if (column < 0)
            continue;
        header->setSectionHidden(column, false);
        header->moveSection(header->visualIndex(column), position);
        header->resizeSection(column, qMax(1, qFloor(columns.at(position).Width * scale)));
    }
}

QList<QWidget *> TMainForm::ManualControls() const
{
    return {FUi->grdBillet,  FUi->txtNomComplet, FUi->txtCompagnie,  FUi->txtTel,
            FUi->txtVendeur, FUi->cboVendeur,    FUi->cmdClearFilter};
}

void TMainForm::cmdManuelClick()
{
    RefreshDB();
    SwitchToManualMode();
}

void TMainForm::cmdAutomatiqueClick()
{
    SwitchToAutomaticMode();
}

void TMainForm::SwitchToManualMode()
{
    ShowBusy(0.5);
    const auto hideBusy = qScopeGuard([this] { HideBusy(); });
    FUi->cmdAutomatique->setEnabled(true);
    FUi->txtCodebar->hide();
    FUi->txtCodebar->setEnabled(false);
    FUi->Panel1->hide();
    FUi->cmdManuel->setEnabled(false);
    for (QWidget *control : ManualControls())
        control->setEnabled(true);
    FUi->chkCtrl->show();
    FUi->txtNomComplet->setFocus();
    FUi->recSousLogo->hide();
}

void TMainForm::SwitchToAutomaticMode()
{
    FUi->cmdAutomatique->setEnabled(false);
    FUi->txtCodebar->show();
    FUi->txtCodebar->setEnabled(true);
    FUi->Panel1->show();
    FUi->cmdManuel->setEnabled(true);
    for (QWidget *control : ManualControls())
        control->setEnabled(false);
    FUi->chkCtrl->hide();
    FUi->recSousLogo->show();
    ClearFilters();
    ShowTicketDisplay(TTicketDisplay());
    FUi->txtCodebar->clear();
    FUi->txtCodebar->setFocus();
}

void TMainForm::ClearFilters()
{
    for (QLineEdit *filter : {FUi->txtNomComplet, FUi->txtTel, FUi->txtCompagnie, FUi->txtVendeur})
        filter->clear();
    FUi->chkCtrl->setChecked(true);
    TMemTable &tickets = *Cohortdesk->FDMemTableBillets;
    tickets.SetFiltered(false);
    tickets.SetFilter(QString());
    RefreshDB();
    FUi->txtNomComplet->setFocus();
}

void TMainForm::ApplyFilters()
{
    TMemTable &tickets = *Cohortdesk->FDMemTableBillets;
    tickets.SetFilter(TTicketFilter::Build(FUi->chkCtrl->isChecked(), FUi->txtVendeur->text(),
                                           FUi->txtNomComplet->text(), FUi->txtCompagnie->text(),
                                           FUi->txtTel->text()));
    tickets.SetFiltered(true);
}

void TMainForm::txtNomCompletKeyUp()
{
    ApplyFilters();
}

void TMainForm::cboVendeurChange(int aIndex)
{
    FUi->txtVendeur->setText(aIndex >= 0 ? FUi->cboVendeur->itemText(aIndex) : QString());
    ApplyFilters();
}

void TMainForm::chkCtrlClick(bool bChecked)
{
    // The typed filters apply again at the next key release in one of their fields.
    TMemTable &tickets = *Cohortdesk->FDMemTableBillets;
    tickets.SetFilter(TTicketFilter::ControlFilter(bChecked));
    tickets.SetFiltered(true);
    RefreshDB();
}

int TMainForm::SelectedRow() const
{
    const QModelIndexList rows = FUi->grdBillet->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TMainForm::SelectCurrentTicket()
{
    const TMemTable &tickets = *Cohortdesk->FDMemTableBillets;
    if (tickets.Active() && tickets.RecNo() > 0)
        FUi->grdBillet->selectRow(tickets.CurrentIndex());
}

void TMainForm::grdBilletDblClick()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    if (FTicketGrid->IsEntered(row)) {
        Tell(u"Ce client est déja entré !"_s);
        return;
    }
    const int billetNo =
        TCodebarInput::TicketNumber(FTicketGrid->Cell(row, TTicketGridModel::BilletNoColumn).toString());
    SwitchToAutomaticMode();
    RunScan([&] { ValidateTicket(billetNo); });
}

void TMainForm::mnuEraseEntryClick()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    EraseTicketEntry(
        TCodebarInput::TicketNumber(FTicketGrid->Cell(row, TTicketGridModel::BilletNoColumn).toString()));
}

void TMainForm::EraseTicketEntry(int aBilletNo)
{
    TMemTable &tickets = *Cohortdesk->FDMemTableBillets;
    const int recNo = tickets.RecNo();
    {
        const auto restore = BeginTicketRequest();
        // The erased row is white already. The count shown is the server's, of every door,
        // so the module is not asked to count the loaded rows too; the other stations'
        // changes come with the next reload, the operator's or a mode switch's.
        Cohortdesk->EraseEntry(aBilletNo, /*aEconoBandwidth=*/true);
        if (!EconoBandwidth())
            ShowPresenceCount(Cohortdesk->GetNbEntry(0));
    }
    // Sales that waited in the station went with the erase.
    if (const QString news = Cohortdesk->SalesNewsTold(); !news.isEmpty())
        TellSales(news, Cohortdesk->SalesNewsAreGood());
    if (recNo > 0 && recNo <= tickets.RecordCount()) {
        tickets.SetRecNo(recNo);
        SelectCurrentTicket();
    }
}

// ---- Sale at the door ------------------------------------------------------------------

void TMainForm::cmdSaleTicketClick()
{
    TfrmSaleTicket dialog(this);
    const auto focusCode = qScopeGuard([this] { FUi->txtCodebar->setFocus(); });
    dialog.exec();
    if (dialog.UserChoice != 1)
        return;
    const TSaleTicketEntries sale = dialog.Entries();
    // A number too large for a ticket stops here, before anything is sent.
    const int billetNo = TCodebarInput::TicketNumber(sale.No);
    ShowBusy(0.3);
    const auto hideBusy = qScopeGuard([this] { HideBusy(); });
    Cohortdesk->AddTicketEntry(billetNo, sale.Nom, sale.Compagnie, sale.Telephone, sale.Couriel,
                               sale.Vendeur);
    // Stored: the sale's outcome replaces whatever the status line told before (in manual
    // mode, where the line is hidden, the grid shows the sold ticket).
    TTicketDisplay sold;
    sold.Number = uMainServices::FormatZeroPadded(billetNo, 4);
    sold.Warning = u"Billet #"_s + QString::number(billetNo) + u" vendu et entré"_s;
    // The sales that waited in the station and went with this one.
    if (const QString news = Cohortdesk->SalesNews(billetNo, true); !news.isEmpty()) {
        sold.Warning += u" ; "_s + news + u"."_s;
        sold.Failed = !Cohortdesk->SalesNewsAreGood();
    }
    ShowTicketDisplay(sold);
    // The server counts every door's entries, as a scan shows them; the loaded table
    // misses those made since the last reload.
    ShowPresenceCount(Cohortdesk->GetNbEntry(0));
}

// ---- Administration menus and the big picture -------------------------------------------

void TMainForm::mnuResetAllEntryClick()
{
    const uMainServices::TOperatorRights rights = uMainServices::CheckOperatorRights(
        u"Mise a zéro des entrées"_s, [this](const QString &aText) { Tell(aText); });
    if (rights == uMainServices::TOperatorRights::Invalid)
        return;
    if (rights == uMainServices::TOperatorRights::Allowed) {
        Cohortdesk->ResetAllEntry();
        TTicketDisplay blank;
        blank.Number = uMainServices::FormatZeroPadded(0, 4);
        blank.TableLog = FUi->lblTableLog->text(); // the reset leaves the table line alone
        ShowTicketDisplay(blank);
    }
    RefreshDB();
}

void TMainForm::mnuBigLogoClick()
{
    const std::optional<QString> chosen = Prompts().ChooseOpenFile(
        u"Open Image"_s, QString(), u"Image file (*.jpeg *.jpg *.png *.bmp *.gif *.tiff);;Any file (*.*)"_s);
    if (!chosen)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    TBigLogoFile::CheckName(QFileInfo(*chosen).fileName());
    // Read before anything is replaced: a file that is no picture leaves the current one.
    const QPixmap picture(*chosen);
    if (picture.isNull())
        throw EInOutError(u"Impossible de charger l'image %1"_s.arg(QDir::toNativeSeparators(*chosen)));
    ini::ImagePath = TBigLogoFile::Install(*chosen, ini::DataFolder, ini::ImagePath);
    FBigLogo = picture;
    ShowBigLogo();
    ini::WriteImageIni(ini::DataFolder + PictureSettingsFile);
    FUi->sbutBigLogo->hide();
}

void TMainForm::mnuEraseBigLogoClick()
{
    FBigLogo = QPixmap();
    FUi->imgBigLogo->clear();
    TBigLogoFile::Erase(ini::ImagePath, ini::DataFolder);
    ini::ImagePath.clear();
    const QString settings = ini::DataFolder + PictureSettingsFile;
    if (QFile::exists(settings) && !QFile::remove(settings))
        throw EInOutError(u"Impossible d'effacer le fichier %1"_s.arg(QDir::toNativeSeparators(settings)));
    FUi->sbutBigLogo->show();
}

void TMainForm::MenuItem1Click()
{
    const std::optional<QString> mask =
        Prompts().InputText(u"Masque d'entrée"_s, u"Entrez votre masque d'entrée :"_s, ini::InputMask, false);
    if (mask)
        ini::InputMask = *mask;
    Reload();
}

void TMainForm::mnuClearMaskClick()
{
    ini::InputMask.clear();
    Reload();
}
