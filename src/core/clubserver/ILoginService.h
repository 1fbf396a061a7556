#pragma once

#include "core/settings/BuildProfile.h"
#include "platform/rest/TServiceContract.h"

#include <QString>

// Login of the connection account and of users on the club server's "/auth"
// endpoint; answers the bearer token. Belongs to the service model "Auth".
class ILoginService
{
public:
    virtual ~ILoginService() = default;

    virtual QString Login(const QString &User, const QString &Password) = 0;
    // Door program only.
    virtual QString Auth(const QString &User, const QString &Password) = 0;
    virtual QString Buche(const QString &ptext) = 0;

    static QString ModelName();
    static const TServiceContract &Contract(TBuildProfile aProfile = BuildProfile());
};
