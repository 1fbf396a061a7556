#pragma once

class TTestServer;

// The operations of the club service contract (interface "ziDovaroService" on
// "/apimt") that the programs call: server name, user check and roles, current season
// and fund raising, members, dataset streams, change sets, statements, ticket blocks,
// door entries and entry counts.
class TZiDovaroService
{
public:
    static void Register(TTestServer &aServer);
};
