/*
 * These tests pin down how TMemTable behaves as an in-memory dataset: its cursor, edit states,
 * NULLs, change log, lookup and calculated fields, search, filters, storage round trips and the
 * signals sent to views. Most of them start from a few tickets built by MakeTickets and compare
 * the row order through BilletNos. Changes follow one path throughout: Edit, Insert or Append
 * opens a row, field setters fill it, and Post or Cancel ends it. Posted changes then gather in a
 * log that can be sent, accepted or undone, as a whole or one by one.
 */
#include "platform/memtable/EDatasetStorage.h"
#include "platform/memtable/EFilterError.h"
#include "platform/memtable/TMemTable.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A small ticket table made in memory: BilletNo 1..aCount, seller and buyer names.
std::unique_ptr<TMemTable> MakeTickets(int aCount)
{
    // The table is returned open, on its first row and with an empty log. Tests rely on the field
    // order (BilletID 0, BilletNo 1, Vendeur 2, DoorID 3) and on DoorID being NULL in every row,
    // since it is never set here.
    auto table = std::make_unique<TMemTable>();
    table->AddField(QStringLiteral("BilletID"), TFieldType::Integer, 0, true);
    table->AddField(QStringLiteral("BilletNo"), TFieldType::Integer);
    table->AddField(QStringLiteral("Vendeur"), TFieldType::String, 50);
    table->AddField(QStringLiteral("DoorID"), TFieldType::Integer);
    table->Open();
    for (int i = 1; i <= aCount; ++i) {
        table->Append();
        table->FieldByName(QStringLiteral("BilletID"))->SetAsInteger(i);
        // Numbers go up in tens: three tickets are 10, 20 and 30, with BilletID 1, 2 and 3. The
        // gap lets a test insert 15 between two rows.
        table->FieldByName(QStringLiteral("BilletNo"))->SetAsInteger(i * 10);
        table->FieldByName(QStringLiteral("Vendeur"))->SetAsString(QStringLiteral("Vendeur %1").arg(i));
        table->Post();
    }
    // Without this the tickets would stand in the log as inserted rows, and every ChangeCount in
    // the tests would be too high by aCount.
    table->CommitUpdates();
    table->First();
    return table;
}

// Lists the rows that pass the current filter, in table order. It moves the cursor and leaves it
// at the end, so a test that needs a given row must move there again afterwards.
QList<int> BilletNos(TMemTable &aTable)
{
    QList<int> result;
    for (aTable.First(); !aTable.Eof(); aTable.Next())
        result.append(aTable.FieldByName(QStringLiteral("BilletNo"))->AsInteger());
    return result;
}

} // namespace

// Each test builds its own tables, so nothing is carried from one to the next and there is no init
// to keep in step.
class tst_TMemTable : public QObject
{
    Q_OBJECT

private slots:
    void openNeverLoadedTableIsEmptyWithItsFields();
    void fieldNamesIgnoreCaseAndUnknownNamesRaise();
    void cursorWalksTheRows();
    void setterNeedsEditOrInsertState();
    void nullIsDistinctFromZeroEmptyAndFalse();
    void insertGoesBeforeTheCurrentRow();
    void cancelUndoesTheEditOrTheInsert();
    void changeLogHoldsInsertEditDelete();
    void cancelUpdatesRestoresTheLoadedRows();
    void commitUpdatesEmptiesTheLogAndKeepsValues();
    void oneChangeIsSentAcceptedOrUndoneAlone();
    void cachedUpdatesOffKeepsNoLog();
    void emptyStringAsNull();
    void autoIncCountsDownWithoutReuse();
    void lookupFieldReadsTheOtherTableWhenRead();
    void calculatedFieldsFollowTheirRow();
    void locateFindsExactValuesAmongFilteredRows();
    void locateFollowsChangesToTheRows();
    void locateOnClosedTableRaises();
    void filterCallbackAndExpressionBothApply();
    void postedRowLeavesAFilterItNoLongerPasses();
    void filterIsKeptAcrossCloseAndOpen();
    void afterOpenRunsOnEveryOpen();
    void singleByteTextKeepsWindows1252Only();
    void viewsReadRowsWithoutMovingTheCursor();
    void notificationsForViews();
    void conversionsOfFieldValues_data();
    void conversionsOfFieldValues();
};

void tst_TMemTable::openNeverLoadedTableIsEmptyWithItsFields()
{
    TMemTable table;
    table.AddField(QStringLiteral("Id"), TFieldType::AutoInc);
    table.AddField(QStringLiteral("ConnName"), TFieldType::String, 100);
    QVERIFY(!table.Active());
    QCOMPARE(table.State(), TDataSetState::Inactive);
    table.Open();
    QVERIFY(table.Active());
    QCOMPARE(table.State(), TDataSetState::Browse);
    QVERIFY(table.IsEmpty());
    QCOMPARE(table.RecordCount(), 0);
    // With no rows the cursor is at both ends at once, and RecNo is 0, a value no real row has.
    QVERIFY(table.Eof());
    QVERIFY(table.Bof());
    QCOMPARE(table.RecNo(), 0);
    QCOMPARE(table.FieldCount(), 2);
    // Reading a field without a current row gives NULL, whereas Edit and Delete below raise.
    QVERIFY(table.FieldByName(QStringLiteral("ConnName"))->IsNull());
    // The field list is fixed while the table is open; fields must be added before Open.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, table.AddField(QStringLiteral("X"), TFieldType::Integer));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, table.Edit());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, table.Delete());
}

void tst_TMemTable::fieldNamesIgnoreCaseAndUnknownNamesRaise()
{
    auto table = MakeTickets(1);
    table->SetTableName(QStringLiteral("Billets"));
    // Two pointers are compared here: both spellings must lead to the same TField, not to equal
    // copies.
    QCOMPARE(table->FieldByName(QStringLiteral("doorid")), table->FieldByName(QStringLiteral("DoorID")));
    QCOMPARE(table->FindField(QStringLiteral("DOORID"))->FieldName(), QStringLiteral("DoorID"));
    // FindField answers an unknown name with a null pointer; FieldByName raises, so its result can
    // be used without a check.
    QCOMPARE(table->FindField(QStringLiteral("Nothing")), nullptr);
    try {
        table->FieldByName(QStringLiteral("Nothing"));
        QFAIL("no error");
    } catch (const EDatabaseError &e) {
        QVERIFY2(e.Message().contains(QStringLiteral("Nothing")), qPrintable(e.Message()));
        QVERIFY2(e.Message().contains(QStringLiteral("Billets")), qPrintable(e.Message()));
    }
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, table->AddField(QStringLiteral("x"), TFieldType::Integer));
}

void tst_TMemTable::cursorWalksTheRows()
{
    auto table = MakeTickets(3);
    QCOMPARE(BilletNos(*table), (QList<int>{10, 20, 30}));
    QVERIFY(table->Eof());
    QCOMPARE(table->RecNo(), 3); // Next at the end stays on the last row
    table->Last();
    QVERIFY(table->Eof());
    QCOMPARE(table->FieldByName(QStringLiteral("BilletNo"))->AsInteger(), 30);
    // From 30 the two steps land on 10, the first row, yet Bof is still false. It turns true only
    // when a third Prior finds nothing before that row.
    table->Prior();
    table->Prior();
    QVERIFY(!table->Bof());
    QCOMPARE(table->RecNo(), 1);
    table->Prior();
    QVERIFY(table->Bof());
    QCOMPARE(table->RecNo(), 1);
    table->SetRecNo(2);
    QCOMPARE(table->FieldByName(QStringLiteral("BilletNo"))->AsInteger(), 20);
    QCOMPARE(table->RecordCount(), 3);
}

void tst_TMemTable::setterNeedsEditOrInsertState()
{
    auto table = MakeTickets(2);
    // The TField pointer stays usable through edits, posts and moves; it reads whichever row is
    // current.
    TField *door = table->FieldByName(QStringLiteral("DoorID"));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, door->SetAsInteger(1));
    table->Edit();
    QCOMPARE(table->State(), TDataSetState::Edit);
    door->SetAsInteger(1);
    table->Post();
    QCOMPARE(table->State(), TDataSetState::Browse);
    QCOMPARE(door->AsInteger(), 1);
    // Post needs a pending edit too; in Browse state it raises rather than doing nothing.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, table->Post());
    // Moving posts a pending edit.
    table->Edit();
    door->SetAsInteger(2);
    table->Next();
    QCOMPARE(table->State(), TDataSetState::Browse);
    table->First();
    QCOMPARE(door->AsInteger(), 2);
    // A text that is not a number is refused by a numeric field.
    table->Edit();
    QVERIFY_THROWS_EXCEPTION(EConvertError, door->SetAsString(QStringLiteral("deux")));
}

void tst_TMemTable::nullIsDistinctFromZeroEmptyAndFalse()
{
    TMemTable table;
    table.AddField(QStringLiteral("N"), TFieldType::Integer);
    table.AddField(QStringLiteral("S"), TFieldType::String, 10);
    table.AddField(QStringLiteral("B"), TFieldType::Boolean);
    table.Open();
    // A row posted without setting any field holds NULL in all of them; the next row sets zero,
    // empty text and false explicitly.
    table.Append();
    table.Post();
    table.Append();
    table.FieldByName(QStringLiteral("N"))->SetAsInteger(0);
    // Even a null QString is stored as empty text, not as NULL. SetEmptyStringAsNull, tested
    // further down, changes this.
    table.FieldByName(QStringLiteral("S"))->SetAsString(QString());
    table.FieldByName(QStringLiteral("B"))->SetAsBoolean(false);
    table.Post();
    table.First();
    for (const char *name : {"N", "S", "B"})
        QVERIFY(table.FieldByName(QLatin1String(name))->IsNull());
    table.Next();
    for (const char *name : {"N", "S", "B"})
        QVERIFY(!table.FieldByName(QLatin1String(name))->IsNull());
    QCOMPARE(table.FieldByName(QStringLiteral("S"))->AsVariant(), QVariant(QString()));
    table.Edit();
    // Clear puts NULL back where a value was stored, and needs Edit like any setter.
    table.FieldByName(QStringLiteral("N"))->Clear();
    table.Post();
    QVERIFY(table.FieldByName(QStringLiteral("N"))->IsNull());
}

void tst_TMemTable::insertGoesBeforeTheCurrentRow()
{
    auto table = MakeTickets(3);
    table->SetRecNo(2);
    // The new row takes position 2 and pushes ticket 20 to position 3, which is why RecNo is still
    // 2 after the Post.
    table->Insert();
    QCOMPARE(table->State(), TDataSetState::Insert);
    table->FieldByName(QStringLiteral("BilletNo"))->SetAsInteger(15);
    table->Post();
    QCOMPARE(table->RecNo(), 2);
    QCOMPARE(BilletNos(*table), (QList<int>{10, 15, 20, 30}));
    // Append adds at the end; the row the cursor stands on plays no part.
    table->Append();
    table->FieldByName(QStringLiteral("BilletNo"))->SetAsInteger(40);
    table->Post();
    QCOMPARE(BilletNos(*table), (QList<int>{10, 15, 20, 30, 40}));
}

void tst_TMemTable::cancelUndoesTheEditOrTheInsert()
{
    auto table = MakeTickets(2);
    table->Edit();
    table->FieldByName(QStringLiteral("Vendeur"))->SetAsString(QStringLiteral("Autre"));
    table->Cancel();
    QCOMPARE(table->FieldByName(QStringLiteral("Vendeur"))->AsString(), QStringLiteral("Vendeur 1"));
    table->Append();
    // An appended row counts before it is posted, so Cancel has to take it out again, and must
    // leave no trace in the log.
    QCOMPARE(table->RecordCount(), 3);
    table->Cancel();
    QCOMPARE(table->RecordCount(), 2);
    QCOMPARE(table->ChangeCount(), 0);
    QCOMPARE(table->State(), TDataSetState::Browse);
}

void tst_TMemTable::changeLogHoldsInsertEditDelete()
{
    auto table = MakeTickets(3);
    // The changes are made in the order insert, edit, delete, but the log checked below lists them
    // as edit, delete, insert: the order of the rows 10, 20 and 40, not of time.
    table->Append();
    table->FieldByName(QStringLiteral("BilletNo"))->SetAsInteger(40);
    table->Post();
    QCOMPARE(table->UpdateStatus(), TUpdateStatus::Inserted);
    table->First();
    table->Edit();
    table->FieldByName(QStringLiteral("DoorID"))->SetAsInteger(1);
    table->Post();
    QCOMPARE(table->UpdateStatus(), TUpdateStatus::Modified);
    // OldValue gives the DoorID from before the change, which was NULL.
    QVERIFY(table->FieldByName(QStringLiteral("DoorID"))->OldValue().isNull());
    QCOMPARE(table->FieldByName(QStringLiteral("DoorID"))->AsInteger(), 1);
    // A second edit of the same row keeps the values of the load as its original.
    table->Edit();
    table->FieldByName(QStringLiteral("DoorID"))->SetAsInteger(2);
    table->Post();
    table->Next();
    table->Delete();
    // Three rows, plus one added, minus one deleted, makes three again.
    QCOMPARE(table->RecordCount(), 3);
    // Three changes, not four: the second edit of row 10 is merged into its first log entry.
    QCOMPARE(table->ChangeCount(), 3);

    const auto delta = table->Delta();
    QVERIFY(delta->Active());
    QCOMPARE(delta->FieldCount(), 4);
    QCOMPARE(delta->RecordCount(), 2); // the deleted row is in the log, not among the rows
    const auto log = delta->ChangeLog();
    QCOMPARE(log.size(), size_t(3));
    QCOMPARE(log[0].Status, TUpdateStatus::Modified);
    // Original and Current are indexed by field, so 1 is BilletNo and 3 is DoorID.
    QCOMPARE(log[0].Original[1], QVariant(10));
    // Still NULL after two edits. Had the second edit replaced the original, this would be 1.
    QVERIFY(log[0].Original[3].isNull());
    QCOMPARE(log[0].Current[3], QVariant(2));
    QCOMPARE(log[1].Status, TUpdateStatus::Deleted);
    QCOMPARE(log[1].Original[1], QVariant(20));
    QCOMPARE(log[1].Original[2], QVariant(QStringLiteral("Vendeur 2")));
    QCOMPARE(log[2].Status, TUpdateStatus::Inserted);
    QCOMPARE(log[2].Current[1], QVariant(40));
    // An inserted row has no earlier state, so its original values are NULL.
    QVERIFY(log[2].Original[1].isNull());
    // The log is kept after a Delta: a second one carries the same rows.
    QCOMPARE(table->Delta()->ChangeLog().size(), size_t(3));
    // Building a Delta must not empty the log, or changes that failed to be sent would be lost.
    QCOMPARE(table->ChangeLog().size(), size_t(3));
}

void tst_TMemTable::cancelUpdatesRestoresTheLoadedRows()
{
    // One change of each kind is made, and a further edit is left unposted, so that a single call
    // has to undo them all.
    auto table = MakeTickets(3);
    table->Edit();
    table->FieldByName(QStringLiteral("Vendeur"))->SetAsString(QStringLiteral("Changé"));
    table->Post();
    table->Last();
    table->Delete();
    table->Append();
    table->FieldByName(QStringLiteral("BilletNo"))->SetAsInteger(99);
    table->Post();
    table->Edit(); // a pending edit is dropped too
    table->FieldByName(QStringLiteral("BilletNo"))->SetAsInteger(98);
    table->CancelUpdates();
    QCOMPARE(table->State(), TDataSetState::Browse);
    QCOMPARE(table->ChangeCount(), 0);
    // Row 30 is back in its old place and the appended 99 is gone.
    QCOMPARE(BilletNos(*table), (QList<int>{10, 20, 30}));
    table->First();
    QCOMPARE(table->FieldByName(QStringLiteral("Vendeur"))->AsString(), QStringLiteral("Vendeur 1"));
}

void tst_TMemTable::commitUpdatesEmptiesTheLogAndKeepsValues()
{
    auto table = MakeTickets(3);
    table->Edit();
    table->FieldByName(QStringLiteral("DoorID"))->SetAsInteger(4);
    table->Post();
    table->Last();
    table->Delete();
    table->CommitUpdates();
    QCOMPARE(table->ChangeCount(), 0);
    QVERIFY(table->ChangeLog().empty());
    // An empty log still gives a Delta, one without rows, so callers get no null pointer.
    QCOMPARE(table->Delta()->RecordCount(), 0);
    // The deletion is now final: 30 cannot come back by CancelUpdates.
    QCOMPARE(BilletNos(*table), (QList<int>{10, 20}));
    table->First();
    QCOMPARE(table->FieldByName(QStringLiteral("DoorID"))->AsInteger(), 4);
    QCOMPARE(table->UpdateStatus(), TUpdateStatus::Unmodified);
    // Cancelling after the commit goes back to the committed values only.
    table->CancelUpdates();
    QCOMPARE(table->FieldByName(QStringLiteral("DoorID"))->AsInteger(), 4);
}

// A modified row (10), a deleted one (20) and a new one (40): each change is a change set of its
// own, and is accepted or undone without touching the others.
void tst_TMemTable::oneChangeIsSentAcceptedOrUndoneAlone()
{
    auto table = MakeTickets(3);
    table->Edit();
    table->FieldByName(QStringLiteral("DoorID"))->SetAsInteger(1);
    table->Post();
    table->Next();
    table->Delete();
    table->Append();
    table->FieldByName(QStringLiteral("BilletNo"))->SetAsInteger(40);
    table->Post();

    const QList<TUpdateStatus> statuses{TUpdateStatus::Modified, TUpdateStatus::Deleted,
                                        TUpdateStatus::Inserted};
    for (int change = 0; change < 3; ++change) {
        // The index is the position in ChangeLog, and the small change set must carry the same
        // values as that entry of the full log.
        const std::vector<TChangeRecord> alone = table->DeltaOfChange(change)->ChangeLog();
        QCOMPARE(alone.size(), size_t(1));
        QCOMPARE(alone[0].Status, statuses.at(change));
        QCOMPARE(alone[0].Current, table->ChangeLog()[size_t(change)].Current);
        QCOMPARE(alone[0].Original, table->ChangeLog()[size_t(change)].Original);
    }
    // There are changes 0 to 2, so 3 is past the end and raises.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, table->DeltaOfChange(3));

    // The new row is accepted: it stays, unmodified; the next change takes its place.
    table->CommitChange(2);
    // The changes left are the modified row at 0 and the deleted one at 1.
    QCOMPARE(table->ChangeCount(), 2);
    QCOMPARE(BilletNos(*table), (QList<int>{10, 30, 40}));
    // The modified row is undone: its values come back.
    table->RevertChange(0);
    // Undoing change 0 moves the deletion from position 1 to 0, so the next RevertChange uses 0
    // again. Code that goes through the log this way must not advance its index after a change is
    // removed.
    QCOMPARE(table->ChangeCount(), 1);
    QVERIFY(table->Locate(QStringLiteral("BilletNo"), 10));
    QVERIFY(table->FieldByName(QStringLiteral("DoorID"))->IsNull());
    QCOMPARE(table->UpdateStatus(), TUpdateStatus::Unmodified);
    // The deleted row is undone: it is back among the rows.
    QCOMPARE(table->ChangeLog()[0].Status, TUpdateStatus::Deleted);
    table->RevertChange(0);
    QCOMPARE(table->ChangeCount(), 0);
    // The restored 20 returns between 10 and 30, not at the end.
    QCOMPARE(BilletNos(*table), (QList<int>{10, 20, 30, 40}));

    // A new row undone goes; a deleted row accepted goes for good.
    table->Append();
    table->FieldByName(QStringLiteral("BilletNo"))->SetAsInteger(50);
    table->Post();
    table->First();
    table->Delete();
    // The log now has the deletion of 10 at 0 and the new 50 at 1. Taking the higher index first
    // leaves the lower one valid.
    table->RevertChange(1);
    table->CommitChange(0);
    QCOMPARE(table->ChangeCount(), 0);
    QCOMPARE(BilletNos(*table), (QList<int>{20, 30, 40}));
}

void tst_TMemTable::cachedUpdatesOffKeepsNoLog()
{
    auto table = MakeTickets(2);
    // From here posted changes go straight into the rows, with nothing kept to undo or send.
    table->SetCachedUpdates(false);
    table->Edit();
    table->FieldByName(QStringLiteral("DoorID"))->SetAsInteger(1);
    table->Post();
    table->Append();
    table->Post();
    table->First();
    table->Delete();
    QCOMPARE(table->ChangeCount(), 0);
    // Two rows, plus the appended one, minus the deleted one.
    QCOMPARE(table->RecordCount(), 2);
}

void tst_TMemTable::emptyStringAsNull()
{
    auto table = MakeTickets(1);
    table->Edit();
    table->FieldByName(QStringLiteral("Vendeur"))->SetAsString(QString());
    QVERIFY(!table->FieldByName(QStringLiteral("Vendeur"))->IsNull());
    // The option can be switched in the middle of an edit and applies to the values set after it.
    table->SetEmptyStringAsNull(true);
    table->FieldByName(QStringLiteral("Vendeur"))->SetAsString(QString());
    QVERIFY(table->FieldByName(QStringLiteral("Vendeur"))->IsNull());
    // A blank is not an empty text: it is neither trimmed nor turned into NULL.
    table->FieldByName(QStringLiteral("Vendeur"))->SetAsString(QStringLiteral(" "));
    QCOMPARE(table->FieldByName(QStringLiteral("Vendeur"))->AsString(), QStringLiteral(" "));
}

void tst_TMemTable::autoIncCountsDownWithoutReuse()
{
    TMemTable table;
    TField *id = table.AddField(QStringLiteral("Id"), TFieldType::AutoInc);
    table.AddField(QStringLiteral("ConnName"), TFieldType::String, 100);
    table.Open();
    table.Append();
    table.Post();
    table.Append();
    table.Post();
    // The cursor stays on the row just posted, so this reads the second row.
    QCOMPARE(id->AsInteger(), -2);
    table.First();
    QCOMPARE(id->AsInteger(), -1);
    // A value already present (as after a reload of saved rows) is never given again.
    table.Edit();
    id->SetAsInteger(-7);
    table.Post();
    table.Append();
    // The number is given by Append, before any Post, and goes one below the lowest value present:
    // -7 gives -8, not the -3 that a plain counter would reach.
    QCOMPARE(id->AsInteger(), -8);
    table.Post();
    const QByteArray saved = table.SaveToBytes();
    TMemTable reloaded;
    // The receiving table has no fields of its own; they come from the saved bytes, including the
    // AutoInc type.
    reloaded.LoadFromBytes(saved);
    TField *reloadedId = reloaded.FieldByName(QStringLiteral("Id"));
    QCOMPARE(reloadedId->DataType(), TFieldType::AutoInc);
    reloaded.Append();
    // The count resumes below the loaded rows, whose lowest value is -8.
    QCOMPARE(reloadedId->AsInteger(), -9);
}

void tst_TMemTable::lookupFieldReadsTheOtherTableWhenRead()
{
    auto tickets = MakeTickets(3);
    TMemTable prizes;
    prizes.AddField(QStringLiteral("PrizeID"), TFieldType::Integer);
    prizes.AddField(QStringLiteral("WinnerBilletID"), TFieldType::Integer);
    // WinnerBilletID of the prize is matched with BilletNo of the tickets, and Vendeur of the row
    // found is the value. So 20 leads to the second ticket, "Vendeur 2".
    TField *winner = prizes.AddLookupField(QStringLiteral("VendeurBillet"), TFieldType::String, 50,
                                           QStringLiteral("WinnerBilletID"), tickets.get(),
                                           QStringLiteral("BilletNo"), QStringLiteral("Vendeur"));
    QCOMPARE(winner->Kind(), TFieldKind::Lookup);
    prizes.Open();
    prizes.Append();
    prizes.FieldByName(QStringLiteral("PrizeID"))->SetAsInteger(1);
    prizes.FieldByName(QStringLiteral("WinnerBilletID"))->SetAsInteger(20);
    prizes.Post();
    prizes.Append();
    prizes.FieldByName(QStringLiteral("PrizeID"))->SetAsInteger(2);
    prizes.Post(); // no winner
    prizes.Append();
    prizes.FieldByName(QStringLiteral("PrizeID"))->SetAsInteger(3);
    prizes.FieldByName(QStringLiteral("WinnerBilletID"))->SetAsInteger(77); // not loaded
    prizes.Post();
    prizes.First();
    // The field reads through the current prize row, while DisplayValue and Value below take a row
    // index counted from 0.
    QCOMPARE(winner->AsString(), QStringLiteral("Vendeur 2"));
    QCOMPARE(prizes.DisplayValue(0, winner->Index()), QStringLiteral("Vendeur 2"));
    // A NULL key and a key with no matching ticket both read as NULL, without an error.
    QVERIFY(prizes.Value(1, winner->Index()).isNull());
    QVERIFY(prizes.Value(2, winner->Index()).isNull());

    // Read at the moment: a change in the other table shows at once.
    tickets->Locate(QStringLiteral("BilletNo"), 20);
    tickets->Edit();
    tickets->FieldByName(QStringLiteral("Vendeur"))->SetAsString(QStringLiteral("Nouveau"));
    tickets->Post();
    QCOMPARE(winner->AsString(), QStringLiteral("Nouveau"));
    // A filter on the other table does not hide the winner.
    tickets->SetFilter(QStringLiteral("BilletNo <> 20"));
    tickets->SetFiltered(true);
    QCOMPARE(winner->AsString(), QStringLiteral("Nouveau"));

    tickets->Close();
    // Closing the other table does not break the lookup; it just finds nothing.
    QVERIFY(winner->IsNull());
    QCOMPARE(winner->AsString(), QString());

    // The lookup survives a load of the prizes that changes their data fields; lookup values
    // are not stored.
    tickets->Open();
    prizes.Edit();
    prizes.FieldByName(QStringLiteral("WinnerBilletID"))->SetAsInteger(5);
    prizes.Post();
    TMemTable stored;
    stored.AddField(QStringLiteral("PrizeID"), TFieldType::Integer);
    stored.AddField(QStringLiteral("PrizeNo"), TFieldType::Integer);
    stored.AddField(QStringLiteral("WinnerBilletID"), TFieldType::Integer);
    stored.Open();
    stored.Append();
    stored.FieldByName(QStringLiteral("WinnerBilletID"))->SetAsInteger(30);
    stored.Post();
    const QByteArray json = stored.SaveToBytes(TStorageFormat::Json);
    // Only data fields are written; a stored lookup value could grow stale.
    QVERIFY(!prizes.SaveToBytes(TStorageFormat::Json).contains("VendeurBillet"));
    // The assignment destroys the table the lookup refers to. The new one has the same content but
    // is another object, so the lookup does not attach itself to it.
    tickets = MakeTickets(3);
    prizes.LoadFromBytes(json);
    // Three data fields come from the bytes, and the lookup field is kept beside them.
    QCOMPARE(prizes.FieldCount(), 4);
    // The same TField object survives the load, so the pointer held in winner is still good.
    QCOMPARE(prizes.FindField(QStringLiteral("VendeurBillet")), winner);
    QVERIFY(prizes.FindField(QStringLiteral("PrizeNo")));
    QVERIFY(winner->IsNull()); // its table was destroyed with the first ticket table
    TField *lookup = prizes.FindField(QStringLiteral("VendeurBillet"));
    // Lookup fields come after the data fields, so the index moved from 2 to 3. An index should be
    // read again after a load, not remembered.
    QCOMPARE(lookup->Index(), 3);
}

void tst_TMemTable::calculatedFieldsFollowTheirRow()
{
    TMemTable table;
    table.AddField(QStringLiteral("Status"), TFieldType::Integer);
    TField *label = table.AddCalculatedField(QStringLiteral("StatusLabel"), TFieldType::String, 20);
    int calls = 0;
    // The handler reads and sets fields of the table it is given, which stands on the row being
    // calculated.
    table.SetOnCalcFields([&calls](TMemTable &aTable) {
        ++calls;
        const int status = aTable.FieldByName(QStringLiteral("Status"))->AsInteger();
        aTable.FieldByName(QStringLiteral("StatusLabel"))
            ->SetAsString(status == 1 ? QStringLiteral("Reçu") : QStringLiteral("Promis"));
    });
    table.Open();
    table.Append();
    table.FieldByName(QStringLiteral("Status"))->SetAsInteger(1);
    table.Post();
    table.Append();
    table.FieldByName(QStringLiteral("Status"))->SetAsInteger(0);
    table.Post();
    // The cursor is on the second row, yet row 0 shows its own label: calculated values belong to
    // their row.
    QCOMPARE(table.DisplayValue(0, label->Index()), QStringLiteral("Reçu"));
    QCOMPARE(table.DisplayValue(1, label->Index()), QStringLiteral("Promis"));
    // Only a lower bound is checked, one call per row; the table may calculate more often.
    QVERIFY(calls >= 2);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, label->SetAsString(QStringLiteral("x")));
    // A load recalculates every row and keeps the field.
    const QByteArray saved = table.SaveToBytes();
    table.LoadFromBytes(saved);
    QCOMPARE(table.FieldCount(), 2);
    // After the load the cursor is on the first row, whose Status is 1.
    QCOMPARE(label->AsString(), QStringLiteral("Reçu"));
    QVERIFY(!saved.contains("StatusLabel"));
}

void tst_TMemTable::locateFindsExactValuesAmongFilteredRows()
{
    auto table = MakeTickets(5);
    QVERIFY(table->Locate(QStringLiteral("BilletNo"), 30));
    QCOMPARE(table->RecNo(), 3);
    // The field name ignores case, and the text "40" is matched with the integer 40.
    QVERIFY(table->Locate(QStringLiteral("billetno"), QStringLiteral("40")));
    QCOMPARE(table->RecNo(), 4);
    // Text values must match in case and in full, so "vendeur 2" and "Vendeur" both fail.
    QVERIFY(!table->Locate(QStringLiteral("Vendeur"), QStringLiteral("vendeur 2")));
    QCOMPARE(table->RecNo(), 4); // not found: the cursor stays
    QVERIFY(!table->Locate(QStringLiteral("Vendeur"), QStringLiteral("Vendeur")));
    QVERIFY(table->Locate(QStringLiteral("Vendeur"), QStringLiteral("Vendeur 2")));
    // An invalid QVariant searches for NULL. Every DoorID is NULL here, so the first row is found.
    QVERIFY(table->Locate(QStringLiteral("DoorID"), QVariant()));
    QCOMPARE(table->RecNo(), 1);
    table->SetFilter(QStringLiteral("BilletNo > 20"));
    table->SetFiltered(true);
    QVERIFY(!table->Locate(QStringLiteral("BilletNo"), 10));
    QVERIFY(table->Locate(QStringLiteral("BilletNo"), 50));
    // The filter leaves 30, 40 and 50, so 50 is record 3 among them, not 5.
    QCOMPARE(table->RecNo(), 3);
    // An unknown field raises; false is kept for a value that is not found.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, table->Locate(QStringLiteral("Nothing"), 1));
}

void tst_TMemTable::locateFollowsChangesToTheRows()
{
    auto table = MakeTickets(5);
    TField *number = table->FieldByName(QStringLiteral("BilletNo"));
    // Each change below is preceded by a search on the same field, so that results remembered from
    // an earlier search would show up as wrong answers.
    QVERIFY(table->Locate(QStringLiteral("BilletNo"), 20));
    table->Edit();
    number->SetAsInteger(99);
    table->Post();
    // The old number must no longer lead to the row, and the new one must, at the same position.
    QVERIFY(!table->Locate(QStringLiteral("BilletNo"), 20));
    QVERIFY(table->Locate(QStringLiteral("BilletNo"), 99));
    QCOMPARE(table->RecNo(), 2);

    // A row inserted before another with the same number is found first, until it is deleted.
    QVERIFY(table->Locate(QStringLiteral("BilletNo"), 30));
    // The new row goes in at position 3, before ticket 30, and has no BilletID. That NULL tells
    // the two rows numbered 30 apart in the checks below.
    table->Insert();
    number->SetAsInteger(30);
    table->Post();
    table->Last();
    QVERIFY(table->Locate(QStringLiteral("BilletNo"), 30));
    QCOMPARE(table->RecNo(), 3);
    QCOMPARE(table->FieldByName(QStringLiteral("BilletID"))->IsNull(), true);
    table->Delete();
    QVERIFY(table->Locate(QStringLiteral("BilletNo"), 30));
    // With the inserted row gone, the search reaches the original ticket, whose BilletID is 3.
    QCOMPARE(table->FieldByName(QStringLiteral("BilletID"))->AsInteger(), 3);

    // A cancelled edit and the undo of the log give the numbers back.
    table->Edit();
    number->SetAsInteger(77);
    table->Cancel();
    QVERIFY(!table->Locate(QStringLiteral("BilletNo"), 77));
    // This also undoes the posted change from 20 to 99, so 20 is found again at its old position.
    table->CancelUpdates();
    QVERIFY(!table->Locate(QStringLiteral("BilletNo"), 99));
    QVERIFY(table->Locate(QStringLiteral("BilletNo"), 20));
    QCOMPARE(table->RecNo(), 2);

    // The door's scan writes another field of the row; the number is still found, and a
    // filter that drops the row hides it.
    table->Edit();
    table->FieldByName(QStringLiteral("DoorID"))->SetAsInteger(1);
    table->Post();
    QVERIFY(table->Locate(QStringLiteral("BilletNo"), 20));
    table->SetFilter(QStringLiteral("DoorID IS NULL"));
    table->SetFiltered(true);
    QVERIFY(!table->Locate(QStringLiteral("BilletNo"), 20));
    QVERIFY(table->Locate(QStringLiteral("BilletNo"), 50));
    // Ticket 20 is filtered out, which leaves 10, 30, 40 and 50.
    QCOMPARE(table->RecNo(), 4);

    // A reload brings rows of its own.
    table->SetFiltered(false);
    TMemTable reloaded;
    reloaded.LoadFromBytes(table->SaveToBytes(TStorageFormat::Binary));
    QVERIFY(reloaded.Locate(QStringLiteral("Vendeur"), QStringLiteral("Vendeur 4")));
    QCOMPARE(reloaded.RecNo(), 4);
    // The DoorID posted on ticket 20 travelled with the saved bytes.
    QVERIFY(reloaded.Locate(QStringLiteral("DoorID"), 1));
    QCOMPARE(reloaded.RecNo(), 2);
}

void tst_TMemTable::locateOnClosedTableRaises()
{
    TMemTable table;
    table.AddField(QStringLiteral("FundRaisingName"), TFieldType::String, 20);
    // A closed table raises instead of returning false, so a missing load is not taken for a
    // missing value.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                             table.Locate(QStringLiteral("FundRaisingName"), QStringLiteral("x")));
}

void tst_TMemTable::filterCallbackAndExpressionBothApply()
{
    auto table = MakeTickets(6);
    // The callback receives the table placed on the row under test, so an ordinary field read
    // gives that row's value. This one keeps multiples of 20.
    table->SetFilterCallback([](const TMemTable &aTable) {
        return aTable.FieldByName(QStringLiteral("BilletNo"))->AsInteger() % 20 == 0;
    });
    QCOMPARE(table->RecordCount(), 6); // not filtered yet
    table->SetFiltered(true);
    QCOMPARE(BilletNos(*table), (QList<int>{20, 40, 60}));
    // Both conditions must hold: of 20, 40 and 60 only 40 and 60 exceed 30.
    table->SetFilter(QStringLiteral("BilletNo > 30"));
    QCOMPARE(BilletNos(*table), (QList<int>{40, 60}));
    // A null callback removes that condition alone; the expression goes on working and lets 50 in
    // again.
    table->SetFilterCallback(nullptr);
    QCOMPARE(BilletNos(*table), (QList<int>{40, 50, 60}));
    table->SetFiltered(false);
    QCOMPARE(table->RecordCount(), 6);
}

void tst_TMemTable::postedRowLeavesAFilterItNoLongerPasses()
{
    auto table = MakeTickets(3);
    table->SetFilter(QStringLiteral("DoorID < 1"));
    table->SetFiltered(true);
    QCOMPARE(table->RecordCount(), 3);
    // Record 2 is ticket 20. Its NULL DoorID passes "DoorID < 1" until the Post writes 1, and the
    // row then leaves the filtered set at once.
    table->SetRecNo(2);
    table->Edit();
    table->FieldByName(QStringLiteral("DoorID"))->SetAsInteger(1);
    table->Post();
    QCOMPARE(table->RecordCount(), 2);
    QCOMPARE(BilletNos(*table), (QList<int>{10, 30}));
    // The same table counts entered tickets with the other filter.
    table->SetFiltered(false);
    table->SetFilter(QStringLiteral("DoorID > 0"));
    table->SetFiltered(true);
    // Only ticket 20 has a DoorID, so it is the one row left.
    QCOMPARE(table->RecordCount(), 1);
}

void tst_TMemTable::filterIsKeptAcrossCloseAndOpen()
{
    auto table = MakeTickets(3);
    table->SetFilter(QStringLiteral("BilletNo >= 20"));
    table->SetFiltered(true);
    const QByteArray saved = table->SaveToBytes();
    QCOMPARE(table->RecordCount(), 2);
    table->Close();
    QCOMPARE(table->Filter(), QStringLiteral("BilletNo >= 20"));
    QVERIFY(table->Filtered());
    // The load opens the closed table and applies the kept filter to the new rows: of 10, 20 and
    // 30, two pass.
    table->LoadFromBytes(saved);
    QCOMPARE(table->RecordCount(), 2);
    // A malformed filter raises and leaves the previous one in force.
    QVERIFY_THROWS_EXCEPTION(EFilterError, table->SetFilter(QStringLiteral("BilletNo >")));
    // With filtering on, SetFilter parses its text first and replaces the old filter only if that
    // succeeds.
    QCOMPARE(table->Filter(), QStringLiteral("BilletNo >= 20"));
    QCOMPARE(table->RecordCount(), 2);
}

void tst_TMemTable::afterOpenRunsOnEveryOpen()
{
    auto table = MakeTickets(2);
    int opened = 0;
    int rowsSeen = -1;
    // The handler is set after MakeTickets has opened the table, so that first Open is not
    // counted.
    table->SetAfterOpen([&](TMemTable &aTable) {
        ++opened;
        rowsSeen = aTable.RecordCount();
    });
    const QByteArray saved = table->SaveToBytes();
    table->LoadFromBytes(saved);
    QCOMPARE(opened, 1);
    // The handler runs once the rows are in, so it can already count or read them.
    QCOMPARE(rowsSeen, 2);
    table->Close();
    table->Open();
    QCOMPARE(opened, 2);
    // Close drops the rows; a plain Open brings back the fields, not the data.
    QCOMPARE(rowsSeen, 0);
    // Four bytes are no complete dataset, and a load that fails must not run the handler.
    QVERIFY_THROWS_EXCEPTION(EDatasetStorage, table->LoadFromBytes(QByteArray("ADBS")));
    QCOMPARE(opened, 2);
}

void tst_TMemTable::singleByteTextKeepsWindows1252Only()
{
    TMemTable table;
    TField *id = table.AddField(QStringLiteral("Id"), TFieldType::AnsiString, 500);
    table.Open();
    table.Append();
    // É, the euro sign and the curly quotes exist in Windows-1252 and stay. The Greek letter does
    // not, and is replaced by a question mark.
    id->SetAsString(QStringLiteral("Élan € “ok” Ω"));
    QCOMPARE(id->AsString(), QStringLiteral("Élan € “ok” ?"));
}

void tst_TMemTable::viewsReadRowsWithoutMovingTheCursor()
{
    auto table = MakeTickets(3);
    // RecNo counts from 1 but the view methods count from 0, so record 2 is CurrentIndex 1 below.
    table->SetRecNo(2);
    const int vendeur = table->FieldByName(QStringLiteral("Vendeur"))->Index();
    QCOMPARE(table->VisibleCount(), 3);
    QCOMPARE(table->Value(2, vendeur), QVariant(QStringLiteral("Vendeur 3")));
    QCOMPARE(table->DisplayValue(0, table->FieldByName(QStringLiteral("BilletNo"))->Index()),
             QStringLiteral("10"));
    // A row or column out of range gives an invalid QVariant, so a view may ask for a stale cell
    // without an exception.
    QVERIFY(!table->Value(3, vendeur).isValid());
    QVERIFY(!table->Value(0, 99).isValid());
    // The reads of rows 0 and 2 above left the cursor where it was.
    QCOMPARE(table->CurrentIndex(), 1);
    table->SetCurrentIndex(2);
    QCOMPARE(table->RecNo(), 3);
    table->Edit();
    table->FieldByName(QStringLiteral("DoorID"))->SetAsInteger(1);
    table->Post();
    QCOMPARE(table->RowStatus(2), TUpdateStatus::Modified);
    QCOMPARE(table->RowStatus(0), TUpdateStatus::Unmodified);
}

void tst_TMemTable::notificationsForViews()
{
    auto table = MakeTickets(3);
    QSignalSpy aboutToReset(table.get(), &TMemTable::AboutToReset);
    QSignalSpy reset(table.get(), &TMemTable::Reset);
    QSignalSpy aboutToInsert(table.get(), &TMemTable::RowAboutToBeInserted);
    QSignalSpy inserted(table.get(), &TMemTable::RowInserted);
    QSignalSpy aboutToRemove(table.get(), &TMemTable::RowAboutToBeRemoved);
    QSignalSpy removed(table.get(), &TMemTable::RowRemoved);
    QSignalSpy changed(table.get(), &TMemTable::RowChanged);
    QSignalSpy moved(table.get(), &TMemTable::CursorMoved);

    // Counts seen by a view when it is told a row is about to come and when it came.
    int countBefore = -1;
    // These are read inside the signal handlers, because a spy only records arguments and not the
    // state of the table at that moment.
    int countAfter = -1;
    connect(table.get(), &TMemTable::RowAboutToBeInserted, this,
            [&] { countBefore = table->VisibleCount(); });
    connect(table.get(), &TMemTable::RowInserted, this, [&] { countAfter = table->VisibleCount(); });

    table->Append();
    QCOMPARE(aboutToInsert.count(), 1);
    // The argument is the row index from 0, so the fourth row is 3.
    QCOMPARE(inserted.takeFirst().at(0).toInt(), 3);
    // Qt's item models must announce an insertion before the row exists and confirm it afterwards.
    // The count must therefore still be 3 in the first signal and 4 in the second.
    QCOMPARE(countBefore, 3);
    QCOMPARE(countAfter, 4);
    QCOMPARE(moved.takeLast().at(0).toInt(), 3);
    table->FieldByName(QStringLiteral("BilletNo"))->SetAsInteger(40);
    // A setter reports the change at once, before the Post, so a view can show the value as it is
    // typed.
    QCOMPARE(changed.takeLast().at(0).toInt(), 3);
    table->Post();
    // Record 2 is reported as index 1, and the same index is then given for its removal.
    table->SetRecNo(2);
    QCOMPARE(moved.takeLast().at(0).toInt(), 1);
    table->Delete();
    QCOMPARE(aboutToRemove.count(), 1);
    QCOMPARE(removed.takeFirst().at(0).toInt(), 1);
    table->SetFilter(QStringLiteral("BilletNo > 10"));
    QCOMPARE(reset.count(), 0); // not filtered: nothing to show anew
    // Switching the filter on can change many rows at once, so views get one reset instead of
    // single removals.
    table->SetFiltered(true);
    QCOMPARE(aboutToReset.count(), 1);
    QCOMPARE(reset.count(), 1);
    table->Close();
    QCOMPARE(reset.count(), 2);
    table->Open();
    QCOMPARE(reset.count(), 3);
    // The filter, Close and Open have each sent one reset, and every Reset was paired with an
    // AboutToReset.
    QCOMPARE(aboutToReset.count(), 3);
}

void tst_TMemTable::conversionsOfFieldValues_data()
{
    QTest::addColumn<TFieldType>("type");
    QTest::addColumn<QString>("text");
    // "stored" is the value AsVariant must return, and "shown" is the text AsString must make from
    // it; the two can differ from the input text.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");

    // Blanks around a number are ignored.
    QTest::newRow("integer") << TFieldType::Integer << QStringLiteral(" 42 ") << QVariant(42)
                             << QStringLiteral("42");
    // Empty text means NULL for an integer field, though a string field keeps it as empty text.
    QTest::newRow("empty integer is NULL") << TFieldType::Integer << QString() << QVariant() << QString();
    QTest::newRow("boolean true") << TFieldType::Boolean << QStringLiteral("True") << QVariant(true)
                                  << QStringLiteral("True");
    QTest::newRow("boolean -1") << TFieldType::Boolean << QStringLiteral("-1") << QVariant(true)
                                << QStringLiteral("True");
    QTest::newRow("float") << TFieldType::Float << QStringLiteral("12.5") << QVariant(12.5)
                           << QStringLiteral("12.5");
    // The shown text must be the short form of the single-precision value, not the digits it gets
    // when widened to double (about 9.98999977).
    QTest::newRow("single") << TFieldType::Single << QStringLiteral("9.99") << QVariant::fromValue(9.99f)
                            << QStringLiteral("9.99");
    // Four decimals are kept: 1.234567 is 12345.67 ten-thousandths, rounded to 12346, which gives
    // 1.2346.
    QTest::newRow("currency rounds to 4 places")
        << TFieldType::Currency << QStringLiteral("1.234567") << QVariant(1.2346) << QStringLiteral("1.2346");
    QTest::newRow("date slashes") << TFieldType::Date << QStringLiteral("2025/12/14")
                                  << QVariant(QDate(2025, 12, 14)) << QStringLiteral("2025-12-14");
    QTest::newRow("date time slashes") << TFieldType::DateTime << QStringLiteral("2025/12/14 19:30:05")
                                       << QVariant(QDateTime(QDate(2025, 12, 14), QTime(19, 30, 5)))
                                       << QStringLiteral("2025-12-14 19:30:05");
    // The 250 milliseconds are kept in the value but left out of the shown text.
    QTest::newRow("date time compact") << TFieldType::DateTime << QStringLiteral("20251214T193005.250")
                                       << QVariant(QDateTime(QDate(2025, 12, 14), QTime(19, 30, 5, 250)))
                                       << QStringLiteral("2025-12-14 19:30:05");
    QTest::newRow("time") << TFieldType::Time << QStringLiteral("19:30:05") << QVariant(QTime(19, 30, 5))
                          << QStringLiteral("19:30:05");
    // -32768 is the lowest value 16 bits can hold, so the limit itself must be accepted.
    QTest::newRow("small int") << TFieldType::SmallInt << QStringLiteral("-32768") << QVariant(-32768)
                               << QStringLiteral("-32768");
}

void tst_TMemTable::conversionsOfFieldValues()
{
    QFETCH(TFieldType, type);
    QFETCH(QString, text);
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    TMemTable table;
    TField *field = table.AddField(QStringLiteral("F"), type);
    table.Open();
    // A setter needs a row in Insert or Edit state. The value is read back without a Post, so the
    // conversion must already be done when the setter returns.
    table.Append();
    field->SetAsString(text);
    QCOMPARE(field->AsVariant(), stored);
    QCOMPARE(field->AsString(), shown);
}

// This main creates a QCoreApplication only, so the tests run without a display. The .moc file is
// included because the class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(tst_TMemTable)
#include "tst_TMemTable.moc"
