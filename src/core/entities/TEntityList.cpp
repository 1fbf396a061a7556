/*
 * Keeps all rows in FRows and the positions of the accepted ones in FVisible, over which the
 * cursor moves. New rows, closing and filter changes all run Rebuild between ResetStarting and
 * ResetDone, then announce the current row.
 */
#include "core/entities/TEntityList.h"

#include "platform/Exception.h"

TEntityList::TEntityList(const TEntityClass &aClass, QObject *aParent)
    : QObject(aParent)
    , FClass(&aClass)
{
}

void TEntityList::SetRows(const QList<TEntityRow> &aRows)
{
    // All rows are checked before anything changes. Classes are compared by address, so rows must
    // come from the same TEntityClass object, not an equal copy.
    for (const TEntityRow &Each : aRows) {
        if (Each.Class() != FClass)
            throw Exception(
                QStringLiteral("Une liste de lignes %1 ne peut pas prendre des lignes d'une autre classe.")
                    .arg(FClass->ClassName()));
    }
    // Must precede the change to FRows, because attached models begin their reset on this signal.
    emit ResetStarting();
    FRows = aRows;
    FActive = true;
    Rebuild();
    emit ResetDone();
    emit CurrentChanged(FCurrent);
}

void TEntityList::Close()
{
    emit ResetStarting();
    FRows.clear();
    FActive = false;
    Rebuild();
    emit ResetDone();
    emit CurrentChanged(FCurrent);
}

void TEntityList::SetOnFilterRecord(TRecordFilter aFilter)
{
    FFilter = std::move(aFilter);
    if (FFiltered)
        Refilter();
}

void TEntityList::SetFiltered(bool bFiltered)
{
    if (FFiltered == bFiltered)
        return;
    FFiltered = bFiltered;
    Refilter();
}

void TEntityList::Refilter()
{
    emit ResetStarting();
    Rebuild();
    emit ResetDone();
    emit CurrentChanged(FCurrent);
}

bool TEntityList::Accepts(const TEntityRow &aRow) const
{
    return !FFiltered || !FFilter || FFilter(aRow);
}

void TEntityList::Rebuild()
{
    // If rows 1 and 3 of four pass, FVisible becomes {1, 3}, FCurrent 0, and Row(1) returns
    // FRows[3].
    FVisible.clear();
    for (qsizetype Index = 0; Index < FRows.size(); ++Index) {
        if (Accepts(FRows.at(Index)))
            FVisible.append(int(Index));
    }
    FCurrent = FVisible.isEmpty() ? -1 : 0;
    FEof = FVisible.isEmpty();
}

const TEntityRow &TEntityList::Row(int aIndex) const
{
    // A shared invalid row lets the method return a reference even when the position is out of
    // range.
    static const TEntityRow None;
    if (aIndex < 0 || aIndex >= FVisible.size())
        return None;
    return FRows.at(FVisible.at(aIndex));
}

const TEntityRow &TEntityList::Current() const
{
    return Row(FCurrent);
}

void TEntityList::SetCurrentIndex(int aIndex)
{
    if (aIndex < 0 || aIndex >= FVisible.size() || aIndex == FCurrent)
        return;
    FCurrent = aIndex;
    FEof = false;
    emit CurrentChanged(FCurrent);
}

QVariant TEntityList::Value(const QString &aName) const
{
    const TEntityRow &Row = Current();
    return Row.IsValid() ? Row.Value(aName) : QVariant();
}

bool TEntityList::First()
{
    FEof = FVisible.isEmpty();
    if (FEof)
        return false;
    if (FCurrent != 0) {
        FCurrent = 0;
        emit CurrentChanged(FCurrent);
    }
    return true;
}

bool TEntityList::Next()
{
    // On the last row the cursor stays put and only FEof changes. An empty list ends here too,
    // since -1 + 1 is not below 0.
    if (FCurrent + 1 >= FVisible.size()) {
        FEof = true;
        return false;
    }
    ++FCurrent;
    emit CurrentChanged(FCurrent);
    return true;
}

bool TEntityList::Locate(const QString &aName, const QVariant &aValue)
{
    const int Column = FClass->IndexOf(aName);
    if (Column < 0)
        throw EConvertError(QStringLiteral("%1 n'a pas de membre %2.").arg(FClass->ClassName(), aName));
    for (int Index = 0; Index < FVisible.size(); ++Index) {
        const QVariant Value = Row(Index).Value(aName);
        // Null matches only null; a null on one side alone is no match.
        if (Value.isNull() != aValue.isNull())
            continue;
        if (Value.isNull() || Value == aValue) {
            SetCurrentIndex(Index);
            // SetCurrentIndex returns early when the found row is already current, so the end mark
            // must be cleared here.
            FEof = false;
            return true;
        }
    }
    return false;
}
