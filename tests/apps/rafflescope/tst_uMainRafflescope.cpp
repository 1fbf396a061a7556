// The draw window driven against the local club server with the demo club: the show and
// its loads, the prize keys, typed winners, the random draw with its restrictions, sending
// the winners, the close question, the erase commands, Reset Connection, the
// restriction dialog and a server restarted under the window.
#include "TDrawStation.h"

#include "apps/rafflescope/TColourRectangle.h"
#include "apps/rafflescope/TWinnerDisplay.h"
#include "apps/rafflescope/uAlmostRandomSettings.h"
#include "apps/rafflescope/uMainRafflescope.h"
#include "core/clubdata/uCohortdesk.h"
#include "core/settings/uINIOperation.h"
#include "core/startup/uMainServices.h"
#include "platform/ini/TDeployment.h"
#include "platform/memtable/TMemTable.h"
#include "platform/ui/TScriptedPrompts.h"
#include "tests/support/FindControl.h"
#include "testserver/TDemoClub.h"
#include "testserver/TFaultInjector.h"
#include "testserver/TRequestLog.h"
#include "testserver/TTestServer.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;
namespace ini = uINIOperation;

Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// The exact text the window asks when winners wait to be sent. The tests of closing, reloading and
// resetting the connection all compare against it, so its spelling must match the window's
// character for character.
const QString Question =
    u"Les changements n'ont pas été enregistré. Clicker OUI pour appliqué les changements ?"_s;
const QString AlreadyWon = u"Ce tirage a déjà un gagnant !"_s;
const QString NoTicket = u"La sélection ne donne aucun billet"_s;
// %1 takes the number as typed, not the value it converts to, so the tests fill it with the string
// from the field. That also covers numbers that fit in no int.
const QString UnknownTicket =
    u"Le billet %1 n'est pas un billet vendu de cette levée de fonds : aucun gagnant n'est enregistré."_s;
// A cancelled ticket has its own refusal because it was sold and so is among the loaded tickets.
// An unsold one is not loaded and cannot be told from a number that does not exist.
const QString CancelledTicket = u"Le billet %1 est annulé : aucun gagnant n'est enregistré."_s;

// Tickets 41 to 300 of the demo fund raising are sold and not cancelled; of them, those not
// divisible by 3 are paid and those not divisible by 4 have their stub handed in.
bool PaidWithStub(int aNumber)
{
    // 299 passes (remainders 2 and 3), 300 fails both divisions and 297 fails the first. In every
    // 12 numbers 6 pass, which gives 150 up to 300; less the 20 found up to 40, 130 tickets pass.
    // There is no upper bound here, so callers must stay within 1 to 300.
    return aNumber > 40 && aNumber % 3 != 0 && aNumber % 4 != 0;
}

} // namespace

// Lets a test data column hold a TFault and QFETCH read it back. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(TFault)

class TestMainRafflescope : public QObject
{
    Q_OBJECT

private:
    // Declared before the window so that, even without cleanup(), members destroyed in reverse
    // order end the window first. The window works on the station's program objects and server.
    std::unique_ptr<TDrawStation> FStation;
    // Null until OpenWindow(). The helpers below that look into the window dereference it, so a
    // test arranges the database first, opens the window, and then uses them.
    std::unique_ptr<TfrmTirage> FWindow;

    // Finds a control or a menu action by its object name. The names in the tests are therefore
    // tied to those set in the window, and a renamed control shows up at run time, not when
    // compiling.
    template <typename T = QLabel> T *Find(const QString &aName) const
    {
        return FindControl<T>(*FWindow, aName);
    }

    QString Text(const QString &aLabel) const { return Find(aLabel)->text(); }
    QLineEdit *CodeBar() const { return Find<QLineEdit>(u"txtCodeBar"_s); }
    QColor Presence() const { return Find<TColourRectangle>(u"Rectangle1_Presence"_s)->Fill(); }
    // Asks isHidden() and not isVisible(): a child of a closed or hidden window is not visible
    // whatever its own state, while isHidden() tells whether the button itself was hidden.
    bool ApplyShown() const { return !Find<QWidget>(u"sbutApplyToServer"_s)->isHidden(); }
    // This is the table the window itself works on, reached through the global data module, so its
    // current row is the prize on display. Moving the row from a test would move the window's
    // prize with it.
    TMemTable &Prizes() const { return *Cohortdesk->FDMemTableDrawLotsPrizes; }
    TMemTable &Billets() const { return *Cohortdesk->FDMemTableBillets; }
    int Requests(const QString &aOperation) const { return FStation->Requests(aOperation); }
    QStringList Messages() const { return FStation->Prompts().Texts(TPromptKind::Message); }
    // The window's messages and errors, told in its notice.
    QStringList Notices() const { return FStation->Prompts().Texts(TPromptKind::Notice); }
    // The winner in memory for the prize on display, sent or not; FStation->Winner(n) reads the
    // one in the server's database. A null value means no winner, which is not the same as a
    // recorded 0.
    QVariant LocalWinner() const { return Prizes().FieldByName(u"WinnerBilletID"_s)->AsVariant(); }

    // Showing the window triggers the loads, so whatever a test wants in the database or the
    // settings must be there before this call. Waiting for exposure lets the keys and clicks that
    // follow reach a window really on screen.
    void OpenWindow()
    {
        FWindow = std::make_unique<TfrmTirage>();
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    }

    // Keys go to the number field, where the operator's focus stays; the prize arrows are handled
    // from there too.
    void Key(Qt::Key aKey) { QTest::keyClick(CodeBar(), aKey); }
    // Works like a scan: the digits, then Return to commit them. The field is not cleared first,
    // so digits left in it would become part of the number.
    void Type(const QString &aNumber)
    {
        QTest::keyClicks(CodeBar(), aNumber);
        Key(Qt::Key_Return);
    }
    // The demo has eight prizes and Left stops at the first, so eight presses reach prize 1 from
    // anywhere. Then aPrizeNo - 1 presses of Right follow, two for prize 3. The closing check
    // fails for a number outside 1 to 8.
    void GoToPrize(int aPrizeNo)
    {
        for (int move = 0; move < 8; ++move)
            Key(Qt::Key_Left);
        for (int move = 1; move < aPrizeNo; ++move)
            Key(Qt::Key_Right);
        QCOMPARE(Text(u"lblNo"_s), QString::number(aPrizeNo));
    }
    // A double click on the number field starts the random draw for the prize on display.
    void Draw() { QTest::mouseDClick(CodeBar(), Qt::LeftButton); }
    // The random source answers with the last index and remembers how many were offered.
    void DrawLast(int &aOffered)
    {
        // The source stays set after this call and writes through a reference to the caller's
        // variable. Once that variable is gone, another source must be set before any further
        // draw.
        FWindow->SetRandomSource([&aOffered](int aCount) {
            aOffered = aCount;
            return aCount - 1;
        });
        Draw();
    }
    // Fires the action without opening a menu. The command runs to its end inside this call, so
    // the answers to its questions must be queued beforehand.
    void Trigger(const QString &aAction) { Find<QAction>(aAction)->trigger(); }
    void Apply() { QTest::mouseClick(Find<QToolButton>(u"sbutApplyToServer"_s), Qt::LeftButton); }

private slots:
    // Runs before each test function and again before each of its data rows, so every row starts
    // from a new station and a new database state.
    void init()
    {
        FStation = std::make_unique<TDrawStation>();
        FStation->Exec(u"UPDATE FundraisingList SET Notes = ? WHERE FundRaisingName = ?"_s,
                       {u"Édition 2025"_s, TDemoClub::FundRaising});
        // A second, different note on another fund raising. With both in place, the edition shown
        // tells which fund raising's row the window read.
        FStation->Exec(u"UPDATE FundraisingList SET Notes = 'Golf' WHERE FundRaisingID = 1"_s);
        FStation->StartTest();
    }

    // The window goes first because it still uses the station's data and prompts while it is
    // destroyed. A test that closed its window ends here as well, since close() does not delete
    // it.
    void cleanup()
    {
        FWindow.reset();
        FStation.reset();
    }

    void showLoadsTicketsAndPrizes();
    void showRewritesTheSettingsWithTheServersFundRaising();
    void showDisplaysTheFirstPrizesWinner();
    void editionOfAnUnknownFundRaisingIsEmpty();
    void arrowsStopAtBothEnds();
    // QTest does not run a slot ending in _data as a test. It calls it to fill the table for the
    // test of the same name, which then runs once for each row.
    void typedTicket_data();
    void typedTicket();
    void codeFieldTakesDigitsOnly();
    void unknownTicketIsRefused_data();
    void unknownTicketIsRefused();
    void recordedZeroShowsNoWinner();
    void drawPicksAmongPassingTicketsOnly();
    void drawExcludesEarlierWinners();
    void singlePassingTicketIsAlwaysDrawn();
    void noPassingTicket();
    void prizeWithAWinnerRefusesTheDraw_data();
    void prizeWithAWinnerRefusesTheDraw();
    void applySendsTheWinner();
    void closeQuestion_data();
    void closeQuestion();
    void closeWithoutPendingWinnersAsksNothing();
    void failedSendOnCloseKeepsTheWindowOpen();
    void winnerSentAfterAServerRestart_data();
    void winnerSentAfterAServerRestart();
    void winnerWhoseAnswerWasLost_data();
    void winnerWhoseAnswerWasLost();
    void winnersAroundTheServersIdleClose();
    void reloadShowsTheFirstPrizesOwnWinner_data();
    void reloadShowsTheFirstPrizesOwnWinner();
    void reloadWithPendingWinners_data();
    void reloadWithPendingWinners();
    void eraseCurrentWinner_data();
    void eraseCurrentWinner();
    void eraseAllWinners_data();
    void eraseAllWinners();
    void eraseAllWinnersDropsThoseWaiting();
    void resetConnectionDeletesTheCaches();
    void resetConnectionWithPendingWinners_data();
    void resetConnectionWithPendingWinners();
    void failedSendOnResetConnectionDeletesNothing();
    void restrictionDialogEditsTheFlags();
    void companyAndPhoneToggle();
    void fullScreenFollowsTheMenuMark();
    void failedReloadEndsTheBusyDisplay();
};

void TestMainRafflescope::showLoadsTicketsAndPrizes()
{
    OpenWindow();
    QVERIFY(FWindow->Bound());
    QCOMPARE(FWindow->windowTitle(), u"Quillora - Galadesk - Système d'affichage du tirage"_s);
    QCOMPARE(FWindow->pos(), QPoint(0, 0));
    QCOMPARE(FWindow->size(), QSize(1135, 760));
    QVERIFY(FWindow->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!FWindow->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(Text(u"lblVersion"_s), u"["_s + uMainServices::GetExeFileVersion() + u"]"_s);
    QCOMPARE(Text(u"lblClubName"_s), u"Club de service de Brenmoor"_s);
    QCOMPARE(Text(u"lblEdition"_s), u"Édition 2025"_s);

    // Club and fund raisings without cache, then the sold tickets and the prizes.
    const QList<TLoggedRequest> loads = FStation->Server().Log().Entries(u"GetFDDataset"_s);
    // The queries are kept in the order the server received them: indexes 0 and 1 are the club and
    // the fund raisings, 2 the tickets and 3 the prizes.
    QStringList queries;
    for (const TLoggedRequest &load : loads)
        queries.append(load.Parameters.value(u"sqlQry"_s).toString());
    QCOMPARE(queries.size(), 4);
    // The apostrophe of the fund raising's name is doubled to stay inside the SQL literal. The
    // condition on Vendu keeps unsold tickets off the station, which is why typing one is refused
    // as unknown.
    QCOMPARE(queries.at(2),
             u"SELECT * FROM Billets WHERE FundRaisingName = 'Souper d''automne 2025' AND Vendu = 1"_s);
    QCOMPARE(
        queries.at(3),
        u"SELECT * FROM DrawLotsPrizes WHERE FundRaisingName = 'Souper d''automne 2025' ORDER BY PrizeNo"_s);
    QVERIFY(QFile::exists(FStation->DataFolder() + u"Billets.mtb"_s));
    QVERIFY(QFile::exists(FStation->DataFolder() + u"DrawLotsPrizes.mtb"_s));
    QVERIFY(!QFile::exists(FStation->DataFolder() + u"ClubInfos.mtb"_s));
    QVERIFY(!QFile::exists(FStation->DataFolder() + u"FundRaising.mtb"_s));
    // The cached tickets are the sold ones, cancelled included.
    TMemTable cached;
    cached.LoadFromFile(FStation->DataFolder() + u"Billets.mtb"_s);
    // 260 tickets, 41 to 300, are sold and valid; the other 10 are sold and cancelled. They are
    // cached so that the window can name the cancellation when one is typed.
    QCOMPARE(cached.RecordCount(), 270);

    QCOMPARE(Text(u"lblTirage"_s), u"Tirage du prix #"_s);
    QCOMPARE(Text(u"lblNo"_s), u"1"_s);
    QCOMPARE(Text(u"lblTitle"_s), u"Séjour de deux nuits en auberge"_s);
    QCOMPARE(Text(u"lblValue"_s), u"600"_s);
    QCOMPARE(Text(u"lblFelicitation"_s), u"Félicitations à tous les gagnants"_s);
    QCOMPARE(Text(u"lblTicketNumber1"_s), u"0000"_s);
    QCOMPARE(Presence(), TWinnerDisplay::NoTicket);
    QVERIFY(!ApplyShown());
    QVERIFY(CodeBar()->hasFocus());
    QVERIFY(OnlySold);
    QVERIFY(FStation->Prompts().Records().isEmpty());
}

void TestMainRafflescope::showRewritesTheSettingsWithTheServersFundRaising()
{
    // The program objects are freed before the settings are replaced and created again after, so
    // that the new ones start with the other fund raising's name.
    FStation->FreeProgramObjects();
    FStation->WriteSettings(u"Tournoi de golf 2025"_s);
    FStation->CreateProgramObjects();
    OpenWindow();
    // The settings named another fund raising; after the show both the value in memory and the
    // stored one hold the server's.
    QCOMPARE(ini::CurrentFundRaising, TDemoClub::FundRaising);
    QCOMPARE(FStation->StoredSetting(u"Application"_s, u"CurrentFundRaising"_s), TDemoClub::FundRaising);
    // The edition is the one of the fund raising the settings named at show.
    QCOMPARE(Text(u"lblEdition"_s), u"Golf"_s);
    // The title is that of the demo's first prize, so the prizes are loaded under the corrected
    // name, unlike the edition.
    QCOMPARE(Text(u"lblTitle"_s), u"Séjour de deux nuits en auberge"_s);
}

void TestMainRafflescope::showDisplaysTheFirstPrizesWinner()
{
    FStation->SetWinner(1, 271);
    OpenWindow();
    // The big number is padded to four digits, while lblWinner shows the recorded value as it is.
    QCOMPARE(Text(u"lblTicketNumber1"_s), u"0271"_s);
    QCOMPARE(Text(u"lblWinner"_s), u"271"_s);
    QCOMPARE(Presence(), TWinnerDisplay::Entered);
    // A winner that came from the server is no pending change, so there is nothing to offer for
    // sending.
    QVERIFY(!ApplyShown());
}

// A name that matches no fund raising gives an empty edition, and the window still opens on the
// first prize.
void TestMainRafflescope::editionOfAnUnknownFundRaisingIsEmpty()
{
    FStation->FreeProgramObjects();
    FStation->WriteSettings(u"Levée inconnue"_s);
    FStation->CreateProgramObjects();
    OpenWindow();
    QCOMPARE(Text(u"lblEdition"_s), QString());
    QCOMPARE(Text(u"lblNo"_s), u"1"_s);
}

void TestMainRafflescope::arrowsStopAtBothEnds()
{
    // A winner on the last prize alone gives it a number that differs from the 0000 of its
    // neighbours, so the panel shows whether it followed the move.
    FStation->SetWinner(8, 42);
    OpenWindow();
    Key(Qt::Key_Left);
    QCOMPARE(Text(u"lblNo"_s), u"1"_s);
    QCOMPARE(Text(u"lblTicketNumber1"_s), u"0000"_s);
    Key(Qt::Key_Right);
    QCOMPARE(Text(u"lblNo"_s), u"2"_s);
    QCOMPARE(Text(u"lblTitle"_s), u"Panier gourmand"_s);
    // Prize 2 is on display, so six moves end on prize 8, the last.
    for (int move = 0; move < 6; ++move)
        Key(Qt::Key_Right);
    QCOMPARE(Text(u"lblNo"_s), u"8"_s);
    QCOMPARE(Text(u"lblTicketNumber1"_s), u"0042"_s);
    // At the last prize the prize stays and its winner is shown again.
    FWindow->findChild<QLabel *>(u"lblTicketNumber1"_s)->clear();
    // The label was emptied by hand just before, so 0042 can come back only if the key at the end
    // of the list writes the panel again.
    Key(Qt::Key_Right);
    QCOMPARE(Text(u"lblNo"_s), u"8"_s);
    QCOMPARE(Text(u"lblTitle"_s), u"Bouteille de vin"_s);
    QCOMPARE(Text(u"lblTicketNumber1"_s), u"0042"_s);
    Key(Qt::Key_Left);
    QCOMPARE(Text(u"lblNo"_s), u"7"_s);
    QCOMPARE(Text(u"lblTicketNumber1"_s), u"0000"_s);
    QCOMPARE(CodeBar()->cursorPosition(), 0);
    QVERIFY(!ApplyShown());
}

// The typed text and the number are separate columns because 0042 and 42 must lead to the same
// ticket.
void TestMainRafflescope::typedTicket_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QColor>("presence");

    QTest::newRow("entered") << u"271"_s << 271 << u"0271"_s << u"Éric Fournier"_s << QString()
                             << TWinnerDisplay::Entered;
    // Ticket 42 has not come in at the door in the demo data. The reload test sets its DoorID to 1
    // and then expects the colour for entered.
    QTest::newRow("not entered, with company") << u"42"_s << 42 << u"0042"_s << u"Nathalie Leblanc"_s
                                               << u"Quincaillerie Brenmoor"_s << TWinnerDisplay::NotEntered;
    QTest::newRow("leading zeros") << u"0042"_s << 42 << u"0042"_s << u"Nathalie Leblanc"_s
                                   << u"Quincaillerie Brenmoor"_s << TWinnerDisplay::NotEntered;
}

void TestMainRafflescope::typedTicket()
{
    QFETCH(QString, typed);
    QFETCH(int, number);
    QFETCH(QString, shown);
    QFETCH(QString, name);
    QFETCH(QString, company);
    QFETCH(QColor, presence);
    OpenWindow();
    // A prize in the middle shows that the winner is recorded on the prize on display and not on
    // the first one.
    GoToPrize(3);
    Type(typed);

    QCOMPARE(Text(u"lblTicketNumber1"_s), shown);
    QCOMPARE(Text(u"lblTicketName"_s), name);
    QCOMPARE(Text(u"lblTicketCie"_s), company);
    if (!name.isEmpty()) {
        // The demo's phone numbers end in the ticket number padded to four digits: 42 gives
        // 819-555-0042.
        QCOMPARE(Text(u"lblTicketTel"_s), u"819-555-%1"_s.arg(number, 4, 10, QChar(u'0')));
        QCOMPARE(Text(u"lblTicketVendeur"_s),
                 FStation->Scalar(u"SELECT Vendeur FROM Billets WHERE BilletNo = ?"_s, {number}).toString());
    }
    QCOMPARE(Presence(), presence);
    QCOMPARE(Text(u"lblMsg"_s), QString());
    // Recorded as the prize's winner and waiting to be sent.
    QCOMPARE(Text(u"lblNo"_s), u"3"_s);
    // The value recorded is the number, so 0042 typed is stored as 42.
    QCOMPARE(LocalWinner(), QVariant(number));
    QCOMPARE(Text(u"lblWinner"_s), QString::number(number));
    QVERIFY(ApplyShown());
    QVERIFY(CodeBar()->text().isEmpty());
    QVERIFY(CodeBar()->hasFocus());
    // Typing changes the local table alone; the server hears of the winner when the operator sends
    // it.
    QCOMPARE(Requests(u"ApplyFDDatasetDelta"_s), 0);
    QVERIFY(FStation->Prompts().Records().isEmpty());

    // Another number replaces it without a question.
    Type(u"43"_s);
    // The prize did not advance after the first number, so the second lands on the same prize. A
    // typed number may replace a winner, whereas the random draw refuses a prize that has one.
    QCOMPARE(LocalWinner(), QVariant(43));
    QCOMPARE(Text(u"lblMsg"_s), QString());
    QVERIFY(FStation->Prompts().Records().isEmpty());
}

void TestMainRafflescope::codeFieldTakesDigitsOnly()
{
    OpenWindow();
    // Refused characters are dropped one at a time and the digits around them kept, so the six
    // keys leave 42.
    QTest::keyClicks(CodeBar(), u"4a-2 x"_s);
    QCOMPARE(CodeBar()->text(), u"42"_s);
    // Enter on an empty field changes nothing.
    CodeBar()->clear();
    // An empty field must not be read as the number 0, which would be recorded as a value and
    // block the draw for this prize.
    Key(Qt::Key_Return);
    QVERIFY(LocalWinner().isNull());
    QVERIFY(!ApplyShown());
}

void TestMainRafflescope::unknownTicketIsRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("not sold") << u"5"_s << UnknownTicket;
    QTest::newRow("beyond the tickets") << u"12345"_s << UnknownTicket;
    // 0 is also what the panel shows for a prize without a winner, so it must be refused when
    // typed instead of being recorded.
    QTest::newRow("zero") << u"0"_s << UnknownTicket;
    // The value is beyond the 2147483647 an int can hold. It must end in the same refusal, with
    // the digits as typed, and not in a ticket found under a wrapped number.
    QTest::newRow("too large for a number") << u"99999999999"_s << UnknownTicket;
    // Sold, then cancelled: the random draw never picks it.
    QTest::newRow("cancelled") << u"35"_s << CancelledTicket;
    // The ticket is found as 40, yet the refusal quotes 0040, as the operator typed it.
    QTest::newRow("cancelled, leading zeros") << u"0040"_s << CancelledTicket;
}

void TestMainRafflescope::unknownTicketIsRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    // The prize already has a winner, so a refusal that erased or replaced it would show.
    FStation->SetWinner(3, 42);
    OpenWindow();
    GoToPrize(3);
    Type(typed);

    // Told in a box that takes no key, so the next number typed reaches the field.
    QCOMPARE(FStation->Prompts().Texts(TPromptKind::Notice), QStringList{refusal.arg(typed)});
    QCOMPARE(FStation->Prompts().Records().size(), 1);
    // Nothing is recorded: the prize keeps its winner, on the panel too, and nothing waits.
    QCOMPARE(LocalWinner(), QVariant(42));
    // Counts the unsent changes in the prize table. Comparing the value alone would miss a change
    // that wrote the same number again.
    QCOMPARE(Prizes().ChangeCount(), 0);
    QVERIFY(!ApplyShown());
    QCOMPARE(Text(u"lblTicketNumber1"_s), u"0042"_s);
    QCOMPARE(Text(u"lblTicketName"_s), u"Nathalie Leblanc"_s);
    QCOMPARE(Text(u"lblMsg"_s), QString());
    // The field is empty for the next scan, even after a move to another prize.
    QVERIFY(CodeBar()->text().isEmpty());
    QVERIFY(CodeBar()->hasFocus());
    Key(Qt::Key_Left);
    QTest::keyClicks(CodeBar(), u"271"_s);
    QCOMPARE(CodeBar()->text(), u"271"_s);

    // Nothing to send when the window closes.
    CodeBar()->clear();
    QVERIFY(FWindow->close());
    QCOMPARE(FStation->Prompts().Texts(TPromptKind::Question), QStringList());
    QCOMPARE(Requests(u"ApplyFDDatasetDelta"_s), 0);
    QCOMPARE(FStation->Winner(3), QVariant(42));
}

void TestMainRafflescope::recordedZeroShowsNoWinner()
{
    // A stored 0 is not null: it stays 0 in the table, but the panel shows it like a prize without
    // a winner and looks for no ticket 0 to complain about.
    FStation->SetWinner(1, 0);
    OpenWindow();
    QCOMPARE(LocalWinner(), QVariant(0));
    QCOMPARE(Text(u"lblTicketNumber1"_s), u"0000"_s);
    QCOMPARE(Text(u"lblMsg"_s), QString());
    QCOMPARE(Presence(), TWinnerDisplay::NoTicket);
}

void TestMainRafflescope::drawPicksAmongPassingTicketsOnly()
{
    OpenWindow();
    // As the draws here and the dialog test show, the four flags are, in order: sold, stub handed
    // in, paid, and earlier winners excluded. With the first three on and the last off, the
    // passing tickets are those of PaidWithStub().
    SetDrawRestrictions({true, true, true, false});
    GoToPrize(2);
    int offered = 0;
    DrawLast(offered);

    int passing = 0;
    for (int number = 1; number <= 300; ++number)
        passing += PaidWithStub(number) ? 1 : 0;
    // Both sides come to 130 tickets. The source is told how many pass and must answer with an
    // index below that, here 129.
    QCOMPARE(offered, passing);
    // The last of the passing tickets is 299, since 300 divides by both 3 and 4.
    QCOMPARE(ini::DrawnTicketNo, 299);
    QCOMPARE(Text(u"lblTicketNumber1"_s), u"0299"_s);
    QCOMPARE(Presence(), TWinnerDisplay::Entered);
    QCOMPARE(LocalWinner(), QVariant(299));
    QCOMPARE(Text(u"lblNo"_s), u"2"_s);
    QVERIFY(ApplyShown());
    QVERIFY(CodeBar()->text().isEmpty());
    // The draw narrows the ticket table with a filter and must take it off again. Left on, typed
    // numbers outside the filter would be unknown.
    QVERIFY(!Billets().Filtered());
    QCOMPARE(Billets().RecordCount(), 270);
    QCOMPARE(Requests(u"ApplyFDDatasetDelta"_s), 0);

    // Every index the source may give is a passing ticket.
    for (int index = 0; index < passing; index += 17) {
        // The prize still holds the last drawn winner and would refuse another draw, so it is
        // erased first. That command asks a question, and its answer has to be queued before the
        // action is triggered.
        FStation->Prompts().QueueYesNo(true);
        Trigger(u"mnuResetCurWinner"_s);
        FWindow->SetRandomSource([index](int) { return index; });
        Draw();
        QVERIFY(PaidWithStub(ini::DrawnTicketNo));
        QCOMPARE(LocalWinner(), QVariant(ini::DrawnTicketNo));
    }
}

void TestMainRafflescope::drawExcludesEarlierWinners()
{
    // 299 would be the last passing ticket, so excluding it changes what DrawLast() picks. The 0
    // on prize 7 checks that an empty-looking winner takes nothing out of the draw.
    FStation->SetWinner(5, 299);
    FStation->SetWinner(7, 0);
    OpenWindow();
    SetDrawRestrictions({true, true, true, true});
    int offered = 0;
    DrawLast(offered);
    // 299 has won already; a winner recorded as 0 excludes no ticket.
    QCOMPARE(ini::DrawnTicketNo, 298);
    QCOMPARE(LocalWinner(), QVariant(298));

    // The same ticket may win again when earlier winners are not excluded.
    SetDrawRestrictions({true, true, true, false});
    // Prize 1 now holds 298 and would refuse a draw, so the second one is made on prize 2.
    GoToPrize(2);
    int again = 0;
    DrawLast(again);
    // Without the exclusion 299 is offered again: 130 tickets instead of 129.
    QCOMPARE(again, offered + 1);
    QCOMPARE(ini::DrawnTicketNo, 299);
}

void TestMainRafflescope::singlePassingTicketIsAlwaysDrawn()
{
    // Payment is taken from every ticket and given back to 150 alone. The paid restriction then
    // leaves one candidate; the stub restriction is off and earlier winners may win again, so that
    // ticket can take all eight prizes.
    FStation->Exec(u"UPDATE Billets SET BilletPaye = 'False'"_s);
    FStation->Exec(u"UPDATE Billets SET BilletPaye = 'True' WHERE BilletNo = 150"_s);
    OpenWindow();
    SetDrawRestrictions({true, false, true, false});
    // With the window's own random source, seeded at show.
    for (int prize = 1; prize <= 8; ++prize) {
        GoToPrize(prize);
        Draw();
        QCOMPARE(LocalWinner(), QVariant(150));
        QCOMPARE(Text(u"lblTicketNumber1"_s), u"0150"_s);
    }
    QVERIFY(Messages().isEmpty());
}

void TestMainRafflescope::noPassingTicket()
{
    // No ticket has its stub handed in, so a draw that requires the stub finds no candidate.
    FStation->Exec(u"UPDATE Billets SET TalonRemis = 'False'"_s);
    OpenWindow();
    GoToPrize(4);
    // Leaves one unsent winner on prize 4. The draw that follows is made on prize 3, which has
    // none, as it would otherwise be refused before any ticket is looked for.
    Type(u"77"_s);
    Key(Qt::Key_Left);
    SetDrawRestrictions({true, true, false, false});
    Draw();
    QCOMPARE(Notices(), QStringList{NoTicket});
    // The filter has to come off on this path too, where the draw ends without a ticket.
    QVERIFY(!Billets().Filtered());
    QCOMPARE(Billets().RecordCount(), 270);
    QCOMPARE(Text(u"lblNo"_s), u"3"_s);
    QVERIFY(LocalWinner().isNull());
    QCOMPARE(Text(u"lblTicketNumber1"_s), u"0000"_s);

    // The one change is the winner typed for prize 4: the draw without a result neither added a
    // change nor dropped the waiting one.
    QCOMPARE(Prizes().ChangeCount(), 1);
}

void TestMainRafflescope::prizeWithAWinnerRefusesTheDraw_data()
{
    QTest::addColumn<int>("winner");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ticket 42") << 42 << u"0042"_s;
    // The refusal depends on whether a value is recorded, not on what the panel shows: 0 looks
    // like no winner but still blocks the draw.
    QTest::newRow("recorded as 0") << 0 << u"0000"_s;
}

void TestMainRafflescope::prizeWithAWinnerRefusesTheDraw()
{
    QFETCH(int, winner);
    QFETCH(QString, shown);
    FStation->SetWinner(1, winner);
    OpenWindow();
    QCOMPARE(Text(u"lblTicketNumber1"_s), shown);
    bool asked = false;
    FWindow->SetRandomSource([&asked](int) {
        asked = true;
        return 0;
    });
    Draw();
    QCOMPARE(Notices(), QStringList{AlreadyWon});
    // The refusal comes before the random source is asked, so a refused draw uses up no random
    // number.
    QVERIFY(!asked);
    QCOMPARE(LocalWinner(), QVariant(winner));
    QVERIFY(!ApplyShown());

    // A drawn winner, even unsent, refuses a second draw.
    FStation->Prompts().Clear();
    GoToPrize(2);
    Draw();
    QVERIFY(asked);
    const QVariant first = LocalWinner();
    Draw();
    QCOMPARE(Notices(), QStringList{AlreadyWon});
    QCOMPARE(LocalWinner(), first);
}

void TestMainRafflescope::applySendsTheWinner()
{
    OpenWindow();
    GoToPrize(3);
    Type(u"42"_s);
    QVERIFY(FStation->Winner(3).isNull());
    QTest::mouseClick(Find<QToolButton>(u"sbutApplyToServer"_s), Qt::LeftButton);

    const TLoggedRequest sent = FStation->Server().Log().Last(u"ApplyFDDatasetDelta"_s);
    QCOMPARE(sent.ChangeSetTable, u"DRAWLOTSPRIZES"_s);
    // A single row is sent, the changed prize, not the whole table. Its original values identify
    // the row and its current values carry the new winner.
    QCOMPARE(sent.ChangeRows.size(), 1);
    QCOMPARE(sent.ChangeRows.first().RowState, u"Modified"_s);
    QCOMPARE(sent.ChangeRows.first().Original.value(u"PrizeID"_s).toInt(), 3);
    QCOMPARE(sent.ChangeRows.first().Current.value(u"WinnerBilletID"_s).toInt(), 42);
    QCOMPARE(FStation->Winner(3), QVariant(42));
    // The neighbouring prize stays without a winner, so the change reached the right row.
    QVERIFY(FStation->Winner(2).isNull());
    QVERIFY(!ApplyShown());
    // The prizes are not reloaded by the send.
    QCOMPARE(Text(u"lblNo"_s), u"3"_s);
    QCOMPARE(Text(u"lblTicketNumber1"_s), u"0042"_s);
}

void TestMainRafflescope::closeQuestion_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes sends") << true;
    QTest::newRow("no drops") << false;
}

void TestMainRafflescope::closeQuestion()
{
    QFETCH(bool, yes);
    OpenWindow();
    Type(u"42"_s);
    // Queued before close(), because the question is asked and answered while that call runs.
    FStation->Prompts().QueueYesNo(yes);
    QVERIFY(FWindow->close());
    QCOMPARE(FStation->Prompts().Texts(TPromptKind::Question), QStringList{Question});
    // On no, the waiting winner is dropped without a request, and the window closes either way.
    QCOMPARE(Requests(u"ApplyFDDatasetDelta"_s), yes ? 1 : 0);
    QCOMPARE(FStation->Winner(1), yes ? QVariant(42) : QVariant());
    QVERIFY(!FWindow->isVisible());
}

void TestMainRafflescope::closeWithoutPendingWinnersAsksNothing()
{
    OpenWindow();
    QVERIFY(FWindow->close());
    QVERIFY(FStation->Prompts().Records().isEmpty());
    QCOMPARE(Requests(u"ApplyFDDatasetDelta"_s), 0);
}

void TestMainRafflescope::failedSendOnCloseKeepsTheWindowOpen()
{
    OpenWindow();
    Type(u"42"_s);
    // The fault hits one request: the first send fails and the one at the second close goes
    // through.
    FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::ServerError, 0, 1});
    FStation->Prompts().QueueYesNo(true);
    // A failed send makes the window refuse to close, since the unsent winner exists nowhere but
    // in its local table.
    QVERIFY(!FWindow->close());
    QCOMPARE(Notices().size(), 1);
    QVERIFY(FWindow->isVisible());
    QVERIFY(ApplyShown());
    QVERIFY(FStation->Winner(1).isNull());

    FStation->Prompts().QueueYesNo(true);
    QVERIFY(FWindow->close());
    QCOMPARE(FStation->Winner(1), QVariant(42));
}

// The winner's send loses its answer. When the connection broke (the server stored the
// winner then closed it, or closed it before reading), the server is done with the send: it
// goes once more at once, and nothing is told. When the time ran out, the draw is told in
// French that the winner may be stored and keeps it to send; sending it again stores nothing
// more.
void TestMainRafflescope::winnerWhoseAnswerWasLost_data()
{
    QTest::addColumn<TFault>("fault");
    // What the volunteer is told when the winner waits behind the ✓ (the server may still be at
    // it); nothing when it went once more by itself.
    QTest::addColumn<QString>("told");
    // Builds a one-time gateway fault and sets its HTTP status, which the expected text quotes.
    // The winner is stored all the same; the station just cannot know it.
    const auto gateway = [](int aStatus) {
        TFault fault{TFault::TKind::Gateway, 0, 1};
        fault.Status = aStatus;
        return fault;
    };
    QTest::newRow("stored, then the connection broke")
        << TFault{TFault::TKind::AnswerLost, 0, 1} << QString();
    QTest::newRow("the connection cut before it was read")
        << TFault{TFault::TKind::DropConnection, 0, 1} << QString();
    QTest::newRow("stored after the station gave up")
        << TFault{TFault::TKind::Delay, 1000, 1} << u"Le serveur n'a pas répondu à temps : "_s;
    QTest::newRow("stored, then the gateway's 502")
        << gateway(502) << u"Le serveur ne peut pas être joint par sa passerelle (statut HTTP 502) : "_s;
    QTest::newRow("stored, then the gateway's 504")
        << gateway(504) << u"Le serveur n'a pas répondu à temps à sa passerelle (statut HTTP 504) : "_s;
}

void TestMainRafflescope::winnerWhoseAnswerWasLost()
{
    QFETCH(TFault, fault);
    QFETCH(QString, told);
    OpenWindow();
    Type(u"42"_s);
    FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, fault);
    if (fault.Kind == TFault::TKind::Delay) {
        // The station's patience is cut to 300 against the fault's delay of 1000, so it gives up
        // before the answer comes.
        FStation->Server().UseAsDeployment(300);
    }
    QTest::mouseClick(Find<QToolButton>(u"sbutApplyToServer"_s), Qt::LeftButton);
    // Retries for a while because in the delayed case the server stores the winner after the click
    // has returned.
    QTRY_COMPARE(FStation->Winner(1), QVariant(42));
    if (told.isEmpty()) {
        // One request whose answer was lost and one repeat made by the station itself.
        QCOMPARE(Requests(u"ApplyFDDatasetDelta"_s), 2);
        QCOMPARE(Notices(), QStringList());
        QVERIFY(!ApplyShown());
        QCOMPARE(FStation->Scalar(u"SELECT COUNT(*) FROM DrawLotsPrizes WHERE WinnerBilletID = 42"_s).toInt(),
                 1);
        return;
    }
    QCOMPARE(Requests(u"ApplyFDDatasetDelta"_s), 1);
    const QStringList errors = Notices();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(told +
                                       u"les modifications de la table DrawLotsPrizes ont peut-être été "
                                       u"enregistrées. Elles restent à envoyer"_s),
             qPrintable(errors.first()));
    // The text must not claim that the winner was not saved, because the server may well hold it.
    QVERIFY(!errors.first().contains(u"non enregistr"_s));
    QVERIFY(ApplyShown());
    QCOMPARE(LocalWinner(), QVariant(42));

    // Puts the station's waiting time back to its default, so that the second send is not cut
    // short as well.
    FStation->Server().UseAsDeployment();
    QTest::mouseClick(Find<QToolButton>(u"sbutApplyToServer"_s), Qt::LeftButton);
    // Still the one notice from the first send: the repeat went through without adding another.
    QCOMPARE(Notices().size(), 1);
    QVERIFY(!ApplyShown());
    QCOMPARE(FStation->Winner(1), QVariant(42));
    QCOMPARE(FStation->Scalar(u"SELECT COUNT(*) FROM DrawLotsPrizes WHERE WinnerBilletID = 42"_s).toInt(), 1);
}

// The server closes a kept-alive connection once it has been idle a while, and winners are
// sent across that moment; the sends in between, the server drops unread: each winner is
// stored, nothing is told, and nothing is left waiting.
void TestMainRafflescope::winnersAroundTheServersIdleClose()
{
    OpenWindow();
    const int idleMs = 150;
    FStation->Server().Server().SetIdleCloseMs(idleMs, 1000);
    const QList<int> winners{42, 43, 44, 45, 46};
    // Prizes 1 to 5 get tickets 42 to 46. The even steps wait 200 ms, longer than the 150 ms after
    // which the server closes an idle connection; the odd ones send at once into a connection
    // dropped unread.
    for (qsizetype i = 0; i < winners.size(); ++i) {
        GoToPrize(int(i) + 1);
        Type(QString::number(winners.at(i)));
        if (i % 2 == 1)
            FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::DropConnection, 0, 1});
        else
            QTest::qWait(idleMs + 50);
        Apply();
        // The button hides when nothing is left to send. On a failure the message lists the
        // notices, which tell why the winner still waits.
        QVERIFY2(!ApplyShown(), qPrintable(Notices().join(u" | "_s)));
    }
    FStation->Server().Server().SetIdleCloseMs(0);
    for (qsizetype i = 0; i < winners.size(); ++i)
        QCOMPARE(FStation->Winner(int(i) + 1), QVariant(winners.at(i)));
    QCOMPARE(Notices(), QStringList());
    QCOMPARE(Prizes().ChangeCount(), 0);
}

void TestMainRafflescope::winnerSentAfterAServerRestart_data()
{
    QTest::addColumn<bool>("downAtTheFirstSend");
    QTest::newRow("restarted") << false;
    QTest::newRow("down at the first send") << true;
}

// The server restarted under the open window has forgotten the station's token: the next
// send logs the connection account in again, once, and the server holds the winner. A send
// while the server is down is told in French and the winner waits in the open window.
void TestMainRafflescope::winnerSentAfterAServerRestart()
{
    QFETCH(bool, downAtTheFirstSend);
    OpenWindow();
    GoToPrize(3);
    if (downAtTheFirstSend) {
        FStation->Server().Stop();
        Type(u"42"_s);
        Apply();
        QCOMPARE(Notices(), QStringList{FStation->Unreachable(
                                u"vrk/apimt/ziDovaroService/ApplyFDDatasetDelta/DRAWLOTSPRIZES"_s)});
        QVERIFY(FWindow->isVisible());
        QVERIFY(ApplyShown());
        QCOMPARE(LocalWinner(), QVariant(42));
        FStation->Server().Restart();
        // The database shows that nothing was stored while the server was down, so the winner
        // found later comes from the second send.
        QVERIFY(FStation->Winner(3).isNull());
    } else {
        FStation->Server().Restart();
        Type(u"42"_s);
    }
    Apply();
    // The old token is refused with 401, the station logs in and repeats the send, which ends in
    // 204. A single login appears, so there is no loop of attempts.
    QCOMPARE(FStation->Calls(),
             (QStringList{u"ApplyFDDatasetDelta 401"_s, u"Login 200"_s, u"ApplyFDDatasetDelta 204"_s}));
    QCOMPARE(FStation->Winner(3), QVariant(42));
    QVERIFY(!ApplyShown());
    QCOMPARE(Text(u"lblNo"_s), u"3"_s);
    QCOMPARE(Text(u"lblTicketNumber1"_s), u"0042"_s);
    QCOMPARE(Text(u"lblTicketName"_s), u"Nathalie Leblanc"_s);
    QCOMPARE(Text(u"lblMsg"_s), QString());
    // The renewed login is not told to the operator; the sole prompt possible is the notice of the
    // send made while the server was down.
    QCOMPARE(FStation->Prompts().Records().size(), downAtTheFirstSend ? 1 : 0);
}

void TestMainRafflescope::reloadShowsTheFirstPrizesOwnWinner_data()
{
    QTest::addColumn<QVariant>("firstWinner");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("presence");
    QTest::newRow("first prize without a winner")
        << QVariant() << u"0000"_s << QString() << TWinnerDisplay::NoTicket;
    QTest::newRow("first prize won by a ticket admitted meanwhile")
        << QVariant(42) << u"0042"_s << u"Nathalie Leblanc"_s << TWinnerDisplay::Entered;
}

void TestMainRafflescope::reloadShowsTheFirstPrizesOwnWinner()
{
    QFETCH(QVariant, firstWinner);
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QColor, presence);
    FStation->SetWinner(1, firstWinner);
    FStation->SetWinner(8, 271);
    OpenWindow();
    // The panel shows prize 8's winner before the reload, so a number left over from it would be
    // seen on prize 1.
    GoToPrize(8);
    QCOMPARE(Text(u"lblTicketNumber1"_s), u"0271"_s);
    // Changed in the database after the window loaded its tickets. The presence colour for entered
    // can appear only if the refresh fetches the tickets again and not just the prizes.
    FStation->Exec(u"UPDATE Billets SET DoorID = 1 WHERE BilletNo = 42"_s);

    QTest::mouseClick(Find<QToolButton>(u"sbutRefresh"_s), Qt::LeftButton);
    QCOMPARE(Text(u"lblNo"_s), u"1"_s);
    QCOMPARE(Text(u"lblTicketNumber1"_s), number);
    QCOMPARE(Text(u"lblTicketName"_s), name);
    QCOMPARE(Presence(), presence);
    QVERIFY(FStation->Prompts().Records().isEmpty());
}

void TestMainRafflescope::reloadWithPendingWinners_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes sends, then reloads") << true;
    QTest::newRow("no drops, then reloads") << false;
}

void TestMainRafflescope::reloadWithPendingWinners()
{
    QFETCH(bool, yes);
    OpenWindow();
    GoToPrize(2);
    Type(u"42"_s);
    // The loads made at the show are counted first. A reload adds two, the tickets and the prizes;
    // the club and the fund raisings are not fetched again.
    const int loads = Requests(u"GetFDDataset"_s);
    FStation->Prompts().QueueYesNo(yes);
    QTest::mouseClick(Find<QToolButton>(u"sbutRefresh"_s), Qt::LeftButton);

    QCOMPARE(FStation->Prompts().Texts(TPromptKind::Question), QStringList{Question});
    QCOMPARE(FStation->Winner(2), yes ? QVariant(42) : QVariant());
    QCOMPARE(Requests(u"GetFDDataset"_s), loads + 2);
    QVERIFY(!ApplyShown());
    // The reload makes the first prize current, and the panel shows its winner: none.
    QCOMPARE(Text(u"lblNo"_s), u"1"_s);
    QCOMPARE(Text(u"lblTicketNumber1"_s), u"0000"_s);
    GoToPrize(2);
    // The table was loaded again, so the winner seen after yes has made the trip to the server and
    // back, and after no it is gone for good.
    QCOMPARE(LocalWinner(), yes ? QVariant(42) : QVariant());
    QCOMPARE(Prizes().ChangeCount(), 0);

    // Nothing waits now: the next reload asks nothing.
    FStation->Prompts().Clear();
    QTest::mouseClick(Find<QToolButton>(u"sbutRefresh"_s), Qt::LeftButton);
    QVERIFY(FStation->Prompts().Records().isEmpty());
}

void TestMainRafflescope::eraseCurrentWinner_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestMainRafflescope::eraseCurrentWinner()
{
    QFETCH(bool, yes);
    FStation->SetWinner(1, 42);
    OpenWindow();
    QCOMPARE(Text(u"lblTicketNumber1"_s), u"0042"_s);
    FStation->Prompts().QueueYesNo(yes);
    Trigger(u"mnuResetCurWinner"_s);
    QCOMPARE(FStation->Prompts().Texts(TPromptKind::Question),
             QStringList{u"Etes-vous sur de vouloir supprimer le gagnant pour ce prix ?"_s});
    // Erasing is a local change like a typed winner: the value becomes null, not 0, and waits for
    // the operator to send it.
    QCOMPARE(LocalWinner().isNull(), yes);
    QCOMPARE(Text(u"lblTicketNumber1"_s), yes ? u"0000"_s : u"0042"_s);
    QCOMPARE(ApplyShown(), yes);
    // Nothing is sent before the operator sends.
    QCOMPARE(Requests(u"ApplyFDDatasetDelta"_s), 0);
    if (yes) {
        // Sends the null, which must replace the 42 in the database.
        QTest::mouseClick(Find<QToolButton>(u"sbutApplyToServer"_s), Qt::LeftButton);
        QVERIFY(FStation->Winner(1).isNull());
    }
}

void TestMainRafflescope::eraseAllWinners_data()
{
    // The station class supplies the columns answer, message, erased and reloaded, with the rows
    // for the rights check.
    TProgramStation::AddRightsCheckRows();
}

void TestMainRafflescope::eraseAllWinners()
{
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QFETCH(bool, erased);
    QFETCH(bool, reloaded);
    // Two different winners, on the first prize and on the one displayed. The number on the panel
    // then tells whether the window reloaded, and whether the erase took place.
    FStation->SetWinner(1, 42);
    FStation->SetWinner(4, 271);
    // Another fund raising's winners are never touched.
    FStation->Exec(u"INSERT INTO DrawLotsPrizes (PrizeID, FundRaisingName, PrizeNo, DisplayedText, "
                   u"WinnerBilletID) VALUES (90, 'Tournoi de golf 2025', 1, 'Bâton', 12)"_s);
    OpenWindow();
    GoToPrize(4);
    const int loads = Requests(u"GetFDDataset"_s);

    FStation->Prompts().QueueInput(answer);
    Trigger(u"mnuResetAllWinner"_s);

    // value(0) gives a default record when nothing was asked, so the checks below fail instead of
    // reading past the end of the list.
    const TPromptRecord asked = FStation->Prompts().Records().value(0);
    QCOMPARE(asked.Kind, TPromptKind::Input);
    QCOMPARE(asked.Caption, u"Mise a zéro des gagnants"_s);
    QVERIFY(asked.Masked);
    QCOMPARE(Notices(), message.isEmpty() ? QStringList() : QStringList{message});
    QVERIFY(Messages().isEmpty());
    // This erase goes to the server at once as one SQL statement, unlike erasing the current
    // winner, which waits as a change to send.
    QCOMPARE(Requests(u"ExecuteQry"_s), erased ? 1 : 0);
    if (erased)
        QCOMPARE(
            FStation->Server().Log().Last(u"ExecuteQry"_s).Parameters.value(u"sqlQry"_s).toString(),
            u"UPDATE DrawLotsPrizes SET WinnerBilletID = null WHERE FundRaisingName = 'Souper d''automne "
            u"2025'"_s);
    QCOMPARE(FStation->Winner(1).isNull(), erased);
    QCOMPARE(FStation->Winner(4).isNull(), erased);
    QCOMPARE(FStation->Scalar(u"SELECT WinnerBilletID FROM DrawLotsPrizes WHERE PrizeID = 90"_s).toInt(), 12);
    // A reload and an erase are counted apart, since a row may expect the reload without the
    // erase. Prize 1 then still shows 0042.
    QCOMPARE(Requests(u"GetFDDataset"_s), loads + (reloaded ? 2 : 0));
    QCOMPARE(Text(u"lblNo"_s), reloaded ? u"1"_s : u"4"_s);
    // After a reload the panel shows the first prize's own winner.
    QCOMPARE(Text(u"lblTicketNumber1"_s), !reloaded ? u"0271"_s : erased ? u"0000"_s : u"0042"_s);
}

void TestMainRafflescope::eraseAllWinnersDropsThoseWaiting()
{
    OpenWindow();
    Type(u"42"_s);
    FStation->Prompts().QueueInput(u"Bruno Gagnon/demo"_s);
    Trigger(u"mnuResetAllWinner"_s);
    // Every winner is erased, the one waiting too: nothing is offered for sending.
    QCOMPARE(FStation->Prompts().Texts(TPromptKind::Question), QStringList());
    // The waiting winner does not go out as a change set, neither before nor after the erase, so
    // it cannot come back.
    QCOMPARE(Requests(u"ApplyFDDatasetDelta"_s), 0);
    QVERIFY(FStation->Winner(1).isNull());
    QVERIFY(LocalWinner().isNull());
    QVERIFY(!ApplyShown());
}

void TestMainRafflescope::resetConnectionDeletesTheCaches()
{
    OpenWindow();
    const QString tickets = FStation->DataFolder() + u"Billets.mtb"_s;
    const QString prizes = FStation->DataFolder() + u"DrawLotsPrizes.mtb"_s;
    const QString other = FStation->DataFolder() + u"Members.mtb"_s;
    // Creates an empty file of the same kind as the caches. It must survive the reset, which may
    // delete the two files of this window but not others in the folder.
    QVERIFY(QFile(other).open(QIODevice::WriteOnly));
    QVERIFY(QFile::exists(tickets) && QFile::exists(prizes));
    Trigger(u"mnuResetConnection"_s);
    QVERIFY(!QFile::exists(tickets));
    QVERIFY(!QFile::exists(prizes));
    QVERIFY(!QFile::exists(FStation->SettingsPath()));
    QVERIFY(QFile::exists(other));
    QCOMPARE(Messages(), QStringList{u"La connection a été effacer, veuillez relancer l'application."_s});
    QVERIFY(uMainServices::TerminationRequested());
}

void TestMainRafflescope::resetConnectionWithPendingWinners_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes sends, then resets") << true;
    QTest::newRow("no drops, then resets") << false;
}

void TestMainRafflescope::resetConnectionWithPendingWinners()
{
    QFETCH(bool, yes);
    OpenWindow();
    GoToPrize(2);
    Type(u"42"_s);
    FStation->Prompts().QueueYesNo(yes);
    Trigger(u"mnuResetConnection"_s);

    // All the prompts in the order they came: the question about the waiting winners has to be
    // settled before the connection is deleted, as sending needs it.
    QCOMPARE(FStation->Prompts().Texts(),
             (QStringList{Question, u"La connection a été effacer, veuillez relancer l'application."_s}));
    QCOMPARE(Requests(u"ApplyFDDatasetDelta"_s), yes ? 1 : 0);
    QCOMPARE(FStation->Winner(2), yes ? QVariant(42) : QVariant());
    QVERIFY(!QFile::exists(FStation->SettingsPath()));
    QVERIFY(!QFile::exists(FStation->DataFolder() + u"DrawLotsPrizes.mtb"_s));
    QVERIFY(uMainServices::TerminationRequested());
    // The answer was given: the program's end asks nothing more.
    QVERIFY(!ApplyShown());
    QVERIFY(FWindow->close());
    QCOMPARE(FStation->Prompts().Texts(TPromptKind::Question), QStringList{Question});
    QCOMPARE(Requests(u"ApplyFDDatasetDelta"_s), yes ? 1 : 0);
}

void TestMainRafflescope::failedSendOnResetConnectionDeletesNothing()
{
    OpenWindow();
    Type(u"42"_s);
    FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::ServerError, 0, 1});
    FStation->Prompts().QueueYesNo(true);
    Trigger(u"mnuResetConnection"_s);

    QCOMPARE(Notices().size(), 1);
    QVERIFY(Messages().isEmpty());
    // A failed send stops the whole command: the settings, both caches and the program itself
    // stay, as the unsent winner would be lost with them.
    QVERIFY(!uMainServices::TerminationRequested());
    QVERIFY(QFile::exists(FStation->SettingsPath()));
    QVERIFY(QFile::exists(FStation->DataFolder() + u"Billets.mtb"_s));
    QVERIFY(QFile::exists(FStation->DataFolder() + u"DrawLotsPrizes.mtb"_s));
    QVERIFY(FWindow->isVisible());
    QVERIFY(ApplyShown());
    QCOMPARE(LocalWinner(), QVariant(42));
    QVERIFY(FStation->Winner(1).isNull());

    // Once the server answers again the winner goes out.
    QTest::mouseClick(Find<QToolButton>(u"sbutApplyToServer"_s), Qt::LeftButton);
    QCOMPARE(FStation->Winner(1), QVariant(42));
}

void TestMainRafflescope::restrictionDialogEditsTheFlags()
{
    OpenWindow();
    SetDrawRestrictions({true, false, false, false});
    TDrawRestrictions shown;
    QString caption;
    QSize size;
    bool tool = false;
    // Inside the modal loop: read the switches, turn three over, close with "Fermer".
    QTimer::singleShot(0, this, [&] {
        QVERIFY(frmAlmostRandomDraw != nullptr);
        caption = frmAlmostRandomDraw->windowTitle();
        size = frmAlmostRandomDraw->size();
        tool = frmAlmostRandomDraw->windowFlags().testFlag(Qt::Tool);
        shown = frmAlmostRandomDraw->Restrictions();
        for (const QString &name : {u"Switch_saled"_s, u"Switch_stub"_s, u"Switch_IncludeAlreadyWinner"_s})
            QTest::mouseClick(frmAlmostRandomDraw->findChild<QAbstractButton *>(name), Qt::LeftButton);
        auto *close = frmAlmostRandomDraw->findChild<QAbstractButton *>(u"butCancel"_s);
        QCOMPARE(close->text(), u"Fermer"_s);
        QTest::mouseClick(close, Qt::LeftButton);
    });
    Trigger(u"mnuAlmostRandomSettings"_s);
    QCOMPARE(caption, u"Tirage pseudo aléatoire"_s);
    QCOMPARE(size, QSize(280, 287));
    QVERIFY(tool);
    QCOMPARE(shown, (TDrawRestrictions{true, false, false, false}));
    // Three flags are turned over and paid is left alone: true, false, false, false becomes false,
    // true, false, true. The button used is named butCancel, yet closing with it keeps the
    // changes.
    QCOMPARE(CurrentDrawRestrictions(), (TDrawRestrictions{false, true, false, true}));
    // The global pointer is null again once the dialog has closed, so each opening starts with a
    // new one.
    QVERIFY(frmAlmostRandomDraw == nullptr);

    // The close box keeps the switches too.
    QTimer::singleShot(0, this, [&] {
        QTest::mouseClick(frmAlmostRandomDraw->findChild<QAbstractButton *>(u"Switch_paid"_s),
                          Qt::LeftButton);
        frmAlmostRandomDraw->close();
    });
    Trigger(u"mnuAlmostRandomSettings"_s);
    // Only paid was turned over this time, so the third flag joins those set the first time.
    QCOMPARE(CurrentDrawRestrictions(), (TDrawRestrictions{false, true, true, true}));
}

void TestMainRafflescope::companyAndPhoneToggle()
{
    OpenWindow();
    Type(u"42"_s);
    QLabel *company = Find(u"lblTicketCie"_s);
    QLabel *phone = Find(u"lblTicketTel"_s);
    QVERIFY(company->isVisible() && phone->isVisible());
    // A double click on this label turns the company line over and leaves the phone line as it
    // was; lblT does the same for the phone.
    QTest::mouseDClick(Find(u"lblC"_s), Qt::LeftButton);
    QVERIFY(!company->isVisible());
    QVERIFY(phone->isVisible());
    QTest::mouseDClick(Find(u"lblT"_s), Qt::LeftButton);
    QVERIFY(!phone->isVisible());
    // It lasts across tickets until it is turned over again.
    Type(u"43"_s);
    QVERIFY(!company->isVisible());
    QTest::mouseDClick(Find(u"lblC"_s), Qt::LeftButton);
    QVERIFY(company->isVisible());
    // Ticket 43 has no company, so the line comes back empty and does not show the company of
    // ticket 42 again.
    QCOMPARE(company->text(), QString());
}

void TestMainRafflescope::fullScreenFollowsTheMenuMark()
{
    OpenWindow();
    QAction *fullScreen = Find<QAction>(u"mnuFullScreen"_s);
    QVERIFY(!fullScreen->isChecked());
    fullScreen->trigger();
    QVERIFY(fullScreen->isChecked());
    QVERIFY(FWindow->windowState().testFlag(Qt::WindowFullScreen));
    fullScreen->trigger();
    QVERIFY(!FWindow->windowState().testFlag(Qt::WindowFullScreen));
}

void TestMainRafflescope::failedReloadEndsTheBusyDisplay()
{
    OpenWindow();
    // A reload asks for the tickets first, so this one-time fault hits them, and a single notice
    // is expected for the whole reload.
    FStation->Server().Faults().Set(u"GetFDDataset"_s, {TFault::TKind::ServerError, 0, 1});
    QTest::mouseClick(Find<QToolButton>(u"sbutRefresh"_s), Qt::LeftButton);
    QCOMPARE(Notices().size(), 1);
    QVERIFY(Find<QWidget>(u"AniIndicator1"_s)->isHidden());
    const auto *effect =
        qobject_cast<QGraphicsOpacityEffect *>(Find<QWidget>(u"ScaledLayout1"_s)->graphicsEffect());
    // Either state counts as undimmed: no opacity effect at all, or one back at full opacity.
    QVERIFY(effect == nullptr || qFuzzyCompare(effect->opacity(), 1.0));
    // Without tickets a typed number is unknown, and the keys still work.
    Type(u"42"_s);
    // Ticket 42 exists on the server, but the failed reload left no tickets to look it up in, so
    // it is refused and nothing is recorded.
    QCOMPARE(Notices().last(), UnknownTicket.arg(u"42"_s));
    QVERIFY(!ApplyShown());
    QVERIFY(Find<QWidget>(u"AniIndicator1"_s)->isHidden());
}

// Creates the QApplication that the widgets need before it runs the tests. As the class with
// Q_OBJECT is declared in this .cpp, its moc output has to be included after it.
QTEST_MAIN(TestMainRafflescope)
#include "tst_uMainRafflescope.moc"
