#include "core/clubserver/uZIDovaroClient.h"

#include "core/clubserver/ILoginService.h"
#include "core/clubserver/TClubEntitySet.h"
#include "core/clubserver/TEntitySchema.h"
#include "core/clubserver/TLoginService.h"
#include "core/clubserver/TziDovaroService.h"
#include "core/clubserver/TziDovaroUpdateService.h"
#include "core/entities/TEntityList.h"
#include "core/settings/BuildProfile.h"
#include "core/settings/TConnectionAccount.h"
#include "core/settings/uINIOperation.h"
#include "platform/Exception.h"
#include "platform/crypto/TBase64.h"
#include "platform/crypto/TDataProtection.h"
#include "platform/crypto/TTextDigest.h"
#include "platform/files/TWholeFile.h"
#include "platform/ini/TDeployment.h"
#include "platform/memtable/TMemTable.h"
#include "platform/rest/EContractError.h"
#include "platform/rest/EServerError.h"
#include "platform/rest/TEntityQuery.h"
#include "platform/rest/TRestClient.h"
#include "platform/ui/Prompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QStringDecoder>

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

using namespace Qt::StringLiterals;

TZIDovaro *ZIDovaro = nullptr;

const QString TZIDovaro::ConnectionListFileName = u"ConnManager.cnn"_s;

namespace {

const QByteArray TenantHeader = QByteArrayLiteral("database-name");
const QByteArray AuthorizationHeader = QByteArrayLiteral("Authorization");

// The lines of a text stream as a string list loads them: a byte-order mark chooses the
// encoding (UTF-8 otherwise); CR LF, LF and CR end lines; a final line break adds no line.
QStringList TextLines(const QByteArray &aBytes)
{
    const auto Detected = QStringConverter::encodingForData(aBytes);
    QStringDecoder Decoder(Detected.value_or(QStringConverter::Utf8));
    const QString Text = Decoder.decode(aBytes);
    QStringList Lines;
    qsizetype Start = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (Text[i] != u'\r' && Text[i] != u'\n')
            continue;
        Lines.append(Text.mid(Start, i - Start));
        if (Text[i] == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n')
            ++i;
        Start = i + 1;
    }
    if (Start < Text.size())
        Lines.append(Text.mid(Start));
    return Lines;
}

// The class name of an error, as the release check shows it ("EServerError").
QString ErrorClassName(const std::exception &aError)
{
    const char *Mangled = typeid(aError).name();
    int Status = -1;
    char *Demangled = abi::__cxa_demangle(Mangled, nullptr, nullptr, &Status);
    const QString Name = QString::fromLatin1(Status == 0 && Demangled ? Demangled : Mangled);
    std::free(Demangled);
    return Name;
}

// The server's refusal of a login, as opposed to a server that could not be reached.
bool IsRefusal(const EServerError &aError)
{
    return aError.Status() == 401 || aError.Status() == 403;
}

} // namespace

TZIDovaro::TZIDovaro()
    : XClientAuth(std::make_unique<TRestClient>(QString(), ILoginService::ModelName()))
    , XClientApi(std::make_unique<TRestClient>())
    , XClientApimt(std::make_unique<TRestClient>())
    , ziDovaroService(std::make_unique<TziDovaroService>(*XClientApimt))
    , FJwtTokenAge(QDate(1899, 12, 30), QTime(0, 0))
    , FConectionList(std::make_unique<TMemTable>())
    , FMembers(std::make_unique<TEntityList>(TEntitySchema::Require(u"TMembers"_s)))
{
    FMembers->setObjectName(u"AureliusDs_Members"_s);
    if (IsFullBuild()) {
        LoginService = std::make_unique<TLoginService>(*XClientAuth);
        FCalendar = std::make_unique<TEntityList>(TEntitySchema::Require(u"TCalendar"_s));
        FCalendar->setObjectName(u"AureliusDs_Calendar"_s);
    }
    DefineConnectionListFields();
}

TZIDovaro::~TZIDovaro()
{
    // The proxies refer to their clients: they go first.
    LoginService.reset();
    ziDovaroService.reset();
    XClientApimt.reset();
    XClientApi.reset();
    XClientAuth.reset();
}

QDateTime TZIDovaro::ServerNow() const
{
    // Each endpoint's estimate is at most the server's true time: the latest is the closest.
    QDateTime Latest;
    for (const TRestClient *Client : {XClientAuth.get(), XClientApi.get(), XClientApimt.get()}) {
        const QDateTime Now = Client ? Client->ServerNow() : QDateTime();
        if (Now.isValid() && (!Latest.isValid() || Now > Latest))
            Latest = Now;
    }
    return Latest.isValid() ? Latest.toLocalTime() : QDateTime();
}

void TZIDovaro::DefineConnectionListFields()
{
    TMemTable &List = *FConectionList;
    List.setObjectName(u"FDMemTableConectionList"_s);
    List.AddField(u"Id"_s, TFieldType::AutoInc, 0, true);
    List.AddField(u"ConnName"_s, TFieldType::String, 200);
    List.AddField(u"ClubKind"_s, TFieldType::String, 25);
    List.AddField(u"ClubName"_s, TFieldType::String, 20);
    List.AddField(u"Usr"_s, TFieldType::String, 20);
    // Wide enough for the protected form of a password ("dp1:" + Base64 of nonce,
    // ciphertext and tag), which outgrows the 50 characters of a clear one.
    List.AddField(u"Pwd"_s, TFieldType::String, 200);
    List.AddField(u"DBName"_s, TFieldType::String, 25);
    List.AddField(u"BaseURL"_s, TFieldType::String, 50);
    List.AddField(u"Hostname_todel"_s, TFieldType::String, 50);
    List.AddField(u"CurrentClubSeason"_s, TFieldType::String, 100);
    List.AddField(u"CurrentFundRaising"_s, TFieldType::String, 100);
    List.AddField(u"MemberId"_s, TFieldType::Integer);
    List.AddField(u"RoleId"_s, TFieldType::Integer);
}

void TZIDovaro::AssignBaseURL(const QString &aURL)
{
    XClientAuth->SetBaseUrl(aURL + u"vrk"_s + u"/auth"_s);
    XClientApi->SetBaseUrl(aURL + u"vrk"_s + u"/api"_s);
    XClientApimt->SetBaseUrl(aURL + u"vrk"_s + u"/apimt"_s);
    // One hook per endpoint, whatever the number of calls; each reads the tenant and the
    // token when its request is sent.
    XClientAuth->ClearBeforeSend();
    XClientAuth->AddBeforeSend([this](QNetworkRequest &aRequest) { SetTenantHeader(aRequest); });
    XClientApimt->ClearBeforeSend();
    XClientApimt->AddBeforeSend([this](QNetworkRequest &aRequest) { SetTenantAndTokenHeaders(aRequest); });
    XClientApi->ClearBeforeSend();
}

void TZIDovaro::SetTenantHeader(QNetworkRequest &aRequest) const
{
    // Sent also when empty: the server tells "no tenant" from "no header". A null value
    // would make the request drop the header.
    QByteArray Tenant = FdbName.toUtf8();
    if (Tenant.isNull())
        Tenant = QByteArray("");
    aRequest.setRawHeader(TenantHeader, Tenant);
}

void TZIDovaro::SetTenantAndTokenHeaders(QNetworkRequest &aRequest) const
{
    SetTenantHeader(aRequest);
    if (!JwtToken.isEmpty())
        aRequest.setRawHeader(AuthorizationHeader, QByteArrayLiteral("Bearer ") + JwtToken.toUtf8());
}

void TZIDovaro::PreAuth()
{
    const QString Password = TConnectionAccount::Password(u"serveur du club"_s);
    TLoginService Login(*XClientAuth);
    // The statistics and draw programs declare only Login on the club server.
    JwtToken = IsFullBuild() ? Login.Auth(TConnectionAccount::User, Password)
                             : Login.Login(TConnectionAccount::User, Password);
}

template <typename TCall> auto TZIDovaro::WithLiveToken(TCall &&aCall) -> decltype(aCall())
{
    // Without a token there is nothing to renew: the refusal is the caller's to see.
    if (!JwtToken.isEmpty()) {
        try {
            return aCall();
        } catch (const EServerError &Error) {
            if (Error.Status() != 401)
                throw;
        }
        // A refused login raises here and the request is not sent again.
        PreAuth();
    }
    return aCall();
}

QString TZIDovaro::GetServerName()
{
    return WithLiveToken([&] { return ziDovaroService->GetServerName(); });
}

QString TZIDovaro::GetMD5fromStr(const QString &aStr)
{
    return TTextDigest::MD5Hex(aStr);
}

int TZIDovaro::ValidUserServerMethod(const QString &sUserName, const QString &sPassword)
{
    return WithLiveToken([&] { return ziDovaroService->ValidUser(sUserName, sPassword); });
}

void TZIDovaro::GetFDDataset(TMemTable &FDMemtable, const QString &TableName, const QString &sqlQry,
                             const QString &StreamFormat)
{
    // Raised rather than shown and passed over: a caller that went on would cache a table
    // that was never loaded.
    if (JwtToken.isEmpty())
        throw Exception(u"Not authentificated"_s);
    const QByteArray Stream =
        WithLiveToken([&] { return ziDovaroService->GetFDDataset(TableName, sqlQry, StreamFormat); });
    if (StreamFormat == u"FireDAC-JSON")
        FDMemtable.LoadFromBytes(Stream, TStorageFormat::Json);
    else if (StreamFormat == u"FireDAC-Binary")
        FDMemtable.LoadFromBytes(Stream, TStorageFormat::Binary);
}

void TZIDovaro::GetTextDataset(QStringList &TextBase, const QString &TableName, const QString &sqlQry,
                               const QString &StreamFormat)
{
    const QByteArray Stream =
        WithLiveToken([&] { return ziDovaroService->GetFDDataset(TableName, sqlQry, StreamFormat); });
    if (StreamFormat == u"CSV" || StreamFormat == u"JSON")
        TextBase = TextLines(Stream);
}

TZIDovaro::TShortWait::TShortWait(TZIDovaro &aClient)
{
    for (TRestClient *client :
         {aClient.XClientAuth.get(), aClient.XClientApi.get(), aClient.XClientApimt.get()}) {
        FSettings.append({client, client->TimeoutSetting()});
        client->SetTimeoutMs(std::min(client->TimeoutMs(), KShortWaitMs));
    }
}

TZIDovaro::TShortWait::~TShortWait()
{
    for (const auto &[client, setting] : std::as_const(FSettings))
        client->SetTimeoutMs(setting);
}

void TZIDovaro::ApplyFDMTDelta(const QString &aTableName, const TMemTable &aMemTable)
{
    const QByteArray ChangeSet = aMemTable.Delta()->SaveToBytes(TStorageFormat::Binary);
    const QByteArray Encoded = TBase64::Encode(ChangeSet).toLatin1();
    WithLiveToken([&] { ziDovaroService->ApplyFDDatasetDelta(aTableName, Encoded); });
}

void TZIDovaro::ApplyFDMTDeltaNotEncoded(const QString &aTableName, const TMemTable &aMemTable)
{
    const QByteArray ChangeSet = aMemTable.Delta()->SaveToBytes(TStorageFormat::Binary);
    WithLiveToken([&] { ziDovaroService->ApplyFDDatasetDeltaNE(aTableName, ChangeSet); });
}

void TZIDovaro::ApplyDeltaList(const QString &aTableName, const TDeltaList &aDeltaList)
{
    QJsonArray Deltas;
    for (const TTableDelta &Each : aDeltaList) {
        QJsonObject Item{{u"Name"_s, Each.Name}};
        if (Each.Table) {
            const QByteArray Json = Each.Table->Delta()->SaveToBytes(TStorageFormat::Json);
            Item.insert(u"Delta"_s, QJsonDocument::fromJson(Json).object());
        }
        Deltas.append(Item);
    }
    const QJsonObject List{{u"Deltas"_s, Deltas}};
    const QString Serialized = QString::fromUtf8(QJsonDocument(List).toJson(QJsonDocument::Compact));
    WithLiveToken([&] { ziDovaroService->ApplyDeltaList(aTableName, Serialized); });
}

void TZIDovaro::ExecuteQry(const QString &TableName, const QString &sqlQry)
{
    WithLiveToken([&] { ziDovaroService->ExecuteQry(TableName, sqlQry); });
}

QString TZIDovaro::GetCurrentClubSeason()
{
    return WithLiveToken([&] { return ziDovaroService->GetCurrentClubSeason(); });
}

QString TZIDovaro::GetCurrentFundRaising()
{
    return WithLiveToken([&] { return ziDovaroService->GetCurrentFundRaising(); });
}

int TZIDovaro::SetEntry(const QString &aFundRaisingName, int aBilletNo, int aDoorID, bool aEconoBandwidth)
{
    return WithLiveToken(
        [&] { return ziDovaroService->SetEntry(aFundRaisingName, aBilletNo, aDoorID, aEconoBandwidth); });
}

int TZIDovaro::GetNBEntry(const QString &aFundRaisingName, int aDoorID)
{
    return WithLiveToken([&] { return ziDovaroService->GetNBEntry(aFundRaisingName, aDoorID); });
}

QString TZIDovaro::ConnectionManagerListPath()
{
    // The name in any letter case, the exact one first.
    const QStringList Copies = uINIOperation::DataFolderCopies(ConnectionListFileName);
    return Copies.isEmpty() ? QDir(uINIOperation::DataFolder).filePath(ConnectionListFileName)
                            : Copies.first();
}

void TZIDovaro::LoadConnectionManagerList()
{
    const QString Path = ConnectionManagerListPath();
    if (!QFileInfo::exists(Path))
        return;
    try {
        FConectionList->LoadFromFile(Path);
    } catch (const Exception &Error) {
        // The list only serves to switch clubs: a damaged file must not keep the program
        // from starting. Its records must not be lost either: it is moved out of the way of
        // the next save, under a name no save uses. A file that could not be opened stays
        // where it is, and no save replaces it (AddConnectionManager).
        FConectionList->Close();
        const bool Damaged = !dynamic_cast<const EInOutError *>(&Error);
        const QString Aside = Damaged ? KeepDamagedListAside(Path) : QString();
        if (Aside.isEmpty()) {
            // The same file is found again at every load: one warning is enough.
            if (FConnectionListWarned)
                return;
            FConnectionListWarned = true;
        }
        QString Warning =
            u"La liste des connexions enregistrées « %1 » est illisible et n'est pas utilisée (%2)."_s.arg(
                QDir::toNativeSeparators(Path), Error.Message());
        if (!Aside.isEmpty())
            Warning += u" Elle est conservée sous « %1 »."_s.arg(QDir::toNativeSeparators(Aside));
        Prompts().ShowMessage(Warning);
    }
}

QString TZIDovaro::KeepDamagedListAside(const QString &aPath)
{
    return TWholeFile::SetAside(aPath, u"illisible"_s);
}

void TZIDovaro::SaveConnectionManagerList()
{
    FConectionList->SaveToFile(ConnectionManagerListPath());
}

bool TZIDovaro::LocateConnection(int aID)
{
    // A list never loaded nor added to has no record.
    return FConectionList->Active() && FConectionList->Locate(u"Id"_s, aID);
}

int TZIDovaro::LowestConnectionId() const
{
    const TMemTable &List = *FConectionList;
    const int IdIndex = List.FieldByName(u"Id"_s)->Index();
    int Lowest = 0;
    for (int Row = 0; Row < List.VisibleCount(); ++Row)
        Lowest = std::min(Lowest, List.Value(Row, IdIndex).toInt());
    for (const TChangeRecord &Change : List.ChangeLog()) {
        if (Change.Status == TUpdateStatus::Deleted)
            Lowest = std::min(Lowest, Change.Original.value(IdIndex).toInt());
    }
    return Lowest;
}

void TZIDovaro::KeepConnectionIdsBelow(int aLowest)
{
    // New Ids count down from below the lowest row the list holds, deleted rows of its change
    // log included. When the lowest Id ever given belongs to no record any more, a deleted
    // row holding only that Id stays in the list's file, so that a reload does not give it
    // again; the next added record, lower still, takes its place.
    TMemTable &List = *FConectionList;
    if (aLowest >= LowestConnectionId())
        return;
    List.Append();
    List.FieldByName(u"Id"_s)->SetAsInteger(aLowest);
    List.Post();
    List.CommitUpdates();
    if (List.Locate(u"Id"_s, aLowest))
        List.Delete();
}

void TZIDovaro::AddConnectionManager(const QString &aClubKingTag, const QString &aClubShortName,
                                     const QString &aUserName, const QString &aPassword,
                                     const QString &aDBName, const QString &aBaseURL,
                                     const QString &aHostName, const QString &aCurrentClubSeason,
                                     const QString &aCurrentFundRaising, int aMemberID, int aRoleID)
{
    // Protected before the row is made: a key that cannot be made leaves the list as it was.
    const QString Pwd = TDataProtection::Protect(aPassword);
    TMemTable &List = *FConectionList;
    // The records saved before are read first: opened empty, the list would replace them.
    if (!List.Active()) {
        LoadConnectionManagerList();
        const QString Path = ConnectionManagerListPath();
        if (!List.Active() && QFileInfo::exists(Path))
            throw EInOutError(
                u"La liste des connexions enregistrées « %1 » n'a pas pu être lue : la connexion "
                u"n'est pas ajoutée, pour ne pas remplacer les connexions qu'elle contient."_s.arg(
                    QDir::toNativeSeparators(Path)));
    }
    List.Open();
    List.Append();
    const auto Set = [&List](const QString &aName, const QVariant &aValue) {
        List.FieldByName(aName)->SetAsVariant(aValue);
    };
    Set(u"ConnName"_s, QString(aClubKingTag + u" "_s + aClubShortName + u" ["_s + aUserName + u"]"_s));
    Set(u"ClubKind"_s, aClubKingTag);
    Set(u"ClubName"_s, aClubShortName);
    Set(u"Usr"_s, aUserName);
    Set(u"Pwd"_s, Pwd);
    Set(u"DBName"_s, aDBName);
    Set(u"BaseURL"_s, aBaseURL);
    Set(u"Hostname_todel"_s, aHostName);
    Set(u"CurrentClubSeason"_s, aCurrentClubSeason);
    Set(u"CurrentFundRaising"_s, aCurrentFundRaising);
    Set(u"MemberId"_s, aMemberID);
    Set(u"RoleId"_s, aRoleID);
    List.Post();
    List.CommitUpdates();
    SaveConnectionManagerList();
}

void TZIDovaro::DelConnectionManager(int aID)
{
    if (!LocateConnection(aID))
        return;
    TMemTable &List = *FConectionList;
    const QString ConnName = List.FieldByName(u"ConnName"_s)->AsString();
    const int Lowest = LowestConnectionId();
    List.Delete();
    List.CommitUpdates();
    KeepConnectionIdsBelow(Lowest);
    SaveConnectionManagerList();
    Prompts().ShowMessage(ConnName + u" deleted"_s);
}

void TZIDovaro::ActConnectionManager(int aID)
{
    if (!LocateConnection(aID))
        return;
    const TMemTable &List = *FConectionList;
    const auto Text = [&List](const QString &aName) { return List.FieldByName(aName)->AsString(); };
    const QString ConnName = Text(u"ConnName"_s);
    const std::optional<QString> Password = TDataProtection::TryUnprotect(Text(u"Pwd"_s));
    // Activated with an empty password, the connection would fail at the next start, after
    // the data of the one in use is gone: nothing is reset or written.
    if (!Password)
        throw EDataProtection(
            u"Le mot de passe enregistré de la connexion « %1 » ne peut pas être lu : la "
            u"clé de protection de cet usager manque ou a changé. La connexion n'est pas "
            u"activée ; supprimez-la et ajoutez-la de nouveau avec son mot de passe."_s.arg(ConnName));
    // The previous connection's local data goes first: done after the write, the reset
    // would take the settings file just written and the next start would find no club.
    uINIOperation::ResetLocalData();
    namespace ini = uINIOperation;
    ini::Username = Text(u"Usr"_s);
    ini::Password = *Password;
    ini::DBName = Text(u"DBName"_s);
    ini::BaseURL = Text(u"BaseURL"_s);
    ini::HostName = Text(u"Hostname_todel"_s);
    ini::CurrentClubYear = Text(u"CurrentClubSeason"_s);
    ini::CurrentFundRaising = Text(u"CurrentFundRaising"_s);
    ini::uID = List.FieldByName(u"MemberId"_s)->AsInteger();
    ini::rID = List.FieldByName(u"RoleId"_s)->AsInteger();
    ini::LastRefresh = QDateTime::currentDateTime();
    ini::WriteIniFile(ini::IniFilePath);
    Prompts().ShowMessage(ConnName + u" est maintenamt actif. Vous devrez redémarrer l'application"_s);
}

void TZIDovaro::UserLogin(const QString &aUsr, const QString &aPwd)
{
    if (!IsFullBuild()) {
        JwtToken = TLoginService(*XClientAuth).Login(aUsr, aPwd);
        return;
    }
    if (JwtToken.isEmpty())
        PreAuth();
    // The service endpoint checks the station's token before it looks at the user: a token
    // the server forgot (it restarted) is renewed once, and only a refusal that comes with a
    // live token is the user's.
    JwtToken = WithLiveToken([&] { return ziDovaroService->Login(aUsr, aPwd); });
}

int TZIDovaro::ValidUserAndGetRoleID(const QString &aUsr, const QString &aPwd)
{
    // The connection account's login is the station's, not the user's: its failure says
    // nothing of the user and raises.
    if (IsFullBuild() && JwtToken.isEmpty())
        PreAuth();
    try {
        UserLogin(aUsr, aPwd);
    } catch (const EServerError &Error) {
        if (IsRefusal(Error))
            return -1;
        throw;
    }
    FJwtTokenAge = QDateTime::currentDateTime();
    const QString &Bypass = TDeployment::Values().RightsBypassUser;
    if (!Bypass.isEmpty() && aUsr == Bypass)
        return 0;
    return WithLiveToken([&] { return ziDovaroService->GetRoleID(aUsr); });
}

bool TZIDovaro::ValidUserAndSaveINI()
{
    namespace ini = uINIOperation;
    // Raises on a transport failure before anything is reset: an outage must not unbind the
    // station nor drop its caches.
    const int Role = ValidUserAndGetRoleID(ini::Username, ini::Password);
    ini::rID = Role;
    if (Role < 0) {
        ini::ResetLocalData();
        return false;
    }
    const QString Season = GetCurrentClubSeason();
    const QString FundRaising = GetCurrentFundRaising();
    ini::CurrentClubYear = Season;
    ini::CurrentFundRaising = FundRaising;
    ini::LastRefresh = QDateTime::currentDateTime();
    ini::WriteIniFile(ini::IniFilePath);
    return true;
}

bool TZIDovaro::RefreshToken(const QString &aUsr, const QString &aPwd)
{
    try {
        JwtToken = IsFullBuild() ? ziDovaroService->Login(aUsr, aPwd)
                                 : TLoginService(*XClientAuth).Login(aUsr, aPwd);
    } catch (const Exception &) {
        return false;
    }
    FJwtTokenAge = QDateTime::currentDateTime();
    return true;
}

QString TZIDovaro::GetLastVersionReleased(const QString &aOSUsed)
{
    try {
        const TEntityRow Versions = TziDovaroUpdateService(*XClientApi).GetAppVersion(uINIOperation::AppName);
        const QStringList Tags = {u"WIN"_s, u"OSX"_s, u"IOS"_s, u"AND"_s};
        if (!Tags.contains(aOSUsed))
            return u"error"_s;
        if (!Versions.IsValid())
            throw Exception(u"Aucune version publiée de %1 sur le serveur."_s.arg(uINIOperation::AppName));
        const QString Column = u"Version"_s + aOSUsed;
        if (Versions.IsNull(Column))
            throw Exception(u"La version %1 de %2 n'a pas de valeur."_s.arg(aOSUsed, uINIOperation::AppName));
        return Versions.Value(Column).toString();
    } catch (const Exception &Error) {
        if (!IsFullBuild())
            return QString();
        // A server may echo what it was sent: the held secrets never reach the screen.
        const auto Masked = [this](QString aText) {
            for (const QString &Secret :
                 {JwtToken, TDeployment::Values().ConnectionPassword, uINIOperation::Password})
                if (!Secret.isEmpty())
                    aText.replace(Secret, u"***"_s);
            return aText;
        };
        Prompts().ShowMessage(ErrorClassName(Error) + u" Srv error raised, message : "_s +
                              Masked(Error.Message()));
        // The same error goes on to the caller, whose error display shows it too: masked as
        // well. Only the server's own words can carry a secret; our messages never do.
        if (const auto *Server = dynamic_cast<const EServerError *>(&Error))
            throw EServerError::FromServer(Server->Status(), Server->Code(), Masked(Server->ServerMessage()));
        throw;
    }
}

void TZIDovaro::SetCurrentClubSeason(const QString &NewActiveClubSeason)
{
    TClubEntitySet Settings(*XClientApimt, u"TSettings"_s);
    const QList<TEntityRow> Rows = WithLiveToken([&] { return Settings.List(); });
    if (Rows.isEmpty())
        throw Exception(u"Le serveur ne tient aucun paramètre du club (TSettings)."_s);
    TEntityRow First = Rows.first();
    if (!IsFullBuild()) {
        if (First.IsNull(u"CurrentFundRaising"_s))
            throw EConvertError(u"La levée de fonds courante du club n'a pas de valeur."_s);
        Prompts().ShowMessage(First.Value(u"CurrentFundRaising"_s).toString());
    }
    First.SetValue(u"CurrentClubSeason"_s, NewActiveClubSeason);
    WithLiveToken([&] { Settings.Update(First); });
}

void TZIDovaro::SetCurrentFundRaising(const QString &NewActiveFundRaisingn)
{
    TClubEntitySet Settings(*XClientApimt, u"TSettings"_s);
    TEntityRow Row = WithLiveToken([&] { return Settings.Get(1); });
    Row.SetValue(u"CurrentFundRaising"_s, NewActiveFundRaisingn);
    WithLiveToken([&] { Settings.Update(Row); });
}

void TZIDovaro::FillMembersDsBySO(bool IsFilterActive)
{
    const QList<TEntityRow> Rows = WithLiveToken([&] { return ziDovaroService->GetMembers(IsFilterActive); });
    FMembers->Close();
    FMembers->SetRows(Rows);
}

void TZIDovaro::FillMembersDsByCRUD(bool IsFilterActive)
{
    TClubEntitySet Members(*XClientApimt, u"TMembers"_s);
    const QList<TEntityRow> Rows = WithLiveToken([&] {
        return IsFilterActive ? Members.List(TEntityQuery::Equals(u"Actif"_s, 1), u"NomComplet asc"_s)
                              : Members.List();
    });
    FMembers->Close();
    FMembers->SetRows(Rows);
}

void TZIDovaro::SetListedValue(TEntityList &aList, const QString &aKeyName, const QVariant &aKey,
                               const QString &aName, const QVariant &aValue)
{
    TClubEntitySet Set(*XClientApimt, aList.Class().ClassName());
    const QList<TEntityRow> Rows = WithLiveToken([&] { return Set.List(); });
    aList.Close();
    aList.SetRows(Rows);
    // Closed whatever happens: the view shows rows only between a fill and its end.
    const auto Close = qScopeGuard([&aList] { aList.Close(); });
    if (!aList.Locate(aKeyName, aKey))
        return;
    TEntityRow Row = aList.Current();
    Row.SetValue(aName, aValue);
    WithLiveToken([&] { Set.Update(Row); });
}

void TZIDovaro::SetRoleMembers(const QString &aMembers, int aRoleIndex)
{
    SetListedValue(*FMembers, u"NomComplet"_s, aMembers, u"RoleID"_s, aRoleIndex);
}

void TZIDovaro::SetEventTypeCalendar(int aCalID, int aEventTypeIndex)
{
    if (!FCalendar)
        throw EContractError(u"Le calendrier n'est pas offert dans ce programme."_s);
    SetListedValue(*FCalendar, u"CalID"_s, aCalID, u"EventTypeID"_s, aEventTypeIndex);
}

void TZIDovaro::Distrib_AddTicket(const QString &aFundRaisingName, const QString &aSellerName, int aMemberID,
                                  int aStartingNumber, int aQtyPerMember, double fAvecTx, double fSansTx)
{
    // A refused token means the server did nothing: the block is sent again once.
    WithLiveToken([&] {
        ziDovaroService->Distrib_AddTicket(aFundRaisingName, aSellerName, aMemberID, aStartingNumber,
                                           aQtyPerMember, fAvecTx, fSansTx);
    });
}

void TZIDovaro::Distrib_DeleteTicket(const QString &aFundRaisingName, int aNoTicketStart, int aNoTicketEnd)
{
    WithLiveToken(
        [&] { ziDovaroService->Distrib_DeleteTicket(aFundRaisingName, aNoTicketStart, aNoTicketEnd); });
}

int TZIDovaro::AddNewDistribution(const QString &, const QString &, const QString &, int, int)
{
    return 0;
}

void TZIDovaro::SendTicketAsAttachement(const QString &aLang, const QString &aAppName,
                                        const QString &aFundRaisingName, const QString &aTicketLine,
                                        const QString &aSendTo, const QString &aSendFrom, const QString &aCC)
{
    WithLiveToken([&] {
        ziDovaroService->SendTicketAsAttachement(aLang, aAppName, aFundRaisingName, aTicketLine, aSendTo,
                                                 aSendFrom, aCC);
    });
}

void TZIDovaro::SendTicketAsHyperLink(const QString &aLang, const QString &aAppName,
                                      const QString &aFundRaisingName, const QString &aTicketLine,
                                      const QString &aSendTo, const QString &aSendFrom, const QString &aCC)
{
    WithLiveToken([&] {
        ziDovaroService->SendTicketAsHyperLink(aLang, aAppName, aFundRaisingName, aTicketLine, aSendTo,
                                               aSendFrom, aCC);
    });
}

QString TZIDovaro::GenerateTicketPDF(const QString &aLang, const QString &aAppName,
                                     const QString &aFundRaisingName, int aTicketNo, bool bIsSend)
{
    return WithLiveToken([&] {
        return ziDovaroService->GenerateTicketPDF(aLang, aAppName, aFundRaisingName, aTicketNo, bIsSend);
    });
}
