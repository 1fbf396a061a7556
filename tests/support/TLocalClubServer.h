#pragma once

#include "platform/ini/TDeployment.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class QProcess;
class QThread;
class QObject;
class TTestServer;
class TRequestLog;
class TFaultInjector;

// The local club test server, started for a test: in this process on a thread of its
// own (the tests reach its request log, faults and databases), or as a child process
// (clubtestserver, stopped with SIGTERM). Each instance has its own data folder and a
// random connection password; Deployment() gives the values the programs' clients need
// to reach it (the test CA, that password).
class TLocalClubServer
{
public:
    enum class TMode
    {
        InProcess,
        ChildProcess
    };

    explicit TLocalClubServer(TMode aMode = TMode::InProcess);
    ~TLocalClubServer();
    TLocalClubServer(const TLocalClubServer &) = delete;
    TLocalClubServer &operator=(const TLocalClubServer &) = delete;

    // Starts the server, first filling aTenant with the named seed ("demo", "empty") when
    // one is given. Raises Exception when the server does not come up.
    void Start(const QString &aSeed = QString(), const QString &aTenant = QStringLiteral("demo"));
    void Stop();
    // Stops the server if it runs and starts it again on the same port with the same data
    // folder, as a real restart: the process or in-process server goes away with its tokens,
    // request log and faults; the club databases stay. Raises Exception when it was never
    // started or does not come up again.
    void Restart();
    bool IsRunning() const;

    quint16 Port() const { return FPort; }
    QString BaseAddress() const; // "https://127.0.0.1:<port>/"
    const QString &CAFile() const { return FCAFile; }
    QString DataFolder() const { return FData.path(); }
    const QString &ConnectionPassword() const { return FPassword; }

    // Deployment values for this server; UseAsDeployment() installs them in this process.
    TDeploymentValues Deployment() const;
    void UseAsDeployment() const;
    // The same, for a station that waits at most aRequestTimeoutMs for an answer.
    void UseAsDeployment(int aRequestTimeoutMs) const;

    // In-process mode only (raise Exception otherwise).
    TTestServer &Server() const;
    TRequestLog &Log() const;
    TFaultInjector &Faults() const;
    // Fills a tenant with a named seed while the server runs.
    void Seed(const QString &aSeed, const QString &aTenant) const;
    // This thread's connection to a tenant's database, to arrange or check rows directly.
    QSqlDatabase Database(const QString &aTenant) const;

private:
    // aPort 0 listens on any free port.
    void StartInProcess(const QString &aSeed, const QString &aTenant, quint16 aPort);
    void StartChild(const QString &aSeed, const QString &aTenant, quint16 aPort);

    TMode FMode;
    QTemporaryDir FData;
    QString FPassword;
    QString FCAFile;
    quint16 FPort = 0;
    std::unique_ptr<QThread> FThread;
    QObject *FContext = nullptr;    // lives on FThread
    TTestServer *FServer = nullptr; // lives on FThread
    std::unique_ptr<QProcess> FProcess;
};
