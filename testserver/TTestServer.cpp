/*
 * Turns each HTTPS request into a reply and an entry in the request log. handleRequest() hands a
 * parsed copy of the request to Answer(), which looks up the operation, draws an injected fault
 * for it if there is one, and either plays that fault or lets Dispatch() run the handler.
 * Dispatch() turns what a handler throws into an error reply, so Answer() has a status to log and
 * a body to write. Requests held back by a fault re-enter Answer() from a timer, and only while
 * the fault generation is unchanged. Start() has to succeed before requests can arrive.
 */
#include "testserver/TTestServer.h"

#include "testserver/EServiceFault.h"
#include "testserver/TServerRequest.h"
#include "testserver/TServiceCall.h"

#include <QDir>
#include <QFile>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpSocket>
#include <QTimer>

namespace {

QByteArray ReadFile(const QString &aPath)
{
    QFile f(aPath);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read %1").arg(aPath));
    return f.readAll();
}

// An unmatched path gives an empty name, which Answer() takes as the sign to draw no fault.
QString OperationName(const TOperationRegistry::TMatch &aMatch)
{
    return aMatch.Operation ? aMatch.Operation->Name : QString();
}

// The map holds one value per key, so for "a=1&a=2" the later item replaces the earlier one and a
// is "2".
QVariantMap QueryParameters(const TServerRequest &aRequest)
{
    QVariantMap out;
    for (const auto &item : aRequest.Query.queryItems(QUrl::FullyDecoded))
        out.insert(item.first, item.second);
    return out;
}

// A blank body counts as a call without parameters. An array or a bare value is refused like
// broken JSON, since parameters are looked up by name.
QVariantMap JsonParameters(const TServerRequest &aRequest)
{
    if (aRequest.Body.trimmed().isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(aRequest.Body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw EServiceFault(400, QStringLiteral("InvalidBody"),
                            QStringLiteral("The body is not a JSON object"));
    return doc.object().toVariantMap();
}

} // namespace

TTestServer::TTestServer(const TTestServerConfig &aConfig, QObject *aParent)
    : QAbstractHttpServer(aParent)
    , FConfig(aConfig)
    , FTenants(aConfig.DataFolder)
{
}

TTestServer::~TTestServer() = default;

quint16 TTestServer::Start()
{
    const QDir certs(FConfig.CertFolder);
    const QSslCertificate cert(ReadFile(certs.filePath(QStringLiteral("server.pem"))), QSsl::Pem);
    // Read as an RSA key in PEM form; a key that does not parse that way is null and ends in the
    // exception below.
    const QSslKey key(ReadFile(certs.filePath(QStringLiteral("server.key"))), QSsl::Rsa, QSsl::Pem);
    if (cert.isNull() || key.isNull())
        throw Exception(
            QStringLiteral("The server certificate or key in %1 is not readable").arg(FConfig.CertFolder));
    // Has to come before listen(), which chooses between a TLS and a plain server by what was set
    // up here.
    sslSetup(cert, key);
    // With a configured port of 0 the system picks a free one, so the result is kept and not
    // FConfig.Port. A result of 0 means that listening failed.
    FPort = listen(QHostAddress::LocalHost, FConfig.Port);
    if (FPort == 0)
        throw Exception(QStringLiteral("Cannot listen on 127.0.0.1 port %1").arg(FConfig.Port));
    return FPort;
}

QString TTestServer::BaseAddress() const
{
    return QStringLiteral("https://127.0.0.1:%1/").arg(FPort);
}

QString TTestServer::CAFile() const
{
    return QDir(FConfig.CertFolder).absoluteFilePath(QStringLiteral("ca.pem"));
}

// Returning true tells the base class that the request was taken. A path without an operation
// therefore gets its 404 from Dispatch() and is logged like other requests.
bool TTestServer::handleRequest(const QHttpServerRequest &aRequest, QTcpSocket *aSocket)
{
    // A timer left running could close the connection while a Delay fault still holds the answer
    // back.
    StopIdleClose(*aSocket);
    // This connection was being closed when the request came: it crossed the close and is
    // never read.
    if (aSocket->property("closing").toBool()) {
        aSocket->abort();
        return true;
    }
    Answer(TServerRequest::FromHttp(aRequest), aSocket, false);
    return true;
}

void TTestServer::missingHandler(const QHttpServerRequest &, QTcpSocket *aSocket)
{
    aSocket->write(
        TServerReply::Error(404, QStringLiteral("NotFound"), QStringLiteral("No such route")).ToHttp());
}

// aFaultsDone is true on the second pass, from a timer, and keeps the same request from drawing
// another fault. aSocket turns null when the socket is destroyed; with a null socket the request
// still runs and is logged, but nothing is written.
void TTestServer::Answer(const TServerRequest &aRequest, QPointer<QTcpSocket> aSocket, bool aFaultsDone)
{
    const auto match = FOperations.Find(aRequest.Segments);
    const QString operation = OperationName(match);
    std::optional<TFault> fault;
    if (!aFaultsDone && !operation.isEmpty())
        fault = FFaults.Take(operation);

    if (fault && fault->Kind == TFault::TKind::Delay) {
        // Answer later without holding up the other connections of this thread.
        // A test that cleared its faults in the meantime gets no late answer: the request
        // is dropped unprocessed, so it never lands in the next test's data.
        const quint64 generation = FFaults.Generation();
        QTimer::singleShot(fault->DelayMs, this, [this, aRequest, aSocket, generation] {
            if (FFaults.Generation() != generation)
                return;
            Answer(aRequest, aSocket, true);
        });
        return;
    }

    // Dispatch() adds the parameters. Each branch that finishes the request sets the status and
    // appends the entry; branches that only start a timer leave this to the second pass.
    TLoggedRequest log;
    log.Method = aRequest.Method;
    log.Path = aRequest.Path;
    log.Operation = operation;
    log.Headers = aRequest.Headers;

    TServerReply reply;
    // With a delay the page goes out now and the handler runs later without a socket. With status
    // 504 and a delay of 200 ms, the client gets 504 at once and the log gets the handler's own
    // status 200 ms later.
    if (fault && fault->Kind == TFault::TKind::Gateway && fault->DelayMs > 0) {
        // The proxy gave up waiting; the server goes on and carries the request out later.
        if (aSocket) {
            aSocket->write(TServerReply::Page(fault->Status).ToHttp());
            StartIdleClose(*aSocket);
        }
        const quint64 generation = FFaults.Generation();
        QTimer::singleShot(fault->DelayMs, this, [this, aRequest, generation] {
            if (FFaults.Generation() != generation)
                return;
            Answer(aRequest, nullptr, true);
        });
        return;
    }
    // The handler does not run, so the entry has a status but no parameters. A status from 300 to
    // 399 also gets the target "/moved": 302 does, 403 does not.
    if (fault && fault->Kind == TFault::TKind::Refuse) {
        log.Status = fault->Status;
        FLog.Append(log);
        if (aSocket) {
            const bool redirect = fault->Status >= 300 && fault->Status <= 399;
            aSocket->write(
                TServerReply::Page(fault->Status, redirect ? QByteArrayLiteral("/moved") : QByteArray())
                    .ToHttp());
            StartIdleClose(*aSocket);
        }
        return;
    }
    // Breaks the connection before the handler runs, so no data changes. AnswerLost below breaks
    // it afterwards.
    if (fault && fault->Kind == TFault::TKind::DropConnection) {
        log.Status = 0;
        FLog.Append(log);
        if (aSocket)
            aSocket->abort();
        return;
    }
    if (fault && fault->Kind == TFault::TKind::ServerError) {
        reply = TServerReply::Error(500, QStringLiteral("InjectedFault"),
                                    QStringLiteral("The server failed on purpose"));
    } else if (fault && fault->Kind == TFault::TKind::MalformedBody) {
        reply = TServerReply::Stream(QByteArrayLiteral("{\"value\": <not json"),
                                     QByteArrayLiteral("application/json; charset=utf-8"));
    } else {
        reply = Dispatch(aRequest, match, log);
    }
    // A gateway fault without delay: the handler has already run and its effect stays, only the
    // reply is replaced.
    if (fault && fault->Kind == TFault::TKind::Gateway)
        reply = TServerReply::Page(fault->Status);
    log.Status = reply.Status;
    // Appended before the write, so a client that has its answer already finds the request in the
    // log.
    FLog.Append(log);
    if (fault && fault->Kind == TFault::TKind::AnswerLost) {
        // The effect stays recorded, as when a connection breaks after the server's commit.
        if (aSocket)
            aSocket->abort();
        return;
    }
    // A client that gave up while a delayed call waited has closed its socket; the call
    // still took effect, as it would on a real server.
    if (aSocket) {
        aSocket->write(reply.ToHttp());
        StartIdleClose(*aSocket);
    }
}

// Stops only the first of the two steps in StartIdleClose(). Once "closing" is set, the pending
// abort still comes.
void TTestServer::StopIdleClose(QTcpSocket &aSocket)
{
    if (auto *timer = aSocket.findChild<QTimer *>(QStringLiteral("idleClose"), Qt::FindDirectChildrenOnly))
        timer->stop();
}

// Closes in two steps. With 200 ms idle and 50 ms crossing, the socket is marked at 200 and
// aborted at 250 after the answer: a request at 150 stops the timer, one at 220 meets the mark in
// handleRequest() and is dropped.
void TTestServer::StartIdleClose(QTcpSocket &aSocket)
{
    // Read once, because another thread may change the setting between the test and the start.
    const int idleMs = FIdleCloseMs;
    if (idleMs <= 0)
        return;
    auto *timer = aSocket.findChild<QTimer *>(QStringLiteral("idleClose"), Qt::FindDirectChildrenOnly);
    if (!timer) {
        // A child of the socket, so it is deleted with it. Later answers find it by name and reuse
        // it, which keeps the timeout connected just once.
        timer = new QTimer(&aSocket);
        timer->setObjectName(QStringLiteral("idleClose"));
        timer->setSingleShot(true);
        QTcpSocket *socket = &aSocket;
        connect(timer, &QTimer::timeout, socket, [this, socket] {
            socket->setProperty("closing", true);
            QTimer::singleShot(FCloseCrossingMs.load(), socket, [socket] { socket->abort(); });
        });
    }
    // Starting a running timer restarts it, so the idle time counts from the latest answer.
    timer->start(idleMs);
}

TServerReply TTestServer::Dispatch(const TServerRequest &aRequest, const TOperationRegistry::TMatch &aMatch,
                                   TLoggedRequest &aLog)
{
    if (!aMatch.Operation)
        return TServerReply::Error(404, QStringLiteral("NotFound"),
                                   QStringLiteral("No such operation: %1").arg(aRequest.Path));
    const TOperation &op = *aMatch.Operation;
    TServiceCall call(*this, aRequest, aLog);
    try {
        if (op.Interface.isEmpty()) {
            // An entity set: the handler reads the verb, the key and the body.
            call.SetParameters(QueryParameters(aRequest));
        } else {
            // StreamBody also expects POST but gets no parameters set here: its handler reads the
            // raw body itself.
            const QString verb =
                op.Style == TParameterStyle::Query ? QStringLiteral("GET") : QStringLiteral("POST");
            if (aRequest.Method != verb)
                throw EServiceFault(405, QStringLiteral("MethodNotAllowed"),
                                    QStringLiteral("%1 expects %2").arg(op.Name, verb));
            if (op.Style == TParameterStyle::Json)
                call.SetParameters(JsonParameters(aRequest));
            else if (op.Style == TParameterStyle::Query)
                call.SetParameters(QueryParameters(aRequest));
        }
        call.SetPathArguments(aMatch.PathArguments);
        if (aMatch.HasEntityKey)
            call.SetEntityKey(aMatch.EntityKey);
        // Copied before the access check, so a call refused with 401 is still logged with its
        // parameters. Path arguments are added by position as "path0", "path1" and so on.
        aLog.Parameters = call.Parameters();
        for (int i = 0; i < aMatch.PathArguments.size(); ++i)
            aLog.Parameters.insert(QStringLiteral("path%1").arg(i), aMatch.PathArguments[i]);
        CheckAccess(op, call);
        return op.Handler(call);
    } catch (const EServiceFault &e) {
        // A service fault keeps its own status and code. Another Exception counts as a bad
        // request, a plain std::exception as a server error.
        return TServerReply::Error(e.Status(), e.Code(), e.Message());
    } catch (const Exception &e) {
        return TServerReply::Error(400, QStringLiteral("RequestFailed"), e.Message());
    } catch (const std::exception &e) {
        return TServerReply::Error(500, QStringLiteral("ServerError"), QString::fromUtf8(e.what()));
    }
}

void TTestServer::CheckAccess(const TOperation &aOperation, TServiceCall &aCall)
{
    if (aOperation.Access != TAccess::TokenAndTenant)
        return;
    const QByteArray authorization = aCall.Request().Header("Authorization");
    const QByteArray bearer = QByteArrayLiteral("Bearer ");
    std::optional<TTokenHolder> holder;
    // The match is exact, case and space included: "Bearer abc" looks up "abc", while "bearer abc"
    // leaves the holder empty and gets the same 401 as an unknown token.
    if (authorization.startsWith(bearer))
        holder = FTokens.Find(QString::fromLatin1(authorization.mid(bearer.size()).trimmed()));
    if (!holder)
        throw EServiceFault(401, QStringLiteral("Unauthorized"), QStringLiteral("Authentication required"));
    const QString tenant = aCall.TenantName();
    // A user's token counts only for the tenant it was issued on; the connection account is not
    // bound to one.
    if (!holder->ConnectionAccount && holder->Tenant != tenant)
        throw EServiceFault(401, QStringLiteral("Unauthorized"),
                            QStringLiteral("The token does not belong to this database"));
    aCall.Tenant(); // raises for an invalid or unknown tenant
    aCall.SetHolder(holder);
}
