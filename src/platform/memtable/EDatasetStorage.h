#pragma once

#include "platform/Exception.h"

// A dataset stream or file that cannot be read (truncated, corrupt, wrong format) or a
// table that cannot be written in the asked format.
class EDatasetStorage : public Exception
{
public:
    using Exception::Exception;
};
