#pragma once

// Data types of a memory table's fields. String holds UTF-16 text; AnsiString and Memo
// hold single-byte Windows-1252 text (characters outside it become "?" when set).
enum class TFieldType
{
    Integer,
    AutoInc,
    SmallInt,
    LargeInt,
    LongWord,
    Boolean,
    Single,
    Float,
    Currency,
    Date,
    Time,
    DateTime,
    String,
    AnsiString,
    Memo,
    WideMemo,
    Blob
};

// Where a field's value comes from: the table's own rows, another table at the moment
// the value is read, or the table's calculation callback.
enum class TFieldKind
{
    Data,
    Lookup,
    Calculated
};
