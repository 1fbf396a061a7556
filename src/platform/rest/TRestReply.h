#pragma once

#include <QByteArray>

// A successful (2xx) answer.
struct TRestReply
{
    int Status = 0;
    QByteArray Body;
    QByteArray ContentType;
};
