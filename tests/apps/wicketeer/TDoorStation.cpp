#include "TDoorStation.h"

#include "core/settings/TProgramObjects.h"
#include "core/settings/uINIOperation.h"
#include "core/settings/uMainServices.h"
#include "platform/Exception.h"
#include "platform/ini/TIniFile.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/TScriptedPrompts.h"
#include "testserver/TFaultInjector.h"
#include "testserver/TRequestLog.h"
#include "testserver/TServiceCall.h"
#include "testserver/TTestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;
namespace ini = uINIOperation;

const QString TDoorStation::Tenant = u"club42"_s;

TDoorStation::TDoorStation()
{
    QCoreApplication::setApplicationName(u"Wicketeer"_s);
    FServer.Start(u"demo"_s, Tenant);
    FServer.UseAsDeployment();
    auto prompts = std::make_unique<TScriptedPrompts>();
    FPrompts = prompts.get();
    SetPrompts(std::move(prompts));
    uMainServices::ClearTerminationRequest();
}

TDoorStation::~TDoorStation()
{
    FreeProgramObjects();
    SetPrompts(nullptr);
    ini::ResetSettingsValues();
}

void TDoorStation::WriteSettings(const QString &aDBName, int aDoorID, const QString &aInputMask,
                                 const QString &aBaseURL)
{
    ini::ResetSettingsValues();
    ini::ComputeSettingsPaths();
    QDir().mkpath(ini::DataFolder);
    ini::BaseURL = aBaseURL.isEmpty() ? u"127.0.0.1:%1"_s.arg(FServer.Port()) : aBaseURL;
    ini::DBName = aDBName;
    ini::DoorID = aDoorID;
    ini::InputMask = aInputMask;
    ini::CurrentFundRaising = u"Levée d'une autre année"_s;
    ini::WriteIniFile(ini::IniFilePath);
    ini::ResetSettingsValues();
}

void TDoorStation::RemoveDataFolder()
{
    ini::ComputeSettingsPaths();
    QDir(ini::DataFolder).removeRecursively();
    ini::ResetSettingsValues();
}

QString TDoorStation::DataFolder() const
{
    ini::ComputeSettingsPaths();
    return ini::DataFolder;
}

QString TDoorStation::SettingsPath() const
{
    ini::ComputeSettingsPaths();
    return ini::IniFilePath;
}

QString TDoorStation::StoredSetting(const QString &aSection, const QString &aKey) const
{
    TIniFile file(SettingsPath());
    return file.ReadString(aSection, aKey, QString());
}

void TDoorStation::CreateProgramObjects()
{
    FObjects = std::make_unique<TProgramObjects>();
    FObjects->CreateModules();
}

void TDoorStation::StartTest()
{
    FServer.Seed(u"demo"_s, Tenant);
    RemoveDataFolder();
    WriteSettings();
    CreateProgramObjects();
    FPrompts->Clear();
    FServer.Log().Clear();
    FServer.Faults().ClearAll();
    uMainServices::ClearTerminationRequest();
}

void TDoorStation::FreeProgramObjects()
{
    FObjects.reset();
}

QVariant TDoorStation::Scalar(const QString &aSql, const QVariantList &aArgs) const
{
    QSqlDatabase db = FServer.Database(Tenant);
    QSqlQuery query(db);
    query.prepare(aSql);
    for (const QVariant &arg : aArgs)
        query.addBindValue(arg);
    if (!query.exec())
        throw Exception(query.lastError().text());
    return query.next() ? query.value(0) : QVariant();
}

void TDoorStation::Exec(const QString &aSql, const QVariantList &aArgs) const
{
    Scalar(aSql, aArgs);
}

void TDoorStation::AnswerSetEntry(int aBilletNo, int aCode)
{
    TTestServer &server = FServer.Server();
    QMetaObject::invokeMethod(
        &server,
        [&server, aBilletNo, aCode] {
            const TOperationRegistry::TMatch match =
                server.Operations().Find({u"vrk"_s, u"apimt"_s, u"ziDovaroService"_s, u"SetEntry"_s});
            if (match.Operation == nullptr)
                return;
            TOperation answer = *match.Operation;
            const THandler before = answer.Handler;
            answer.Handler = [before, aBilletNo, aCode](TServiceCall &aCall) {
                if (aCall.Integer(u"aBilletNo"_s) == aBilletNo)
                    return TServerReply::Value(aCode);
                return before(aCall);
            };
            server.Operations().Add(answer);
        },
        Qt::BlockingQueuedConnection);
}
