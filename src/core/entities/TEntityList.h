#pragma once

#include "core/entities/TEntityRow.h"

#include <QList>
#include <QObject>
#include <functional>

// The rows of one entity class as the last request gave them, with a current row and a
// record filter: what the club chooser browses. The list owns its rows; giving it new
// rows drops the previous ones. Row numbers count the rows that pass the filter only.
class TEntityList : public QObject
{
    Q_OBJECT

public:
    using TRecordFilter = std::function<bool(const TEntityRow &aRow)>;

    explicit TEntityList(const TEntityClass &aClass, QObject *aParent = nullptr);

    const TEntityClass &Class() const { return *FClass; }

    // Replaces the rows and opens the list on its first row that passes the filter.
    // Rows of another class raise Exception and leave the list unchanged.
    void SetRows(const QList<TEntityRow> &aRows);
    // Drops every row; the list is closed until rows are given again.
    void Close();
    bool Active() const { return FActive; }

    // The record filter: a row is shown when the filter accepts it. Switching the filter
    // on or off, or calling Refilter after the filter's own criteria changed, goes back
    // to the first row that passes.
    void SetOnFilterRecord(TRecordFilter aFilter);
    void SetFiltered(bool bFiltered);
    bool Filtered() const { return FFiltered; }
    void Refilter();

    int RecordCount() const { return int(FVisible.size()); }
    bool IsEmpty() const { return FVisible.isEmpty(); }
    // The row at a position among the rows that pass the filter.
    const TEntityRow &Row(int aIndex) const;

    // The current row; an invalid row when the list is closed or shows no row.
    const TEntityRow &Current() const;
    int CurrentIndex() const { return FCurrent; }
    // Moves to a position among the shown rows; out of range leaves the current row.
    void SetCurrentIndex(int aIndex);
    // A value of the current row (null when there is none).
    QVariant Value(const QString &aName) const;

    bool First();
    bool Next();
    bool Eof() const { return FEof; }

    // Moves to the first shown row whose member equals aValue exactly (text compared
    // with letter case); returns whether one was found. Not found leaves the current row.
    bool Locate(const QString &aName, const QVariant &aValue);

signals:
    // The rows shown are about to change (new rows, close, filter) and have changed.
    void ResetStarting();
    void ResetDone();
    void CurrentChanged(int aIndex);

private:
    void Rebuild();
    bool Accepts(const TEntityRow &aRow) const;

    const TEntityClass *FClass;
    QList<TEntityRow> FRows;
    QList<int> FVisible; // indexes in FRows of the rows that pass the filter
    TRecordFilter FFilter;
    bool FFiltered = false;
    bool FActive = false;
    int FCurrent = -1;
    bool FEof = true;
};
