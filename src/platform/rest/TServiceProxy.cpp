/*
 * Turns an operation name and positional arguments into an HTTP request, and the reply into a JSON
 * value or raw bytes. Invoke runs the whole path: it finds the operation in the contract, has
 * BuildRequest place the arguments, sends through the client and decodes the body by the declared
 * result kind. The other Invoke methods call it and narrow its result to one type. Contract
 * mistakes raise EContractError before anything is sent; a scalar or list answer of the wrong
 * shape raises EServerError.
 */
#include "platform/rest/TServiceProxy.h"

#include "platform/rest/EContractError.h"
#include "platform/rest/EServerError.h"
#include "platform/rest/TRestClient.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace {

// Milliseconds are dropped and no zone conversion is made: 14:07:09.250 goes out as T14:07:09,
// whatever the value's zone.
const QString DateTimeFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss");

QJsonValue ToJson(const QVariant &aValue, TParamType aType)
{
    // A null argument becomes JSON null, except a string: a null string goes on to the switch and,
    // as Text, is sent as "".
    if (aValue.isNull() && aValue.typeId() != QMetaType::QString)
        return QJsonValue(QJsonValue::Null);
    switch (aType) {
    case TParamType::Text:
        return aValue.toString();
    case TParamType::Integer:
        return aValue.toInt();
    case TParamType::Double:
        return aValue.toDouble();
    case TParamType::Boolean:
        return aValue.toBool();
    case TParamType::DateTime:
        return aValue.toDateTime().toString(DateTimeFormat);
    case TParamType::Object:
        return aValue.toJsonObject();
    case TParamType::List:
        return aValue.toJsonArray();
    case TParamType::Stream:
        // JSON has no byte type, so bytes bound to the body travel as base64 text; the Stream
        // binding sends them raw.
        return QString::fromLatin1(aValue.toByteArray().toBase64());
    }
    return QJsonValue(QJsonValue::Null);
}

QString ToText(const QVariant &aValue, TParamType aType)
{
    switch (aType) {
    case TParamType::Boolean:
        return aValue.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case TParamType::Double:
        // 17 significant digits are enough to read the same double back: 0.1 becomes
        // 0.10000000000000001.
        return QString::number(aValue.toDouble(), 'g', 17);
    case TParamType::Integer:
        return QString::number(aValue.toInt());
    case TParamType::DateTime:
        return aValue.toDateTime().toString(DateTimeFormat);
    default:
        return aValue.toString();
    }
}

} // namespace

TServiceProxy::TServiceProxy(TRestClient &aClient, const TServiceContract &aContract)
    : FClient(aClient)
    , FContract(aContract)
{
    // The client is held by reference and must outlive the proxy. Throwing here means that no
    // proxy exists for a mismatched pair; two empty models match.
    if (aClient.Model() != aContract.Model())
        throw EContractError(
            QStringLiteral("Le contrat %1 n'appartient pas au modèle de ce client de service.")
                .arg(aContract.InterfaceName()));
}

TRestRequest TServiceProxy::BuildRequest(const TServiceOperation &aOperation,
                                         const QVariantList &aArguments) const
{
    // The loop below indexes Parameters by argument position and relies on equal counts.
    if (aArguments.size() != aOperation.Parameters.size())
        throw EContractError(QStringLiteral("%1.%2 prend %3 arguments, et non %4.")
                                 .arg(FContract.InterfaceName(), aOperation.Name)
                                 .arg(aOperation.Parameters.size())
                                 .arg(aArguments.size()));
    TRestRequest Request;
    Request.Verb = aOperation.Verb;
    Request.bReadOnly = aOperation.bReadOnly;
    Request.Path = TRestClient::EncodeSegment(FContract.RouteName()) + QLatin1Char('/') +
                   TRestClient::EncodeSegment(aOperation.Name);
    QJsonObject Body;
    bool bRawBody = false;
    for (qsizetype Index = 0; Index < aArguments.size(); ++Index) {
        const TServiceParameter &Parameter = aOperation.Parameters.at(Index);
        const QVariant &Argument = aArguments.at(Index);
        switch (Parameter.Binding) {
        case TParamBinding::Body:
            Body.insert(Parameter.Name, ToJson(Argument, Parameter.Type));
            break;
        case TParamBinding::Query:
            Request.Query.append({Parameter.Name, ToText(Argument, Parameter.Type)});
            break;
        case TParamBinding::Path:
            // Encoding keeps an argument within one segment: "A/1" adds "/A%2F1". Segments follow
            // declaration order, so reordering path parameters changes the address.
            Request.Path += QLatin1Char('/') + TRestClient::EncodeSegment(ToText(Argument, Parameter.Type));
            break;
        case TParamBinding::Stream:
            // The raw content is the whole body: members collected in Body are then not sent.
            bRawBody = true;
            if (Parameter.Type == TParamType::Stream) {
                Request.Body = Argument.toByteArray();
                Request.ContentType = QByteArrayLiteral("application/octet-stream");
            } else {
                Request.Body = Argument.toString().toUtf8();
                Request.ContentType = QByteArrayLiteral("text/plain; charset=utf-8");
            }
            break;
        }
    }
    // An operation without body parameters still sends "{}", unless it is a GET.
    if (!bRawBody && Request.Verb != THttpVerb::Get) {
        Request.Body = QJsonDocument(Body).toJson(QJsonDocument::Compact);
        Request.ContentType = QByteArrayLiteral("application/json");
    }
    return Request;
}

TServiceResult TServiceProxy::Invoke(const QString &aOperation, const QVariantList &aArguments)
{
    const TServiceOperation *Operation = FContract.Find(aOperation);
    if (!Operation) {
        // Find gives nullptr both for an unknown name and for one this build leaves out; the full
        // declared list tells which message fits.
        const bool bDeclared =
            std::any_of(FContract.Declared().cbegin(), FContract.Declared().cend(),
                        [&](const TServiceOperation &aEach) { return aEach.Name == aOperation; });
        if (bDeclared)
            throw EContractError(QStringLiteral("L'opération %1.%2 n'est pas offerte dans ce programme.")
                                     .arg(FContract.InterfaceName(), aOperation));
        throw EContractError(QStringLiteral("Le contrat %1 n'a pas d'opération %2.")
                                 .arg(FContract.InterfaceName(), aOperation));
    }

    const TRestReply Reply = FClient.Send(BuildRequest(*Operation, aArguments));
    TServiceResult Result;
    switch (Operation->Result) {
    case TResultKind::None:
        break;
    case TResultKind::Stream:
        Result.Stream = Reply.Body;
        break;
    case TResultKind::Scalar: {
        const QJsonDocument Document = Reply.Json();
        // The member's presence is what counts: {"value": null} passes and yields JSON null.
        if (!Document.isObject() || !Document.object().contains(QStringLiteral("value")))
            throw EServerError(
                Reply.Status, QStringLiteral("InvalidAnswer"),
                QStringLiteral("La réponse du serveur à %1 ne contient aucune valeur.").arg(aOperation));
        Result.Value = Document.object().value(QStringLiteral("value"));
        break;
    }
    case TResultKind::Object:
        // An empty body means no object and must be caught before Json, which would raise on it.
        // Valid JSON of another kind, such as an array, also yields null.
        if (Reply.Body.trimmed().isEmpty()) {
            Result.Value = QJsonValue(QJsonValue::Null);
        } else {
            const QJsonDocument Document = Reply.Json();
            Result.Value = Document.isObject() ? QJsonValue(Document.object()) : QJsonValue(QJsonValue::Null);
        }
        break;
    case TResultKind::List: {
        const QJsonDocument Document = Reply.Json();
        // A bare array and {"value": [...]} are both accepted; {"value": null} is an error, not an
        // empty list.
        if (Document.isArray())
            Result.Value = Document.array();
        else if (Document.isObject() && Document.object().value(QStringLiteral("value")).isArray())
            Result.Value = Document.object().value(QStringLiteral("value"));
        else
            throw EServerError(
                Reply.Status, QStringLiteral("InvalidAnswer"),
                QStringLiteral("La réponse du serveur à %1 ne contient aucune liste.").arg(aOperation));
        break;
    }
    }
    return Result;
}

void TServiceProxy::InvokeVoid(const QString &aOperation, const QVariantList &aArguments)
{
    Invoke(aOperation, aArguments);
}

QString TServiceProxy::InvokeText(const QString &aOperation, const QVariantList &aArguments)
{
    const QJsonValue Value = Invoke(aOperation, aArguments).Value;
    // JSON null passes and becomes an empty string. The 200 is fixed because Invoke hands back the
    // decoded content without the reply's status.
    if (!Value.isString() && !Value.isNull())
        throw EServerError(200, QStringLiteral("InvalidAnswer"),
                           QStringLiteral("La réponse du serveur à %1 n'est pas un texte.").arg(aOperation));
    return Value.toString();
}

int TServiceProxy::InvokeInteger(const QString &aOperation, const QVariantList &aArguments)
{
    const QJsonValue Value = Invoke(aOperation, aArguments).Value;
    const double Number = Value.toDouble();
    if (!Value.isDouble() || Number != double(qint64(Number)) || Number < -2147483648.0 ||
        Number > 2147483647.0)
        throw EServerError(
            200, QStringLiteral("InvalidAnswer"),
            QStringLiteral("La réponse du serveur à %1 n'est pas un nombre entier.").arg(aOperation));
    return int(Number);
}

QJsonObject TServiceProxy::InvokeObject(const QString &aOperation, const QVariantList &aArguments)
{
    // A null result becomes an empty object here; a caller that must tell "no object" from {}
    // needs Invoke itself.
    return Invoke(aOperation, aArguments).Value.toObject();
}

QJsonArray TServiceProxy::InvokeList(const QString &aOperation, const QVariantList &aArguments)
{
    return Invoke(aOperation, aArguments).Value.toArray();
}

QByteArray TServiceProxy::InvokeStream(const QString &aOperation, const QVariantList &aArguments)
{
    // Invoke fills Stream for operations declared with ReturnsStream; the other kinds with a
    // result put it in Value.
    return Invoke(aOperation, aArguments).Stream;
}
