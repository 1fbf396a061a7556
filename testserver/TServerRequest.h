#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrlQuery>
#include <optional>

class QHttpServerRequest;

// A request as the server keeps it: a copy taken when it arrives, so that a delayed
// answer can still read it after the HTTP layer has moved on.
struct TServerRequest
{
    QString Method;       // "GET", "POST", "PUT", ...
    QString Path;         // decoded, without the leading "/"
    QStringList Segments; // Path split at "/", empty segments dropped
    QUrlQuery Query;
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;

    // The value of a header, names compared without regard to case; empty when absent.
    QByteArray Header(const QByteArray &aName) const;
    bool HasHeader(const QByteArray &aName) const;
    // The value of a query item, fully decoded ("+" stays "+").
    QString QueryValue(const QString &aName) const;

    static TServerRequest FromHttp(const QHttpServerRequest &aRequest);
    // A header of a list, names compared without regard to case; nothing when absent.
    static std::optional<QByteArray> FindHeader(const QList<QPair<QByteArray, QByteArray>> &aHeaders,
                                                const QByteArray &aName);
};
