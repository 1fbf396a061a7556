/*
 * Stages a program's first start against a local club server, so that tests can drive the chooser
 * as an operator would. The constructor starts the server and installs the scripted prompts once.
 * Reset has to follow before a test uses the program's objects, since the constructor creates
 * none; it makes them and points both clients at the local port. The settings values, the
 * chooser's flags and the prompts are process-wide, which is why Reset and the destructor put them
 * back.
 */
#include "TChooserStation.h"

#include "core/clubserver/uZIDovaroClient.h"
#include "core/mngtserver/uQVMngtClient.h"
#include "core/settings/uINIOperation.h"
#include "core/startup/TProgramObjects.h"
#include "core/startup/uChooseClubDesktop.h"
#include "core/startup/uMainServices.h"
#include "platform/ini/TIniFile.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/TScriptedPrompts.h"
#include "testserver/TFaultInjector.h"
#include "testserver/TMngtDirectory.h"
#include "testserver/TRequestLog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
namespace ini = uINIOperation;

const QString TChooserStation::ClubDomain = u"clubs.example"_s;

TChooserStation::TChooserStation(const QString &aApplicationName)
{
    QCoreApplication::setApplicationName(aApplicationName);
    FServer.Start(u"demo"_s);
    TDeploymentValues deployment = FServer.Deployment();
    deployment.ClubDomain = ClubDomain;
    TDeployment::SetValues(deployment);
    auto prompts = std::make_unique<TScriptedPrompts>();
    // The raw pointer is taken before ownership passes to SetPrompts; Prompts() stays usable until
    // the destructor installs a null set.
    FPrompts = prompts.get();
    SetPrompts(std::move(prompts));
}

TChooserStation::~TChooserStation()
{
    FreeProgramObjects();
    SetPrompts(nullptr);
    ini::ResetSettingsValues();
}

QString TChooserStation::DefaultHost() const
{
    return u"127.0.0.1:%1"_s.arg(FServer.Port());
}

void TChooserStation::Reset()
{
    // The old objects go first, so none of them is alive while the values and the data folder
    // under them are replaced.
    FreeProgramObjects();
    ini::ResetSettingsValues();
    ini::ComputeSettingsPaths();
    QDir(ini::DataFolder).removeRecursively();
    QDir().mkpath(ini::DataFolder);
    uChooseClubDesktop::TestDatabaseMode = false;
    uChooseClubDesktop::TestDatabaseName.clear();
    uChooseClubDesktop::ClubSearchText.clear();
    uMainServices::ClearTerminationRequest();
    FPrompts->Clear();
    FServer.Log().Clear();
    FServer.Faults().ClearAll();

    CreateProgramObjects();
    const QString address = u"https://"_s + DefaultHost() + u"/"_s;
    QVMngt->AssignBaseURL(address);
    ZIDovaro->AssignBaseURL(address);
}

void TChooserStation::CreateProgramObjects()
{
    FObjects = std::make_unique<TProgramObjects>();
    FObjects->CreateModules();
}

void TChooserStation::FreeProgramObjects()
{
    FObjects.reset();
}

QString TChooserStation::SettingsPath() const
{
    ini::ComputeSettingsPaths();
    return ini::IniFilePath;
}

bool TChooserStation::SettingsWritten() const
{
    return QFile::exists(SettingsPath());
}

QString TChooserStation::StoredSetting(const QString &aSection, const QString &aKey) const
{
    TIniFile file(SettingsPath());
    return file.ReadString(aSection, aKey, QString());
}

// The modal loop blocks the caller, so this must be called before the code that opens the chooser;
// the timer then fires inside that loop.
void TChooserStation::WhenChooserShown(std::function<void(TfrmChooseClub &aChooser)> aDrive)
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, drive = std::move(aDrive)] {
        auto *chooser = qobject_cast<TfrmChooseClub *>(QApplication::activeModalWidget());
        if (chooser == nullptr)
            return;
        // The timer stops before the drive runs, since the drive may process events and a further
        // tick could otherwise start it a second time.
        poll->stop();
        poll->deleteLater();
        drive(*chooser);
    });
    poll->start();
}

void TChooserStation::ListDemoClubs(TfrmChooseClub &aChooser)
{
    auto *kinds = aChooser.findChild<QComboBox *>(u"cboClubKind"_s);
    kinds->setFocus();
    QTest::keyClick(kinds, Qt::Key_Home);
    QCOMPARE(kinds->currentText(), TMngtDirectory::DemoKindTag);
    auto *search = aChooser.findChild<QLineEdit *>(u"editSearch"_s);
    QTest::keyClicks(search, u"brenmoor"_s);
    QTest::keyClick(search, Qt::Key_Return);
}
