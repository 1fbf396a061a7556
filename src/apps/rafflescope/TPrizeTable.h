#pragma once

#include <QList>
#include <optional>

class TMemTable;

// The prizes of the current fund raising (DrawLotsPrizes) as the draw window walks them:
// the current row is the current prize, and its WinnerBilletID, the number of the winning
// ticket, is empty while the prize has no winner.
class TPrizeTable
{
public:
    // Whether the table is loaded and has a current prize.
    static bool HasCurrentPrize(const TMemTable &aPrizes);
    // The current prize's winner; nothing when it has none (or there is no current prize).
    static std::optional<int> CurrentWinner(const TMemTable &aPrizes);
    // The winner shown for the current prize: a recorded 0 shows like no winner.
    static std::optional<int> ShownWinner(const TMemTable &aPrizes);
    // Records aWinner (empty: erases the winner) on the current prize and posts it, so
    // that it waits in the change log until it is sent.
    static void SetCurrentWinner(TMemTable &aPrizes, std::optional<int> aWinner);
    // The winners of every prize, first prize first, without moving the current prize.
    static QList<int> Winners(const TMemTable &aPrizes);
    // Moves to the next or previous prize; at the last or first prize nothing moves.
    static void MoveNext(TMemTable &aPrizes);
    static void MovePrior(TMemTable &aPrizes);
};
