#pragma once

#include "platform/rest/ETransportError.h"

// A request that may change the server went out, and its answer never came: the
// connection broke or the time ran out after the request was written. The server may
// have carried it out, so the caller finds out from the server what happened before it
// does anything again; the transport never sends such a request a second time by itself.
// Any other ETransportError means that nothing reached the server.
class EAnswerLost : public ETransportError
{
public:
    using ETransportError::ETransportError;
};
