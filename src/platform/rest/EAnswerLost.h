#pragma once

#include "platform/rest/ETransportError.h"

// A request that may change the server may have gone out, and its answer never came: part of
// its body was handed to the network layer, then the connection broke, the time ran out, or a
// gateway in front of the server answered for it that it got none. The server may have carried
// it out, so the caller finds out from the server what happened before it does anything again;
// the transport never sends such a request a second time by itself. Any other ETransportError
// means that nothing reached the server.
class EAnswerLost : public ETransportError
{
public:
    // How the answer was lost.
    enum class TWay
    {
        // The connection broke (the server closed it): the server is done with the request, so
        // what it holds now is final, and what it does not hold may be sent again.
        ConnectionBroke,
        // The time ran out: the server may still be working on it, and may carry it out after
        // it was looked up. Nothing is sent again by itself.
        TimedOut,
        // A gateway (a reverse proxy) answered 502 or 504: it could not reach the server, or the
        // server did not answer it in time, and the server may have the request or still be at
        // it. By the time-out's rule: nothing is sent again by itself.
        Gateway
    };

    // aServerMessage: the server's own error message, when the gateway's status came with it.
    explicit EAnswerLost(const QString &aMessage, TWay aWay = TWay::ConnectionBroke, int aGatewayStatus = 0,
                         const QString &aServerMessage = QString())
        : ETransportError(aMessage)
        , FWay(aWay)
        , FGatewayStatus(aGatewayStatus)
        , FServerMessage(aServerMessage)
    {
    }
    // The same loss told with another message.
    EAnswerLost(const QString &aMessage, const EAnswerLost &aLost)
        : EAnswerLost(aMessage, aLost.FWay, aLost.FGatewayStatus, aLost.FServerMessage)
    {
    }

    TWay Way() const { return FWay; }
    // The gateway's status (502 or 504); 0 for the other ways.
    int GatewayStatus() const { return FGatewayStatus; }
    // The server may carry the request out later than a look-up made now: nothing is sent
    // again by itself, and what is found missing is only waited for.
    bool MayStillLand() const { return FWay != TWay::ConnectionBroke; }
    // How the answer was lost, as a clause for the user's message ("le serveur n'a pas répondu
    // à temps"), without a stop, with the server's own message when it sent one; with a capital
    // when bAtStart.
    QString How(bool bAtStart = false) const;
    const QString &ServerMessage() const { return FServerMessage; }

private:
    TWay FWay;
    int FGatewayStatus;
    QString FServerMessage;
};
