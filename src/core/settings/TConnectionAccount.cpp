/*
 * Supplies the connection user name and reads the password from the deployment values at each
 * call, raising when it is empty so that no login goes out without one.
 */
#include "core/settings/TConnectionAccount.h"

#include "platform/Exception.h"
#include "platform/ini/TDeployment.h"

using namespace Qt::StringLiterals;

const QString TConnectionAccount::User = u"ockb_ybzbazm"_s;

QString TConnectionAccount::Password(const QString &aServer)
{
    const QString Password = TDeployment::Values().ConnectionPassword;
    if (Password.isEmpty())
        throw Exception(u"La configuration du déploiement ne donne aucun mot de passe de connexion : "
                        u"impossible de se connecter au %1."_s.arg(aServer));
    return Password;
}
