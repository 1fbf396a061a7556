#pragma once

class TTestServer;

// Every side the local server serves, installed in one call by the executable and by the
// tests' support helper. A new side (the management server) adds its registration here.
class TServerModules
{
public:
    static void Install(TTestServer &aServer);
};
