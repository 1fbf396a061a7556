#pragma once

#include "platform/rest/TRestReply.h"
#include "platform/rest/TRestRequest.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkRequest;

// The client of one service endpoint, e.g. "https://host:port/vrk/apimt/".
// Calls block the calling thread in a local event loop (user input excluded) until
// the answer, a transport failure or the timeout. One network manager per
// client, so successive calls reuse the kept-alive connection. TLS is always
// verified: the system authorities plus the deployment's extra CA file.
class TRestClient
{
public:
    using TBeforeSend = std::function<void(QNetworkRequest &)>;

    // aModel: the service model the endpoint serves (empty = the default model);
    // a contract of another model cannot be called through this client.
    explicit TRestClient(const QString &aBaseUrl = QString(), const QString &aModel = QString());
    ~TRestClient();
    TRestClient(const TRestClient &) = delete;
    TRestClient &operator=(const TRestClient &) = delete;

    // Kept as given; a "/" is put between it and the request path when it has none.
    void SetBaseUrl(const QString &aBaseUrl);
    QString BaseUrl() const { return FBaseUrl; }
    const QString &Model() const { return FModel; }

    // Hooks run in order on every request just before it is sent (tenant header,
    // bearer token), so they see the values of that moment. Returns a handle.
    int AddBeforeSend(TBeforeSend aHook);
    void RemoveBeforeSend(int aHandle);
    void ClearBeforeSend();
    int BeforeSendCount() const { return FHooks.size(); }

    // Timeout in milliseconds of a whole call, from its sending to the end of its answer.
    // 0 (default) takes the deployment's RequestTimeoutMs.
    void SetTimeoutMs(int aTimeoutMs) { FTimeoutMs = aTimeoutMs; }
    int TimeoutMs() const;
    // As set: 0 when it follows the deployment.
    int TimeoutSetting() const { return FTimeoutMs; }

    // Sends and waits. A 2xx answer is returned; any other status raises EServerError
    // (with the server's error object when it sent one); no answer raises ETransportError.
    // A request that may change the server (see TRestRequest::OnlyReads) is sent at most
    // once and follows no redirect (a 3xx answer is an EServerError naming it). When part of
    // its body went out and its answer was lost, EAnswerLost says how (connection broken, time
    // out, or a gateway's 502 or 504 in the server's place), for the caller to find out from the
    // server what happened. A 502, 503 or 504 otherwise is an EServerError saying what the
    // gateway tells of the server. An answer that came in whole is used even when the deadline
    // is handled after it. A failure before
    // any of its body went out is a plain ETransportError: nothing reached the server.
    // A connection that breaks with no answer is tried once more for a read, or for a change
    // that never went out. A read never raises EAnswerLost. Only HTTP/1.1 is asked for.
    TRestReply Send(const TRestRequest &aRequest);

    // The server's clock now, as its last answer's "Date" header gave it (UTC, to the
    // second) plus the time gone by on this station's steady clock since; invalid until
    // an answer carried one. Never the station's wall clock.
    QDateTime ServerNow() const;

    // The full address of a request (query string included), as it will be sent.
    QUrl UrlFor(const TRestRequest &aRequest) const;

    // Percent-encodes one path segment or query value ("+", "&", "#", "'", "/" included).
    static QString EncodeSegment(const QString &aText);

private:
    QSslConfiguration TlsConfiguration();
    // Adds the system store to a configuration that trusts the deployment's CA alone;
    // false when there is nothing to add.
    bool AddSystemAuthorities();
    QString Where(const QUrl &aUrl) const;

    QString FBaseUrl;
    QString FModel;
    std::unique_ptr<QNetworkAccessManager> FManager;
    QList<QPair<int, TBeforeSend>> FHooks;
    int FNextHandle = 1;
    int FTimeoutMs = 0;
    QString FCaFile; // CA file of the cached configuration
    QSslConfiguration FTls;
    bool FTlsReady = false;
    bool FSystemAdded = false; // FTls holds the system authorities beside the deployment's
    // The address of the last request, and what it was made of.
    QUrl FLastUrl;
    QString FLastUrlBase;
    QString FLastUrlPath;
    TQueryItems FLastUrlQuery;
    QDateTime FLastServerDate;
    QElapsedTimer FLastServerDateAge;
};
