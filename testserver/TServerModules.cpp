#include "testserver/TServerModules.h"

#include "testserver/TClubServer.h"

void TServerModules::Install(TTestServer &aServer)
{
    TClubServer::Register(aServer);
}
