/*
 * Runs the Turnvista test station and uses direct SQL to rewrite which tickets of a fund raising
 * count as admitted.
 */
#include "TStatsStation.h"

using namespace Qt::StringLiterals;

TStatsStation::TStatsStation()
    : TProgramStation({u"Turnvista"_s, TBuildProfile::Lite})
{
}

void TStatsStation::Admit(const QString &aFundRaising, int aCount) const
{
    // Clearing first keeps tickets admitted by an earlier call out of the new count.
    Exec(u"UPDATE Billets SET DoorID = NULL, DoorTime = NULL WHERE FundRaisingName = ?"_s, {aFundRaising});
    Exec(u"UPDATE Billets SET DoorID = 1, DoorTime = '2025-11-15T19:00:00' WHERE FundRaisingName = ? AND "
         u"BilletNo IN (SELECT BilletNo FROM Billets WHERE FundRaisingName = ? AND Vendu = 1 AND Annule = 0 "
         u"ORDER BY BilletNo LIMIT ?)"_s,
         {aFundRaising, aFundRaising, aCount});
}
