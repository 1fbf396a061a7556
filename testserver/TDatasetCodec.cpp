#include "testserver/TDatasetCodec.h"

#include "platform/memtable/TBinaryDatasetWriter.h"
#include "platform/memtable/TJsonDatasetWriter.h"
#include "platform/memtable/TMemTable.h"

TDatasetImage TDatasetCodec::ReadBinary(const QByteArray &aBytes)
{
    TMemTable table;
    table.LoadFromBytes(aBytes, TStorageFormat::Binary);
    TDatasetImage image;
    image.TableName = table.TableName();
    image.Columns = table.FieldDefs();
    for (const TChangeRecord &change : table.ChangeLog())
        image.Rows.push_back({change.Status, change.Original, change.Current});
    return image;
}

// The writers take the answer's rows as they are: building a memory table of them first
// doubled the time of a large answer for the same bytes.
QByteArray TDatasetCodec::WriteJson(const TDatasetImage &aImage)
{
    return TJsonDatasetWriter::Write(aImage);
}

QByteArray TDatasetCodec::WriteBinary(const TDatasetImage &aImage)
{
    return TBinaryDatasetWriter::Write(aImage);
}
