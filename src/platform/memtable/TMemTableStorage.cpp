// Loading and saving of TMemTable in the dataset storage formats.
#include "platform/files/TWholeFile.h"
#include "platform/memtable/EDatasetStorage.h"
#include "platform/memtable/TBinaryDatasetReader.h"
#include "platform/memtable/TBinaryDatasetWriter.h"
#include "platform/memtable/TDatasetTable.h"
#include "platform/memtable/TFieldValue.h"
#include "platform/memtable/TJsonDatasetReader.h"
#include "platform/memtable/TJsonDatasetWriter.h"
#include "platform/memtable/TMemTable.h"
#include "platform/memtable/TMemTableRecord.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

namespace {

// Looks only at the first bytes to choose a reader; the body is not examined here. A UTF-8 mark, a
// space and a line feed before '{' still give JSON: the index starts at 3, steps to 5 and finds
// the brace. Empty data, or a top-level '[', raises EDatasetStorage.
TStorageFormat FormatOfContent(const QByteArray &aData)
{
    if (aData.startsWith("ADBS"))
        return TStorageFormat::Binary;
    qsizetype i = aData.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < aData.size() && (aData[i] == ' ' || aData[i] == '\t' || aData[i] == '\r' || aData[i] == '\n'))
        ++i;
    if (i < aData.size() && aData[i] == '{')
        return TStorageFormat::Json;
    throw EDatasetStorage(
        QStringLiteral("Ce n'est pas un flux de données : ni le format binaire ni le format JSON"));
}

// Used when saving with Auto, where there is no content to go by. Only the text after the last dot
// counts, so "a.json.bak" is written as binary, like a name without a suffix.
TStorageFormat FormatOfFileName(const QString &aFileName)
{
    const QString suffix = QFileInfo(aFileName).suffix();
    if (suffix.compare(u"json", Qt::CaseInsensitive) == 0)
        return TStorageFormat::Json;
    if (suffix.compare(u"xml", Qt::CaseInsensitive) == 0)
        throw EDatasetStorage(
            QStringLiteral("Le format XML des données n'est pas pris en charge : %1").arg(aFileName));
    return TStorageFormat::Binary;
}

} // namespace

void TMemTable::LoadFromBytes(const QByteArray &aData, TStorageFormat aFormat)
{
    // Closing comes before format detection and reading, since either may raise: the table is then
    // left closed, with its field definitions untouched because AdoptTable was not reached.
    Close();
    const TStorageFormat format = aFormat == TStorageFormat::Auto ? FormatOfContent(aData) : aFormat;
    AdoptTable(format == TStorageFormat::Json ? TJsonDatasetReader::Read(aData)
                                              : TBinaryDatasetReader::Read(aData));
}

void TMemTable::LoadFromStream(QIODevice *aDevice, TStorageFormat aFormat)
{
    // A missing device must close the table as well, to match the other failed loads. Reading
    // starts at the device's current position, so the caller has to place it at the start of the
    // dataset.
    if (!aDevice || !aDevice->isReadable()) {
        Close();
        throw EDatasetStorage(QStringLiteral("Le flux de données est illisible"));
    }
    LoadFromBytes(aDevice->readAll(), aFormat);
}

void TMemTable::LoadFromFile(const QString &aFileName, TStorageFormat aFormat)
{
    // Closed here too, because a file that cannot be opened never reaches the Close in
    // LoadFromBytes. That failure raises EInOutError, while unrecognised content raises
    // EDatasetStorage.
    Close();
    QFile file(aFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(
            QStringLiteral("Impossible d'ouvrir le fichier %1 : %2").arg(aFileName, file.errorString()));
    LoadFromBytes(file.readAll(), aFormat);
}

QByteArray TMemTable::SaveToBytes(TStorageFormat aFormat)
{
    // A closed table may be saved as well: it gives its declared columns and no rows. Auto is not
    // resolved at this level, so anything but Json is written as binary.
    if (Active())
        CheckBrowseMode();
    const TDatasetTable table = MakeTable();
    return aFormat == TStorageFormat::Json ? TJsonDatasetWriter::Write(table)
                                           : TBinaryDatasetWriter::Write(table);
}

void TMemTable::SaveToStream(QIODevice *aDevice, TStorageFormat aFormat)
{
    // The bytes are complete before the device is touched, so an error while building them writes
    // nothing. A short write counts as a failure, just like -1.
    const QByteArray data = SaveToBytes(aFormat);
    if (!aDevice || aDevice->write(data) != data.size())
        throw EInOutError(QStringLiteral("Impossible d'écrire les données : %1")
                              .arg(aDevice ? aDevice->errorString() : QStringLiteral("aucun support")));
}

void TMemTable::SaveToFile(const QString &aFileName, TStorageFormat aFormat)
{
    // Resolved first, so that an .xml name raises before the rows are gathered or the file is
    // written.
    const TStorageFormat format = aFormat == TStorageFormat::Auto ? FormatOfFileName(aFileName) : aFormat;
    const QByteArray data = SaveToBytes(format);
    // Saved tables hold the club's members and buyers: readable by their owner only.
    TWholeFile::Write(aFileName, data, TWholeFile::TAccess::OwnerOnly);
}

void TMemTable::AdoptTable(TDatasetTable &&aTable)
{
    // The load keeps the lookup and calculated fields and the data field objects whose
    // names it keeps, so that callers holding them go on reading the new rows.
    for (const TFieldDef &column : std::as_const(aTable.Columns)) {
        // This pass only reads. A name clash therefore raises before any field or the store has
        // been replaced.
        const TField *existing = FindField(column.Name);
        if (existing && existing->Kind() != TFieldKind::Data)
            throw EDatasetStorage(
                QStringLiteral("La colonne enregistrée %1 porte le nom d'un champ de référence ou calculé")
                    .arg(column.Name));
    }
    std::vector<std::unique_ptr<TField>> kept;
    for (const TFieldDef &column : std::as_const(aTable.Columns)) {
        // Fields already moved to kept leave null pointers behind, hence the test of f. With
        // columns "ID" and "id", the first takes over the existing field and the second gets a new
        // one.
        auto it =
            std::find_if(FOwnedFields.begin(), FOwnedFields.end(), [&](const std::unique_ptr<TField> &f) {
                return f && f->Kind() == TFieldKind::Data &&
                       f->FieldName().compare(column.Name, Qt::CaseInsensitive) == 0;
            });
        if (it != FOwnedFields.end()) {
            (*it)->FDef = column;
            kept.push_back(std::move(*it));
        } else {
            kept.push_back(std::unique_ptr<TField>(new TField(this, column)));
        }
    }
    // Data fields absent from the loaded columns are not moved, so they are destroyed by the
    // assignment below and pointers to them end there.
    for (auto &field : FOwnedFields) {
        if (field && field->Kind() != TFieldKind::Data)
            kept.push_back(std::move(field));
    }
    FOwnedFields = std::move(kept);
    // FFields holds plain pointers to the owned fields, and the code below counts on it and on
    // FDataFieldCount matching the new columns.
    RebuildFieldIndex();
    if (!aTable.TableName.isEmpty())
        FTableName = aTable.TableName;

    // The stored columns come with their values; the lookup and calculated fields get
    // empty columns of their own.
    FStore = std::move(aTable.Store);
    // Appended in field order so that a field's index is also its column in the store: with three
    // stored columns, the first lookup or calculated field uses column 3.
    QList<int> extra;
    for (qsizetype i = FDataFieldCount; i < FFields.size(); ++i)
        extra.append(FFields[i]->Kind() == TFieldKind::Lookup
                         ? int(QMetaType::UnknownType)
                         : TFieldValue::StoredType(FFields[i]->DataType()));
    FStore->AddColumns(extra);
    FStore->Trim();
    // The cached entries point to rows of the previous load, and their column versions were taken
    // from the previous store.
    FLocateIndexes.clear();
    // Gives one entry per data field in either case; a missing slot yields that many invalid
    // variants.
    auto valuesOf = [this](quint32 aSlot) {
        if (aSlot == TDatasetTable::KNoSlot)
            return QVariantList(FDataFieldCount);
        QVariantList values;
        values.reserve(FDataFieldCount);
        for (int i = 0; i < FDataFieldCount; ++i)
            values.append(FStore->Value(aSlot, i));
        return values;
    };
    std::vector<std::unique_ptr<TRecord>> records;
    records.reserve(aTable.Rows.size());
    for (const TDatasetTable::TRow &row : aTable.Rows) {
        auto record = std::make_unique<TRecord>();
        record->Status = row.Status;
        quint32 slot = TDatasetTable::KNoSlot;
        switch (row.Status) {
        case TUpdateStatus::Unmodified:
            slot = row.Original;
            break;
        case TUpdateStatus::Inserted:
            slot = row.Current;
            break;
        // The record keeps a slot for the current values only, and the originals are copied out.
        // With Original 4 and Current 5, Slot becomes 5 and the values of slot 4 go into the list.
        case TUpdateStatus::Modified:
            slot = row.Current;
            record->Original = valuesOf(row.Original);
            break;
        // A deleted row has no current values, so its slot and its list both come from the
        // original ones.
        case TUpdateStatus::Deleted:
            slot = row.Original;
            record->Original = valuesOf(row.Original);
            break;
        }
        // Each record needs a slot of its own, even when the stream gave none for its status.
        record->Slot = slot == TDatasetTable::KNoSlot ? FStore->AddSlot() : slot;
        records.push_back(std::move(record));
    }
    aTable.Rows.clear();
    OpenWith(std::move(records));
}

TDatasetTable TMemTable::MakeTable() const
{
    TDatasetTable table;
    table.TableName = FTableName.isEmpty() ? objectName() : FTableName;
    for (const TField *field : FFields) {
        if (field->Kind() == TFieldKind::Data)
            table.Columns.append(field->Def());
    }
    // The store is shared, not copied, so the result must be used before this table's values
    // change again.
    table.Store = FStore;
    table.Rows.reserve(FRecords.size());
    for (const auto &record : FRecords) {
        // A row not yet posted is in neither the data nor the change log.
        if (record->Pending)
            continue;
        TDatasetTable::TRow row;
        row.Status = record->Status;
        switch (record->Status) {
        case TUpdateStatus::Unmodified:
            row.Original = record->Slot;
            break;
        // Originals travel as a list of values here, since the record has no slot for them;
        // unmodified and inserted rows need only their slot.
        case TUpdateStatus::Modified:
            row.OriginalValues = record->Original;
            row.Current = record->Slot;
            break;
        case TUpdateStatus::Inserted:
            row.Current = record->Slot;
            break;
        case TUpdateStatus::Deleted:
            row.OriginalValues = record->Original;
            break;
        }
        table.Rows.push_back(std::move(row));
    }
    return table;
}
