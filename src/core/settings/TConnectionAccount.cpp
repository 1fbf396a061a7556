#include "core/settings/TConnectionAccount.h"

#include "platform/Exception.h"
#include "platform/ini/TDeployment.h"

using namespace Qt::StringLiterals;

const QString TConnectionAccount::User = u"ockb_ybzbazm"_s;

QString TConnectionAccount::Password(const QString &aServer)
{
    const QString Password = TDeployment::Values().ConnectionPassword;
    if (Password.isEmpty())
        throw Exception(u"The deployment configuration gives no connection password: the %1 cannot be "
                        u"logged in to."_s.arg(aServer));
    return Password;
}
