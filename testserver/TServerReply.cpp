/*
 * Builds replies and turns them into HTTP/1.1 bytes. The static methods fill in status, content
 * type and body; Value and Error both go through Object and so share its compact JSON form. ToHttp
 * then writes head and body in one piece, leaving out the content type and location when they are
 * empty.
 */
#include "testserver/TServerReply.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QLocale>

namespace {

QByteArray ReasonPhrase(int aStatus)
{
    switch (aStatus) {
    case 200:
        return QByteArrayLiteral("OK");
    case 201:
        return QByteArrayLiteral("Created");
    case 204:
        return QByteArrayLiteral("No Content");
    case 400:
        return QByteArrayLiteral("Bad Request");
    case 401:
        return QByteArrayLiteral("Unauthorized");
    case 403:
        return QByteArrayLiteral("Forbidden");
    case 404:
        return QByteArrayLiteral("Not Found");
    case 405:
        return QByteArrayLiteral("Method Not Allowed");
    case 409:
        return QByteArrayLiteral("Conflict");
    case 500:
        return QByteArrayLiteral("Internal Server Error");
    case 501:
        return QByteArrayLiteral("Not Implemented");
    case 302:
        return QByteArrayLiteral("Found");
    case 413:
        return QByteArrayLiteral("Payload Too Large");
    case 502:
        return QByteArrayLiteral("Bad Gateway");
    case 503:
        return QByteArrayLiteral("Service Unavailable");
    case 504:
        return QByteArrayLiteral("Gateway Timeout");
    default:
        // A status without a case still gets a complete status line, for example "HTTP/1.1 418
        // Status".
        return QByteArrayLiteral("Status");
    }
}

} // namespace

TServerReply TServerReply::Value(const QJsonValue &aValue)
{
    // QJsonDocument takes an object or an array at the top, not a scalar, so 5 is sent as
    // {"value":5}.
    return Object(QJsonObject{{QStringLiteral("value"), aValue}});
}

TServerReply TServerReply::Object(const QJsonObject &aObject, int aStatus)
{
    TServerReply r;
    r.Status = aStatus;
    r.ContentType = QByteArrayLiteral("application/json; charset=utf-8");
    r.Body = QJsonDocument(aObject).toJson(QJsonDocument::Compact);
    return r;
}

TServerReply TServerReply::Stream(const QByteArray &aBytes, const QByteArray &aContentType)
{
    // Status keeps its default of 200.
    TServerReply r;
    r.ContentType = aContentType;
    r.Body = aBytes;
    return r;
}

TServerReply TServerReply::NoContent()
{
    TServerReply r;
    r.Status = 204;
    return r;
}

TServerReply TServerReply::Error(int aStatus, const QString &aCode, const QString &aMessage)
{
    const QJsonObject error{{QStringLiteral("code"), aCode}, {QStringLiteral("message"), aMessage}};
    // Object would answer 200 by default, so the error's status has to be passed on.
    return Object(QJsonObject{{QStringLiteral("error"), error}}, aStatus);
}

TServerReply TServerReply::Page(int aStatus, const QByteArray &aLocation)
{
    TServerReply reply;
    reply.Status = aStatus;
    reply.ContentType = QByteArrayLiteral("text/html");
    // For 502 both the title and the heading read "502 Bad Gateway", the same phrase that ToHttp
    // puts in the status line.
    reply.Body = "<html>\r\n<head><title>" + QByteArray::number(aStatus) + ' ' + ReasonPhrase(aStatus) +
                 "</title></head>\r\n<body>\r\n<center><h1>" + QByteArray::number(aStatus) + ' ' +
                 ReasonPhrase(aStatus) + "</h1></center>\r\n</body>\r\n</html>\r\n";
    reply.Location = aLocation;
    return reply;
}

QByteArray TServerReply::ToHttp() const
{
    QByteArray out;
    out += "HTTP/1.1 " + QByteArray::number(Status) + ' ' + ReasonPhrase(Status) + "\r\n";
    if (!ContentType.isEmpty())
        out += "Content-Type: " + ContentType + "\r\n";
    if (!Location.isEmpty())
        out += "Location: " + Location + "\r\n";
    // A 204 has no body in HTTP, so neither a length nor Body is written, even if Body was filled.
    // Other replies need the length, counted in bytes: the connection stays open, so its closing
    // cannot mark the end of the body.
    if (Status != 204)
        out += "Content-Length: " + QByteArray::number(Body.size()) + "\r\n";
    // The server's clock, as every HTTP server gives it (RFC 7231, always in English).
    out += "Date: " +
           QLocale::c()
               .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
               .toLatin1() +
           "\r\n";
    // The second line break is the blank line that ends the head, so a new header field must be
    // added before it.
    out += "Connection: keep-alive\r\n\r\n";
    if (Status != 204)
        out += Body;
    return out;
}
