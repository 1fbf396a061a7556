/*
 * Keeps a process-wide map from seed names to the functions that fill a server, with two club
 * seeds built in. Run looks a name up and calls its function with the server and the tenant.
 */
#include "testserver/TSeedRegistry.h"

#include "platform/Exception.h"
#include "testserver/TDemoClub.h"

QMap<QString, TSeedRegistry::TSeed> &TSeedRegistry::Seeds()
{
    // Built on the first call, so Add works even from a static initializer in another source file.
    static QMap<QString, TSeed> seeds{{QStringLiteral("demo"), TDemoClub::Seed},
                                      {QStringLiteral("empty"), TDemoClub::SeedEmpty}};
    return seeds;
}

void TSeedRegistry::Add(const QString &aName, TSeed aSeed)
{
    Seeds().insert(aName, std::move(aSeed));
}

bool TSeedRegistry::Contains(const QString &aName)
{
    return Seeds().contains(aName);
}

QStringList TSeedRegistry::Names()
{
    return Seeds().keys();
}

void TSeedRegistry::Run(const QString &aName, TTestServer &aServer, const QString &aTenant)
{
    const auto it = Seeds().constFind(aName);
    if (it == Seeds().cend())
        throw Exception(
            QStringLiteral("Unknown seed \"%1\" (known: %2)").arg(aName, Names().join(QStringLiteral(", "))));
    (*it)(aServer, aTenant);
}
