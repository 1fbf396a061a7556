// Sales at the door when the club server's answers go astray, and what the status line tells
// after them, driven against the local club server with the demo club: a sale whose send
// never reached the server is sent once more by itself; a sale left unknown is told so, can
// be finished from the sale dialog and is stored once; a sale waiting in the station is sent
// before a reload and before the window closes, or let go only by the volunteer's choice; a
// sale or reload that goes through replaces an earlier failure on the status line.
#include "TDoorWindowTests.h"

#include "apps/wicketeer/TTicketGridModel.h"
#include "apps/wicketeer/uMainWicketeer.h"
#include "apps/wicketeer/uSaleTicket.h"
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

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

class TestWicketeerSales : public TDoorWindowTests
{
    Q_OBJECT

private:
    template <typename T = QLabel> T *Find(const QString &aName) const
    {
        return FindControl<T>(*FWindow, aName);
    }

    QString Warning() const { return Find(u"lblWarning"_s)->text(); }
    TMemTable &Tickets() const { return *Cohortdesk->FDMemTableBillets; }

    void OpenWindow()
    {
        FWindow = std::make_unique<TMainForm>();
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
        FStation->Server().Log().Clear();
    }

    int Stored(int aNo) const { return FStation->SoldAtDoor1(aNo); }

    static QString Sold(int aNo) { return u"Billet #%1 vendu et entré"_s.arg(aNo); }

    // Door 2 sells ticket aNo to another buyer: the row the server then holds.
    void SoldAtDoor2(int aNo) const
    {
        FStation->Exec(u"INSERT INTO Billets (FundRaisingName, BilletNo, Vendu, DoorID, DoorTime, "
                       u"AcheteurNomComplet, Vendeur, TimeStamp) VALUES (?, ?, 1, 2, ?, ?, ?, ?)"_s,
                       {TDemoClub::FundRaising, aNo, u"2025-11-15T19:00:00"_s, u"Marie Autre"_s,
                        u"Bruno Gagnon"_s, u"2025-11-15T19:00:00"_s});
    }

    // The buyer of ticket aNo as the station's tickets show it.
    QString BuyerShown(int aNo) const
    {
        return Tickets().Locate(u"BilletNo"_s, aNo)
                   ? Tickets().FieldByName(u"AcheteurNomComplet"_s)->AsString()
                   : u"(none)"_s;
    }

    // How many rows of ticket aNo the server holds, whatever their door.
    int Rows(int aNo) const
    {
        return FStation
            ->Scalar(u"SELECT COUNT(*) FROM Billets WHERE FundRaisingName = ? AND BilletNo = ?"_s,
                     {TDemoClub::FundRaising, aNo})
            .toInt();
    }

    // Where the station keeps the sales that wait.
    static QString WaitingFile()
    {
        return QDir(uINIOperation::DataFolder).filePath(u"VentesEnAttente.mtb"_s);
    }

    // Ticket aNo's row selected in manual mode's grid and its entry erased from the grid's menu,
    // as a volunteer does.
    void EraseFromTheGrid(int aNo)
    {
        auto *grid = Find<QTableView>(u"grdBillet"_s);
        auto *model = qobject_cast<TTicketGridModel *>(grid->model());
        int row = -1;
        for (int each = 0; each < model->rowCount() && row < 0; ++each) {
            if (model->Cell(each, TTicketGridModel::BilletNoColumn).toInt() == aNo)
                row = each;
        }
        QVERIFY(row >= 0);
        grid->selectRow(row);
        Find<QAction>(u"mnuEraseEntry"_s)->trigger();
    }

    // The server holds sales stored at door 1 of these tickets, and what the station's
    // tickets' log holds.
    void CheckNothingLeftToSend() const
    {
        QCOMPARE(Tickets().ChangeCount(), 0);
        QCOMPARE(Cohortdesk->PendingSales(), QList<int>());
        QVERIFY(!QFile::exists(WaitingFile()));
    }

private slots:
    // The erased ticket's row was deleted on the server meanwhile: the erase is refused for good.
    // It is told not made and leaves the log, alone or sent with a sale that waited (which is
    // stored); the next two sales are stored once and told sold.
    void refusedEraseTakesNoSaleWithIt_data()
    {
        QTest::addColumn<bool>("saleWaiting");
        QTest::newRow("the erase alone") << false;
        QTest::newRow("the erase with a waiting sale") << true;
    }

    void refusedEraseTakesNoSaleWithIt()
    {
        QFETCH(bool, saleWaiting);
        OpenWindow();
        QTest::mouseClick(Find<QPushButton>(u"cmdManuel"_s), Qt::LeftButton);
        if (saleWaiting) {
            FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::ServerError, 0, 1});
            QVERIFY(Sell(481));
            QCOMPARE(Cohortdesk->PendingSales(), QList<int>{481});
            FStation->Prompts().Clear();
        }
        FStation->Exec(u"DELETE FROM Billets WHERE FundRaisingName = ? AND BilletNo = 287"_s,
                       {TDemoClub::FundRaising});
        FStation->Server().Log().Clear();
        EraseFromTheGrid(287);
        const QStringList told = FStation->Prompts().Texts(TPromptKind::Notice);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().startsWith(
                     u"Effacement de l'entrée du billet #287 non fait, le serveur l'a refusé : "
                     u"A modified row of Billets was not found"_s),
                 qPrintable(told.first()));
        QCOMPARE(told.first().endsWith(u" La vente en attente du billet #481 est enregistrée."_s),
                 saleWaiting);
        // Refused alone at once; sent with the sale, then each alone.
        QCOMPARE(FStation->Requests(u"ApplyFDDatasetDelta"_s), saleWaiting ? 3 : 1);
        QCOMPARE(Stored(481), saleWaiting ? 1 : 0);
        CheckNothingLeftToSend();

        QTest::mouseClick(Find<QPushButton>(u"cmdAutomatique"_s), Qt::LeftButton);
        for (const int ticket : {482, 483}) {
            QVERIFY(Sell(ticket));
            QCOMPARE(Warning(), Sold(ticket));
            QCOMPARE(FailureShown(*FWindow), QString());
            QCOMPARE(Stored(ticket), 1);
        }
        CheckNothingLeftToSend();
    }

    // A sale whose send failed, held back at a reload and let go with a second click: told as
    // what is known, also when the reload after it fails; once the server is back and reloaded,
    // the station shows what the server holds.
    void saleLetGoIsToldAsWhatIsKnown_data()
    {
        QTest::addColumn<QString>("firstSend");
        QTest::addColumn<bool>("reloadFails");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("stored");
        const QString notStored =
            u"La vente en attente du billet #490 est abandonnée : elle n'est pas enregistrée."_s;
        const QString perhaps =
            u"La vente en attente du billet #490 est abandonnée par cette station, mais le "
            u"serveur l'a peut-être reçue : un rechargement la montrera s'il l'a enregistrée."_s;
        QTest::newRow("nothing sent (server stopped)") << u"stopped"_s << true << notStored << false;
        QTest::newRow("server error") << u"500"_s << false << notStored << false;
        QTest::newRow("timed out, stored late") << u"late"_s << false << perhaps << true;
        QTest::newRow("gateway 504, stored late") << u"504"_s << false << perhaps << true;
        QTest::newRow("gateway 502, never stored, reload fails") << u"502"_s << true << perhaps << false;
    }

    void saleLetGoIsToldAsWhatIsKnown()
    {
        QFETCH(QString, firstSend);
        QFETCH(bool, reloadFails);
        QFETCH(QString, told);
        QFETCH(bool, stored);
        OpenWindow();
        QVERIFY(Sell(489)); // the prices are loaded
        const auto serverBack = qScopeGuard([this] {
            if (!FStation->Server().IsRunning())
                FStation->Server().Restart();
        });
        // The server is stopped and started again in some cases: its faults are asked for each time.
        const auto faults = [this]() -> TFaultInjector & { return FStation->Server().Faults(); };
        if (firstSend == u"stopped") {
            FStation->Server().Stop();
        } else if (firstSend == u"500") {
            faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::ServerError, 0, -1});
        } else if (firstSend == u"late") {
            FStation->Server().UseAsDeployment(300);
            faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::Delay, 800, 1});
        } else {
            TFault gateway{TFault::TKind::Gateway, firstSend == u"504" ? 400 : 0, 1};
            gateway.Status = firstSend.toInt();
            if (firstSend == u"502")
                gateway = {TFault::TKind::Refuse, 0, 1}; // the gateway could not reach the server
            gateway.Status = firstSend.toInt();
            faults().Set(u"ApplyFDDatasetDelta"_s, gateway);
        }
        QVERIFY(Sell(490));
        QCOMPARE(Cohortdesk->PendingSales(), QList<int>{490});
        if (stored)
            QTRY_COMPARE(Stored(490), 1);
        FStation->Server().UseAsDeployment();
        // The look-up before the reload fails, twice: the reload is held back, then the sale let go.
        if (FStation->Server().IsRunning())
            faults().Set(u"GetFDDataset"_s, {TFault::TKind::ServerError, 0, 2});
        if (firstSend == u"502")
            faults().Set(u"GetCurrentFundRaising"_s, {TFault::TKind::ServerError, 0, 1});
        auto *reload = Find<QToolButton>(u"sbutRefresh"_s);
        QTest::mouseClick(reload, Qt::LeftButton);
        QVERIFY2(FailureShown(*FWindow).contains(u"Liste des billets non rechargée"_s),
                 qPrintable(Warning()));
        QTest::mouseClick(reload, Qt::LeftButton);
        if (reloadFails)
            QVERIFY2(FailureShown(*FWindow).startsWith(told + u" "_s), qPrintable(Warning()));
        else
            QCOMPARE(FailureShown(*FWindow), told);
        QCOMPARE(Cohortdesk->PendingSales(), QList<int>());
        QVERIFY(!QFile::exists(WaitingFile()));

        // The server back, a reload shows what it holds.
        if (!FStation->Server().IsRunning())
            FStation->Server().Restart();
        faults().ClearAll();
        QTest::mouseClick(reload, Qt::LeftButton);
        QCOMPARE(FailureShown(*FWindow), QString());
        QCOMPARE(BuyerShown(490), stored ? u"Jean D'Arc"_s : u"(none)"_s);
        QCOMPARE(Stored(490), stored ? 1 : 0);
    }

    // Reset Connection with a sale waiting that another door sold meanwhile: told before the
    // settings go, with the program's own message after it.
    void resetConnectionTellsASaleSoldAtAnotherDoor()
    {
        OpenWindow();
        FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::ServerError, 0, 1});
        QVERIFY(Sell(456));
        SoldAtDoor2(456);
        FStation->Prompts().Clear();
        Find<QAction>(u"mnuResetConnection"_s)->trigger();
        QCOMPARE(
            FStation->Prompts().Texts(TPromptKind::Message),
            (QStringList{u"Le billet #456 a déjà été vendu à la porte #2 : sa vente en attente dans cette "
                         u"station n'est pas faite."_s,
                         u"La connection a été effacer, veuillez relancer l'application."_s}));
        QVERIFY(uMainServices::TerminationRequested());
        QCOMPARE(Stored(456), 0);
    }

    // A server that accepts a sale or a scan and never answers, nor any reading (the sale's
    // prices, the look-up after the time-out): the outcome is told within the time-out and a few
    // seconds; the server carries it out later,
    // and the sale made again, or the ticket presented again, finds it: stored once.
    void hungServerIsToldWithinTheTimeOut_data()
    {
        QTest::addColumn<bool>("scan");
        QTest::newRow("a sale") << false;
        QTest::newRow("a scan") << true;
    }

    void hungServerIsToldWithinTheTimeOut()
    {
        QFETCH(bool, scan);
        OpenWindow();
        constexpr int TimeOutMs = 6000;
        FStation->Server().UseAsDeployment(TimeOutMs);
        FStation->Server().Faults().Set(scan ? u"SetEntry"_s : u"ApplyFDDatasetDelta"_s,
                                        {TFault::TKind::Delay, TimeOutMs + 2500, 1});
        // Every reading too: the sale's prices, and the look-up after the time-out.
        FStation->Server().Faults().Set(u"GetFDDataset"_s, {TFault::TKind::Delay, 120000, -1});
        auto *code = Find<QLineEdit>(u"txtCodebar"_s);
        const auto present = [&] {
            QTest::keyClicks(code, u"62"_s);
            QTest::keyClick(code, Qt::Key_Return);
        };
        QElapsedTimer waited;
        waited.start();
        if (scan)
            present();
        else
            QVERIFY(Sell(497));
        const qint64 toldAfterMs = waited.elapsed();
        QVERIFY2(toldAfterMs < TimeOutMs + 5000, qPrintable(QString::number(toldAfterMs)));
        QVERIFY2(
            FailureShown(*FWindow).startsWith(
                scan ? u"Le serveur n'a pas répondu à temps au billet #62 : on ne sait pas encore s'il est "
                       u"entré. "
                       u"Présentez-le de nouveau."_s
                     : u"Vente du billet #497 : le serveur n'a pas répondu à temps, on ne sait pas encore si "
                       u"elle est enregistrée."_s),
            qPrintable(Warning()));
        const auto entered = [this] {
            return FStation
                ->Scalar(
                    u"SELECT COUNT(*) FROM Billets WHERE FundRaisingName = ? AND BilletNo = 62 AND DoorID = 1"_s,
                    {TDemoClub::FundRaising})
                .toInt();
        };
        if (scan)
            QTRY_COMPARE_WITH_TIMEOUT(entered(), 1, 10000);
        else
            QTRY_COMPARE_WITH_TIMEOUT(Stored(497), 1, 10000);
        FStation->Server().Faults().ClearAll();
        FStation->Server().UseAsDeployment();
        if (scan) {
            present();
            QCOMPARE(Warning(), u"#62 validé"_s);
            QCOMPARE(FStation->Requests(u"SetEntry"_s), 1);
            return;
        }
        QVERIFY(Sell(497));
        QCOMPARE(Warning(), Sold(497));
        QCOMPARE(Stored(497), 1);
        QCOMPARE(FStation->Requests(u"ApplyFDDatasetDelta"_s), 1);
        CheckNothingLeftToSend();
    }

    // The server closes a kept-alive connection once it has been idle a while, and sales leave
    // around that moment, some crossing the close: each is stored once and shown sold, none is
    // told lost, and nothing is left waiting in the station.
    void salesAroundTheServersIdleClose()
    {
        OpenWindow();
        const int idleMs = 150;
        FStation->Server().Server().SetIdleCloseMs(idleMs, 1000);
        QStringList shown;
        QStringList expected;
        for (int i = 0; i < 30; ++i) {
            const int ticket = 400 + i;
            QTest::qWait(idleMs - 30 + 2 * i);
            QVERIFY(Sell(ticket));
            shown.append(FailureShown(*FWindow).isEmpty() ? Warning() : u"en rouge : "_s + Warning());
            expected.append(Sold(ticket));
        }
        FStation->Server().Server().SetIdleCloseMs(0);
        QCOMPARE(shown, expected);
        for (int i = 0; i < 30; ++i)
            QCOMPARE(Stored(400 + i), 1);
        QCOMPARE(FStation->Prompts().Records().size(), 0);
        QCOMPARE(Tickets().ChangeCount(), 0);
        QCOMPARE(Cohortdesk->PendingSales(), QList<int>());
        // Some of them crossed the close: their ticket was looked up before it was sent once
        // more, and read back after, where the others were only read back.
        int crossed = 0;
        for (int i = 0; i < 30; ++i) {
            int reads = 0;
            for (const TLoggedRequest &load : FStation->Server().Log().Entries(u"GetFDDataset"_s))
                reads +=
                    load.Parameters.value(u"sqlQry"_s).toString().contains(u"BilletNo = %1 "_s.arg(400 + i));
            QVERIFY(reads == 1 || reads == 2);
            crossed += reads - 1;
        }
        qInfo("%d of 30 sales crossed the close", crossed);
        QVERIFY(crossed >= 5);
    }

    // The server closes the connection without reading the sale: the sale is looked up, sent
    // once more, stored once, and nothing is told but the sale.
    void saleDroppedUnreadIsStoredOnce()
    {
        OpenWindow();
        FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::DropConnection, 0, 1});
        QVERIFY(Sell(410));
        QCOMPARE(Warning(), Sold(410));
        QCOMPARE(FailureShown(*FWindow), QString());
        QCOMPARE(Stored(410), 1);
        QCOMPARE(FStation->Requests(u"ApplyFDDatasetDelta"_s), 2);
        QCOMPARE(FStation->Prompts().Records().size(), 0);
        QCOMPARE(Tickets().ChangeCount(), 0);
    }

    // The server does not answer the sale in time: the volunteer is told that it is not known
    // yet, nothing is sent again by itself, and the same sale made again from the dialog is
    // accepted and finishes it: stored once, whether the server stored the first send late or
    // never.
    void saleThatTimesOutIsFinishedFromTheDialog_data()
    {
        QTest::addColumn<bool>("storedLate");
        QTest::newRow("the first send stored late") << true;
        QTest::newRow("the first send never stored") << false;
    }

    void saleThatTimesOutIsFinishedFromTheDialog()
    {
        QFETCH(bool, storedLate);
        OpenWindow();
        FStation->Server().UseAsDeployment(300); // the station waits at most 300 ms
        FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s,
                                        {TFault::TKind::Delay, storedLate ? 800 : 60000, 1});
        QVERIFY(Sell(420));
        QCOMPARE(
            FailureShown(*FWindow),
            u"Vente du billet #420 : le serveur n'a pas répondu à temps, on ne sait pas encore si elle est "
            u"enregistrée. Elle reste en attente dans cette station : refaites la vente du même billet "
            u"pour la terminer ; elle ne sera pas enregistrée deux fois."_s);
        QCOMPARE(Cohortdesk->PendingSales(), QList<int>{420});
        if (storedLate)
            QTRY_COMPARE(Stored(420), 1);
        else
            FStation->Server().Faults().ClearAll(); // the late send is dropped unprocessed
        FStation->Server().UseAsDeployment();

        QVERIFY(Sell(420));
        QCOMPARE(Warning(), Sold(420));
        QCOMPARE(FailureShown(*FWindow), QString());
        QCOMPARE(Stored(420), 1);
        // Carried out once: the late first send, or the second one after the first was dropped.
        QCOMPARE(FStation->Requests(u"ApplyFDDatasetDelta"_s), 1);
        QCOMPARE(Tickets().ChangeCount(), 0);
        QCOMPARE(Cohortdesk->PendingSales(), QList<int>());
        QCOMPARE(FStation->Prompts().Records().size(), 0);
    }

    // The connection breaks under the sale and the look-up that follows fails: the sale is told
    // unconfirmed, not failed; made again, it is looked up, sent and stored once.
    void saleWhoseLookUpFailsIsToldUnconfirmed()
    {
        OpenWindow();
        QVERIFY(Sell(458)); // the fund raisings' prices are loaded
        FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::DropConnection, 0, 1});
        FStation->Server().Faults().Set(u"GetFDDataset"_s, {TFault::TKind::ServerError, 0, 1});
        QVERIFY(Sell(459));
        QVERIFY2(
            FailureShown(*FWindow).startsWith(u"Vente du billet #459 : la réponse du serveur a été perdue, "
                                              u"et la vente n'a pas pu être confirmée."_s),
            qPrintable(FailureShown(*FWindow)));
        QCOMPARE(Cohortdesk->PendingSales(), QList<int>{459});

        QVERIFY(Sell(459));
        QCOMPARE(Warning(), Sold(459));
        QCOMPARE(Stored(459), 1);
        QCOMPARE(Cohortdesk->PendingSales(), QList<int>());
    }

    // A sale that fails, then one that is stored: the status line tells the second sale, with
    // no failure left. The first, waiting in the station, goes with the second, is stored once
    // too, and is told.
    void storedSaleReplacesAnEarlierFailure()
    {
        OpenWindow();
        FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::ServerError, 0, 1});
        QVERIFY(Sell(430));
        QVERIFY2(FailureShown(*FWindow).startsWith(u"Vente du billet #430 non enregistrée : "_s),
                 qPrintable(FailureShown(*FWindow)));
        QVERIFY(Sell(431));
        QCOMPARE(FailureShown(*FWindow), QString());
        QCOMPARE(Warning(), Sold(431) + u" ; la vente en attente du billet #430 est aussi enregistrée."_s);
        QCOMPARE(Stored(430), 1);
        QCOMPARE(Stored(431), 1);
        QCOMPARE(Cohortdesk->PendingSales(), QList<int>());
    }

    // A reload done replaces an earlier failure on the status line; one that fails tells its own.
    void reloadReplacesAnEarlierFailure()
    {
        OpenWindow();
        auto *code = Find<QLineEdit>(u"txtCodebar"_s);
        QTest::keyClicks(code, u"1234567890123"_s);
        QTest::keyClick(code, Qt::Key_Return);
        QVERIFY(!FailureShown(*FWindow).isEmpty());
        QTest::mouseClick(Find<QToolButton>(u"sbutRefresh"_s), Qt::LeftButton);
        QCOMPARE(FailureShown(*FWindow), QString());
        QCOMPARE(Warning(), QString());

        FStation->Server().Faults().Set(u"GetCurrentFundRaising"_s, {TFault::TKind::ServerError, 0, 1});
        QTest::mouseClick(Find<QToolButton>(u"sbutRefresh"_s), Qt::LeftButton);
        QVERIFY(!FailureShown(*FWindow).isEmpty());
    }

    // A sale waiting in the station goes before a reload, which would replace it. When it
    // cannot be sent, the reload is held back and the status line says that the reload button
    // lets the sale go; no box asks, so a scan typed meanwhile is a scan. Then the volunteer:
    // - clicks reload once the server is back: the sale is stored once, shown and told;
    // - clicks reload again at once: the sale is let go and told so, and the list reloaded;
    // - scans a ticket first: the scan is admitted, and the next reload is held back again.
    void waitingSaleGoesBeforeAReload_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("server back, reload") << u"server back"_s;
        QTest::newRow("reload again, sale let go") << u"reload again"_s;
        QTest::newRow("a scan, then reload") << u"scan"_s;
    }

    void waitingSaleGoesBeforeAReload()
    {
        QFETCH(QString, then);
        OpenWindow();
        FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::ServerError, 0, -1});
        QVERIFY(Sell(440));
        QVERIFY(QFile::exists(WaitingFile()));
        FStation->Prompts().Clear();
        const QString heldBack =
            u"Liste des billets non rechargée, pour ne rien perdre. Pour recharger quand même, cliquez de "
            u"nouveau sur le bouton de rechargement : la vente sera alors perdue pour cette station."_s;
        QTest::mouseClick(Find<QToolButton>(u"sbutRefresh"_s), Qt::LeftButton);
        QVERIFY2(FailureShown(*FWindow).startsWith(u"La vente en attente du billet #440 n'a pas pu être "
                                                   u"confirmée par le serveur : "_s) &&
                     FailureShown(*FWindow).endsWith(heldBack),
                 qPrintable(Warning()));
        QCOMPARE(Cohortdesk->PendingSales(), QList<int>{440});
        QCOMPARE(FStation->Prompts().Records().size(), 0);
        QCOMPARE(QApplication::focusWidget(), Find<QLineEdit>(u"txtCodebar"_s));

        if (then == u"server back") {
            FStation->Server().Faults().ClearAll();
            QTest::mouseClick(Find<QToolButton>(u"sbutRefresh"_s), Qt::LeftButton);
            QCOMPARE(FailureShown(*FWindow), QString());
            QCOMPARE(Warning(), u"La vente en attente du billet #440 est enregistrée."_s);
            QCOMPARE(Stored(440), 1);
            QVERIFY(Tickets().Locate(u"BilletNo"_s, 440));
            QVERIFY(!Tickets().FieldByName(u"BilletID"_s)->IsNull());
        } else if (then == u"reload again") {
            QTest::mouseClick(Find<QToolButton>(u"sbutRefresh"_s), Qt::LeftButton);
            QCOMPARE(FailureShown(*FWindow),
                     u"La vente en attente du billet #440 est abandonnée : elle n'est pas enregistrée."_s);
            QCOMPARE(Stored(440), 0);
            QVERIFY(!Tickets().Locate(u"BilletNo"_s, 440));
        } else {
            auto *code = Find<QLineEdit>(u"txtCodebar"_s);
            QTest::keyClicks(code, u"42"_s);
            QTest::keyClick(code, Qt::Key_Return);
            QCOMPARE(Warning(), u"#42 validé"_s);
            QTest::mouseClick(Find<QToolButton>(u"sbutRefresh"_s), Qt::LeftButton);
            QVERIFY2(FailureShown(*FWindow).endsWith(heldBack), qPrintable(Warning()));
            QCOMPARE(Cohortdesk->PendingSales(), QList<int>{440});
            QVERIFY(QFile::exists(WaitingFile()));
            return;
        }
        QCOMPARE(FStation->Prompts().Records().size(), 0);
        QCOMPARE(Cohortdesk->PendingSales(), QList<int>());
        QVERIFY(!QFile::exists(WaitingFile()));
    }

    // Behind a gateway: the proxy answers 502 or 504 to the sale, the server having stored it or
    // storing it a moment later. The sale is told stored when the server holds it as this
    // station's, otherwise not known yet and waiting; made again once the server is done, it is
    // found, not sent again. Stored once, never told "non enregistrée".
    void saleBehindAGateway_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("storedAfterMs"); // 0: stored before the proxy answers
        QTest::newRow("502, stored") << 502 << 0;
        QTest::newRow("504, stored") << 504 << 0;
        QTest::newRow("504, stored later") << 504 << 400;
    }

    void saleBehindAGateway()
    {
        QFETCH(int, status);
        QFETCH(int, storedAfterMs);
        OpenWindow();
        TFault gateway{TFault::TKind::Gateway, storedAfterMs, 1};
        gateway.Status = status;
        FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, gateway);
        QVERIFY(Sell(460));
        QVERIFY2(!Warning().contains(u"non enregistrée"_s), qPrintable(Warning()));
        if (storedAfterMs == 0) {
            QCOMPARE(Warning(), Sold(460));
            QCOMPARE(FailureShown(*FWindow), QString());
        } else {
            QCOMPARE(
                FailureShown(*FWindow),
                u"Vente du billet #460 : le serveur n'a pas répondu à temps à sa passerelle (statut HTTP "
                u"504), "
                u"on ne sait pas encore si elle est enregistrée. Elle reste en attente dans cette station : "
                u"refaites la vente du même billet pour la terminer ; elle ne sera pas enregistrée deux "
                u"fois."_s);
            QTRY_COMPARE(Stored(460), 1);
            QVERIFY(Sell(460));
            QCOMPARE(Warning(), Sold(460));
        }
        QCOMPARE(Stored(460), 1);
        QCOMPARE(FStation->Requests(u"ApplyFDDatasetDelta"_s), 1);
        QCOMPARE(Cohortdesk->PendingSales(), QList<int>());
        QVERIFY(!QFile::exists(WaitingFile()));
    }

    // Ticket 470 sold here, and its send fails; door 2 sells it to another buyer; the sale made
    // again from the dialog, as the message asks, finds door 2's: it is never told sold here, the
    // station shows door 2's buyer, and nothing waits. Refused at once, the first send is told
    // so already.
    void anotherDoorSellsAWaitingTicket_data()
    {
        QTest::addColumn<QString>("firstSend");
        QTest::newRow("refused at once as sold") << u"refused"_s;
        QTest::newRow("server error") << u"500"_s;
        QTest::newRow("timed out unstored") << u"late"_s;
    }

    void anotherDoorSellsAWaitingTicket()
    {
        QFETCH(QString, firstSend);
        OpenWindow();
        const QString elsewhere =
            u"Vente du billet #470 non faite : le billet a déjà été vendu à la porte #2. Cette "
            u"station montre la vente que le serveur a enregistrée."_s;
        if (firstSend == u"refused") {
            SoldAtDoor2(470);
            QVERIFY(Sell(470));
            QCOMPARE(FailureShown(*FWindow), elsewhere);
        } else {
            if (firstSend == u"500") {
                FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::ServerError, 0, 1});
            } else {
                FStation->Server().UseAsDeployment(300);
                FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::Delay, 60000, 1});
            }
            QVERIFY(Sell(470));
            QCOMPARE(Cohortdesk->PendingSales(), QList<int>{470});
            FStation->Server().Faults().ClearAll(); // a late send is dropped unprocessed
            FStation->Server().UseAsDeployment();
            SoldAtDoor2(470);
            QVERIFY(Sell(470));
            QCOMPARE(FailureShown(*FWindow), elsewhere);
        }
        QVERIFY(!Warning().contains(u"vendu et entré"_s));
        QCOMPARE(Rows(470), 1);
        QCOMPARE(Stored(470), 0);
        QCOMPARE(BuyerShown(470), u"Marie Autre"_s);
        QCOMPARE(Tickets().FieldByName(u"DoorID"_s)->AsInteger(), 2);
        QCOMPARE(Cohortdesk->PendingSales(), QList<int>());
        QCOMPARE(Tickets().ChangeCount(), 0);
        QVERIFY(!QFile::exists(WaitingFile()));
    }

    // This station's first try is stored late, after the second try was looked up; the server
    // refuses the second as already sold: the sold row is this station's own first try, so the
    // sale is stored, once, and shown sold.
    void ownFirstTryStoredLateThenRefusedAsSold()
    {
        OpenWindow();
        QVERIFY(Sell(471)); // the prices are loaded, the connection open
        FStation->Server().Log().Clear();
        FStation->Server().UseAsDeployment(1500);
        // Stored 2.5 s after it is sent; the station gives up at 1.5 s.
        FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::Delay, 2500, 1});
        QVERIFY(Sell(472));
        QCOMPARE(Cohortdesk->PendingSales(), QList<int>{472});
        // Looked up at once (not stored yet), then sent, and carried out 1.2 s later, after the
        // first try was stored.
        FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::Delay, 1200, 1});
        QVERIFY(Sell(472));
        QCOMPARE(FStation->Server().Log().Entries(u"ApplyFDDatasetDelta"_s).size(), 2);
        QCOMPARE(FStation->Server().Log().Entries(u"ApplyFDDatasetDelta"_s).last().Status, 409);
        QCOMPARE(Warning(), Sold(472));
        QCOMPARE(FailureShown(*FWindow), QString());
        QCOMPARE(Stored(472), 1);
        QCOMPARE(Rows(472), 1);
        QCOMPARE(Cohortdesk->PendingSales(), QList<int>());
        QVERIFY(!Tickets().FieldByName(u"BilletID"_s)->IsNull());
        FStation->Server().UseAsDeployment();
    }

    // A sale the server or its gateway refuses for good waits for nothing: it is told not made,
    // with the reason, and a reload right after goes through without a question.
    void saleRefusedForGood_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        QTest::newRow("409, sold elsewhere") << 409 << u"le billet a déjà été vendu à la porte #2"_s;
        QTest::newRow("413 at the gateway")
            << 413 << u"non faite, la passerelle devant le serveur l'a refusée (statut HTTP 413)."_s;
        QTest::newRow("302")
            << 302
            << u"non faite, la passerelle devant le serveur l'a refusée (redirection, statut HTTP "
               u"302)."_s;
    }

    void saleRefusedForGood()
    {
        QFETCH(int, status);
        QFETCH(QString, reason);
        OpenWindow();
        if (status == 409) {
            SoldAtDoor2(480);
        } else {
            TFault refuse{TFault::TKind::Refuse, 0, 1};
            refuse.Status = status;
            FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, refuse);
        }
        QVERIFY(Sell(480));
        QVERIFY2(FailureShown(*FWindow).startsWith(u"Vente du billet #480 non faite"_s) &&
                     FailureShown(*FWindow).contains(reason),
                 qPrintable(Warning()));
        QVERIFY(!FailureShown(*FWindow).contains(u"en attente"_s));
        QCOMPARE(Stored(480), 0);
        QCOMPARE(Cohortdesk->PendingSales(), QList<int>());
        QVERIFY(!QFile::exists(WaitingFile()));

        QTest::mouseClick(Find<QToolButton>(u"sbutRefresh"_s), Qt::LeftButton);
        QCOMPARE(FailureShown(*FWindow), QString());
        QCOMPARE(FStation->Prompts().Records().size(), 0);
        QCOMPARE(BuyerShown(480), status == 409 ? u"Marie Autre"_s : u"(none)"_s);
    }

    // Sale #25 fails while the server is down; once it is back, sale #26 carries #25 along:
    // both are stored once and both are told.
    void waitingSaleCarriedByTheNextIsTold()
    {
        OpenWindow();
        QVERIFY(Sell(481)); // the prices are loaded
        FStation->Server().Stop();
        const auto serverBack = qScopeGuard([this] {
            if (!FStation->Server().IsRunning())
                FStation->Server().Restart();
        });
        QVERIFY(Sell(25));
        QVERIFY2(
            FailureShown(*FWindow).startsWith(u"Vente du billet #25 non enregistrée : Impossible de joindre "
                                              u"le serveur"_s),
            qPrintable(FailureShown(*FWindow)));
        QVERIFY(QFile::exists(WaitingFile()));
        FStation->Server().Restart();
        QVERIFY(Sell(26));
        QCOMPARE(Warning(),
                 u"Billet #26 vendu et entré ; la vente en attente du billet #25 est aussi enregistrée."_s);
        QCOMPARE(FailureShown(*FWindow), QString());
        QCOMPARE(Stored(25), 1);
        QCOMPARE(Stored(26), 1);
        QCOMPARE(Cohortdesk->PendingSales(), QList<int>());
        QVERIFY(!QFile::exists(WaitingFile()));
    }

    // Reset Connection with a sale waiting: the sale belongs to this club, so it goes first;
    // when it cannot, the volunteer chooses between the connection and the sale, and nothing
    // is left to be sent to the next club the station is bound to.
    void waitingSaleAtResetConnection_data()
    {
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<bool>("letGo");
        QTest::newRow("sent, then the connection reset") << true << false;
        QTest::newRow("server failing, connection kept") << false << false;
        QTest::newRow("server failing, sale let go") << false << true;
    }

    void waitingSaleAtResetConnection()
    {
        QFETCH(bool, serverUp);
        QFETCH(bool, letGo);
        OpenWindow();
        FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s,
                                        {TFault::TKind::ServerError, 0, serverUp ? 1 : -1});
        QVERIFY(Sell(455));
        FStation->Prompts().Clear();
        if (!serverUp)
            FStation->Prompts().QueueYesNo(letGo);
        Find<QAction>(u"mnuResetConnection"_s)->trigger();
        const bool reset = serverUp || letGo;
        QCOMPARE(QFile::exists(FStation->SettingsPath()), !reset);
        QCOMPARE(uMainServices::TerminationRequested(), reset);
        QCOMPARE(QFile::exists(WaitingFile()), !reset);
        QCOMPARE(Stored(455), serverUp ? 1 : 0);
        if (serverUp)
            return;
        const QStringList asked = FStation->Prompts().Texts(TPromptKind::Question);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().endsWith(u"Effacer la connexion quand même ? La vente sera perdue pour cette "
                                        u"station."_s),
                 qPrintable(asked.first()));
        if (!letGo)
            QVERIFY2(FailureShown(*FWindow).endsWith(u"La connexion n'est pas effacée."_s),
                     qPrintable(Warning()));
    }

    // Closing the window with sales waiting: they are sent first; when they cannot be, the
    // volunteer chooses between keeping the window open and letting them go, asked of one sale
    // or of several.
    void waitingSaleWhenTheWindowCloses_data()
    {
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<bool>("letGo"); // the answer to the question, when it is asked
        QTest::addColumn<int>("sales");
        QTest::newRow("sent before closing") << true << false << 1;
        QTest::newRow("server down, window kept open") << false << false << 1;
        QTest::newRow("server down, sale let go") << false << true << 1;
        QTest::newRow("server down, two sales let go") << false << true << 2;
    }

    void waitingSaleWhenTheWindowCloses()
    {
        QFETCH(bool, serverUp);
        QFETCH(bool, letGo);
        QFETCH(int, sales);
        OpenWindow();
        FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::ServerError, 0, sales});
        for (int i = 0; i < sales; ++i)
            QVERIFY(Sell(450 + i));
        FStation->Prompts().Clear();
        if (!serverUp) {
            FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::ServerError, 0, -1});
            FStation->Prompts().QueueYesNo(letGo);
        }
        QCOMPARE(FWindow->close(), serverUp || letGo);
        QCOMPARE(Stored(450), serverUp ? 1 : 0);
        // Let go, nothing of them is left for the next start.
        QCOMPARE(QFile::exists(WaitingFile()), !serverUp && !letGo);
        if (serverUp) {
            QCOMPARE(FStation->Prompts().Records().size(), 0);
            return;
        }
        const QStringList asked = FStation->Prompts().Texts(TPromptKind::Question);
        QCOMPARE(asked.size(), 1);
        const QString start = sales == 1
                                  ? u"La vente en attente du billet #450 n'a pas pu être confirmée"_s
                                  : u"Les ventes en attente des billets #450 et #451 n'ont pas pu être "
                                    u"confirmées"_s;
        const QString end = sales == 1
                                ? u"Fermer quand même ? La vente sera perdue pour cette station."_s
                                : u"Fermer quand même ? Les ventes seront perdues pour cette station."_s;
        QVERIFY2(asked.first().startsWith(start) && asked.first().endsWith(end), qPrintable(asked.first()));
        QCOMPARE(FWindow->isVisible(), !letGo);
    }
};

QTEST_MAIN(TestWicketeerSales)
#include "tst_WicketeerSales.moc"
