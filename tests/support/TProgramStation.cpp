/*
 * Builds a process-wide test setting around an in-process club server: the server is seeded and
 * made the deployment, then scripted prompts are installed. Settings pass through the
 * uINIOperation globals, which the write methods fill, save and reset, so they belong before
 * CreateProgramObjects(). Expectations are then read from three places: the tenant's database, the
 * server's request log and the settings file.
 */
#include "tests/support/TProgramStation.h"

#include "core/settings/uINIOperation.h"
#include "core/startup/TProgramObjects.h"
#include "core/startup/uMainServices.h"
#include "platform/Exception.h"
#include "platform/ini/TIniFile.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/TScriptedPrompts.h"
#include "testserver/TRequestLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;
namespace ini = uINIOperation;

const QString TProgramStation::DemoTenant = u"club42"_s;

TProgramStation::TProgramStation(const TOptions &aOptions)
    : FTenant(aOptions.Tenant)
    , FRemoveDataFolder(aOptions.bRemoveDataFolder)
{
    QCoreApplication::setApplicationName(aOptions.ProgramName);
    if (aOptions.Profile.has_value())
        SetBuildProfile(*aOptions.Profile);
    FServer.Start(u"demo"_s, FTenant);
    FServer.UseAsDeployment();
    // The raw pointer is taken before the move empties prompts; Prompts() uses it while
    // SetPrompts() holds the object.
    auto prompts = std::make_unique<TScriptedPrompts>();
    FPrompts = prompts.get();
    SetPrompts(std::move(prompts));
    uMainServices::ClearTerminationRequest();
}

TProgramStation::~TProgramStation()
{
    // The objects go while prompts and server still exist: the server is a member, destroyed only
    // after this body.
    FreeProgramObjects();
    SetPrompts(nullptr);
    if (FRemoveDataFolder)
        QDir(DataFolder()).removeRecursively();
    // Comes last because DataFolder() above computes the settings paths in the globals again.
    ini::ResetSettingsValues();
}

void TProgramStation::WriteSettings(const QString &aFundRaising)
{
    WriteSettingsWith([&aFundRaising] { ini::CurrentFundRaising = aFundRaising; });
}

void TProgramStation::WriteSettingsWith(const std::function<void()> &aFill)
{
    // Starts from reset values so that nothing an earlier test left in the globals reaches the
    // file.
    ini::ResetSettingsValues();
    ini::ComputeSettingsPaths();
    QDir().mkpath(ini::DataFolder);
    ini::BaseURL = u"127.0.0.1:%1"_s.arg(FServer.Port());
    ini::DBName = FTenant;
    // Runs after the address and tenant are set, so aFill may also replace them.
    aFill();
    ini::WriteIniFile(ini::IniFilePath);
    ini::ResetSettingsValues();
}

void TProgramStation::RemoveDataFolder()
{
    QDir(DataFolder()).removeRecursively();
    ini::ResetSettingsValues();
}

QString TProgramStation::DataFolder() const
{
    ini::ComputeSettingsPaths();
    return ini::DataFolder;
}

QString TProgramStation::SettingsPath() const
{
    ini::ComputeSettingsPaths();
    return ini::IniFilePath;
}

QString TProgramStation::StoredSetting(const QString &aSection, const QString &aKey) const
{
    return TIniFile(SettingsPath()).ReadString(aSection, aKey, QString());
}

void TProgramStation::CreateProgramObjects()
{
    // The objects before go first: they clear the program-wide variables the new ones set.
    FObjects.reset();
    // FObjects owns the new object before its modules are made, so it can still be freed if that
    // step throws.
    FObjects = std::make_unique<TProgramObjects>();
    FObjects->CreateModules();
}

void TProgramStation::FreeProgramObjects()
{
    FObjects.reset();
}

// Binds aArgs to the placeholders in order and gives the first column of the first row, or an
// invalid QVariant when there is no row. A failing statement raises Exception with the database's
// text.
QVariant TProgramStation::Scalar(const QString &aSql, const QVariantList &aArgs) const
{
    QSqlQuery query(FServer.Database(FTenant));
    query.prepare(aSql);
    for (const QVariant &arg : aArgs)
        query.addBindValue(arg);
    if (!query.exec())
        throw Exception(query.lastError().text());
    return query.next() ? query.value(0) : QVariant();
}

void TProgramStation::Exec(const QString &aSql, const QVariantList &aArgs) const
{
    Scalar(aSql, aArgs);
}

int TProgramStation::Requests(const QString &aOperation) const
{
    return int(FServer.Log().Entries(aOperation).size());
}

QStringList TProgramStation::Calls() const
{
    QStringList calls;
    for (const TLoggedRequest &request : FServer.Log().Entries())
        calls.append(u"%1 %2"_s.arg(request.Operation).arg(request.Status));
    return calls;
}

QString TProgramStation::Unreachable(const QString &aPath) const
{
    return u"Impossible de joindre le serveur %1%2 : la connexion a été refusée."_s.arg(FServer.BaseAddress(),
                                                                                        aPath);
}

void TProgramStation::AddRightsCheckRows()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("erased");
    QTest::addColumn<bool>("reloaded");
    const QString refusal = u"Vous n'avez pas les droits pour effectuer cette opération, demandez a votre "
                            u"gestionnaire de levée de fond."_s;
    QTest::newRow("-1: unknown") << u"Bruno Gagnon/faux"_s << u"Usager/mot de passe, non valide !"_s << false
                                 << false;
    QTest::newRow("2: allowed") << u"Bruno Gagnon/demo"_s << QString() << true << true;
    // A refused user's row still expects the data to be loaded again, although nothing is erased.
    QTest::newRow("5: refused") << u"François Gauthier/demo"_s << refusal << false << true;
}
