#pragma once

#include "core/clubserver/ILoginService.h"
#include "platform/rest/TServiceProxy.h"

class TRestClient;

// Calls ILoginService on a client of the "Auth" model (endpoint "…/vrk/auth"), in the
// contract of the current build profile.
class TLoginService : public ILoginService
{
public:
    explicit TLoginService(TRestClient &aClient);

    QString Login(const QString &User, const QString &Password) override;
    QString Auth(const QString &User, const QString &Password) override;
    QString Buche(const QString &ptext) override;

private:
    TServiceProxy FProxy;
};
