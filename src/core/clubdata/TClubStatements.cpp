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
        // A fund raising's new name ({q} new, {q} previous), carried into every table naming it.
        {u"FRNameChangeApplyToOtherTable"_s, u"DrawLotsPrizes"_s,
         u"UPDATE DrawLotsPrizes SET FundRaisingName = {q} WHERE FundRaisingName = {q}"_s},
        {u"FRNameChangeApplyToOtherTable"_s, u"FundRaisingName"_s,
         u"UPDATE Billets SET FundRaisingName = {q} WHERE FundRaisingName = {q}"_s},
        {u"FRNameChangeApplyToOtherTable"_s, u"DistributionList"_s,
         u"UPDATE DistributionList SET FundRaisingName = {q} WHERE FundRaisingName = {q}"_s},
        {u"FRNameChangeApplyToOtherTable"_s, u"StubReception"_s,
         u"UPDATE StubReception SET FundRaisingName = {q} WHERE FundRaisingName = {q}"_s},
        {u"FRNameChangeApplyToOtherTable"_s, u"PaymentReception"_s,
         u"UPDATE PaymentReception SET FundRaisingName = {q} WHERE FundRaisingName = {q}"_s},
        {u"FRNameChangeApplyToOtherTable"_s, u"Deposit"_s,
         u"UPDATE Deposit SET FundRaisingName = {q} WHERE FundRaisingName = {q}"_s},
        {u"FRNameChangeApplyToOtherTable"_s, u"Turnvista"_s,
         u"UPDATE Turnvista SET FundRaisingName = {q} WHERE FundRaisingName = {q}"_s},
        {u"FRNameChangeApplyToOtherTable"_s, u"InvalidEntry"_s,
         u"UPDATE InvalidEntry SET FundRaisingName = {q} WHERE FundRaisingName = {q}"_s},
        // A club season's new name ({q} new, {q} previous).
        {u"CYNameChangeApplyToOtherTable"_s, u"Calendar"_s,
         u"UPDATE Calendar SET ClubSeason = {q} WHERE ClubSeason = {q}"_s},
        {u"CYNameChangeApplyToOtherTable"_s, u"Comities"_s,
         u"UPDATE Comities SET ClubSeasonName = {q} WHERE ClubSeasonName = {q}"_s},
        {u"CYNameChangeApplyToOtherTable"_s, u"Donation"_s,
         u"UPDATE Donation SET ClubSeason = {q} WHERE ClubSeason = {q}"_s},
        {u"CYNameChangeApplyToOtherTable"_s, u"Sponsorship"_s,
         u"UPDATE Sponsorship SET ClubSeason = {q} WHERE ClubSeason = {q}"_s},
        {u"CYNameChangeApplyToOtherTable"_s, u"VolunteersActions"_s,
         u"UPDATE VolunteersActions SET ClubSeason = {q} WHERE ClubSeason = {q}"_s},
        // A fund raising's new ticket prices, on every one of its tickets, sold or not.
        {u"FRPriceChangeApplyToOtherTable"_s, u"Billets"_s,
         u"UPDATE Billets SET PrixAvecTx = {p}, PrixSansTx = {p} WHERE FundRaisingName = {q}"_s},
        {u"ResetAllEntry"_s, u"BILLETS"_s,
         u"UPDATE Billets SET DoorID = null, DoorTime = null WHERE FundRaisingName = {q}"_s},
        {u"ResetAllEntry"_s, u"BILLETS"_s, u"DELETE FROM InvalidEntry WHERE FundRaisingName = {q}"_s},
        {u"ResetTirage"_s, u"DrawLotsPrizes"_s,
         u"UPDATE DrawLotsPrizes SET WinnerBilletID = null WHERE FundRaisingName = {q}"_s},
        {u"ResetStatistique"_s, u"Turnvista"_s, u"DELETE FROM Turnvista WHERE FundRaisingName = {q}"_s},
        // Committees: the members of a deleted committee.
        {u"DeleteComitiesALLMember"_s, u"ComitiesMembers"_s,
         u"DELETE FROM ComitiesMembers WHERE ComitiesID = {n}"_s},
        // Members and roles, prospects, ticket distribution: a member's prospects lose the
        // action flags the caller does not keep ({s} the assignments, built from fixed texts).
        {u"InitProspectAction"_s, u"PROSPECT"_s, u"UPDATE Prospect SET{s} WHERE MemberID = {n}"_s},
        // Attendance: an activity's sheet is cleared before its new rows are sent.
        {u"AddAttendanceSheetList"_s, u"AttendanceSheetList"_s,
         u"DELETE FROM AttendanceSheetList WHERE PLCalID = {n}"_s},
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
        throw std::logic_error(QString(u"Aucune instruction pour l'opération "_s + aOperation).toStdString());
    return statements;
}
