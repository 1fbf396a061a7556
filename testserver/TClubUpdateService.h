#pragma once

class TTestServer;

// Released versions of the programs ("/api", interface "ziDovaroUpdateService"),
// kept server-wide in the VersionInfo table.
class TClubUpdateService
{
public:
    static void Register(TTestServer &aServer);
};
