/*
 * Registers the club side, then the management side, on one server.
 */
#include "testserver/TServerModules.h"

#include "testserver/TClubServer.h"
#include "testserver/TMngtServer.h"

void TServerModules::Install(TTestServer &aServer)
{
    TClubServer::Register(aServer);
    TMngtServer::Register(aServer);
}
