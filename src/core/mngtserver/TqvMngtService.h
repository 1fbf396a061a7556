#pragma once

#include "core/mngtserver/IqvMngtService.h"
#include "platform/rest/TServiceProxy.h"

class TRestClient;

// Calls IqvMngtService on a client of the management "/api" endpoint. The client's
// address and hooks (the bearer token) are read at each call.
class TqvMngtService : public IqvMngtService
{
public:
    explicit TqvMngtService(TRestClient &aClient);

    QString PushVersionInfo(int ClubKindId) override;
    QString GetClubKindTag(const QString &aAppName) override;
    QList<TEntityRow> GetClubList(const QString &aClubKindTag, bool bIncludeInnative) override;
    TEntityRow GetClub(int Id) override;
    void CreateClub(const TEntityRow &Customer) override;
    void UpdateClub(int Id, const TEntityRow &Customer) override;
    void DeleteClub(int Id) override;
    QString GetBaseURLofClubKind(const QString &aAppName) override;
    QString GetBaseURLbyKindBranch(const QString &aKindBranch) override;
    void CreateLogConnection(const QString &aClubKingTag, const QString &aClubShortName,
                             const QString &aUserName, const QString &aType) override;
    void LogAutoUpDlVersion(const QString &aDbName, const QString &aDLstring, int aMemberID) override;

private:
    TServiceProxy FProxy;
};
