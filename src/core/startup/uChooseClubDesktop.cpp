#include "core/startup/uChooseClubDesktop.h"

#include "core/clubserver/uZIDovaroClient.h"
#include "core/entities/TEntityList.h"
#include "core/entities/TEntityListModel.h"
#include "core/mngtserver/uQVMngtClient.h"
#include "core/settings/BuildProfile.h"
#include "core/settings/uINIOperation.h"
#include "core/startup/uMainServices.h"
#include "platform/Exception.h"
#include "platform/ini/TDeployment.h"
#include "platform/ui/GuardedHandlers.h"
#include "platform/ui/Prompts.h"
#include "ui_uChooseClubDesktop.h"

#include <QKeyEvent>
#include <QPainter>

using namespace Qt::StringLiterals;
namespace ini = uINIOperation;

namespace uChooseClubDesktop {

bool TestDatabaseMode = false;
QString TestDatabaseName;
QString ClubSearchText;

const QString TestKeyword = u"qzRaml"_s;
const QString TestEntry = u"QZraml"_s + u" - Testing purpose database"_s;
const QString EmptyListSearchText = u"Laisser_vide_au_départ"_s;

QString ClubServerHostOfKind(const QString &aAppName)
{
    const QString app = aAppName.toLower();
    // The clubs of the system's own application live on the default server.
    if (app == u"quillora"_s)
        return TDeployment::Values().DefaultHost;
    return app + u"."_s + TDeployment::Values().ClubDomain;
}

bool ClubListFilter(const TEntityRow &aRow)
{
    return aRow.Value(u"SearchField"_s).toString().toLower().contains(ClubSearchText.toLower());
}

} // namespace uChooseClubDesktop

using namespace uChooseClubDesktop;

namespace {

bool IsEnterKey(const QEvent *aEvent)
{
    if (aEvent->type() != QEvent::KeyRelease)
        return false;
    const int key = static_cast<const QKeyEvent *>(aEvent)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The search button's magnifier, drawn so that it needs no theme nor resource.
QIcon MagnifierIcon()
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0x40, 0x40, 0x40), 3.0);
    painter.setPen(pen);
    painter.drawEllipse(QRectF(4.0, 4.0, 17.0, 17.0));
    pen.setWidthF(4.5);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawLine(QPointF(19.5, 19.5), QPointF(27.5, 27.5));
    return QIcon(picture);
}

// The door number as typed; the same conversion error as every other number field.
int DoorNumber(const QString &aText)
{
    bool ok = false;
    const int number = aText.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(u"'%1' n'est pas une valeur entière valide"_s.arg(aText));
    return number;
}

} // namespace

TfrmChooseClub::TfrmChooseClub(QWidget *aOwner)
    : QDialog(aOwner)
    , FUi(std::make_unique<Ui::TfrmChooseClub>())
{
    FUi->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    FUi->butSearch->setIcon(MagnifierIcon());
    // The statistics and draw programs have no door.
    FUi->Label2->setVisible(IsFullBuild());
    FUi->editDoorID->setVisible(IsFullBuild());

    FUi->cboClubKind->setModel(&QVMngt->ClubKindModel());
    connect(&QVMngt->AureliusDs_ClubList(), &TEntityList::ResetDone, this, [this] { FillClubList(); });
    ConnectHandlers();
    FillClubList();
    FormCreate();
}

TfrmChooseClub::~TfrmChooseClub()
{
    FormClose();
}

bool TfrmChooseClub::Execute(QWidget *aOwner)
{
    TfrmChooseClub chooser(aOwner);
    chooser.setWindowState(Qt::WindowMaximized);
    chooser.exec();
    return chooser.Confirmed();
}

void TfrmChooseClub::done(int aResult)
{
    FormClose();
    QDialog::done(aResult);
}

void TfrmChooseClub::ConnectHandlers()
{
    for (QWidget *field : {static_cast<QWidget *>(FUi->editSearch), static_cast<QWidget *>(FUi->lstClubs),
                           static_cast<QWidget *>(FUi->txtSecretCode)})
        field->installEventFilter(this);
    // A kind is taken when the operator picks one, in the drop-down or with the keys on the
    // closed box; a drop-down closed without a pick changes nothing.
    connect(FUi->cboClubKind, &QComboBox::activated, this, Guarded([this] { cboClubKindClosePopup(); }));
    connect(FUi->butSearch, &QPushButton::clicked, this, Guarded([this] { butSearchClick(); }));
    connect(FUi->lstClubs, &QListWidget::itemClicked, this, Guarded([this] { lstClubsClick(); }));
    connect(FUi->lstClubs, &QListWidget::currentRowChanged, this, [this](int aRow) {
        if (!FFillingClubList && !TestDatabaseMode)
            QVMngt->AureliusDs_ClubList().SetCurrentIndex(aRow);
    });
    connect(FUi->sbutOK, &QPushButton::clicked, this, Guarded([this] { sbutOKClick(); }));
    connect(FUi->butCloseBeforeFinish, &QPushButton::clicked, this,
            Guarded([this] { butCloseBeforeFinishClick(); }));
    connect(FUi->sbutCancel, &QPushButton::clicked, this, Guarded([this] { sbutCancelClick(); }));
}

bool TfrmChooseClub::eventFilter(QObject *aWatched, QEvent *aEvent)
{
    if (IsEnterKey(aEvent)) {
        if (aWatched == FUi->editSearch)
            RunGuarded([this] { editSearchKeyUp(); });
        else if (aWatched == FUi->lstClubs)
            RunGuarded([this] { lstClubsKeyUp(); });
        else if (aWatched == FUi->txtSecretCode)
            RunGuarded([this] { txtSecretCodeKeyUp(); });
    }
    return QDialog::eventFilter(aWatched, aEvent);
}

void TfrmChooseClub::FormCreate()
{
    QVMngt->Auth();
    QVMngt->GetCLubKinds(QString());
    // No kind is chosen until the operator picks one.
    FUi->cboClubKind->setCurrentIndex(-1);
    FUi->cboClubKind->setFocus();
}

void TfrmChooseClub::FormClose()
{
    if (FClosed)
        return;
    FClosed = true;
    FUi->txtSecretCode->clear();
    if (QVMngt == nullptr)
        return;
    TEntityList &clubs = QVMngt->AureliusDs_ClubList();
    clubs.SetFiltered(false);
    clubs.SetOnFilterRecord({});
    // The club rows hold every club's secret: none stays in memory once the chooser is gone.
    QVMngt->ReleaseClubList();
}

void TfrmChooseClub::FillClubList()
{
    FFillingClubList = true;
    QListWidget *list = FUi->lstClubs;
    list->clear();
    const TEntityListModel &lines = QVMngt->ClubListModel();
    for (int row = 0; row < lines.rowCount(); ++row)
        list->addItem(lines.data(lines.index(row)).toString());
    list->setCurrentRow(QVMngt->AureliusDs_ClubList().CurrentIndex());
    FFillingClubList = false;
}

void TfrmChooseClub::cboClubKindClosePopup()
{
    TEntityList &kinds = QVMngt->AureliusDs_ClubKind();
    kinds.Locate(u"ClubKindTag"_s, FUi->cboClubKind->currentText());
    const QString tag = kinds.Value(u"ClubKindTag"_s).toString();
    ini::AppName = kinds.Value(u"avi_AppName"_s).toString();
    QVMngt->GetCLubListBySO(tag, false);

    TEntityList &clubs = QVMngt->AureliusDs_ClubList();
    clubs.SetOnFilterRecord(&ClubListFilter);
    clubs.SetFiltered(false);
    ClubSearchText = EmptyListSearchText;
    clubs.SetFiltered(true);
    FUi->editSearch->setFocus();

    ini::BaseURL = ClubServerHostOfKind(ini::AppName);
    ZIDovaro->AssignBaseURL(u"https://"_s + ini::BaseURL + u"/"_s);
    FUi->editSearch->setFocus();
}

void TfrmChooseClub::editSearchKeyUp()
{
    butSearchClick();
}

void TfrmChooseClub::butSearchClick()
{
    if (FUi->cboClubKind->currentIndex() < 0) {
        Prompts().ShowMessage(u"Choisissez d'abord votre type de club !"_s);
        FUi->cboClubKind->setFocus();
        return;
    }
    const QString text = FUi->editSearch->text();
    if (text.trimmed().isEmpty()) {
        Prompts().ShowMessage(u"Entrer le nom ou la ville de votre club !"_s);
        FUi->editSearch->clear();
        FUi->editSearch->setFocus();
        return;
    }
    TEntityList &clubs = QVMngt->AureliusDs_ClubList();
    const QString lower = text.toLower();
    // Every search, "all" included, leaves the test mode: a real club is never bound to
    // the test database, nor chosen without its secret code.
    TestDatabaseMode = false;
    ShowSecretCode(true);
    if (lower == u"all"_s) {
        clubs.SetFiltered(false);
        FillClubList(); // also when the filter was already off: the test entry goes
    } else if (lower.left(TestKeyword.size()) == TestKeyword.toLower()) {
        TestDatabaseMode = true;
        TestDatabaseName = text.trimmed();
        ShowSecretCode(false);
        FFillingClubList = true;
        FUi->lstClubs->clear();
        FUi->lstClubs->addItem(TestEntry);
        FUi->lstClubs->setCurrentRow(0);
        FFillingClubList = false;
        FUi->lstClubs->setFocus();
        return;
    } else {
        clubs.SetFiltered(false);
        ClubSearchText = text;
        clubs.SetFiltered(true);
    }
    SelectFirstClubOrSearchAgain();
}

void TfrmChooseClub::SelectFirstClubOrSearchAgain()
{
    if (FUi->lstClubs->count() > 0) {
        FUi->lstClubs->setCurrentRow(0);
        QVMngt->AureliusDs_ClubList().SetCurrentIndex(0);
        FUi->lstClubs->setFocus();
    } else {
        FUi->editSearch->setFocus();
    }
}

void TfrmChooseClub::ShowSecretCode(bool bShown)
{
    FUi->lblPassword->setVisible(bShown);
    FUi->txtSecretCode->setVisible(bShown);
}

void TfrmChooseClub::lstClubsClick()
{
    FUi->txtSecretCode->setFocus();
}

void TfrmChooseClub::lstClubsKeyUp()
{
    if (TestDatabaseMode)
        sbutOKClick();
    else
        FUi->txtSecretCode->setFocus();
}

void TfrmChooseClub::txtSecretCodeKeyUp()
{
    sbutOKClick();
}

void TfrmChooseClub::sbutOKClick()
{
    TEntityList &clubs = QVMngt->AureliusDs_ClubList();
    if (FUi->lstClubs->count() < 1 || (!TestDatabaseMode && !clubs.Current().IsValid())) {
        Prompts().ShowMessage(u"Vous devez d'abord selectionner un club dans la liste"_s);
        return;
    }
    bool secretMatches = false;
    if (TestDatabaseMode) {
        // The test database has no secret: the field is emptied and compared with nothing.
        ini::ClubShortName = TestDatabaseName;
        FUi->txtSecretCode->clear();
        ini::DBName = TestDatabaseName;
        secretMatches = FUi->txtSecretCode->text().isEmpty();
    } else {
        ini::ClubShortName = clubs.Value(u"ClubShortName"_s).toString();
        ini::DBName = clubs.Value(u"DBFileName"_s).toString();
        const QString branch = clubs.Value(u"KindBranch"_s).toString();
        ini::BaseURL = branch.isEmpty() ? QVMngt->GetBaseURLofClubKind(ini::AppName)
                                        : QVMngt->GetBaseURLbyKindBranch(branch);
        ZIDovaro->AssignBaseURL(u"https://"_s + ini::BaseURL + u"/"_s);
        secretMatches = QVMngt->ClubSecretMatches(FUi->txtSecretCode->text());
    }
    if (!secretMatches) {
        Prompts().ShowMessage(u"Mot de passe invalid"_s);
        return;
    }

    ZIDovaro->SetTenant_DBName(ini::DBName);
    ZIDovaro->PreAuth();
    ini::CurrentClubYear = ZIDovaro->GetCurrentClubSeason();
    ini::CurrentFundRaising = ZIDovaro->GetCurrentFundRaising();
    if (IsFullBuild())
        ini::DoorID = DoorNumber(FUi->editDoorID->text());
    ini::WriteIniFile(ini::IniFilePath);
    FConfirmed = true;
    accept();
}

void TfrmChooseClub::butCloseBeforeFinishClick()
{
    EndProgram();
}

void TfrmChooseClub::sbutCancelClick()
{
    EndProgram();
}

void TfrmChooseClub::EndProgram()
{
    reject();
    uMainServices::TerminateApplication();
}
