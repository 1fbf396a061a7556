/*
 * Prepares a station on the demo club's fund raising and reads and writes prize winners straight
 * in the club database, not through the program's own tables.
 */
#include "TDrawStation.h"

#include "apps/rafflescope/uMainRafflescope.h"
#include "testserver/TDemoClub.h"

using namespace Qt::StringLiterals;

TDrawStation::TDrawStation()
    : TProgramStation({u"Rafflescope"_s, TBuildProfile::Lite})
{
}

void TDrawStation::StartTest()
{
    WriteSettings(TDemoClub::FundRaising);
    CreateProgramObjects();
    SetDrawRestrictions({});
}

QVariant TDrawStation::Winner(int aPrizeNo) const
{
    const QVariant winner =
        Scalar(u"SELECT WinnerBilletID FROM DrawLotsPrizes WHERE FundRaisingName = ? AND PrizeNo = ?"_s,
               {TDemoClub::FundRaising, aPrizeNo});
    // A null column becomes an invalid QVariant, so a prize without a winner stays distinct from
    // one whose recorded winner is 0.
    return winner.isNull() ? QVariant() : QVariant(winner.toInt());
}

void TDrawStation::SetWinner(int aPrizeNo, const QVariant &aBilletNo) const
{
    Exec(u"UPDATE DrawLotsPrizes SET WinnerBilletID = ? WHERE FundRaisingName = ? AND PrizeNo = ?"_s,
         {aBilletNo, TDemoClub::FundRaising, aPrizeNo});
}
