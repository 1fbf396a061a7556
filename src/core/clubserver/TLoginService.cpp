/*
 * Each login operation goes to the server as a named call with its arguments in order, and the
 * text of the reply comes back to the caller unchanged.
 */
#include "core/clubserver/TLoginService.h"

using namespace Qt::StringLiterals;

TLoginService::TLoginService(TRestClient &aClient)
    : FProxy(aClient, ILoginService::Contract())
{
}

QString TLoginService::Login(const QString &User, const QString &Password)
{
    return FProxy.InvokeText(u"Login"_s, {User, Password});
}

QString TLoginService::Auth(const QString &User, const QString &Password)
{
    return FProxy.InvokeText(u"Auth"_s, {User, Password});
}

QString TLoginService::Buche(const QString &ptext)
{
    return FProxy.InvokeText(u"Buche"_s, {ptext});
}
