#pragma once

#include "platform/Exception.h"

// The server could not be reached or did not answer in time: refused or dropped
// connection, unknown host, TLS failure (untrusted certificate included), timeout.
// The message names the host and the cause, never the request itself.
class ETransportError : public Exception
{
public:
    using Exception::Exception;
};
