/*
 * Declares the client side of the update service: one call publishes an application's versions for
 * four platforms, the other reads them back as a row, both through the same proxy.
 */
#pragma once

#include "core/clubserver/IziDovaroUpdateService.h"
#include "platform/rest/TServiceProxy.h"

class TRestClient;

// Calls IziDovaroUpdateService on a client of the "/api" endpoint.
class TziDovaroUpdateService : public IziDovaroUpdateService
{
public:
    explicit TziDovaroUpdateService(TRestClient &aClient);

    void PushAppVersion(const QString &aAppName, const QString &aVersionWIN, const QString &aVersionOSX,
                        const QString &aVersionIOS, const QString &aVersionAND) override;
    TEntityRow GetAppVersion(const QString &aAppName) override;

private:
    TServiceProxy FProxy;
};
