#pragma once

#include <QString>

class TServiceCall;
class TTestServer;

// Logins of the club server: the connection account (user "ockb_ybzbazm" with the
// deployment's connection password) on any tenant, and club members by NomComplet and
// the MD5 hash of their password on their own tenant. Both answer an opaque token.
class TClubLogin
{
public:
    static const QString ConnectionUser;

    // "/auth": ILoginService.Auth and Login; "/apimt": IziDovaroService.Login.
    static void Register(TTestServer &aServer);

    // The hash the club stores for a password (32 lower-case hexadecimal digits).
    static QString PasswordHash(const QString &aPassword);

private:
    static QString Authenticate(TServiceCall &aCall, const QString &aUser, const QString &aPassword);
};
