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

// The columns the programs' queries and the door calls look tickets, prizes, samples and
// refused entries up by: without them every scan reads the whole ticket table.
const char *const Indexes[] = {
    "CREATE INDEX IF NOT EXISTS BilletsByNumber ON Billets (FundRaisingName, BilletNo)",
    "CREATE INDEX IF NOT EXISTS BilletsByMember ON Billets (MemberID)",
    "CREATE INDEX IF NOT EXISTS DrawLotsPrizesByFundRaising ON DrawLotsPrizes (FundRaisingName, PrizeNo)",
    "CREATE INDEX IF NOT EXISTS TurnvistaByFundRaising ON Turnvista (FundRaisingName)",
    "CREATE INDEX IF NOT EXISTS InvalidEntryByFundRaising ON InvalidEntry (FundRaisingName, BilletNo)",
    "CREATE INDEX IF NOT EXISTS MembersByName ON Members (NomComplet)",
};

// Columns the club server's tables hold beyond the entity classes: the clients' queries
// name them (the door build's calendar joins each event type's icon).
const char *const ServerOnlyColumns[] = {
    "ALTER TABLE \"EventType\" ADD COLUMN \"EventTypeIcon\" BLOB",
};

} // namespace

void TClubServer::Register(TTestServer &aServer)
{
    aServer.Tenants().SetTenantInitializer([](QSqlDatabase &aDb) {
        for (const TEntityClass &cls : TEntitySchema::Classes(TBuildProfile::Full))
            if (cls.IsEntity() && !IsServerTable(cls))
                TSql::Exec(aDb, cls.CreateTableSql());
        for (const char *index : Indexes)
            TSql::Exec(aDb, QString::fromLatin1(index));
        for (const char *column : ServerOnlyColumns)
            TSql::Exec(aDb, QString::fromLatin1(column));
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
