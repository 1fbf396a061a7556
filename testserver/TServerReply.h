#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// What a handler answers. The wire forms follow the club server's conventions:
// a scalar is {"value": x}, an object is itself, a stream is the raw body, no result is 204,
// an error is {"error":{"code":…,"message":…}} with a non-2xx status.
struct TServerReply
{
    int Status = 200;
    QByteArray ContentType;
    QByteArray Body;
    QByteArray Location; // a redirect's target, when not empty

    static TServerReply Value(const QJsonValue &aValue);
    static TServerReply Object(const QJsonObject &aObject, int aStatus = 200);
    static TServerReply Stream(const QByteArray &aBytes, const QByteArray &aContentType);
    static TServerReply NoContent();
    static TServerReply Error(int aStatus, const QString &aCode, const QString &aMessage);
    // A page of the kind a reverse proxy answers with itself (502, 504, 413...), not the
    // server's error object.
    static TServerReply Page(int aStatus, const QByteArray &aLocation = QByteArray());

    // The whole HTTP/1.1 response, ready for the socket.
    QByteArray ToHttp() const;
};
