#pragma once

#include "testserver/TServerRequest.h"
#include "testserver/TTokenStore.h"

#include <QJsonObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class TTestServer;
struct TLoggedRequest;

// Everything a handler needs for one call: the request, its decoded parameters, the
// tenant's database, the token holder, and the log entry it may add to.
class TServiceCall
{
public:
    TServiceCall(TTestServer &aServer, const TServerRequest &aRequest, TLoggedRequest &aLog);

    TTestServer &Server() const { return FServer; }
    const TServerRequest &Request() const { return FRequest; }
    TLoggedRequest &Log() const { return FLog; }

    // Segments after the operation name (parameters carried in the path).
    const QStringList &PathArguments() const { return FPathArguments; }
    void SetPathArguments(const QStringList &aArguments);
    // The key between the parentheses of an entity set segment, "Set(key)"; empty if none.
    const QString &EntityKey() const { return FEntityKey; }
    void SetEntityKey(const QString &aKey) { FEntityKey = aKey; }

    // Parameters of a JSON body (POST) or of the query string (GET).
    const QVariantMap &Parameters() const { return FParameters; }
    void SetParameters(const QVariantMap &aParameters);
    // Named parameter, converted; raises EServiceFault 400 when missing or of the wrong kind.
    QString Text(const QString &aName) const;
    int Integer(const QString &aName) const;
    double Double(const QString &aName) const;
    bool Boolean(const QString &aName) const;
    bool Has(const QString &aName) const;

    // The "database-name" header.
    QString TenantName() const;
    // This thread's connection to the tenant's database (400/404 when unusable).
    QSqlDatabase Tenant() const;

    const std::optional<TTokenHolder> &Holder() const { return FHolder; }
    void SetHolder(const std::optional<TTokenHolder> &aHolder) { FHolder = aHolder; }

private:
    QVariant Required(const QString &aName) const;

    TTestServer &FServer;
    const TServerRequest &FRequest;
    TLoggedRequest &FLog;
    QStringList FPathArguments;
    QString FEntityKey;
    QVariantMap FParameters;
    std::optional<TTokenHolder> FHolder;
};
