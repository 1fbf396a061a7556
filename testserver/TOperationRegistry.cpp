/*
 * Maps request paths to handlers through one hash, keyed by endpoint, interface and name in lower
 * case. Find tries a named operation first and falls back to an entity set, which is stored with
 * an empty interface. A match holds a pointer into the hash, so it must not be kept across a later
 * Add.
 */
#include "testserver/TOperationRegistry.h"

#include <QRegularExpression>

QString TOperationRegistry::Key(const QString &aEndpoint, const QString &aInterface, const QString &aName)
{
    return (aEndpoint + QLatin1Char('|') + aInterface + QLatin1Char('|') + aName).toLower();
}

void TOperationRegistry::Add(const TOperation &aOperation)
{
    // A second operation with the same key, letter case aside, replaces the first.
    FOperations.insert(Key(aOperation.Endpoint, aOperation.Interface, aOperation.Name), aOperation);
}

void TOperationRegistry::AddEntitySet(const QString &aEndpoint, const QString &aSetName, TAccess aAccess,
                                      THandler aHandler)
{
    TOperation op;
    op.Endpoint = aEndpoint;
    op.Name = aSetName;
    op.Access = aAccess;
    op.Handler = std::move(aHandler);
    Add(op);
}

TOperationRegistry::TMatch TOperationRegistry::Find(const QStringList &aSegments) const
{
    TMatch m;
    // Endpoints are two segments ("vrk/apimt", "vrkmngt/auth").
    if (aSegments.size() < 3)
        return m;
    const QString endpoint = aSegments[0] + QLatin1Char('/') + aSegments[1];
    // In "vrk/apimt/ziDovaroService/Op/5" the fourth segment names the operation and what follows,
    // here "5", becomes the path arguments.
    if (aSegments.size() >= 4) {
        const auto it = FOperations.constFind(Key(endpoint, aSegments[2], aSegments[3]));
        if (it != FOperations.cend()) {
            m.Operation = &*it;
            m.PathArguments = aSegments.mid(4);
            return m;
        }
    }
    {
        static const QRegularExpression set(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)(?:\\((.*)\\))?$"));
        const auto sm = set.match(aSegments[2]);
        if (!sm.hasMatch())
            return m;
        const auto it = FOperations.constFind(Key(endpoint, QString(), sm.captured(1)));
        if (it != FOperations.cend()) {
            m.Operation = &*it;
            // "Set(7)" gives the key "7", and "Set()" an empty key that still counts as one; for a
            // plain "Set" the group takes no part and its start is -1.
            m.HasEntityKey = sm.capturedStart(2) >= 0;
            m.EntityKey = sm.captured(2);
            m.PathArguments = aSegments.mid(3);
            // Only an addressed row has sub-paths (its blob columns).
            if (!m.HasEntityKey && !m.PathArguments.isEmpty())
                m = TMatch();
        }
    }
    return m;
}
