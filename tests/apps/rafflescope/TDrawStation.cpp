#include "TDrawStation.h"

#include "core/BuildProfile.h"
#include "core/settings/TProgramObjects.h"
#include "core/settings/uINIOperation.h"
#include "core/settings/uMainServices.h"
#include "platform/Exception.h"
#include "platform/ini/TIniFile.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/TScriptedPrompts.h"
#include "testserver/TDemoClub.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;
namespace ini = uINIOperation;

const QString TDrawStation::Tenant = u"club42"_s;

TDrawStation::TDrawStation()
    : FObjects(std::make_unique<TProgramObjects>())
{
    QCoreApplication::setApplicationName(u"Rafflescope"_s);
    SetBuildProfile(TBuildProfile::Lite);
    FServer.Start(u"demo"_s, Tenant);
    FServer.UseAsDeployment();
    auto prompts = std::make_unique<TScriptedPrompts>();
    FPrompts = prompts.get();
    SetPrompts(std::move(prompts));
    uMainServices::ClearTerminationRequest();
}

TDrawStation::~TDrawStation()
{
    FreeProgramObjects();
    SetPrompts(nullptr);
    QDir(DataFolder()).removeRecursively();
    ini::ResetSettingsValues();
}

void TDrawStation::WriteSettings(const QString &aFundRaising)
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

QString TDrawStation::DataFolder() const
{
    ini::ComputeSettingsPaths();
    return ini::DataFolder;
}

QString TDrawStation::SettingsPath() const
{
    ini::ComputeSettingsPaths();
    return ini::IniFilePath;
}

QString TDrawStation::StoredSetting(const QString &aSection, const QString &aKey) const
{
    return TIniFile(SettingsPath()).ReadString(aSection, aKey, QString());
}

void TDrawStation::CreateProgramObjects()
{
    FObjects->CreateModules();
}

void TDrawStation::FreeProgramObjects()
{
    FObjects->Free();
}

QVariant TDrawStation::Winner(int aPrizeNo) const
{
    const QVariant winner =
        Scalar(u"SELECT WinnerBilletID FROM DrawLotsPrizes WHERE FundRaisingName = ? AND PrizeNo = ?"_s,
               {TDemoClub::FundRaising, aPrizeNo});
    return winner.isNull() ? QVariant() : QVariant(winner.toInt());
}

void TDrawStation::SetWinner(int aPrizeNo, const QVariant &aBilletNo) const
{
    Exec(u"UPDATE DrawLotsPrizes SET WinnerBilletID = ? WHERE FundRaisingName = ? AND PrizeNo = ?"_s,
         {aBilletNo, TDemoClub::FundRaising, aPrizeNo});
}

QVariant TDrawStation::Scalar(const QString &aSql, const QVariantList &aArgs) const
{
    QSqlQuery query(FServer.Database(Tenant));
    query.prepare(aSql);
    for (const QVariant &arg : aArgs)
        query.addBindValue(arg);
    if (!query.exec())
        throw Exception(query.lastError().text());
    return query.next() ? query.value(0) : QVariant();
}

void TDrawStation::Exec(const QString &aSql, const QVariantList &aArgs) const
{
    Scalar(aSql, aArgs);
}
