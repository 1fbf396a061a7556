/*
 * Holds rows in memory behind a cursor, with editing, filters, lookup and calculated fields, and a
 * log of changes. Cell values sit in FStore by slot and field index; FRecords owns the rows, and
 * FView points to the visible ones, which FCurrent counts in. Edit, Append or Insert opens a row,
 * SetFieldValue writes to it, and Post or Cancel ends the change; moving the cursor posts first.
 * With cached updates on, Post and Delete keep the original values so that changes can be listed,
 * committed or reverted. Fields can be altered only while the table is closed.
 */
#include "platform/memtable/TMemTable.h"
#include "platform/memtable/TMemTableRecord.h"

#include "platform/memtable/EFilterError.h"
#include "platform/memtable/TFieldValue.h"
#include "platform/memtable/TFilterExpression.h"

#include <algorithm>
#include <optional>

// Gives a filter expression the values of one record, whether or not that record is in the view.
// It keeps references to the table and the record, so it must not outlive the test it is made for.
class TMemTable::TRowReader : public IFilterRow
{
public:
    TRowReader(const TMemTable &aTable, const TRecord &aRecord)
        : FTable(aTable)
        , FRecord(aRecord)
    {
    }
    const QVariant &FieldValue(int aFieldIndex) const override
    {
        // The result is a reference to the one FValue, so the next call overwrites it; a caller
        // that compares two fields has to copy the first value.
        FValue = FTable.RecordValue(FRecord, *FTable.FFields[aFieldIndex]);
        return FValue;
    }
    TCellView Cell(int aFieldIndex) const override
    {
        // A lookup value is computed from another table and has no typed column in the store (see
        // ResetStore), so no direct view of a cell can be given.
        if (FTable.FFields[aFieldIndex]->Kind() == TFieldKind::Lookup) {
            TCellView view;
            view.Kind = TCellView::TKind::Other;
            return view;
        }
        return FTable.FStore->Cell(FRecord.Slot, aFieldIndex);
    }

private:
    const TMemTable &FTable;
    const TRecord &FRecord;
    mutable QVariant FValue;
};

namespace {

// The ViewPos of a record that is not in FView. As the largest quint32 it cannot be mistaken for a
// real position.
constexpr quint32 KNotVisible = 0xFFFFFFFFu;

// Makes a row the one the fields read while a filter or a calculation runs on it.
template <typename T> class TScopedValue
{
public:
    TScopedValue(T &aTarget, T aValue)
        : FTarget(aTarget)
        , FSaved(aTarget)
    {
        FTarget = aValue;
    }
    // Restoring in the destructor also covers a handler or filter callback that throws; otherwise
    // the table would go on reading the wrong row.
    ~TScopedValue() { FTarget = FSaved; }
    TScopedValue(const TScopedValue &) = delete;
    TScopedValue &operator=(const TScopedValue &) = delete;

private:
    T &FTarget;
    T FSaved;
};

// Field names are compared without regard to case, so each insert into FFieldByName and each
// search in it has to pass through here.
QString FoldName(const QString &aName)
{
    return aName.toCaseFolded();
}

// Blank entries are dropped and names trimmed: " A ; ;b" gives A and b.
QStringList SplitFieldList(const QString &aList)
{
    QStringList result;
    for (const QString &name : aList.split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty())
            result.append(trimmed);
    }
    return result;
}

// A text form of key values under which equal keys of one type fall together.
QString KeyText(const QVariantList &aKeys)
{
    QString result;
    for (const QVariant &key : aKeys) {
        // The leading letter keeps kinds of value apart, so the text 5 gives s5 and the number 5
        // gives n5. Integers and floating-point numbers share the letter n, which lets an integer
        // key in one table match a floating-point key in another.
        switch (key.typeId()) {
        case QMetaType::QString:
            result += u's' + key.toString();
            break;
        case QMetaType::Double:
        case QMetaType::Float: {
            const double value = key.toDouble();
            // Whole numbers are written as integers, so 5.0 gives n5 like the integer 5. Others
            // use 17 significant digits, enough to tell any two different doubles apart.
            if (value == double(qint64(value)))
                result += u'n' + QString::number(qint64(value));
            else
                result += u'n' + QString::number(value, 'g', 17);
            break;
        }
        case QMetaType::QDate:
        case QMetaType::QTime:
        case QMetaType::QDateTime:
            result += u'd' + QString::number(TFieldValue::SortKey(key), 'f', 0);
            break;
        case QMetaType::QByteArray:
            result += u'b' + QString::fromLatin1(key.toByteArray().toHex());
            break;
        default:
            result += u'n' + key.toString();
            break;
        }
        // Ends each key, so that the pairs (a, bc) and (ab, c) do not run together into the same
        // text.
        result += QChar(0x1F);
    }
    return result;
}

} // namespace

TMemTable::TMemTable(QObject *aParent)
    : QObject(aParent)
{
}

TMemTable::~TMemTable() = default;

// ---------------------------------------------------------------- structure

TField *TMemTable::AddDef(const TFieldDef &aDef)
{
    // ResetStore lays out the columns from the field list when the table opens, so a field added
    // later would have no column.
    CheckInactive("modifier les champs");
    if (aDef.Name.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Un champ doit avoir un nom"));
    if (FindField(aDef.Name))
        throw EDatabaseError(QStringLiteral("Le champ « %1 » existe déjà").arg(aDef.Name));
    FOwnedFields.push_back(std::unique_ptr<TField>(new TField(this, aDef)));
    TField *field = FOwnedFields.back().get();
    RebuildFieldIndex();
    return field;
}

TField *TMemTable::AddField(const QString &aName, TFieldType aType, int aSize, bool bRequired)
{
    TFieldDef def;
    def.Name = aName;
    def.DataType = aType;
    def.Size = aSize;
    def.Required = bRequired;
    return AddDef(def);
}

TField *TMemTable::AddLookupField(const QString &aName, TFieldType aType, int aSize,
                                  const QString &aKeyFields, TMemTable *aLookupDataSet,
                                  const QString &aLookupKeyFields, const QString &aLookupResultField)
{
    TFieldDef def;
    def.Name = aName;
    def.DataType = aType;
    def.Size = aSize;
    def.Kind = TFieldKind::Lookup;
    def.ReadOnly = true;
    def.KeyFields = aKeyFields;
    def.LookupDataSet = aLookupDataSet;
    def.LookupKeyFields = aLookupKeyFields;
    def.LookupResultField = aLookupResultField;
    return AddDef(def);
}

TField *TMemTable::AddCalculatedField(const QString &aName, TFieldType aType, int aSize)
{
    TFieldDef def;
    def.Name = aName;
    def.DataType = aType;
    def.Size = aSize;
    def.Kind = TFieldKind::Calculated;
    return AddDef(def);
}

void TMemTable::ClearFields()
{
    CheckInactive("modifier les champs");
    FOwnedFields.clear();
    RebuildFieldIndex();
}

// Renumbers the fields after each change of the list. With data field A, calculated B and data C,
// the order becomes A, C, B, and FDataFieldCount is 2. An index taken before a field was added may
// therefore be stale, while TField pointers stay valid because only their owners move.
void TMemTable::RebuildFieldIndex()
{
    // Data fields first, so that a data field's index is also its place in a stored row.
    std::stable_partition(FOwnedFields.begin(), FOwnedFields.end(),
                          [](const std::unique_ptr<TField> &f) { return f->Kind() == TFieldKind::Data; });
    FFields.clear();
    FFieldByName.clear();
    FDataFieldCount = 0;
    for (const auto &field : FOwnedFields) {
        field->FIndex = int(FFields.size());
        FFields.append(field.get());
        FFieldByName.insert(FoldName(field->FieldName()), field.get());
        if (field->Kind() == TFieldKind::Data)
            ++FDataFieldCount;
    }
}

QList<TFieldDef> TMemTable::FieldDefs() const
{
    QList<TFieldDef> result;
    for (const TField *field : FFields)
        result.append(field->Def());
    return result;
}

TField *TMemTable::FindField(const QString &aName) const
{
    return FFieldByName.value(FoldName(aName), nullptr);
}

TField *TMemTable::FieldByName(const QString &aName) const
{
    TField *field = FindField(aName);
    if (!field) {
        const QString table = FTableName.isEmpty() ? objectName() : FTableName;
        throw EDatabaseError(table.isEmpty()
                                 ? QStringLiteral("Champ « %1 » introuvable").arg(aName)
                                 : QStringLiteral("%1 : champ « %2 » introuvable").arg(table, aName));
    }
    return field;
}

void TMemTable::SetCachedUpdates(bool bCachedUpdates)
{
    FCachedUpdates = bCachedUpdates;
}

// On an open table the calculated values are refreshed first and the view rebuilt after, since a
// filter may test a calculated field.
void TMemTable::SetOnCalcFields(std::function<void(TMemTable &)> aHandler)
{
    FOnCalcFields = std::move(aHandler);
    if (Active()) {
        CalculateAll();
        ResetView(true);
    }
}

// ---------------------------------------------------------------- state

void TMemTable::CheckActive() const
{
    if (!Active()) {
        const QString table = FTableName.isEmpty() ? objectName() : FTableName;
        throw EDatabaseError(
            table.isEmpty() ? QStringLiteral("Opération impossible sur une table fermée")
                            : QStringLiteral("%1 : opération impossible sur une table fermée").arg(table));
    }
}

void TMemTable::CheckInactive(const char *aWhat) const
{
    if (Active())
        throw EDatabaseError(
            QStringLiteral("Impossible de %1 d'une table ouverte").arg(QLatin1String(aWhat)));
}

// Ends an open change by posting it. Post may drop the row from a filtered view and move the
// cursor, so callers call this before they read FCurrent or look up a change.
void TMemTable::CheckBrowseMode()
{
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert)
        Post();
}

void TMemTable::SetState(TDataSetState aState)
{
    if (FState == aState)
        return;
    FState = aState;
    emit StateChanged();
}

// Returns null when FCurrent is outside the view, which covers both -1 for no row and the
// temporary -2.
TMemTable::TRecord *TMemTable::CurrentRecord() const
{
    return FCurrent >= 0 && FCurrent < int(FView.size()) ? FView[size_t(FCurrent)] : nullptr;
}

// The record that field reads refer to. While a calculation or filter callback runs, FContext
// names the row being worked on, which need not be the row under the cursor.
const TMemTable::TRecord *TMemTable::ReadRecord() const
{
    return FContext ? FContext : CurrentRecord();
}

void TMemTable::Open()
{
    if (Active())
        return;
    // Has to come first, since each record refers to a slot in the store; Delta keeps the same
    // order when it fills a new table.
    ResetStore();
    OpenWith({});
}

// Takes over the records, whose slots must already be in FStore. Calculated values come before the
// filter, which may test them, and the signals and the after-open handler come once rows, view and
// cursor agree. FState is set directly, as SetState would announce the change too early.
void TMemTable::OpenWith(std::vector<std::unique_ptr<TRecord>> aRecords)
{
    emit AboutToReset();
    FRecords = std::move(aRecords);
    RowsChanged();
    ViewChanged();
    FAutoIncNext.clear();
    FEditBackup.clear();
    FState = TDataSetState::Browse;
    Touch();
    CalculateAll();
    // A filter that no longer fits the fields leaves the rows unfiltered and is reported
    // once the table is open.
    std::optional<EFilterError> filterError;
    // The error is copied out of the handler so that opening can finish; it is thrown again as the
    // last step, with the table open and usable. CompileFilter drops the old expression before it
    // builds a new one, so none is in force after a failure.
    try {
        CompileFilter();
    } catch (const EFilterError &e) {
        filterError = e;
    }
    RebuildView();
    FCurrent = FView.empty() ? -1 : 0;
    FBof = true;
    FEof = FView.empty();
    emit Reset();
    emit StateChanged();
    emit CursorMoved(FCurrent);
    FireAfterOpen();
    if (filterError)
        throw *filterError;
}

void TMemTable::FireAfterOpen()
{
    if (FAfterOpen)
        FAfterOpen(*this);
}

// Drops all rows, logged changes and any unposted edit without posting. The filter text and the
// filtered flag stay, so the next opening compiles the filter again.
void TMemTable::Close()
{
    if (!Active())
        return;
    emit AboutToReset();
    FRecords.clear();
    FView.clear();
    // A new store takes the place of the old one instead of emptying it, so another holder of the
    // old shared pointer would keep its data.
    FStore = std::make_shared<TColumnStore>();
    FLocateIndexes.clear();
    RowsChanged();
    ViewChanged();
    FCurrent = -1;
    FBof = FEof = true;
    FEditBackup.clear();
    FAutoIncNext.clear();
    FFilterExpr.reset();
    FState = TDataSetState::Inactive;
    Touch();
    emit Reset();
    emit StateChanged();
    emit CursorMoved(-1);
}

// ---------------------------------------------------------------- cursor

void TMemTable::MoveTo(int aIndex)
{
    if (aIndex == FCurrent)
        return;
    FCurrent = aIndex;
    emit CursorMoved(FCurrent);
}

// The begin flag is set even though the cursor stands on a row; the end flag is set only if there
// is none.
void TMemTable::First()
{
    CheckActive();
    CheckBrowseMode();
    MoveTo(FView.empty() ? -1 : 0);
    FBof = true;
    FEof = FView.empty();
}

void TMemTable::Last()
{
    CheckActive();
    CheckBrowseMode();
    MoveTo(int(FView.size()) - 1);
    FEof = true;
    FBof = FView.empty();
}

void TMemTable::Next()
{
    CheckActive();
    CheckBrowseMode();
    // On the last row the cursor stays and only the end flag changes. With three rows, two calls
    // reach index 1 and then 2, and the third sets FEof, so a loop that tests Eof before each step
    // visits all rows once.
    if (FCurrent + 1 < int(FView.size())) {
        MoveTo(FCurrent + 1);
        FBof = FEof = false;
    } else {
        FEof = true;
    }
}

void TMemTable::Prior()
{
    CheckActive();
    CheckBrowseMode();
    if (FCurrent > 0) {
        MoveTo(FCurrent - 1);
        FBof = FEof = false;
    } else {
        FBof = true;
    }
}

// A closed table reports both its beginning and its end, so a loop over it stops at once.
bool TMemTable::Eof() const
{
    return !Active() || FEof;
}

bool TMemTable::Bof() const
{
    return !Active() || FBof;
}

// Counts from 1 within the view; an empty view has FCurrent -1 and so gives 0, like a closed
// table.
int TMemTable::RecNo() const
{
    return Active() ? FCurrent + 1 : 0;
}

void TMemTable::SetRecNo(int aRecNo)
{
    SetCurrentIndex(aRecNo - 1);
}

void TMemTable::SetCurrentIndex(int aVisibleRow)
{
    CheckActive();
    CheckBrowseMode();
    if (FView.empty())
        return;
    // Out-of-range positions go to the nearest row: with five rows, SetRecNo(9) asks for index 8
    // and lands on 4, and SetRecNo(0) lands on 0.
    MoveTo(std::clamp(aVisibleRow, 0, int(FView.size()) - 1));
    FBof = FEof = false;
}

int TMemTable::RecordCount() const
{
    return Active() ? int(FView.size()) : 0;
}

bool TMemTable::IsEmpty() const
{
    return FView.empty();
}

// ---------------------------------------------------------------- changes

qint64 TMemTable::NextAutoInc(const TField &aField)
{
    const int index = aField.Index();
    auto it = FAutoIncNext.find(index);
    if (it == FAutoIncNext.end()) {
        qint64 next = -1;
        for (const auto &record : FRecords) {
            const QVariant value = FStore->Value(record->Slot, index);
            if (value.isValid())
                next = std::min(next, TFieldValue::ToLargeInt(value) - 1);
        }
        it = FAutoIncNext.insert(index, next);
    }
    const qint64 value = it.value();
    it.value() = value - 1;
    return value;
}

// Adds a pending row at the end, or before the current row, and leaves the table in Insert state.
// An empty table has no current row, so Insert then adds at the end as well. The row is visible at
// once but stays out of the change log until Post.
void TMemTable::NewRecord(bool bAppend)
{
    CheckActive();
    CheckBrowseMode();
    auto record = NewStoredRecord();
    record->Pending = true;
    for (const TField *field : FFields) {
        if (field->DataType() == TFieldType::AutoInc && field->Kind() == TFieldKind::Data)
            SetStoredValue(*record, field->Index(), int(NextAutoInc(*field)));
    }
    TRecord *raw = record.get();
    TRecord *before = bAppend ? nullptr : CurrentRecord();
    int viewIndex = int(FView.size());
    if (before) {
        viewIndex = FCurrent;
        // The place in FRecords has to be searched: deleted and filtered rows are still in that
        // list, so a view index does not fit it.
        auto pos = std::find_if(FRecords.begin(), FRecords.end(),
                                [before](const std::unique_ptr<TRecord> &r) { return r.get() == before; });
        FRecords.insert(pos, std::move(record));
    } else {
        FRecords.push_back(std::move(record));
    }
    RowsChanged();
    ViewChanged();
    // Announced before and after the insertion, so that a listener sees the old row count on the
    // first signal and the new one on the second. The removals below follow the same pattern.
    emit RowAboutToBeInserted(viewIndex);
    FView.insert(FView.begin() + viewIndex, raw);
    emit RowInserted(viewIndex);
    FCurrent = -2; // makes MoveTo report the move even onto the same index
    MoveTo(viewIndex);
    FBof = FEof = false;
    Touch();
    SetState(TDataSetState::Insert);
}

void TMemTable::Append()
{
    NewRecord(true);
}

void TMemTable::Insert()
{
    NewRecord(false);
}

void TMemTable::Edit()
{
    CheckActive();
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert)
        return;
    TRecord *record = CurrentRecord();
    if (!record)
        throw EDatabaseError(QStringLiteral("Modification impossible : la table n'a pas de ligne courante"));
    // Saves all the fields, calculated ones included, so that Cancel can restore the row without
    // running the calculation again.
    FEditBackup = StoredValues(*record, int(FFields.size()));
    SetState(TDataSetState::Edit);
}

// Makes the open change final and recalculates the row. Logging depends on cached updates: a new
// row becomes Inserted, and an unmodified one becomes Modified. A row that is already Inserted or
// Modified keeps its status and its first original values, so several edits still count as one
// change.
void TMemTable::Post()
{
    CheckActive();
    if (FState != TDataSetState::Edit && FState != TDataSetState::Insert)
        throw EDatabaseError(QStringLiteral("La table n'est ni en modification ni en insertion"));
    TRecord *record = CurrentRecord();
    if (FState == TDataSetState::Insert) {
        record->Pending = false;
        record->Status = FCachedUpdates ? TUpdateStatus::Inserted : TUpdateStatus::Unmodified;
    } else if (FCachedUpdates && record->Status == TUpdateStatus::Unmodified) {
        // The backup covers all fields, but Original holds data fields only; these come first, so
        // cutting the list is enough.
        FEditBackup.resize(FDataFieldCount);
        record->Original = std::move(FEditBackup);
        record->Status = TUpdateStatus::Modified;
    }
    FEditBackup.clear();
    CalculateRecord(*record);
    Touch();
    SetState(TDataSetState::Browse);
    emit RowChanged(FCurrent);
    // The test comes last because it needs the recalculated values. A row that no longer passes
    // leaves the view but stays in FRecords, and the cursor takes the row that moved into its
    // place, or the new last row.
    if (FFiltered && !PassesFilter(*record)) {
        const int index = FCurrent;
        emit RowAboutToBeRemoved(index);
        FView.erase(FView.begin() + index);
        ViewChanged();
        emit RowRemoved(index);
        FCurrent = -2;
        MoveTo(std::min(index, int(FView.size()) - 1));
        FEof = FView.empty();
    }
}

// Undoes the open change: a new row is removed altogether, an edited one gets its saved values
// back. In Browse state nothing happens, so Delete and CancelUpdates can call it without a check.
void TMemTable::Cancel()
{
    if (FState == TDataSetState::Insert) {
        TRecord *record = CurrentRecord();
        const int index = FCurrent;
        emit RowAboutToBeRemoved(index);
        FView.erase(FView.begin() + index);
        FRecords.erase(
            std::find_if(FRecords.begin(), FRecords.end(),
                         [record](const std::unique_ptr<TRecord> &r) { return r.get() == record; }));
        RowsChanged();
        ViewChanged();
        emit RowRemoved(index);
        Touch();
        SetState(TDataSetState::Browse);
        FCurrent = -2;
        MoveTo(std::min(index, int(FView.size()) - 1));
        FEof = FView.empty();
    } else if (FState == TDataSetState::Edit) {
        SetStoredValues(*CurrentRecord(), FEditBackup);
        FEditBackup.clear();
        Touch();
        SetState(TDataSetState::Browse);
        emit RowChanged(FCurrent);
    }
}

// Removes the current row. An insertion in progress is only cancelled, and an open edit is undone
// first, so that the log gets the posted values and not half-typed ones.
void TMemTable::Delete()
{
    CheckActive();
    if (FState == TDataSetState::Insert) {
        Cancel();
        return;
    }
    Cancel();
    TRecord *record = CurrentRecord();
    if (!record)
        throw EDatabaseError(QStringLiteral("Suppression impossible : la table n'a pas de ligne courante"));
    const int index = FCurrent;
    emit RowAboutToBeRemoved(index);
    FView.erase(FView.begin() + index);
    ViewChanged();
    // Under cached updates the row stays in FRecords, marked Deleted, so that the deletion can be
    // reported or reverted. A row that was itself Inserted vanishes without trace, since both
    // changes cancel out. A Modified row already has its Original and keeps it.
    if (FCachedUpdates && record->Status != TUpdateStatus::Inserted) {
        if (record->Status == TUpdateStatus::Unmodified)
            record->Original = StoredValues(*record, FDataFieldCount);
        record->Status = TUpdateStatus::Deleted;
    } else {
        FRecords.erase(
            std::find_if(FRecords.begin(), FRecords.end(),
                         [record](const std::unique_ptr<TRecord> &r) { return r.get() == record; }));
        RowsChanged();
    }
    emit RowRemoved(index);
    Touch();
    FCurrent = -2;
    // Deleting index 2 of three rows leaves two, so the cursor goes to min(2, 1) = 1; deleting the
    // only row gives -1.
    MoveTo(std::min(index, int(FView.size()) - 1));
    FEof = FView.empty();
}

int TMemTable::ChangeCount() const
{
    return int(std::count_if(FRecords.begin(), FRecords.end(), [](const std::unique_ptr<TRecord> &r) {
        return !r->Pending && r->Status != TUpdateStatus::Unmodified;
    }));
}

// Refers to the row being calculated or filtered, if there is one, else to the current row. A
// pending row reports Inserted even when cached updates are off.
TUpdateStatus TMemTable::UpdateStatus() const
{
    const TRecord *record = ReadRecord();
    if (!record)
        return TUpdateStatus::Unmodified;
    return record->Pending ? TUpdateStatus::Inserted : record->Status;
}

TUpdateStatus TMemTable::RowStatus(int aVisibleRow) const
{
    if (aVisibleRow < 0 || aVisibleRow >= int(FView.size()))
        return TUpdateStatus::Unmodified;
    const TRecord *record = FView[size_t(aVisibleRow)];
    return record->Pending ? TUpdateStatus::Inserted : record->Status;
}

// Builds a separate open table with one row per logged change, in the order of FRecords. It has
// data fields only. Rows keep their status, so deleted ones are in its FRecords but not in its
// view.
std::unique_ptr<TMemTable> TMemTable::Delta() const
{
    auto delta = std::make_unique<TMemTable>();
    delta->FTableName = FTableName;
    for (const TField *field : FFields) {
        if (field->Kind() == TFieldKind::Data)
            delta->AddDef(field->Def());
    }
    delta->ResetStore();
    std::vector<std::unique_ptr<TRecord>> records;
    for (const auto &record : FRecords) {
        if (record->Pending || record->Status == TUpdateStatus::Unmodified)
            continue;
        auto copy = delta->NewStoredRecord();
        copy->Status = record->Status;
        delta->SetStoredValues(*copy, StoredValues(*record, FDataFieldCount));
        copy->Original = record->Original;
        records.push_back(std::move(copy));
    }
    delta->OpenWith(std::move(records));
    return delta;
}

// Lists the changes with both value lists filled to the number of data fields. An inserted row has
// only nulls as original values, and a deleted row repeats its original values as current ones.
// Values are converted to their external form last, after the copy for deleted rows, so that each
// is converted once.
std::vector<TChangeRecord> TMemTable::ChangeLog() const
{
    std::vector<TChangeRecord> result;
    for (const auto &record : FRecords) {
        if (record->Pending || record->Status == TUpdateStatus::Unmodified)
            continue;
        TChangeRecord change;
        change.Status = record->Status;
        change.Current = StoredValues(*record, FDataFieldCount);
        if (record->Status == TUpdateStatus::Inserted)
            change.Original = QVariantList(FDataFieldCount);
        else
            change.Original = record->Original;
        change.Original.resize(FDataFieldCount);
        if (record->Status == TUpdateStatus::Deleted)
            change.Current = change.Original;
        for (QVariant &value : change.Original)
            value = TFieldValue::External(value);
        for (QVariant &value : change.Current)
            value = TFieldValue::External(value);
        result.push_back(std::move(change));
    }
    return result;
}

// Accepts all changes: posts an open edit, drops deleted rows for good and makes the present
// values the new baseline.
void TMemTable::CommitUpdates()
{
    if (!Active())
        return;
    CheckBrowseMode();
    std::erase_if(FRecords,
                  [](const std::unique_ptr<TRecord> &r) { return r->Status == TUpdateStatus::Deleted; });
    RowsChanged();
    for (auto &record : FRecords) {
        record->Status = TUpdateStatus::Unmodified;
        record->Original.clear();
    }
    Touch();
    ResetView(true);
}

// Finds a change by its number, counted from 0 over posted rows that are not Unmodified, the order
// Delta and ChangeLog use. With statuses Unmodified, Modified, Deleted, change 1 is the third row.
// A negative or too large number throws. The iterator is valid only until FRecords changes.
std::vector<std::unique_ptr<TMemTable::TRecord>>::iterator TMemTable::ChangeAt(int aChange)
{
    CheckActive();
    int seen = -1;
    for (auto it = FRecords.begin(); it != FRecords.end(); ++it) {
        if ((*it)->Pending || (*it)->Status == TUpdateStatus::Unmodified)
            continue;
        if (++seen == aChange)
            return it;
    }
    throw EDatabaseError(
        QStringLiteral("Le journal des modifications n'a pas de modification n° %1").arg(aChange));
}

std::unique_ptr<TMemTable> TMemTable::DeltaOfChange(int aChange) const
{
    std::unique_ptr<TMemTable> delta = Delta();
    if (aChange < 0 || aChange >= int(delta->FRecords.size()))
        throw EDatabaseError(
            QStringLiteral("Le journal des modifications n'a pas de modification n° %1").arg(aChange));
    // The delta holds the changes in the log's order, deleted rows included: all but one go.
    auto kept = std::move(delta->FRecords[size_t(aChange)]);
    // The kept record is moved out before the clear, which would destroy it otherwise. Its slot
    // still refers to the delta's own store, so no values need copying.
    delta->FRecords.clear();
    delta->FRecords.push_back(std::move(kept));
    delta->RowsChanged();
    delta->Touch();
    delta->ResetView(false);
    return delta;
}

void TMemTable::CommitChange(int aChange)
{
    // Posting first matters, as it may add the open row to the log and so shift the numbers that
    // ChangeAt counts.
    CheckBrowseMode();
    const auto it = ChangeAt(aChange);
    if ((*it)->Status == TUpdateStatus::Deleted) {
        FRecords.erase(it);
        RowsChanged();
    } else {
        (*it)->Status = TUpdateStatus::Unmodified;
        (*it)->Original.clear();
    }
    Touch();
    ResetView(true);
}

// Takes back one change. An inserted row disappears; a modified or deleted one gets its original
// values again and is recalculated, as calculated values are not part of Original. The view is
// rebuilt because a deleted row may have to reappear.
void TMemTable::RevertChange(int aChange)
{
    CheckBrowseMode();
    const auto it = ChangeAt(aChange);
    TRecord &record = **it;
    if (record.Status == TUpdateStatus::Inserted) {
        FRecords.erase(it);
        RowsChanged();
    } else {
        for (int i = 0; i < FDataFieldCount && i < record.Original.size(); ++i)
            SetStoredValue(record, i, record.Original[i]);
        record.Original.clear();
        record.Status = TUpdateStatus::Unmodified;
        CalculateRecord(record);
    }
    Touch();
    ResetView(true);
}

void TMemTable::CancelUpdates()
{
    if (!Active())
        return;
    // An open edit is discarded, not posted; this also removes a pending row before the loops
    // below run.
    Cancel();
    std::erase_if(FRecords,
                  [](const std::unique_ptr<TRecord> &r) { return r->Status == TUpdateStatus::Inserted; });
    RowsChanged();
    for (auto &record : FRecords) {
        if (record->Status == TUpdateStatus::Unmodified)
            continue;
        for (int i = 0; i < FDataFieldCount && i < record->Original.size(); ++i)
            SetStoredValue(*record, i, record->Original[i]);
        record->Original.clear();
        record->Status = TUpdateStatus::Unmodified;
        CalculateRecord(*record);
    }
    // The inserted rows are gone, so the counters are worked out again from the remaining rows at
    // the next insertion.
    FAutoIncNext.clear();
    Touch();
    ResetView(false);
}

// ---------------------------------------------------------------- values

QVariant TMemTable::RecordValue(const TRecord &aRecord, const TField &aField) const
{
    if (aField.Kind() == TFieldKind::Lookup)
        return LookupValue(aField, aRecord);
    return StoredValue(aRecord, aField.Index());
}

QVariant TMemTable::FieldValue(const TField &aField) const
{
    const TRecord *record = ReadRecord();
    return record ? RecordValue(*record, aField) : QVariant();
}

// The value before logged or open changes. Modified and deleted rows answer from Original,
// inserted ones have no old value, and an unmodified row under edit answers from the edit backup.
// Lookup and calculated fields have no history and give their present value.
QVariant TMemTable::FieldOldValue(const TField &aField) const
{
    const TRecord *record = ReadRecord();
    if (!record)
        return QVariant();
    if (aField.Kind() != TFieldKind::Data)
        return RecordValue(*record, aField);
    if (record->Pending || record->Status == TUpdateStatus::Inserted)
        return QVariant();
    if (record->Status == TUpdateStatus::Modified || record->Status == TUpdateStatus::Deleted)
        return record->Original.value(aField.Index());
    if (FState == TDataSetState::Edit && record == CurrentRecord())
        return FEditBackup.value(aField.Index());
    return StoredValue(*record, aField.Index());
}

void TMemTable::SetFieldValue(TField &aField, const QVariant &aValue)
{
    // While calculated fields are being worked out, writes go to the context record and not to the
    // cursor row. No edit state is needed and no signal is sent, but only calculated fields are
    // accepted.
    if (FInCalc) {
        if (aField.Kind() != TFieldKind::Calculated)
            throw EDatabaseError(
                QStringLiteral("Le champ « %1 » ne peut pas être modifié pendant le calcul des champs")
                    .arg(aField.FieldName()));
        SetStoredValue(*const_cast<TRecord *>(FContext), aField.Index(),
                       TFieldValue::Coerce(aField.DataType(), aValue));
        return;
    }
    CheckActive();
    if (FState != TDataSetState::Edit && FState != TDataSetState::Insert)
        throw EDatabaseError(QStringLiteral("Impossible de modifier le champ « %1 » : la table n'est ni en "
                                            "modification ni en insertion")
                                 .arg(aField.FieldName()));
    if (aField.Kind() != TFieldKind::Data || aField.ReadOnly())
        throw EDatabaseError(
            QStringLiteral("Le champ « %1 » ne peut pas être modifié").arg(aField.FieldName()));
    QVariant value = TFieldValue::Coerce(aField.DataType(), aValue);
    if (FEmptyStringAsNull && value.typeId() == QMetaType::QString && value.toString().isEmpty())
        value = QVariant();
    // Keeps the counter below a number set by hand: if the next one is -3 and -5 is assigned, the
    // next becomes -6. Assigning 10 changes nothing, since it is above the counter.
    if (aField.DataType() == TFieldType::AutoInc && value.isValid()) {
        auto it = FAutoIncNext.find(aField.Index());
        if (it != FAutoIncNext.end() && value.toLongLong() <= it.value())
            it.value() = value.toLongLong() - 1;
    }
    SetStoredValue(*CurrentRecord(), aField.Index(), value);
    Touch();
    emit RowChanged(FCurrent);
}

// Finds the row of the other table whose key fields match this row's and returns its result field.
// No link, a closed table, a null key or no match all give a null; key lists of different length
// throw. Keys are read through RecordValue, so a key may itself be a lookup field.
QVariant TMemTable::LookupValue(const TField &aField, const TRecord &aRecord) const
{
    const TFieldDef &def = aField.Def();
    const TMemTable *other = def.LookupDataSet.data();
    if (!other || !other->Active())
        return QVariant();
    const QStringList keyNames = SplitFieldList(def.KeyFields);
    const QStringList otherKeyNames = SplitFieldList(def.LookupKeyFields);
    if (keyNames.isEmpty() || keyNames.size() != otherKeyNames.size())
        throw EDatabaseError(
            QStringLiteral("Le champ de référence « %1 » a des champs clés qui ne correspondent pas")
                .arg(def.Name));
    QVariantList keys;
    QList<int> otherKeys;
    for (qsizetype i = 0; i < keyNames.size(); ++i) {
        const QVariant key = RecordValue(aRecord, *FieldByName(keyNames[i]));
        if (!key.isValid())
            return QVariant();
        keys.append(key);
        otherKeys.append(other->FieldByName(otherKeyNames[i])->Index());
    }
    const TField *result = other->FieldByName(def.LookupResultField);
    const TRecord *found = other->FindLookupRecord(otherKeys, keys);
    if (!found)
        return QVariant();
    const QVariant value = other->RecordValue(*found, *result);
    try {
        return TFieldValue::Coerce(def.DataType, value);
    } catch (const EConvertError &) {
        // A value that does not fit the declared type is returned as it is in the other table, so
        // that a read does not fail on it.
        return value;
    }
}

// Searches by an index from key text to record, built per combination of key fields and kept while
// FVersion stays the same. It runs over FRecords and not FView, so a filter on this table does not
// hide rows from lookups; deleted rows are skipped.
const TMemTable::TRecord *TMemTable::FindLookupRecord(const QList<int> &aKeyFields,
                                                      const QVariantList &aKeys) const
{
    QString indexName;
    for (int field : aKeyFields)
        indexName += QString::number(field) + u';';
    TLookupIndex &index = FLookupIndexes[indexName];
    if (index.Version != FVersion || index.Rows.isEmpty()) {
        index.Rows.clear();
        index.Version = FVersion;
        QVariantList keys(aKeyFields.size());
        for (const auto &record : FRecords) {
            if (record->Status == TUpdateStatus::Deleted)
                continue;
            for (qsizetype i = 0; i < aKeyFields.size(); ++i)
                keys[i] = RecordValue(*record, *FFields[aKeyFields[i]]);
            const QString key = KeyText(keys);
            // The first row in storage order wins when several share a key.
            if (!index.Rows.contains(key))
                index.Rows.insert(key, record.get());
        }
    }
    return index.Rows.value(KeyText(aKeys), nullptr);
}

void TMemTable::CalculateRecord(TRecord &aRecord)
{
    if (!FOnCalcFields)
        return;
    bool any = false;
    for (const TField *field : FFields) {
        if (field->Kind() == TFieldKind::Calculated) {
            // Cleared before the handler runs, so a calculated field the handler does not set ends
            // up null instead of keeping an old result.
            SetStoredValue(aRecord, field->Index(), QVariant());
            any = true;
        }
    }
    if (!any)
        return;
    // These two make field reads use this record and allow SetFieldValue to write its calculated
    // fields, until the method is left.
    TScopedValue<const TRecord *> context(FContext, &aRecord);
    TScopedValue<bool> inCalc(FInCalc, true);
    FOnCalcFields(*this);
}

void TMemTable::CalculateAll()
{
    if (!FOnCalcFields)
        return;
    for (auto &record : FRecords)
        CalculateRecord(*record);
}

// Rows are counted in the view, fields by index; either one out of range gives a null instead of
// an exception.
QVariant TMemTable::Value(int aVisibleRow, int aFieldIndex) const
{
    if (aVisibleRow < 0 || aVisibleRow >= int(FView.size()) || aFieldIndex < 0 ||
        aFieldIndex >= FFields.size())
        return QVariant();
    return TFieldValue::External(RecordValue(*FView[size_t(aVisibleRow)], *FFields[aFieldIndex]));
}

// Covers rows the filter hides and a pending row, but not deleted ones, so the list can be longer
// than RecordCount.
QVariantList TMemTable::ValuesOfAllRows(int aFieldIndex) const
{
    QVariantList values;
    if (aFieldIndex < 0 || aFieldIndex >= FFields.size())
        return values;
    values.reserve(qsizetype(FRecords.size()));
    for (const auto &record : FRecords) {
        if (record->Status != TUpdateStatus::Deleted)
            values.append(TFieldValue::External(RecordValue(*record, *FFields[aFieldIndex])));
    }
    return values;
}

QString TMemTable::DisplayValue(int aVisibleRow, int aFieldIndex) const
{
    if (aVisibleRow < 0 || aVisibleRow >= int(FView.size()) || aFieldIndex < 0 ||
        aFieldIndex >= FFields.size())
        return QString();
    return TFieldValue::ToText(FFields[aFieldIndex]->DataType(),
                               RecordValue(*FView[size_t(aVisibleRow)], *FFields[aFieldIndex]));
}

// ---------------------------------------------------------------- filter and locate

void TMemTable::CompileFilter()
{
    FFilterExpr.reset();
    if (!FFiltered || FFilterText.trimmed().isEmpty())
        return;
    FFilterExpr = std::make_unique<TFilterExpression>(FFilterText, [this](const QString &aName) {
        const TField *field = FindField(aName);
        return field ? field->Index() : -1;
    });
}

// A row has to pass both the text filter and the callback. During the callback the context makes
// field reads refer to the tested row, so the cursor need not move.
bool TMemTable::PassesFilter(const TRecord &aRecord) const
{
    if (!FFiltered)
        return true;
    if (FFilterExpr && !FFilterExpr->Matches(TRowReader(*this, aRecord)))
        return false;
    if (FFilterCallback) {
        TScopedValue<const TRecord *> context(FContext, &aRecord);
        return FFilterCallback(*this);
    }
    return true;
}

void TMemTable::RebuildView()
{
    FView.clear();
    FView.reserve(FRecords.size());
    ViewChanged();
    for (size_t i = 0; i < FRecords.size(); ++i) {
        TRecord *record = FRecords[i].get();
        // A pending row stays visible whatever the filter says, as the cursor must be able to
        // stand on it until it is posted.
        if (record->Status != TUpdateStatus::Deleted && (record->Pending || PassesFilter(*record)))
            FView.push_back(record);
    }
}

// Values of different types never match, so the wanted value must first be coerced to the field's
// type. Int and text are compared directly, without the general variant comparison.
bool TMemTable::SameValue(const QVariant &aStored, const QVariant &aWanted)
{
    const int type = aStored.typeId();
    if (type != aWanted.typeId())
        return false;
    switch (type) {
    case QMetaType::UnknownType:
        return true;
    case QMetaType::Int:
        return *static_cast<const int *>(aStored.constData()) ==
               *static_cast<const int *>(aWanted.constData());
    case QMetaType::QString:
        return *static_cast<const QString *>(aStored.constData()) ==
               *static_cast<const QString *>(aWanted.constData());
    default:
        return aStored == aWanted;
    }
}

// Rebuilds the view and announces it as a reset. If asked, it finds the former current row again
// by address; when that row is no longer visible, the cursor goes to the first row.
void TMemTable::ResetView(bool bKeepCursor)
{
    const TRecord *current = bKeepCursor ? CurrentRecord() : nullptr;
    emit AboutToReset();
    RebuildView();
    FCurrent = FView.empty() ? -1 : 0;
    if (current) {
        const auto it = std::find(FView.begin(), FView.end(), current);
        if (it != FView.end())
            FCurrent = int(it - FView.begin());
    }
    FBof = FCurrent <= 0;
    FEof = FView.empty();
    emit Reset();
    emit CursorMoved(FCurrent);
}

void TMemTable::SetFilter(const QString &aText)
{
    if (aText == FFilterText)
        return;
    if (!Active() || !FFiltered) {
        FFilterText = aText;
        return;
    }
    CheckBrowseMode();
    // The new text has to be in place for the compilation. On failure the old text returns and is
    // compiled again, as CompileFilter has already dropped its expression; the view has not been
    // touched yet.
    const QString previous = FFilterText;
    FFilterText = aText;
    try {
        CompileFilter();
    } catch (const EFilterError &) {
        FFilterText = previous;
        CompileFilter();
        throw;
    }
    ResetView(false);
}

void TMemTable::SetFiltered(bool bFiltered)
{
    if (bFiltered == FFiltered)
        return;
    if (!Active()) {
        FFiltered = bFiltered;
        return;
    }
    CheckBrowseMode();
    FFiltered = bFiltered;
    try {
        CompileFilter();
    } catch (const EFilterError &) {
        // Only switching the filter on can fail here, so this restores the former state.
        FFiltered = false;
        FFilterExpr.reset();
        throw;
    }
    ResetView(false);
}

void TMemTable::SetFilterCallback(std::function<bool(const TMemTable &)> aCallback)
{
    FFilterCallback = std::move(aCallback);
    if (Active() && FFiltered) {
        CheckBrowseMode();
        ResetView(false);
    }
}

// Moves to the first visible row whose field equals the value and returns false, with the cursor
// left where it is, if there is none. A value that cannot be converted to the field's type counts
// as not found. Lookup fields are scanned row by row, since they have no stored column to index.
bool TMemTable::Locate(const QString &aFieldName, const QVariant &aValue)
{
    CheckActive();
    const TField *field = FieldByName(aFieldName);
    CheckBrowseMode();
    QVariant wanted;
    try {
        wanted = TFieldValue::Coerce(field->DataType(), aValue);
    } catch (const EConvertError &) {
        return false;
    }
    int found = -1;
    if (field->Kind() == TFieldKind::Lookup) {
        for (size_t i = 0; i < FView.size() && found < 0; ++i) {
            if (RecordValue(*FView[i], *field) == wanted)
                found = int(i);
        }
    } else if (const TRecord *record = LocateIndexed(field->Index(), wanted)) {
        found = int(record->ViewPos);
    }
    if (found < 0)
        return false;
    MoveTo(found);
    FBof = FEof = false;
    return true;
}

// Finds the record through a hash index of one column. The index is rebuilt when the set of rows
// or this column has changed, so edits to other columns leave it in use. It covers hidden and
// deleted rows as well; view positions sort those out, so a new filter alone does not force a
// rebuild.
const TMemTable::TRecord *TMemTable::LocateIndexed(int aFieldIndex, const QVariant &aWanted)
{
    TLocateIndex &index = FLocateIndexes[aFieldIndex];
    const quint64 columnVersion = FStore->Version(aFieldIndex);
    if (index.RowsVersion != FRowsVersion || index.ColumnVersion != columnVersion) {
        index.Rows.clear();
        index.Rows.reserve(qsizetype(FRecords.size()));
        for (const auto &record : FRecords)
            index.Rows.insert(FStore->HashOf(record->Slot, aFieldIndex), record.get());
        index.RowsVersion = FRowsVersion;
        index.ColumnVersion = columnVersion;
    }
    // Must come before the loop, which relies on ViewPos both to skip hidden rows and to choose
    // among matches.
    UpdateViewPositions();
    const size_t hash = TColumnStore::HashOf(aWanted);
    const TRecord *best = nullptr;
    // Entries with one hash come in no useful order, so the lowest view position is kept: matches
    // at 7, 3 and 5 take 7, then 3, and skip 5. The values are compared too, since different
    // values can share a hash.
    for (auto it = index.Rows.constFind(hash); it != index.Rows.cend() && it.key() == hash; ++it) {
        const TRecord *record = it.value();
        if (record->ViewPos == KNotVisible || (best && record->ViewPos >= best->ViewPos))
            continue;
        if (SameValue(StoredValue(*record, aFieldIndex), aWanted))
            best = record;
    }
    return best;
}

// Resets each record first and then numbers those in the view, so rows that left it do not keep an
// old position. The flag saves this pass while the view stays the same.
void TMemTable::UpdateViewPositions()
{
    if (FViewPosValid)
        return;
    for (const auto &record : FRecords)
        record->ViewPos = KNotVisible;
    for (size_t i = 0; i < FView.size(); ++i)
        FView[i]->ViewPos = quint32(i);
    FViewPosValid = true;
}

// ---------------------------------------------------------------- stored values

void TMemTable::ResetStore()
{
    QList<int> types;
    types.reserve(FFields.size());
    // Each field gets a column, lookups included, though theirs has no type. That keeps the column
    // number equal to the field index, which the accessors below depend on.
    for (const TField *field : std::as_const(FFields))
        types.append(field->Kind() == TFieldKind::Lookup ? int(QMetaType::UnknownType)
                                                         : TFieldValue::StoredType(field->DataType()));
    FStore = std::make_shared<TColumnStore>();
    FStore->Reset(types);
    FLocateIndexes.clear();
}

// Reserves a slot in the present store but does not add the record to FRecords; the caller does
// that and calls RowsChanged.
std::unique_ptr<TMemTable::TRecord> TMemTable::NewStoredRecord()
{
    auto record = std::make_unique<TRecord>();
    record->Slot = FStore->AddSlot();
    return record;
}

QVariant TMemTable::StoredValue(const TRecord &aRecord, int aFieldIndex) const
{
    return FStore->Value(aRecord.Slot, aFieldIndex);
}

void TMemTable::SetStoredValue(TRecord &aRecord, int aFieldIndex, const QVariant &aValue)
{
    FStore->SetValue(aRecord.Slot, aFieldIndex, aValue);
}

// Reads the first aCount columns: FDataFieldCount gives just the data fields, as those come first,
// and the size of FFields gives all.
QVariantList TMemTable::StoredValues(const TRecord &aRecord, int aCount) const
{
    QVariantList values;
    values.reserve(aCount);
    for (int i = 0; i < aCount; ++i)
        values.append(FStore->Value(aRecord.Slot, i));
    return values;
}

void TMemTable::SetStoredValues(TRecord &aRecord, const QVariantList &aValues)
{
    // A list of another length is accepted: surplus values are ignored, and columns beyond the
    // list keep what they hold.
    const qsizetype count = std::min(aValues.size(), qsizetype(FStore->ColumnCount()));
    for (qsizetype i = 0; i < count; ++i)
        FStore->SetValue(aRecord.Slot, int(i), aValues[i]);
}
