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
