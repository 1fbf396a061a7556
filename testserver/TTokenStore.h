#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <optional>

// Who a bearer token was given to.
struct TTokenHolder
{
    QString User;
    QString Tenant; // the tenant a user logged in on; empty for the connection account
    bool ConnectionAccount = false;
};

// Opaque random bearer tokens. The server keeps them in memory only: a restart
// logs everybody out, as the programs expect of a real server.
class TTokenStore
{
public:
    QString Issue(const TTokenHolder &aHolder);
    std::optional<TTokenHolder> Find(const QString &aToken) const;
    void RevokeAll();

private:
    mutable QMutex FMutex;
    QHash<QString, TTokenHolder> FTokens;
};
