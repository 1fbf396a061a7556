#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QNetworkRequest;
class TEntityList;
class TLoginService;
class TMemTable;
class TRestClient;
class TziDovaroService;

// The only component that talks to the club server: the clients of its three endpoints
// ("vrk/auth", "vrk/api", "vrk/apimt"), the tenant header and the bearer token on their
// requests, the connection account's login, the road operations every program needs
// (dataset and change-set transfers, statements, current season and fund raising, door
// entries and their count, the user check) and the saved connection list file.
// One instance per process, kept in ZIDovaro; only the user-interface thread calls it and
// every request blocks until it ends, with the deployment's transfer timeout and a
// verified TLS connection. No operation catches a server error: it reaches the caller,
// but for one case: a service request refused as unauthenticated while a token was held
// (the server restarted or forgot its tokens) logs the connection account in again and
// is sent once more; a second refusal reaches the caller.
class TZIDovaro
{
public:
    // The saved connection list, in the data folder.
    static const QString ConnectionListFileName;

    // One table's pending changes, named, for ApplyDeltaList.
    struct TTableDelta
    {
        QString Name;
        const TMemTable *Table = nullptr;
    };
    using TDeltaList = QList<TTableDelta>;

    // While it lives, every request of this client waits at most KShortWaitMs (or the
    // deployment's time-out when it is shorter): the look-up right after a time-out, in front of
    // a volunteer who has waited a whole time-out already for a server that may be hung.
    class TShortWait
    {
    public:
        static constexpr int KShortWaitMs = 1500;
        explicit TShortWait(TZIDovaro &aClient);
        ~TShortWait();
        TShortWait(const TShortWait &) = delete;
        TShortWait &operator=(const TShortWait &) = delete;

    private:
        QList<QPair<TRestClient *, int>> FSettings;
    };

    TZIDovaro();  // the data module's creation: the three clients, no address yet
    ~TZIDovaro(); // the data module's destruction
    TZIDovaro(const TZIDovaro &) = delete;
    TZIDovaro &operator=(const TZIDovaro &) = delete;

    // The saved connection list: Id, ConnName, ClubKind, ClubName, Usr, Pwd (protected),
    // DBName, BaseURL, Hostname_todel, CurrentClubSeason, CurrentFundRaising, MemberId, RoleId.
    TMemTable &FDMemTableConectionList() const { return *FConectionList; }

    // Tenant database name sent in "database-name"; read when each request is sent.
    const QString &Tenant_DBName() const { return FdbName; }
    void SetTenant_DBName(const QString &aValue) { FdbName = aValue; }
    // Time of the last user login or token refresh; day zero until then.
    const QDateTime &TokenAge() const { return FJwtTokenAge; }

    // aURL ("https://" + host + "/") + "vrk/auth", "vrk/api" and "vrk/apimt", replacing the
    // addresses and request hooks set before.
    void AssignBaseURL(const QString &aURL);
    // Logs the connection account in ("Auth" in the door program, "Login" in the others)
    // and keeps the token. A refused login raises and leaves the token as it was; a
    // deployment without the connection password raises before anything is sent.
    void PreAuth();

    QString GetServerName();
    // The lower-case hexadecimal MD5 of aStr, one byte per UTF-16 unit ("?" above 127):
    // the form of every password hash the club server stores or checks.
    static QString GetMD5fromStr(const QString &aStr);
    // The rights level of a user (below 0: not recognised); sPassword in GetMD5fromStr form.
    int ValidUserServerMethod(const QString &sUserName, const QString &sPassword);

    // Loads FDMemtable with the rows of sqlQry when StreamFormat is "FireDAC-JSON" or
    // "FireDAC-Binary" (exactly); any other format sends the request and discards the answer.
    // Without a token it raises "Not authentificated" and sends nothing.
    void GetFDDataset(TMemTable &FDMemtable, const QString &TableName, const QString &sqlQry,
                      const QString &StreamFormat);
    // TextBase gets the lines of the answer when StreamFormat is "CSV" or "JSON" (exactly).
    void GetTextDataset(QStringList &TextBase, const QString &TableName, const QString &sqlQry,
                        const QString &StreamFormat);

    // Sends aMemTable's pending changes as a Base64 change set; aMemTable keeps its change log.
    void ApplyFDMTDelta(const QString &aTableName, const TMemTable &aMemTable);
    // The same change set as raw binary, not encoded.
    void ApplyFDMTDeltaNotEncoded(const QString &aTableName, const TMemTable &aMemTable);
    // Sends the pending changes of several tables as one JSON text:
    // {"Deltas":[{"Name":…,"Delta":<change set in the JSON dataset format>},…]}.
    void ApplyDeltaList(const QString &aTableName, const TDeltaList &aDeltaList);
    void ExecuteQry(const QString &TableName, const QString &sqlQry);

    QString GetCurrentClubSeason();
    QString GetCurrentFundRaising();
    // The door entry status as the server answers it (> 0 people present, -1 to -4 refusals).
    int SetEntry(const QString &aFundRaisingName, int aBilletNo, int aDoorID, bool aEconoBandwidth);
    int GetNBEntry(const QString &aFundRaisingName, int aDoorID);

    // Administration operations. None catches a server or transport error unless it says so.
    // Logs a user in; the answer replaces the held token. The door program logs the
    // connection account in first when no token is held and asks "/apimt"; the others ask
    // "/auth".
    void UserLogin(const QString &aUsr, const QString &aPwd);
    // The rights level of a user who logs in, TokenAge set on success. -1 only when the
    // server refuses the login (401 or 403); a transport failure, or a refused connection
    // account, raises. The deployment's RightsBypassUser (exact name) gets 0 without the
    // server being asked for the role.
    int ValidUserAndGetRoleID(const QString &aUsr, const QString &aPwd);
    // Checks the stored user: refused, the local data reset runs and the result is false;
    // accepted, the current season and fund raising come from the server and the settings
    // file is written. rID takes the rights level. A transport failure raises before any file
    // is touched.
    bool ValidUserAndSaveINI();
    // Logs the user in again; false, token unchanged, on any failure.
    bool RefreshToken(const QString &aUsr, const QString &aPwd);
    // The released version text of AppName for "WIN", "OSX", "IOS" or "AND" (exact), "error"
    // for another tag. The door program shows a failure (never with a secret in it) and raises
    // it again; the others give an empty text.
    QString GetLastVersionReleased(const QString &aOSUsed);
    // The club's current season in the first listed settings row, its current fund raising
    // in the settings row with key 1; an update (PUT) of that row.
    void SetCurrentClubSeason(const QString &NewActiveClubSeason);
    void SetCurrentFundRaising(const QString &NewActiveFundRaisingn);
    // AureliusDs_Members gets the member rows: through the service, or through the entity set
    // (active members by name when IsFilterActive).
    void FillMembersDsBySO(bool IsFilterActive);
    void FillMembersDsByCRUD(bool IsFilterActive);
    // Gives the member named aMembers (exact) the role aRoleIndex; no such member sends nothing.
    void SetRoleMembers(const QString &aMembers, int aRoleIndex);
    // Door program only: gives the calendar event aCalID the type aEventTypeIndex.
    void SetEventTypeCalendar(int aCalID, int aEventTypeIndex);
    void Distrib_AddTicket(const QString &aFundRaisingName, const QString &aSellerName, int aMemberID,
                           int aStartingNumber, int aQtyPerMember, double fAvecTx, double fSansTx);
    void Distrib_DeleteTicket(const QString &aFundRaisingName, int aNoTicketStart, int aNoTicketEnd);
    // Sends nothing: the club data module's operation of that name does the work. Returns 0.
    int AddNewDistribution(const QString &aFundRaisingName, const QString &aVendor,
                           const QString &aNoteDistrib, int aStartingNumber, int aQtyPerMember);
    // Door program only.
    void SendTicketAsAttachement(const QString &aLang, const QString &aAppName,
                                 const QString &aFundRaisingName, const QString &aTicketLine,
                                 const QString &aSendTo, const QString &aSendFrom, const QString &aCC);
    void SendTicketAsHyperLink(const QString &aLang, const QString &aAppName, const QString &aFundRaisingName,
                               const QString &aTicketLine, const QString &aSendTo, const QString &aSendFrom,
                               const QString &aCC);
    QString GenerateTicketPDF(const QString &aLang, const QString &aAppName, const QString &aFundRaisingName,
                              int aTicketNo, bool bIsSend);

    // Read-only views over the rows the last fill fetched; closed between operations.
    // AureliusDs_Calendar is null in the statistics and draw programs.
    TEntityList &AureliusDs_Members() const { return *FMembers; }
    TEntityList *AureliusDs_Calendar() const { return FCalendar.get(); }

    // Loads the saved connection list when its file exists. A damaged file leaves the list
    // closed and is renamed aside (its name + ".illisible", then "-2", "-3"... never over
    // another file), and the warning says where it went. A file that cannot be opened
    // leaves the list closed and the file where it is, and warns once. The program goes on.
    void LoadConnectionManagerList();
    // Replaces the file with the list; raises EInOutError when it cannot be written.
    void SaveConnectionManagerList();
    // The list's file: DataFolder + "ConnManager.cnn", or a copy of it named in another
    // letter case when only that one exists.
    static QString ConnectionManagerListPath();

    // Adds a connection record and saves the list: ConnName is aClubKingTag + " " +
    // aClubShortName + " [" + aUserName + "]", the password is stored protected. The new Id
    // is below every Id the list ever gave, deleted records and earlier files included, so a
    // record is never taken for one deleted before. The same connection twice gives two records.
    // A list not loaded yet is loaded first; one whose file cannot be opened is not replaced:
    // the addition raises EInOutError and writes nothing.
    void AddConnectionManager(const QString &aClubKingTag, const QString &aClubShortName,
                              const QString &aUserName, const QString &aPassword, const QString &aDBName,
                              const QString &aBaseURL, const QString &aHostName,
                              const QString &aCurrentClubSeason, const QString &aCurrentFundRaising,
                              int aMemberID, int aRoleID);
    // Deletes the record with that Id, saves the list and shows ConnName + " deleted".
    // An Id no record has changes nothing and shows nothing.
    void DelConnectionManager(int aID);
    // Makes the record's connection the settings of the next start: clears the local data of
    // the connection in use (settings file, release files, cached tables), writes the
    // record's values to the settings file and tells the user to restart. The running
    // program keeps its address, tenant and token. An Id no record has changes nothing; a
    // saved password that this user's protection key cannot open raises EDataProtection
    // before anything is cleared or written.
    void ActConnectionManager(int aID);

    // The endpoint clients as AssignBaseURL set them (diagnostics and tests).
    TRestClient &AuthClient() const { return *XClientAuth; }
    TRestClient &ApiClient() const { return *XClientApi; }
    TRestClient &ApimtClient() const { return *XClientApimt; }
    bool HasToken() const { return !JwtToken.isEmpty(); }
    // The club server's clock now, in this station's time zone, from the "Date" of its
    // latest answer on any endpoint and the steady time gone by since; invalid until an
    // answer carried one. This, never the station's clock, dates what the server did.
    QDateTime ServerNow() const;

private:
    // Runs one service request; see the class comment for the token lost on the way.
    template <typename TCall> auto WithLiveToken(TCall &&aCall) -> decltype(aCall());
    void SetTenantHeader(QNetworkRequest &aRequest) const;
    void SetTenantAndTokenHeaders(QNetworkRequest &aRequest) const;
    void DefineConnectionListFields();
    // Fills aList with every row of its class, locates aKeyName = aKey and sends the row with
    // aName set to aValue; the list is closed afterwards.
    void SetListedValue(TEntityList &aList, const QString &aKeyName, const QVariant &aKey,
                        const QString &aName, const QVariant &aValue);
    bool LocateConnection(int aID);
    // Renames the damaged list file aPath to the first free name of its own; empty when it
    // could not.
    static QString KeepDamagedListAside(const QString &aPath);
    int LowestConnectionId() const;
    void KeepConnectionIdsBelow(int aLowest);

    QString FdbName;
    std::unique_ptr<TRestClient> XClientAuth;
    std::unique_ptr<TRestClient> XClientApi;
    std::unique_ptr<TRestClient> XClientApimt;
    std::unique_ptr<TziDovaroService> ziDovaroService;
    std::unique_ptr<TLoginService> LoginService; // door program only
    QString JwtToken;
    QDateTime FJwtTokenAge;
    std::unique_ptr<TMemTable> FConectionList;
    std::unique_ptr<TEntityList> FMembers;
    std::unique_ptr<TEntityList> FCalendar; // door program only
    bool FConnectionListWarned = false;
};

// The program-wide club-server client, made at start-up and freed at the end.
extern TZIDovaro *ZIDovaro;
