// The door window on a laptop's screen of 1366 x 768, smaller than the window's design: its
// first size fits the screen's available area with the design's proportions, its title bar
// stays on the screen, and every control is whole on the picture of the screen, after a
// scan refused in red and in manual mode with the grid's scroll bar, where every column of
// the grid shows whole with no scroll bar across. Offscreen with the other tests, and, where
// Xvfb and the window manager are installed, on an X screen under that window manager (the
// picture goes to BRENMOOR_SCREENSHOT, else into the build folder).
#include "TDoorWindowTests.h"

#include "apps/wicketeer/uMainWicketeer.h"
#include "apps/wicketeer/uSaleTicket.h"
#include "tests/support/TModalDialog.h"
#include "tests/support/TWindowFrame.h"
#include "tests/support/TWindowPicture.h"
#include "testserver/TFaultInjector.h"
#include "testserver/TTestServer.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

class TestWicketeerLaptop : public TDoorWindowTests
{
    Q_OBJECT

private:
    // The window as placed once its window manager has framed it.
    void OpenWindow()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1366, 768));
        FWindow = std::make_unique<TMainForm>();
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
        if (qEnvironmentVariableIsSet("BRENMOOR_WINDOW_MANAGER")) {
            const QString missing = TWindowFrame(*FWindow).WaitFramed();
            QVERIFY2(missing.isEmpty(), qPrintable(missing));
        }
        QTest::qWait(300); // a second placement, and the screen's last paint
    }

    // What must hold wherever the window is: on the screen, whole, at the design's proportions.
    void CheckFitsTheScreen()
    {
        const QRect available = FWindow->screen()->availableGeometry();
        QVERIFY2(available.contains(FWindow->geometry()), qPrintable(u"%1,%2 %3x%4"_s.arg(FWindow->x())
                                                                         .arg(FWindow->y())
                                                                         .arg(FWindow->width())
                                                                         .arg(FWindow->height())));
        QVERIFY(TWindowPicture::TitleBarOnScreen(*FWindow));
        QVERIFY2(qAbs(qreal(FWindow->width()) / FWindow->height() - 1280.0 / 799) < 0.01,
                 qPrintable(u"%1x%2"_s.arg(FWindow->width()).arg(FWindow->height())));
        QStringList cut = TWindowPicture::NotWhole(*FWindow);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
        cut = TWindowPicture::CutCaptions(*FWindow) + TWindowPicture::CutColumns(*FWindow);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    // The screen as the volunteer sees it, in the window's coordinates.
    QImage ScreenPicture() const
    {
        const QImage screen =
            FWindow->screen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint origin = FWindow->mapToGlobal(QPoint(0, 0)) - FWindow->screen()->geometry().topLeft();
        return screen.copy(QRect(origin, FWindow->size()));
    }

private slots:
    // A scan, then a code that is no ticket number: the refusal in red on the status line.
    void scansOnALaptopScreen()
    {
        OpenWindow();
        CheckFitsTheScreen();
        auto *field = FWindow->findChild<QLineEdit *>(u"txtCodebar"_s);
        QTest::keyClicks(field, u"42"_s);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(FWindow->findChild<QLabel *>(u"lblWarning"_s)->text(), u"#42 validé"_s);
        QTest::keyClicks(field, u"1234567890123"_s);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(FWindow->findChild<QLabel *>(u"lblWarning"_s)->text(),
                 u"« 1234567890123 » n'est pas un numéro de billet valide."_s);
        QTest::qWait(200);
        CheckFitsTheScreen();

        const bool onScreen = QGuiApplication::platformName() == u"xcb"_s;
        const QImage picture = onScreen ? ScreenPicture() : TWindowPicture::Take(*FWindow);
        const QString target = TWindowPicture::Target(u"wicketeer-laptop.png"_s);
        QVERIFY2(picture.save(target), qPrintable(target));
        // The maker's mark in the bottom right corner and the version at the bottom left are
        // drawn, and the refusal in red.
        const auto logoBlue = [](const QColor &c) {
            return qAbs(c.red() - 0x1f) < 40 && qAbs(c.green() - 0x4e) < 40 && qAbs(c.blue() - 0x8c) < 40;
        };
        const auto dark = [](const QColor &c) { return c.lightness() < 100; };
        const auto red = [](const QColor &c) { return c.red() > 180 && c.green() < 80 && c.blue() < 80; };
        const QList<TPixelCheck> checks{{u"imgCieLOGO"_s, logoBlue, 600},
                                        {u"lblVersion"_s, dark, 10},
                                        {u"lblWarning"_s, red, 300},
                                        {u"lblTicketNumber1"_s, red, 300}};
        const QStringList failing = TWindowPicture::Failing(picture, *FWindow, checks);
        QVERIFY2(failing.isEmpty(), qPrintable(failing.join(u'\n')));
    }

    // The sale dialog: a fixed border with its system menu and close box only, kept above the
    // other windows, its caption whole on its title bar.
    void saleDialogOnALaptopScreen()
    {
        OpenWindow();
        QStringList faults;
        QStringList above;
        const bool opened = TModalDialog::Run(
            [&] { QTest::mouseClick(FWindow->findChild<QWidget *>(u"cmdSaleTicket"_s), Qt::LeftButton); },
            [&](QDialog &dialog) {
                if (qobject_cast<TfrmSaleTicket *>(&dialog) == nullptr) {
                    faults.append(u"another dialog opened: "_s + dialog.windowTitle());
                    return;
                }
                const TWindowFrame frame(dialog);
                faults = frame.CheckFixedDialog(QStringLiteral(BRENMOOR_BINARY_DIR) +
                                                u"/wicketeer-sale-title.png"_s);
                if (!dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint))
                    faults.append(u"not kept above the other windows"_s);
                above = frame.Atoms("_NET_WM_STATE");
            });
        QVERIFY2(opened, "the dialog did not open");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        if (qEnvironmentVariableIsSet("BRENMOOR_WINDOW_MANAGER"))
            QVERIFY2(above.contains(u"_NET_WM_STATE_ABOVE"_s), qPrintable(above.join(u' ')));
    }

    // The status line tells long texts whole: the reload held back by three waiting sales,
    // behind a gateway that names the server, the tickets first; then the news of the sales
    // stored with the next one.
    void waitingSalesToldWholeOnALaptopScreen_data()
    {
        QTest::addColumn<int>("waiting");
        QTest::newRow("three held back") << 3;
        QTest::newRow("two stored with the next") << 2;
    }

    void waitingSalesToldWholeOnALaptopScreen()
    {
        QFETCH(int, waiting);
        OpenWindow();
        TFault gateway{TFault::TKind::Refuse, 0, -1};
        gateway.Status = 503;
        FStation->Server().Faults().Set(u"ApplyFDDatasetDelta"_s, gateway);
        for (int i = 0; i < waiting; ++i)
            QVERIFY(Sell(351 + i));
        auto *warning = FWindow->findChild<QLabel *>(u"lblWarning"_s);
        QString picture;
        if (waiting == 3) {
            QTest::mouseClick(FWindow->findChild<QWidget *>(u"sbutRefresh"_s), Qt::LeftButton);
            QVERIFY2(warning->text().startsWith(
                         u"Les ventes en attente des billets #351, #352 et #353 n'ont pas "_s),
                     qPrintable(warning->text()));
            QVERIFY2(warning->text().contains(u"passerelle (statut HTTP 503)"_s),
                     qPrintable(warning->text()));
            picture = u"wicketeer-laptop-held-back.png"_s;
        } else {
            FStation->Server().Faults().ClearAll();
            QVERIFY(Sell(360));
            QCOMPARE(warning->text(),
                     u"Billet #360 vendu et entré ; les 2 ventes en attente des billets #351 et "_s
                     u"#352 sont aussi enregistrées."_s);
            picture = u"wicketeer-laptop-sales-stored.png"_s;
        }
        QTest::qWait(200);
        CheckFitsTheScreen();
        const bool onScreen = QGuiApplication::platformName() == u"xcb"_s;
        const QImage shown = onScreen ? ScreenPicture() : TWindowPicture::Take(*FWindow);
        const QString target = QStringLiteral(BRENMOOR_BINARY_DIR) + u"/"_s + picture;
        QVERIFY2(shown.save(target), qPrintable(target));
    }

    void manualModeOnALaptopScreen()
    {
        OpenWindow();
        QTest::mouseClick(FWindow->findChild<QWidget *>(u"cmdManuel"_s), Qt::LeftButton);
        auto *grid = FWindow->findChild<QTableView *>(u"grdBillet"_s);
        QTRY_VERIFY(grid->verticalScrollBar()->isVisible());
        CheckFitsTheScreen();
        // The last rows come into view with the scroll bar.
        grid->scrollToBottom();
        const QModelIndex last =
            grid->model()->index(grid->model()->rowCount() - 1, grid->horizontalHeader()->logicalIndex(0));
        QTRY_VERIFY(grid->viewport()->rect().contains(grid->visualRect(last)));
    }
};

QTEST_MAIN(TestWicketeerLaptop)
#include "tst_WicketeerLaptop.moc"
