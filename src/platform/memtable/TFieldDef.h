#pragma once

#include "platform/memtable/TFieldType.h"

#include <QPointer>
#include <QString>

class TMemTable;

// Definition of one field. Lookup fields name their key fields in this table and the
// table, key fields and result field they read (several key fields separated by ";").
struct TFieldDef
{
    QString Name;
    TFieldType DataType = TFieldType::Integer;
    int Size = 0;
    bool Required = false;
    bool ReadOnly = false;
    TFieldKind Kind = TFieldKind::Data;
    QString KeyFields;
    QPointer<TMemTable> LookupDataSet;
    QString LookupKeyFields;
    QString LookupResultField;
};
