#pragma once

#include "platform/memtable/EDatabaseError.h"

// A filter text that cannot be understood; Position() is the 1-based character position
// of the fault in the text.
class EFilterError : public EDatabaseError
{
public:
    EFilterError(const QString &aMessage, int aPosition);

    int Position() const { return FPosition; }

private:
    int FPosition;
};
