#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class TTestServer;

// Named data sets a server can be filled with ("--seed demo"). Each seed makes its own
// databases (a club seed replaces the tenant it is given). The management side adds its
// seeds here too.
class TSeedRegistry
{
public:
    using TSeed = std::function<void(TTestServer &aServer, const QString &aTenant)>;

    static void Add(const QString &aName, TSeed aSeed);
    static bool Contains(const QString &aName);
    static QStringList Names();
    // Raises Exception for an unknown seed.
    static void Run(const QString &aName, TTestServer &aServer, const QString &aTenant);

private:
    static QMap<QString, TSeed> &Seeds();
};
