#pragma once

class TTestServer;

// The club server side ("vrk/..."): club databases made from the entity schema, the
// login, service and release-version contracts and the entity sets.
class TClubServer
{
public:
    static void Register(TTestServer &aServer);
};
