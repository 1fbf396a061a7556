#pragma once

#include "platform/Exception.h"

// A memory table was used the wrong way: an unknown field, a change outside edit or
// insert state, a closed table, a malformed filter.
class EDatabaseError : public Exception
{
public:
    using Exception::Exception;
};
