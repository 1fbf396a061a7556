/*
 * Parses a JSON byte buffer into one in-memory table and throws EDatasetStorage when the stream is
 * malformed. A cursor pulls tokens from the bytes, while a reader descends through "FDBS",
 * "Manager" and "TableList" to the first table and skips members it does not use. When the column
 * list is known, row values go straight from the bytes into the table's column store. When there
 * is none, the rows are first parsed into a tree, the columns are deduced from it, and the rows
 * are then stored from that same tree. The cursor and the repeated-text shortcut point into the
 * caller's buffer, so it has to stay alive and unchanged until reading ends.
 */
#include "platform/memtable/TJsonDatasetReader.h"

#include "platform/memtable/EDatasetStorage.h"
#include "platform/memtable/TDatasetFormat.h"
#include "platform/memtable/TFieldValue.h"
#include "platform/memtable/TWin1252.h"

#include <QHash>
#include <QStringDecoder>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Bounds the recursion of Skip and Value, so that deeply nested input ends in an error and not in
// an exhausted stack. The outermost value has depth 0, and one at depth 65 is refused.
constexpr int KMaxDepth = 64;
// Rows times columns a stream may hold beyond four per byte of its size: an empty row costs
// a few bytes in the stream but a slot per column in memory.
constexpr qint64 KCellBudget = 1000000;

// One JSON scalar as read from the stream.
struct TScalar
{
    enum class TType
    {
        Null,
        Boolean,
        Number,
        String,
        Structure // an object or an array where a scalar was expected
    };
    // Null is the starting state, which is why Scalar sets no type after reading the word null.
    TType Type = TType::Null;
    bool Bool = false;
    // True only for a literal without fraction or exponent that fits in qint64. Number is then
    // filled too, so code that wants a double need not look at this flag. 1.0 and 1e3 both leave
    // it false.
    bool IsInteger = false;
    qint64 Integer = 0;
    double Number = 0;
    QString Text;
};

// A generic JSON value, used for the small parts of a stream (columns, and rows whose
// columns must be inferred).
struct TJsonValue
{
    // Stays at Null for an object or an array, so code that must tell those from a real null tests
    // IsObject and IsArray first.
    TScalar Scalar;
    bool IsObject = false;
    bool IsArray = false;
    QList<QPair<QString, TJsonValue>> Members; // object members in order, or array items
    // Linear search with an exact, case-sensitive match; the first of two equal names wins. Array
    // items carry an empty name, so looking up a real name in an array gives nullptr. The pointer
    // refers into Members and lives no longer than this value.
    const TJsonValue *Member(QStringView aName) const
    {
        for (const auto &member : Members) {
            if (member.first == aName)
                return &member.second;
        }
        return nullptr;
    }
};

// A bounds-checked pull reader over the stream's bytes.
class TJsonCursor
{
public:
    // Keeps pointers into aData without copying it, so the array must outlive the cursor and every
    // raw view taken from it.
    explicit TJsonCursor(const QByteArray &aData)
        : FBegin(aData.constData())
        , FPos(aData.constData())
        , FEnd(aData.constData() + aData.size())
    {
        // Steps over a UTF-8 byte order mark, which would otherwise be taken for the start of a
        // value. FBegin stays in front of it, so reported offsets still count these three bytes.
        if (FEnd - FPos >= 3 && static_cast<unsigned char>(FPos[0]) == 0xEF &&
            static_cast<unsigned char>(FPos[1]) == 0xBB && static_cast<unsigned char>(FPos[2]) == 0xBF)
            FPos += 3;
    }

    [[noreturn]] void Fail(const QString &aWhat) const
    {
        // The offset is where the cursor stands, counted from 0. For a bad number that is its
        // first byte, because Number moves FPos only on success; for a bad escape it lies after
        // the closing quote, because Decode runs once the string has been passed.
        throw EDatasetStorage(
            QStringLiteral("Flux de données JSON invalide à l'octet %1 : %2").arg(FPos - FBegin).arg(aWhat));
    }

    const char *Position() const { return FPos; }
    // Takes a position obtained earlier from Position on this same cursor; this is how rows and
    // dates are read a second time.
    void SetPosition(const char *aPos) { FPos = aPos; }

    // Skips white space and shows the next byte without consuming it. Callers rely on the
    // skipping: after Peek, FPos stands exactly on the first byte of the token. The end of the
    // input shows as '\0'.
    char Peek()
    {
        SkipSpace();
        return FPos < FEnd ? *FPos : '\0';
    }

    void Expect(char aChar)
    {
        if (Peek() != aChar) {
            if (FPos >= FEnd)
                Fail(QStringLiteral("fin inattendue, « %1 » attendu").arg(QLatin1Char(aChar)));
            Fail(QStringLiteral("« %1 » attendu").arg(QLatin1Char(aChar)));
        }
        ++FPos;
    }

    bool TryConsume(char aChar)
    {
        if (Peek() != aChar)
            return false;
        ++FPos;
        return true;
    }

    void ExpectEnd()
    {
        // A NUL byte in the data also peeks as '\0', so the position is compared as well to tell
        // it from the real end.
        if (Peek() != '\0' || FPos != FEnd)
            Fail(QStringLiteral("données en trop après la fin"));
    }

    // Walks the members of an object: true while there is one more, with its name read.
    bool NextMember(bool &bFirst, QByteArrayView &aRawName, bool &bEscaped)
    {
        // The caller owns bFirst, sets it to true after consuming the opening brace, and must read
        // each value completely before calling again. From the second member on a comma is
        // required, and a name must follow it, so {"a":1,} fails on the closing brace.
        if (bFirst) {
            bFirst = false;
            if (TryConsume('}'))
                return false;
        } else {
            if (TryConsume('}'))
                return false;
            Expect(',');
        }
        // The name is handed out undecoded, so that a known column can be recognised by comparing
        // bytes.
        RawString(aRawName, bEscaped);
        Expect(':');
        return true;
    }

    // Same protocol as NextMember, for arrays whose opening bracket is already consumed. After a
    // comma it returns true without looking further, so in [1,] the failure comes from the read of
    // the missing item.
    bool NextItem(bool &bFirst)
    {
        if (bFirst) {
            bFirst = false;
            return !TryConsume(']');
        }
        if (TryConsume(']'))
            return false;
        Expect(',');
        return true;
    }

    // The bytes between the quotes of a string; bEscaped when they hold escapes.
    void RawString(QByteArrayView &aRaw, bool &bEscaped)
    {
        Expect('"');
        const char *start = FPos;
        bEscaped = false;
        while (true) {
            if (FPos >= FEnd)
                Fail(QStringLiteral("chaîne non terminée"));
            const char c = *FPos;
            if (c == '"')
                break;
            if (c == '\\') {
                bEscaped = true;
                ++FPos;
                if (FPos >= FEnd)
                    Fail(QStringLiteral("chaîne non terminée"));
            } else if (static_cast<unsigned char>(c) < 0x20) {
                Fail(QStringLiteral("caractère de contrôle dans une chaîne"));
            }
            ++FPos;
        }
        // A view into the input without the quotes, not a copy. The cursor then moves past the
        // closing quote.
        aRaw = QByteArrayView(start, FPos - start);
        ++FPos;
    }

    QString Decode(QByteArrayView aRaw, bool bEscaped)
    {
        // Without escapes the bytes are already plain UTF-8. Otherwise the escapes are first
        // resolved into a UTF-8 buffer, which is converted in one go at the end.
        if (!bEscaped)
            return QString::fromUtf8(aRaw);
        QByteArray utf8;
        utf8.reserve(aRaw.size());
        for (qsizetype i = 0; i < aRaw.size(); ++i) {
            const char c = aRaw[i];
            if (c != '\\') {
                utf8 += c;
                continue;
            }
            const char e = aRaw[++i]; // RawString guarantees a character after a backslash
            switch (e) {
            case '"':
            case '\\':
            case '/':
                utf8 += e;
                break;
            case 'b':
                utf8 += '\b';
                break;
            case 'f':
                utf8 += '\f';
                break;
            case 'n':
                utf8 += '\n';
                break;
            case 'r':
                utf8 += '\r';
                break;
            case 't':
                utf8 += '\t';
                break;
            case 'u': {
                // Here i stands on the 'u' and the digits start one further. Adding 4 leaves i on
                // the last digit, and the loop's own increment moves past it.
                char32_t code = Hex4(aRaw, i + 1);
                i += 4;
                if (code >= 0xD800 && code < 0xDC00 && i + 6 < aRaw.size() && aRaw[i + 1] == '\\' &&
                    aRaw[i + 2] == 'u') {
                    const char32_t low = Hex4(aRaw, i + 3);
                    if (low >= 0xDC00 && low < 0xE000) {
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                        i += 6;
                    }
                }
                // A surrogate left without its partner has no UTF-8 form, so the replacement
                // character takes its place.
                if (code >= 0xD800 && code < 0xE000)
                    code = 0xFFFD;
                utf8 += QString::fromUcs4(&code, 1).toUtf8();
                break;
            }
            default:
                Fail(QStringLiteral("échappement invalide dans une chaîne"));
            }
        }
        return QString::fromUtf8(utf8);
    }

    QString String()
    {
        QByteArrayView raw;
        bool escaped = false;
        RawString(raw, escaped);
        return Decode(raw, escaped);
    }

    // A scalar; an object or array is skipped and reported as Structure.
    TScalar Scalar()
    {
        TScalar result;
        const char c = Peek();
        switch (c) {
        case '"':
            result.Type = TScalar::TType::String;
            result.Text = String();
            break;
        case '{':
        case '[':
            // Skip calls Scalar back only for values that are neither objects nor arrays, so the
            // two methods cannot recurse into each other endlessly. The depth count starts again
            // at 0 here.
            Skip();
            result.Type = TScalar::TType::Structure;
            break;
        case 't':
            Word("true");
            result.Type = TScalar::TType::Boolean;
            result.Bool = true;
            break;
        case 'f':
            Word("false");
            result.Type = TScalar::TType::Boolean;
            break;
        case 'n':
            Word("null");
            break;
        // Everything else goes to Number, including the '\0' of an ended input, and is refused
        // there when no digit is found.
        default:
            Number(result);
            break;
        }
        return result;
    }

    // Passes over one value of any kind and leaves the cursor right behind it, discarding what it
    // reads.
    void Skip(int aDepth = 0)
    {
        if (aDepth > KMaxDepth)
            Fail(QStringLiteral("imbrication trop profonde"));
        const char c = Peek();
        if (c == '{') {
            ++FPos;
            bool first = true;
            QByteArrayView name;
            bool escaped = false;
            while (NextMember(first, name, escaped))
                Skip(aDepth + 1);
        } else if (c == '[') {
            ++FPos;
            bool first = true;
            while (NextItem(first))
                Skip(aDepth + 1);
        } else {
            // A skipped scalar is still read in full, so a malformed number or string value fails
            // the stream even inside a member nobody uses.
            Scalar();
        }
    }

    // Builds the whole value in memory, unlike the streaming methods, and therefore serves for the
    // column list and for rows without known columns.
    TJsonValue Value(int aDepth = 0)
    {
        if (aDepth > KMaxDepth)
            Fail(QStringLiteral("imbrication trop profonde"));
        TJsonValue result;
        const char c = Peek();
        if (c == '{') {
            ++FPos;
            result.IsObject = true;
            bool first = true;
            QByteArrayView name;
            bool escaped = false;
            while (NextMember(first, name, escaped)) {
                QString key = Decode(name, escaped);
                result.Members.append({std::move(key), Value(aDepth + 1)});
            }
        } else if (c == '[') {
            ++FPos;
            result.IsArray = true;
            bool first = true;
            while (NextItem(first))
                result.Members.append({QString(), Value(aDepth + 1)});
        } else {
            result.Scalar = Scalar();
        }
        return result;
    }

private:
    void SkipSpace()
    {
        while (FPos < FEnd && (*FPos == ' ' || *FPos == '\n' || *FPos == '\r' || *FPos == '\t'))
            ++FPos;
    }

    // Compares the letters only and does not look at what follows. In "nullx" the x is caught by
    // the next call, which expects a comma, a closing bracket or the end.
    void Word(const char *aWord)
    {
        for (const char *w = aWord; *w; ++w) {
            if (FPos >= FEnd || *FPos != *w)
                Fail(QStringLiteral("littéral invalide"));
            ++FPos;
        }
    }

    char32_t Hex4(QByteArrayView aRaw, qsizetype aAt)
    {
        // Checks the length before reading, because the raw string may end in the middle of an
        // escape. Both letter cases are accepted: 00E9 and 00e9 give 0xE9.
        if (aAt + 4 > aRaw.size())
            Fail(QStringLiteral("échappement \\u invalide"));
        char32_t code = 0;
        for (qsizetype i = aAt; i < aAt + 4; ++i) {
            const char h = aRaw[i];
            code <<= 4;
            if (h >= '0' && h <= '9')
                code |= char32_t(h - '0');
            else if (h >= 'a' && h <= 'f')
                code |= char32_t(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                code |= char32_t(h - 'A' + 10);
            else
                Fail(QStringLiteral("échappement \\u invalide"));
        }
        return code;
    }

    // Checks the shape by hand before converting, because std::from_chars also accepts words such
    // as "inf" and "nan", which JSON does not have. The fraction and the exponent each need at
    // least one digit, so "1." and "1e" fail.
    void Number(TScalar &aResult)
    {
        const char *start = FPos;
        const char *p = FPos;
        if (p < FEnd && *p == '-')
            ++p;
        const char *digits = p;
        while (p < FEnd && *p >= '0' && *p <= '9')
            ++p;
        if (p == digits)
            Fail(QStringLiteral("valeur invalide"));
        bool integral = true;
        if (p < FEnd && *p == '.') {
            integral = false;
            ++p;
            const char *fraction = p;
            while (p < FEnd && *p >= '0' && *p <= '9')
                ++p;
            if (p == fraction)
                Fail(QStringLiteral("nombre invalide"));
        }
        if (p < FEnd && (*p == 'e' || *p == 'E')) {
            integral = false;
            ++p;
            if (p < FEnd && (*p == '+' || *p == '-'))
                ++p;
            const char *exponent = p;
            while (p < FEnd && *p >= '0' && *p <= '9')
                ++p;
            if (p == exponent)
                Fail(QStringLiteral("nombre invalide"));
        }
        aResult.Type = TScalar::TType::Number;
        // Whole literals are tried as qint64 first to keep all their digits. One that does not
        // fit, such as 9223372036854775808, falls through and is read as a double with IsInteger
        // left false.
        if (integral) {
            const auto [end, error] = std::from_chars(start, p, aResult.Integer);
            if (error == std::errc() && end == p) {
                aResult.IsInteger = true;
                aResult.Number = double(aResult.Integer);
                FPos = p;
                return;
            }
        }
        // A number too large for a double, such as 1e999, is refused here and not turned into
        // infinity.
        const auto [end, error] = std::from_chars(start, p, aResult.Number);
        if (error != std::errc() || end != p || !std::isfinite(aResult.Number))
            Fail(QStringLiteral("nombre hors limites"));
        FPos = p;
    }

    // FBegin serves only to compute offsets for error messages; reading moves FPos between it and
    // FEnd, which is one past the last byte.
    const char *FBegin;
    const char *FPos;
    const char *FEnd;
};

// What the reader needs per column while loading: the definition, the name as UTF-8 for comparing
// with raw member names, and the memory of the last text.
struct TColumn
{
    TFieldDef Def;
    QByteArray Utf8Name;
    // The last text read in this column, as in the stream and as read: a row that repeats it
    // (a fund raising's name, a seller, a city) shares it instead of holding a copy.
    QByteArrayView LastRaw;
    // The slot that holds the text of LastRaw; it has a meaning only while LastRaw is not null.
    // The initial 0 may equal the first slot, which merely clears a view that is already null.
    quint32 LastSlot = 0;
};

class TReader
{
public:
    explicit TReader(const QByteArray &aData)
        : FCursor(aData)
        , FSize(aData.size())
    {
    }

    // Good for one call per reader, since the table is moved out at the end. Trailing data is
    // checked before the two "not found" cases, so a stream with both problems reports the
    // trailing data.
    TDatasetTable Read()
    {
        bool found = false;
        ForEachMember([&](QStringView aName) {
            if (aName == u"FDBS") {
                found = true;
                ReadFdbs();
            } else {
                FCursor.Skip();
            }
        });
        FCursor.ExpectEnd();
        if (!found)
            throw EDatasetStorage(QStringLiteral("Flux de données JSON invalide : aucun objet « FDBS »"));
        if (!FTableFound)
            throw EDatasetStorage(QStringLiteral("Flux de données JSON invalide : aucune table"));
        return std::move(FTable);
    }

private:
    template <typename F> void ForEachMember(F aHandler)
    {
        // The handler must consume the member's value, or the next NextMember finds that value
        // where it expects a comma. The name it receives views a temporary string that dies when
        // the handler returns, so it must be copied to be kept.
        FCursor.Expect('{');
        bool first = true;
        QByteArrayView raw;
        bool escaped = false;
        while (FCursor.NextMember(first, raw, escaped))
            aHandler(QStringView(FCursor.Decode(raw, escaped)));
    }

    template <typename F> void ForEachItem(F aHandler)
    {
        FCursor.Expect('[');
        bool first = true;
        while (FCursor.NextItem(first))
            aHandler();
    }

    void ReadFdbs()
    {
        ForEachMember([&](QStringView aName) {
            if (aName == u"Manager")
                ReadManager();
            else
                FCursor.Skip();
        });
    }

    void ReadManager()
    {
        ForEachMember([&](QStringView aName) {
            if (aName == u"TableList" && !FTableFound) {
                ForEachItem([&] {
                    // Only the first table is loaded. The later ones are still walked by Skip,
                    // which keeps the cursor in step and refuses broken syntax in them.
                    if (FTableFound)
                        FCursor.Skip();
                    else
                        ReadTable();
                });
            } else {
                FCursor.Skip();
            }
        });
    }

    void ReadTable()
    {
        // Set before any member is read, so even an empty object counts as the table, with no
        // columns and no rows.
        FTableFound = true;
        bool haveColumns = false;
        // Start of a row list met before any column list. The rows cannot be typed yet, so the
        // place is remembered and they are read once the whole table object has been walked.
        const char *pendingRows = nullptr;
        ForEachMember([&](QStringView aName) {
            if (aName == u"Name") {
                const TScalar name = FCursor.Scalar();
                if (name.Type == TScalar::TType::String)
                    FTable.TableName = name.Text;
            } else if (aName == u"ColumnList" && !haveColumns) {
                // Only the first column list counts; a later one would add columns after rows may
                // already have been stored.
                ReadColumns(FCursor.Value());
                haveColumns = true;
            } else if (aName == u"RowList" && !pendingRows && FTable.Rows.empty()) {
                if (haveColumns) {
                    ReadRows();
                } else {
                    pendingRows = FCursor.Position();
                    // Moves past the rows for now, to look for a column list behind them.
                    FCursor.Skip();
                }
            } else {
                FCursor.Skip();
            }
        });
        if (!pendingRows)
            return;
        // The place just after the table object. It has to be restored once the rows are replayed,
        // because the walk through "TableList" goes on from there.
        const char *end = FCursor.Position();
        FCursor.SetPosition(pendingRows);
        if (haveColumns) {
            ReadRows();
        } else {
            // No column list came at all, so the parsed rows serve twice: first to deduce the
            // columns, then to be stored.
            const TJsonValue rows = FCursor.Value();
            InferColumns(rows);
            ReadRows(rows);
        }
        FCursor.SetPosition(end);
    }

    // For errors of content, not of syntax; unlike the cursor's Fail it gives no offset.
    [[noreturn]] static void Fail(const QString &aWhat)
    {
        throw EDatasetStorage(QStringLiteral("Flux de données JSON invalide : %1").arg(aWhat));
    }

    // Adds the column to the name index, the reader's list, the table and the store together, so
    // that one index is good for all of them. Names are compared case-folded: "City" and "CITY"
    // count as the same column and are refused.
    void AddColumn(TFieldDef aDef)
    {
        const QString folded = aDef.Name.toCaseFolded();
        if (FByName.contains(folded))
            Fail(QStringLiteral("la colonne « %1 » figure deux fois").arg(aDef.Name));
        // The size before the push is the index the new column is about to get.
        FByName.insert(folded, int(FColumns.size()));
        FColumns.push_back({aDef, aDef.Name.toUtf8(), {}, {}});
        FTable.Columns.append(aDef);
        FTable.Store->AddColumns({TFieldValue::StoredType(aDef.DataType)});
    }

    void ReadColumns(const TJsonValue &aList)
    {
        if (!aList.IsArray)
            Fail(QStringLiteral("« ColumnList » n'est pas une liste"));
        for (const auto &item : aList.Members) {
            const TJsonValue &column = item.second;
            if (!column.IsObject)
                Fail(QStringLiteral("une colonne n'est pas un objet"));
            const TJsonValue *name = column.Member(u"Name");
            if (!name || name->Scalar.Type != TScalar::TType::String || name->Scalar.Text.isEmpty())
                Fail(QStringLiteral("une colonne n'a pas de nom"));
            TFieldDef def;
            def.Name = name->Scalar.Text;
            const TJsonValue *type = column.Member(u"DataType");
            if (!type || type->Scalar.Type != TScalar::TType::String)
                Fail(QStringLiteral("la colonne « %1 » n'a pas de type de données").arg(def.Name));
            const auto info = TDatasetFormat::TypeInfo(type->Scalar.Text);
            if (!info)
                Fail(QStringLiteral("la colonne « %1 » a un type de données inconnu : « %2 »")
                         .arg(def.Name, type->Scalar.Text));
            def.DataType = info->FieldType;
            // The size is optional. A missing, negative, fractional or too large one is ignored
            // and leaves def.Size at its default, where a bad name or type fails the stream.
            if (const TJsonValue *size = column.Member(u"Size")) {
                if (size->Scalar.Type == TScalar::TType::Number && size->Scalar.IsInteger &&
                    size->Scalar.Integer >= 0 && size->Scalar.Integer <= std::numeric_limits<int>::max())
                    def.Size = int(size->Scalar.Integer);
            }
            // Gives three answers: true, false, or nullopt when the member is absent or not a
            // boolean.
            auto flag = [&column](const char16_t *aName) {
                const TJsonValue *value = column.Member(aName);
                return value && value->Scalar.Type == TScalar::TType::Boolean
                           ? std::optional<bool>(value->Scalar.Bool)
                           : std::nullopt;
            };
            // Comparing nullopt with false gives false, so a column is required only when
            // "AllowNull" is explicitly false.
            def.Required = flag(u"AllowNull") == false;
            def.ReadOnly = flag(u"ReadOnly").value_or(false);
            // Changes the type only for integer columns, and before AddColumn, which derives the
            // stored type from it.
            if (flag(u"AutoInc").value_or(false) && TFieldValue::IsInteger(def.DataType))
                def.DataType = TFieldType::AutoInc;
            AddColumn(def);
        }
    }

    // Rows read straight from the stream, with the columns known.
    void ReadRows()
    {
        // "RowState", "Original" and "Current" may come in any order, so this loop only collects
        // them and AddRow settles their meaning once the row has been read to its end.
        ForEachItem([&] {
            TDatasetTable::TRow row;
            bool hasState = false;
            bool hasOriginal = false;
            bool hasCurrent = false;
            ForEachMember([&](QStringView aName) {
                if (aName == u"RowState") {
                    const TScalar state = FCursor.Scalar();
                    // A null state counts as no state, and AddRow then deduces one; any other
                    // unknown state is an error.
                    if (state.Type != TScalar::TType::Null) {
                        const auto status = state.Type == TScalar::TType::String
                                                ? TDatasetFormat::RowState(state.Text)
                                                : std::nullopt;
                        if (!status)
                            Fail(QStringLiteral("état de ligne inconnu"));
                        row.Status = *status;
                        hasState = true;
                    }
                } else if (aName == u"Original") {
                    row.Original = ReadValues();
                    hasOriginal = true;
                } else if (aName == u"Current") {
                    row.Current = ReadValues();
                    hasCurrent = true;
                } else {
                    FCursor.Skip();
                }
            });
            AddRow(std::move(row), hasState, hasOriginal, hasCurrent);
        });
    }

    void AddRow(TDatasetTable::TRow aRow, bool bHasState, bool bHasOriginal, bool bHasCurrent)
    {
        constexpr quint32 KNone = TDatasetTable::KNoSlot;
        // Without a state the value objects decide: both mean Modified, "Current" alone means
        // Inserted. A row with "Original" alone, or with neither, keeps the status TRow starts
        // with.
        if (!bHasState && bHasCurrent)
            aRow.Status = bHasOriginal ? TUpdateStatus::Modified : TUpdateStatus::Inserted;
        // A row takes its values from "Current" when it has one.
        if (aRow.Status == TUpdateStatus::Unmodified || aRow.Status == TUpdateStatus::Deleted) {
            // Unmodified and deleted rows keep their values in Original and have no Current. With
            // slots 4 and 5 read for the two, Original becomes 5 and Current becomes KNone.
            if (bHasCurrent)
                aRow.Original = aRow.Current;
            aRow.Current = KNone;
        } else if (aRow.Status == TUpdateStatus::Inserted) {
            // Inserted rows are the mirror case: the values belong in Current, wherever the stream
            // put them, and there is no Original.
            if (!bHasCurrent)
                aRow.Current = aRow.Original;
            aRow.Original = KNone;
        } else if (!bHasCurrent) {
            // With the remaining states, a row lacking "Current" lets both members refer to the
            // one slot that was read.
            aRow.Current = aRow.Original;
        }
        // Such a row never went through NewSlot, so its cells are counted here; otherwise a long
        // list of empty rows would escape the limit.
        if (!bHasOriginal && !bHasCurrent)
            CountCells();
        FTable.Rows.push_back(std::move(aRow));
    }

    // Every row takes a slot per column in memory, whatever it costs in the stream.
    void CountCells()
    {
        // The limit grows with the stream. With 1000 bytes and 100 columns it is 1000000 + 4 *
        // 1000 = 1004000 cells, so 10040 slots pass and the next one fails.
        FCells += qint64(FColumns.size());
        if (FCells > KCellBudget + 4 * FSize)
            Fail(QStringLiteral("plus de lignes que la taille du flux ne le permet"));
    }

    quint32 NewSlot()
    {
        // Counted before the slot is added, so the limit stops the load before the memory is
        // taken.
        CountCells();
        return FTable.Store->AddSlot();
    }

    int ColumnOf(QByteArrayView aRaw, bool bEscaped)
    {
        // Bets that members follow the column order, so that usually one byte comparison is
        // enough, without decoding or hashing. A miss, a different letter case or an escaped name
        // goes through the case-folded index, which gives -1 for an unknown name.
        const int expected = FNextColumn;
        if (!bEscaped && expected < int(FColumns.size()) && FColumns[size_t(expected)].Utf8Name == aRaw)
            return expected;
        const QString name = FCursor.Decode(aRaw, bEscaped);
        return FByName.value(name.toCaseFolded(), -1);
    }

    quint32 ReadValues()
    {
        // Each value object gets a slot of its own, so a row with both "Original" and "Current"
        // takes two.
        const quint32 slot = NewSlot();
        TColumnStore &store = *FTable.Store;
        FCursor.Expect('{');
        bool first = true;
        QByteArrayView raw;
        bool escaped = false;
        // Every object starts the guess again at the first column.
        FNextColumn = 0;
        while (FCursor.NextMember(first, raw, escaped)) {
            const int column = ColumnOf(raw, escaped);
            if (column < 0) {
                // Members that match no column are ignored, but their values must still be
                // consumed.
                FCursor.Skip();
                continue;
            }
            FNextColumn = column + 1;
            TColumn &target = FColumns[size_t(column)];
            const TFieldType type = target.Def.DataType;
            // The shortcut to the column's last text holds only while that text is the last
            // value written to the column: a member given twice in a row may overwrite it.
            if (target.LastSlot == slot)
                target.LastRaw = {};
            if (FCursor.Peek() == '"') {
                if (TFieldValue::IsText(type)) {
                    QByteArrayView text;
                    bool textEscaped = false;
                    FCursor.RawString(text, textEscaped);
                    // Equal raw bytes decode to equal text, so the comparison is made before any
                    // decoding. The test on data() tells "nothing remembered" from a remembered
                    // empty string, whose pointer is not null. After a hit LastSlot keeps naming
                    // the earlier slot, which still holds the text.
                    if (target.LastRaw.data() && text == target.LastRaw) {
                        store.CopyCell(target.LastSlot, slot, column);
                        continue;
                    }
                    target.LastRaw = text;
                    target.LastSlot = slot;
                    // Escaped text must be resolved first and single-byte text must be normalized,
                    // so both take the longer way through a QString below.
                    if (!textEscaped && !TFieldValue::IsSingleByteText(type)) {
                        // Decoded straight into the column's buffer.
                        QChar *out = reinterpret_cast<QChar *>(
                            store.BeginText(column, FUtf8.requiredSpace(text.size())));
                        // requiredSpace is an upper bound, since one character may take several
                        // bytes. The end pointer returned by the decoder gives the length really
                        // written, which is what EndText receives.
                        const qsizetype length = text.isEmpty() ? 0 : FUtf8.appendToBuffer(out, text) - out;
                        store.EndText(slot, column, length);
                        continue;
                    }
                    const QString decoded = FCursor.Decode(text, textEscaped);
                    store.SetText(slot, column,
                                  TFieldValue::IsSingleByteText(type) ? TWin1252::Normalize(decoded)
                                                                      : decoded);
                    continue;
                }
                if (type == TFieldType::DateTime) {
                    // Peek has already skipped the spaces, so this is the opening quote itself.
                    // When the quick form does not match, the cursor returns here and Scalar reads
                    // the same string again.
                    const char *start = FCursor.Position();
                    QByteArrayView text;
                    bool textEscaped = false;
                    FCursor.RawString(text, textEscaped);
                    if (const auto ms = textEscaped ? std::nullopt : EpochMilliseconds(text)) {
                        store.SetDateTime(slot, column, *ms);
                        continue;
                    }
                    FCursor.SetPosition(start);
                }
            }
            // Text columns arrive here only with something other than a string; a null is then
            // stored as an empty value and the rest is refused by Convert.
            const TScalar value = FCursor.Scalar();
            if (!StoreScalar(store, slot, column, type, value))
                store.SetValue(slot, column, Convert(target.Def, value));
        }
        return slot;
    }

    // The frequent values straight into their cells; false for the others.
    static bool StoreScalar(TColumnStore &aStore, quint32 aSlot, int aColumn, TFieldType aType,
                            const TScalar &aValue)
    {
        using T = TScalar::TType;
        switch (aType) {
        case TFieldType::Integer:
        case TFieldType::AutoInc:
            // Anything but a whole literal within int is left to Convert. A value such as 3.0
            // takes that way and is accepted there as 3.
            if (aValue.Type != T::Number || !aValue.IsInteger ||
                aValue.Integer < std::numeric_limits<int>::min() ||
                aValue.Integer > std::numeric_limits<int>::max())
                return false;
            aStore.SetInteger(aSlot, aColumn, aValue.Integer);
            return true;
        case TFieldType::Boolean:
            if (aValue.Type != T::Boolean)
                return false;
            aStore.SetBoolean(aSlot, aColumn, aValue.Bool);
            return true;
        case TFieldType::Float:
            if (aValue.Type != T::Number)
                return false;
            aStore.SetFloat(aSlot, aColumn, aValue.Number);
            return true;
        case TFieldType::Single:
            if (aValue.Type != T::Number)
                return false;
            // Rounded to float first, so that the cell holds what a single can represent: 0.1
            // becomes about 0.10000000149.
            aStore.SetFloat(aSlot, aColumn, double(float(aValue.Number)));
            return true;
        default:
            return false;
        }
    }

    // "YYYYMMDDTHHNNSS" or "YYYY-MM-DDTHH:NN:SS", the forms servers write, as milliseconds
    // since 1970-01-01 on the zone-free scale; nullopt for any other form (read the long way).
    static std::optional<qint64> EpochMilliseconds(QByteArrayView aText)
    {
        const char *p = aText.data();
        // Reads aCount digits at aAt and stops at the first other character. It does not check
        // bounds, so the length of the text must be tested before it is called.
        auto number = [p](int aAt, int aCount, int &aValue) {
            int value = 0;
            for (int i = aAt; i < aAt + aCount; ++i) {
                if (p[i] < '0' || p[i] > '9')
                    return false;
                value = value * 10 + (p[i] - '0');
            }
            aValue = value;
            return true;
        };
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
        bool ok = false;
        // The size test comes first, so that the fixed positions looked at after it exist.
        if (aText.size() == 15 && p[8] == 'T')
            ok = number(0, 4, y) && number(4, 2, mo) && number(6, 2, d) && number(9, 2, h) &&
                 number(11, 2, mi) && number(13, 2, sec);
        else if (aText.size() == 19 && p[4] == '-' && p[7] == '-' && p[10] == 'T' && p[13] == ':' &&
                 p[16] == ':')
            ok = number(0, 4, y) && number(5, 2, mo) && number(8, 2, d) && number(11, 2, h) &&
                 number(14, 2, mi) && number(17, 2, sec);
        // Digits alone cannot give a negative, so upper bounds are enough. The month and the day
        // are left to QDate::isValid, which knows the length of each month.
        if (!ok || h > 23 || mi > 59 || sec > 59)
            return std::nullopt;
        const QDate date(y, mo, d);
        if (!date.isValid())
            return std::nullopt;
        constexpr qint64 KEpochDay = 2440588; // the Julian day of 1970-01-01
        // 2000-01-01T00:01:00 has the Julian day 2451545, which is 10957 days after the epoch:
        // 10957 * 86400000 + 60 * 1000 = 946684860000. The Julian day is 64-bit, so the product
        // does not overflow an int.
        return (date.toJulianDay() - KEpochDay) * 86400000 + ((h * 60 + mi) * 60 + sec) * 1000;
    }

    static QVariant Convert(const TFieldDef &aDef, const TScalar &aValue)
    {
        using T = TScalar::TType;
        if (aValue.Type == T::Null)
            return QVariant();
        // Never really returns, because Fail throws; the return type lets callers write "return
        // wrong()".
        auto wrong = [&aDef]() -> QVariant {
            Fail(QStringLiteral("type de valeur incorrect pour la colonne « %1 »").arg(aDef.Name));
        };
        const TFieldType type = aDef.DataType;
        if (TFieldValue::IsInteger(type)) {
            if (aValue.Type != T::Number)
                return wrong();
            // Accepts a number written with a fraction or an exponent when it is whole: 3.0 and
            // 1e3 pass, 3.5 does not. The bound of 9e18 lies below the largest qint64, so the cast
            // that follows cannot overflow.
            if (!aValue.IsInteger &&
                (aValue.Number != std::floor(aValue.Number) || std::fabs(aValue.Number) > 9e18))
                return wrong();
            try {
                return TFieldValue::Coerce(type, aValue.IsInteger ? aValue.Integer : qint64(aValue.Number));
            } catch (const EConvertError &) {
                // Turns the conversion error into the reader's own, naming the column.
                Fail(QStringLiteral("valeur hors limites pour la colonne « %1 »").arg(aDef.Name));
            }
        }
        if (TFieldValue::IsFloat(type)) {
            if (aValue.Type != T::Number)
                return wrong();
            return TFieldValue::Coerce(type, aValue.Number);
        }
        if (type == TFieldType::Boolean) {
            if (aValue.Type == T::Boolean)
                return aValue.Bool;
            // Numbers are accepted as booleans: 0 is false and any other value is true.
            if (aValue.Type == T::Number)
                return aValue.Number != 0;
            return wrong();
        }
        if (aValue.Type != T::String)
            return wrong();
        if (TFieldValue::IsText(type))
            return TFieldValue::IsSingleByteText(type) ? TWin1252::Normalize(aValue.Text) : aValue.Text;
        if (type == TFieldType::Blob) {
            // With this option a single invalid character refuses the whole value; by default Qt
            // would skip it and return altered bytes.
            auto decoded = QByteArray::fromBase64Encoding(aValue.Text.toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                Fail(QStringLiteral("Base64 invalide dans la colonne « %1 »").arg(aDef.Name));
            return *decoded;
        }
        // The types not handled above are read as dates and times, then brought to the column's
        // own type. The error message quotes at most 40 characters of the text.
        const auto when = TFieldValue::ParseDateTime(aValue.Text);
        if (!when)
            Fail(QStringLiteral("date « %1 » invalide dans la colonne « %2 »")
                     .arg(aValue.Text.left(40), aDef.Name));
        return TFieldValue::Coerce(type, *when);
    }

    // A minimal stream names no columns: they come from the rows' members, in order of
    // appearance, typed by their values.
    void InferColumns(const TJsonValue &aRows)
    {
        if (!aRows.IsArray)
            Fail(QStringLiteral("« RowList » n'est pas une liste"));
        // The kinds of value met under one name over all the rows. Large stands for whole numbers
        // outside the range of int; nulls set no flag.
        struct TSeen
        {
            QString Name;
            bool Bool = false, Integer = false, Large = false, Number = false, Text = false;
            int Length = 0;
        };
        QList<TSeen> seen;
        QHash<QString, int> byName;
        for (const auto &row : aRows.Members) {
            if (!row.second.IsObject)
                Fail(QStringLiteral("une ligne n'est pas un objet"));
            // "Original" is taken before "Current" whatever their order in the row, and this fixes
            // the order in which new columns appear.
            for (const char16_t *part : {u"Original", u"Current"}) {
                const TJsonValue *values = row.second.Member(part);
                if (!values)
                    continue;
                if (!values->IsObject)
                    Fail(QStringLiteral("les valeurs d'une ligne ne sont pas un objet"));
                for (const auto &member : values->Members) {
                    const QString folded = member.first.toCaseFolded();
                    if (member.first.isEmpty())
                        Fail(QStringLiteral("une valeur n'a pas de nom de colonne"));
                    auto it = byName.find(folded);
                    // The first spelling met names the column; later ones differing only in case
                    // join it.
                    if (it == byName.end()) {
                        it = byName.insert(folded, int(seen.size()));
                        seen.append(TSeen{member.first});
                    }
                    // Taken after the append, which may move the list's elements and would leave
                    // an earlier reference dangling.
                    TSeen &s = seen[it.value()];
                    const TScalar &v = member.second.Scalar;
                    if (member.second.IsObject || member.second.IsArray)
                        Fail(QStringLiteral("type de valeur incorrect pour la colonne « %1 »")
                                 .arg(member.first));
                    switch (v.Type) {
                    case TScalar::TType::Boolean:
                        s.Bool = true;
                        break;
                    case TScalar::TType::Number:
                        if (!v.IsInteger)
                            s.Number = true;
                        else if (v.Integer < std::numeric_limits<int>::min() ||
                                 v.Integer > std::numeric_limits<int>::max())
                            s.Large = true;
                        else
                            s.Integer = true;
                        break;
                    case TScalar::TType::String:
                        s.Text = true;
                        s.Length = std::max(s.Length, int(v.Text.size()));
                        break;
                    default:
                        break;
                    }
                }
            }
        }
        for (const TSeen &s : seen) {
            TFieldDef def;
            def.Name = s.Name;
            // The three numeric flags count as one kind, so whole and fractional numbers together
            // remain a numeric column.
            const int kinds = int(s.Bool) + int(s.Integer || s.Large || s.Number) + int(s.Text);
            // Mixed kinds fall back to text, as do names that only ever had nulls. 1 in one row
            // and true in another give two kinds, hence a String column.
            if (kinds > 1 || s.Text || kinds == 0) {
                def.DataType = TFieldType::String;
                def.Size = std::max(1, s.Length);
            } else if (s.Bool) {
                def.DataType = TFieldType::Boolean;
            } else if (s.Number) {
                def.DataType = TFieldType::Float;
            } else {
                // One large value is enough for the whole column: 1 and 3000000000 together give
                // LargeInt.
                def.DataType = s.Large ? TFieldType::LargeInt : TFieldType::Integer;
            }
            AddColumn(def);
        }
    }

    // Lets numbers and booleans enter a column that was deduced as text; strings and nulls pass
    // unchanged. Seventeen significant digits are enough to get the same double back, so 0.1
    // becomes 0.10000000000000001.
    static TScalar AsText(const TScalar &aValue)
    {
        if (aValue.Type != TScalar::TType::Number && aValue.Type != TScalar::TType::Boolean)
            return aValue;
        TScalar text;
        text.Type = TScalar::TType::String;
        if (aValue.Type == TScalar::TType::Boolean)
            text.Text = aValue.Bool ? QStringLiteral("True") : QStringLiteral("False");
        else
            text.Text =
                aValue.IsInteger ? QString::number(aValue.Integer) : QString::number(aValue.Number, 'g', 17);
        return text;
    }

    // Rows of a minimal stream, from the parsed list.
    void ReadRows(const TJsonValue &aRows)
    {
        // Relies on InferColumns having run on this same list: it has already refused rows and
        // value sets that are not objects.
        for (const auto &item : aRows.Members) {
            const TJsonValue &row = item.second;
            TDatasetTable::TRow stored;
            bool hasState = false;
            if (const TJsonValue *state = row.Member(u"RowState");
                state && state->Scalar.Type != TScalar::TType::Null) {
                const auto status = state->Scalar.Type == TScalar::TType::String
                                        ? TDatasetFormat::RowState(state->Scalar.Text)
                                        : std::nullopt;
                if (!status)
                    Fail(QStringLiteral("état de ligne inconnu"));
                stored.Status = *status;
                hasState = true;
            }
            auto values = [this](const TJsonValue &aObject) {
                const quint32 slot = NewSlot();
                for (const auto &member : aObject.Members) {
                    // The default of -1 cannot come up here, since InferColumns made a column for
                    // every member name in these rows. Without that, the index on the next line
                    // would be invalid.
                    const int column = FByName.value(member.first.toCaseFolded(), -1);
                    const TFieldDef &def = FColumns[size_t(column)].Def;
                    FTable.Store->SetValue(slot, column,
                                           Convert(def, def.DataType == TFieldType::String
                                                            ? AsText(member.second.Scalar)
                                                            : member.second.Scalar));
                }
                return slot;
            };
            const TJsonValue *original = row.Member(u"Original");
            const TJsonValue *current = row.Member(u"Current");
            if (original)
                stored.Original = values(*original);
            if (current)
                stored.Current = values(*current);
            AddRow(std::move(stored), hasState, original != nullptr, current != nullptr);
        }
    }

    TJsonCursor FCursor;
    // Stateless, so that a sequence cut off at the end of one text does not leak into the next
    // one. ConvertInitialBom keeps a leading U+FEFF as a character of the text, where the decoder
    // would otherwise drop it.
    QStringDecoder FUtf8{QStringDecoder::Utf8,
                         QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
    TDatasetTable FTable;
    // In the same order as FTable.Columns and the store's columns. It no longer changes once rows
    // are being read, so references to its elements stay valid during a row.
    std::vector<TColumn> FColumns;
    QHash<QString, int> FByName;
    // The index ColumnOf tries first; it may equal the number of columns after the last one was
    // read.
    int FNextColumn = 0;
    bool FTableFound = false;
    qint64 FSize = 0;
    qint64 FCells = 0;
};

} // namespace

// The reader lives only for this call and aData outlasts it, so the views into the bytes stay
// valid. The table is moved out, and a failed read leaves no partial result because the exception
// discards it.
TDatasetTable TJsonDatasetReader::Read(const QByteArray &aData)
{
    TReader reader(aData);
    return reader.Read();
}
