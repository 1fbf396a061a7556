#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariant>

class TRestClient;

// The standard entity operations of a service endpoint, on JSON objects:
// GET Set?$filter=…&$orderby=…, GET Set(key), POST Set, PUT Set(key).
class TEntitySetClient
{
public:
    explicit TEntitySetClient(TRestClient &aClient);

    // aFilter and aOrderBy are complete texts (build literals with TEntityQuery).
    QJsonArray List(const QString &aSet, const QString &aFilter = QString(),
                    const QString &aOrderBy = QString());
    // Raises EServerError (404) when there is no such row.
    QJsonObject Get(const QString &aSet, const QVariant &aKey);
    // Returns the row as the server stored it (its key filled in).
    QJsonObject Create(const QString &aSet, const QJsonObject &aEntity);
    void Update(const QString &aSet, const QVariant &aKey, const QJsonObject &aEntity);
    // The bytes of a lazily loaded blob from its "Name@xdata.proxy" address, which must
    // be relative to the endpoint (the token must never follow an address elsewhere).
    QByteArray GetBlob(const QString &aProxyPath);

private:
    TRestClient &FClient;
};
