#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonDocument>

// A successful (2xx) answer.
struct TRestReply
{
    int Status = 0;
    QByteArray Body;
    QByteArray ContentType;
    // The server's clock when it answered (its "Date" header, to the second, in UTC);
    // invalid when it sent none.
    QDateTime ServerDate;

    // The body as JSON; a body that is no JSON raises EServerError ("InvalidAnswer").
    QJsonDocument Json() const;
};
