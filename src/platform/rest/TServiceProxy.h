#pragma once

#include "platform/rest/TServiceContract.h"
#include "platform/rest/TServiceResult.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariantList>

class TRestClient;

// Turns calls of a contract's operations into requests on one client:
// POST base/<RouteName>/<Operation>[/<path args>] with a JSON object of the body
// arguments, or GET with the query arguments; stream arguments as the raw body.
// Arguments are given in declaration order as QVariant: QString, int, double, bool,
// QDateTime, QByteArray (stream), QJsonObject, QJsonArray; a null QVariant is JSON null.
// The client's address and hooks are read at each call.
class TServiceProxy
{
public:
    // Raises EContractError when the contract belongs to another model than the client.
    TServiceProxy(TRestClient &aClient, const TServiceContract &aContract);

    TServiceResult Invoke(const QString &aOperation, const QVariantList &aArguments = {});

    // Typed forms of Invoke; an answer of another type raises EServerError.
    void InvokeVoid(const QString &aOperation, const QVariantList &aArguments = {});
    QString InvokeText(const QString &aOperation, const QVariantList &aArguments = {});
    int InvokeInteger(const QString &aOperation, const QVariantList &aArguments = {});
    // An empty object when the server answered with no object.
    QJsonObject InvokeObject(const QString &aOperation, const QVariantList &aArguments = {});
    QJsonArray InvokeList(const QString &aOperation, const QVariantList &aArguments = {});
    QByteArray InvokeStream(const QString &aOperation, const QVariantList &aArguments = {});

    const TServiceContract &Contract() const { return FContract; }
    TRestClient &Client() const { return FClient; }

    // The request Invoke would send (tests and the local test server read it).
    TRestRequest BuildRequest(const TServiceOperation &aOperation, const QVariantList &aArguments) const;

private:
    TRestClient &FClient;
    TServiceContract FContract;
};
