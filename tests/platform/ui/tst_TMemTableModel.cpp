/*
 * Checks the item model that presents a TMemTable to Qt views: records become rows, fields become
 * columns, and edits, filters, loads and cursor moves on the table have to reach the model. Most
 * tests change the table and then read the model; the cursor test also goes the other way, through
 * a selection model. Each test attaches a QAbstractItemModelTester, so a change that the model
 * announces wrongly is reported even when the final values are right.
 */
#include "platform/memtable/TMemTable.h"
#include "platform/ui/TMemTableModel.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The statistics program's sample table: time, total and increase.
std::unique_ptr<TMemTable> SampleTable()
{
    auto table = std::make_unique<TMemTable>();
    table->AddField(u"TimeFrame"_s, TFieldType::String, 10);
    table->AddField(u"TotalAtTime"_s, TFieldType::Integer);
    table->AddField(u"IncrementAtTime"_s, TFieldType::Integer);
    table->Open();
    // Each increase is the total minus the one before: 25 - 10 = 15 and 31 - 25 = 6.
    const QList<std::tuple<QString, int, int>> samples{
        {u"17:00"_s, 10, 10}, {u"17:10"_s, 25, 15}, {u"17:20"_s, 31, 6}};
    for (const auto &[time, total, increment] : samples) {
        table->Append();
        table->FieldByName(u"TimeFrame"_s)->SetAsString(time);
        table->FieldByName(u"TotalAtTime"_s)->SetAsInteger(total);
        table->FieldByName(u"IncrementAtTime"_s)->SetAsInteger(increment);
        // Completes the record begun by Append. After the loop the cursor is on the last record,
        // so tests that need another one move it first.
        table->Post();
    }
    return table;
}

// Reads the display role as text, so integer columns are compared as strings such as "10".
QStringList Column(const QAbstractItemModel &aModel, int aColumn)
{
    QStringList values;
    for (int row = 0; row < aModel.rowCount(); ++row)
        values.append(aModel.index(row, aColumn).data().toString());
    return values;
}

} // namespace

class TestMemTableModel : public QObject
{
    Q_OBJECT

private slots:
    void showsRowsAndFields();
    void followsChangesOfTheTable();
    void followsResets();
    void followsTheCursorBothWays();
    void outlivesItsTable();
};

void TestMemTableModel::showsRowsAndFields()
{
    auto table = SampleTable();
    TMemTableModel model(table.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), u"TotalAtTime"_s);
    // The lookup ignores case, and an unknown name gives -1.
    QCOMPARE(model.ColumnOf(u"incrementattime"_s), 2);
    QCOMPARE(model.ColumnOf(u"Missing"_s), -1);
    QCOMPARE(Column(model, 0), (QStringList{u"17:00"_s, u"17:10"_s, u"17:20"_s}));
    // The edit role keeps the field's type: the integer 25, not its text.
    QCOMPARE(model.index(1, 1).data(Qt::EditRole), QVariant(25));
    // Posting does not clear the status, so the sample rows still count as inserted.
    QCOMPARE(model.index(2, 2).data(TMemTableModel::UpdateStatusRole).toInt(), int(TUpdateStatus::Inserted));
}

void TestMemTableModel::followsChangesOfTheTable()
{
    auto table = SampleTable();
    TMemTableModel model(table.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    table->First();
    table->Edit();
    table->FieldByName(u"TotalAtTime"_s)->SetAsInteger(11);
    table->Post();
    // Asks only for at least one signal, since the edit and the post may each announce a change.
    QVERIFY(!changed.isEmpty());
    QCOMPARE(model.index(0, 1).data().toString(), u"11"_s);

    table->Last();
    table->Delete();
    QCOMPARE(Column(model, 0), (QStringList{u"17:00"_s, u"17:10"_s}));

    table->First();
    // Insert places the record before the current one, so 16:50 becomes row 0, where Append would
    // have put it last.
    table->Insert();
    table->FieldByName(u"TimeFrame"_s)->SetAsString(u"16:50"_s);
    table->Post();
    QCOMPARE(Column(model, 0), (QStringList{u"16:50"_s, u"17:00"_s, u"17:10"_s}));

    table->Append();
    // The cancelled record must leave no empty row behind, which brings the count back to 3.
    table->Cancel();
    QCOMPARE(model.rowCount(), 3);
}

void TestMemTableModel::followsResets()
{
    auto table = SampleTable();
    TMemTableModel model(table.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    // Of the totals 10, 25 and 31, only the last two pass.
    table->SetFilter(u"TotalAtTime > 20"_s);
    table->SetFiltered(true);
    QCOMPARE(Column(model, 0), (QStringList{u"17:10"_s, u"17:20"_s}));
    table->SetFiltered(false);
    QCOMPARE(model.rowCount(), 3);

    // Saved while the table is still open, because closing drops the rows. The columns remain, as
    // the fields stay defined.
    const QByteArray saved = table->SaveToBytes();
    table->Close();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 3);

    // Loading also opens the closed table again, with its three rows.
    table->LoadFromBytes(saved);
    QCOMPARE(Column(model, 2), (QStringList{u"10"_s, u"15"_s, u"6"_s}));

    // A load that brings other fields brings other columns.
    TMemTable other;
    other.AddField(u"BilletNo"_s, TFieldType::Integer);
    other.Open();
    other.Append();
    other.FieldByName(u"BilletNo"_s)->SetAsInteger(42);
    other.Post();
    table->LoadFromBytes(other.SaveToBytes());
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(Column(model, 0), QStringList{u"42"_s});
}

void TestMemTableModel::followsTheCursorBothWays()
{
    auto table = SampleTable();
    TMemTableModel model(table.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QItemSelectionModel selection(&model);
    // Links the table's cursor and the selection's current row, so that a move of either one moves
    // the other.
    model.TrackCursor(&selection);
    QSignalSpy moved(&model, &TMemTableModel::CurrentRowChanged);

    table->First();
    QCOMPARE(selection.currentIndex().row(), 0);
    table->Next();
    QCOMPARE(selection.currentIndex().row(), 1);
    // The signal carries the row counted from 0, so the second record is reported as 1.
    QCOMPARE(moved.last().first().toInt(), 1);

    selection.setCurrentIndex(model.index(2, 0),
                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // RecNo counts from 1 and model rows from 0, so row 2 is record 3.
    QCOMPARE(table->RecNo(), 3);
    QCOMPARE(model.CurrentRow(), 2);

    table->Close();
    // A closed table has no current record: the selection loses its index and CurrentRow gives -1.
    QVERIFY(!selection.currentIndex().isValid());
    QCOMPARE(model.CurrentRow(), -1);
}

void TestMemTableModel::outlivesItsTable()
{
    auto table = SampleTable();
    TMemTableModel model(table.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Destroys the table while the model and its tester are still attached. Unlike after Close,
    // the columns go too, because the fields no longer exist.
    table.reset();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    QVERIFY(!model.index(0, 0).isValid());
}

QTEST_MAIN(TestMemTableModel)
#include "tst_TMemTableModel.moc"
