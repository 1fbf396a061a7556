#pragma once

#include "platform/memtable/TDatasetImage.h"
#include "platform/memtable/TDatasetTable.h"

#include <QByteArray>

// Writes a table in the binary dataset format ("FireDAC-Binary"): the header "ADBS",
// version 11 and the offset of the name dictionary, then the object tree as tokens
// (0xFF + name index opens an object, 0xFE closes it, a property is a UInt16 name index
// and its value), then the dictionary of names in first-use order. Little-endian.
class TBinaryDatasetWriter
{
public:
    static constexpr int KVersion = 11;
    // The tokens cannot tell a column index whose low byte is 0xFE or 0xFF from a closing
    // token, so a stored table holds at most this many columns.
    static constexpr int KMaxColumns = 254;

    static QByteArray Write(const TDatasetTable &aTable);
    static QByteArray Write(const TDatasetImage &aImage);
};
