/*
 * Parses the reply's body afresh on each call; an empty body counts as a parse error and raises
 * the same EServerError.
 */
#include "platform/rest/TRestReply.h"

#include "platform/rest/EServerError.h"

QJsonDocument TRestReply::Json() const
{
    QJsonParseError Error;
    const QJsonDocument Document = QJsonDocument::fromJson(Body, &Error);
    if (Error.error != QJsonParseError::NoError)
        throw EServerError(Status, QStringLiteral("InvalidAnswer"),
                           QStringLiteral("La réponse du serveur est illisible."));
    return Document;
}
