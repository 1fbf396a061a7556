/*
 * Keeps the program's session with the management server and the rows its club chooser shows.
 * AssignBaseURL must come first, because both clients are made without an address; Auth then
 * fetches a token through the login client, and a hook on the service client adds it to later
 * requests. Club and kind requests replace the rows of two entity lists, which the two list models
 * present as text. Requests made before Auth simply carry no bearer header.
 */
#include "core/mngtserver/uQVMngtClient.h"

#include "core/clubserver/ILoginService.h"
#include "core/mngtserver/TLoginServiceMngt.h"
#include "core/mngtserver/TMngtEntitySchema.h"
#include "core/mngtserver/TqvMngtService.h"
#include "core/settings/BuildProfile.h"
#include "core/settings/TConnectionAccount.h"
#include "platform/rest/TEntityQuery.h"
#include "platform/rest/TEntitySetClient.h"
#include "platform/rest/TRestClient.h"

#include <QNetworkRequest>

using namespace Qt::StringLiterals;

TQVMngt *QVMngt = nullptr;

namespace {

QString Text(const TEntityRow &aRow, const QString &aName)
{
    return aRow.Value(aName).toString();
}

} // namespace

// The proxies take references to the clients, so the clients must be built before them; members
// are initialised in the order the header declares them, not in the order written here.
TQVMngt::TQVMngt()
    : FClubList(TMngtEntitySchema::ClubList())
    , FClubKind(TMngtEntitySchema::ClubKind())
    , XClientAuth(std::make_unique<TRestClient>(QString(), ILoginService::ModelName()))
    , XClient(std::make_unique<TRestClient>())
    , qvMngtService(std::make_unique<TqvMngtService>(*XClient))
    , LoginService(std::make_unique<TLoginServiceMngt>(*XClientAuth))
{
    // Builds one line of the chooser: tag "AB", short name "North" and number "12" show as "AB -
    // North (12)".
    FClubListModel = std::make_unique<TEntityListModel>(FClubList, [](const TEntityRow &aRow) -> QString {
        return Text(aRow, u"ck_ClubKindTag"_s) + u" - "_s + Text(aRow, u"ClubShortName"_s) + u" ("_s +
               Text(aRow, u"ClubNo"_s) + u")"_s;
    });
    FClubKindModel = std::make_unique<TEntityListModel>(
        FClubKind, [](const TEntityRow &aRow) -> QString { return Text(aRow, u"ClubKindTag"_s); });
}

TQVMngt::~TQVMngt()
{
    // The proxies refer to their clients: they go first.
    LoginService.reset();
    qvMngtService.reset();
    XClient.reset();
    XClientAuth.reset();
}

void TQVMngt::AssignBaseURL(const QString &aURL)
{
    FAuthAddress = aURL + u"vrkmngt"_s + u"/auth"_s;
    FApiAddress = aURL + u"vrkmngt"_s + u"/api"_s;
    XClientAuth->SetBaseUrl(FAuthAddress);
    XClient->SetBaseUrl(FApiAddress);
    // Without this, a second call would leave two hooks on the client. 0 stands for no hook
    // installed yet.
    if (FBearerHook != 0)
        XClient->RemoveBeforeSend(FBearerHook);
    // Read at each request, so the token that Auth stores later is sent from then on.
    FBearerHook = XClient->AddBeforeSend([this](QNetworkRequest &aRequest) {
        if (!JwtToken.isEmpty())
            aRequest.setRawHeader(QByteArrayLiteral("Authorization"),
                                  QByteArrayLiteral("Bearer ") + JwtToken.toUtf8());
    });
}

// The password is read first, so a missing one raises before any request. JwtToken is assigned
// only after the login returns, which is why a failure keeps the previous token.
void TQVMngt::Auth()
{
    const QString Password = TConnectionAccount::Password(u"serveur de gestion"_s);
    TLoginServiceMngt Login(*XClientAuth);
    // The statistics and draw programs declare only Login on the management server.
    JwtToken = IsFullBuild() ? Login.AuthMngt(TConnectionAccount::User, Password)
                             : Login.Login(TConnectionAccount::User, Password);
}

void TQVMngt::LoadData()
{
}

QString TQVMngt::GetCLubKindTag(const QString &aAppName)
{
    return qvMngtService->GetClubKindTag(aAppName);
}

void TQVMngt::GetCLubKinds(const QString &aAppName)
{
    const TEntityClass &Class = TMngtEntitySchema::ClubKind();
    // An empty filter asks for all kinds.
    const QString Filter = aAppName.isEmpty() ? QString() : TEntityQuery::Equals(u"avi_AppName"_s, aAppName);
    TEntitySetClient Set(*XClient);
    // The request and the conversion finish before SetRows runs, so an error in either leaves the
    // old rows in place.
    FClubKind.SetRows(TEntityRow::ListFromJson(Class, Set.List(Class.EntitySet(), Filter)));
}

void TQVMngt::GetCLubListBySO(const QString &aClubKindTag, bool bIncludeInnative)
{
    FClubList.SetRows(qvMngtService->GetClubList(aClubKindTag, bIncludeInnative));
}

// Asks for the same clubs as GetCLubListBySO, but builds the filter here instead of leaving the
// choice to the service.
void TQVMngt::GetCLubListByCRUD(const QString &aClubKindTag, bool bIncludeInnative)
{
    const TEntityClass &Class = TMngtEntitySchema::ClubList();
    QString Filter = TEntityQuery::Equals(u"ck_ClubKindTag"_s, aClubKindTag);
    // Active is a text column, hence the comparison with the text "1" and not with a number or a
    // Boolean.
    if (!bIncludeInnative)
        Filter += u" and "_s + TEntityQuery::Equals(u"Active"_s, u"1"_s);
    TEntitySetClient Set(*XClient);
    FClubList.SetRows(TEntityRow::ListFromJson(Class, Set.List(Class.EntitySet(), Filter)));
}

QString TQVMngt::GetBaseURLofClubKind(const QString &aAppName)
{
    return qvMngtService->GetBaseURLofClubKind(aAppName);
}

QString TQVMngt::GetBaseURLbyKindBranch(const QString &aKindBranch)
{
    return qvMngtService->GetBaseURLbyKindBranch(aKindBranch);
}

void TQVMngt::CreateConnectionLog(const QString &aClubKingTag, const QString &aClubShortName,
                                  const QString &aUserName, const QString &aType)
{
    qvMngtService->CreateLogConnection(aClubKingTag, aClubShortName, aUserName, aType);
}

void TQVMngt::CreateAutoUpDlVersionLog(const QString &aDbName, const QString &aDLstring, int aMemberID)
{
    // Only an empty token triggers the login; a token already held is used as it is, whatever its
    // age.
    if (JwtToken.isEmpty())
        Auth();
    qvMngtService->LogAutoUpDlVersion(aDbName, aDLstring, aMemberID);
}

// With no current club the answer is false, even for an empty text, so the empty-secret case
// applies only to a valid row.
bool TQVMngt::ClubSecretMatches(const QString &aTyped) const
{
    const TEntityRow &Club = FClubList.Current();
    if (!Club.IsValid())
        return false;
    return Club.Value(u"ClubSecret"_s).toString().toLower() == aTyped.toLower();
}

void TQVMngt::ReleaseClubList()
{
    FClubList.Close();
}

int TQVMngt::ServiceHookCount() const
{
    return XClient->BeforeSendCount();
}
