#pragma once

#include <QString>
#include <QVariantList>

// The one place where values enter the SQL texts sent to the club server.
class TClubSql
{
public:
    // aValue between single quotes, every single quote inside it doubled.
    static QString Q(const QString &aValue);

    // aTemplate with its markers replaced, in order, by the arguments: {q} the text of the
    // next argument quoted with Q, {n} the next argument in decimal, {qn} the next argument
    // in decimal and then quoted, {p} the next argument as a real number (up to 15
    // significant digits, a period as decimal separator whatever the locale), {s} the next argument's text
    // unchanged (a whole statement built by a caller). The arguments are placed in one pass, so a value never
    // turns into a marker; arguments left over are not used (the statements of one
    // operation share its arguments). Raises std::logic_error when an argument is missing or
    // an argument for {n} or {qn} is not a whole number (for {p}, not a number).
    static QString Expand(const QString &aTemplate, const QVariantList &aArgs);
};
