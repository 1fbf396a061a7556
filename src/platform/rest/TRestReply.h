#pragma once

#include <QByteArray>
#include <QJsonDocument>

// A successful (2xx) answer.
struct TRestReply
{
    int Status = 0;
    QByteArray Body;
    QByteArray ContentType;

    // The body as JSON; a body that is no JSON raises EServerError ("InvalidAnswer").
    QJsonDocument Json() const;
};
