/*
 * Describes the login service's operations as a contract, with one variant per build profile.
 * Callers ask for a variant by profile and share the same object.
 */
#include "core/clubserver/ILoginService.h"

using namespace Qt::StringLiterals;

namespace {

// Both profiles go through the same list: only Auth is marked FullBuild, and the closing flag,
// true for Full alone, tells the contract which profile it serves.
TServiceContract Make(TBuildProfile aProfile)
{
    constexpr TParamType Text = TParamType::Text;
    return TServiceContract(u"ILoginService"_s, ILoginService::ModelName(),
                            {
                                TServiceOperation(u"Login"_s)
                                    .Param(u"User"_s, Text)
                                    .Param(u"Password"_s, Text)
                                    .Returns(Text)
                                    .Reads(),
                                TServiceOperation(u"Auth"_s)
                                    .Param(u"User"_s, Text)
                                    .Param(u"Password"_s, Text)
                                    .Returns(Text)
                                    .Reads()
                                    .FullBuild(),
                                TServiceOperation(u"Buche"_s).Param(u"ptext"_s, Text).Returns(Text),
                            },
                            aProfile == TBuildProfile::Full);
}

} // namespace

QString ILoginService::ModelName()
{
    return u"Auth"_s;
}

const TServiceContract &ILoginService::Contract(TBuildProfile aProfile)
{
    // The first call builds both variants, whichever profile it asks for; later calls reuse them,
    // so the returned reference stays valid until static objects are destroyed at exit.
    static const TServiceContract Full = Make(TBuildProfile::Full);
    static const TServiceContract Lite = Make(TBuildProfile::Lite);
    return aProfile == TBuildProfile::Full ? Full : Lite;
}
