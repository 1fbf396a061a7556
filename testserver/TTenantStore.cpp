/*
 * Keeps one SQLite file per tenant and one shared file, and hands out connections to them. Tenant,
 * CreateTenant and Shared all go through Connect, which keeps one named connection for each pair
 * of file and thread, because Qt allows a connection to be used only on the thread that made it.
 * FMutex guards the set of connection names and the list of shared initializers.
 */
#include "testserver/TTenantStore.h"

#include "testserver/EServiceFault.h"
#include "testserver/TDateCollation.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace {

const QString ClubsFolder = QStringLiteral("clubs");
const QString TenantSuffix = QStringLiteral(".sqlite");

void Exec(QSqlDatabase &aDb, const QString &aSql)
{
    QSqlQuery q(aDb);
    if (!q.exec(aSql))
        throw EServiceFault(500, QStringLiteral("DatabaseError"), q.lastError().text());
}

} // namespace

TTenantStore::TTenantStore(const QString &aDataFolder)
    : FDataFolder(QDir(aDataFolder).absolutePath())
    , FPrefix(QStringLiteral("testserver-%1-").arg(quintptr(this), 0, 16))
{
    // SQLite creates a missing file but not a missing folder, so this must come before the first
    // Connect.
    QDir().mkpath(QDir(FDataFolder).filePath(ClubsFolder));
}

TTenantStore::~TTenantStore()
{
    QMutexLocker lock(&FMutex);
    // Qt's list of connections is global to the process, so these entries would outlive the store.
    // FPrefix holds this object's address, which keeps the names of two live stores apart.
    for (const QString &name : std::as_const(FConnections))
        QSqlDatabase::removeDatabase(name);
}

bool TTenantStore::IsValidName(const QString &aTenant)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9_.-]{0,63}$"));
    // The name becomes part of a file path, so slashes, a leading dot and ".." are refused:
    // "club.a" passes, ".club" and "club..a" do not.
    return plain.match(aTenant).hasMatch() && !aTenant.contains(QStringLiteral(".."));
}

void TTenantStore::SetTenantInitializer(TInitializer aInitializer)
{
    FTenantInitializer = std::move(aInitializer);
}

void TTenantStore::AddSharedInitializer(TInitializer aInitializer)
{
    QMutexLocker lock(&FMutex);
    FSharedInitializers.append(std::move(aInitializer));
    // The next Shared runs the whole list again, earlier initializers included, so each must cope
    // with a database it has already set up.
    FSharedReady = false;
}

QString TTenantStore::TenantFile(const QString &aTenant) const
{
    return QDir(FDataFolder).filePath(ClubsFolder + QLatin1Char('/') + aTenant + TenantSuffix);
}

bool TTenantStore::Exists(const QString &aTenant) const
{
    return IsValidName(aTenant) && QFile::exists(TenantFile(aTenant));
}

QStringList TTenantStore::Tenants() const
{
    QStringList out;
    const auto files = QDir(QDir(FDataFolder).filePath(ClubsFolder))
                           .entryList({QLatin1Char('*') + TenantSuffix}, QDir::Files, QDir::Name);
    for (const QString &f : files)
        out.append(f.chopped(TenantSuffix.size()));
    return out;
}

QSqlDatabase TTenantStore::Tenant(const QString &aTenant)
{
    if (!IsValidName(aTenant))
        throw EServiceFault(400, QStringLiteral("InvalidDatabaseName"),
                            QStringLiteral("The database name is not a plain name"));
    // Checked before Connect because SQLite would create an empty file for an unknown name on
    // opening it.
    if (!QFile::exists(TenantFile(aTenant)))
        throw EServiceFault(404, QStringLiteral("UnknownDatabase"),
                            QStringLiteral("Unknown database \"%1\"").arg(aTenant));
    return Connect(TenantFile(aTenant));
}

QSqlDatabase TTenantStore::CreateTenant(const QString &aTenant, bool aReplace)
{
    if (!IsValidName(aTenant))
        throw EServiceFault(400, QStringLiteral("InvalidDatabaseName"),
                            QStringLiteral("The database name is not a plain name"));
    const QString file = TenantFile(aTenant);
    if (QFile::exists(file)) {
        // An existing tenant comes back as it is, without a run of the initializer.
        if (!aReplace)
            return Connect(file);
        // The old connections are closed before their file goes. The "-wal" and "-shm" files go
        // with it, since they belong to the old database and must not meet the new one.
        Forget(file);
        for (const QString &extra : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(file + extra);
    }
    QSqlDatabase db = Connect(file);
    if (FTenantInitializer) {
        // One transaction around the initializer, so that none of its changes stay when it raises.
        db.transaction();
        try {
            FTenantInitializer(db);
        } catch (...) {
            db.rollback();
            throw;
        }
        db.commit();
    }
    return db;
}

QSqlDatabase TTenantStore::Shared()
{
    // Connect takes FMutex itself, so it is called before the lock below; with a plain QMutex the
    // thread would otherwise wait for itself.
    QSqlDatabase db = Connect(QDir(FDataFolder).filePath(QStringLiteral("server.sqlite")));
    QMutexLocker lock(&FMutex);
    if (!FSharedReady) {
        for (const auto &init : std::as_const(FSharedInitializers))
            init(db);
        // Set only after the whole list has run: if an initializer raises, the next call starts
        // again from the first.
        FSharedReady = true;
    }
    return db;
}

QSqlDatabase TTenantStore::Connect(const QString &aFile)
{
    const QString name =
        FPrefix + aFile + QLatin1Char('@') + QString::number(quintptr(QThread::currentThread()), 16);
    {
        QMutexLocker lock(&FMutex);
        if (FConnections.contains(name))
            return QSqlDatabase::database(name);
        // The name contains this thread's address, so no other running thread can claim it between
        // the end of the lock and addDatabase.
        FConnections.insert(name);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(aFile);
    // A statement that meets another connection's lock waits up to 10000 ms before it fails as
    // busy.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open())
        throw EServiceFault(500, QStringLiteral("DatabaseError"), db.lastError().text());
    TDateCollation::Register(db);
    Exec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
    // WAL with NORMAL sync cannot corrupt a database; a power cut may only lose the last
    // moments, which a local test and demo server can afford.
    Exec(db, QStringLiteral("PRAGMA synchronous=NORMAL"));
    return db;
}

void TTenantStore::Forget(const QString &aFile)
{
    QMutexLocker lock(&FMutex);
    // The thread part is left out, so the connections of all threads to this file match. The "@"
    // ends the path, which keeps out a file whose path merely begins the same way.
    const QString start = FPrefix + aFile + QLatin1Char('@');
    for (auto it = FConnections.begin(); it != FConnections.end();) {
        if (it->startsWith(start)) {
            // Closes the connection, whichever thread made it; the callers replace a
            // tenant only while no request is using it.
            QSqlDatabase::removeDatabase(*it);
            it = FConnections.erase(it);
        } else {
            ++it;
        }
    }
}
