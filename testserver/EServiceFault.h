#pragma once

#include "platform/Exception.h"

// Raised by an operation handler to answer an error object with an HTTP status.
class EServiceFault : public Exception
{
public:
    EServiceFault(int aStatus, const QString &aCode, const QString &aMessage)
        : Exception(aMessage)
        , FStatus(aStatus)
        , FCode(aCode)
    {
    }

    int Status() const { return FStatus; }
    const QString &Code() const { return FCode; }

private:
    int FStatus;
    QString FCode;
};
