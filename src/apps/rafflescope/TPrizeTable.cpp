/*
 * Reads and writes the winner held in the prize table's current row, and steps from row to row. No
 * state is kept here: the table's own cursor says which prize is meant. CurrentWinner tells a null
 * field from a number, and ShownWinner builds on it.
 */
#include "apps/rafflescope/TPrizeTable.h"

#include "platform/memtable/TMemTable.h"

using namespace Qt::StringLiterals;

namespace {

const QString WinnerField = u"WinnerBilletID"_s;

} // namespace

bool TPrizeTable::HasCurrentPrize(const TMemTable &aPrizes)
{
    return aPrizes.Active() && !aPrizes.IsEmpty();
}

std::optional<int> TPrizeTable::CurrentWinner(const TMemTable &aPrizes)
{
    if (!HasCurrentPrize(aPrizes))
        return std::nullopt;
    const TField *winner = aPrizes.FieldByName(WinnerField);
    if (winner->IsNull())
        return std::nullopt;
    return winner->AsInteger();
}

std::optional<int> TPrizeTable::ShownWinner(const TMemTable &aPrizes)
{
    const std::optional<int> winner = CurrentWinner(aPrizes);
    // An empty optional never equals 0, so a missing winner passes this test and is returned empty
    // below.
    if (winner == 0)
        return std::nullopt;
    return winner;
}

void TPrizeTable::SetCurrentWinner(TMemTable &aPrizes, std::optional<int> aWinner)
{
    aPrizes.Edit();
    TField *winner = aPrizes.FieldByName(WinnerField);
    // This tests for a value, not for a non-zero number: a winner of 0 is stored as 0, not
    // cleared.
    if (aWinner)
        winner->SetAsInteger(*aWinner);
    else
        winner->Clear();
    aPrizes.Post();
}

QList<int> TPrizeTable::Winners(const TMemTable &aPrizes)
{
    QList<int> winners;
    if (!aPrizes.Active())
        return winners;
    const int field = aPrizes.FieldByName(WinnerField)->Index();
    for (int row = 0; row < aPrizes.VisibleCount(); ++row) {
        const QVariant winner = aPrizes.Value(row, field);
        // Prizes without a winner are skipped, so the list can be shorter than the table; a
        // recorded 0 stays in it.
        if (winner.isValid() && !winner.isNull())
            winners.append(winner.toInt());
    }
    return winners;
}

void TPrizeTable::MoveNext(TMemTable &aPrizes)
{
    if (aPrizes.Active())
        aPrizes.Next();
}

void TPrizeTable::MovePrior(TMemTable &aPrizes)
{
    if (aPrizes.Active())
        aPrizes.Prior();
}
