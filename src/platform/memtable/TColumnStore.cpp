/*
 * Packs each value of a column's own type into one 64-bit cell that only the column's MetaType
 * tells how to read, and keeps any other value as a QVariant in Others under its slot number. The
 * state byte decides which of the two holds, so readers look at it before the cell. Writes come in
 * as a QVariant through SetValue, as raw cells through Put, or as text written in place between
 * BeginText and EndText; Value, Cell and HashOf turn the cells back. Text cells point into the
 * column's shared character buffer, so a view taken from it holds only until more text goes into
 * that column.
 */
#include "platform/memtable/TColumnStore.h"

#include <QDateTime>
#include <cstring>

namespace {

// Texts of a column are shared while fewer than half of them are new: a fund raising's name,
// a seller or a city repeats, a buyer's name or address does not and is not worth a lookup.
constexpr quint32 KShareProbe = 512;

// Copies the exact bit pattern, so -0.0 and NaN survive the trip through a cell; a numeric cast
// would round the value to an integer.
quint64 DoubleBits(double aValue)
{
    quint64 bits = 0;
    std::memcpy(&bits, &aValue, sizeof bits);
    return bits;
}

double BitsDouble(quint64 aBits)
{
    double value = 0;
    std::memcpy(&value, &aBits, sizeof value);
    return value;
}

// Static, because TextOf hands out views of it that outlive the call.
const QString &EmptyText()
{
    static const QString empty = QStringLiteral("");
    return empty;
}

} // namespace

// Drops all values and leaves a capacity of 0, so the first AddSlot grows every column. Version
// also starts again from 0, so a version number taken before a Reset says nothing about the column
// after it.
void TColumnStore::Reset(const QList<int> &aMetaTypes)
{
    FColumns.clear();
    FColumns.resize(size_t(aMetaTypes.size()));
    for (qsizetype i = 0; i < aMetaTypes.size(); ++i)
        FColumns[size_t(i)].MetaType = aMetaTypes[i];
    FSlots = 0;
    FCapacity = 0;
}

void TColumnStore::Trim()
{
    // With a capacity of 256, 171 used slots keep the room (512 <= 513) and 170 give it back (512
    // > 510).
    if (FCapacity * 2 <= FSlots * 3)
        return;
    for (TColumn &column : FColumns) {
        column.Cells.resize(FSlots);
        column.Cells.shrink_to_fit();
        column.States.resize(FSlots);
        column.States.shrink_to_fit();
    }
    // The columns are now full, so the next AddSlot grows them again.
    FCapacity = FSlots;
}

// New states are KNull, so a slot fresh from AddSlot reads as NULL before anything is written. The
// vectors may move here, which ends the pointers from CellData and StateData.
void TColumnStore::Grow(size_t aCapacity)
{
    for (TColumn &column : FColumns) {
        column.Cells.resize(aCapacity);
        column.States.resize(aCapacity, KNull);
    }
    FCapacity = aCapacity;
}

void TColumnStore::AddColumns(const QList<int> &aMetaTypes)
{
    for (const int type : aMetaTypes) {
        TColumn column;
        column.MetaType = type;
        // Sized to the capacity, not to the slots in use: AddSlot touches no column until the
        // capacity is used up. Existing rows read NULL in the new column.
        column.Cells.resize(FCapacity);
        column.States.resize(FCapacity, KNull);
        FColumns.push_back(std::move(column));
    }
}

double TColumnStore::FloatOf(quint64 aCell)
{
    return BitsDouble(aCell);
}

void TColumnStore::SetFloat(quint32 aSlot, int aColumn, double aValue)
{
    Put(aSlot, aColumn, DoubleBits(aValue));
}

void TColumnStore::SetText(quint32 aSlot, int aColumn, QStringView aText)
{
    TColumn &column = FColumns[size_t(aColumn)];
    // A null text can't be told from an empty one in a cell, and an offset past 32 bits doesn't
    // fit in it. SetValue keeps both aside as a QVariant.
    if (aText.isNull() || column.Chars.size() + size_t(aText.size()) >= 0xFFFFFFFFu) {
        SetValue(aSlot, aColumn, aText.toString());
        return;
    }
    Put(aSlot, aColumn, StoreText(column, aText));
}

// Decides for each text whether to look for an earlier copy. From 512 texts on, sharing ends once
// the distinct ones reach half: 256 of 512 end it, 255 do not. It stays off until Reset; cells
// already shared remain valid, as their characters stay in the buffer.
bool TColumnStore::KeepsSharing(TColumn &aColumn)
{
    if (aColumn.Sharing && aColumn.TextsSeen >= KShareProbe &&
        aColumn.Shared.size() * 2 >= aColumn.TextsSeen) {
        aColumn.Sharing = false;
        aColumn.Shared = {};
    }
    ++aColumn.TextsSeen;
    return aColumn.Sharing;
}

quint64 TColumnStore::StoreText(TColumn &aColumn, QStringView aText)
{
    const bool sharing = KeepsSharing(aColumn);
    size_t hash = 0;
    if (sharing) {
        hash = qHash(aText);
        const auto it = aColumn.Shared.constFind(hash);
        // Two different texts may have the same hash, so the characters are compared too. On a
        // collision the new text is appended and takes over the hash entry.
        if (it != aColumn.Shared.cend() && TextOf(aColumn, it.value()) == aText)
            return it.value();
    }
    const quint64 offset = aColumn.Chars.size();
    aColumn.Chars.insert(aColumn.Chars.end(), aText.utf16(), aText.utf16() + aText.size());
    // Offset in the low 32 bits, length in the high 32: 5 characters at offset 12 give
    // 0x000000050000000C.
    const quint64 cell = offset | (quint64(aText.size()) << 32);
    if (sharing)
        aColumn.Shared.insert(hash, cell);
    return cell;
}

// The pointer holds until the column's buffer changes again, so EndText must come before any other
// text goes into this column. The slot and Version stay untouched until then.
char16_t *TColumnStore::BeginText(int aColumn, qsizetype aMaxLength)
{
    TColumn &column = FColumns[size_t(aColumn)];
    column.Pending = column.Chars.size();
    // Checked against the largest length the text may have; when that could pass the 32-bit limit,
    // the text is written into Spill instead.
    column.Spilling = column.Pending + size_t(aMaxLength) >= 0xFFFFFFFFu;
    if (column.Spilling) {
        column.Spill.resize(aMaxLength);
        return reinterpret_cast<char16_t *>(column.Spill.data());
    }
    column.Chars.resize(column.Pending + size_t(aMaxLength));
    return column.Chars.data() + column.Pending;
}

// Needs aLength no greater than the aMaxLength given to BeginText.
void TColumnStore::EndText(quint32 aSlot, int aColumn, qsizetype aLength)
{
    TColumn &column = FColumns[size_t(aColumn)];
    if (column.Spilling) {
        column.Spill.truncate(aLength);
        // SetValue checks the limit again with the real length, so a short text may still go into
        // the buffer.
        SetValue(aSlot, aColumn, column.Spill);
        column.Spill = QString();
        column.Spilling = false;
        return;
    }
    const size_t offset = column.Pending;
    // Hands back the unused room. With 100 characters stored and room for 10, a text of 4 leaves
    // the buffer at 104.
    column.Chars.resize(offset + size_t(aLength));
    const QStringView text(column.Chars.data() + offset, aLength);
    quint64 cell = offset | (quint64(aLength) << 32);
    if (KeepsSharing(column)) {
        const size_t hash = qHash(text);
        const auto it = column.Shared.constFind(hash);
        if (it != column.Shared.cend() && TextOf(column, it.value()) == text) {
            cell = it.value();
            // The same text is already stored, so the copy just written is dropped; the view of it
            // must not be used after this.
            column.Chars.resize(offset);
        } else {
            column.Shared.insert(hash, cell);
        }
    }
    Put(aSlot, aColumn, cell);
}

void TColumnStore::CopyCell(quint32 aFromSlot, quint32 aToSlot, int aColumn)
{
    TColumn &column = FColumns[size_t(aColumn)];
    switch (column.States[aFromSlot]) {
    case KTyped:
        // A blob gets its own entry in Blobs for the target slot. Other typed cells can be copied
        // as they are, a text cell then pointing at the same characters.
        if (column.MetaType == QMetaType::QByteArray)
            SetValue(aToSlot, aColumn, Value(aFromSlot, aColumn));
        else
            Put(aToSlot, aColumn, column.Cells[aFromSlot]);
        break;
    default:
        SetValue(aToSlot, aColumn, Value(aFromSlot, aColumn));
        break;
    }
}

QStringView TColumnStore::TextOf(const TColumn &aColumn, quint64 aCell)
{
    const size_t length = size_t(aCell >> 32);
    // An empty text must not come back as a null view, which the data pointer of an empty buffer
    // could give; toString would then turn it into a null string.
    if (length == 0)
        return QStringView(EmptyText());
    return QStringView(aColumn.Chars.data() + (aCell & 0xFFFFFFFFu), qsizetype(length));
}

// Stores aValue typed only when its type is exactly the column's and the value survives packing;
// otherwise it goes to Others unchanged. Nothing is converted: a qint64 set into an Int column
// reads back as a qint64.
void TColumnStore::SetValue(quint32 aSlot, int aColumn, const QVariant &aValue)
{
    TColumn &column = FColumns[size_t(aColumn)];
    ++column.Version;
    // Must run before the state changes, or the old QVariant would stay in Others under a slot
    // that no longer refers to it.
    if (column.States[aSlot] == KOther)
        column.Others.remove(aSlot);
    if (!aValue.isValid()) {
        // The cell keeps its old bits, so a cell means nothing unless its state is KTyped.
        column.States[aSlot] = KNull;
        return;
    }
    const int type = aValue.typeId();
    quint64 cell = 0;
    bool typed = type == column.MetaType;
    if (typed) {
        const void *data = aValue.constData();
        switch (type) {
        case QMetaType::Int:
            // Sign-extended, so -1 fills all 64 bits and Cell can read it as a qint64. HashOf for
            // a QVariant widens the same way.
            cell = quint64(qint64(*static_cast<const int *>(data)));
            break;
        case QMetaType::UInt:
            cell = *static_cast<const uint *>(data);
            break;
        case QMetaType::LongLong:
            cell = quint64(*static_cast<const qlonglong *>(data));
            break;
        case QMetaType::Bool:
            cell = *static_cast<const bool *>(data) ? 1 : 0;
            break;
        case QMetaType::Float:
            // Widening a float to double is exact, so Value gets the same float back when it
            // narrows it.
            cell = DoubleBits(*static_cast<const float *>(data));
            break;
        case QMetaType::Double:
            cell = DoubleBits(*static_cast<const double *>(data));
            break;
        case QMetaType::QDate: {
            const QDate date = *static_cast<const QDate *>(data);
            typed = date.isValid();
            cell = quint64(date.toJulianDay());
            break;
        }
        case QMetaType::QTime: {
            const QTime time = *static_cast<const QTime *>(data);
            // An invalid time counts 0 milliseconds, the same as midnight, so it is kept aside to
            // read back as invalid.
            typed = time.isValid();
            cell = quint64(time.msecsSinceStartOfDay());
            break;
        }
        case QMetaType::QDateTime: {
            // Only the zone-free form the table keeps; a value of another zone is kept aside.
            const QDateTime &when = *static_cast<const QDateTime *>(data);
            typed = when.isValid() && when.timeSpec() == Qt::UTC;
            if (typed)
                cell = quint64(when.toMSecsSinceEpoch());
            break;
        }
        case QMetaType::QString: {
            const QString &text = *static_cast<const QString *>(data);
            typed = !text.isNull() && column.Chars.size() + size_t(text.size()) < 0xFFFFFFFFu;
            if (typed)
                cell = StoreText(column, text);
            break;
        }
        case QMetaType::QByteArray:
            // The cell is an index into Blobs. Overwriting a slot's blob adds a new entry, and the
            // old one stays until Reset.
            cell = column.Blobs.size();
            column.Blobs.push_back(*static_cast<const QByteArray *>(data));
            break;
        default:
            typed = false;
            break;
        }
    }
    if (typed) {
        column.Cells[aSlot] = cell;
        column.States[aSlot] = KTyped;
    } else {
        column.Others.insert(aSlot, aValue);
        column.States[aSlot] = KOther;
    }
}

QVariant TColumnStore::Value(quint32 aSlot, int aColumn) const
{
    const TColumn &column = FColumns[size_t(aColumn)];
    switch (column.States[aSlot]) {
    case KNull:
        return QVariant();
    case KOther:
        return column.Others.value(aSlot);
    default:
        break;
    }
    const quint64 cell = column.Cells[aSlot];
    switch (column.MetaType) {
    case QMetaType::Int:
        return int(qint64(cell));
    case QMetaType::UInt:
        return uint(cell);
    case QMetaType::LongLong:
        return qlonglong(cell);
    case QMetaType::Bool:
        return cell != 0;
    case QMetaType::Float:
        return float(BitsDouble(cell));
    case QMetaType::Double:
        return BitsDouble(cell);
    case QMetaType::QDate:
        return QDate::fromJulianDay(qint64(cell));
    case QMetaType::QTime:
        return QTime::fromMSecsSinceStartOfDay(int(cell));
    case QMetaType::QDateTime:
        return QDateTime::fromMSecsSinceEpoch(qint64(cell), Qt::UTC);
    case QMetaType::QString:
        return TextOf(column, cell).toString();
    case QMetaType::QByteArray:
        return column.Blobs[size_t(cell)];
    default:
        return QVariant();
    }
}

// Text points into the column's buffer without a copy. Dates, times and blobs come as Other
// although they are stored typed.
TCellView TColumnStore::Cell(quint32 aSlot, int aColumn) const
{
    const TColumn &column = FColumns[size_t(aColumn)];
    TCellView view;
    const quint8 state = column.States[aSlot];
    if (state == KNull)
        return view;
    // For a value kept aside this is still the column's type, not the type of the value itself.
    view.MetaType = column.MetaType;
    if (state == KOther) {
        view.Kind = TCellView::TKind::Other;
        return view;
    }
    const quint64 cell = column.Cells[aSlot];
    switch (column.MetaType) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        view.Kind = TCellView::TKind::Integer;
        view.Integer = qint64(cell);
        break;
    case QMetaType::Bool:
        view.Kind = TCellView::TKind::Boolean;
        view.Boolean = cell != 0;
        break;
    case QMetaType::Float:
    case QMetaType::Double:
        view.Kind = TCellView::TKind::Float;
        view.Float = BitsDouble(cell);
        break;
    case QMetaType::QString:
        view.Kind = TCellView::TKind::Text;
        view.Text = TextOf(column, cell);
        break;
    default:
        view.Kind = TCellView::TKind::Other;
        break;
    }
    return view;
}

// Has to give the same result as the QVariant overload for the same value, so that a value to
// search for finds its rows. Types without a branch here, NULLs and values kept aside go through
// that overload.
size_t TColumnStore::HashOf(quint32 aSlot, int aColumn) const
{
    const TColumn &column = FColumns[size_t(aColumn)];
    const quint8 state = column.States[aSlot];
    if (state == KTyped) {
        const quint64 cell = column.Cells[aSlot];
        switch (column.MetaType) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            return qHash(cell);
        case QMetaType::QString:
            return qHash(TextOf(column, cell));
        case QMetaType::Float:
        case QMetaType::Double: {
            const double value = BitsDouble(cell);
            // 0.0 and -0.0 are equal but differ in their bits, so both get hash 0.
            return value == 0 ? 0 : qHash(cell);
        }
        case QMetaType::QByteArray:
            return qHash(column.Blobs[size_t(cell)]);
        default:
            break;
        }
    }
    return HashOf(Value(aSlot, aColumn));
}

// Equal hashes don't prove equal values: NULL and a zero float both give 0, and each type without
// a case gives 2. A caller must still compare the values.
size_t TColumnStore::HashOf(const QVariant &aValue)
{
    switch (aValue.typeId()) {
    case QMetaType::UnknownType:
        return 0;
    case QMetaType::Int:
        return qHash(quint64(qint64(aValue.toInt())));
    case QMetaType::UInt:
        return qHash(quint64(aValue.toUInt()));
    case QMetaType::LongLong:
        return qHash(quint64(aValue.toLongLong()));
    case QMetaType::Bool:
        return qHash(quint64(aValue.toBool() ? 1 : 0));
    case QMetaType::Float:
    case QMetaType::Double: {
        const double value = aValue.toDouble();
        return value == 0 ? 0 : qHash(DoubleBits(value));
    }
    case QMetaType::QDate:
        return qHash(quint64(aValue.toDate().toJulianDay()));
    case QMetaType::QTime:
        return qHash(quint64(aValue.toTime().msecsSinceStartOfDay()));
    case QMetaType::QDateTime: {
        const QDateTime when = aValue.toDateTime();
        // Hashes the instant, so the same moment expressed in two zones falls together, as
        // QDateTime's own comparison has it.
        return when.isValid() ? qHash(quint64(when.toMSecsSinceEpoch())) : 1;
    }
    case QMetaType::QString:
        return qHash(*static_cast<const QString *>(aValue.constData()));
    case QMetaType::QByteArray:
        return qHash(*static_cast<const QByteArray *>(aValue.constData()));
    default:
        return 2;
    }
}
