#pragma once

#include "testserver/TServerReply.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class TServiceCall;

// What a request must carry before its handler runs.
enum class TAccess
{
    Open,          // nothing ("/api")
    Tenant,        // a "database-name" header, possibly empty ("/auth")
    TokenAndTenant // a valid bearer token and a known tenant ("/apimt")
};

// How the parameters of an operation travel.
enum class TParameterStyle
{
    Json,      // POST with a JSON object body (the default verb)
    Query,     // GET with the query string
    StreamBody // path parameters and a raw body
};

using THandler = std::function<TServerReply(TServiceCall &aCall)>;

// One routable operation: endpoint + "/" + interface + "/" + operation, or an entity set
// right under the endpoint (endpoint + "/" + set, endpoint + "/" + set + "(key)").
struct TOperation
{
    QString Endpoint;  // "vrk/apimt"
    QString Interface; // "ziDovaroService"; empty for an entity set
    QString Name;      // operation or entity set name
    TAccess Access = TAccess::TokenAndTenant;
    TParameterStyle Style = TParameterStyle::Json;
    THandler Handler;
};

// The server's routing table. Routes are matched without regard to letter case.
class TOperationRegistry
{
public:
    void Add(const TOperation &aOperation);
    // Entity sets accept GET, POST and PUT; the handler reads the verb and the key.
    void AddEntitySet(const QString &aEndpoint, const QString &aSetName, TAccess aAccess, THandler aHandler);

    struct TMatch
    {
        const TOperation *Operation = nullptr;
        QStringList PathArguments;
        QString EntityKey;
        bool HasEntityKey = false;
    };
    TMatch Find(const QStringList &aSegments) const;

private:
    static QString Key(const QString &aEndpoint, const QString &aInterface, const QString &aName);

    QHash<QString, TOperation> FOperations;
};
