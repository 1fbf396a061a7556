/*
 * Holds a service's operations and filters them by build: Operations and Find skip the
 * full-build-only ones when FFullBuild is false, while Declared still lists them.
 */
#include "platform/rest/TServiceContract.h"

TServiceContract::TServiceContract(const QString &aInterfaceName, const QString &aModel,
                                   const QList<TServiceOperation> &aDeclared, bool bFullBuild)
    : FInterfaceName(aInterfaceName)
    , FModel(aModel)
    , FDeclared(aDeclared)
    , FFullBuild(bFullBuild)
{
}

QString TServiceContract::RouteName() const
{
    // At most one leading letter goes: "IOrders" gives "Orders".
    if (FInterfaceName.startsWith(QLatin1Char('I')))
        return FInterfaceName.mid(1);
    return FInterfaceName;
}

QList<TServiceOperation> TServiceContract::Operations() const
{
    QList<TServiceOperation> Result;
    for (const TServiceOperation &Operation : FDeclared) {
        if (FFullBuild || !Operation.FullBuildOnly)
            Result.append(Operation);
    }
    return Result;
}

const TServiceOperation *TServiceContract::Find(const QString &aName) const
{
    for (const TServiceOperation &Operation : FDeclared) {
        // The first match decides, even when the build hides it. The pointer refers into
        // FDeclared, so it must not outlive the contract.
        if (Operation.Name == aName)
            return (FFullBuild || !Operation.FullBuildOnly) ? &Operation : nullptr;
    }
    return nullptr;
}
