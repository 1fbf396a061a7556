// The door window's manual mode, sale at the door and administration menus, driven against
// the local club server with the demo club: the controls of both modes, the filters and
// the tickets they leave in the grid, grey rows, admission by double-click, the entry
// erase, the sale dialog's checks and the sale itself, the reset of all entries after the
// rights check, the big picture across restarts, and the input mask.
#include "TDoorStation.h"
#include "TDoorWindowTests.h"

#include "apps/wicketeer/TTicketGridModel.h"
#include "apps/wicketeer/uMainWicketeer.h"
#include "apps/wicketeer/uSaleTicket.h"
#include "core/clubdata/uCohortdesk.h"
#include "core/settings/uINIOperation.h"
#include "platform/memtable/TMemTable.h"
#include "platform/ui/TScriptedPrompts.h"
#include "tests/support/FindControl.h"
#include "testserver/TDemoClub.h"
#include "testserver/TFaultInjector.h"
#include "testserver/TRequestLog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
namespace ini = uINIOperation;

namespace {

// Drives the real door window with mouse, key and menu events, then checks four places: the
// controls, the loaded ticket table, the server's request log and its database. FStation holds the
// server for the whole run, while init and cleanup start and end the program's objects around each
// test. A test opens the window, clears the log just before the step it examines, and queues the
// answers to prompts before triggering the action that asks for them. Expected values are mostly
// read from the database by the helpers, so they do not depend on the grid being tested.
const QString Presence = u"Nombre de personne présentes: %1"_s;

// A sold ticket of the demo club as the club database holds it.
struct TSoldTicket
{
    int BilletNo = 0;
    QString Vendeur;
    QString Nom;
    QString Compagnie;
    QString Tel;
    // True for a DoorID above zero. A null column reads as 0 and therefore counts as not entered.
    bool Entered = false;
};

} // namespace

class TestWicketeerManual : public QObject
{
    Q_OBJECT

private:
    // Declared before the window, so it is destroyed after it. The window uses the program objects
    // and the server that the station provides and must not outlive them.
    std::unique_ptr<TDoorStation> FStation;
    std::unique_ptr<TMainForm> FWindow;

    template <typename T = QWidget> T *Find(const QString &aName) const
    {
        // Dereferences the window, so the helpers built on it can be used only after OpenWindow
        // and before the window is reset.
        return FindControl<T>(*FWindow, aName);
    }

    QString Text(const QString &aLabel) const { return Find<QLabel>(aLabel)->text(); }
    QTableView *Grid() const { return Find<QTableView>(u"grdBillet"_s); }
    TTicketGridModel *GridModel() const { return qobject_cast<TTicketGridModel *>(Grid()->model()); }
    // Fetched again at each call. Restart frees and recreates the program objects, so a reference
    // kept across it could point to a table that is gone.
    TMemTable &Tickets() const { return *Cohortdesk->FDMemTableBillets; }

    void OpenWindow()
    {
        FWindow = std::make_unique<TMainForm>();
        FWindow->show();
        // Visibility, focus and mouse positions are reliable only once the window is on screen. A
        // failure here leaves this helper alone: the calling test goes on, with the failure
        // recorded.
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    }

    // The program ends and starts again with the same data folder.
    void Restart()
    {
        // The window goes first, as it uses the objects freed next. The settings are then reset in
        // memory, so whatever the new window knows must have come from the files in the data
        // folder.
        FWindow.reset();
        FStation->FreeProgramObjects();
        ini::ResetSettingsValues();
        FStation->CreateProgramObjects();
        OpenWindow();
    }

    void Click(const QString &aButton) { QTest::mouseClick(Find(aButton), Qt::LeftButton); }

    void EnterManualMode()
    {
        Click(u"cmdManuel"_s);
        // The hidden panel is the sign that the mode changed. Tests that read the grid call this
        // first, because entering manual mode loads the tickets it lists.
        QVERIFY(!Find(u"Panel1"_s)->isVisible());
    }

    // The ticket numbers the grid lists, in its order.
    QList<int> GridNumbers() const
    {
        QList<int> numbers;
        // Counts the model's rows, which are those the current filter lets through, so a row
        // number taken before a filter change does not hold after it.
        for (int row = 0; row < GridModel()->rowCount(); ++row)
            numbers.append(GridModel()->Cell(row, TTicketGridModel::BilletNoColumn).toInt());
        return numbers;
    }

    // Gives -1 for a ticket the filter hides, so callers check the result where that could happen.
    int RowOf(int aBilletNo) const { return int(GridNumbers().indexOf(aBilletNo)); }

    void DoubleClickRow(int aRow)
    {
        const int column = GridModel()->SourceColumn(TTicketGridModel::BilletNoColumn);
        // The constant names a column of the grid's layout, and SourceColumn turns it into the
        // model's own column. The rectangle is in viewport coordinates, and an item view takes its
        // mouse events there, so both clicks go to the viewport.
        const QRect cell = Grid()->visualRect(GridModel()->index(aRow, column));
        // A single click first, as a person's double-click would begin, so the row is current
        // before the second event arrives.
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, cell.center());
    }

    QList<TSoldTicket> SoldTickets() const
    {
        QList<TSoldTicket> tickets;
        QSqlQuery query(FStation->Server().Database(FStation->Tenant()));
        // Read straight from the database, past the client's table and filters. The order by
        // number matters: the lists built from it are compared with the grid's element by element.
        // A query error ends the run, because a QVERIFY cannot return from a function that has a
        // result.
        query.prepare(u"SELECT BilletNo, Vendeur, AcheteurNomComplet, AcheteurCompagnie, AcheteurTel, DoorID "
                      u"FROM Billets WHERE FundRaisingName = ? AND Vendu = 1 ORDER BY BilletNo"_s);
        query.addBindValue(TDemoClub::FundRaising);
        if (!query.exec())
            qFatal("query failed");
        while (query.next())
            tickets.append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toString(),
                            query.value(3).toString(), query.value(4).toString(),
                            query.value(5).toInt() > 0});
        return tickets;
    }

    int EnteredCount() const
    {
        // Counts rows whose DoorID is not null. The demo club starts with 30 such tickets, and the
        // fixed numbers in the tests below, such as 29 after an erase and 31 after a sale, derive
        // from that.
        return FStation
            ->Scalar(u"SELECT COUNT(*) FROM Billets WHERE FundRaisingName = ? AND DoorID IS NOT NULL"_s,
                     {TDemoClub::FundRaising})
            .toInt();
    }

    QString MemberOfLevel(int aLevel) const
    {
        // Takes the member with the lowest MemberID among those of the level, so the same name
        // comes back each time.
        return FStation
            ->Scalar(u"SELECT NomComplet FROM Members WHERE RoleID = ? ORDER BY MemberID"_s, {aLevel})
            .toString();
    }

    // Opens the sale dialog with the door window's button and runs aSteps in it while it
    // is shown; the dialog is closed afterwards if aSteps left it open.
    void Sale(const std::function<void(TfrmSaleTicket &)> &aSteps)
    {
        bool ran = false;
        // Set before the click because the click does not return while the modal dialog is open.
        // The zero timer fires inside the dialog's own event loop, where the dialog is the active
        // modal widget.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<TfrmSaleTicket *>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                qWarning("no sale dialog");
                return;
            }
            ran = true;
            aSteps(*dialog);
            // Closing ends the dialog's loop and lets the click return. It also covers a failed
            // check in the steps: such a check returns from the steps alone, and without this line
            // the test would hang on an open dialog.
            if (dialog->isVisible())
                dialog->close();
        });
        Click(u"cmdSaleTicket"_s);
        // Without this check a dialog that did not open would pass unnoticed, since none of the
        // checks in the steps would have run.
        QVERIFY(ran);
    }

    static QLineEdit *Field(TfrmSaleTicket &aDialog, const QString &aName)
    {
        return FindControl<QLineEdit>(aDialog, aName);
    }

    static void FillSale(TfrmSaleTicket &aDialog, const QString &aNo, const QString &aNom,
                         const QString &aTel, int aSeller)
    {
        // Typed key by key so that the fields' input rules and length limits apply, as they would
        // not with setText. The seller is a position in the dialog's list, counted from zero. OK
        // is left to the caller.
        QTest::keyClicks(Field(aDialog, u"txtNo"_s), aNo);
        QTest::keyClicks(Field(aDialog, u"txtNom"_s), aNom);
        QTest::keyClicks(Field(aDialog, u"txtTelephone"_s), aTel);
        aDialog.findChild<QComboBox *>(u"cboVendeur"_s)->setCurrentIndex(aSeller);
    }

private slots:
    // Created once for the test class and shared; what has to start fresh for a test is done by
    // StartTest in init.
    void initTestCase() { FStation = std::make_unique<TDoorStation>(); }

    void cleanupTestCase()
    {
        // The window is dropped before the station, whose objects it uses.
        FWindow.reset();
        FStation.reset();
    }

    void init() { FStation->StartTest(); }

    void cleanup()
    {
        FWindow.reset();
        // Prompts that went wrong are collected while the window runs and reported here, after the
        // window is gone. The check below finds the opposite case: an answer queued for a question
        // that was not asked.
        QVERIFY2(FStation->Prompts().Failures().isEmpty(),
                 qPrintable(FStation->Prompts().Failures().join(u'\n')));
        QCOMPARE(FStation->Prompts().PendingAnswers(), 0);
        FStation->FreeProgramObjects();
    }

    void controlsOfBothModes()
    {
        OpenWindow();
        // Controls that are enabled in manual mode and disabled in automatic mode. The same list
        // serves both directions, so a control added to the manual mode belongs in it.
        const QStringList manualOnly{u"grdBillet"_s,  u"txtNomComplet"_s, u"txtCompagnie"_s,  u"txtTel"_s,
                                     u"txtVendeur"_s, u"cboVendeur"_s,    u"cmdClearFilter"_s};
        // Run on the fresh window and again after the way back, which shows that leaving manual
        // mode restores the starting state in full.
        const auto checkAutomatic = [&] {
            QVERIFY(!Find(u"cmdAutomatique"_s)->isEnabled());
            QVERIFY(Find(u"cmdManuel"_s)->isEnabled());
            QVERIFY(Find(u"txtCodebar"_s)->isVisible());
            QVERIFY(Find(u"txtCodebar"_s)->isEnabled());
            QVERIFY(Find(u"Panel1"_s)->isVisible());
            QVERIFY(!Find(u"chkCtrl"_s)->isVisible());
            QVERIFY(Find(u"recSousLogo"_s)->isVisible());
            for (const QString &name : manualOnly)
                QVERIFY2(!Find(name)->isEnabled(), qPrintable(name));
        };
        checkAutomatic();

        FStation->Server().Log().Clear();
        Click(u"cmdManuel"_s);
        QCOMPARE(FStation->Server().Log().Entries(u"GetFDDataset"_s).size(), 2); // tickets and members
        QVERIFY(Find(u"cmdAutomatique"_s)->isEnabled());
        QVERIFY(!Find(u"cmdManuel"_s)->isEnabled());
        QVERIFY(!Find(u"txtCodebar"_s)->isVisible());
        QVERIFY(!Find(u"txtCodebar"_s)->isEnabled());
        QVERIFY(!Find(u"Panel1"_s)->isVisible());
        QVERIFY(Find(u"grdBillet"_s)->isVisible());
        QVERIFY(Find(u"chkCtrl"_s)->isVisible());
        QVERIFY(Find<QCheckBox>(u"chkCtrl"_s)->isChecked());
        QVERIFY(!Find(u"recSousLogo"_s)->isVisible());
        for (const QString &name : manualOnly)
            QVERIFY2(Find(name)->isEnabled(), qPrintable(name));
        QVERIFY(Find(u"txtNomComplet"_s)->hasFocus());
        QVERIFY(Find(u"AniIndicator1"_s)->isHidden());

        // The grid: its headers, widths and whole-row selection.
        const QStringList headers{u"No. Billet"_s,         u"Acheteur Nom"_s, u"Acheteur Compagnie"_s,
                                  u"Acheteur Téléphone"_s, u"Vendeur"_s,      u"DoorID"_s};
        const QList<int> widths{84, 344, 304, 254, 270, 1};
        for (int column = 0; column < headers.size(); ++column) {
            // The model's columns do not follow the grid's order. The header's visual index has to
            // be the place in the list above, while the title and width are asked for by the
            // model's own column.
            const int source = GridModel()->SourceColumn(column);
            QCOMPARE(Grid()->horizontalHeader()->visualIndex(source), column);
            QCOMPARE(GridModel()->headerData(source, Qt::Horizontal).toString(), headers[column]);
            QCOMPARE(Grid()->columnWidth(source), widths[column]);
        }
        // The model has more columns than the grid shows, so the visible ones are counted as the
        // total less the hidden. DoorID is among the six, though just one pixel wide.
        QCOMPARE(Grid()->horizontalHeader()->count() - Grid()->horizontalHeader()->hiddenSectionCount(), 6);
        QCOMPARE(Grid()->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(GridModel()->rowCount(), SoldTickets().size());

        // Back to automatic mode: filters cleared, display blanked, code field focused.
        QTest::keyClicks(Find(u"txtNomComplet"_s), u"mar"_s);
        // The typed text has set a filter by now, so the checks that follow prove that the switch
        // clears it and not that it was empty from the start.
        Click(u"cmdAutomatique"_s);
        checkAutomatic();
        QCOMPARE(Find<QLineEdit>(u"txtNomComplet"_s)->text(), QString());
        QVERIFY(!Tickets().Filtered());
        QCOMPARE(Tickets().Filter(), QString());
        QCOMPARE(Text(u"lblTicketNumber1"_s), u"0000"_s);
        QVERIFY(Find(u"txtCodebar"_s)->hasFocus());
    }

    void filters_data()
    {
        QTest::addColumn<bool>("untick");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<int>>("known"); // numbers checked by hand, when given

        QTest::newRow("no filter typed, box ticked")
            << false << QString() << QString() << QString() << QList<int>();
        // The rows give the exact filter text. An unticked box contributes DoorID < 1, a typed
        // text is put in lower case with a star for "starts with", and the two are joined by AND.
        QTest::newRow("box unticked") << true << QString() << QString() << u"DoorID < 1"_s << QList<int>();
        QTest::newRow("name in upper case") << false << u"txtNomComplet"_s << u"MARIE"_s
                                            << u"lower(AcheteurNomComplet) = 'marie*'"_s << QList<int>();
        QTest::newRow("name in lower case, box unticked")
            << true << u"txtNomComplet"_s << u"jean l"_s
            << u"DoorID < 1 AND lower(AcheteurNomComplet) = 'jean l*'"_s << QList<int>();
        // The apostrophe is doubled inside the filter: Paul D' becomes 'paul d''*'. Undoubled, it
        // would end the text early. The two matching tickets are given by number.
        QTest::newRow("name with a quote")
            << true << u"txtNomComplet"_s << u"Paul D'"_s
            << u"DoorID < 1 AND lower(AcheteurNomComplet) = 'paul d''*'"_s << QList<int>{35, 191};
        QTest::newRow("company") << false << u"txtCompagnie"_s << u"quinc"_s
                                 << u"lower(AcheteurCompagnie) = 'quinc*'"_s << QList<int>();
        // A prefix of eleven characters leaves one digit open, so ten tickets match, 260 to 269.
        // None of them is entered, so the unticked box removes nothing from the list.
        QTest::newRow("phone, box unticked") << true << u"txtTel"_s << u"819-555-026"_s
                                             << u"DoorID < 1 AND lower(AcheteurTel) = '819-555-026*'"_s
                                             << QList<int>{260, 261, 262, 263, 264, 265, 266, 267, 268, 269};
        QTest::newRow("seller typed")
            << false << u"txtVendeur"_s << u"BRUNO"_s << u"lower(Vendeur) = 'bruno*'"_s << QList<int>();
        QTest::newRow("nothing matches") << false << u"txtNomComplet"_s << u"zzz"_s
                                         << u"lower(AcheteurNomComplet) = 'zzz*'"_s << QList<int>();
    }

    void filters()
    {
        QFETCH(bool, untick);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QList<int>, known);
        OpenWindow();
        EnterManualMode();
        // Has to come before the typing. A click on the box alone sets the filter to DoorID < 1
        // and leaves the typed text out, as sellerChosenInTheList shows; typing afterwards
        // combines both conditions.
        if (untick)
            Click(u"chkCtrl"_s);
        if (!field.isEmpty())
            QTest::keyClicks(Find(field), typed);
        QCOMPARE(Tickets().Filter(), filter);

        QList<int> expected;
        for (const TSoldTicket &ticket : SoldTickets()) {
            // Works out the expected list from the database, without using the filter text. With
            // no field chosen the column is empty, and an empty text starts with the empty typed
            // text, so each ticket passes this part.
            const QString column = field == u"txtNomComplet"_s  ? ticket.Nom
                                   : field == u"txtCompagnie"_s ? ticket.Compagnie
                                   : field == u"txtTel"_s       ? ticket.Tel
                                   : field == u"txtVendeur"_s   ? ticket.Vendeur
                                                                : QString();
            if ((untick && ticket.Entered) || !column.toLower().startsWith(typed.toLower()))
                continue;
            expected.append(ticket.BilletNo);
        }
        // The numbers checked by hand guard the computed list itself. If the demo data or the
        // computation changed, the comparison with the grid alone might still agree.
        if (!known.isEmpty())
            QCOMPARE(expected, known);
        QCOMPARE(GridNumbers(), expected);
        QVERIFY(FStation->Prompts().Texts(TPromptKind::Notice).isEmpty());
    }

    void sellerChosenInTheList()
    {
        OpenWindow();
        EnterManualMode();
        auto *sellers = Find<QComboBox>(u"cboVendeur"_s);
        const int index = sellers->findText(u"Bruno Gagnon"_s);
        QVERIFY(index >= 0);
        sellers->setCurrentIndex(index);
        // Setting the index from code does not emit activated in Qt; that signal stands for a
        // choice made by the user. It is sent by hand so that the window reacts as to a real pick.
        emit sellers->activated(index);
        QCOMPARE(Find<QLineEdit>(u"txtVendeur"_s)->text(), u"Bruno Gagnon"_s);
        QCOMPARE(Tickets().Filter(), u"lower(Vendeur) = 'bruno gagnon*'"_s);
        // Bruno Gagnon sold tickets 31 to 60.
        QList<int> expected;
        for (int n = 31; n <= 60; ++n)
            expected.append(n);
        QCOMPARE(GridNumbers(), expected);

        // The check box alone: the typed filters stay in their fields, out of the filter.
        Click(u"chkCtrl"_s);
        QCOMPARE(Tickets().Filter(), u"DoorID < 1"_s);
        QCOMPARE(Find<QLineEdit>(u"txtVendeur"_s)->text(), u"Bruno Gagnon"_s);
        // The box now hides the 30 entered tickets. Bruno Gagnon's are also 30 in number but are
        // other tickets, 31 to 60, and they are back in the list because the seller is no longer
        // part of the filter.
        QCOMPARE(GridNumbers().size(), SoldTickets().size() - 30);
        Click(u"chkCtrl"_s);
        QCOMPARE(GridNumbers().size(), SoldTickets().size());

        // X clears the fields, ticks the box and lists everything again.
        Click(u"chkCtrl"_s);
        Click(u"cmdClearFilter"_s);
        QCOMPARE(Find<QLineEdit>(u"txtVendeur"_s)->text(), QString());
        QVERIFY(Find<QCheckBox>(u"chkCtrl"_s)->isChecked());
        QVERIFY(!Tickets().Filtered());
        QCOMPARE(GridNumbers().size(), SoldTickets().size());
        QVERIFY(Find(u"txtNomComplet"_s)->hasFocus());
    }

    void enteredRowsAreGrey()
    {
        // Gives ticket 100 a door of 0 before the window loads the tickets. Its row must stay
        // white, because only a door above zero counts as entered.
        FStation->Exec(u"UPDATE Billets SET DoorID = 0 WHERE FundRaisingName = ? AND BilletNo = 100"_s,
                       {TDemoClub::FundRaising});
        OpenWindow();
        EnterManualMode();
        int grey = 0;
        for (int row = 0; row < GridModel()->rowCount(); ++row) {
            const int number = GridModel()->Cell(row, TTicketGridModel::BilletNoColumn).toInt();
            const QVariant background = GridModel()->index(row, 0).data(Qt::BackgroundRole);
            // Tickets numbered above 270 are the entered ones in the demo club. Rows that are not
            // entered must give no background at all, which leaves the colour to the view.
            const bool entered = number > 270;
            QCOMPARE(background.isValid(), entered);
            if (entered) {
                QCOMPARE(background.value<QColor>(), QColor(0xD3, 0xD3, 0xD3));
                QCOMPARE(GridModel()->index(row, 0).data(Qt::ForegroundRole).value<QColor>(),
                         QColor(Qt::black));
                ++grey;
            }
        }
        // Counting the grey rows makes sure the loop really met the 30 entered tickets; with none
        // listed, its inner checks would be skipped in silence.
        QCOMPARE(grey, 30);
    }

    void doubleClickOnAnEnteredRow()
    {
        OpenWindow();
        EnterManualMode();
        FStation->Server().Log().Clear();
        // Ticket 281 is already entered and its row says so. The refusal is decided from the
        // loaded row, which is why no SetEntry request may reach the server and manual mode stays
        // on.
        DoubleClickRow(RowOf(281));
        // In a notice inside the window: manual mode hides the status line.
        QCOMPARE(FStation->Prompts().Texts(TPromptKind::Notice),
                 QStringList{u"Ce client est déja entré !"_s});
        QVERIFY(FStation->Prompts().Texts(TPromptKind::Message).isEmpty());
        QCOMPARE(FStation->Server().Log().Entries(u"SetEntry"_s).size(), 0);
        QVERIFY(Find(u"cmdAutomatique"_s)->isEnabled());
        QVERIFY(!Find(u"Panel1"_s)->isVisible());
    }

    void doubleClickAdmits()
    {
        OpenWindow();
        EnterManualMode();
        QTest::keyClicks(Find(u"txtNomComplet"_s), u"jean"_s);
        // Looked up after the typing, since the filter has moved the rows. The check that follows
        // keeps a hidden ticket, row -1, from being clicked.
        const int row = RowOf(49);
        QVERIFY(row >= 0);
        FStation->Server().Log().Clear();
        DoubleClickRow(row);
        const TLoggedRequest entry = FStation->Server().Log().Last(u"SetEntry"_s);
        QCOMPARE(entry.Parameters.value(u"aBilletNo"_s).toInt(), 49);
        QCOMPARE(entry.Parameters.value(u"aDoorID"_s).toInt(), 1);
        QCOMPARE(Text(u"lblWarning"_s), u"#49 validé"_s);
        QCOMPARE(Text(u"lblTicketNumber1"_s), u"0049"_s);
        // The expected count is read from the database after the admission, so it already includes
        // ticket 49.
        QCOMPARE(Text(u"lblNBPresence"_s), Presence.arg(EnteredCount()));
        // Back in automatic mode with the filters cleared.
        QVERIFY(Find(u"Panel1"_s)->isVisible());
        QVERIFY(!Find(u"cmdAutomatique"_s)->isEnabled());
        QCOMPARE(Find<QLineEdit>(u"txtNomComplet"_s)->text(), QString());
        QVERIFY(!Tickets().Filtered());
        QVERIFY(FStation->Prompts().Records().isEmpty());
    }

    void eraseClearsTheEntryAndKeepsTheFilter()
    {
        OpenWindow();
        EnterManualMode();
        QTest::keyClicks(Find(u"txtCompagnie"_s), u"Quinc"_s);
        const QString filter = Tickets().Filter();
        const int row = RowOf(287);
        // Above zero on purpose: were 287 the first row, a grid that fell back to its first row
        // after the erase would look as if it had kept the selection.
        QVERIFY(row > 0);
        QVERIFY(GridModel()->IsEntered(row));
        Grid()->selectRow(row);
        FStation->Server().Log().Clear();

        Find<QAction>(u"mnuEraseEntry"_s)->trigger();

        const TLoggedRequest sent = FStation->Server().Log().Last(u"ApplyFDDatasetDelta"_s);
        QCOMPARE(sent.ChangeSetTable, u"BILLETS"_s);
        // One row in the change set: the erase must send ticket 287 alone and not carry other
        // changes along.
        QCOMPARE(sent.ChangeRows.size(), 1);
        QCOMPARE(sent.ChangeRows[0].Current.value(u"BilletNo"_s).toInt(), 287);
        QVERIFY(
            FStation
                ->Scalar(u"SELECT DoorID IS NULL AND DoorTime IS NULL FROM Billets WHERE FundRaisingName = ? "
                         u"AND BilletNo = 287"_s,
                         {TDemoClub::FundRaising})
                .toBool());
        // Not loaded again: the operator's filter stays, the same row selected and white now,
        // and the count of every door's entries is the server's.
        QVERIFY(FStation->Server().Log().Entries(u"GetFDDataset"_s).isEmpty());
        QCOMPARE(FStation->Requests(u"GetNBEntry"_s), 1);
        QCOMPARE(Tickets().Filter(), filter);
        QVERIFY(Tickets().Filtered());
        QCOMPARE(Grid()->selectionModel()->selectedRows().value(0).row(), row);
        QCOMPARE(GridModel()->Cell(row, TTicketGridModel::BilletNoColumn).toInt(), 287);
        QVERIFY(!GridModel()->IsEntered(row));
        // Record numbers start at 1 and count the rows the filter lets through, while grid rows
        // start at 0, so the table's current record has to be the row plus one.
        QCOMPARE(Tickets().RecNo(), row + 1);
        QCOMPARE(Text(u"lblNBPresence"_s), Presence.arg(EnteredCount()));
        // The 30 entries of the demo club less the one erased.
        QCOMPARE(EnteredCount(), 29);
        QVERIFY(Find(u"txtCodebar"_s)->isEnabled());
        QVERIFY(Find(u"AniIndicator1"_s)->isHidden());
    }

    void countsTakeTheTicketsTheFilterHides()
    {
        OpenWindow();
        EnterManualMode();
        Click(u"chkCtrl"_s); // the 30 entered tickets hidden
        const QString filter = Tickets().Filter();
        const QList<int> listed = GridNumbers();
        QVERIFY(!listed.contains(287));
        // Removes the unsold row of ticket 12 on the server, so the row added below is the only
        // one with that number.
        FStation->Exec(u"DELETE FROM Billets WHERE FundRaisingName = ? AND BilletNo = 12"_s,
                       {TDemoClub::FundRaising});

        // Ticket 100 has no entry, so the count stays at 30. The 30 entered tickets are hidden by
        // the filter at this moment, which proves that the result is not taken from the rows
        // listed.
        QCOMPARE(Cohortdesk->EraseEntry(100, false), 30);
        QCOMPARE(Tickets().FieldByName(u"BilletNo"_s)->AsInteger(), 100);
        QCOMPARE(Cohortdesk->AddTicketEntry(12, u"Jean D'Arc"_s, u" "_s, u"819-555-0012"_s, u" "_s,
                                            u"Bruno Gagnon"_s),
                 31);
        QCOMPARE(EnteredCount(), 31);
        // The filter stays as the operator set it: the ticket sold, entered at once, is not listed.
        QCOMPARE(Tickets().Filter(), filter);
        QVERIFY(Tickets().Filtered());
        QCOMPARE(GridNumbers(), listed);
        // With true as second argument the result is 0 although 31 entries exist, so a caller must
        // not read that 0 as a number of people.
        QCOMPARE(Cohortdesk->EraseEntry(100, true), 0);
        // Lists the entered tickets again before ticket 12 is erased: it was entered when sold and
        // so falls outside the filter DoorID < 1.
        Click(u"chkCtrl"_s);
        QCOMPARE(Cohortdesk->EraseEntry(12, false), 30);
        QCOMPARE(EnteredCount(), 30);
    }

    void eraseWithoutASelectedRowDoesNothing()
    {
        OpenWindow();
        EnterManualMode();
        Grid()->clearSelection();
        FStation->Server().Log().Clear();
        Find<QAction>(u"mnuEraseEntry"_s)->trigger();
        // No request of any kind, neither a change nor a count. The log was cleared after manual
        // mode had loaded its tickets, so those requests do not disturb the result.
        QCOMPARE(FStation->Server().Log().Count(), 0);
    }

    void eraseFailureEndsTheBusyDisplay()
    {
        OpenWindow();
        EnterManualMode();
        Grid()->selectRow(RowOf(290));
        // Set after the window and the mode have loaded, so that the erase is what meets it. The
        // failure must end in one notice, with the busy indicator gone, the code field usable
        // again and the 30 entries untouched on the server.
        FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::ServerError, 0, 1});
        Find<QAction>(u"mnuEraseEntry"_s)->trigger();
        QCOMPARE(FStation->Prompts().Texts(TPromptKind::Notice).size(), 1);
        QVERIFY(FStation->Prompts().Texts(TPromptKind::Error).isEmpty());
        QVERIFY(Find(u"AniIndicator1"_s)->isHidden());
        QVERIFY(Find(u"txtCodebar"_s)->isEnabled());
        QCOMPARE(EnteredCount(), 30);
    }

    void saleDialogChecksInOrder()
    {
        OpenWindow();
        const QString countBefore = Text(u"lblNBPresence"_s);
        FStation->Server().Log().Clear();
        Sale([&](TfrmSaleTicket &aDialog) {
            QCOMPARE(aDialog.windowTitle(), u"Vente de billet"_s);
            QCOMPARE(aDialog.size(), QSize(394, 306));
            QVERIFY(aDialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            QCOMPARE(aDialog.focusWidget(), Field(aDialog, u"txtNo"_s));
            QCOMPARE(Field(aDialog, u"txtNom"_s)->maxLength(), 75);
            QCOMPARE(Field(aDialog, u"txtTelephone"_s)->maxLength(), 12);
            auto *ok = aDialog.findChild<QPushButton *>(u"cmdOk"_s);
            auto *sellers = aDialog.findChild<QComboBox *>(u"cboVendeur"_s);
            QCOMPARE(sellers->currentIndex(), -1);
            QCOMPARE(sellers->count(),
                     FStation->Scalar(u"SELECT COUNT(*) FROM Members WHERE Actif = 1"_s).toInt());
            // Presses OK and expects exactly one notice. The focus is moved to the number field
            // beforehand, so finding it on another field later shows that the dialog put it there.
            // An empty field name skips the focus check.
            const auto okShows = [&](const QString &aMessage, const QString &aFocus) {
                FStation->Prompts().Clear();
                Field(aDialog, u"txtNo"_s)->setFocus();
                QTest::mouseClick(ok, Qt::LeftButton);
                // Inside the dialog, in a notice that takes no key.
                QCOMPARE(FStation->Prompts().Texts(TPromptKind::Notice), QStringList{aMessage});
                QVERIFY(FStation->Prompts().Texts(TPromptKind::Message).isEmpty());
                if (!aFocus.isEmpty())
                    QCOMPARE(aDialog.focusWidget(), Field(aDialog, aFocus));
                QVERIFY(aDialog.isVisible());
            };
            okShows(u"Vous devez d'abbord entrez un numéro de billet (faire un scan avec le billet)"_s,
                    u"txtNo"_s);
            // The letter is refused by the field while typing, so 4x2 arrives as 42. The telephone
            // field below likewise drops the space and the letter, which leaves 819-5550301.
            QTest::keyClicks(Field(aDialog, u"txtNo"_s), u"4x2"_s);
            QCOMPARE(Field(aDialog, u"txtNo"_s)->text(), u"42"_s);
            okShows(u"Vous devez entrez un nom pour l'acheteur"_s, u"txtNom"_s);
            QTest::keyClicks(Field(aDialog, u"txtNom"_s), u"Jean D'Arc"_s);
            okShows(u"Vous devez entrez un no. de téléphone pour l'acheteur"_s, u"txtTelephone"_s);
            QCOMPARE(Field(aDialog, u"txtCompagnie"_s)->text(), u" "_s); // never required
            QTest::keyClicks(Field(aDialog, u"txtTelephone"_s), u"819-555 0301a"_s);
            QCOMPARE(Field(aDialog, u"txtTelephone"_s)->text(), u"819-5550301"_s);
            okShows(u"Vous devez sélectionner un vendeur"_s, QString());
            QCOMPARE(Field(aDialog, u"txtCouriel"_s)->text(), u" "_s);
            // The seller was the last thing missing, so the next OK gets as far as the duplicate
            // check. Ticket 42 is sold already and is refused, and UserChoice stays 0.
            sellers->setCurrentIndex(1);
            okShows(
                u"Le numéro de billet donné existe déjà, il est déja assigné a quelqu'un, veuillez utiliser "
                u"un billet non assigné !"_s,
                QString());
            QCOMPARE(aDialog.UserChoice, 0);
            QTest::mouseClick(aDialog.findChild<QPushButton *>(u"cmdAnnuler"_s), Qt::LeftButton);
            QVERIFY(!aDialog.isVisible());
            QCOMPARE(aDialog.UserChoice, 0);
        });
        // The refusals and the cancelling happen before anything is sent, so the presence count is
        // unchanged and the focus is back on the code field, ready for a scan.
        QCOMPARE(FStation->Server().Log().Entries(u"ApplyFDDatasetDelta"_s).size(), 0);
        QCOMPARE(Text(u"lblNBPresence"_s), countBefore);
        QCOMPARE(FWindow->focusWidget(), Find(u"txtCodebar"_s));
    }

    void saleDialogEnterChain()
    {
        OpenWindow();
        Sale([&](TfrmSaleTicket &aDialog) {
            const auto enterIn = [&](const QString &aField, const QString &aNext) {
                QTest::keyClick(Field(aDialog, aField), Qt::Key_Return);
                QCOMPARE(aDialog.focusWidget()->objectName(), aNext);
            };
            // Enter moves on from the number and the name only once they are filled. The telephone
            // can be passed empty this way: it is OK that insists on it, as
            // saleDialogChecksInOrder shows.
            enterIn(u"txtNo"_s, u"txtNo"_s); // empty: stays
            QTest::keyClicks(Field(aDialog, u"txtNo"_s), u"301"_s);
            enterIn(u"txtNo"_s, u"txtNom"_s);
            enterIn(u"txtNom"_s, u"txtNom"_s);
            QTest::keyClicks(Field(aDialog, u"txtNom"_s), u"Jean"_s);
            enterIn(u"txtNom"_s, u"txtCompagnie"_s);
            enterIn(u"txtCompagnie"_s, u"txtTelephone"_s);
            enterIn(u"txtTelephone"_s, u"txtCouriel"_s);
            // The last step puts the focus on OK without pressing it. Scanners commonly end a code
            // with Enter, so a key that pressed OK from a field would start the checks too early.
            enterIn(u"txtCouriel"_s, u"cmdOk"_s);
            // Enter never reached OK on the way.
            QVERIFY(FStation->Prompts().Records().isEmpty());
            QVERIFY(aDialog.isVisible());
        });
        QVERIFY(FStation->Server().Log().Entries(u"ApplyFDDatasetDelta"_s).isEmpty());
    }

    void duplicateCheckSeesFilteredOutTickets()
    {
        OpenWindow();
        EnterManualMode();
        QTest::keyClicks(Find(u"txtNomComplet"_s), u"zzz"_s);
        // The grid is empty, so a duplicate check that looked at the listed rows would let ticket
        // 150 through. It has to search the loaded tickets behind the filter.
        QCOMPARE(GridModel()->rowCount(), 0);
        Sale([&](TfrmSaleTicket &aDialog) {
            FillSale(aDialog, u"150"_s, u"Jean D'Arc"_s, u"819-555-0150"_s, 0);
            QTest::mouseClick(aDialog.findChild<QPushButton *>(u"cmdOk"_s), Qt::LeftButton);
            QCOMPARE(FStation->Prompts().Texts(TPromptKind::Notice).size(), 1);
            QVERIFY(
                FStation->Prompts().Texts(TPromptKind::Notice).first().startsWith(u"Le numéro de billet"_s));
            QVERIFY(aDialog.isVisible());
        });
        QVERIFY(FStation->Server().Log().Entries(u"ApplyFDDatasetDelta"_s).isEmpty());
        // The search behind the filter must put the operator's filter back as it was.
        QCOMPARE(Tickets().Filter(), u"lower(AcheteurNomComplet) = 'zzz*'"_s);
    }

    void saleOfAnUnsoldTicketAndASecondOne()
    {
        OpenWindow();
        EnterManualMode();
        Click(u"chkCtrl"_s); // entered tickets hidden
        const QString filter = Tickets().Filter();
        FStation->Server().Log().Clear();
        // Tickets 12 and 20 are not sold, so they are not loaded and pass the dialog; their
        // unsold rows are taken off the server first, so that each sale's row is the only one.
        FStation->Exec(u"DELETE FROM Billets WHERE FundRaisingName = ? AND BilletNo IN (12, 20)"_s,
                       {TDemoClub::FundRaising});
        Sale([&](TfrmSaleTicket &aDialog) {
            // The last argument picks the second seller in the list. The stored name is later
            // compared with the second active member by name, OFFSET 1, so the dialog's list must
            // have that order.
            FillSale(aDialog, u"12"_s, u"Jean D'Arc"_s, u"819-555-0012"_s, 1);
            // The point leaves no trace in the stored row, where the company is a single space.
            // The e-mail address typed next is stored without the space that its field starts
            // with.
            QTest::keyClicks(Field(aDialog, u"txtCompagnie"_s), u"."_s);
            QTest::keyClicks(Field(aDialog, u"txtCouriel"_s), u"jean@example.org"_s);
            QTest::mouseClick(aDialog.findChild<QPushButton *>(u"cmdOk"_s), Qt::LeftButton);
            QCOMPARE(aDialog.UserChoice, 1);
            QVERIFY(!aDialog.isVisible());
        });
        QVERIFY(FStation->Prompts().Records().isEmpty());
        TLoggedRequest sent = FStation->Server().Log().Last(u"ApplyFDDatasetDelta"_s);
        QCOMPARE(sent.ChangeRows.size(), 1);
        QCOMPARE(sent.ChangeRows[0].RowState, u"Inserted"_s);
        QSqlQuery row(FStation->Server().Database(FStation->Tenant()));
        QVERIFY(row.exec(u"SELECT Vendu, Vendeur, AcheteurNomComplet, AcheteurCompagnie, AcheteurTel, "
                         u"AcheteurCouriel, PaiementRecuNote, PrixAvecTx, PrixSansTx, DoorID FROM Billets "
                         u"WHERE BilletNo = 12"_s));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toInt(), 1);
        QCOMPARE(row.value(1).toString(), FStation
                                              ->Scalar(u"SELECT NomComplet FROM Members WHERE Actif = 1 "
                                                       u"ORDER BY NomComplet LIMIT 1 OFFSET 1"_s)
                                              .toString());
        QCOMPARE(row.value(2).toString(), u"Jean D'Arc"_s);
        QCOMPARE(row.value(3).toString(), u" "_s);
        QCOMPARE(row.value(4).toString(), u"819-555-0012"_s);
        QCOMPARE(row.value(5).toString(), u"jean@example.org"_s);
        QCOMPARE(row.value(6).toString(), u"Vente à la porte"_s);
        QCOMPARE(row.value(7).toDouble(), 100.0);
        // Compared in whole cents, 86.98 giving 8698, because a price held as a double need not
        // equal the written decimal exactly.
        QCOMPARE(qRound(row.value(8).toDouble() * 100), 8698);
        QCOMPARE(row.value(9).toInt(), 1);
        // The query names the ticket alone, so a second row would mean that the sale was stored
        // twice or that the old unsold row was still there.
        QVERIFY(!row.next());
        QCOMPARE(Text(u"lblNBPresence"_s), Presence.arg(31));
        QCOMPARE(EnteredCount(), 31);
        // The operator's filter stays, and the window does not reload.
        QCOMPARE(Tickets().Filter(), filter);
        QVERIFY(Tickets().Filtered());

        Sale([&](TfrmSaleTicket &aDialog) {
            FillSale(aDialog, u"20"_s, u"Marie Curie"_s, u"819-555-0020"_s, 2);
            QTest::mouseClick(aDialog.findChild<QPushButton *>(u"cmdOk"_s), Qt::LeftButton);
        });
        sent = FStation->Server().Log().Last(u"ApplyFDDatasetDelta"_s);
        // One row again: the first sale must have left the pending changes once it was stored, or
        // it would be sent along with the second. The log was not cleared in between, so the two
        // requests counted below are one per sale.
        QCOMPARE(sent.ChangeRows.size(), 1);
        QCOMPARE(sent.ChangeRows[0].Current.value(u"BilletNo"_s).toInt(), 20);
        QCOMPARE(FStation->Server().Log().Entries(u"ApplyFDDatasetDelta"_s).size(), 2);
        QCOMPARE(
            FStation
                ->Scalar(u"SELECT COUNT(*) FROM Billets WHERE FundRaisingName = ? AND BilletNo IN (12, 20) "
                         u"AND Vendu = 1 AND DoorID = 1"_s,
                         {TDemoClub::FundRaising})
                .toInt(),
            2);
        // 30 entries at the start and two sales, each entered at once.
        QCOMPARE(Text(u"lblNBPresence"_s), Presence.arg(32));
        // The fund raisings and each sale's key read back, no reload.
        QVERIFY(FStation->Server().Log().Entries(u"GetFDDataset"_s).size() <= 3);
    }

    // The server stores the sale and loses its answer: the sale is sent once, looked up, and
    // shown stored; no refusal of the station's own row.
    void saleWhoseAnswerWasLost()
    {
        OpenWindow();
        FStation->Server().Log().Clear();
        // Set after the window has loaded. The server carries out the change and the client hears
        // nothing, so the client cannot tell from the exchange alone whether the sale exists.
        FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::AnswerLost, 0, 1});
        Sale([&](TfrmSaleTicket &aDialog) {
            FillSale(aDialog, u"306"_s, u"Jean D'Arc"_s, u"819-555-0306"_s, 1);
            QTest::mouseClick(aDialog.findChild<QPushButton *>(u"cmdOk"_s), Qt::LeftButton);
        });
        QVERIFY(FStation->Prompts().Records().isEmpty());
        // A single request: sending the sale again could store a second row. The count in the
        // database confirms that the one attempt was enough.
        QCOMPARE(FStation->Server().Log().Entries(u"ApplyFDDatasetDelta"_s).size(), 1);
        QCOMPARE(FStation
                     ->Scalar(u"SELECT COUNT(*) FROM Billets WHERE FundRaisingName = ? AND BilletNo = 306 "
                              u"AND Vendu = 1 AND DoorID = 1"_s,
                              {TDemoClub::FundRaising})
                     .toInt(),
                 1);
        QCOMPARE(EnteredCount(), 31);
        QCOMPARE(Text(u"lblNBPresence"_s), Presence.arg(31));
        // Nothing may stay pending, or the stored sale would go out again with the next change.
        QCOMPARE(Tickets().ChangeCount(), 0);
        // The row has the server's key: its entry can be erased.
        QVERIFY(Tickets().Locate(u"BilletNo"_s, 306));
        QVERIFY(!Tickets().FieldByName(u"BilletID"_s)->IsNull());
        // Erasing brings the count from 31 back to 30. The row needs the key given by the server
        // for this, which is why BilletID is checked first.
        QCOMPARE(Cohortdesk->EraseEntry(306, false), 30);
        QCOMPARE(EnteredCount(), 30);
    }

    void saleShowsTheServersCountAndScansWithItsTimeOfDay()
    {
        OpenWindow();
        // Another door admits two tickets after this window's reload.
        FStation->Exec(u"UPDATE Billets SET DoorID = 2, DoorTime = '2025-11-08T20:15:00' "
                       u"WHERE FundRaisingName = ? AND BilletNo IN (61, 62)"_s,
                       {TDemoClub::FundRaising});
        FStation->Exec(u"DELETE FROM Billets WHERE FundRaisingName = ? AND BilletNo = 12"_s,
                       {TDemoClub::FundRaising});
        Sale([&](TfrmSaleTicket &aDialog) {
            FillSale(aDialog, u"12"_s, u"Jean D'Arc"_s, u"819-555-0012"_s, 1);
            QTest::mouseClick(aDialog.findChild<QPushButton *>(u"cmdOk"_s), Qt::LeftButton);
        });
        // 30 entries, two from the other door and the sale itself make 33. A window that added one
        // to its own last count would show 31.
        QCOMPARE(EnteredCount(), 33);
        QCOMPARE(Text(u"lblNBPresence"_s), Presence.arg(33));
        // The request carries door 0, and the count that comes back includes the entries of door 2
        // as well as those of this station.
        QCOMPARE(FStation->Server().Log().Last(u"GetNBEntry"_s).Parameters.value(u"aDoorID"_s).toInt(), 0);

        // Scanned, the ticket sold here shows the time of day of its entry.
        auto *field = Find<QLineEdit>(u"txtCodebar"_s);
        QTest::keyClicks(field, u"12"_s);
        QTest::keyClick(field, Qt::Key_Return);
        const QString stored =
            FStation
                ->Scalar(u"SELECT DoorTime FROM Billets WHERE FundRaisingName = ? AND BilletNo = 12"_s,
                         {TDemoClub::FundRaising})
                .toString();
        // Takes eight characters from position 11 of the stored time, past the date and its
        // separator: 2025-11-08T20:15:00 would give 20:15:00. The warning must show that part
        // alone.
        QCOMPARE(Text(u"lblWarning"_s), u"Billet déja entré à %1, à la porte #1"_s.arg(stored.mid(11, 8)));
        QCOMPARE(Text(u"lblTicketName"_s), u"Jean D'Arc"_s);
    }

    void saleClosedWithTheSystemButtonRecordsNothing()
    {
        OpenWindow();
        const QString before = Text(u"lblNBPresence"_s);
        FStation->Server().Log().Clear();
        Sale([&](TfrmSaleTicket &aDialog) {
            FillSale(aDialog, u"25"_s, u"Jean"_s, u"819"_s, 0);
            // The form is complete, so nothing but the way of closing prevents the sale.
            // UserChoice stays 0, as with the cancel button, and opening the dialog has sent no
            // request either.
            aDialog.close();
            QCOMPARE(aDialog.UserChoice, 0);
        });
        QCOMPARE(FStation->Server().Log().Count(), 0);
        QCOMPARE(Text(u"lblNBPresence"_s), before);
    }

    void saleOfATooLargeNumberSendsNothing()
    {
        OpenWindow();
        FStation->Server().Log().Clear();
        Sale([&](TfrmSaleTicket &aDialog) {
            // Ten digits pass the field's input rules but exceed 2147483647, the largest int. The
            // error comes when the text is turned into a number, and it appears on the door
            // window's status line, not in a box.
            FillSale(aDialog, u"9999999999"_s, u"Jean"_s, u"819"_s, 0);
            QTest::mouseClick(aDialog.findChild<QPushButton *>(u"cmdOk"_s), Qt::LeftButton);
        });
        QCOMPARE(FailureShown(*FWindow), u"« 9999999999 » n'est pas un numéro de billet valide."_s);
        QVERIFY(FStation->Prompts().Texts(TPromptKind::Error).isEmpty());
        QVERIFY(FStation->Server().Log().Entries(u"ApplyFDDatasetDelta"_s).isEmpty());
        QVERIFY(Find(u"AniIndicator1"_s)->isHidden());
    }

    void resetAllEntries_data()
    {
        QTest::addColumn<int>("level"); // -1: an unknown user
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<bool>("reloaded");
        // Three outcomes: an unknown user changes nothing and causes no reload, level 2 resets and
        // reloads, and level 5 is recognised but refused, with a reload all the same.
        QTest::newRow("-1") << -1 << u"Usager/mot de passe, non valide !"_s << false << false;
        QTest::newRow("2") << 2 << QString() << true << true;
        QTest::newRow("5") << 5
                           << u"Vous n'avez pas les droits pour effectuer cette opération, demandez a votre "
                              u"gestionnaire de levée de fond."_s
                           << false << true;
    }

    void resetAllEntries()
    {
        QFETCH(int, level);
        QFETCH(QString, message);
        QFETCH(bool, reset);
        QFETCH(bool, reloaded);
        OpenWindow();
        // Admits ticket 42 first, which brings the entries to 31, the number expected when the
        // reset is refused. It also fills the display, so the later checks prove that the ticket's
        // name is cleared.
        QTest::keyClicks(Find(u"txtCodebar"_s), u"42"_s);
        QTest::keyClick(Find(u"txtCodebar"_s), Qt::Key_Return);
        QCOMPARE(Text(u"lblWarning"_s), u"#42 validé"_s);
        FStation->Server().Log().Clear();
        FStation->Prompts().Clear();
        const QString user = level < 0 ? u"Nom Inconnu"_s : MemberOfLevel(level);
        // One prompt takes both parts as name/password, split at the first slash.
        FStation->Prompts().QueueInput(user + u"/"_s + TDemoClub::MemberPassword);

        Find<QAction>(u"mnuResetAllEntry"_s)->trigger();

        const TPromptRecord prompt = FStation->Prompts().Records().first();
        QCOMPARE(prompt.Caption, u"Mise a zéro des entrées"_s);
        // Why the reset is not carried out, told on the status line, where no box takes the
        // next scan.
        QCOMPARE(FStation->Prompts().Records().size(), 1);
        QCOMPARE(FailureShown(*FWindow), message);
        QStringList statements;
        for (const TLoggedRequest &request : FStation->Server().Log().Entries(u"ExecuteQry"_s))
            statements.append(request.Parameters.value(u"sqlQry"_s).toString());
        // The name of the fund raising contains an apostrophe, doubled for SQL. The two statements
        // are compared in order: the entries are cleared first, then the invalid ones are deleted.
        const QString quoted = u"'Souper d''automne 2025'"_s;
        const QStringList expected{
            u"UPDATE Billets SET DoorID = null, DoorTime = null WHERE FundRaisingName = "_s + quoted,
            u"DELETE FROM InvalidEntry WHERE FundRaisingName = "_s + quoted};
        QCOMPARE(statements, reset ? expected : QStringList());
        QCOMPARE(EnteredCount(), reset ? 0 : 31);
        QCOMPARE(FStation->Server().Log().Entries(u"GetFDDataset"_s).isEmpty(), !reloaded);
        if (reloaded)
            QCOMPARE(Text(u"lblNBPresence"_s), Presence.arg(EnteredCount()));
        // The same label shows the reason for a refusal and is empty after a successful reset, so
        // the text "#42 validé" from the earlier scan must be gone in each case.
        QCOMPARE(Text(u"lblWarning"_s), message);
        QVERIFY(Text(u"lblTicketName"_s).isEmpty());
        if (reset) {
            QCOMPARE(Text(u"lblTicketNumber1"_s), u"0000"_s);
            EnterManualMode();
            for (int row = 0; row < GridModel()->rowCount(); ++row)
                QVERIFY(!GridModel()->IsEntered(row));
        }
    }

    void resetRefusedByTheServerDoesNotReload()
    {
        OpenWindow();
        FStation->Server().Log().Clear();
        FStation->Prompts().QueueInput(MemberOfLevel(2) + u"/"_s + TDemoClub::MemberPassword);
        // The user has the right level, so the failure comes from the server at the first
        // statement. The window must then show an error and keep what it has loaded, with the 30
        // entries still in the database.
        FStation->Server().Faults().Set(u"ExecuteQry"_s, {TFault::TKind::ServerError, 0, 1});
        Find<QAction>(u"mnuResetAllEntry"_s)->trigger();
        QVERIFY(!FailureShown(*FWindow).isEmpty());
        QVERIFY(FStation->Prompts().Texts(TPromptKind::Error).isEmpty());
        QVERIFY(FStation->Server().Log().Entries(u"GetFDDataset"_s).isEmpty());
        QCOMPARE(EnteredCount(), 30);
    }

    void pictureChosenSurvivesARestartAndIsErased()
    {
        const QString elsewhere = QDir::homePath() + u"/photos"_s;
        QVERIFY(QDir().mkpath(elsewhere));
        const QString original = elsewhere + u"/logo.png"_s;
        QImage image(300, 150, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(original));
        OpenWindow();
        const QString folder = FStation->DataFolder();
        const QString copy = folder + u"logo.png"_s;
        const QString settings = folder + u"WicketeerImage.INI"_s;

        // An empty optional answers the file dialog with cancel. No settings file may be created
        // and the button that offers to choose a picture stays.
        FStation->Prompts().QueueOpenFile(std::nullopt); // cancelled: nothing changes
        Find<QAction>(u"mnuBigLogo"_s)->trigger();
        QVERIFY(!QFile::exists(settings));
        QVERIFY(!Find(u"sbutBigLogo"_s)->isHidden());

        FStation->Prompts().QueueOpenFile(original);
        Click(u"sbutBigLogo"_s);
        QCOMPARE(FStation->Prompts().Records().last().Caption, u"Open Image"_s);
        // The window copies the picture into the data folder and remembers the copy. The file
        // chosen stays where it was, and later erasing must not touch it.
        QVERIFY(QFile::exists(copy));
        QVERIFY(QFile::exists(original));
        QCOMPARE(ini::ImagePath, copy);
        QCOMPARE(FStation->StoredSetting(u"Settings"_s, u"ImagePath"_s), QString()); // not the settings file
        // Emptied before reading, so that the path found afterwards can only come from the file.
        ini::ImagePath.clear();
        ini::ReadImageIni(settings);
        QCOMPARE(ini::ImagePath, copy);
        QVERIFY(Find(u"sbutBigLogo"_s)->isHidden());
        QVERIFY(!Find<QLabel>(u"imgBigLogo"_s)->pixmap().isNull());
        // A busy cursor set during loading must be taken off again; a null override cursor shows
        // that none is left.
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);

        Restart();
        QVERIFY(Find(u"sbutBigLogo"_s)->isHidden());
        QVERIFY(!Find<QLabel>(u"imgBigLogo"_s)->pixmap().isNull());

        // Choosing the copy itself keeps it.
        FStation->Prompts().QueueOpenFile(copy);
        Find<QAction>(u"mnuBigLogo"_s)->trigger();
        QVERIFY(QFile::exists(copy));
        QCOMPARE(ini::ImagePath, copy);

        // Erasing removes the copy and the settings file together. If the settings stayed, the
        // next start would look for a picture that no longer exists; the restart below checks that
        // it reports no failure.
        Find<QAction>(u"mnuEraseBigLogo"_s)->trigger();
        QVERIFY(!QFile::exists(copy));
        QVERIFY(!QFile::exists(settings));
        QVERIFY(QFile::exists(original));
        QCOMPARE(ini::ImagePath, QString());
        QVERIFY(!Find(u"sbutBigLogo"_s)->isHidden());
        QVERIFY(Find<QLabel>(u"imgBigLogo"_s)->pixmap().isNull());

        Restart();
        QVERIFY(!Find(u"sbutBigLogo"_s)->isHidden());
        QVERIFY(Find<QLabel>(u"imgBigLogo"_s)->pixmap().isNull());
        QVERIFY(FailureShown(*FWindow).isEmpty());
    }

    void pictureNamedLikeTheProgramsFilesIsRefused()
    {
        OpenWindow();
        const QString elsewhere = QDir::homePath() + u"/photos"_s;
        QVERIFY(QDir().mkpath(elsewhere));
        // The file's bytes before the attempts, for the comparison at the end. The station's own
        // settings file bears one of the names tried below.
        const QByteArray settingsBefore = [&] {
            QFile file(FStation->SettingsPath());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(Qt::red);
        for (const QString &name : {u"Wicketeer.INI"_s, u"Billets.mtb"_s, u"ConnManager.cnn"_s}) {
            // The format is given explicitly because these extensions do not tell Qt which one to
            // write. The files are therefore valid pictures, and it is the name alone that gets
            // them refused.
            QVERIFY(image.save(elsewhere + u"/"_s + name, "PNG"));
            FStation->Prompts().QueueOpenFile(elsewhere + u"/"_s + name);
            Find<QAction>(u"mnuBigLogo"_s)->trigger();
            QVERIFY2(FailureShown(*FWindow).contains(name), qPrintable(name));
        }
        QVERIFY(FStation->Prompts().Texts(TPromptKind::Error).isEmpty());
        QFile file(FStation->SettingsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Byte for byte the same: a copy into the data folder under the name Wicketeer.INI would
        // have replaced the program's settings with a picture.
        QCOMPARE(file.readAll(), settingsBefore);
        QVERIFY(!QFile::exists(FStation->DataFolder() + u"Billets.mtb"_s));
        QVERIFY(!QFile::exists(FStation->DataFolder() + u"WicketeerImage.INI"_s));
        QVERIFY(!Find(u"sbutBigLogo"_s)->isHidden());
    }

    void unreadablePictureKeepsTheCurrentOne()
    {
        OpenWindow();
        const QString elsewhere = QDir::homePath() + u"/photos"_s;
        QVERIFY(QDir().mkpath(elsewhere));
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(elsewhere + u"/first.png"_s));
        // A valid picture goes first, so there is a current one to lose when the broken file
        // follows.
        FStation->Prompts().QueueOpenFile(elsewhere + u"/first.png"_s);
        Find<QAction>(u"mnuBigLogo"_s)->trigger();
        QFile broken(elsewhere + u"/broken.png"_s);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();

        FStation->Prompts().QueueOpenFile(broken.fileName());
        Find<QAction>(u"mnuBigLogo"_s)->trigger();
        QCOMPARE(FailureShown(*FWindow),
                 u"Impossible de charger l'image %1"_s.arg(QDir::toNativeSeparators(broken.fileName())));
        QVERIFY(FStation->Prompts().Texts(TPromptKind::Error).isEmpty());
        // The earlier copy is still there and the broken file was not copied, so a picture has to
        // be proved readable before the old one is replaced. The settings are read from disk again
        // to show that they still name first.png.
        QVERIFY(QFile::exists(FStation->DataFolder() + u"first.png"_s));
        QVERIFY(!QFile::exists(FStation->DataFolder() + u"broken.png"_s));
        ini::ReadImageIni(FStation->DataFolder() + u"WicketeerImage.INI"_s);
        QCOMPARE(ini::ImagePath, FStation->DataFolder() + u"first.png"_s);
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    void erasedPictureOutsideTheDataFolderStays()
    {
        // A picture settings file naming a file elsewhere: erasing forgets it, never deletes it.
        const QString outside = QDir::homePath() + u"/keep.png"_s;
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::yellow);
        QVERIFY(image.save(outside));
        ini::ImagePath = outside;
        // Writes the file from the global path, which is then emptied. Both must happen before the
        // window opens, because the window reads its picture settings at the start.
        ini::WriteImageIni(FStation->DataFolder() + u"WicketeerImage.INI"_s);
        ini::ImagePath.clear();
        OpenWindow();
        QVERIFY(!Find<QLabel>(u"imgBigLogo"_s)->pixmap().isNull());
        Find<QAction>(u"mnuEraseBigLogo"_s)->trigger();
        QVERIFY(QFile::exists(outside));
        QVERIFY(!QFile::exists(FStation->DataFolder() + u"WicketeerImage.INI"_s));
        QVERIFY(!Find(u"sbutBigLogo"_s)->isHidden());
    }

    void inputMaskIsStoredAndCleared()
    {
        OpenWindow();
        // The mask is two characters long. The prompt shows what is typed, as the check that it is
        // not masked confirms, since this is no password.
        FStation->Prompts().QueueInput(u"99"_s);
        Find<QAction>(u"MenuItem1"_s)->trigger();
        const TPromptRecord prompt = FStation->Prompts().Records().last();
        QCOMPARE(prompt.Caption, u"Masque d'entrée"_s);
        QCOMPARE(prompt.Text, u"Entrez votre masque d'entrée :"_s);
        QVERIFY(!prompt.Masked);
        QCOMPARE(FStation->StoredSetting(u"Application"_s, u"InputMask"_s), u"99"_s);

        FStation->Prompts().QueueInput(std::nullopt); // cancelled: the mask stays
        Find<QAction>(u"MenuItem1"_s)->trigger();
        QCOMPARE(ini::InputMask, u"99"_s);

        // After the restart the value in memory can only have come from the settings file. The
        // scan then uses it: 990042 loses two characters, 0042 remains, and ticket 42 is admitted.
        Restart();
        QCOMPARE(ini::InputMask, u"99"_s);
        QTest::keyClicks(Find(u"txtCodebar"_s), u"990042"_s);
        QTest::keyClick(Find(u"txtCodebar"_s), Qt::Key_Return);
        QCOMPARE(Text(u"lblWarning"_s), u"#42 validé"_s);

        // Clearing acts on the value in memory and on the stored one; if the stored one stayed,
        // the mask would be back at the next start.
        Find<QAction>(u"mnuClearMask"_s)->trigger();
        QCOMPARE(ini::InputMask, QString());
        QCOMPARE(FStation->StoredSetting(u"Application"_s, u"InputMask"_s), QString());
    }
};

// Creates a full QApplication, which these tests need for their widgets, unlike a test of plain
// functions. The included moc file must follow the class, whose meta-object code it holds.
QTEST_MAIN(TestWicketeerManual)
#include "tst_WicketeerManual.moc"
