#pragma once

#include "platform/memtable/TCellView.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <vector>

// The values of a memory table's rows, one typed column per field: 8 bytes a cell plus a
// state byte, texts of a column kept together in one buffer (a text repeated in a column is
// stored once), blobs in a list of their own. A row is a slot number; slots are only ever
// added, and a reload starts a new store. A value whose type is not the one the column keeps
// (which Coerce never gives, but a caller may) is kept aside as a QVariant, so every value
// reads back exactly as it was set.
class TColumnStore
{
public:
    // One column per field, keeping values of aMetaTypes[i] (UnknownType keeps nothing typed).
    void Reset(const QList<int> &aMetaTypes);
    // Gives back the room of the slots not used when more than a third of it is empty (after
    // a load, which grew the columns by doubling).
    void Trim();
    int ColumnCount() const { return int(FColumns.size()); }
    quint32 AddSlot()
    {
        if (FSlots == FCapacity)
            Grow(std::max<size_t>(256, FCapacity * 2));
        return quint32(FSlots++);
    }

    QVariant Value(quint32 aSlot, int aColumn) const;
    void SetValue(quint32 aSlot, int aColumn, const QVariant &aValue);
    TCellView Cell(quint32 aSlot, int aColumn) const;
    void AddColumns(const QList<int> &aMetaTypes);
    int MetaType(int aColumn) const { return FColumns[size_t(aColumn)].MetaType; }

    // Typed writes of a dataset reader into a column of the matching type, the range
    // checked: Int, UInt and LongLong columns take SetInteger, Float and Double columns
    // SetFloat (a float's value for a Float column), DateTime columns milliseconds since
    // 1970-01-01 on the zone-free scale, Date columns a Julian day, Time columns milliseconds
    // since midnight.
    void SetInteger(quint32 aSlot, int aColumn, qint64 aValue) { Put(aSlot, aColumn, quint64(aValue)); }
    void SetFloat(quint32 aSlot, int aColumn, double aValue);
    void SetBoolean(quint32 aSlot, int aColumn, bool aValue) { Put(aSlot, aColumn, aValue ? 1 : 0); }
    void SetDateTime(quint32 aSlot, int aColumn, qint64 aMilliseconds)
    {
        Put(aSlot, aColumn, quint64(aMilliseconds));
    }
    void SetText(quint32 aSlot, int aColumn, QStringView aText);
    // A text written straight into the column's buffer: BeginText gives room for aMaxLength
    // characters, EndText keeps the first aLength of them as the slot's text.
    char16_t *BeginText(int aColumn, qsizetype aMaxLength);
    void EndText(quint32 aSlot, int aColumn, qsizetype aLength);
    // The value of another slot of the column (a text is shared, not copied).
    void CopyCell(quint32 aFromSlot, quint32 aToSlot, int aColumn);

    // Reads of a dataset writer: a value of the column's own type, in place.
    quint64 RawCell(quint32 aSlot, int aColumn) const { return FColumns[size_t(aColumn)].Cells[aSlot]; }
    QStringView Text(quint32 aSlot, int aColumn) const
    {
        const TColumn &column = FColumns[size_t(aColumn)];
        return TextOf(column, column.Cells[aSlot]);
    }
    static double FloatOf(quint64 aCell);
    // A column's cells and states by slot, valid until a slot is added.
    const quint64 *CellData(int aColumn) const { return FColumns[size_t(aColumn)].Cells.data(); }
    const quint8 *StateData(int aColumn) const { return FColumns[size_t(aColumn)].States.data(); }
    static constexpr quint8 KNullState = 0;
    static constexpr quint8 KTypedState = 1;
    // Changes with every write into the column (an index over it is then out of date).
    quint64 Version(int aColumn) const { return FColumns[size_t(aColumn)].Version; }
    // A hash of the value under which equal values of the column fall together.
    size_t HashOf(quint32 aSlot, int aColumn) const;
    static size_t HashOf(const QVariant &aValue);

private:
    static constexpr quint8 KNull = KNullState;
    static constexpr quint8 KTyped = KTypedState;
    static constexpr quint8 KOther = 2;

    struct TColumn
    {
        int MetaType = QMetaType::UnknownType;
        std::vector<quint64> Cells;
        std::vector<quint8> States;
        std::vector<char16_t> Chars;
        std::vector<QByteArray> Blobs;
        QHash<quint32, QVariant> Others;
        // Texts already stored, by hash, while the column's texts repeat often enough.
        QHash<size_t, quint64> Shared;
        quint32 TextsSeen = 0;
        bool Sharing = true;
        size_t Pending = 0; // where the text being written starts
        QString Spill;      // the text being written when the buffer is full
        bool Spilling = false;
        quint64 Version = 0;
    };

    quint64 StoreText(TColumn &aColumn, QStringView aText);
    bool KeepsSharing(TColumn &aColumn);
    void Put(quint32 aSlot, int aColumn, quint64 aCell)
    {
        TColumn &column = FColumns[size_t(aColumn)];
        ++column.Version;
        if (column.States[aSlot] == KOther)
            column.Others.remove(aSlot);
        column.Cells[aSlot] = aCell;
        column.States[aSlot] = KTyped;
    }
    static QStringView TextOf(const TColumn &aColumn, quint64 aCell);

    void Grow(size_t aCapacity);

    std::vector<TColumn> FColumns;
    // Every column holds FCapacity cells, the first FSlots of them in use: a new row costs no
    // allocation until the columns grow all at once.
    size_t FSlots = 0;
    size_t FCapacity = 0;
};
