#pragma once

#include "tests/support/TLocalClubServer.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class TCohortdesk;
class TMemTable;
class TRequestLog;
class TScriptedPrompts;
class TZIDovaro;

// The club data module of the tests against the local club server: the server with the
// demo club in the tenant "demo", and for each test the demo club seeded again, no fault,
// scripted prompts, a data folder of its own, a club client logged in as ZIDovaro and a
// fresh module as Cohortdesk, with the request log cleared.
class TClubDataStation
{
public:
    TClubDataStation();
    ~TClubDataStation();
    TClubDataStation(const TClubDataStation &) = delete;
    TClubDataStation &operator=(const TClubDataStation &) = delete;

    // Once per test suite: the full build and the server.
    void Start();
    // Before and after each test.
    void Begin();
    void End();

    TLocalClubServer &Server() { return FServer; }
    TCohortdesk &Module() { return *FModule; }
    TScriptedPrompts &Prompts() { return *FPrompts; }
    QString CacheFolder() const { return FDataFolder->path(); }
    QStringList CacheFiles() const;
    // The module's tables that are open, by name.
    QStringList OpenTables() const;

    // The values of one field, row after row.
    static QStringList Column(TMemTable &aTable, const QString &aField);
    // The statements the server ran, each as "table | SQL".
    static QStringList StatementsSent(const TRequestLog &aLog);
    // What reached the server, in order: "GetFDDataset <table> | <SQL>", "ExecuteQry <table> |
    // <SQL>" and "ApplyFDDatasetDelta <apply name>", followed by " | " and the change set's
    // row states when bRowStates.
    static QStringList Requests(const TRequestLog &aLog, bool bRowStates = false);

private:
    TLocalClubServer FServer;
    TScriptedPrompts *FPrompts = nullptr;
    std::unique_ptr<QTemporaryDir> FDataFolder;
    std::unique_ptr<TZIDovaro> FClient;
    std::unique_ptr<TCohortdesk> FModule;
};
