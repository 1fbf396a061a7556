#pragma once

#include "core/entities/TEntityList.h"
#include "core/entities/TEntityListModel.h"

#include <QString>
#include <memory>

class TRestClient;
class TLoginServiceMngt;
class TqvMngtService;

// The only component that talks to the management server: the clients of its two
// endpoints ("vrkmngt/auth" and "vrkmngt/api"), the connection account's login, the
// bearer token on every service request, and the club kinds and clubs of the club
// chooser. One instance per process, kept in QVMngt; only the user-interface thread
// calls it, and every request blocks until it ends. No method catches an error: a
// failed request raises the REST layer's error and leaves both lists as they were.
class TQVMngt
{
public:
    TQVMngt();  // the data module's creation: both clients, no address yet
    ~TQVMngt(); // the data module's destruction: XClient, then XClientAuth
    TQVMngt(const TQVMngt &) = delete;
    TQVMngt &operator=(const TQVMngt &) = delete;

    // The club rows (TClubList) of the last club-list request.
    TEntityList &AureliusDs_ClubList() { return FClubList; }
    // The club-kind rows (TClubKind) of the last kind request.
    TEntityList &AureliusDs_ClubKind() { return FClubKind; }
    // The chooser's club list: ck_ClubKindTag + " - " + ClubShortName + " (" + ClubNo + ")".
    TEntityListModel &ClubListModel() { return *FClubListModel; }
    // The chooser's kind combo box: ClubKindTag.
    TEntityListModel &ClubKindModel() { return *FClubKindModel; }

    // aURL + "vrkmngt/auth" and aURL + "vrkmngt/api" (aURL is used as given: a base
    // without its final "/" gets none added); installs the bearer header on the service
    // client, replacing the one set before.
    void AssignBaseURL(const QString &aURL);
    // Logs the connection account (TConnectionAccount) in and keeps the token. A refused
    // login raises and leaves the token as it was. Raises Exception when the deployment
    // has no password.
    void Auth();
    void LoadData();
    QString GetCLubKindTag(const QString &aAppName);
    // Every club kind for the empty text, else the kinds whose avi_AppName equals it.
    void GetCLubKinds(const QString &aAppName);
    // The clubs of a kind through the directory service.
    void GetCLubListBySO(const QString &aClubKindTag, bool bIncludeInnative);
    // The clubs of a kind through the ClubList entity set.
    void GetCLubListByCRUD(const QString &aClubKindTag, bool bIncludeInnative);
    QString GetBaseURLofClubKind(const QString &aAppName);
    QString GetBaseURLbyKindBranch(const QString &aKindBranch);
    void CreateConnectionLog(const QString &aClubKingTag, const QString &aClubShortName,
                             const QString &aUserName, const QString &aType);
    // Logs the connection account in first when no token is held yet.
    void CreateAutoUpDlVersionLog(const QString &aDbName, const QString &aDLstring, int aMemberID);

    // Whether aTyped is the current club's secret code, without regard to letter case
    // (a club without a secret takes the empty text). The secret itself never leaves
    // the client: the chooser asks here instead of reading it.
    bool ClubSecretMatches(const QString &aTyped) const;
    // Drops the club rows, their secrets with them; the chooser calls it when it closes.
    void ReleaseClubList();

    // The addresses as AssignBaseURL made them, and the number of request hooks on the
    // service client (diagnostics and tests).
    QString AuthAddress() const { return FAuthAddress; }
    QString ApiAddress() const { return FApiAddress; }
    int ServiceHookCount() const;
    bool HasToken() const { return !JwtToken.isEmpty(); }

private:
    TEntityList FClubList;
    TEntityList FClubKind;
    std::unique_ptr<TRestClient> XClientAuth;
    std::unique_ptr<TRestClient> XClient;
    std::unique_ptr<TqvMngtService> qvMngtService;
    std::unique_ptr<TLoginServiceMngt> LoginService;
    QString JwtToken;
    int FBearerHook = 0;
    QString FAuthAddress;
    QString FApiAddress;
    std::unique_ptr<TEntityListModel> FClubListModel;
    std::unique_ptr<TEntityListModel> FClubKindModel;
};

// The program-wide management-server client, made at start-up and freed at the end.
extern TQVMngt *QVMngt;
