#pragma once

#include "apps/rafflescope/TDrawRestrictions.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class TMemTable;

// The random draw of a winner among the loaded tickets that pass the draw restrictions.
class TRandomDraw
{
public:
    // Gives an index from 0 to aCount - 1, uniformly; aCount is at least 1.
    using TRandomSource = std::function<int(int aCount)>;

    // The ticket table's filter for the draw: "Annule <> 1", then one condition per
    // restriction that is on, then, when earlier winners are excluded, " AND BilletNo <> n"
    // for each of aPreviousWinners in their order.
    static QString FilterText(const TDrawRestrictions &aRestrictions, const QList<int> &aPreviousWinners);

    // Filters aBillets with aFilter and picks one of the passing rows' BilletNo with
    // aRandom. Nothing when no row passes or the table is not loaded. The table's filter
    // is switched off afterwards in every case, errors included.
    static std::optional<int> Draw(TMemTable &aBillets, const QString &aFilter, const TRandomSource &aRandom);
};
