/*
 * Forwards each login operation by name to a service proxy and returns the reply's text, keeping
 * nothing itself. The contract is chosen at construction from the current build profile, so the
 * profile must be set first.
 */
#include "core/mngtserver/TLoginServiceMngt.h"

using namespace Qt::StringLiterals;

TLoginServiceMngt::TLoginServiceMngt(TRestClient &aClient)
    : FProxy(aClient, ILoginServiceMngt::Contract())
{
}

QString TLoginServiceMngt::Login(const QString &User, const QString &Password)
{
    return FProxy.InvokeText(u"Login"_s, {User, Password});
}

QString TLoginServiceMngt::LoginConsole(const QString &User, const QString &Password)
{
    return FProxy.InvokeText(u"LoginConsole"_s, {User, Password});
}

QString TLoginServiceMngt::AuthMngt(const QString &User, const QString &Password)
{
    return FProxy.InvokeText(u"AuthMngt"_s, {User, Password});
}

QString TLoginServiceMngt::Buche(const QString &ptext)
{
    return FProxy.InvokeText(u"Buche"_s, {ptext});
}
