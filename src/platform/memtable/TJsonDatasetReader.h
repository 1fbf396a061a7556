#pragma once

#include "platform/memtable/TDatasetTable.h"

#include <QByteArray>

// Reads a table from the JSON dataset format ("FireDAC-JSON"). Unknown members are
// ignored; a stream without a ColumnList gets columns inferred from its rows. Raises
// EDatasetStorage on anything it cannot read, never trusting the stream.
class TJsonDatasetReader
{
public:
    static TDatasetTable Read(const QByteArray &aData);
};
