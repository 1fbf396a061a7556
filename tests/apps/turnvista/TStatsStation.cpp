#include "TStatsStation.h"

#include "core/BuildProfile.h"
#include "core/settings/TProgramObjects.h"
#include "core/settings/uINIOperation.h"
#include "core/settings/uMainServices.h"
#include "platform/Exception.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/TScriptedPrompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;
namespace ini = uINIOperation;

const QString TStatsStation::Tenant = u"club42"_s;

TStatsStation::TStatsStation()
    : FObjects(std::make_unique<TProgramObjects>())
{
    QCoreApplication::setApplicationName(u"Turnvista"_s);
    SetBuildProfile(TBuildProfile::Lite);
    FServer.Start(u"demo"_s, Tenant);
    FServer.UseAsDeployment();
    auto prompts = std::make_unique<TScriptedPrompts>();
    FPrompts = prompts.get();
    SetPrompts(std::move(prompts));
    uMainServices::ClearTerminationRequest();
}

TStatsStation::~TStatsStation()
{
    FreeProgramObjects();
    SetPrompts(nullptr);
    QDir(DataFolder()).removeRecursively();
    ini::ResetSettingsValues();
}

void TStatsStation::WriteSettings(const QString &aFundRaising)
{
    ini::ResetSettingsValues();
    ini::ComputeSettingsPaths();
    QDir().mkpath(ini::DataFolder);
    ini::BaseURL = u"127.0.0.1:%1"_s.arg(FServer.Port());
    ini::DBName = Tenant;
    ini::CurrentFundRaising = aFundRaising;
    ini::WriteIniFile(ini::IniFilePath);
    ini::ResetSettingsValues();
}

QString TStatsStation::DataFolder() const
{
    ini::ComputeSettingsPaths();
    return ini::DataFolder;
}

QString TStatsStation::SettingsPath() const
{
    ini::ComputeSettingsPaths();
    return ini::IniFilePath;
}

void TStatsStation::CreateProgramObjects()
{
    FObjects->CreateModules();
}

void TStatsStation::FreeProgramObjects()
{
    FObjects->Free();
}

void TStatsStation::Admit(const QString &aFundRaising, int aCount) const
{
    Exec(u"UPDATE Billets SET DoorID = NULL, DoorTime = NULL WHERE FundRaisingName = ?"_s, {aFundRaising});
    Exec(u"UPDATE Billets SET DoorID = 1, DoorTime = '2025-11-15T19:00:00' WHERE FundRaisingName = ? AND "
         u"BilletNo IN (SELECT BilletNo FROM Billets WHERE FundRaisingName = ? AND Vendu = 1 AND Annule = 0 "
         u"ORDER BY BilletNo LIMIT ?)"_s,
         {aFundRaising, aFundRaising, aCount});
}

QVariant TStatsStation::Scalar(const QString &aSql, const QVariantList &aArgs) const
{
    QSqlQuery query(FServer.Database(Tenant));
    query.prepare(aSql);
    for (const QVariant &arg : aArgs)
        query.addBindValue(arg);
    if (!query.exec())
        throw Exception(query.lastError().text());
    return query.next() ? query.value(0) : QVariant();
}

void TStatsStation::Exec(const QString &aSql, const QVariantList &aArgs) const
{
    Scalar(aSql, aArgs);
}
