/*
 * Turns a filter text into a tree of nodes once, then answers for each row whether the tree holds.
 * The constructor hands the text to TParser, a recursive descent parser with one token of
 * lookahead, whose ParseOr, ParseAnd, ParseNot, ParseCompare and ParseTerm go from the loosest
 * binding to the tightest and raise EFilterError at the first fault. Field names become indexes
 * during that parse, so evaluation works on indexes alone. Matches then walks the tree through
 * TNode::Test for conditions and TNode::Evaluate for values; comparisons are reduced to an
 * optional order, which Apply turns into the operator's answer.
 */
#include "platform/memtable/TFilterExpression.h"

#include "platform/memtable/EFilterError.h"
#include "platform/memtable/TFieldValue.h"

#include <QLocale>
#include <optional>
#include <vector>

EFilterError::EFilterError(const QString &aMessage, int aPosition)
    : EDatabaseError(aMessage)
    , FPosition(aPosition)
{
}

namespace {

enum class TOp
{
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge
};

// A value while a filter is evaluated. Dates, times and dates with times carry their
// sort key in Number.
struct TValue
{
    enum class TType
    {
        Null,
        Boolean,
        Number,
        Text,
        Date
    };
    // A default-constructed TValue is NULL; FromVariant and the parser's NULL literal rely on it.
    TType Type = TType::Null;
    bool Bool = false;
    double Number = 0;
    QString Text;

    static TValue FromBool(bool aValue)
    {
        TValue v;
        v.Type = TType::Boolean;
        v.Bool = aValue;
        return v;
    }
    static TValue FromNumber(double aValue)
    {
        TValue v;
        v.Type = TType::Number;
        v.Number = aValue;
        return v;
    }
    static TValue FromText(QString aValue)
    {
        TValue v;
        v.Type = TType::Text;
        v.Text = std::move(aValue);
        return v;
    }
    // Folds the stored types into the few kinds Order knows, so that a comparison needs no case
    // for each pair of field types.
    static TValue FromVariant(const QVariant &aValue)
    {
        if (!aValue.isValid() || aValue.isNull())
            return TValue();
        switch (aValue.typeId()) {
        case QMetaType::Bool:
            return FromBool(aValue.toBool());
        case QMetaType::QString:
            return FromText(aValue.toString());
        // Bytes become characters one for one, which lets a blob be compared with a text literal.
        case QMetaType::QByteArray:
            return FromText(QString::fromLatin1(aValue.toByteArray()));
        case QMetaType::QDate:
        case QMetaType::QTime:
        case QMetaType::QDateTime: {
            TValue v;
            v.Type = TType::Date;
            v.Number = TFieldValue::SortKey(aValue);
            return v;
        }
        // The remaining stored types are numeric; integers and floats alike are compared as
        // double.
        default:
            return FromNumber(aValue.toDouble());
        }
    }
};

// Nullopt means the text names no boolean, which differs from false: Order then reports the values
// as not comparable, while Truth takes it as false.
std::optional<bool> TextAsBoolean(const QString &aText)
{
    const QStringView t = QStringView(aText).trimmed();
    if (t.compare(u"true", Qt::CaseInsensitive) == 0 || t == u"1" || t == u"-1")
        return true;
    if (t.compare(u"false", Qt::CaseInsensitive) == 0 || t == u"0")
        return false;
    return std::nullopt;
}

// Two-valued logic: NULL counts as false, so NOT applied to a NULL field is true, unlike the
// unknown of SQL.
bool Truth(const TValue &aValue)
{
    switch (aValue.Type) {
    case TValue::TType::Null:
        return false;
    case TValue::TType::Boolean:
        return aValue.Bool;
    case TValue::TType::Number:
        return aValue.Number != 0;
    case TValue::TType::Text:
        return TextAsBoolean(aValue.Text).value_or(false);
    case TValue::TType::Date:
        return true;
    }
    return false;
}

// Text form used by LOWER, UPPER, prefix tests and the comparison of a number with a text that is
// not numeric. NULL and dates have no text form here and give an empty string, so callers that
// must tell NULL apart test for it first.
QString AsText(const TValue &aValue)
{
    switch (aValue.Type) {
    case TValue::TType::Text:
        return aValue.Text;
    case TValue::TType::Boolean:
        return aValue.Bool ? QStringLiteral("True") : QStringLiteral("False");
    // Fifteen significant digits hide binary rounding: the sum of 0.1 and 0.2 gives "0.3".
    case TValue::TType::Number:
        return QString::number(aValue.Number, 'g', 15);
    default:
        return QString();
    }
}

int Sign(double a, double b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Order of two values; nullopt when they cannot be compared (then they are unequal).
std::optional<int> Order(const TValue &a, const TValue &b, bool bEquality)
{
    using T = TValue::TType;
    // NULL equals NULL here, so "Field = NULL" selects the same rows as "Field IS NULL". Settling
    // NULL first also lets the code below assume two real values.
    if (a.Type == T::Null || b.Type == T::Null)
        return a.Type == b.Type ? 0 : (a.Type == T::Null ? -1 : 1);
    if (a.Type == b.Type) {
        switch (a.Type) {
        case T::Boolean:
            return int(a.Bool) - int(b.Bool);
        case T::Text: {
            // Compares by character code, with regard to case: 'a' and 'A' differ, which is why a
            // filter uses LOWER or UPPER to ignore case.
            const int c = a.Text.compare(b.Text);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        default:
            return Sign(a.Number, b.Number);
        }
    }
    // Swaps the operands so that only a boolean on the left has to be handled below. The swapped
    // call cannot come back here, as its left side is then boolean. An absent order must stay
    // absent rather than be negated.
    if (b.Type == T::Boolean && a.Type != T::Boolean) {
        const auto reversed = Order(b, a, bEquality);
        return reversed ? std::optional<int>(-*reversed) : std::nullopt;
    }
    if (a.Type == T::Boolean) {
        // For = and <>, 1 only means "different", and True equals 5 or -1 alike. For the other
        // operators True counts as 1 and False as 0, so True < 5 holds.
        if (b.Type == T::Number) {
            if (bEquality)
                return a.Bool == (b.Number != 0) ? 0 : 1;
            return Sign(a.Bool ? 1 : 0, b.Number);
        }
        if (b.Type == T::Text) {
            const auto value = TextAsBoolean(b.Text);
            if (!value)
                return std::nullopt;
            return int(a.Bool) - int(*value);
        }
        return std::nullopt;
    }
    if (a.Type == T::Text || b.Type == T::Text) {
        const TValue &text = a.Type == T::Text ? a : b;
        const TValue &other = a.Type == T::Text ? b : a;
        const int direction = a.Type == T::Text ? -1 : 1; // Sign(other, text) * direction = Order(a, b)
        if (other.Type == T::Number) {
            bool ok = false;
            // A text that reads as a number is compared by value: '10' is above 9, although "10"
            // sorts before "9" as text. The C locale keeps the decimal point independent of the
            // user's settings.
            const double number = QLocale::c().toDouble(QStringView(text.Text).trimmed(), &ok);
            if (ok)
                return direction * Sign(other.Number, number);
            // Otherwise the number is written out and the two compare as texts. With a = 'abc' and
            // b = 5, "5" sorts before "abc", so c is negative, direction is -1 and the result is
            // 1: a is above b.
            const int c = AsText(other).compare(text.Text);
            return direction * (c < 0 ? -1 : (c > 0 ? 1 : 0));
        }
        if (other.Type == T::Date) {
            const auto date = TFieldValue::ParseDateTime(text.Text);
            if (!date)
                return std::nullopt;
            return direction * Sign(other.Number, TFieldValue::SortKey(*date));
        }
    }
    // What remains is a date against a number, which have no common scale.
    return std::nullopt;
}

// Without an order only <> holds; =, < and >= are all false. A date field compared with a text
// that is no date therefore passes <> and fails the five other operators.
bool Apply(TOp aOp, std::optional<int> aOrder)
{
    if (!aOrder)
        return aOp == TOp::Ne;
    const int c = *aOrder;
    switch (aOp) {
    case TOp::Eq:
        return c == 0;
    case TOp::Ne:
        return c != 0;
    case TOp::Lt:
        return c < 0;
    case TOp::Le:
        return c <= 0;
    case TOp::Gt:
        return c > 0;
    case TOp::Ge:
        return c >= 0;
    }
    return false;
}

} // namespace

// One node of the parsed tree. Kinds split in two groups: Test computes the conditions, Evaluate
// the values, and each hands the other group over in its default branch. A new kind must get a
// case in one of them, or the two would call each other without end.
struct TFilterExpression::TNode
{
    enum class TKind
    {
        Or,
        And,
        Not,
        Compare,
        Prefix, // "=" or "<>" against a text literal ending in "*"
        IsNull,
        Literal,
        Field,
        Lower,
        Upper
    };
    TKind Kind = TKind::Literal;
    TOp Op = TOp::Eq;
    // Read for Prefix (the <> form) and IsNull (the IS NOT form) only; a NOT in front of an
    // expression has its own node.
    bool Negate = false;
    // The constant of a Literal node, or for Prefix the text to begin with, already without its
    // "*".
    TValue Literal;
    int Field = -1;
    // Two or more for Or and And, two for Compare (left, right), one for Not, Prefix, IsNull,
    // Lower and Upper, none for Literal and Field. Test and Evaluate index them without checking,
    // so the parser must keep to these numbers.
    std::vector<std::unique_ptr<TNode>> Children;

    // The condition this node stands for; comparisons of a field with a constant, the most
    // frequent, read the stored value in place.
    bool Test(const IFilterRow &aRow) const
    {
        switch (Kind) {
        case TKind::Or:
            for (const auto &child : Children) {
                if (child->Test(aRow))
                    return true;
            }
            return false;
        case TKind::And:
            for (const auto &child : Children) {
                if (!child->Test(aRow))
                    return false;
            }
            return true;
        case TKind::Not:
            return !Children[0]->Test(aRow);
        case TKind::Compare: {
            const bool equality = Op == TOp::Eq || Op == TOp::Ne;
            const TNode &left = *Children[0];
            const TNode &right = *Children[1];
            if (left.Kind == TKind::Field && right.Kind == TKind::Literal)
                return Apply(Op, FieldOrder(aRow, left.Field, right.Literal, equality));
            if (left.Kind == TKind::Literal && right.Kind == TKind::Field) {
                // FieldOrder puts the field first, so its answer is reversed to fit the written
                // order. For "5 < Qty" with Qty at 7 it gives 1, which becomes -1, and Lt holds.
                const auto order = FieldOrder(aRow, right.Field, left.Literal, equality);
                return Apply(Op, order ? std::optional<int>(-*order) : std::nullopt);
            }
            return Apply(Op, Order(left.Evaluate(aRow), right.Evaluate(aRow), equality));
        }
        case TKind::Prefix:
            return StartsWith(aRow) != Negate;
        case TKind::IsNull:
            // A field needs only the kind of its cell, so no value is built. The two inequalities
            // combine to the right sense: for IS NULL on a NULL cell, false == false gives true.
            if (Children[0]->Kind == TKind::Field)
                return (aRow.Cell(Children[0]->Field).Kind != TCellView::TKind::Null) == Negate;
            return (Children[0]->Evaluate(aRow).Type == TValue::TType::Null) != Negate;
        default:
            return Truth(Evaluate(aRow));
        }
    }

    // The value this node stands for. A condition used as a value, as in "(A = 1) = TRUE", comes
    // out of the default branch as a boolean and so is never NULL.
    TValue Evaluate(const IFilterRow &aRow) const
    {
        switch (Kind) {
        case TKind::Literal:
            return Literal;
        case TKind::Field:
            return TValue::FromVariant(aRow.FieldValue(Field));
        case TKind::Lower:
        case TKind::Upper: {
            const TValue value = Children[0]->Evaluate(aRow);
            // NULL passes through unchanged; turned into text it would become an empty string and
            // no longer satisfy IS NULL.
            if (value.Type == TValue::TType::Null)
                return value;
            const QString text = AsText(value);
            return TValue::FromText(Kind == TKind::Lower ? text.toLower() : text.toUpper());
        }
        default:
            return TValue::FromBool(Test(aRow));
        }
    }

    // Order of a stored field value against a constant, read in place where it can be.
    static std::optional<int> FieldOrder(const IFilterRow &aRow, int aField, const TValue &aLiteral,
                                         bool bEquality)
    {
        using T = TValue::TType;
        using K = TCellView::TKind;
        // The cases below must give the same results as Order on the converted values: they are a
        // shortcut, not other rules. Whatever pair they do not cover, such as an integer field
        // against a text, breaks out to the general path at the end.
        const TCellView cell = aRow.Cell(aField);
        switch (cell.Kind) {
        case K::Null:
            return aLiteral.Type == T::Null ? 0 : -1;
        case K::Integer:
            if (aLiteral.Type == T::Number)
                return Sign(double(cell.Integer), aLiteral.Number);
            break;
        case K::Float:
            if (aLiteral.Type == T::Number)
                return Sign(cell.Float, aLiteral.Number);
            break;
        case K::Boolean:
            if (aLiteral.Type == T::Number) {
                if (bEquality)
                    return cell.Boolean == (aLiteral.Number != 0) ? 0 : 1;
                return Sign(cell.Boolean ? 1 : 0, aLiteral.Number);
            }
            if (aLiteral.Type == T::Boolean)
                return int(cell.Boolean) - int(aLiteral.Bool);
            break;
        case K::Text:
            if (aLiteral.Type == T::Text) {
                const int c = cell.Text.compare(aLiteral.Text);
                return c < 0 ? -1 : (c > 0 ? 1 : 0);
            }
            break;
        case K::Other:
            break;
        }
        // The cell is not used past this point, since this second read of the row may end the
        // validity of its text view.
        return Order(TValue::FromVariant(aRow.FieldValue(aField)), aLiteral, bEquality);
    }

    // True when the child's text begins with Literal.Text, with regard to case. The caller applies
    // Negate, so a NULL, which is false here, passes "<> 'A*'".
    bool StartsWith(const IFilterRow &aRow) const
    {
        const TNode &child = *Children[0];
        const TNode *field = child.Kind == TKind::Field ? &child : nullptr;
        // Recognises LOWER(field) and UPPER(field), whose text can be tested without mapping the
        // whole string for each row. Any other child goes through Evaluate below.
        if ((child.Kind == TKind::Lower || child.Kind == TKind::Upper) &&
            child.Children[0]->Kind == TKind::Field)
            field = child.Children[0].get();
        if (field) {
            const TCellView cell = aRow.Cell(field->Field);
            if (cell.Kind == TCellView::TKind::Text) {
                const QStringView text = cell.Text;
                if (field == &child)
                    return text.startsWith(Literal.Text);
                return StartsWithMapped(text, Literal.Text, child.Kind == TKind::Lower);
            }
        }
        const TValue value = child.Evaluate(aRow);
        return value.Type != TValue::TType::Null && AsText(value).startsWith(Literal.Text);
    }

    // lower(aText) or upper(aText) begins with aPrefix: compared in place while the text is
    // ASCII, whose case mapping is one character for one; any other text is mapped whole.
    static bool StartsWithMapped(QStringView aText, const QString &aPrefix, bool bLower)
    {
        const qsizetype count = std::min(aText.size(), aPrefix.size());
        for (qsizetype i = 0; i < count; ++i) {
            char16_t c = aText[i].unicode();
            // Mapping can change the length: "ß" in upper case is "SS", so upper("ß") begins with
            // "SS" although the stored text is shorter than the prefix. Only the whole mapped text
            // gives the right answer here.
            if (c >= 0x80)
                return (bLower ? aText.toString().toLower() : aText.toString().toUpper()).startsWith(aPrefix);
            if (bLower && c >= u'A' && c <= u'Z')
                c += 32;
            else if (!bLower && c >= u'a' && c <= u'z')
                c -= 32;
            // The prefix is taken as written, not mapped, so LOWER(Name) = 'AB*' matches no row.
            if (c != aPrefix[i].unicode())
                return false;
        }
        // All compared characters agree, so only a text shorter than the prefix is left to refuse.
        return aText.size() >= aPrefix.size();
    }
};

namespace {

struct TToken
{
    enum class TType
    {
        End,
        Number,
        Text,
        Name,
        Symbol
    };
    TType Type = TType::End;
    QString Text; // symbol, name, or the text of a literal
    double Number = 0;
    int Position = 0;    // 1-based
    bool Quoted = false; // a [bracketed] or "quoted" field name, never a keyword
};

// Builds the node tree from the text. FToken is the token not yet consumed: each Parse method
// starts on its first token and leaves FToken on the one after its last. A failure throws, which
// abandons the parser with its partial tree.
class TParser
{
public:
    using TNode = TFilterExpression::TNode;

    TParser(const QString &aText, std::function<int(const QString &)> aResolveField)
        : FText(aText)
        , FResolve(std::move(aResolveField))
    {
        // Loads the first token, as the Parse methods expect; a text that starts with a bad
        // character thus fails in the constructor.
        Advance();
    }

    std::unique_ptr<TNode> ParseAll()
    {
        auto root = ParseOr();
        // A complete expression may be followed by leftovers, as in "A = 1)" or "A = 1 B", or the
        // second "=" of "A = B = C"; they are refused here rather than ignored.
        if (FToken.Type != TToken::TType::End)
            Fail(QStringLiteral("« %1 » inattendu").arg(FToken.Text), FToken.Position);
        return root;
    }

private:
    [[noreturn]] void Fail(const QString &aWhat, int aPosition) const
    {
        // In one pass: a filter text holding "%2" must come out as written.
        throw EFilterError(QStringLiteral("Erreur dans le filtre « %1 » à la position %2 : %3")
                               .arg(FText, QString::number(aPosition), aWhat),
                           aPosition);
    }

    // Keywords come from the tokenizer as plain names. The Quoted test is what lets a field called
    // And be written [And].
    bool IsKeyword(const char16_t *aKeyword) const
    {
        return FToken.Type == TToken::TType::Name && !FToken.Quoted &&
               FToken.Text.compare(QStringView(aKeyword), Qt::CaseInsensitive) == 0;
    }

    bool IsSymbol(const char16_t *aSymbol) const
    {
        return FToken.Type == TToken::TType::Symbol && FToken.Text == QStringView(aSymbol);
    }

    void Expect(const char16_t *aSymbol)
    {
        if (!IsSymbol(aSymbol))
            Fail(FToken.Type == TToken::TType::End
                     ? QStringLiteral("« %1 » attendu avant la fin").arg(QStringView(aSymbol))
                     : QStringLiteral("« %1 » attendu au lieu de « %2 »")
                           .arg(QStringView(aSymbol), FToken.Text),
                 FToken.Position);
        Advance();
    }

    static std::unique_ptr<TNode> Make(TNode::TKind aKind)
    {
        auto node = std::make_unique<TNode>();
        node->Kind = aKind;
        return node;
    }

    // A chain becomes one node with a child per operand, and a lone operand is returned without a
    // wrapper: "A AND B OR C" gives Or(And(A, B), C). Chains are read by a loop, so their length
    // does not add to the depth.
    std::unique_ptr<TNode> ParseOr()
    {
        // Bounds the recursion of the parser, and with it that of Test and of the tree's
        // destruction. The outermost call counts as one level, so 99 nested parentheses pass and
        // the 100th fails.
        if (++FDepth > 100)
            Fail(QStringLiteral("expression imbriquée trop profondément"), FToken.Position);
        auto left = ParseAnd();
        if (IsKeyword(u"OR")) {
            auto node = Make(TNode::TKind::Or);
            node->Children.push_back(std::move(left));
            while (IsKeyword(u"OR")) {
                Advance();
                node->Children.push_back(ParseAnd());
            }
            left = std::move(node);
        }
        --FDepth;
        return left;
    }

    std::unique_ptr<TNode> ParseAnd()
    {
        auto left = ParseNot();
        if (IsKeyword(u"AND")) {
            auto node = Make(TNode::TKind::And);
            node->Children.push_back(std::move(left));
            while (IsKeyword(u"AND")) {
                Advance();
                node->Children.push_back(ParseNot());
            }
            left = std::move(node);
        }
        return left;
    }

    // Takes in a whole comparison: "NOT A = 1 AND B = 2" reads as (NOT (A = 1)) AND (B = 2).
    // Repeated NOTs recurse, hence the depth count.
    std::unique_ptr<TNode> ParseNot()
    {
        if (!IsKeyword(u"NOT"))
            return ParseCompare();
        if (++FDepth > 100)
            Fail(QStringLiteral("expression imbriquée trop profondément"), FToken.Position);
        Advance();
        auto node = Make(TNode::TKind::Not);
        node->Children.push_back(ParseNot());
        --FDepth;
        return node;
    }

    std::unique_ptr<TNode> ParseCompare()
    {
        auto left = ParseTerm();
        if (IsKeyword(u"IS")) {
            Advance();
            auto node = Make(TNode::TKind::IsNull);
            if (IsKeyword(u"NOT")) {
                node->Negate = true;
                Advance();
            }
            if (!IsKeyword(u"NULL"))
                Fail(QStringLiteral("NULL attendu après IS"), FToken.Position);
            Advance();
            node->Children.push_back(std::move(left));
            return node;
        }
        static const struct
        {
            const char16_t *Symbol;
            TOp Op;
        } KOps[] = {{u"=", TOp::Eq},  {u"<>", TOp::Ne}, {u"<", TOp::Lt},
                    {u"<=", TOp::Le}, {u">", TOp::Gt},  {u">=", TOp::Ge}};
        // The order of the table does not matter: the tokenizer has already joined "<=" into one
        // symbol, so "<" cannot match its beginning.
        for (const auto &op : KOps) {
            if (!IsSymbol(op.Symbol))
                continue;
            Advance();
            auto right = ParseTerm();
            auto isPattern = [](const TNode &n) {
                return n.Kind == TNode::TKind::Literal && n.Literal.Type == TValue::TType::Text &&
                       n.Literal.Text.endsWith(u'*');
            };
            // The pattern may stand on either side; when both texts end in "*", the right one is
            // the pattern and the left one the value. With < or >= the "*" is an ordinary
            // character.
            if ((op.Op == TOp::Eq || op.Op == TOp::Ne) && (isPattern(*right) || isPattern(*left))) {
                auto node = Make(TNode::TKind::Prefix);
                node->Negate = op.Op == TOp::Ne;
                auto &pattern = isPattern(*right) ? right : left;
                // Copies the text before either operand is moved and leaves the pattern node as it
                // was, so the isPattern test below picks the same side again.
                node->Literal = TValue::FromText(pattern->Literal.Text.chopped(1));
                node->Children.push_back(std::move(isPattern(*right) ? left : right));
                return node;
            }
            auto node = Make(TNode::TKind::Compare);
            node->Op = op.Op;
            node->Children.push_back(std::move(left));
            node->Children.push_back(std::move(right));
            return node;
        }
        // No operator follows: the term stands alone, as a boolean field does in "Active AND Qty >
        // 0".
        return left;
    }

    std::unique_ptr<TNode> ParseTerm()
    {
        // A copy, because Advance overwrites FToken while the text and position are still needed
        // for the node or the error.
        const TToken token = FToken;
        switch (token.Type) {
        case TToken::TType::End:
            Fail(QStringLiteral("valeur attendue avant la fin"), token.Position);
        case TToken::TType::Number: {
            Advance();
            auto node = Make(TNode::TKind::Literal);
            node->Literal = TValue::FromNumber(token.Number);
            return node;
        }
        case TToken::TType::Text: {
            Advance();
            auto node = Make(TNode::TKind::Literal);
            node->Literal = TValue::FromText(token.Text);
            return node;
        }
        case TToken::TType::Symbol:
            if (IsSymbol(u"(")) {
                Advance();
                auto node = ParseOr();
                Expect(u")");
                return node;
            }
            if (IsSymbol(u"-")) {
                Advance();
                // A minus is only the sign of a number that touches it: "-5" is accepted, "- 5"
                // and "-Qty" are not. The grammar has no subtraction.
                if (FToken.Type != TToken::TType::Number || FToken.Position != token.Position + 1)
                    Fail(QStringLiteral("nombre attendu après « - »"), token.Position);
                auto node = Make(TNode::TKind::Literal);
                node->Literal = TValue::FromNumber(-FToken.Number);
                Advance();
                return node;
            }
            Fail(QStringLiteral("valeur attendue au lieu de « %1 »").arg(token.Text), token.Position);
        case TToken::TType::Name:
            break;
        }
        if (IsKeyword(u"TRUE") || IsKeyword(u"FALSE")) {
            Advance();
            auto node = Make(TNode::TKind::Literal);
            node->Literal = TValue::FromBool(token.Text.compare(u"TRUE", Qt::CaseInsensitive) == 0);
            return node;
        }
        if (IsKeyword(u"NULL")) {
            Advance();
            return Make(TNode::TKind::Literal);
        }
        // These words would otherwise reach the field lookup and be reported as unknown fields.
        for (const char16_t *reserved : {u"AND", u"OR", u"NOT", u"IS"}) {
            if (IsKeyword(reserved))
                Fail(QStringLiteral("valeur attendue au lieu de « %1 »").arg(token.Text), token.Position);
        }
        Advance();
        // LOWER and UPPER are not reserved: without a parenthesis after them they are looked up as
        // fields. That parenthesis is visible only once the name is consumed, hence the Advance
        // before this test.
        if (!token.Quoted &&
            (token.Text.compare(u"LOWER", Qt::CaseInsensitive) == 0 ||
             token.Text.compare(u"UPPER", Qt::CaseInsensitive) == 0) &&
            IsSymbol(u"(")) {
            // Each function call costs two levels, this one and that of the ParseOr inside it. The
            // level is given back after the closing parenthesis.
            if (++FDepth > 100)
                Fail(QStringLiteral("expression imbriquée trop profondément"), token.Position);
            Advance();
            auto node = Make(token.Text.compare(u"LOWER", Qt::CaseInsensitive) == 0 ? TNode::TKind::Lower
                                                                                    : TNode::TKind::Upper);
            node->Children.push_back(ParseOr());
            Expect(u")");
            --FDepth;
            return node;
        }
        const int field = FResolve(token.Text);
        if (field < 0)
            Fail(QStringLiteral("champ « %1 » inconnu").arg(token.Text), token.Position);
        auto node = Make(TNode::TKind::Field);
        node->Field = field;
        return node;
    }

    // Replaces FToken with the next token and moves FPos past it. At the end of the text it gives
    // an End token, however often it is called, placed just after the last character.
    void Advance()
    {
        const qsizetype size = FText.size();
        while (FPos < size && FText[FPos].isSpace())
            ++FPos;
        FToken = TToken();
        FToken.Position = int(FPos) + 1;
        if (FPos >= size)
            return;
        const QChar c = FText[FPos];
        if (c.isDigit() || (c == u'.' && FPos + 1 < size && FText[FPos + 1].isDigit())) {
            ReadNumber();
        } else if (c == u'\'') {
            ReadText();
        } else if (c.isLetter() || c == u'_') {
            const qsizetype start = FPos;
            while (FPos < size && (FText[FPos].isLetterOrNumber() || FText[FPos] == u'_'))
                ++FPos;
            FToken.Type = TToken::TType::Name;
            FToken.Text = FText.mid(start, FPos - start);
        } else if (c == u'[' || c == u'"') {
            const QChar close = c == u'[' ? u']' : u'"';
            // The first closing mark ends the name, with no way to escape it. A name holding "]"
            // can still be written between double quotes, and the reverse.
            const qsizetype end = FText.indexOf(close, FPos + 1);
            if (end < 0)
                Fail(QStringLiteral("nom de champ non terminé"), FToken.Position);
            FToken.Type = TToken::TType::Name;
            FToken.Text = FText.mid(FPos + 1, end - FPos - 1);
            FPos = end + 1;
            if (FToken.Text.trimmed().isEmpty())
                Fail(QStringLiteral("nom de champ vide"), FToken.Position);
            FToken.Quoted = true;
        } else {
            FToken.Type = TToken::TType::Symbol;
            // Two-character operators are tried first, or "<=" would split into "<" and "=". At
            // the end of the text next is a null character, which matches neither.
            const QChar next = FPos + 1 < size ? FText[FPos + 1] : QChar();
            if ((c == u'<' && (next == u'>' || next == u'=')) || (c == u'>' && next == u'=')) {
                FToken.Text = FText.mid(FPos, 2);
                FPos += 2;
            } else if (QStringView(u"=<>()-").contains(c)) {
                FToken.Text = QString(c);
                ++FPos;
            } else {
                Fail(QStringLiteral("caractère « %1 » inattendu").arg(c), FToken.Position);
            }
        }
    }

    void ReadNumber()
    {
        const qsizetype size = FText.size();
        const qsizetype start = FPos;
        while (FPos < size && FText[FPos].isDigit())
            ++FPos;
        if (FPos < size && FText[FPos] == u'.') {
            ++FPos;
            while (FPos < size && FText[FPos].isDigit())
                ++FPos;
        }
        if (FPos < size && (FText[FPos] == u'e' || FText[FPos] == u'E')) {
            qsizetype p = FPos + 1;
            if (p < size && (FText[p] == u'+' || FText[p] == u'-'))
                ++p;
            // The exponent is taken only if a digit follows. In "1e" or "2e+" FPos stays on the
            // "e", and the letter test below refuses the number.
            if (p < size && FText[p].isDigit()) {
                FPos = p;
                while (FPos < size && FText[FPos].isDigit())
                    ++FPos;
            }
        }
        // Without this, "12abc" would split into a number and a name and give a less clear error.
        if (FPos < size && (FText[FPos].isLetter() || FText[FPos] == u'_'))
            Fail(QStringLiteral("nombre mal formé"), int(start) + 1);
        bool ok = false;
        FToken.Type = TToken::TType::Number;
        FToken.Text = FText.mid(start, FPos - start);
        FToken.Number = QLocale::c().toDouble(FToken.Text, &ok);
        if (!ok)
            Fail(QStringLiteral("nombre mal formé"), int(start) + 1);
    }

    void ReadText()
    {
        const qsizetype size = FText.size();
        const int start = int(FPos) + 1;
        ++FPos;
        QString text;
        while (true) {
            if (FPos >= size)
                Fail(QStringLiteral("texte non terminé"), start);
            const QChar c = FText[FPos++];
            if (c == u'\'') {
                // A doubled quote stands for one quote: 'l''an' gives l'an. A single one ends the
                // text, with FPos already past it.
                if (FPos < size && FText[FPos] == u'\'') {
                    text += u'\'';
                    ++FPos;
                    continue;
                }
                break;
            }
            text += c;
        }
        FToken.Type = TToken::TType::Text;
        FToken.Text = text;
    }

    // A reference, so the text must outlive the parser; the parser is a local of the
    // TFilterExpression constructor, which passes its own FText.
    const QString &FText;
    std::function<int(const QString &)> FResolve;
    qsizetype FPos = 0;
    TToken FToken;
    int FDepth = 0;
};

} // namespace

TFilterExpression::TFilterExpression(const QString &aText,
                                     const std::function<int(const QString &)> &aResolveField)
    : FText(aText)
{
    // Notes each field as the parser resolves it, once and in order of first appearance: "A = 1 OR
    // B = 2 OR A = 3" records A, then B. Unknown names are passed on as negative and not recorded;
    // the parser raises the error.
    const auto resolve = [this, &aResolveField](const QString &aName) {
        const int field = aResolveField(aName);
        if (field >= 0 && !FFieldsRead.contains(field))
            FFieldsRead.append(field);
        return field;
    };
    TParser parser(FText, resolve);
    FRoot = parser.ParseAll();
}

// Defined here because destroying FRoot needs the complete TNode, which the header only declares.
TFilterExpression::~TFilterExpression() = default;

// Reads the QVariant's content through a pointer of exactly the type that typeId reports, which
// makes the casts valid and avoids a conversion. A text is a view on the row's own string, not a
// copy.
TCellView IFilterRow::Cell(int aFieldIndex) const
{
    const QVariant &value = FieldValue(aFieldIndex);
    TCellView cell;
    cell.MetaType = value.typeId();
    switch (cell.MetaType) {
    // An invalid QVariant, the stored form of NULL, leaves the cell's kind at its default.
    case QMetaType::UnknownType:
        break;
    case QMetaType::Int:
        cell.Kind = TCellView::TKind::Integer;
        cell.Integer = *static_cast<const int *>(value.constData());
        break;
    case QMetaType::Double:
        cell.Kind = TCellView::TKind::Float;
        cell.Float = *static_cast<const double *>(value.constData());
        break;
    case QMetaType::Float:
        cell.Kind = TCellView::TKind::Float;
        cell.Float = *static_cast<const float *>(value.constData());
        break;
    case QMetaType::Bool:
        cell.Kind = TCellView::TKind::Boolean;
        cell.Boolean = *static_cast<const bool *>(value.constData());
        break;
    case QMetaType::QString:
        cell.Kind = TCellView::TKind::Text;
        cell.Text = *static_cast<const QString *>(value.constData());
        break;
    // Includes qint64, uint, dates and byte arrays, which FieldOrder then compares through
    // TValue::FromVariant.
    default:
        cell.Kind = TCellView::TKind::Other;
        break;
    }
    return cell;
}

// FRoot is set whenever an object exists, since a faulty text makes the constructor throw.
bool TFilterExpression::Matches(const IFilterRow &aRow) const
{
    return FRoot->Test(aRow);
}
