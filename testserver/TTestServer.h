#pragma once

#include "testserver/TFaultInjector.h"
#include "testserver/TOperationRegistry.h"
#include "testserver/TRequestLog.h"
#include "testserver/TTenantStore.h"
#include "testserver/TTokenStore.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QPointer>
#include <QString>
#include <atomic>

struct TServerRequest;
class TServiceCall;
class QTcpSocket;

struct TTestServerConfig
{
    QString DataFolder;         // SQLite files live here
    QString CertFolder;         // ca.pem, server.pem, server.key
    quint16 Port = 0;           // 0 = any free port
    QString ConnectionPassword; // the connection account's password (deployment setting)
    QString ServerName = QStringLiteral("Brenmoor local club server");
};

// The local HTTPS server: TLS on 127.0.0.1, a routing table of operations, the request
// log, fault injection, tokens and the SQLite databases. It knows no club operation
// itself: RegisterClubServer() (and the management side's own registration) fill it.
// Lives on one thread; its log, faults, tokens and databases may be used from any thread.
class TTestServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    explicit TTestServer(const TTestServerConfig &aConfig, QObject *aParent = nullptr);
    ~TTestServer() override;

    // Loads the certificate and listens on 127.0.0.1; returns the port. Raises Exception.
    quint16 Start();
    quint16 Port() const { return FPort; }
    QString BaseAddress() const;
    QString CAFile() const;
    const TTestServerConfig &Config() const { return FConfig; }

    TOperationRegistry &Operations() { return FOperations; }
    TRequestLog &Log() { return FLog; }
    TFaultInjector &Faults() { return FFaults; }
    TTokenStore &Tokens() { return FTokens; }
    TTenantStore &Tenants() { return FTenants; }

    // > 0: a kept-alive connection is closed once it has been idle that long after an answer,
    // as web servers do. The close reaches the client aCrossingMs later, as across a network:
    // a request that leaves meanwhile crosses it and is lost unread. 0 (default): kept.
    // May be set from any thread.
    void SetIdleCloseMs(int aMs, int aCrossingMs = 50)
    {
        FIdleCloseMs = aMs;
        FCloseCrossingMs = aCrossingMs;
    }

protected:
    bool handleRequest(const QHttpServerRequest &aRequest, QTcpSocket *aSocket) override;
    void missingHandler(const QHttpServerRequest &aRequest, QTcpSocket *aSocket) override;

private:
    void Answer(const TServerRequest &aRequest, QPointer<QTcpSocket> aSocket, bool aFaultsDone);
    TServerReply Dispatch(const TServerRequest &aRequest, const TOperationRegistry::TMatch &aMatch,
                          TLoggedRequest &aLog);
    void CheckAccess(const TOperation &aOperation, TServiceCall &aCall);
    // The idle close of a connection: stopped while a request is handled, started after
    // its answer.
    void StopIdleClose(QTcpSocket &aSocket);
    void StartIdleClose(QTcpSocket &aSocket);

    TTestServerConfig FConfig;
    quint16 FPort = 0;
    TOperationRegistry FOperations;
    TRequestLog FLog;
    TFaultInjector FFaults;
    TTokenStore FTokens;
    TTenantStore FTenants;
    std::atomic<int> FIdleCloseMs = 0;
    std::atomic<int> FCloseCrossingMs = 0;
};
