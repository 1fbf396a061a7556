/*
 * Maps the entity operations onto requests sent through one TRestClient and unpacks the JSON that
 * comes back. Send raises an exception for any status outside 200 to 299, so the checks here
 * concern only the shape of a successful answer. The client is held by reference and must outlive
 * this object.
 */
#include "platform/rest/TEntitySetClient.h"

#include "platform/rest/EContractError.h"
#include "platform/rest/EServerError.h"
#include "platform/rest/TEntityQuery.h"
#include "platform/rest/TRestClient.h"

#include <QJsonDocument>

namespace {

// The literal is quoted first and percent-encoded after, so a key a/b gives Set(%27a%2Fb%27) and
// its slash cannot split the path; the parentheses stay bare.
QString EntityPath(const QString &aSet, const QVariant &aKey)
{
    return TRestClient::EncodeSegment(aSet) + QLatin1Char('(') +
           TRestClient::EncodeSegment(TEntityQuery::KeyLiteral(aKey)) + QLatin1Char(')');
}

TRestRequest JsonRequest(THttpVerb aVerb, const QString &aPath, const QJsonObject &aEntity)
{
    TRestRequest Request;
    Request.Verb = aVerb;
    Request.Path = aPath;
    Request.Body = QJsonDocument(aEntity).toJson(QJsonDocument::Compact);
    Request.ContentType = QByteArrayLiteral("application/json");
    return Request;
}

} // namespace

TEntitySetClient::TEntitySetClient(TRestClient &aClient)
    : FClient(aClient)
{
}

QJsonArray TEntitySetClient::List(const QString &aSet, const QString &aFilter, const QString &aOrderBy)
{
    TRestRequest Request;
    Request.Path = TRestClient::EncodeSegment(aSet);
    Request.Query = TEntityQuery::Items(aFilter, aOrderBy);
    const TRestReply Reply = FClient.Send(Request);
    const QJsonDocument Document = Reply.Json();
    if (Document.isArray())
        return Document.array();
    // The list may also come wrapped in an object's "value" member. A document that is neither
    // array nor object gives an empty object here, and so ends in the error below.
    const QJsonValue Value = Document.object().value(QStringLiteral("value"));
    if (!Value.isArray())
        throw EServerError(
            Reply.Status, QStringLiteral("InvalidAnswer"),
            QStringLiteral("La réponse du serveur pour %1 ne contient aucune liste.").arg(aSet));
    return Value.toArray();
}

QJsonObject TEntitySetClient::Get(const QString &aSet, const QVariant &aKey)
{
    TRestRequest Request;
    Request.Path = EntityPath(aSet, aKey);
    const TRestReply Reply = FClient.Send(Request);
    const QJsonDocument Document = Reply.Json();
    if (!Document.isObject())
        throw EServerError(
            Reply.Status, QStringLiteral("InvalidAnswer"),
            QStringLiteral("La réponse du serveur pour %1 ne contient aucune ligne.").arg(aSet));
    return Document.object();
}

QJsonObject TEntitySetClient::Create(const QString &aSet, const QJsonObject &aEntity)
{
    const TRestReply Reply =
        FClient.Send(JsonRequest(THttpVerb::Post, TRestClient::EncodeSegment(aSet), aEntity));
    // An empty answer hands back the entity as it was sent, without anything the server may have
    // filled in.
    if (Reply.Body.trimmed().isEmpty())
        return aEntity;
    return Reply.Json().object();
}

void TEntitySetClient::Update(const QString &aSet, const QVariant &aKey, const QJsonObject &aEntity)
{
    // The reply is dropped: a failure reaches the caller as an exception from Send.
    FClient.Send(JsonRequest(THttpVerb::Put, EntityPath(aSet, aKey), aEntity));
}

QByteArray TEntitySetClient::GetBlob(const QString &aProxyPath)
{
    const QUrl Relative(aProxyPath);
    // A leading slash is tested on its own because QUrl counts "//host/x" as relative, having no
    // scheme. Any ".." is refused, even inside a name such as "a..b".
    if (aProxyPath.isEmpty() || !Relative.isRelative() || aProxyPath.startsWith(QLatin1Char('/')) ||
        aProxyPath.contains(QStringLiteral("..")) || aProxyPath.contains(QLatin1Char('\\')))
        throw EContractError(
            QStringLiteral("Le serveur a donné une adresse de contenu hors de son propre point d'accès."));
    TRestRequest Request;
    // Not encoded again: UrlFor appends the path as it stands, so it must arrive already
    // percent-encoded.
    Request.Path = aProxyPath;
    return FClient.Send(Request).Body;
}
