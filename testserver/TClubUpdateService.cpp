/*
 * Registers the operation that tells a program its recorded release, read from the shared database
 * because the version table is not created in the clubs' databases.
 */
#include "testserver/TClubUpdateService.h"

#include "core/clubserver/TEntitySchema.h"
#include "core/settings/BuildProfile.h"
#include "testserver/TClubEntitySets.h"
#include "testserver/TServiceCall.h"
#include "testserver/TSql.h"
#include "testserver/TTestServer.h"

#include <QJsonArray>

void TClubUpdateService::Register(TTestServer &aServer)
{
    aServer.Operations().Add(
        {QStringLiteral("vrk/api"), QStringLiteral("ziDovaroUpdateService"), QStringLiteral("GetAppVersion"),
         TAccess::Open, TParameterStyle::Json, [](TServiceCall &aCall) {
             const TEntityClass &cls =
                 *TEntitySchema::Find(QStringLiteral("TVersionInfo"), TBuildProfile::Full);
             // The empty order text makes List sort by the table's key, so if several rows carry
             // the same AppName, the one with the lowest key is answered.
             const QJsonArray rows =
                 TClubEntitySets::List(aCall.Server().Tenants().Shared(), cls, QStringLiteral("AppName = ?"),
                                       {aCall.Text(QStringLiteral("aAppName"))}, QString());
             // No release recorded for the application: no object, as the programs expect.
             return rows.isEmpty() ? TServerReply::NoContent()
                                   : TServerReply::Object(rows.first().toObject());
         }});
}
