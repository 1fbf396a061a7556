#include "core/clubdata/TClubStatements.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

const QList<TClubStatementDef> &TClubStatements::All()
{
    static const QList<TClubStatementDef> all{
        // A member's new name, carried into every table that names the seller.
        {u"ApplyUpdateMembers"_s, u"MEMBERS"_s, u"UPDATE Billets SET Vendeur={q} WHERE MemberID= {n}"_s},
        {u"ApplyUpdateMembers"_s, u"MEMBERS"_s,
         u"UPDATE DistributionList SET Vendeur={q} WHERE MemberID= {n}"_s},
        {u"ApplyUpdateMembers"_s, u"MEMBERS"_s,
         u"UPDATE StubReception SET Vendeur={q} WHERE MemberID= {n}"_s},
        {u"ApplyUpdateMembers"_s, u"MEMBERS"_s,
         u"UPDATE PaymentReception SET Vendeur={q} WHERE MemberID= {n}"_s},
        {u"ResetAllEntry"_s, u"BILLETS"_s,
         u"UPDATE Billets SET DoorID = null, DoorTime = null WHERE FundRaisingName = {q}"_s},
        {u"ResetAllEntry"_s, u"BILLETS"_s, u"DELETE FROM InvalidEntry WHERE FundRaisingName = {q}"_s},
        {u"ResetTirage"_s, u"DrawLotsPrizes"_s,
         u"UPDATE DrawLotsPrizes SET WinnerBilletID = null WHERE FundRaisingName = {q}"_s},
        {u"ResetStatistique"_s, u"Turnvista"_s, u"DELETE FROM Turnvista WHERE FundRaisingName = {q}"_s},
    };
    return all;
}

QList<TClubStatementDef> TClubStatements::Of(const QString &aOperation)
{
    QList<TClubStatementDef> statements;
    for (const TClubStatementDef &def : All()) {
        if (def.Operation == aOperation)
            statements.append(def);
    }
    if (statements.isEmpty())
        throw std::logic_error(QString(u"No statement for "_s + aOperation).toStdString());
    return statements;
}
