/*
 * These tests check which rows a TMemTable lets through for a given filter text, and where a
 * malformed text is reported. One table is shared by the whole class, and it is reloaded from a
 * JSON file before each test function and each data row. The data-driven tests set a filter and
 * then compare the BilletNo values met by the cursor, or the character position carried by
 * EFilterError. Two further tests cover movement and search among the filtered rows, and a load
 * that takes away a field the filter needs.
 */
#include "platform/memtable/EFilterError.h"
#include "platform/memtable/TMemTable.h"

#include <QTest>

// Filters over a small ticket table with NULLs, booleans, text booleans and quotes
// (tests/data/memtable/Billets.json). Each row is named by its BilletNo:
//   no    Vendu Annule Vendeur         Acheteur               Talon Paye  DoorID Confirme
//   1001  T     F      O'Brien, Kate   Tremblay, Luc          T     T     NULL   "true"
//   1002  T     NULL   Jean D'Arc      Trudeau, Anne          NULL  F     1      "1"
//   1003  T     T      o'bride         tremblay, marc         F     NULL  0      "-1"
//   1004  F     F      Gagnon          TRAN, Minh             T     T     2      "false"
//   1005  NULL  NULL   NULL            NULL                   NULL  NULL  NULL   "0"
//   1006  T     F      Gagnon          Roy, Élise             T     NULL  NULL   "peut-être"
//   1007  T     F      O'Brien, Kate   Tremblay-O'Neil, Zoé   F     T     3      NULL
class tst_TFilterExpression : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and every data row, so no case sees the filter
    // left by the one before.
    void init();
    void filterGivesTheRows_data();
    void filterGivesTheRows();
    void malformedFilterNamesThePosition_data();
    void malformedFilterNamesThePosition();
    void cursorAndLocateWorkWithinTheFilter();
    void keptFilterOnALostFieldRaisesAfterTheLoad();

private:
    QList<int> Passing();
    TMemTable FTable;
};

void tst_TFilterExpression::init()
{
    // Filtering goes off first, because the malformed-filter test leaves an unparsable text in the
    // shared table. With filtering off, the text can be replaced and the file loaded without any
    // filter being applied.
    FTable.SetFiltered(false);
    FTable.SetFilter(QString());
    FTable.LoadFromFile(QStringLiteral(BRENMOOR_TEST_DATA_DIR "/memtable/Billets.json"));
}

// Walks the filtered rows in table order, so the expected lists must be in that order too. The
// cursor is left at the end.
QList<int> tst_TFilterExpression::Passing()
{
    QList<int> result;
    for (FTable.First(); !FTable.Eof(); FTable.Next())
        result.append(FTable.FieldByName(QStringLiteral("BilletNo"))->AsInteger());
    return result;
}

void tst_TFilterExpression::filterGivesTheRows_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<int>>("rows");
    using L = QList<int>;

    // Entered tickets, and tickets not entered: NULL sorts below every number.
    QTest::newRow("entered") << QStringLiteral("DoorID > 0") << L{1002, 1004, 1007};
    // Row 1003 passes with DoorID 0; rows 1001, 1005 and 1006 pass because their DoorID is NULL.
    QTest::newRow("not entered") << QStringLiteral("DoorID < 1") << L{1001, 1003, 1005, 1006};
    // The door window's manual mode: not entered and buyer's name beginning with "tr".
    QTest::newRow("manual mode") << QStringLiteral("DoorID < 1 AND lower(AcheteurNomComplet) = 'tr*'")
                                 << L{1001, 1003};
    // A doubled quote stands for one quote, and a final star makes the comparison a prefix test.
    // Row 1003 fails on its seller: "o'bride" does not begin with "o'brien".
    QTest::newRow("manual mode, every field")
        << QStringLiteral("lower(Vendeur) = 'o''brien*' AND lower(AcheteurNomComplet) = 'tremblay*'")
        << L{1001, 1007};
    QTest::newRow("quote doubled in a prefix")
        << QStringLiteral("lower(Vendeur) = 'o''bri*'") << L{1001, 1003, 1007};
    // The star works on either side of the equals sign.
    QTest::newRow("prefix on the left") << QStringLiteral("'Gag*' = Vendeur") << L{1004, 1006};
    // The prefix is case-sensitive, so "o'bride" (1003) does not begin with "O" and passes. The
    // NULL seller of 1005 passes as well, since NULL differs from any text.
    QTest::newRow("prefix negated") << QStringLiteral("Vendeur <> 'O*'") << L{1002, 1003, 1004, 1005, 1006};
    QTest::newRow("plain text is case-sensitive") << QStringLiteral("Vendeur = 'gagnon'") << L{};
    QTest::newRow("upper") << QStringLiteral("upper(Vendeur) = 'GAGNON'") << L{1004, 1006};
    // The draw restrictions.
    QTest::newRow("draw, none") << QStringLiteral("Annule <> 1") << L{1001, 1002, 1004, 1005, 1006, 1007};
    // Annule is NULL in 1002 and 1005, which counts as not cancelled; 1005 then falls out because
    // its Vendu is NULL, not true.
    QTest::newRow("draw, sold") << QStringLiteral("Annule <> 1 AND Vendu = 1") << L{1001, 1002, 1006, 1007};
    QTest::newRow("draw, stub") << QStringLiteral("Annule <> 1 AND Vendu = 1 AND TalonRemis = True")
                                << L{1001, 1006};
    QTest::newRow("draw, paid") << QStringLiteral("Annule <> 1 AND Vendu = 1 AND BilletPaye = True")
                                << L{1001, 1007};
    QTest::newRow("draw, all") << QStringLiteral(
                                      "Annule <> 1 AND Vendu = 1 AND TalonRemis = True AND BilletPaye = True")
                               << L{1001};
    QTest::newRow("draw, previous winners")
        << QStringLiteral("Annule <> 1 AND BilletNo <> 1001 AND BilletNo <> 1007")
        << L{1002, 1004, 1005, 1006};
    // The member removal checks.
    QTest::newRow("not paid") << QStringLiteral("Vendu = 1 AND BilletPaye <> true") << L{1002, 1003, 1006};
    // A NULL stub (1002) counts as not handed in, just like a false one (1003, 1007).
    QTest::newRow("stub not back") << QStringLiteral("Vendu = 1 AND TalonRemis <> true")
                                   << L{1002, 1003, 1007};
    // Booleans against numbers and texts.
    QTest::newRow("stub handed in") << QStringLiteral("TalonRemis = True") << L{1001, 1004, 1006};
    QTest::newRow("true is non-zero") << QStringLiteral("Vendu = -1") << L{1001, 1002, 1003, 1006, 1007};
    // NULL is not zero: 1005 stays out although its Vendu is not true either.
    QTest::newRow("false is zero") << QStringLiteral("Vendu = 0") << L{1004};
    QTest::newRow("text true") << QStringLiteral("Confirme = TRUE") << L{1001, 1002, 1003};
    QTest::newRow("text false") << QStringLiteral("Confirme = false") << L{1004, 1005};
    // This is not the complement of "= false": "peut-être" (1006) and NULL (1007) are neither true
    // nor false, so they appear here only.
    QTest::newRow("text not true") << QStringLiteral("Confirme <> True") << L{1004, 1005, 1006, 1007};
    QTest::newRow("bare boolean field") << QStringLiteral("Vendu") << L{1001, 1002, 1003, 1006, 1007};
    // NULL tests and logic.
    QTest::newRow("is null") << QStringLiteral("DoorID IS NULL") << L{1001, 1005, 1006};
    QTest::newRow("is not null") << QStringLiteral("doorid is not null") << L{1002, 1003, 1004, 1007};
    // Unlike SQL, a comparison with NULL gives a plain yes or no, so this finds the same rows as
    // IS NULL.
    QTest::newRow("equal to null") << QStringLiteral("DoorID = NULL") << L{1001, 1005, 1006};
    QTest::newRow("not, or, parentheses")
        << QStringLiteral("NOT (DoorID > 0) OR Vendeur = 'Gagnon'") << L{1001, 1003, 1004, 1005, 1006};
    QTest::newRow("keywords in any case")
        << QStringLiteral("vendu = true and annule = false") << L{1001, 1006, 1007};
    // AND is grouped first, giving 1001, or 1002 with DoorID 1. Grouped the other way, 1001 would
    // fail on its NULL DoorID.
    QTest::newRow("or binds looser than and")
        << QStringLiteral("BilletNo = 1001 OR BilletNo = 1002 AND DoorID = 1") << L{1001, 1002};
    // Coercions.
    QTest::newRow("number against text") << QStringLiteral("BilletNo = '1004'") << L{1004};
    QTest::newRow("single against number") << QStringLiteral("PrixAvecTx >= 50") << L{1001, 1002};
    QTest::newRow("fraction") << QStringLiteral("PrixAvecTx < 45.75") << L{1003, 1004, 1005, 1006, 1007};
    QTest::newRow("date against text") << QStringLiteral("DoorTime > '2025-12-14 20:00:00'") << L{1004, 1007};
    // A text of blanks alone is no filter at all, not a syntax error.
    QTest::newRow("empty filter") << QStringLiteral("  ") << L{1001, 1002, 1003, 1004, 1005, 1006, 1007};
}

void tst_TFilterExpression::filterGivesTheRows()
{
    QFETCH(QString, filter);
    QFETCH(QList<int>, rows);
    FTable.SetFilter(filter);
    FTable.SetFiltered(true);
    QCOMPARE(Passing(), rows);
    // The count must agree with the walk, as both see only the filtered rows.
    QCOMPARE(FTable.RecordCount(), rows.size());
}

// Positions count characters from 1. When something is missing at the end, the position is one
// past the last character: "DoorID >" has 8 characters, so the error is at 9.
void tst_TFilterExpression::malformedFilterNamesThePosition_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("position");

    QTest::newRow("missing value at the end") << QStringLiteral("DoorID >") << 9;
    QTest::newRow("missing operand of AND") << QStringLiteral("DoorID > 0 AND") << 15;
    // The missing bracket is noticed only at the end of the 19 characters, not at the equals sign
    // in position 15.
    QTest::newRow("unclosed LOWER") << QStringLiteral("lower(Vendeur = 'x'") << 20;
    QTest::newRow("unclosed parenthesis") << QStringLiteral("(DoorID > 0") << 12;
    // An unterminated text is reported at its opening quote, not at the end of the filter.
    QTest::newRow("unterminated text") << QStringLiteral("Vendeur = 'abc") << 11;
    QTest::newRow("unknown field") << QStringLiteral("DoorID > 0 AND Nom = 1") << 16;
    QTest::newRow("unknown character") << QStringLiteral("DoorID # 1") << 8;
    QTest::newRow("two values in a row") << QStringLiteral("DoorID > 0 0") << 12;
    QTest::newRow("IS without NULL") << QStringLiteral("DoorID IS 1") << 11;
    QTest::newRow("keyword as value") << QStringLiteral("DoorID = AND") << 10;
}

void tst_TFilterExpression::malformedFilterNamesThePosition()
{
    QFETCH(QString, filter);
    QFETCH(int, position);
    // Filtering is switched on over an empty filter, so that the SetFilter below parses its text
    // at once and raises.
    FTable.SetFiltered(true);
    try {
        FTable.SetFilter(filter);
        QFAIL("no error");
    } catch (const EFilterError &e) {
        QCOMPARE(e.Position(), position);
        QVERIFY2(e.Message().contains(QStringLiteral("position %1").arg(position)), qPrintable(e.Message()));
        QVERIFY2(e.Message().contains(filter), qPrintable(e.Message()));
    }
    // The filter that was in force stays.
    QCOMPARE(FTable.Filter(), QString());
    QCOMPARE(FTable.RecordCount(), 7);
    // Switching filtering on over a malformed text raises too, and leaves it off.
    FTable.SetFiltered(false);
    // With filtering off the same text is accepted unparsed; the error waits for SetFiltered.
    FTable.SetFilter(filter);
    QVERIFY_THROWS_EXCEPTION(EFilterError, FTable.SetFiltered(true));
    QVERIFY(!FTable.Filtered());
    QCOMPARE(FTable.RecordCount(), 7);
}

void tst_TFilterExpression::cursorAndLocateWorkWithinTheFilter()
{
    FTable.SetFilter(QStringLiteral("DoorID < 1"));
    FTable.SetFiltered(true);
    // The rows left are 1001, 1003, 1005 and 1006. RecNo below counts among these from 1, so 1005
    // is record 3.
    QCOMPARE(FTable.RecordCount(), 4);
    FTable.First();
    QVERIFY(FTable.Bof());
    QCOMPARE(FTable.RecNo(), 1);
    QCOMPARE(FTable.FieldByName(QStringLiteral("BilletNo"))->AsInteger(), 1001);
    FTable.Next();
    QCOMPARE(FTable.FieldByName(QStringLiteral("BilletNo"))->AsInteger(), 1003);
    FTable.Last();
    QVERIFY(FTable.Eof());
    QCOMPARE(FTable.FieldByName(QStringLiteral("BilletNo"))->AsInteger(), 1006);
    QVERIFY(!FTable.Locate(QStringLiteral("BilletNo"), 1002)); // filtered out
    QCOMPARE(FTable.FieldByName(QStringLiteral("BilletNo"))->AsInteger(), 1006);
    QVERIFY(FTable.Locate(QStringLiteral("BilletNo"), 1005));
    QCOMPARE(FTable.RecNo(), 3);
    QVERIFY(FTable.Locate(QStringLiteral("Vendeur"), QStringLiteral("o'bride")));
    QCOMPARE(FTable.RecNo(), 2);
    FTable.SetFiltered(false);
    QCOMPARE(FTable.RecordCount(), 7);
    QVERIFY(FTable.Locate(QStringLiteral("BilletNo"), 1002));
}

void tst_TFilterExpression::keptFilterOnALostFieldRaisesAfterTheLoad()
{
    // A field that disappears with a load makes the kept filter fail at the next open:
    // the rows load unfiltered and the error names the field.
    FTable.SetFilter(QStringLiteral("Confirme = TRUE"));
    FTable.SetFiltered(true);
    QCOMPARE(FTable.RecordCount(), 3);
    TMemTable other;
    other.AddField(QStringLiteral("BilletNo"), TFieldType::Integer);
    other.Open();
    other.Append();
    other.Post();
    // The saved table holds one blank row and BilletNo as its only field, so the kept filter has
    // no Confirme to read.
    const QByteArray withoutConfirme = other.SaveToBytes();
    try {
        FTable.LoadFromBytes(withoutConfirme);
        QFAIL("no error");
    } catch (const EFilterError &e) {
        QVERIFY2(e.Message().contains(QStringLiteral("Confirme")), qPrintable(e.Message()));
    }
    // The error comes after the rows are in: the table is open with the new row, not closed or
    // still holding the old ones.
    QVERIFY(FTable.Active());
    QCOMPARE(FTable.RecordCount(), 1);
}

QTEST_GUILESS_MAIN(tst_TFilterExpression)
#include "tst_TFilterExpression.moc"
