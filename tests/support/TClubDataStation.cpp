/*
 * Gives each test a known starting state around one local club server, and turns the server's
 * request log into plain strings to compare. Start runs once; Begin and End then enclose each
 * test, and the accessors for module, prompts and data folder need a Begin before them. Begin
 * builds from the server outwards, to the client and then the module, and publishes the last two
 * through the globals ZIDovaro and Cohortdesk; End takes them down in the opposite order.
 */
#include "tests/support/TClubDataStation.h"

#include "core/clubdata/uCohortdesk.h"
#include "core/clubserver/uZIDovaroClient.h"
#include "core/settings/BuildProfile.h"
#include "core/settings/uINIOperation.h"
#include "platform/memtable/TMemTable.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/TScriptedPrompts.h"
#include "testserver/TDemoClub.h"
#include "testserver/TFaultInjector.h"
#include "testserver/TTestServer.h"
#include "testserver/TRequestLog.h"

#include <QDir>

using namespace Qt::StringLiterals;

TClubDataStation::TClubDataStation() = default;

// Defined here, where TCohortdesk and TZIDovaro are complete types: the header only declares them,
// and their unique_ptr members need the full type to delete.
TClubDataStation::~TClubDataStation() = default;

void TClubDataStation::Start()
{
    SetBuildProfile(TBuildProfile::Full);
    FServer.Start(u"demo"_s, u"demo"_s);
}

void TClubDataStation::Begin()
{
    // A test may have stopped the server; a new start can bring another port, which is why the
    // deployment values and the client's address are set further down.
    if (!FServer.IsRunning())
        FServer.Start(u"demo"_s, u"demo"_s);
    FServer.Seed(u"demo"_s, u"demo"_s);
    FServer.Faults().ClearAll();
    FServer.Server().SetIdleCloseMs(0);
    FServer.UseAsDeployment();
    auto prompts = std::make_unique<TScriptedPrompts>();
    // The plain pointer is taken before the move, as SetPrompts becomes the owner; the tests reach
    // the scripted prompts through it.
    FPrompts = prompts.get();
    SetPrompts(std::move(prompts));
    FDataFolder = std::make_unique<QTemporaryDir>();
    uINIOperation::DataFolder = FDataFolder->path() + u"/"_s;
    uINIOperation::CurrentFundRaising = TDemoClub::FundRaising;
    FClient = std::make_unique<TZIDovaro>();
    FClient->AssignBaseURL(FServer.BaseAddress());
    FClient->SetTenant_DBName(u"demo"_s);
    FClient->PreAuth();
    ZIDovaro = FClient.get();
    FModule = std::make_unique<TCohortdesk>();
    Cohortdesk = FModule.get();
    // Comes last, so that the requests of the login and of the module's creation do not show up in
    // what a test reads from the log.
    FServer.Log().Clear();
}

void TClubDataStation::End()
{
    // Each global is cleared before its object is destroyed, so it never points at a deleted one,
    // and the module goes before the client. The data folder stays until the next Begin replaces
    // it.
    Cohortdesk = nullptr;
    FModule.reset();
    ZIDovaro = nullptr;
    FClient.reset();
    SetPrompts(nullptr);
    FPrompts = nullptr;
    SetBuildProfile(TBuildProfile::Full);
    uINIOperation::ResetSettingsValues();
}

QStringList TClubDataStation::CacheFiles() const
{
    return QDir(CacheFolder()).entryList(QDir::Files);
}

QStringList TClubDataStation::OpenTables() const
{
    QStringList open;
    // Searches children at every depth, and needs the module, so it can be called only between
    // Begin and End.
    for (const TMemTable *table : FModule->findChildren<TMemTable *>()) {
        if (table->Active())
            open.append(table->objectName());
    }
    return open;
}

// Moves the table's own cursor and leaves it past the last row; an empty table gives an empty
// list.
QStringList TClubDataStation::Column(TMemTable &aTable, const QString &aField)
{
    QStringList values;
    for (aTable.First(); !aTable.Eof(); aTable.Next())
        values.append(aTable.FieldByName(aField)->AsString());
    return values;
}

QStringList TClubDataStation::StatementsSent(const TRequestLog &aLog)
{
    QStringList sent;
    for (const TLoggedRequest &request : aLog.Entries(u"ExecuteQry"_s))
        sent.append(request.Parameters.value(u"TableName"_s).toString() + u" | "_s +
                    request.Parameters.value(u"sqlQry"_s).toString());
    return sent;
}

QStringList TClubDataStation::Requests(const TRequestLog &aLog, bool bRowStates)
{
    QStringList sent;
    for (const TLoggedRequest &request : aLog.Entries()) {
        const QString table = request.Parameters.value(u"TableName"_s).toString();
        const QString sql = request.Parameters.value(u"sqlQry"_s).toString();
        // Operations other than these three are left out of the list, so a test does not have to
        // expect them.
        if (request.Operation == u"GetFDDataset"_s || request.Operation == u"ExecuteQry"_s) {
            sent.append(request.Operation + u' ' + table + u" | "_s + sql);
        } else if (request.Operation == u"ApplyFDDatasetDelta"_s) {
            // A change set is named by its ChangeSetTable, not by the TableName parameter. With
            // bRowStates and no rows the entry ends in the bare separator.
            QString apply = request.Operation + u' ' + request.ChangeSetTable;
            if (bRowStates) {
                QStringList states;
                for (const TLoggedChangeRow &row : request.ChangeRows)
                    states.append(row.RowState);
                apply += u" | "_s + states.join(u", "_s);
            }
            sent.append(apply);
        }
    }
    return sent;
}
