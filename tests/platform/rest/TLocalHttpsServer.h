#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>
#include <functional>
#include <memory>

class QAbstractHttpServer;

// What the server received, for the tests to assert on.
struct TRecordedRequest
{
    QByteArray Method;
    QString Path;        // as sent, percent-encoding kept
    QString DecodedPath; // percent-decoded
    QByteArray RawQuery; // as sent
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;

    QByteArray Header(const QByteArray &aName) const; // case-insensitive; empty when absent
    bool HasHeader(const QByteArray &aName) const;
    QString QueryValue(const QString &aName) const; // percent-decoded
};

struct TCannedReply
{
    TCannedReply() = default;
    TCannedReply(int aStatus, const QByteArray &aBody, const QByteArray &aContentType = "application/json")
        : Status(aStatus)
        , Body(aBody)
        , ContentType(aContentType)
    {
    }

    int Status = 200;
    QByteArray Body;
    QByteArray ContentType = QByteArrayLiteral("application/json");
    bool bSilent = false;        // never answer (keeps the connection open)
    int TrickleMs = 0;           // > 0: the body is sent one byte at a time, one every TrickleMs
    bool bDropAfterRead = false; // the request is read and recorded, then the connection is cut
    int CloseIdleAfterMs = -1;   // >= 0: the kept-alive connection is closed once idle that long
    // > 0: the close reaches the client that much later, as across a network: a request that
    // leaves meanwhile crosses it and is lost unread.
    int CloseCrossingMs = 0;
    QList<QPair<QByteArray, QByteArray>> Headers; // extra headers (e.g. Location)
};

// A small HTTPS server on 127.0.0.1 with the local test certificates, on a thread of
// its own (the client under test blocks the main thread in its local event loop).
class TLocalHttpsServer
{
public:
    using THandler = std::function<TCannedReply(const TRecordedRequest &)>;

    // bTrusted: the certificate of the local test CA, else the one of the untrusted CA.
    explicit TLocalHttpsServer(bool bTrusted = true);
    ~TLocalHttpsServer();

    quint16 Port() const { return FPort; }
    // "https://127.0.0.1:<port>/" + aPath
    QString Url(const QString &aPath = QString()) const;

    void SetHandler(THandler aHandler);
    void SetReply(const TCannedReply &aReply);
    QList<TRecordedRequest> Requests() const;
    TRecordedRequest Last() const;
    void Clear();

    // For the server thread.
    TCannedReply Handle(const TRecordedRequest &aRequest);

    // The trusted local CA file, to hand to the deployment values.
    static QString CaFile();

private:
    QThread FThread;
    std::unique_ptr<QObject> FContext; // lives on FThread
    QAbstractHttpServer *FServer = nullptr;
    quint16 FPort = 0;
    mutable QMutex FLock;
    THandler FHandler;
    QList<TRecordedRequest> FRequests;
};
