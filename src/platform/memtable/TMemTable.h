#pragma once

#include "platform/memtable/EDatabaseError.h"
#include "platform/memtable/TChangeRecord.h"
#include "platform/memtable/TColumnStore.h"
#include "platform/memtable/TDataSetState.h"
#include "platform/memtable/TField.h"
#include "platform/memtable/TFieldDef.h"
#include "platform/memtable/TStorageFormat.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TFilterExpression;
struct TDatasetTable;

// An in-memory dataset: field definitions (data, lookup, calculated), a cursor over the rows
// that pass the filter, changes kept in a change log (cached updates), a filter expression and
// a filter callback, Locate, and storage to and from the JSON and binary dataset formats.
// Field names are matched without regard to letter case. Every method that reaches the rows
// raises EDatabaseError on a closed table.
class TMemTable : public QObject
{
    Q_OBJECT

public:
    explicit TMemTable(QObject *aParent = nullptr);
    ~TMemTable() override;

    // Structure. Fields can be added or removed only while the table is closed; a load
    // replaces the data fields and keeps the lookup and calculated fields.
    TField *AddField(const QString &aName, TFieldType aType, int aSize = 0, bool bRequired = false);
    TField *AddLookupField(const QString &aName, TFieldType aType, int aSize, const QString &aKeyFields,
                           TMemTable *aLookupDataSet, const QString &aLookupKeyFields,
                           const QString &aLookupResultField);
    TField *AddCalculatedField(const QString &aName, TFieldType aType, int aSize = 0);
    void ClearFields();
    int FieldCount() const { return int(FFields.size()); }
    // Data fields first, in stored order, then the lookup and calculated fields.
    const QList<TField *> &Fields() const { return FFields; }
    QList<TFieldDef> FieldDefs() const;
    TField *FieldByName(const QString &aName) const;
    TField *FindField(const QString &aName) const;

    const QString &TableName() const { return FTableName; }
    void SetTableName(const QString &aName) { FTableName = aName; }

    // Options: cached updates (on by default) and an empty text stored as NULL.
    bool CachedUpdates() const { return FCachedUpdates; }
    void SetCachedUpdates(bool bCachedUpdates);
    bool EmptyStringAsNull() const { return FEmptyStringAsNull; }
    void SetEmptyStringAsNull(bool bEmptyStringAsNull) { FEmptyStringAsNull = bEmptyStringAsNull; }

    // Hooks: after every open and load; the calculation of one row's calculated fields.
    void SetAfterOpen(std::function<void(TMemTable &)> aHandler) { FAfterOpen = std::move(aHandler); }
    void SetOnCalcFields(std::function<void(TMemTable &)> aHandler);

    // Open of a closed table opens it empty with its declared fields; Close drops the
    // rows and the change log (a pending edit or insert is cancelled).
    void Open();
    void Close();
    bool Active() const { return FState != TDataSetState::Inactive; }
    TDataSetState State() const { return FState; }

    // Cursor over the rows that pass the filter. Moving posts a pending edit or insert.
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const;
    bool Bof() const;
    int RecNo() const; // 1-based; 0 when there is no row
    void SetRecNo(int aRecNo);
    int RecordCount() const;
    bool IsEmpty() const;

    // Changes.
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();

    // The change log.
    int ChangeCount() const;
    TUpdateStatus UpdateStatus() const;
    // A new open table with the same data fields holding only the changed rows, with their
    // states and original values, in table order (deleted rows where they were).
    std::unique_ptr<TMemTable> Delta() const;
    // Every row of the change log, deleted rows included, in table order.
    std::vector<TChangeRecord> ChangeLog() const;
    // Accepts the log: rows keep their values and become unmodified.
    void CommitUpdates();
    // One change of the log, by its place among the changes (0 is the first, in table order as
    // Delta() gives them): a change set of that row alone.
    std::unique_ptr<TMemTable> DeltaOfChange(int aChange) const;
    // Accepts that change alone: its row keeps its values and becomes unmodified (a deleted row
    // goes); the other changes stay in the log, and the next one takes its place.
    void CommitChange(int aChange);
    // Undoes that change alone: a new row goes, a changed or deleted row gets its values back;
    // the other changes stay in the log, and the next one takes its place.
    void RevertChange(int aChange);
    // Undoes everything since the last load or commit (a pending edit or insert too).
    void CancelUpdates();

    // Filter: kept across Close and loads. A malformed text raises EFilterError when the
    // filter is applied (set while filtered and open, or switched on).
    const QString &Filter() const { return FFilterText; }
    void SetFilter(const QString &aText);
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool bFiltered);
    // Applied with the expression while filtered; reads the row through the fields.
    void SetFilterCallback(std::function<bool(const TMemTable &)> aCallback);

    // First row passing the filter whose field equals aValue exactly (texts with letter
    // case); moves the cursor there and returns true, or leaves it and returns false.
    bool Locate(const QString &aFieldName, const QVariant &aValue);

    // Storage. A load replaces the data fields and rows, opens the table with the change log
    // the stream carries (none for a server's answer) and the cursor on the first row; a
    // stream that cannot be read raises EDatasetStorage and leaves the table closed.
    void LoadFromStream(QIODevice *aDevice, TStorageFormat aFormat = TStorageFormat::Auto);
    void SaveToStream(QIODevice *aDevice, TStorageFormat aFormat = TStorageFormat::Binary);
    void LoadFromFile(const QString &aFileName, TStorageFormat aFormat = TStorageFormat::Auto);
    void SaveToFile(const QString &aFileName, TStorageFormat aFormat = TStorageFormat::Auto);
    void LoadFromBytes(const QByteArray &aData, TStorageFormat aFormat = TStorageFormat::Auto);
    QByteArray SaveToBytes(TStorageFormat aFormat = TStorageFormat::Binary);

    // Reading by visible row for views, without moving the cursor.
    int VisibleCount() const { return int(FView.size()); }
    QVariant Value(int aVisibleRow, int aFieldIndex) const;
    // The values of a field in every row that is not deleted, whatever the filter; the
    // cursor, the filter and the views are left as they are.
    QVariantList ValuesOfAllRows(int aFieldIndex) const;
    QString DisplayValue(int aVisibleRow, int aFieldIndex) const;
    TUpdateStatus RowStatus(int aVisibleRow) const;
    int CurrentIndex() const { return FCurrent; }
    void SetCurrentIndex(int aVisibleRow);

signals:
    // Open, close, load, filter change, cancel or commit of the log.
    void AboutToReset();
    void Reset();
    void RowAboutToBeInserted(int aVisibleRow);
    void RowInserted(int aVisibleRow);
    void RowAboutToBeRemoved(int aVisibleRow);
    void RowRemoved(int aVisibleRow);
    void RowChanged(int aVisibleRow);
    void CursorMoved(int aVisibleRow);
    void StateChanged();

private:
    friend class TField;
    struct TRecord;
    class TRowReader;

    TField *AddDef(const TFieldDef &aDef);
    void RebuildFieldIndex();
    void CheckActive() const;
    void CheckInactive(const char *aWhat) const;
    void CheckBrowseMode();
    TRecord *CurrentRecord() const;
    const TRecord *ReadRecord() const;
    void SetState(TDataSetState aState);
    void MoveTo(int aIndex);

    void ResetStore();
    std::unique_ptr<TRecord> NewStoredRecord();
    QVariant StoredValue(const TRecord &aRecord, int aFieldIndex) const;
    void SetStoredValue(TRecord &aRecord, int aFieldIndex, const QVariant &aValue);
    QVariantList StoredValues(const TRecord &aRecord, int aCount) const;
    void SetStoredValues(TRecord &aRecord, const QVariantList &aValues);
    void ViewChanged() { FViewPosValid = false; }
    void UpdateViewPositions();
    void RowsChanged() { ++FRowsVersion; }
    const TRecord *LocateIndexed(int aFieldIndex, const QVariant &aWanted);

    QVariant FieldValue(const TField &aField) const;
    QVariant RecordValue(const TRecord &aRecord, const TField &aField) const;
    QVariant FieldOldValue(const TField &aField) const;
    void SetFieldValue(TField &aField, const QVariant &aValue);
    QVariant LookupValue(const TField &aField, const TRecord &aRecord) const;
    const TRecord *FindLookupRecord(const QList<int> &aKeyFields, const QVariantList &aKeys) const;

    void NewRecord(bool bAppend);
    void CalculateRecord(TRecord &aRecord);
    void CalculateAll();
    bool PassesFilter(const TRecord &aRecord) const;
    void CompileFilter();
    void RebuildView();
    static bool SameValue(const QVariant &aStored, const QVariant &aWanted);
    void ResetView(bool bKeepCursor);
    void Touch() { ++FVersion; }
    qint64 NextAutoInc(const TField &aField);

    void OpenWith(std::vector<std::unique_ptr<TRecord>> aRecords);
    // The row of the change at aChange among the log's changes; raises when there is none.
    std::vector<std::unique_ptr<TRecord>>::iterator ChangeAt(int aChange);
    void AdoptTable(TDatasetTable &&aTable);
    TDatasetTable MakeTable() const;
    void FireAfterOpen();

    QString FTableName;
    std::vector<std::unique_ptr<TField>> FOwnedFields;
    QList<TField *> FFields;
    QHash<QString, TField *> FFieldByName;
    int FDataFieldCount = 0;

    std::shared_ptr<TColumnStore> FStore = std::make_shared<TColumnStore>();
    std::vector<std::unique_ptr<TRecord>> FRecords; // table order, deleted rows included
    std::vector<TRecord *> FView;                   // rows passing the filter, not deleted
    int FCurrent = -1;
    bool FBof = true;
    bool FEof = true;
    TDataSetState FState = TDataSetState::Inactive;
    QVariantList FEditBackup;
    mutable const TRecord *FContext = nullptr; // row being filtered or calculated
    bool FInCalc = false;

    bool FCachedUpdates = true;
    bool FEmptyStringAsNull = false;
    QHash<int, qint64> FAutoIncNext;

    QString FFilterText;
    bool FFiltered = false;
    std::unique_ptr<TFilterExpression> FFilterExpr;
    std::function<bool(const TMemTable &)> FFilterCallback;

    std::function<void(TMemTable &)> FAfterOpen;
    std::function<void(TMemTable &)> FOnCalcFields;

    quint64 FVersion = 0;
    struct TLookupIndex
    {
        quint64 Version = 0;
        QHash<QString, const TRecord *> Rows;
    };
    mutable QHash<QString, TLookupIndex> FLookupIndexes; // by key field list

    // Rows by the hash of one field's value, for Locate; out of date once a row is added or
    // removed (FRowsVersion) or the field's column is written.
    quint64 FRowsVersion = 0;
    bool FViewPosValid = false;
    struct TLocateIndex
    {
        quint64 RowsVersion = 0;
        quint64 ColumnVersion = 0;
        QMultiHash<size_t, TRecord *> Rows;
    };
    QHash<int, TLocateIndex> FLocateIndexes; // by field index
};
