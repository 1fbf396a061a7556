#pragma once

#include "platform/rest/TServiceOperation.h"

#include <QList>
#include <QString>

// A service contract: an interface and its operations in declaration order. The
// contract is the wire agreement with the server; a build that leaves out the
// full-build-only operations keeps the others in the same order.
class TServiceContract
{
public:
    TServiceContract() = default;
    TServiceContract(const QString &aInterfaceName, const QString &aModel,
                     const QList<TServiceOperation> &aDeclared, bool bFullBuild);

    const QString &InterfaceName() const { return FInterfaceName; }
    // The route segment: the interface name without its leading "I".
    QString RouteName() const;
    const QString &Model() const { return FModel; }
    bool FullBuild() const { return FFullBuild; }

    // Every declared operation, whatever the build.
    const QList<TServiceOperation> &Declared() const { return FDeclared; }
    // The operations of this build, in declaration order.
    QList<TServiceOperation> Operations() const;
    // An operation of this build by exact name, or nullptr.
    const TServiceOperation *Find(const QString &aName) const;

private:
    QString FInterfaceName;
    QString FModel;
    QList<TServiceOperation> FDeclared;
    bool FFullBuild = true;
};
