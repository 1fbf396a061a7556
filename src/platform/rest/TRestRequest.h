#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

enum class THttpVerb
{
    Get,
    Post,
    Put,
    Delete
};

// Query-string items as plain text; the client percent-encodes them when it sends.
using TQueryItems = QList<QPair<QString, QString>>;

// One request, relative to a client's base address.
struct TRestRequest
{
    THttpVerb Verb = THttpVerb::Get;
    QString Path; // relative path, its segments already percent-encoded (see TRestClient::EncodeSegment)
    TQueryItems Query;
    QByteArray Body;
    QByteArray ContentType; // empty when there is no body
    // The request only reads, whatever its verb (a count, a login check, a dataset load): it
    // may be sent again on a broken connection. Any other request but a GET may change the
    // server and goes out at most once.
    bool bReadOnly = false;

    bool OnlyReads() const { return bReadOnly || Verb == THttpVerb::Get; }
};
