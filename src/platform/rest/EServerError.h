#pragma once

#include "platform/Exception.h"

// The server answered, with an error status or an answer that cannot be read.
// Message() is the server's own message (or the status when it gave none); the
// request body, headers and tokens never appear in it.
class EServerError : public Exception
{
public:
    EServerError(int aStatus, const QString &aCode, const QString &aServerMessage);

    int Status() const { return FStatus; }
    const QString &Code() const { return FCode; }
    const QString &ServerMessage() const { return FServerMessage; }

private:
    int FStatus;
    QString FCode;
    QString FServerMessage;
};
