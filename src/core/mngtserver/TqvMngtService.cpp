/*
 * Implements the directory service by passing each call to a proxy under the operation's declared
 * name, with the arguments in the order of IqvMngtService::Contract. Text results come back as
 * they are, while club results are turned into rows with the ClubList schema. No error is caught
 * here, so a failed call reaches the caller.
 */
#include "core/mngtserver/TqvMngtService.h"

#include "core/mngtserver/TMngtEntitySchema.h"

using namespace Qt::StringLiterals;

TqvMngtService::TqvMngtService(TRestClient &aClient)
    : FProxy(aClient, IqvMngtService::Contract())
{
}

QString TqvMngtService::PushVersionInfo(int ClubKindId)
{
    return FProxy.InvokeText(u"PushVersionInfo"_s, {ClubKindId});
}

QString TqvMngtService::GetClubKindTag(const QString &aAppName)
{
    return FProxy.InvokeText(u"GetClubKindTag"_s, {aAppName});
}

QList<TEntityRow> TqvMngtService::GetClubList(const QString &aClubKindTag, bool bIncludeInnative)
{
    // The schema given here must describe the same class as the one the contract names for this
    // operation, TClubList.
    return TEntityRow::ListFromJson(TMngtEntitySchema::ClubList(),
                                    FProxy.InvokeList(u"GetClubList"_s, {aClubKindTag, bIncludeInnative}));
}

TEntityRow TqvMngtService::GetClub(int Id)
{
    const QJsonObject Object = FProxy.InvokeObject(u"GetClub"_s, {Id});
    // An empty object means no club: the caller gets a default-built row and should test IsValid
    // before reading it.
    if (Object.isEmpty())
        return TEntityRow();
    return TEntityRow::FromJson(TMngtEntitySchema::ClubList(), Object);
}

void TqvMngtService::CreateClub(const TEntityRow &Customer)
{
    FProxy.InvokeVoid(u"CreateClub"_s, {Customer.ToJson(true)});
}

void TqvMngtService::UpdateClub(int Id, const TEntityRow &Customer)
{
    // The id is sent as a parameter of its own, beside the row in the body, and nothing here
    // checks that the two agree.
    FProxy.InvokeVoid(u"UpdateClub"_s, {Id, Customer.ToJson()});
}

void TqvMngtService::DeleteClub(int Id)
{
    FProxy.InvokeVoid(u"DeleteClub"_s, {Id});
}

QString TqvMngtService::GetBaseURLofClubKind(const QString &aAppName)
{
    return FProxy.InvokeText(u"GetBaseURLofClubKind"_s, {aAppName});
}

QString TqvMngtService::GetBaseURLbyKindBranch(const QString &aKindBranch)
{
    return FProxy.InvokeText(u"GetBaseURLbyKindBranch"_s, {aKindBranch});
}

void TqvMngtService::CreateLogConnection(const QString &aClubKingTag, const QString &aClubShortName,
                                         const QString &aUserName, const QString &aType)
{
    FProxy.InvokeVoid(u"CreateLogConnection"_s, {aClubKingTag, aClubShortName, aUserName, aType});
}

void TqvMngtService::LogAutoUpDlVersion(const QString &aDbName, const QString &aDLstring, int aMemberID)
{
    FProxy.InvokeVoid(u"LogAutoUpDlVersion"_s, {aDbName, aDLstring, aMemberID});
}
