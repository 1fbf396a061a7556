/*
 * Turns filter and order texts into SQL by recursive descent with one token of lookahead. Where
 * builds a parser whose methods call each other from the loosest binding to the tightest: Or, And,
 * Not, Comparison, Operand. Each returns finished SQL and leaves the current token on the first
 * one it did not use. Text and number literals go to the caller's bind list as their "?" is
 * written, so both keep the same order. Faults leave as exceptions, and OrderBy works without the
 * parser.
 */
#include "testserver/TEntityFilter.h"

#include "core/entities/TEntityClass.h"
#include "testserver/EServiceFault.h"
#include "testserver/TSql.h"

#include <QHash>

namespace {

EServiceFault Bad(const QString &aWhy)
{
    return EServiceFault(400, QStringLiteral("InvalidQuery"), aWhy);
}

struct TToken
{
    enum class TKind
    {
        End,
        Name,
        Text,
        Number,
        Open,
        Close
    } Kind = TKind::End;
    QString Text;
    int Position = 0;
};

class TParser
{
public:
    TParser(const TEntityClass &aClass, const QString &aText, QVariantList &aBinds)
        : FClass(aClass)
        , FText(aText)
        , FBinds(aBinds)
    {
        // Loads the first token, as the parse methods expect FToken to be filled before they
        // start. An empty filter leaves End there and is later refused by Operand at position 1.
        Advance();
    }

    QString Parse()
    {
        const QString sql = Or();
        // Without this test a filter such as "a eq 1 b" would be accepted with its tail ignored.
        if (FToken.Kind != TToken::TKind::End)
            throw Bad(
                QStringLiteral("Unexpected \"%1\" at position %2").arg(FToken.Text).arg(FToken.Position + 1));
        return sql;
    }

private:
    bool IsWord(const QString &aWord) const
    {
        // The kind is compared too, so a quoted 'and' stays a value and is not read as a
        // connective.
        return FToken.Kind == TToken::TKind::Name && FToken.Text.compare(aWord, Qt::CaseInsensitive) == 0;
    }

    QString Or()
    {
        QString sql = And();
        while (IsWord(QStringLiteral("or"))) {
            Advance();
            // The brackets fix the grouping in the SQL: "a eq 1 or b eq 2 and c eq 3" becomes (a =
            // ? OR (b = ? AND c = ?)), and a longer chain nests to the left.
            sql = QLatin1Char('(') + sql + QStringLiteral(" OR ") + And() + QLatin1Char(')');
        }
        return sql;
    }

    QString And()
    {
        QString sql = Not();
        while (IsWord(QStringLiteral("and"))) {
            Advance();
            sql = QLatin1Char('(') + sql + QStringLiteral(" AND ") + Not() + QLatin1Char(')');
        }
        return sql;
    }

    // Recursion lets "not not" work, and not binds tighter than and: "not a eq 1 and b eq 2" gives
    // ((NOT a = ?) AND b = ?).
    QString Not()
    {
        if (IsWord(QStringLiteral("not"))) {
            Advance();
            return QStringLiteral("(NOT ") + Not() + QLatin1Char(')');
        }
        return Comparison();
    }

    QString Comparison()
    {
        if (FToken.Kind == TToken::TKind::Open) {
            Advance();
            const QString inner = Or();
            if (FToken.Kind != TToken::TKind::Close)
                throw Bad(QStringLiteral("Missing \")\" at position %1").arg(FToken.Position + 1));
            Advance();
            return inner;
        }
        const QString left = Operand();
        static const QHash<QString, QString> ops{
            {QStringLiteral("eq"), QStringLiteral("=")}, {QStringLiteral("ne"), QStringLiteral("<>")},
            {QStringLiteral("gt"), QStringLiteral(">")}, {QStringLiteral("ge"), QStringLiteral(">=")},
            {QStringLiteral("lt"), QStringLiteral("<")}, {QStringLiteral("le"), QStringLiteral("<=")}};
        const QString op = FToken.Kind == TToken::TKind::Name ? FToken.Text.toLower() : QString();
        if (!ops.contains(op))
            throw Bad(QStringLiteral("Expected a comparison at position %1").arg(FToken.Position + 1));
        Advance();
        // SQL's = and <> never hold against NULL, so these two operators get their own form here.
        // Nothing is bound for it, and "a ne null" becomes a IS NOT NULL.
        if (IsWord(QStringLiteral("null")) && (op == QLatin1String("eq") || op == QLatin1String("ne"))) {
            Advance();
            return left +
                   (op == QLatin1String("eq") ? QStringLiteral(" IS NULL") : QStringLiteral(" IS NOT NULL"));
        }
        const QString right = Operand();
        return left + QLatin1Char(' ') + ops.value(op) + QLatin1Char(' ') + right;
    }

    QString Operand()
    {
        // Copied first because Advance overwrites FToken.
        const TToken t = FToken;
        Advance();
        switch (t.Kind) {
        case TToken::TKind::Text:
            FBinds.append(t.Text);
            return QStringLiteral("?");
        case TToken::TKind::Number:
            // The dot decides the bound type: 2.5 goes in as a double, -12 as a 64-bit integer.
            FBinds.append(t.Text.contains(QLatin1Char('.')) ? QVariant(t.Text.toDouble())
                                                            : QVariant(t.Text.toLongLong()));
            return QStringLiteral("?");
        case TToken::TKind::Name: {
            if (t.Text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("1");
            if (t.Text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("0");
            if (t.Text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("NULL");
            // The three literal words are tested first, so they hide a column of the same name.
            // What enters the SQL is the name from the column found, not the filter's own
            // spelling.
            const TEntityColumn *c = FClass.Column(t.Text);
            if (!c)
                throw Bad(QStringLiteral("Unknown property \"%1\"").arg(t.Text));
            return TSql::Quote(c->Name);
        }
        default:
            throw Bad(QStringLiteral("Expected a property or a value at position %1").arg(t.Position + 1));
        }
    }

    void Advance()
    {
        int i = FPos;
        while (i < FText.size() && FText[i].isSpace())
            ++i;
        FToken = TToken();
        FToken.Position = i;
        if (i >= FText.size()) {
            FPos = i;
            return;
        }
        const QChar c = FText[i];
        if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            FToken.Kind = c == QLatin1Char('(') ? TToken::TKind::Open : TToken::TKind::Close;
            FToken.Text = c;
            FPos = i + 1;
        } else if (c == QLatin1Char('\'')) {
            QString text;
            int j = i + 1;
            for (;; ++j) {
                if (j >= FText.size())
                    throw Bad(QStringLiteral("Unterminated text at position %1").arg(i + 1));
                if (FText[j] == QLatin1Char('\'')) {
                    // A doubled quote adds one quote and goes on; a single one ends the text. For
                    // 'l''eau' the second quote of the pair is skipped by ++j and the value is
                    // l'eau.
                    if (j + 1 < FText.size() && FText[j + 1] == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        ++j;
                        continue;
                    }
                    break;
                }
                text += FText[j];
            }
            FToken.Kind = TToken::TKind::Text;
            FToken.Text = text;
            FPos = j + 1;
        } else if (c.isDigit() || c == QLatin1Char('-')) {
            int j = i + 1;
            while (j < FText.size() && (FText[j].isDigit() || FText[j] == QLatin1Char('.')))
                ++j;
            FToken.Kind = TToken::TKind::Number;
            FToken.Text = FText.mid(i, j - i);
            FPos = j;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i + 1;
            while (j < FText.size() && (FText[j].isLetterOrNumber() || FText[j] == QLatin1Char('_')))
                ++j;
            FToken.Kind = TToken::TKind::Name;
            FToken.Text = FText.mid(i, j - i);
            FPos = j;
        } else {
            throw Bad(QStringLiteral("Unexpected \"%1\" at position %2").arg(c).arg(i + 1));
        }
    }

    const TEntityClass &FClass;
    const QString FText;
    QVariantList &FBinds;
    // The token under consideration, read but not yet used; FPos is the index just after it.
    TToken FToken;
    int FPos = 0;
};

} // namespace

QString TEntityFilter::Where(const TEntityClass &aClass, const QString &aFilter, QVariantList &aBinds)
{
    return TParser(aClass, aFilter, aBinds).Parse();
}

QString TEntityFilter::OrderBy(const TEntityClass &aClass, const QString &aOrderBy)
{
    QStringList parts;
    for (const QString &item : aOrderBy.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList words = item.simplified().split(QLatin1Char(' '));
        const TEntityColumn *c = aClass.Column(words.value(0));
        const QString dir = words.value(1).toLower();
        // c must be tested here before c->Name is read below. "Name desc" passes with two words; a
        // third word or another direction is refused.
        if (!c || words.size() > 2 ||
            (!dir.isEmpty() && dir != QLatin1String("asc") && dir != QLatin1String("desc")))
            throw Bad(QStringLiteral("Invalid order \"%1\"").arg(item.trimmed()));
        // Ascending is SQL's default, so "asc" adds nothing. An empty aOrderBy gives no parts and
        // returns an empty text.
        parts.append(TSql::Quote(c->Name) +
                     (dir == QLatin1String("desc") ? QStringLiteral(" DESC") : QString()));
    }
    return parts.join(QStringLiteral(", "));
}
