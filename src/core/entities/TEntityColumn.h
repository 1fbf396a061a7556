#pragma once

#include <QString>

// Column types of the club tables (Boolean only in records that are no table).
enum class TEntityType
{
    Integer,  // 32-bit signed
    Text,     // length in Length, or the default length
    Double,   // 64-bit floating point
    DateTime, // "YYYY-MM-DDTHH:NN:SS" on the wire, no zone
    Blob,     // picture data, Base64 on the wire, loaded on demand
    Boolean
};

// One column of a club table as the entity describes it. The setters return the
// column so the schema table reads as one declaration per column.
struct TEntityColumn
{
    QString Name;     // column name in the table and in SQL texts
    QString Property; // JSON member name (the property); usually the column name
    TEntityType Type = TEntityType::Text;
    int Length = 0;     // declared length of a text column; 0 = default length
    int LiteLength = 0; // length in the lighter build when it differs; 0 = same
    int Precision = 0;
    int Scale = 0;
    bool bDoorOnly = false; // present in the door program's build only
    bool bKey = false;
    bool bRequired = false;
    bool bNoInsert = false; // the database produces it: left out of inserts
    bool bNoUpdate = false;
    bool bLazy = false;   // blob fetched when first read, not with its row
    QString BackingField; // records only: the private field behind the property

    TEntityColumn &DoorOnly();
    TEntityColumn &WithLiteLength(int aLength);
    TEntityColumn &WithPrecision(int aPrecision, int aScale);
    TEntityColumn &WithProperty(const QString &aProperty);

    // The text length that applies (declared or default).
    int EffectiveLength() const;
    // Type name of the column in a dataset stream ("Int32", "WideString", "Double",
    // "DateTime", "Blob", "Boolean").
    QString DatasetDataType() const;
    // Column type for an SQL table ("INTEGER", "VARCHAR(n)", "DOUBLE", "DATETIME" compared
    // as dates, "BLOB").
    QString SqlType() const;
};
