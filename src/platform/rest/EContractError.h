#pragma once

#include "platform/Exception.h"

// A service call that the contract does not allow: an unknown operation, one that is
// absent from this program's build, wrong arguments, or a contract used on a client
// of another model. Raised before anything is sent.
class EContractError : public Exception
{
public:
    using Exception::Exception;
};
