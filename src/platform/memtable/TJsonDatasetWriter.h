#pragma once

#include "platform/memtable/TDatasetImage.h"
#include "platform/memtable/TDatasetTable.h"

#include <QByteArray>

// Writes a table in the JSON dataset format ("FireDAC-JSON"), change states included.
class TJsonDatasetWriter
{
public:
    static QByteArray Write(const TDatasetTable &aTable);
    static QByteArray Write(const TDatasetImage &aImage);
};
