/*
 * Declares as data what the directory service can be asked: each operation's name, its parameters
 * in order, the kind of result and whether it is marked as a read. TqvMngtService passes this
 * contract to its proxy and then invokes operations by name with a plain list of values, so a
 * renamed operation or a reordered parameter must change in both places.
 */
#include "core/mngtserver/IqvMngtService.h"

using namespace Qt::StringLiterals;

// The table is built on the first call; later calls return a reference to the same object, which
// stays valid until the program ends.
const TServiceContract &IqvMngtService::Contract()
{
    using Op = TServiceOperation;
    constexpr TParamType Text = TParamType::Text;
    constexpr TParamType Int = TParamType::Integer;
    // Must stay equal to the class name that TMngtEntitySchema forms for the ClubList table, "T" +
    // "ClubList".
    const QString Club = u"TClubList"_s;
    // Every build declares the same operations; none is limited to the door program.
    static const TServiceContract Declared(
        u"IqvMngtService"_s, QString(),
        {
            Op(u"PushVersionInfo"_s).Param(u"ClubKindId"_s, Int).Returns(Text),
            Op(u"GetClubKindTag"_s).Param(u"aAppName"_s, Text).Returns(Text).Reads(),
            Op(u"GetClubList"_s)
                .Param(u"aClubKindTag"_s, Text)
                .Param(u"bIncludeInnative"_s, TParamType::Boolean)
                .ReturnsList(Club)
                .Reads(),
            Op(u"GetClub"_s).Param(u"Id"_s, Int).ReturnsObject(Club).Reads(),
            Op(u"CreateClub"_s).Param(u"Customer"_s, TParamType::Object, TParamBinding::Body, Club),
            Op(u"UpdateClub"_s)
                .Param(u"Id"_s, Int)
                .Param(u"Customer"_s, TParamType::Object, TParamBinding::Body, Club),
            Op(u"DeleteClub"_s).Param(u"Id"_s, Int),
            Op(u"GetBaseURLofClubKind"_s).Param(u"aAppName"_s, Text).Returns(Text).Reads(),
            Op(u"GetBaseURLbyKindBranch"_s).Param(u"aKindBranch"_s, Text).Returns(Text).Reads(),
            Op(u"CreateLogConnection"_s)
                .Param(u"aClubKingTag"_s, Text)
                .Param(u"aClubShortName"_s, Text)
                .Param(u"aUserName"_s, Text)
                .Param(u"aType"_s, Text),
            Op(u"LogAutoUpDlVersion"_s)
                .Param(u"aDbName"_s, Text)
                .Param(u"aDLstring"_s, Text)
                .Param(u"aMemberID"_s, Int),
        },
        true);
    return Declared;
}
