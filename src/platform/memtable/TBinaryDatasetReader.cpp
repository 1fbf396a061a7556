/*
 * Turns a byte buffer in the "ADBS" layout into one TDatasetTable. TReader checks the 12-byte
 * header, jumps to the name dictionary behind the objects, then comes back and walks the object
 * tree, whose object names, property names and enumeration values are indexes into that
 * dictionary. FPos is the read position and FEnd the limit that Need tests, so both must be set
 * before a section is read. Columns have to come before rows, because a row value carries just a
 * column index and its byte length follows from that column's kind. Faults found in the data leave
 * through Fail, with no partial table returned.
 */
#include "platform/memtable/TBinaryDatasetReader.h"

#include "platform/memtable/EDatasetStorage.h"
#include "platform/memtable/TDatasetFormat.h"
#include "platform/memtable/TFieldValue.h"
#include "platform/memtable/TWin1252.h"

#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Token bytes that open and close an object. They share their place with the low byte of a
// property's or column's index, so an index whose low byte is 0xFE cannot be told from a close.
constexpr unsigned char KOpen = 0xFF;
constexpr unsigned char KClose = 0xFE;
constexpr int KHeaderSize = 12;
// Limits the recursion of SkipObject, so that deeply nested objects end in an error and do not
// exhaust the stack.
constexpr int KMaxDepth = 32;
// Rows times columns a stream may hold beyond four per byte of its size: an empty row costs
// a few bytes in the stream but a slot per column in memory.
constexpr qint64 KCellBudget = 1000000;

// The type decides how many bytes follow a property's index: one for Boolean, four for Integer, a
// length and UTF-16 bytes for Text, and a two-byte name index for Enumeration.
enum class TPropertyType
{
    Boolean,
    Integer,
    Text,
    Enumeration
};

// The properties the format carries, by the type of their value: the stream names no
// types, so a property of another name cannot be read past.
const struct
{
    const char16_t *Name;
    TPropertyType Type;
} KProperties[] = {
    {u"UpdatesRegistry", TPropertyType::Boolean},
    {u"EnforceConstraints", TPropertyType::Boolean},
    {u"Searchable", TPropertyType::Boolean},
    {u"AllowNull", TPropertyType::Boolean},
    {u"Base", TPropertyType::Boolean},
    {u"OInUpdate", TPropertyType::Boolean},
    {u"OInWhere", TPropertyType::Boolean},
    {u"OInKey", TPropertyType::Boolean},
    {u"AutoInc", TPropertyType::Boolean},
    {u"ReadOnly", TPropertyType::Boolean},
    {u"FixedLen", TPropertyType::Boolean},
    {u"Internal", TPropertyType::Boolean},
    {u"Calculated", TPropertyType::Boolean},
    {u"Version", TPropertyType::Integer},
    {u"SourceID", TPropertyType::Integer},
    {u"TabID", TPropertyType::Integer},
    {u"MinimumCapacity", TPropertyType::Integer},
    {u"Size", TPropertyType::Integer},
    {u"Precision", TPropertyType::Integer},
    {u"Scale", TPropertyType::Integer},
    {u"RowID", TPropertyType::Integer},
    {u"SavePoint", TPropertyType::Integer},
    {u"SourceSize", TPropertyType::Integer},
    {u"Name", TPropertyType::Text},
    {u"SourceName", TPropertyType::Text},
    {u"OriginColName", TPropertyType::Text},
    {u"OriginTabName", TPropertyType::Text},
    {u"Expression", TPropertyType::Text},
    {u"DataType", TPropertyType::Enumeration},
    {u"SourceDataType", TPropertyType::Enumeration},
    {u"RowState", TPropertyType::Enumeration},
};

struct TProperty
{
    QString Name;
    TPropertyType Type = TPropertyType::Integer;
    bool Bool = false;
    qint32 Integer = 0;
    QString Text; // text, or the name of an enumeration value
};

struct TColumn
{
    TFieldDef Def;
    TDatasetFormat::TBinaryKind Binary = TDatasetFormat::TBinaryKind::Unsupported;
    // The last text read in this column: a row that repeats it (a fund raising's name, a
    // seller, a city) shares it instead of holding a copy of its own.
    qint64 LastPos = -1;
    qint32 LastLength = 0;
    quint32 LastSlot = 0;
};

// Good for one call of Read: the position, the names and the counters are not reset, and the
// finished table is moved out. It keeps a bare pointer into the byte array, which must outlive it.
class TReader
{
public:
    explicit TReader(const QByteArray &aData)
        : FData(reinterpret_cast<const unsigned char *>(aData.constData()))
        , FSize(aData.size())
    {
    }

    // Order matters here. The dictionary lies behind the objects but is needed to understand them,
    // so it is read first; FEnd is then pulled back to its start, which keeps object data from
    // running into the names.
    TDatasetTable Read()
    {
        if (FSize < KHeaderSize || std::memcmp(FData, "ADBS", 4) != 0)
            Fail(QStringLiteral("l'en-tête « ADBS » manque"));
        FPos = 4;
        FEnd = KHeaderSize;
        const qint32 version = Get<qint32>();
        if (version < 1 || version > 1000)
            Fail(QStringLiteral("version %1 inconnue").arg(version));
        const qint32 offset = Get<qint32>();
        if (offset < KHeaderSize || offset > FSize)
            Fail(QStringLiteral("la position %1 du dictionnaire des noms est hors du fichier").arg(offset));
        ReadDictionary(offset);
        FEnd = offset;
        FPos = KHeaderSize;

        if (OpenName() != u"Manager")
            Fail(QStringLiteral("le premier objet n'est pas « Manager »"));
        // Manager's children: a table list is read as long as no table was found, while other
        // objects, such as relations or the journal, are stepped over at depth 1. Loose properties
        // are decoded just to move past them.
        while (true) {
            const unsigned char token = Token();
            if (token == KClose) {
                ++FPos;
                break;
            }
            if (token == KOpen) {
                const QString name = OpenName();
                if (name == u"TableList" && !FTableFound)
                    ReadTableList();
                else
                    SkipObject(1);
            } else {
                ReadProperty();
            }
        }
        // Manager must end exactly where the dictionary begins; bytes left between them mean that
        // the structure and the offset do not agree.
        if (FPos != FEnd)
            Fail(QStringLiteral("données en trop après les objets"));
        if (!FTableFound)
            Fail(QStringLiteral("aucune table"));
        return std::move(FTable);
    }

private:
    // Reports FPos as the fault's place, which is where reading stopped and so may lie just after
    // the bad value. Being noreturn, it lets callers go on without a branch for the failed case.
    [[noreturn]] void Fail(const QString &aWhat) const
    {
        throw EDatasetStorage(
            QStringLiteral("Flux de données binaire invalide à l'octet %1 : %2").arg(FPos).arg(aWhat));
    }

    // Guards reads against FEnd, not the end of the buffer. Comparing with the difference FEnd -
    // FPos avoids adding a large count to FPos, and a negative length from the stream is refused
    // too.
    void Need(qint64 aCount) const
    {
        if (aCount < 0 || aCount > FEnd - FPos)
            Fail(QStringLiteral("fin des données inattendue"));
    }

    // Copies the bytes out because values sit at arbitrary offsets and a cast pointer could be
    // misaligned. FPos moves once Need has accepted the size.
    template <typename T> T Get()
    {
        Need(sizeof(T));
        T value;
        std::memcpy(&value, FData + FPos, sizeof(T));
        FPos += sizeof(T);
        return qFromLittleEndian(value);
    }

    double GetDouble()
    {
        const quint64 bits = Get<quint64>();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    float GetFloat()
    {
        const quint32 bits = Get<quint32>();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // Checks that the announced bytes are really there before a caller allocates for them: a
    // length of 2,000,000,000 in a small stream fails here, and so does a negative one. FPos is
    // left at the first byte of the content.
    qint32 GetLength()
    {
        const qint32 length = Get<qint32>();
        Need(length);
        return length;
    }

    // Takes a length in bytes, so 6 gives three UTF-16 units. It does no bounds check of its own:
    // callers pass a length that went through Need or GetLength.
    QString GetUtf16(qint32 aByteLength)
    {
        if (aByteLength % 2)
            Fail(QStringLiteral("longueur impaire d'un texte UTF-16"));
        QString text(aByteLength / 2, Qt::Uninitialized);
        char16_t *out = reinterpret_cast<char16_t *>(text.data());
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            std::memcpy(out, FData + FPos, size_t(aByteLength));
        } else {
            for (qint32 i = 0; i < aByteLength / 2; ++i)
                out[i] = qFromLittleEndian<quint16>(FData + FPos + 2 * i);
        }
        FPos += aByteLength;
        return text;
    }

    // Entries run from aOffset to the end of the data without a count, each with a two-byte length
    // in bytes. Their order gives the index used by objects, properties and enumeration values, so
    // unknown names are kept too. The property type is resolved once per name here, which spares a
    // text search for every property read.
    void ReadDictionary(qint32 aOffset)
    {
        FPos = aOffset;
        FEnd = FSize;
        while (FPos < FEnd) {
            const quint16 length = Get<quint16>();
            Need(length);
            FNames.append(GetUtf16(length));
            const auto *known =
                std::find_if(std::begin(KProperties), std::end(KProperties),
                             [&](const auto &p) { return FNames.last() == QStringView(p.Name); });
            // -1 is no error yet: object names, data types and row states land here as well and
            // are not properties.
            FPropertyTypes.append(known == std::end(KProperties) ? -1 : int(known->Type));
        }
    }

    TPropertyType PropertyType(int aIndex) const
    {
        const int type = FPropertyTypes.value(aIndex, -1);
        if (type < 0)
            Fail(QStringLiteral("propriété « %1 » inconnue").arg(NameAt(aIndex).left(40)));
        return TPropertyType(type);
    }

    const QString &NameAt(int aIndex) const
    {
        if (aIndex < 0 || aIndex >= FNames.size())
            Fail(QStringLiteral("l'indice de nom %1 est hors du dictionnaire").arg(aIndex));
        return FNames[aIndex];
    }

    // Looks at the next byte without consuming it. For a property or a column index that byte is
    // the low half of the two-byte index, so the caller can still read the index whole.
    unsigned char Token() const
    {
        Need(1);
        return FData[FPos];
    }

    // Consumes the opening byte and a one-byte name index, so an object's name must be among the
    // first 256 of the dictionary.
    QString OpenName()
    {
        if (Get<quint8>() != KOpen)
            Fail(QStringLiteral("un objet était attendu"));
        return NameAt(Get<quint8>());
    }

    TProperty ReadProperty()
    {
        TProperty property;
        const int index = Get<quint16>();
        property.Name = NameAt(index);
        property.Type = PropertyType(index);
        switch (property.Type) {
        case TPropertyType::Boolean:
            property.Bool = Get<quint8>() != 0;
            break;
        case TPropertyType::Integer:
            property.Integer = Get<qint32>();
            break;
        case TPropertyType::Text:
            property.Text = GetUtf16(GetLength());
            break;
        case TPropertyType::Enumeration:
            property.Text = NameAt(Get<quint16>());
            break;
        }
        return property;
    }

    // Skips the rest of an object whose opening token was read.
    void SkipObject(int aDepth)
    {
        if (aDepth > KMaxDepth)
            Fail(QStringLiteral("objets imbriqués trop profondément"));
        while (true) {
            const unsigned char token = Token();
            if (token == KClose) {
                ++FPos;
                return;
            }
            if (token == KOpen) {
                const QString name = OpenName();
                // Row values are column indexes followed by raw bytes without property types, so
                // they cannot be skipped like other objects; a pass over them would take data for
                // tokens.
                if (name == u"Original" || name == u"Current")
                    Fail(QStringLiteral("valeurs de ligne hors d'une ligne"));
                SkipObject(aDepth + 1);
            } else {
                ReadProperty();
            }
        }
    }

    void ReadTableList()
    {
        while (true) {
            const unsigned char token = Token();
            if (token == KClose) {
                ++FPos;
                return;
            }
            if (token != KOpen)
                Fail(QStringLiteral("une liste de tables ne contient que des tables"));
            const QString name = OpenName();
            if (name != u"Table")
                Fail(QStringLiteral("une liste de tables ne contient que des tables"));
            // FTableFound is set on entry to ReadTable, so a second table in the list is refused
            // rather than merged into the first.
            if (FTableFound)
                Fail(QStringLiteral("plus d'une table"));
            ReadTable();
        }
    }

    // Properties and child objects may come in mixed order, with one rule: the columns before the
    // rows. A later ColumnList is skipped, which leaves the column indexes as they are, and a
    // further RowList adds its rows to the same table.
    void ReadTable()
    {
        FTableFound = true;
        bool haveColumns = false;
        while (true) {
            const unsigned char token = Token();
            if (token == KClose) {
                ++FPos;
                return;
            }
            if (token != KOpen) {
                const TProperty property = ReadProperty();
                if (property.Name == u"Name")
                    FTable.TableName = property.Text;
                continue;
            }
            const QString name = OpenName();
            if (name == u"ColumnList" && !haveColumns) {
                ReadColumns();
                haveColumns = true;
            } else if (name == u"RowList") {
                if (!haveColumns)
                    Fail(QStringLiteral("des lignes avant les colonnes"));
                ReadRows();
            } else {
                SkipObject(3);
            }
        }
    }

    // Appends every column to FTable.Columns, the store and FColumns in step, so that one index is
    // valid in the three of them. ReadTable calls this before any rows, so the store gets its
    // columns before its first slot.
    void ReadColumns()
    {
        while (true) {
            const unsigned char token = Token();
            if (token == KClose) {
                ++FPos;
                return;
            }
            if (token != KOpen || OpenName() != u"Column")
                Fail(QStringLiteral("une liste de colonnes ne contient que des colonnes"));
            TColumn column;
            // The properties may come in any order, so type, auto-increment and nullability are
            // collected first and combined after the closing token. A column without AllowNull
            // counts as nullable.
            bool autoInc = false;
            bool allowNull = true;
            QString typeName;
            while (Token() != KClose) {
                if (Token() == KOpen)
                    Fail(QStringLiteral("un objet dans une colonne"));
                const TProperty property = ReadProperty();
                if (property.Name == u"Name")
                    column.Def.Name = property.Text;
                else if (property.Name == u"DataType")
                    typeName = property.Text;
                else if (property.Name == u"Size")
                    column.Def.Size = std::max(0, property.Integer);
                else if (property.Name == u"AllowNull")
                    allowNull = property.Bool;
                else if (property.Name == u"ReadOnly")
                    column.Def.ReadOnly = property.Bool;
                else if (property.Name == u"AutoInc")
                    autoInc = property.Bool;
            }
            ++FPos;
            if (column.Def.Name.isEmpty())
                Fail(QStringLiteral("une colonne n'a pas de nom"));
            const auto info = TDatasetFormat::TypeInfo(typeName);
            if (!info || info->Binary == TDatasetFormat::TBinaryKind::Unsupported)
                Fail(QStringLiteral("la colonne « %1 » a un type de données non pris en charge : « %2 »")
                         .arg(column.Def.Name.left(40), typeName.left(40)));
            // The auto-increment mark changes the type for integer columns alone; on a text
            // column, for example, it is ignored.
            column.Def.DataType =
                autoInc && TFieldValue::IsInteger(info->FieldType) ? TFieldType::AutoInc : info->FieldType;
            column.Def.Required = !allowNull;
            column.Binary = info->Binary;
            const QString folded = column.Def.Name.toCaseFolded();
            if (FByName.contains(folded))
                Fail(QStringLiteral("la colonne « %1 » figure deux fois").arg(column.Def.Name.left(40)));
            FByName.insert(folded, int(FColumns.size()));
            FTable.Columns.append(column.Def);
            FTable.Store->AddColumns({TFieldValue::StoredType(column.Def.DataType)});
            FColumns.push_back(column);
        }
    }

    // Builds each row from its state and up to two sets of values. Properties other than RowState,
    // RowID among them, are read and dropped, and a second Original or Current fails.
    void ReadRows()
    {
        using TRow = TDatasetTable::TRow;
        while (true) {
            const unsigned char token = Token();
            if (token == KClose) {
                ++FPos;
                return;
            }
            if (token != KOpen || OpenName() != u"Row")
                Fail(QStringLiteral("une liste de lignes ne contient que des lignes"));
            TRow row;
            bool hasOriginal = false;
            bool hasCurrent = false;
            while (Token() != KClose) {
                if (Token() != KOpen) {
                    const TProperty property = ReadProperty();
                    if (property.Name == u"RowState") {
                        const auto state = TDatasetFormat::RowState(property.Text);
                        if (!state)
                            Fail(QStringLiteral("état de ligne « %1 » inconnu").arg(property.Text.left(40)));
                        row.Status = *state;
                    }
                    continue;
                }
                const QString name = OpenName();
                if (name == u"Original" && !hasOriginal) {
                    row.Original = ReadValues();
                    hasOriginal = true;
                } else if (name == u"Current" && !hasCurrent) {
                    row.Current = ReadValues();
                    hasCurrent = true;
                } else {
                    Fail(QStringLiteral("objet « %1 » inattendu dans une ligne").arg(name.left(40)));
                }
            }
            ++FPos;
            // Brings the two slots to the form the state calls for, even if the stream has the
            // values under the other name. Inserted keeps Current alone, Modified without a
            // Current takes the Original slot for it, and the remaining states keep Original
            // alone. For example, an inserted row with just Original in slot 7 ends with Current 7
            // and Original KNoSlot.
            if (row.Status == TUpdateStatus::Inserted) {
                if (!hasCurrent)
                    row.Current = row.Original;
                row.Original = TDatasetTable::KNoSlot;
            } else if (row.Status == TUpdateStatus::Modified) {
                if (!hasCurrent)
                    row.Current = row.Original;
            } else {
                if (!hasOriginal)
                    row.Original = row.Current;
                row.Current = TDatasetTable::KNoSlot;
            }
            // A row without values skipped ReadValues, where cells are counted, so it is counted
            // here; otherwise long runs of empty rows would escape the budget.
            if (!hasOriginal && !hasCurrent)
                CountCells();
            FTable.Rows.push_back(std::move(row));
        }
    }

    // Every row takes a slot per column in memory, whatever it costs in the stream.
    void CountCells()
    {
        // With 100 columns and a stream of 1,000 bytes the limit is 1,004,000 cells, reached after
        // 10,040 sets of values. A row with both Original and Current counts twice.
        FCells += qint64(FColumns.size());
        if (FCells > KCellBudget + 4 * FSize)
            Fail(QStringLiteral("plus de lignes que la taille des données ne le permet"));
    }

    // Counts the cells before it adds the slot, so the budget stops the growth before memory is
    // taken. Columns the stream leaves out keep what AddSlot gave them; the writer leaves out
    // nulls this way.
    quint32 ReadValues()
    {
        CountCells();
        const quint32 slot = FTable.Store->AddSlot();
        while (Token() != KClose) {
            const quint16 index = Get<quint16>();
            if (index >= FColumns.size())
                Fail(QStringLiteral("l'indice de colonne %1 est hors des %2 colonnes")
                         .arg(index)
                         .arg(FColumns.size()));
            ReadInto(FColumns[index], slot, index);
        }
        ++FPos;
        return slot;
    }

    // A text into the store, written straight into the column's buffer; the same bytes as the
    // column's previous text give the same text.
    void ReadText(TColumn &aColumn, bool bUtf16, quint32 aSlot, int aIndex)
    {
        TColumnStore &store = *FTable.Store;
        const qint32 length = GetLength();
        const unsigned char *bytes = FData + FPos;
        // Length first, then bytes: a previous text of 4 bytes is not compared with one of 6. The
        // bytes are compared in the input itself, so no decoded copy is needed, and LastPos at -1
        // keeps the first text out of this branch.
        if (aColumn.LastPos >= 0 && aColumn.LastLength == length &&
            std::memcmp(bytes, FData + aColumn.LastPos, size_t(length)) == 0) {
            FPos += length;
            store.CopyCell(aColumn.LastSlot, aSlot, aIndex);
            return;
        }
        aColumn.LastPos = FPos;
        aColumn.LastLength = length;
        aColumn.LastSlot = aSlot;
        if (bUtf16) {
            if (length % 2)
                Fail(QStringLiteral("longueur impaire d'un texte UTF-16"));
            char16_t *out = store.BeginText(aIndex, length / 2);
            if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
                if (length > 0)
                    std::memcpy(out, bytes, size_t(length));
            } else {
                for (qint32 i = 0; i < length / 2; ++i)
                    out[i] = qFromLittleEndian<quint16>(bytes + 2 * i);
            }
            store.EndText(aSlot, aIndex, length / 2);
        } else if (std::all_of(bytes, bytes + length, [](unsigned char c) { return c < 0x80; })) {
            // ASCII, which Windows-1252 shares.
            char16_t *out = store.BeginText(aIndex, length);
            for (qint32 i = 0; i < length; ++i)
                out[i] = bytes[i];
            store.EndText(aSlot, aIndex, length);
        } else {
            store.SetText(aSlot, aIndex, TWin1252::Decode(QByteArrayView(bytes, length)));
        }
        FPos += length;
    }

    // One value into the store: the frequent kinds straight into their cells, the others
    // through a QVariant.
    void ReadInto(TColumn &aColumn, quint32 aSlot, int aIndex)
    {
        using K = TDatasetFormat::TBinaryKind;
        TColumnStore &store = *FTable.Store;
        const int meta = store.MetaType(aIndex);
        const TFieldType type = aColumn.Def.DataType;
        // A branch checks the store's type before it reads, so a mismatch leaves FPos untouched
        // and ReadValue can take the same bytes from the start.
        switch (aColumn.Binary) {
        case K::Boolean16:
            if (meta == QMetaType::Bool) {
                store.SetBoolean(aSlot, aIndex, Get<quint16>() != 0);
                return;
            }
            break;
        case K::Int32:
            // Other integer field types go to ReadValue, where TFieldValue::Coerce can refuse the
            // number.
            if (meta == QMetaType::Int && (type == TFieldType::Integer || type == TFieldType::AutoInc)) {
                store.SetInteger(aSlot, aIndex, Get<qint32>());
                return;
            }
            break;
        case K::Single:
            if (meta == QMetaType::Float) {
                store.SetFloat(aSlot, aIndex, double(GetFloat()));
                return;
            }
            break;
        case K::Double:
            if (meta == QMetaType::Double && type == TFieldType::Float) {
                store.SetFloat(aSlot, aIndex, GetDouble());
                return;
            }
            break;
        case K::DateTime:
            if (meta == QMetaType::QDateTime) {
                store.SetDateTime(aSlot, aIndex, EpochMilliseconds(aColumn, GetDouble()));
                return;
            }
            break;
        case K::Utf16:
            if (meta == QMetaType::QString) {
                ReadText(aColumn, true, aSlot, aIndex);
                return;
            }
            break;
        case K::Bytes:
            if (meta == QMetaType::QString && type != TFieldType::Blob) {
                ReadText(aColumn, false, aSlot, aIndex);
                return;
            }
            break;
        default:
            break;
        }
        store.SetValue(aSlot, aIndex, ReadValue(aColumn));
    }

    // A stored date and time (milliseconds since 0000-12-31) as milliseconds since 1970-01-01
    // on the same zone-free scale.
    qint64 EpochMilliseconds(const TColumn &aColumn, double aStored)
    {
        constexpr qint64 KMsPerDay = 86400000;
        static const qint64 epochDays = TDatasetFormat::DaysFromDate(QDate(1970, 1, 1));
        // The scale counts 0001-01-01 as day 1, so less than one day in milliseconds lies before
        // the first date. The ceiling of 1e15 keeps llround in range; the exact end of the
        // calendar is left to DaysInRange. NaN and infinity are refused first.
        if (!std::isfinite(aStored) || aStored < double(KMsPerDay) || aStored > 1e15)
            Fail(QStringLiteral("date hors limites dans la colonne « %1 »").arg(aColumn.Def.Name.left(40)));
        const qint64 total = std::llround(aStored);
        if (!TDatasetFormat::DaysInRange(total / KMsPerDay))
            Fail(QStringLiteral("date hors limites dans la colonne « %1 »").arg(aColumn.Def.Name.left(40)));
        // 1970-01-01 is day 719163 of this scale, so a stored 62135683200000 becomes 0 and one day
        // more becomes 86400000.
        return total - epochDays * KMsPerDay;
    }

    // The general path, one value as a QVariant. Floating-point, date, text and blob kinds return
    // directly; whole numbers, apart from plain Int32 fields, are widened to qint64 and meet in
    // the Coerce call at the end, which fits them to the field's type.
    QVariant ReadValue(TColumn &aColumn)
    {
        using K = TDatasetFormat::TBinaryKind;
        const TFieldType type = aColumn.Def.DataType;
        qint64 integer = 0;
        switch (aColumn.Binary) {
        case K::Boolean16:
            return Get<quint16>() != 0;
        case K::Int8:
            integer = Get<qint8>();
            break;
        case K::UInt8:
            integer = Get<quint8>();
            break;
        case K::Int16:
            integer = Get<qint16>();
            break;
        case K::UInt16:
            integer = Get<quint16>();
            break;
        case K::Int32:
            if (type == TFieldType::Integer || type == TFieldType::AutoInc)
                return Get<qint32>();
            integer = Get<qint32>();
            break;
        case K::UInt32:
            integer = Get<quint32>();
            break;
        case K::Int64:
            integer = Get<qint64>();
            break;
        case K::UInt64: {
            const quint64 value = Get<quint64>();
            if (value > quint64(std::numeric_limits<qint64>::max()))
                Fail(QStringLiteral("valeur hors limites dans la colonne « %1 »")
                         .arg(aColumn.Def.Name.left(40)));
            integer = qint64(value);
            break;
        }
        case K::Single:
            return QVariant::fromValue(GetFloat());
        case K::Double:
            return GetDouble();
        case K::Currency:
            // Currency is a whole number of ten-thousandths: 123400 stands for 12.34.
            return double(Get<qint64>()) / 10000.0;
        case K::Date: {
            const auto date = TDatasetFormat::DateFromDays(Get<qint32>());
            if (!date)
                Fail(QStringLiteral("date hors limites dans la colonne « %1 »")
                         .arg(aColumn.Def.Name.left(40)));
            return *date;
        }
        case K::Time: {
            const qint32 ms = Get<qint32>();
            if (ms < 0 || ms >= 86400000)
                Fail(QStringLiteral("heure hors limites dans la colonne « %1 »")
                         .arg(aColumn.Def.Name.left(40)));
            return QTime::fromMSecsSinceStartOfDay(ms);
        }
        case K::DateTime: {
            const auto when = TDatasetFormat::DateTimeFromMilliseconds(GetDouble());
            if (!when)
                Fail(QStringLiteral("date hors limites dans la colonne « %1 »")
                         .arg(aColumn.Def.Name.left(40)));
            return *when;
        }
        case K::Bytes: {
            if (type != TFieldType::Blob) {
                const qint32 length = GetLength();
                const QString text = TWin1252::Decode(QByteArrayView(FData + FPos, length));
                FPos += length;
                return text;
            }
            const qint32 length = GetLength();
            const char *bytes = reinterpret_cast<const char *>(FData + FPos);
            FPos += length;
            return QByteArray(bytes, length);
        }
        case K::Utf16:
            return GetUtf16(GetLength());
        case K::Unsupported:
            break;
        }
        if (aColumn.Binary == K::Unsupported)
            Fail(QStringLiteral("type de données non pris en charge"));
        try {
            return TFieldValue::Coerce(type, integer);
        } catch (const EConvertError &) {
            Fail(QStringLiteral("valeur hors limites dans la colonne « %1 »").arg(aColumn.Def.Name.left(40)));
        }
    }

    const unsigned char *FData;
    qint64 FSize;
    qint64 FPos = 0;
    // Limit of the section being read: the header, then the dictionary, then the objects.
    qint64 FEnd = 0;
    QList<QString> FNames;
    QList<int> FPropertyTypes; // by name index: a TPropertyType, or -1 for no known property
    TDatasetTable FTable;
    std::vector<TColumn> FColumns;
    QHash<QString, int> FByName;
    bool FTableFound = false;
    qint64 FCells = 0;
};

} // namespace

TDatasetTable TBinaryDatasetReader::Read(const QByteArray &aData)
{
    TReader reader(aData);
    return reader.Read();
}
