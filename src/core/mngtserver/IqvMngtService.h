#pragma once

#include "core/entities/TEntityRow.h"
#include "platform/rest/TServiceContract.h"

#include <QList>
#include <QString>

// The management server's directory service on its "/api" endpoint (default model),
// operations in declaration order. Rows are TClubList rows of TMngtEntitySchema.
class IqvMngtService
{
public:
    virtual ~IqvMngtService() = default;

    virtual QString PushVersionInfo(int ClubKindId) = 0;
    // The tag of the club kind of that application.
    virtual QString GetClubKindTag(const QString &aAppName) = 0;
    // The clubs of the kind; inactive clubs only when bIncludeInnative. The caller owns the rows.
    virtual QList<TEntityRow> GetClubList(const QString &aClubKindTag, bool bIncludeInnative) = 0;
    virtual TEntityRow GetClub(int Id) = 0;
    virtual void CreateClub(const TEntityRow &Customer) = 0;
    virtual void UpdateClub(int Id, const TEntityRow &Customer) = 0;
    virtual void DeleteClub(int Id) = 0;
    // The club-server host name of that application, without scheme and without "/".
    virtual QString GetBaseURLofClubKind(const QString &aAppName) = 0;
    // The club-server host name of that branch, same form.
    virtual QString GetBaseURLbyKindBranch(const QString &aKindBranch) = 0;
    virtual void CreateLogConnection(const QString &aClubKingTag, const QString &aClubShortName,
                                     const QString &aUserName, const QString &aType) = 0;
    virtual void LogAutoUpDlVersion(const QString &aDbName, const QString &aDLstring, int aMemberID) = 0;

    static const TServiceContract &Contract();
};
