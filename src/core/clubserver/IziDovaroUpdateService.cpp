/*
 * Declares the two operations on released program versions and hands them out as one static
 * contract per build profile. Neither operation is marked FullBuild(), so the lighter build keeps
 * both.
 */
#include "core/clubserver/IziDovaroUpdateService.h"

using namespace Qt::StringLiterals;

namespace {

TServiceContract Make(TBuildProfile aProfile)
{
    constexpr TParamType Text = TParamType::Text;
    // Only GetAppVersion carries Reads(); PushAppVersion sends five texts and declares no result.
    return TServiceContract(u"IziDovaroUpdateService"_s, QString(),
                            {
                                TServiceOperation(u"PushAppVersion"_s)
                                    .Param(u"aAppName"_s, Text)
                                    .Param(u"aVersionWIN"_s, Text)
                                    .Param(u"aVersionOSX"_s, Text)
                                    .Param(u"aVersionIOS"_s, Text)
                                    .Param(u"aVersionAND"_s, Text),
                                TServiceOperation(u"GetAppVersion"_s)
                                    .Param(u"aAppName"_s, Text)
                                    .ReturnsObject(u"TVersionInfo"_s)
                                    .Reads(),
                            },
                            aProfile == TBuildProfile::Full);
}

} // namespace

const TServiceContract &IziDovaroUpdateService::Contract(TBuildProfile aProfile)
{
    // Both are made on the first call and last until the program ends, so the reference can be
    // kept.
    static const TServiceContract Full = Make(TBuildProfile::Full);
    static const TServiceContract Lite = Make(TBuildProfile::Lite);
    return aProfile == TBuildProfile::Full ? Full : Lite;
}
