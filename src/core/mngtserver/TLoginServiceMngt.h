#pragma once

#include "core/mngtserver/ILoginServiceMngt.h"
#include "platform/rest/TServiceProxy.h"

class TRestClient;

// Calls the management ILoginService on a client of the "Auth" model
// (endpoint "…/vrkmngt/auth"), in the contract of the current build profile.
class TLoginServiceMngt : public ILoginServiceMngt
{
public:
    explicit TLoginServiceMngt(TRestClient &aClient);

    QString Login(const QString &User, const QString &Password) override;
    QString LoginConsole(const QString &User, const QString &Password) override;
    QString AuthMngt(const QString &User, const QString &Password) override;
    QString Buche(const QString &ptext) override;

private:
    TServiceProxy FProxy;
};
