/*
 * Builds the French clause for a lost answer from the way it was lost, adding the gateway's status
 * and the server's message where they apply.
 */
#include "platform/rest/EAnswerLost.h"

QString EAnswerLost::How(bool bAtStart) const
{
    QString Clause;
    switch (FWay) {
    case TWay::TimedOut:
        Clause = QStringLiteral("le serveur n'a pas répondu à temps");
        break;
    case TWay::Gateway:
        Clause = FGatewayStatus == 504
                     ? QStringLiteral("le serveur n'a pas répondu à temps à sa passerelle (statut HTTP 504)")
                     : QStringLiteral("le serveur ne peut pas être joint par sa passerelle (statut HTTP %1)")
                           .arg(FGatewayStatus);
        break;
    case TWay::ConnectionBroke:
        Clause = QStringLiteral("la réponse du serveur a été perdue");
        break;
    }
    if (!FServerMessage.isEmpty())
        Clause += QStringLiteral(" (le serveur : « %1 »)").arg(FServerMessage);
    // Each TWay value has set Clause by now, so index 0 exists; "le serveur" becomes "Le serveur".
    if (bAtStart)
        Clause[0] = Clause.at(0).toUpper();
    return Clause;
}
