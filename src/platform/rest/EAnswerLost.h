#pragma once

#include "platform/rest/ETransportError.h"

// A request that may change the server may have gone out, and its answer never came: part of
// its body was handed to the network layer, then the connection broke or the time ran out.
// The server may have carried it out, so the caller finds out from the server what happened
// before it does anything again; the transport never sends such a request a second time by
// itself. Any other ETransportError means that nothing reached the server.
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
        TimedOut
    };

    explicit EAnswerLost(const QString &aMessage, TWay aWay = TWay::ConnectionBroke)
        : ETransportError(aMessage)
        , FWay(aWay)
    {
    }

    TWay Way() const { return FWay; }
    bool TimedOut() const { return FWay == TWay::TimedOut; }

private:
    TWay FWay;
};
