// Sales at the door when the club server's answers go astray, and what the status line tells
// after them, driven against the local club server with the demo club: a sale whose send
// never reached the server is sent once more by itself; a sale left unknown is told so, can
// be finished from the sale dialog and is stored once; a sale waiting in the station is sent
// before a reload and before the window closes, or let go only by the volunteer's choice; a
// sale or reload that goes through replaces an earlier failure on the status line.
#include "TDoorWindowTests.h"

#include "apps/wicketeer/uMainWicketeer.h"
#include "apps/wicketeer/uSaleTicket.h"
#include "core/clubdata/uCohortdesk.h"
#include "core/settings/uINIOperation.h"
#include "platform/ini/TDeployment.h"
#include "platform/memtable/TMemTable.h"
#include "platform/ui/TScriptedPrompts.h"
#include "tests/support/FindControl.h"
#include "testserver/TDemoClub.h"
#include "testserver/TFaultInjector.h"
#include "testserver/TRequestLog.h"
#include "testserver/TTestServer.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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

    // Sells ticket aNo through the sale dialog, as a volunteer fills it: whether the dialog
    // took the sale.
    bool Sell(int aNo)
    {
        bool taken = false;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<TfrmSaleTicket *>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            QTest::keyClicks(FindControl<QLineEdit>(*dialog, u"txtNo"_s), QString::number(aNo));
            QTest::keyClicks(FindControl<QLineEdit>(*dialog, u"txtNom"_s), u"Jean D'Arc"_s);
            QTest::keyClicks(FindControl<QLineEdit>(*dialog, u"txtTelephone"_s), u"819-555-0100"_s);
            dialog->findChild<QComboBox *>(u"cboVendeur"_s)->setCurrentIndex(1);
            QTest::mouseClick(dialog->findChild<QPushButton *>(u"cmdOk"_s), Qt::LeftButton);
            taken = !dialog->isVisible();
            if (!taken)
                dialog->close();
        });
        QTest::mouseClick(Find<QPushButton>(u"cmdSaleTicket"_s), Qt::LeftButton);
        return taken;
    }

    // How many rows of ticket aNo the server holds, sold and entered at door 1.
    int Stored(int aNo) const
    {
        return FStation
            ->Scalar(u"SELECT COUNT(*) FROM Billets WHERE FundRaisingName = ? AND BilletNo = ? AND Vendu = 1 "
                     u"AND DoorID = 1"_s,
                     {TDemoClub::FundRaising, aNo})
            .toInt();
    }

    static QString Sold(int aNo) { return u"Billet #%1 vendu et entré"_s.arg(aNo); }

    // Where the station keeps the sales that wait.
    static QString WaitingFile() { return QDir(uINIOperation::DataFolder).filePath(u"VentesEnAttente.mtb"_s); }

private slots:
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
        QVERIFY2(FailureShown(*FWindow).startsWith(u"Vente du billet #459 : la réponse du serveur a été perdue, "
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

    // A sale waiting in the station goes before a reload, which would replace it: stored once,
    // shown in the reloaded tickets and told. When it still cannot be sent, the volunteer
    // chooses: no reload and the sale still waiting, or the reload and the sale let go.
    void waitingSaleGoesBeforeAReload_data()
    {
        QTest::addColumn<bool>("letGo");
        QTest::newRow("sale kept, no reload") << false;
        QTest::newRow("sale let go, reloaded") << true;
    }

    void waitingSaleGoesBeforeAReload()
    {
        QFETCH(bool, letGo);
        OpenWindow();
        FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::ServerError, 0, 2});
        QVERIFY(Sell(440));
        QVERIFY(QFile::exists(WaitingFile()));
        FStation->Prompts().Clear();
        FStation->Prompts().QueueYesNo(letGo);
        QTest::mouseClick(Find<QToolButton>(u"sbutRefresh"_s), Qt::LeftButton);
        const QStringList asked = FStation->Prompts().Texts(TPromptKind::Question);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().startsWith(u"La vente en attente du billet #440 n'a pas pu être confirmée par le "
                                          u"serveur : "_s) &&
                     asked.first().endsWith(u"Recharger quand même ? La vente sera perdue pour cette station."_s),
                 qPrintable(asked.first()));
        QCOMPARE(Stored(440), 0);
        if (letGo) {
            QCOMPARE(FailureShown(*FWindow), QString());
            QCOMPARE(Cohortdesk->PendingSales(), QList<int>());
            QVERIFY(!Tickets().Locate(u"BilletNo"_s, 440));
            QVERIFY(!QFile::exists(WaitingFile()));
            return;
        }
        QVERIFY2(FailureShown(*FWindow).startsWith(u"La vente en attente du billet #440 n'a pas pu être "
                                                   u"confirmée par le serveur : "_s),
                 qPrintable(FailureShown(*FWindow)));
        QVERIFY(FailureShown(*FWindow).endsWith(u"La liste des billets n'est pas rechargée, pour que rien ne soit "
                                                u"perdu."_s));
        QCOMPARE(Cohortdesk->PendingSales(), QList<int>{440});

        QTest::mouseClick(Find<QToolButton>(u"sbutRefresh"_s), Qt::LeftButton);
        QCOMPARE(FailureShown(*FWindow), QString());
        QCOMPARE(Warning(), u"La vente en attente du billet #440 est enregistrée."_s);
        QCOMPARE(Stored(440), 1);
        QCOMPARE(Cohortdesk->PendingSales(), QList<int>());
        QVERIFY(Tickets().Locate(u"BilletNo"_s, 440));
        QVERIFY(!Tickets().FieldByName(u"BilletID"_s)->IsNull());
        QVERIFY(!QFile::exists(WaitingFile()));
    }

    // Closing the window with a sale waiting: it is sent first; when it cannot be, the
    // volunteer chooses between keeping the window open and letting the sale go.
    void waitingSaleWhenTheWindowCloses_data()
    {
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<bool>("letGo"); // the answer to the question, when it is asked
        QTest::newRow("sent before closing") << true << false;
        QTest::newRow("server down, window kept open") << false << false;
        QTest::newRow("server down, sale let go") << false << true;
    }

    void waitingSaleWhenTheWindowCloses()
    {
        QFETCH(bool, serverUp);
        QFETCH(bool, letGo);
        OpenWindow();
        FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::ServerError, 0, 1});
        QVERIFY(Sell(450));
        FStation->Prompts().Clear();
        if (!serverUp) {
            FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, {TFault::TKind::ServerError, 0, -1});
            FStation->Prompts().QueueYesNo(letGo);
        }
        QCOMPARE(FWindow->close(), serverUp || letGo);
        QCOMPARE(Stored(450), serverUp ? 1 : 0);
        if (serverUp) {
            QCOMPARE(FStation->Prompts().Records().size(), 0);
            return;
        }
        const QStringList asked = FStation->Prompts().Texts(TPromptKind::Question);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(
            asked.first().startsWith(u"La vente en attente du billet #450 n'a pas pu être confirmée"_s) &&
                asked.first().endsWith(u"Fermer quand même ? La vente sera perdue pour cette station."_s),
            qPrintable(asked.first()));
        QCOMPARE(FWindow->isVisible(), !letGo);
    }
};

QTEST_MAIN(TestWicketeerSales)
#include "tst_WicketeerSales.moc"
