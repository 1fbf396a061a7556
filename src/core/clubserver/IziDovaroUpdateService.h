#pragma once

#include "core/entities/TEntityRow.h"
#include "core/settings/BuildProfile.h"
#include "platform/rest/TServiceContract.h"

#include <QString>

// Released versions of the programs, on the club server's "/api" endpoint.
class IziDovaroUpdateService
{
public:
    virtual ~IziDovaroUpdateService() = default;

    virtual void PushAppVersion(const QString &aAppName, const QString &aVersionWIN,
                                const QString &aVersionOSX, const QString &aVersionIOS,
                                const QString &aVersionAND) = 0;
    // A TVersionInfo row; an invalid row when the server has no record.
    virtual TEntityRow GetAppVersion(const QString &aAppName) = 0;

    static const TServiceContract &Contract(TBuildProfile aProfile = BuildProfile());
};
