/*
 * Turns an HTTP status, a code and the server's text into an exception message, and classifies the
 * answer for callers. The server's text is kept apart from the shown message, because ByGateway
 * and Reason judge by that text and the code.
 */
#include "platform/rest/EServerError.h"

namespace {
QString Compose(int aStatus, const QString &aServerMessage)
{
    if (!aServerMessage.isEmpty())
        return aServerMessage;
    return QStringLiteral("Le serveur a répondu avec le statut HTTP %1.").arg(aStatus);
}
} // namespace

EServerError::EServerError(int aStatus, const QString &aCode, const QString &aServerMessage)
    : Exception(Compose(aStatus, aServerMessage))
    , FStatus(aStatus)
    , FCode(aCode)
    , FServerMessage(aServerMessage)
{
}

// Takes a finished message, so that FromServer can add its French opening while FServerMessage
// keeps the server's bare words.
EServerError::EServerError(int aStatus, const QString &aCode, const QString &aServerMessage,
                           const QString &aMessage)
    : Exception(aMessage)
    , FStatus(aStatus)
    , FCode(aCode)
    , FServerMessage(aServerMessage)
{
}

EServerError EServerError::FromServer(int aStatus, const QString &aCode, const QString &aServerMessage)
{
    // With no text to introduce, the public constructor falls back to the sentence with the
    // status.
    if (aServerMessage.isEmpty())
        return EServerError(aStatus, aCode, aServerMessage);
    const QString Opening = aStatus >= 500 ? QStringLiteral("Le serveur n'a pas pu exécuter la demande : ")
                                           : QStringLiteral("Le serveur a refusé la demande : ");
    return EServerError(aStatus, aCode, aServerMessage, Opening + aServerMessage);
}

bool EServerError::Final() const
{
    if (FStatus >= 300 && FStatus <= 399)
        return true;
    return FStatus >= 400 && FStatus <= 499 && FStatus != 401 && FStatus != 408 && FStatus != 429;
}

bool EServerError::ByGateway() const
{
    return FServerMessage.isEmpty() || FCode == QLatin1String("Redirect") ||
           FCode == QLatin1String("Gateway");
}

QString EServerError::Reason() const
{
    // Tested before ByGateway(), which is also true for this code and would lose the word
    // "redirection".
    if (FCode == QLatin1String("Redirect"))
        return QStringLiteral("redirection, statut HTTP %1").arg(FStatus);
    if (ByGateway())
        return QStringLiteral("statut HTTP %1").arg(FStatus);
    QString reason = FServerMessage.trimmed();
    // Trimmed first, so that a trailing space cannot hide the stop: "Accès refusé. " gives "Accès
    // refusé".
    if (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason;
}
