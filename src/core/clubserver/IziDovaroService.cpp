/*
 * Declares the club server operations as data: the name of each, its parameters in order, how they
 * travel and what comes back. Contract() is the way in from outside; it holds two statics that
 * Make() fills, one per build profile. Both are made from the same list, and FullBuild() on an
 * operation marks it as door program only, so the profile changes just the last argument of
 * TServiceContract. Delta() and SendTicket() build the entries that share a shape.
 */
#include "core/clubserver/IziDovaroService.h"

using namespace Qt::StringLiterals;

namespace {

// These short names stand outside Make() because Delta() and SendTicket() use Text too.
constexpr TParamType Text = TParamType::Text;
constexpr TParamType Int = TParamType::Integer;
constexpr TParamType Bool = TParamType::Boolean;
constexpr TParamType Dbl = TParamType::Double;

using Op = TServiceOperation;

// A change-set operation: the table name is a path segment, the body the raw stream.
Op Delta(const QString &aName, const QString &aBodyName, TParamType aBodyType)
{
    // Three of the four callers pass Stream as the body type. ApplyDeltaList passes Text, and its
    // text still goes out as the body because the binding is Stream either way.
    return Op(aName)
        .Param(u"aTableName"_s, Text, TParamBinding::Path)
        .Param(aBodyName, aBodyType, TParamBinding::Stream);
}

// The seven texts of the ticket e-mail operations.
Op SendTicket(const QString &aName)
{
    // Param() is called in the loop for its effect on Result; what it returns is dropped. The
    // order of the names is the parameter order of SendTicketAsAttachement() and
    // SendTicketAsHyperLink().
    Op Result(aName);
    for (const QString &Name : {u"aLang"_s, u"aAppName"_s, u"aFundRaisingName"_s, u"aTicketLine"_s,
                                u"aSendTo"_s, u"aSendFrom"_s, u"aCC"_s})
        Result.Param(Name, Text);
    // Both ticket mailers are door program only, so the mark is set once here and not at each use.
    return Result.FullBuild();
}

TServiceContract Make(TBuildProfile aProfile)
{
    // Reads() goes with queries, not with every operation that returns something: SetEntry,
    // SaveTicketsAsSold, GenerateTicketPDF and DeleteTicketPDF answer a value without it. An entry
    // with no Returns call, such as ExecuteQry, belongs to a void method. GetFDDataset is the one
    // entry that names its verb and passes its texts as query parameters.
    const QList<Op> Declared = {
        Op(u"GetServerName"_s).Returns(Text).Reads(),
        Op(u"Login"_s).Param(u"User"_s, Text).Param(u"Password"_s, Text).Returns(Text).Reads().FullBuild(),
        Op(u"ValidUser"_s).Param(u"sUserName"_s, Text).Param(u"sPassword"_s, Text).Returns(Int).Reads(),
        Op(u"GetCurrentClubSeason"_s).Returns(Text).Reads(),
        Op(u"GetCurrentFundRaising"_s).Returns(Text).Reads(),
        Op(u"GetMembers"_s).Param(u"IsFilterActive"_s, Bool).ReturnsList(u"TMembers"_s).Reads(),
        Op(u"GetRoleID"_s).Param(u"Usr"_s, Text).Returns(Int).Reads(),
        Op(u"GetFDDataset"_s, THttpVerb::Get)
            .QueryParam(u"TableName"_s, Text)
            .QueryParam(u"sqlQry"_s, Text)
            .QueryParam(u"StreamFormat"_s, Text)
            .ReturnsStream(),
        Delta(u"PushFDDatasetToApplyDelta"_s, u"aStream"_s, TParamType::Stream),
        Delta(u"ApplyFDDatasetDelta"_s, u"aStream"_s, TParamType::Stream),
        Delta(u"ApplyFDDatasetDeltaNE"_s, u"aStream"_s, TParamType::Stream),
        Delta(u"ApplyDeltaList"_s, u"SerializezDeltaList"_s, Text),
        Op(u"ExecuteQry"_s).Param(u"TableName"_s, Text).Param(u"sqlQry"_s, Text),
        Op(u"Distrib_AddTicket"_s)
            .Param(u"aFundRaisingName"_s, Text)
            .Param(u"aSellerName"_s, Text)
            .Param(u"aMemberID"_s, Int)
            .Param(u"aStartingNumber"_s, Int)
            .Param(u"aQtyPerMember"_s, Int)
            .Param(u"fAvecTx"_s, Dbl)
            .Param(u"fSansTx"_s, Dbl),
        Op(u"Distrib_DeleteTicket"_s)
            .Param(u"aFundRaisingName"_s, Text)
            .Param(u"aNoTicketStart"_s, Int)
            .Param(u"aNoTicketEnd"_s, Int),
        Op(u"SetEntry"_s)
            .Param(u"aFundRaisingName"_s, Text)
            .Param(u"aBilletNo"_s, Int)
            .Param(u"aDoorID"_s, Int)
            .Param(u"aEconoBandwidth"_s, Bool)
            .Returns(Int),
        Op(u"GetNBEntry"_s).Param(u"aFundRaisingName"_s, Text).Param(u"aDoorID"_s, Int).Returns(Int).Reads(),
        Op(u"ProcessEPaidTicketFrom_qvPay"_s)
            .Param(u"aPaymentIntentKey"_s, Text)
            .Param(u"aFundRaising"_s, Text)
            .Param(u"aTicketLine"_s, Text)
            .Param(u"aAmount"_s, Text)
            .Param(u"aReceipt_eMail"_s, Text)
            .Param(u"aIsTest"_s, Bool)
            .Param(u"aCreated"_s, TParamType::DateTime)
            .FullBuild(),
        Op(u"ProcessSendTicketFrom_qvPay"_s)
            .Param(u"aLang"_s, Text)
            .Param(u"aAppName"_s, Text)
            .Param(u"aFundRaisingName"_s, Text)
            .Param(u"aTicketLine"_s, Text)
            .Param(u"aSendTo"_s, Text)
            .Param(u"aIsWebSale"_s, Bool)
            .FullBuild(),
        Op(u"GetClubImages"_s).Param(u"aResName"_s, Text).ReturnsStream().Reads().FullBuild(),
        Op(u"GetClubInfos"_s).ReturnsObject(u"TClubInfos"_s).Reads().FullBuild(),
        Op(u"GetSettings"_s).ReturnsObject(u"TSettings"_s).Reads().FullBuild(),
        Op(u"GetFundRaising"_s)
            .Param(u"aFundRaising"_s, Text)
            .ReturnsObject(u"TFundraisingList"_s)
            .Reads()
            .FullBuild(),
        Op(u"GetMember"_s).Param(u"aMemberID_str"_s, Text).ReturnsObject(u"TMembers"_s).Reads().FullBuild(),
        Op(u"GetMembers_sale"_s)
            .Param(u"IsFilterActive"_s, Bool)
            .ReturnsList(u"TMembers"_s)
            .Reads()
            .FullBuild(),
        Op(u"SaveTicketsAsSold"_s)
            .Param(u"aOLSale"_s, TParamType::Object, TParamBinding::Body, u"TOLSale"_s)
            .Returns(Text)
            .FullBuild(),
        SendTicket(u"SendTicketAsAttachement"_s),
        SendTicket(u"SendTicketAsHyperLink"_s),
        Op(u"GenerateTicketPDF"_s)
            .Param(u"aLang"_s, Text)
            .Param(u"aAppName"_s, Text)
            .Param(u"aFundRaisingName"_s, Text)
            .Param(u"aTicketNo"_s, Int)
            .Param(u"bIsSend"_s, Bool)
            .Returns(Text)
            .FullBuild(),
        Op(u"DeleteTicketPDF"_s).Param(u"aFileName"_s, Text).Returns(Int).FullBuild(),
    };
    // The last argument is true for Full and false for Lite; the list goes in whole either way,
    // FullBuild() entries included.
    return TServiceContract(u"IziDovaroService"_s, QString(), Declared, aProfile == TBuildProfile::Full);
}

} // namespace

const TServiceContract &IziDovaroService::Contract(TBuildProfile aProfile)
{
    // Both contracts are made on the first call, whichever profile is asked for, and live until
    // the program ends, so callers may keep the reference. C++ initialises a local static once,
    // even when several threads arrive together.
    static const TServiceContract Full = Make(TBuildProfile::Full);
    static const TServiceContract Lite = Make(TBuildProfile::Lite);
    return aProfile == TBuildProfile::Full ? Full : Lite;
}
