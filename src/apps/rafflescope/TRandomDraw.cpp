/*
 * Picks a random ticket in two steps. FilterText turns the restrictions into a filter expression,
 * and Draw applies such an expression to the ticket table, collects the numbers that pass and lets
 * the random source choose among them.
 */
#include "apps/rafflescope/TRandomDraw.h"

#include "platform/memtable/TMemTable.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

QString TRandomDraw::FilterText(const TDrawRestrictions &aRestrictions, const QList<int> &aPreviousWinners)
{
    QString filter = u"Annule <> 1"_s;
    if (aRestrictions.OnlySold)
        filter += u" AND Vendu = 1"_s;
    if (aRestrictions.OnlyStubHandedIn)
        filter += u" AND TalonRemis = True"_s;
    if (aRestrictions.OnlyPaid)
        filter += u" AND BilletPaye = True"_s;
    if (aRestrictions.ExcludePreviousWinners) {
        // Winners 12 and 40 add " AND BilletNo <> 12 AND BilletNo <> 40"; an empty list adds
        // nothing.
        for (const int winner : aPreviousWinners)
            filter += u" AND BilletNo <> "_s + QString::number(winner);
    }
    return filter;
}

std::optional<int> TRandomDraw::Draw(TMemTable &aBillets, const QString &aFilter,
                                     const TRandomSource &aRandom)
{
    if (!aBillets.Active())
        return std::nullopt;
    // Created before the filter is set, so that an exception from any step below still switches it
    // off.
    const auto unfilter = qScopeGuard([&aBillets] { aBillets.SetFiltered(false); });
    aBillets.SetFilter(aFilter);
    aBillets.SetFiltered(true);
    if (aBillets.IsEmpty())
        return std::nullopt;

    // The candidates in the order of the table's rows.
    const int numberField = aBillets.FieldByName(u"BilletNo"_s)->Index();
    QList<int> candidates;
    candidates.reserve(aBillets.VisibleCount());
    for (int row = 0; row < aBillets.VisibleCount(); ++row)
        candidates.append(aBillets.Value(row, numberField).toInt());
    const int index = aRandom(int(candidates.size()));
    // The index is clamped to the list: with 5 candidates, 7 becomes 4 and -2 becomes 0.
    return candidates.at(qBound(0, index, int(candidates.size()) - 1));
}
