/*
 * Checks a user name and password and answers with a token issued by the server. Register puts one
 * shared handler on three operations, and each call ends in Authenticate. That tries the fixed
 * connection account first, against the configured password, and otherwise compares MD5 hashes
 * with the member's row in the tenant's database. Refusals share one 401, so the answer does not
 * tell which part was wrong.
 */
#include "testserver/TClubLogin.h"

#include "platform/crypto/TTextDigest.h"
#include "testserver/EServiceFault.h"
#include "testserver/TServiceCall.h"
#include "testserver/TSql.h"
#include "testserver/TTestServer.h"

const QString TClubLogin::ConnectionUser = QStringLiteral("ockb_ybzbazm");

namespace {

// Compares without stopping at the first difference, so answer times say nothing of
// how much of a password was right.
bool SameSecret(const QString &a, const QString &b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    // The sizes must count by themselves because bytes past the shorter text are read as 0:
    // without this, "ab" would equal "ab" followed by a zero character.
    unsigned diff = unsigned(x.size() ^ y.size());
    for (qsizetype i = 0; i < qMax(x.size(), y.size()); ++i)
        diff |= unsigned(quint8(i < x.size() ? x[i] : 0) ^ quint8(i < y.size() ? y[i] : 0));
    return diff == 0;
}

EServiceFault Refused()
{
    return EServiceFault(401, QStringLiteral("InvalidCredentials"),
                         QStringLiteral("Invalid user name or password"));
}

} // namespace

QString TClubLogin::PasswordHash(const QString &aPassword)
{
    return TTextDigest::MD5Hex(aPassword);
}

QString TClubLogin::Authenticate(TServiceCall &aCall, const QString &aUser, const QString &aPassword)
{
    TTestServer &server = aCall.Server();
    if (aUser == ConnectionUser) {
        const QString expected = server.Config().ConnectionPassword;
        // With no password configured the account is closed; the comparison alone would accept an
        // empty password.
        if (expected.isEmpty() || !SameSecret(aPassword, expected))
            throw Refused();
        return server.Tokens().Issue({aUser, QString(), true});
    }
    const QString tenant = aCall.TenantName();
    const QVariant stored = TSql::Scalar(
        aCall.Tenant(), QStringLiteral("SELECT Password FROM Members WHERE NomComplet = ?"), {aUser});
    // The stored hash is lowered first because PasswordHash gives lower-case digits and the
    // comparison is exact.
    if (stored.isNull() || !SameSecret(stored.toString().toLower(), PasswordHash(aPassword)))
        throw Refused();
    return server.Tokens().Issue({aUser, tenant, false});
}

void TClubLogin::Register(TTestServer &aServer)
{
    const auto login = [](TServiceCall &aCall) {
        return TServerReply::Value(
            Authenticate(aCall, aCall.Text(QStringLiteral("User")), aCall.Text(QStringLiteral("Password"))));
    };
    const QString auth = QStringLiteral("vrk/auth");
    const QString service = QStringLiteral("LoginService");
    aServer.Operations().Add(
        {auth, service, QStringLiteral("Auth"), TAccess::Tenant, TParameterStyle::Json, login});
    aServer.Operations().Add(
        {auth, service, QStringLiteral("Login"), TAccess::Tenant, TParameterStyle::Json, login});
    aServer.Operations().Add({QStringLiteral("vrk/apimt"), QStringLiteral("ziDovaroService"),
                              QStringLiteral("Login"), TAccess::TokenAndTenant, TParameterStyle::Json,
                              login});
}
