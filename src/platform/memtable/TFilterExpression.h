#pragma once

#include "platform/memtable/TCellView.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

// Values of one row as a filter reads them, by field index. A reference or a view stays
// valid until the next call.
class IFilterRow
{
public:
    virtual ~IFilterRow() = default;
    virtual const QVariant &FieldValue(int aFieldIndex) const = 0;
    // The value read in place, for the comparisons of a field with a constant; a row that
    // keeps its values as QVariants need not give it (the default reads FieldValue).
    virtual TCellView Cell(int aFieldIndex) const;
};

// A filter text parsed once and bound to a table's fields, then evaluated on each row.
// Grammar (keywords without regard to case):
//   expr := and {OR and}      and := not {AND not}      not := [NOT] cmp
//   cmp  := term [op term] | term IS [NOT] NULL          op := = <> < <= > >=
//   term := number | 'text' | TRUE | FALSE | NULL | field | LOWER(expr) | UPPER(expr) | (expr)
// "=" (and "<>") against a text literal ending in "*" compares the beginning of the value.
// NULL sorts below every value; a boolean against a number compares true with non-zero; a
// text against TRUE/FALSE is true for "true", "1", "-1" and false for "false", "0".
class TFilterExpression
{
public:
    struct TNode;

    // Raises EFilterError naming the position of the fault. aResolveField answers the
    // index of a field name, or -1 when the table has no such field.
    TFilterExpression(const QString &aText, const std::function<int(const QString &)> &aResolveField);
    ~TFilterExpression();
    TFilterExpression(const TFilterExpression &) = delete;
    TFilterExpression &operator=(const TFilterExpression &) = delete;

    bool Matches(const IFilterRow &aRow) const;
    const QString &Text() const { return FText; }
    // The indexes of the fields the expression reads.
    const QList<int> &FieldsRead() const { return FFieldsRead; }

private:
    QString FText;
    QList<int> FFieldsRead;
    std::unique_ptr<TNode> FRoot;
};
