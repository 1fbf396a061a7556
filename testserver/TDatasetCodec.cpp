#include "testserver/TDatasetCodec.h"

#include "platform/memtable/TMemTable.h"

namespace {

QByteArray Write(const TDatasetImage &aImage, TStorageFormat aFormat)
{
    TMemTable table;
    table.SetTableName(aImage.TableName);
    // Rows of an answer are plain rows, not changes.
    table.SetCachedUpdates(false);
    QList<TField *> fields;
    for (const TFieldDef &c : aImage.Columns)
        fields.append(table.AddField(c.Name, c.DataType, c.Size));
    table.Open();
    for (const TStoredRow &row : aImage.Rows) {
        const QVariantList &values =
            row.Status == TUpdateStatus::Unmodified || row.Current.isEmpty() ? row.Original : row.Current;
        table.Append();
        for (int i = 0; i < fields.size() && i < values.size(); ++i)
            if (values[i].isValid() && !values[i].isNull())
                fields[i]->SetAsVariant(values[i]);
        table.Post();
    }
    return table.SaveToBytes(aFormat);
}

} // namespace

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

QByteArray TDatasetCodec::WriteJson(const TDatasetImage &aImage)
{
    return Write(aImage, TStorageFormat::Json);
}

QByteArray TDatasetCodec::WriteBinary(const TDatasetImage &aImage)
{
    return Write(aImage, TStorageFormat::Binary);
}
