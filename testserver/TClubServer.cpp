#include "testserver/TClubServer.h"

#include "core/clubserver/TEntitySchema.h"
#include "core/settings/BuildProfile.h"
#include "testserver/TClubEntitySets.h"
#include "testserver/TClubLogin.h"
#include "testserver/TClubUpdateService.h"
#include "testserver/TSql.h"
#include "testserver/TTestServer.h"
#include "testserver/TZiDovaroService.h"

namespace {

// The version table belongs to the server, not to a club: "/api" carries no tenant.
bool IsServerTable(const TEntityClass &aClass)
{
    return aClass.ClassName() == QLatin1String("TVersionInfo");
}

} // namespace

void TClubServer::Register(TTestServer &aServer)
{
    aServer.Tenants().SetTenantInitializer([](QSqlDatabase &aDb) {
        for (const TEntityClass &cls : TEntitySchema::Classes(TBuildProfile::Full))
            if (cls.IsEntity() && !IsServerTable(cls))
                TSql::Exec(aDb, cls.CreateTableSql());
    });
    aServer.Tenants().AddSharedInitializer([](QSqlDatabase &aDb) {
        for (const TEntityClass &cls : TEntitySchema::Classes(TBuildProfile::Full))
            if (cls.IsEntity() && IsServerTable(cls))
                TSql::Exec(aDb, cls.CreateTableSql());
    });
    TClubLogin::Register(aServer);
    TZiDovaroService::Register(aServer);
    TClubUpdateService::Register(aServer);
    TClubEntitySets::Register(aServer);
}
