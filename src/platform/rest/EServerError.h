#pragma once

#include "platform/Exception.h"

// The server answered, with an error status or an answer that cannot be read.
// Message() is the server's own message (or the status when it gave none); the
// request body, headers and tokens never appear in it.
class EServerError : public Exception
{
public:
    // aServerMessage is shown as it is: our own text about the answer (it cannot be read...).
    EServerError(int aStatus, const QString &aCode, const QString &aServerMessage);
    // The server's own error object: its text, in whatever language the server speaks, is shown
    // inside a French sentence that says whether the server refused the request or failed.
    static EServerError FromServer(int aStatus, const QString &aCode, const QString &aServerMessage);

    int Status() const { return FStatus; }
    // The request is refused for good: sent again as it is, it would be refused again (a
    // redirect, or a 4xx other than 401, 408 and 429). A 5xx, a 401 (a login to make again),
    // a 408 or a 429 may heal.
    bool Final() const;
    const QString &Code() const { return FCode; }
    // Whether something in front of the server answered (a gateway's own page, a redirect), not
    // the server with its error object.
    bool ByGateway() const;
    // Why, as a clause without a capital or a stop: the server's own message, or what the
    // gateway answered ("statut HTTP 413", "redirection, statut HTTP 302").
    QString Reason() const;
    const QString &ServerMessage() const { return FServerMessage; }

private:
    EServerError(int aStatus, const QString &aCode, const QString &aServerMessage, const QString &aMessage);

    int FStatus;
    QString FCode;
    QString FServerMessage;
};
