/*
 * Answers HTTPS requests with canned replies from a worker thread, so a client that blocks the
 * test's thread still gets served. Each request becomes a TRecordedRequest, which
 * TLocalHttpsServer::Handle stores and passes to the current handler; TServerCore then acts out
 * the returned TCannedReply on the socket. The request list and the handler are shared between
 * threads under FLock. The server object lives on the worker thread, so it is created and deleted
 * there through blocking calls.
 */
#include "TLocalHttpsServer.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <memory>
#include <stdexcept>

namespace {

QByteArray MethodName(QHttpServerRequest::Method aMethod)
{
    switch (aMethod) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    default:
        return "OTHER";
    }
}

class TServerCore : public QAbstractHttpServer
{
public:
    explicit TServerCore(TLocalHttpsServer &aOwner)
        : FOwner(aOwner)
    {
    }

protected:
    bool handleRequest(const QHttpServerRequest &aRequest, QTcpSocket *aSocket) override
    {
        TRecordedRequest Recorded;
        Recorded.Method = MethodName(aRequest.method());
        Recorded.Path = aRequest.url().path(QUrl::FullyEncoded);
        Recorded.DecodedPath = aRequest.url().path(QUrl::FullyDecoded);
        Recorded.RawQuery = aRequest.url().query(QUrl::FullyEncoded).toLatin1();
        Recorded.Headers = aRequest.headers();
        Recorded.Body = aRequest.body();
        // The timer is a child of the socket, so it is found again by name on the connection's
        // next request and dies with the socket. It stops first because a new request ends the
        // idle spell.
        QTimer *Idle = aSocket->findChild<QTimer *>(QStringLiteral("idleClose"), Qt::FindDirectChildrenOnly);
        if (Idle)
            Idle->stop();
        // The server closed this connection while the request was on its way: never read.
        if (aSocket->property("closing").toBool()) {
            // Returning before Handle keeps this request out of Requests().
            aSocket->abort();
            return true;
        }
        // The handler runs here, on the server thread: while it sleeps, no other connection is
        // served.
        const TCannedReply Reply = FOwner.Handle(Recorded);
        if (Reply.bSilent)
            return true;
        if (Reply.bDropAfterRead) {
            aSocket->abort();
            return true;
        }
        // The idle time counts from here, before the answer is written, not from its last byte.
        if (Reply.CloseIdleAfterMs >= 0) {
            if (!Idle) {
                Idle = new QTimer(aSocket);
                Idle->setObjectName(QStringLiteral("idleClose"));
                Idle->setSingleShot(true);
                // Fixed by the reply that creates the timer; later replies on this connection
                // change only the idle time.
                const int CrossingMs = Reply.CloseCrossingMs;
                QObject::connect(Idle, &QTimer::timeout, aSocket, [aSocket, CrossingMs] {
                    // With an idle time of 200 ms and a crossing of 50, a request 150 ms after the
                    // reply stops the timer, while one at 220 ms meets this flag and is cut off.
                    aSocket->setProperty("closing", true);
                    QTimer::singleShot(CrossingMs, aSocket, [aSocket] { aSocket->disconnectFromHost(); });
                });
            }
            Idle->start(Reply.CloseIdleAfterMs);
        }
        if (Reply.TrickleMs > 0) {
            Trickle(Reply, aSocket);
            return true;
        }
        QHttpServerResponder Responder = makeResponder(aRequest, aSocket);
        if (Reply.Headers.isEmpty()) {
            Responder.write(Reply.Body, Reply.ContentType, QHttpServerResponder::StatusCode(Reply.Status));
            return true;
        }
        Responder.writeStatusLine(QHttpServerResponder::StatusCode(Reply.Status));
        Responder.writeHeader("Content-Type", Reply.ContentType);
        // The responder's separate write calls add no length, and without one the client could not
        // tell where the body ends on a kept-alive connection.
        Responder.writeHeader("Content-Length", QByteArray::number(Reply.Body.size()));
        for (const auto &Each : Reply.Headers)
            Responder.writeHeader(Each.first, Each.second);
        Responder.writeBody(Reply.Body);
        return true;
    }

    // Not reached, since handleRequest returns true on every path.
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

    // A server that keeps the connection alive with a byte now and then and never ends
    // its answer in reasonable time.
    static void Trickle(const TCannedReply &aReply, QTcpSocket *aSocket)
    {
        // The full length is announced at once, so the client keeps waiting: 11 bytes at 100 ms
        // each take about 1.1 s.
        aSocket->write("HTTP/1.1 " + QByteArray::number(aReply.Status) +
                       " OK\r\nContent-Type: " + aReply.ContentType +
                       "\r\nContent-Length: " + QByteArray::number(aReply.Body.size()) + "\r\n\r\n");
        auto *Timer = new QTimer(aSocket);
        // Shared, because the lambda's own captures are const and each tick must shorten the rest.
        auto Rest = std::make_shared<QByteArray>(aReply.Body);
        QObject::connect(Timer, &QTimer::timeout, aSocket, [aSocket, Timer, Rest] {
            if (Rest->isEmpty()) {
                Timer->stop();
                return;
            }
            aSocket->write(Rest->left(1));
            Rest->remove(0, 1);
        });
        Timer->start(aReply.TrickleMs);
    }

private:
    TLocalHttpsServer &FOwner;
};

QByteArray ReadFile(const QString &aPath)
{
    QFile File(aPath);
    if (!File.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read a test certificate file");
    return File.readAll();
}

} // namespace

// The first match wins. An empty value looks like an absent header; HasHeader tells them apart.
QByteArray TRecordedRequest::Header(const QByteArray &aName) const
{
    for (const auto &Each : Headers) {
        if (Each.first.compare(aName, Qt::CaseInsensitive) == 0)
            return Each.second;
    }
    return QByteArray();
}

bool TRecordedRequest::HasHeader(const QByteArray &aName) const
{
    for (const auto &Each : Headers) {
        if (Each.first.compare(aName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString TRecordedRequest::QueryValue(const QString &aName) const
{
    // A plus sign stays a plus: "a%20b" gives "a b", "a+b" stays as it is.
    return QUrlQuery(QString::fromLatin1(RawQuery)).queryItemValue(aName, QUrl::FullyDecoded);
}

QString TLocalHttpsServer::CaFile()
{
    return QStringLiteral(BRENMOOR_TEST_CERT_DIR "/ca.pem");
}

TLocalHttpsServer::TLocalHttpsServer(bool bTrusted)
{
    const QString Dir = QStringLiteral(BRENMOOR_TEST_CERT_DIR);
    const QString Name = bTrusted ? QStringLiteral("server") : QStringLiteral("untrusted-server");
    // Both files are read before the thread starts, so a throw here leaves no thread running.
    const QSslCertificate Certificate(ReadFile(Dir + QLatin1Char('/') + Name + QStringLiteral(".pem")),
                                      QSsl::Pem);
    const QSslKey Key(ReadFile(Dir + QLatin1Char('/') + Name + QStringLiteral(".key")), QSsl::Rsa, QSsl::Pem);

    FContext = std::make_unique<QObject>();
    FContext->moveToThread(&FThread);
    FThread.start();
    // Blocking keeps the captured locals alive and sets FPort and FServer before the constructor
    // goes on. Port 0 lets the system pick a free one.
    QMetaObject::invokeMethod(
        FContext.get(),
        [&] {
            auto *Server = new TServerCore(*this);
            Server->sslSetup(Certificate, Key);
            FPort = Server->listen(QHostAddress::LocalHost, 0);
            FServer = Server;
        },
        Qt::BlockingQueuedConnection);
    // The destructor does not run after a throwing constructor, and a QThread must not be
    // destroyed while running.
    if (FPort == 0) {
        FThread.quit();
        FThread.wait();
        throw std::runtime_error("the local test server could not listen");
    }
}

TLocalHttpsServer::~TLocalHttpsServer()
{
    QAbstractHttpServer *Server = FServer;
    // Deletion needs the thread's event loop, so it comes before quit().
    if (Server)
        QMetaObject::invokeMethod(
            FContext.get(), [Server] { delete Server; }, Qt::BlockingQueuedConnection);
    FThread.quit();
    FThread.wait();
    FContext.reset();
}

QString TLocalHttpsServer::Url(const QString &aPath) const
{
    // The port is filled in before aPath is appended, so a "%20" in the path is not taken for a
    // placeholder.
    return QStringLiteral("https://127.0.0.1:%1/").arg(FPort) + aPath;
}

void TLocalHttpsServer::SetHandler(THandler aHandler)
{
    QMutexLocker Locker(&FLock);
    FHandler = std::move(aHandler);
}

void TLocalHttpsServer::SetReply(const TCannedReply &aReply)
{
    SetHandler([aReply](const TRecordedRequest &) { return aReply; });
}

QList<TRecordedRequest> TLocalHttpsServer::Requests() const
{
    // The caller gets a copy it can walk through while the server records more.
    QMutexLocker Locker(&FLock);
    return FRequests;
}

TRecordedRequest TLocalHttpsServer::Last() const
{
    QMutexLocker Locker(&FLock);
    return FRequests.isEmpty() ? TRecordedRequest() : FRequests.last();
}

void TLocalHttpsServer::Clear()
{
    QMutexLocker Locker(&FLock);
    FRequests.clear();
}

TCannedReply TLocalHttpsServer::Handle(const TRecordedRequest &aRequest)
{
    QMutexLocker Locker(&FLock);
    // Recorded before the reply is chosen, so silent and dropped requests are listed too.
    FRequests.append(aRequest);
    if (!FHandler)
        return TCannedReply(204, QByteArray());
    // Called on a copy with the lock released: a handler that calls Requests() or SetReply() would
    // otherwise deadlock on FLock.
    THandler Handler = FHandler;
    Locker.unlock();
    return Handler(aRequest);
}
