#pragma once

#include "core/settings/BuildProfile.h"
#include "platform/rest/TServiceContract.h"

#include <QString>

// ILoginService of the management server, on its "/auth" endpoint (service model "Auth").
// The door program declares Login, LoginConsole, AuthMngt and Buche; the statistics and
// draw programs declare only Login and Buche, so there the other two raise
// EContractError before anything is sent.
class ILoginServiceMngt
{
public:
    virtual ~ILoginServiceMngt() = default;

    virtual QString Login(const QString &User, const QString &Password) = 0;
    virtual QString LoginConsole(const QString &User, const QString &Password) = 0; // door program only
    // The bearer token of the management "/api" endpoint. Door program only.
    virtual QString AuthMngt(const QString &User, const QString &Password) = 0;
    virtual QString Buche(const QString &ptext) = 0;

    static const TServiceContract &Contract(TBuildProfile aProfile = BuildProfile());
};
