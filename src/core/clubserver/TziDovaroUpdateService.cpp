/*
 * Publishes and reads the released versions of an application, one value per platform, through
 * calls on the proxy.
 */
#include "core/clubserver/TziDovaroUpdateService.h"

#include "core/clubserver/TEntitySchema.h"

using namespace Qt::StringLiterals;

TziDovaroUpdateService::TziDovaroUpdateService(TRestClient &aClient)
    : FProxy(aClient, IziDovaroUpdateService::Contract())
{
}

void TziDovaroUpdateService::PushAppVersion(const QString &aAppName, const QString &aVersionWIN,
                                            const QString &aVersionOSX, const QString &aVersionIOS,
                                            const QString &aVersionAND)
{
    FProxy.InvokeVoid(u"PushAppVersion"_s, {aAppName, aVersionWIN, aVersionOSX, aVersionIOS, aVersionAND});
}

TEntityRow TziDovaroUpdateService::GetAppVersion(const QString &aAppName)
{
    const QJsonValue Value = FProxy.Invoke(u"GetAppVersion"_s, {aAppName}).Value;
    // Without an object there is no published version: the caller gets an empty row, which
    // TZIDovaro::GetLastVersionReleased tests with IsValid before it reads a column.
    if (!Value.isObject())
        return TEntityRow();
    return TEntityRow::FromJson(TEntitySchema::Require(u"TVersionInfo"_s), Value.toObject());
}
