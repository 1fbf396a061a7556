/*
 * Declares the operations of the login service and returns the contract for a build profile. Both
 * contracts come from the same list in Declare and differ only in its final flag.
 */
#include "core/mngtserver/ILoginServiceMngt.h"

#include "core/clubserver/ILoginService.h"

using namespace Qt::StringLiterals;

namespace {

// The three login operations share this signature, so a change here affects them all.
TServiceOperation Credentials(const QString &aName)
{
    return TServiceOperation(aName)
        .Param(u"User"_s, TParamType::Text)
        .Param(u"Password"_s, TParamType::Text)
        .Returns(TParamType::Text)
        .Reads();
}

TServiceContract Declare(TBuildProfile aProfile)
{
    return TServiceContract(
        u"ILoginService"_s, ILoginService::ModelName(),
        {
            Credentials(u"Login"_s),
            Credentials(u"LoginConsole"_s).FullBuild(),
            Credentials(u"AuthMngt"_s).FullBuild(),
            TServiceOperation(u"Buche"_s).Param(u"ptext"_s, TParamType::Text).Returns(TParamType::Text),
        },
        aProfile == TBuildProfile::Full);
}

} // namespace

const TServiceContract &ILoginServiceMngt::Contract(TBuildProfile aProfile)
{
    // Both contracts are built on the first call and kept, so the returned reference stays valid
    // until program exit.
    static const TServiceContract Door = Declare(TBuildProfile::Full);
    static const TServiceContract Lighter = Declare(TBuildProfile::Lite);
    return aProfile == TBuildProfile::Full ? Door : Lighter;
}
