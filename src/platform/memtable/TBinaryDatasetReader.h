#pragma once

#include "platform/memtable/TDatasetTable.h"

#include <QByteArray>

// Reads a table from the binary dataset format (see TBinaryDatasetWriter). Every count,
// length, index and offset is checked against the data; anything it cannot read raises
// EDatasetStorage.
class TBinaryDatasetReader
{
public:
    static TDatasetTable Read(const QByteArray &aData);
};
