#pragma once

#include <QMutex>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <functional>

// The SQLite databases of the server's data folder: one file per tenant under "clubs/",
// named by the tenant ("database-name" header), and one server-wide file for what belongs
// to no tenant (released versions, the management directory).
// QSqlDatabase connections may only be used on the thread that made them, so each thread
// gets its own connection to each file, made on first use.
class TTenantStore
{
public:
    using TInitializer = std::function<void(QSqlDatabase &aDatabase)>;

    explicit TTenantStore(const QString &aDataFolder);
    ~TTenantStore();
    TTenantStore(const TTenantStore &) = delete;
    TTenantStore &operator=(const TTenantStore &) = delete;

    // A tenant name must be a plain file name: letters, digits, "_", "-", "." (not first),
    // at most 64 characters. Anything else could reach outside the data folder.
    static bool IsValidName(const QString &aTenant);

    // Runs on every new tenant file to create its tables.
    void SetTenantInitializer(TInitializer aInitializer);
    // Runs on the server-wide file when it is first made.
    void AddSharedInitializer(TInitializer aInitializer);

    const QString &DataFolder() const { return FDataFolder; }
    QString TenantFile(const QString &aTenant) const;
    bool Exists(const QString &aTenant) const;
    QStringList Tenants() const;

    // This thread's connection to a known tenant; raises EServiceFault (400 invalid name,
    // 404 unknown tenant).
    QSqlDatabase Tenant(const QString &aTenant);
    // Makes a tenant with empty tables (aReplace: drop an existing one first) and returns
    // this thread's connection to it.
    QSqlDatabase CreateTenant(const QString &aTenant, bool aReplace);
    // This thread's connection to the server-wide database.
    QSqlDatabase Shared();

private:
    QSqlDatabase Connect(const QString &aFile);
    void Forget(const QString &aFile);

    QString FDataFolder;
    QString FPrefix;
    TInitializer FTenantInitializer;
    QList<TInitializer> FSharedInitializers;
    QMutex FMutex;
    QSet<QString> FConnections;
    bool FSharedReady = false;
};
