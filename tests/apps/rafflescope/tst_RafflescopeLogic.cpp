// The draw window's decisions without widgets: the restriction filter, the random draw
// over the tickets that pass it, the prizes' winners and navigation, the winner panel and
// the code field.
#include "apps/rafflescope/TDrawCodeField.h"
#include "apps/rafflescope/TPrizeTable.h"
#include "apps/rafflescope/TRandomDraw.h"
#include "apps/rafflescope/TWinnerDisplay.h"
#include "platform/memtable/TMemTable.h"

#include <QTest>
#include <random>

using namespace Qt::StringLiterals;

// The data tables of the tests carry these two types as columns, which go through Qt's metatype
// system between addColumn, newRow and QFETCH.
Q_DECLARE_METATYPE(TDrawRestrictions)
Q_DECLARE_METATYPE(TWinnerDisplay)

namespace {

// Tickets in every state the restrictions look at; an invalid QVariant is an empty value.
//   number, Annule, Vendu, TalonRemis, BilletPaye, DoorID
struct TTicketRow
{
    // Rows are filled by position, in the order of the heading above. The states are QVariant
    // rather than bool because a column has three cases to test: true, false and empty.
    int Number;
    QVariant Cancelled, Sold, Stub, Paid, Door;
};

const QVariant Empty;
// The expected lists in drawsOnlyPassingTickets_data follow this order, and the door and number
// cases of ticketDisplay_data rely on these rows. A ticket added, moved or changed here has to be
// carried over to both.
const QList<TTicketRow> Tickets{
    {5, false, true, true, true, 1},        // passes everything
    {7, true, true, true, true, Empty},     // cancelled: never drawn
    {9, Empty, true, true, false, Empty},   // not paid; an empty cancellation is no cancellation
    {11, false, false, true, true, Empty},  // not sold
    {13, false, true, false, true, 2},      // stub not handed in
    {15, false, true, Empty, Empty, Empty}, // stub and payment empty
    {17, false, true, true, true, 0},       // passes everything, door 0
    {19, false, Empty, true, true, Empty},  // sale empty
};

// Defines the columns, opens the table and appends one posted record per row of Tickets. The buyer
// and seller texts are built from the ticket number, so that a test can work out what a ticket
// must show without a second list.
void FillTickets(TMemTable &aTable)
{
    aTable.AddField(u"BilletNo"_s, TFieldType::Integer);
    aTable.AddField(u"Annule"_s, TFieldType::Boolean);
    aTable.AddField(u"Vendu"_s, TFieldType::Boolean);
    aTable.AddField(u"TalonRemis"_s, TFieldType::Boolean);
    aTable.AddField(u"BilletPaye"_s, TFieldType::Boolean);
    aTable.AddField(u"DoorID"_s, TFieldType::Integer);
    aTable.AddField(u"AcheteurNomComplet"_s, TFieldType::String, 75);
    aTable.AddField(u"AcheteurCompagnie"_s, TFieldType::String, 50);
    aTable.AddField(u"AcheteurTel"_s, TFieldType::String, 12);
    aTable.AddField(u"Vendeur"_s, TFieldType::String, 50);
    aTable.Open();
    for (const TTicketRow &row : Tickets) {
        aTable.Append();
        aTable.FieldByName(u"BilletNo"_s)->SetAsInteger(row.Number);
        aTable.FieldByName(u"Annule"_s)->SetAsVariant(row.Cancelled);
        aTable.FieldByName(u"Vendu"_s)->SetAsVariant(row.Sold);
        aTable.FieldByName(u"TalonRemis"_s)->SetAsVariant(row.Stub);
        aTable.FieldByName(u"BilletPaye"_s)->SetAsVariant(row.Paid);
        aTable.FieldByName(u"DoorID"_s)->SetAsVariant(row.Door);
        aTable.FieldByName(u"AcheteurNomComplet"_s)->SetAsString(u"Acheteur %1"_s.arg(row.Number));
        aTable.FieldByName(u"AcheteurCompagnie"_s)->SetAsString(u"Cie %1"_s.arg(row.Number));
        // The number is padded to four digits: ticket 13 gets 819-555-0013, twelve characters,
        // which just fills the column's width of 12.
        aTable.FieldByName(u"AcheteurTel"_s)
            ->SetAsString(u"819-555-%1"_s.arg(row.Number, 4, 10, QChar(u'0')));
        aTable.FieldByName(u"Vendeur"_s)->SetAsString(u"Vendeur %1"_s.arg(row.Number));
        aTable.Post();
    }
    aTable.First();
}

// Prizes 1 to 4; an invalid QVariant is a prize without a winner.
void FillPrizes(TMemTable &aTable, const QVariantList &aWinners)
{
    aTable.AddField(u"PrizeNo"_s, TFieldType::Integer);
    aTable.AddField(u"WinnerBilletID"_s, TFieldType::Integer);
    aTable.Open();
    // The prize number is the position in the list plus one: {40, Empty} makes prize 1 won by
    // ticket 40 and prize 2 without a winner. An empty list leaves the table open with no record,
    // a different case from a table never opened.
    for (int prize = 0; prize < aWinners.size(); ++prize) {
        aTable.Append();
        aTable.FieldByName(u"PrizeNo"_s)->SetAsInteger(prize + 1);
        aTable.FieldByName(u"WinnerBilletID"_s)->SetAsVariant(aWinners.at(prize));
        aTable.Post();
    }
    // The appended rows must not stay in the change log: recordingAndErasingWaitInTheChangeLog
    // expects a count of 2 for its own two changes alone.
    aTable.CommitUpdates();
    aTable.First();
}

// Names the order of the four flags for the tables below. They are all bool, so two of them
// swapped would still compile and test another restriction.
TDrawRestrictions Restrictions(bool bSold, bool bStub, bool bPaid, bool bExclude)
{
    return {bSold, bStub, bPaid, bExclude};
}

} // namespace

// Each test fills its own tables, so none depends on what an earlier one left behind. A slot
// ending in _data supplies the rows of the test with the same name before it.
class TestRafflescopeLogic : public QObject
{
    Q_OBJECT

private slots:
    void filterText_data();
    void filterText();
    void drawsOnlyPassingTickets_data();
    void drawsOnlyPassingTickets();
    void singlePassingTicketIsAlwaysDrawn();
    void noPassingTicketLeavesTheTableUnfiltered();
    void unloadedTicketTableDrawsNothing();
    void winnersAreReadWithoutMovingThePrize();
    void recordedZeroIsAWinnerShownAsNone();
    void recordingAndErasingWaitInTheChangeLog();
    void navigationStopsAtBothEnds();
    void ticketDisplay_data();
    void ticketDisplay();
    void codeFieldKeys();
    void typedNumbers();
};

void TestRafflescopeLogic::filterText_data()
{
    QTest::addColumn<TDrawRestrictions>("restrictions");
    QTest::addColumn<QList<int>>("winners");
    QTest::addColumn<QString>("filter");

    // The clause on cancelled tickets is there with no restriction set; the others are joined to
    // it with AND, in the fixed order sold, stub, paid, winners.
    QTest::newRow("none") << Restrictions(false, false, false, false) << QList<int>{} << u"Annule <> 1"_s;
    // Winner 12 is passed but does not appear in the text, because the exclusion flag is off.
    QTest::newRow("sold (at start)") << Restrictions(true, false, false, false) << QList<int>{12}
                                     << u"Annule <> 1 AND Vendu = 1"_s;
    QTest::newRow("stub") << Restrictions(false, true, false, false) << QList<int>{}
                          << u"Annule <> 1 AND TalonRemis = True"_s;
    QTest::newRow("paid") << Restrictions(false, false, true, false) << QList<int>{}
                          << u"Annule <> 1 AND BilletPaye = True"_s;
    QTest::newRow("sold, stub, paid")
        << Restrictions(true, true, true, false) << QList<int>{12, 40}
        << u"Annule <> 1 AND Vendu = 1 AND TalonRemis = True AND BilletPaye = True"_s;
    // Winners keep the order they are given in, without sorting, and 0 gets its clause like
    // another number.
    QTest::newRow("winners excluded, in prize order")
        << Restrictions(false, false, false, true) << QList<int>{40, 0, 12}
        << u"Annule <> 1 AND BilletNo <> 40 AND BilletNo <> 0 AND BilletNo <> 12"_s;
    QTest::newRow("exclusion without winners")
        << Restrictions(true, false, false, true) << QList<int>{} << u"Annule <> 1 AND Vendu = 1"_s;
    QTest::newRow("all four") << Restrictions(true, true, true, true) << QList<int>{271, -3}
                              << u"Annule <> 1 AND Vendu = 1 AND TalonRemis = True AND BilletPaye = True AND "
                                 u"BilletNo <> 271 AND BilletNo <> -3"_s;
}

void TestRafflescopeLogic::filterText()
{
    QFETCH(TDrawRestrictions, restrictions);
    QFETCH(QList<int>, winners);
    QFETCH(QString, filter);
    // The text is compared character by character, so a filter that selects the same tickets but
    // is worded differently fails here.
    QCOMPARE(TRandomDraw::FilterText(restrictions, winners), filter);
}

void TestRafflescopeLogic::drawsOnlyPassingTickets_data()
{
    QTest::addColumn<TDrawRestrictions>("restrictions");
    QTest::addColumn<QList<int>>("winners");
    QTest::addColumn<QList<int>>("candidates");

    // An empty value passes "<> 1" but fails "= 1" and "= True". So ticket 9, with an empty
    // cancellation, stays in, while 19 drops out under "sold" and 15 under both "stub" and "paid".
    QTest::newRow("none: all but the cancelled")
        << Restrictions(false, false, false, false) << QList<int>{} << QList<int>{5, 9, 11, 13, 15, 17, 19};
    QTest::newRow("sold") << Restrictions(true, false, false, false) << QList<int>{}
                          << QList<int>{5, 9, 13, 15, 17};
    QTest::newRow("stub") << Restrictions(false, true, false, false) << QList<int>{}
                          << QList<int>{5, 9, 11, 17, 19};
    QTest::newRow("paid") << Restrictions(false, false, true, false) << QList<int>{}
                          << QList<int>{5, 11, 13, 17, 19};
    QTest::newRow("sold, stub, paid")
        << Restrictions(true, true, true, false) << QList<int>{} << QList<int>{5, 17};
    // Of the five sold tickets 5, 9, 13, 15 and 17, the winners 9 and 15 are taken out, which
    // leaves 5, 13 and 17.
    QTest::newRow("earlier winner excluded")
        << Restrictions(true, false, false, true) << QList<int>{9, 15} << QList<int>{5, 13, 17};
    QTest::newRow("earlier winner may win again")
        << Restrictions(true, false, false, false) << QList<int>{9, 15} << QList<int>{5, 9, 13, 15, 17};
    QTest::newRow("winner 0 excludes no ticket")
        << Restrictions(false, false, false, true) << QList<int>{0} << QList<int>{5, 9, 11, 13, 15, 17, 19};
}

void TestRafflescopeLogic::drawsOnlyPassingTickets()
{
    QFETCH(TDrawRestrictions, restrictions);
    QFETCH(QList<int>, winners);
    QFETCH(QList<int>, candidates);
    TMemTable billets;
    FillTickets(billets);
    const QString filter = TRandomDraw::FilterText(restrictions, winners);

    // Every index the random source can give: each passing ticket once, in table order.
    QList<int> drawn;
    // The index source is replaced by one that returns the loop's index, which makes the draw
    // predictable: with candidates 5 and 17, index 0 must give 5 and index 1 must give 17.
    for (int index = 0; index < candidates.size(); ++index) {
        int offered = -1;
        const std::optional<int> ticket = TRandomDraw::Draw(billets, filter, [&](int aCount) {
            offered = aCount;
            return index;
        });
        // The loop goes no further than the expected tickets, so a surplus one at the end would
        // never be drawn; the count offered to the index source reveals it.
        QCOMPARE(offered, candidates.size());
        QVERIFY(ticket.has_value());
        drawn.append(*ticket);
        // Draw filters the shared ticket table itself and has to take the filter off again, or the
        // window would go on seeing only the passing tickets.
        QVERIFY(!billets.Filtered());
    }
    QCOMPARE(drawn, candidates);
    QCOMPARE(billets.RecordCount(), Tickets.size());
}

void TestRafflescopeLogic::singlePassingTicketIsAlwaysDrawn()
{
    TMemTable billets;
    FillTickets(billets);
    // Only 5 and 17 pass sold, stub and paid together; with 5 excluded as an earlier winner, 17 is
    // left alone.
    const QString filter = TRandomDraw::FilterText(Restrictions(true, true, true, true), {5});
    // The fixed seed makes each run repeat the same sequence. With one ticket offered the range is
    // 0 to 0, so the 50 draws must agree whatever the generator gives.
    std::mt19937 generator(20251115);
    for (int draw = 0; draw < 50; ++draw) {
        int offered = -1;
        const std::optional<int> ticket = TRandomDraw::Draw(billets, filter, [&](int aCount) {
            offered = aCount;
            return std::uniform_int_distribution<int>(0, aCount - 1)(generator);
        });
        QCOMPARE(offered, 1);
        QCOMPARE(ticket, std::optional<int>(17));
    }
}

void TestRafflescopeLogic::noPassingTicketLeavesTheTableUnfiltered()
{
    TMemTable billets;
    FillTickets(billets);
    // With no candidate the index source must not be called at all: for a count of 0, a
    // distribution from 0 to aCount - 1 would have no valid range.
    bool asked = false;
    const std::optional<int> ticket = TRandomDraw::Draw(
        billets, TRandomDraw::FilterText(Restrictions(true, true, true, true), {5, 17}), [&](int) {
            asked = true;
            return 0;
        });
    QVERIFY(!ticket.has_value());
    QVERIFY(!asked);
    QVERIFY(!billets.Filtered());
    QCOMPARE(billets.RecordCount(), Tickets.size());
}

void TestRafflescopeLogic::unloadedTicketTableDrawsNothing()
{
    // This table has no columns and was never opened, so the filter names a field it lacks; Draw
    // must answer with no ticket and set no filter.
    TMemTable billets;
    QVERIFY(!TRandomDraw::Draw(billets, u"Annule <> 1"_s, [](int) { return 0; }).has_value());
    QVERIFY(!billets.Filtered());
}

void TestRafflescopeLogic::winnersAreReadWithoutMovingThePrize()
{
    TMemTable prizes;
    FillPrizes(prizes, {40, Empty, 0, 12});
    // Record numbers start at 1, so this is the prize without a winner. Winners runs through the
    // whole table, skips that empty value but keeps the 0, and must come back to record 2, since
    // the current prize is the table's current record.
    prizes.SetRecNo(2);
    QCOMPARE(TPrizeTable::Winners(prizes), (QList<int>{40, 0, 12}));
    QCOMPARE(prizes.RecNo(), 2);
    QCOMPARE(TPrizeTable::CurrentWinner(prizes), std::nullopt);

    TMemTable closed;
    QCOMPARE(TPrizeTable::Winners(closed), QList<int>{});
    QVERIFY(!TPrizeTable::HasCurrentPrize(closed));
    QCOMPARE(TPrizeTable::CurrentWinner(closed), std::nullopt);
    TMemTable empty;
    FillPrizes(empty, {});
    QVERIFY(!TPrizeTable::HasCurrentPrize(empty));
}

// Zero is a stored value and not null, so CurrentWinner reports it, while ShownWinner treats it as
// no winner. Code that asks whether a prize is already won gets a different answer from each of
// the two.
void TestRafflescopeLogic::recordedZeroIsAWinnerShownAsNone()
{
    TMemTable prizes;
    FillPrizes(prizes, {0, 42});
    QCOMPARE(TPrizeTable::CurrentWinner(prizes), std::optional<int>(0));
    QCOMPARE(TPrizeTable::ShownWinner(prizes), std::nullopt);
    prizes.Next();
    QCOMPARE(TPrizeTable::ShownWinner(prizes), std::optional<int>(42));
}

void TestRafflescopeLogic::recordingAndErasingWaitInTheChangeLog()
{
    TMemTable prizes;
    FillPrizes(prizes, {Empty, 42});
    TPrizeTable::SetCurrentWinner(prizes, 77);
    // Back in Browse, the change is already posted and no edit is left open on the record.
    QCOMPARE(prizes.State(), TDataSetState::Browse);
    QCOMPARE(TPrizeTable::CurrentWinner(prizes), std::optional<int>(77));
    prizes.Next();
    // No value erases the winner by writing null; writing 0 would leave a recorded winner, which
    // Winners would still list.
    TPrizeTable::SetCurrentWinner(prizes, std::nullopt);
    QVERIFY(prizes.FieldByName(u"WinnerBilletID"_s)->IsNull());
    // One change is counted for each of the two edited prizes, and Winners already sees them
    // before they are committed: 77 is in and the erased 42 is gone.
    QCOMPARE(prizes.ChangeCount(), 2);
    QCOMPARE(TPrizeTable::Winners(prizes), QList<int>{77});
}

// From record 1 of 3, a step back stays at 1, two steps forward reach 3 and a third stays there.
// The step back to 2 then shows that the extra step was not remembered.
void TestRafflescopeLogic::navigationStopsAtBothEnds()
{
    TMemTable prizes;
    FillPrizes(prizes, {Empty, Empty, Empty});
    TPrizeTable::MovePrior(prizes);
    QCOMPARE(prizes.RecNo(), 1);
    TPrizeTable::MoveNext(prizes);
    TPrizeTable::MoveNext(prizes);
    QCOMPARE(prizes.RecNo(), 3);
    TPrizeTable::MoveNext(prizes);
    QCOMPARE(prizes.RecNo(), 3);
    TPrizeTable::MovePrior(prizes);
    QCOMPARE(prizes.RecNo(), 2);

    TMemTable closed; // a failed load: the keys move nothing
    TPrizeTable::MoveNext(closed);
    TPrizeTable::MovePrior(closed);
    QVERIFY(!closed.Active());
}

void TestRafflescopeLogic::ticketDisplay_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<TWinnerDisplay>("display");

    // Rebuilds the texts FillTickets gives a ticket. The padded number is passed as a literal, so
    // the expected value does not repeat the calculation under test.
    const auto holder = [](int aNumber, const QString &aShown, const QColor &aPresence) {
        TWinnerDisplay display;
        display.Number = aShown;
        display.Name = u"Acheteur %1"_s.arg(aNumber);
        display.Company = u"Cie %1"_s.arg(aNumber);
        display.Phone = u"819-555-%1"_s.arg(aNumber, 4, 10, QChar(u'0'));
        display.Seller = u"Vendeur %1"_s.arg(aNumber);
        display.Presence = aPresence;
        return display;
    };
    // Apart from the message, a ticket not found shows the defaults: number 0000, a white presence
    // colour and no holder left over from another ticket.
    TWinnerDisplay unknown;
    unknown.Message = u"Code: NT"_s;
    QTest::newRow("entered at door 2") << 13 << holder(13, u"0013"_s, TWinnerDisplay::Entered);
    QTest::newRow("never entered") << 9 << holder(9, u"0009"_s, TWinnerDisplay::NotEntered);
    // Door 0 counts as not entered, just like an empty door; only ticket 13 with door 2 gets the
    // other colour.
    QTest::newRow("door 0") << 17 << holder(17, u"0017"_s, TWinnerDisplay::NotEntered);
    // The lookup goes by number alone and applies no draw restriction, so a cancelled ticket still
    // shows its holder.
    QTest::newRow("cancelled, still loaded") << 7 << holder(7, u"0007"_s, TWinnerDisplay::NotEntered);
    QTest::newRow("not loaded") << 4242 << unknown;
    QTest::newRow("zero") << 0 << unknown;
}

void TestRafflescopeLogic::ticketDisplay()
{
    QFETCH(int, number);
    QFETCH(TWinnerDisplay, display);
    TMemTable billets;
    FillTickets(billets);
    QCOMPARE(TWinnerDisplay::ForTicket(billets, number), display);

    TMemTable closed;
    TWinnerDisplay unknown;
    unknown.Message = u"Code: NT"_s;
    QCOMPARE(TWinnerDisplay::ForTicket(closed, number), unknown);
    QCOMPARE(TWinnerDisplay().Number, u"0000"_s);
    // The values are in the order alpha, red, green, blue: opaque white by default, opaque green
    // for entered and opaque red for not entered.
    QCOMPARE(TWinnerDisplay().Presence.rgba(), 0xFFFFFFFFu);
    QCOMPARE(TWinnerDisplay::Entered.rgba(), 0xFF00FF00u);
    QCOMPARE(TWinnerDisplay::NotEntered.rgba(), 0xFFFF0000u);
}

void TestRafflescopeLogic::codeFieldKeys()
{
    // Return and the keypad's Enter share one code. Keys without a code of their own, such as Up
    // or a digit, give 0.
    QCOMPARE(TDrawCodeField::KeyCode(Qt::Key_Return), 13);
    QCOMPARE(TDrawCodeField::KeyCode(Qt::Key_Enter), 13);
    QCOMPARE(TDrawCodeField::KeyCode(Qt::Key_Left), 37);
    QCOMPARE(TDrawCodeField::KeyCode(Qt::Key_Right), 39);
    QCOMPARE(TDrawCodeField::KeyCode(Qt::Key_Up), 0);
    QCOMPARE(TDrawCodeField::KeyCode(Qt::Key_5), 0);
    QCOMPARE(TDrawCodeField::AcceptedCharacters, u"0123456789"_s);
}

void TestRafflescopeLogic::typedNumbers()
{
    // Leading zeros are read as decimal: 0042 is 42, not the octal 34.
    QCOMPARE(TDrawCodeField::TicketNumber(u"0042"_s), 42);
    QCOMPARE(TDrawCodeField::TicketNumber(u"2147483647"_s), 2147483647);
    // One above the largest 32-bit int gives no number instead of wrapping to a negative one.
    // Empty text gives none either, rather than 0, which could be recorded as a winner.
    QCOMPARE(TDrawCodeField::TicketNumber(u"2147483648"_s), std::nullopt);
    QCOMPARE(TDrawCodeField::TicketNumber(QString()), std::nullopt);
}

// The class with Q_OBJECT is defined in this source file, so the moc output is included after it,
// where the class is complete.
QTEST_MAIN(TestRafflescopeLogic)
#include "tst_RafflescopeLogic.moc"
