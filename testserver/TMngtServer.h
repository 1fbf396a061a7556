#pragma once

class TTestServer;

// The management server side ("vrkmngt/..."): the login of the connection account on
// "vrkmngt/auth" (LoginService: Login, LoginConsole, AuthMngt) and, on "vrkmngt/api",
// the directory service (qvMngtService: GetClubKindTag, GetClubList, GetBaseURLofClubKind,
// GetBaseURLbyKindBranch, CreateLogConnection, LogAutoUpDlVersion) and the entity sets
// ClubKind and ClubList (GET, with "$filter" and "$orderby"). Every "/api" request needs
// a bearer token that this side issued; club-server tokens are not accepted here, nor the
// management tokens on the club side. The directory lives in the server-wide database
// (TMngtDirectory). Rows leave out their null members.
class TMngtServer
{
public:
    static void Register(TTestServer &aServer);
};
