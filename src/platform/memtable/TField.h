#pragma once

#include "platform/memtable/TFieldDef.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

class TMemTable;

// One field of a memory table. Reading gives the value of the table's current row (or of
// the row being filtered or calculated); setting needs the table in edit or insert state.
// Owned by its table; a load keeps the field objects whose names it keeps.
class TField
{
public:
    TField(const TField &) = delete;
    TField &operator=(const TField &) = delete;

    const QString &FieldName() const { return FDef.Name; }
    TFieldType DataType() const { return FDef.DataType; }
    int Size() const { return FDef.Size; }
    TFieldKind Kind() const { return FDef.Kind; }
    bool Required() const { return FDef.Required; }
    bool ReadOnly() const { return FDef.ReadOnly; }
    void SetReadOnly(bool bReadOnly) { FDef.ReadOnly = bReadOnly; }
    const TFieldDef &Def() const { return FDef; }
    int Index() const { return FIndex; }
    TMemTable *DataSet() const { return FDataSet; }

    bool IsNull() const;
    QVariant AsVariant() const;
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    double AsCurrency() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    // The value at the last load or commit (the value being edited is not yet posted).
    QVariant OldValue() const;

    void SetAsVariant(const QVariant &aValue);
    void SetAsString(const QString &aValue);
    void SetAsInteger(int aValue);
    void SetAsLargeInt(qint64 aValue);
    void SetAsFloat(double aValue);
    void SetAsCurrency(double aValue);
    void SetAsBoolean(bool aValue);
    void SetAsDateTime(const QDateTime &aValue);
    void Clear();

private:
    friend class TMemTable;
    TField(TMemTable *aDataSet, const TFieldDef &aDef);

    TMemTable *FDataSet;
    TFieldDef FDef;
    int FIndex = -1;
};
