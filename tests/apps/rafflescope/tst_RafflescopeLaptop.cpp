// The draw window on a laptop's screen of 1366 x 768, smaller than the window's design: its
// first size fits the screen's available area with the design's proportions, its title bar
// stays on the screen, and every control is whole on the picture of the screen, the version
// line at the bottom too. Offscreen with the other tests, and, where Xvfb and the window
// manager are installed, on an X screen under that window manager (the picture goes to
// BRENMOOR_SCREENSHOT, else into the build folder).
#include "TDrawStation.h"

#include "apps/rafflescope/uAlmostRandomSettings.h"
#include "apps/rafflescope/uMainRafflescope.h"
#include "platform/ui/TNoticeBox.h"
#include "tests/support/TModalDialog.h"
#include "tests/support/TQtDialogs.h"
#include "tests/support/TWindowFrame.h"
#include "tests/support/TWindowPicture.h"

#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

class TestRafflescopeLaptop : public QObject
{
    Q_OBJECT

    // The draw window of a station bound to the demo club, shown and framed by its window
    // manager where there is one, for aSteps.
    static void WithWindow(const std::function<void(TfrmTirage &)> &aSteps)
    {
        TDrawStation station;
        station.StartTest();
        {
            TfrmTirage window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            if (qEnvironmentVariableIsSet("BRENMOOR_WINDOW_MANAGER")) {
                const QString missing = TWindowFrame(window).WaitFramed();
                QVERIFY2(missing.isEmpty(), qPrintable(missing));
            }
            aSteps(window);
        }
        station.FreeProgramObjects();
    }

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1366, 768)); }

    void winnerOnALaptopScreen()
    {
        WithWindow([](TfrmTirage &window) {
            auto *codeBar = window.findChild<QLineEdit *>(u"txtCodeBar"_s);
            QTest::qWait(300); // a second placement
            // A number that is not sold: the refusal's notice shows its whole text inside its
            // frame, and goes with the next number.
            {
                const TQtDialogs dialogs;
                QTest::keyClicks(codeBar, u"999"_s);
                QTest::keyClick(codeBar, Qt::Key_Return);
                QVERIFY(TNoticeBox::Shown(window) != nullptr);
                QTest::qWait(200); // the screen's last paint
                const QString target =
                    QStringLiteral(BRENMOOR_BINARY_DIR) + u"/rafflescope-laptop-refusal.png"_s;
                QVERIFY2(TWindowPicture::Take(window).save(target), qPrintable(target));
                QStringList cut = TWindowPicture::NotWhole(window) + TWindowPicture::CutCaptions(window);
                QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
                QTest::keyClicks(codeBar, u"287"_s);
                QTest::keyClick(codeBar, Qt::Key_Return);
                QVERIFY(TNoticeBox::Shown(window) == nullptr);
            }
            QCOMPARE(window.findChild<QLabel *>(u"lblTicketNumber1"_s)->text(), u"0287"_s);
            QTest::qWait(300); // the screen's last paint

            const QRect available = window.screen()->availableGeometry();
            QVERIFY(available.contains(window.geometry()));
            QVERIFY(TWindowPicture::TitleBarOnScreen(window));
            QVERIFY2(qAbs(qreal(window.width()) / window.height() - 1135.0 / 760) < 0.01,
                     qPrintable(u"%1x%2"_s.arg(window.width()).arg(window.height())));
            QStringList cut = TWindowPicture::NotWhole(window);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
            cut = TWindowPicture::CutCaptions(window);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));

            QImage picture = TWindowPicture::Take(window);
            if (QGuiApplication::platformName() == u"xcb"_s) {
                // The screen as the operator sees it, in the window's coordinates.
                const QImage screen =
                    window.screen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
                picture = screen.copy(QRect(
                    window.mapToGlobal(QPoint(0, 0)) - window.screen()->geometry().topLeft(), window.size()));
            }
            const QString target = TWindowPicture::Target(u"rafflescope-laptop.png"_s);
            QVERIFY2(picture.save(target), qPrintable(target));
            const auto green = [](const QColor &c) {
                return c.red() < 40 && c.green() > 215 && c.blue() < 40;
            };
            const QList<TPixelCheck> checks{{u"Rectangle1_Presence"_s, green, 5000},
                                            {u"lblVersion"_s, TWindowPicture::GhostWhite, 10},
                                            {u"lblClubName"_s, TWindowPicture::GhostWhite, 400}};
            const QStringList failing = TWindowPicture::Failing(picture, window, checks);
            QVERIFY2(failing.isEmpty(), qPrintable(failing.join(u'\n')));
        });
    }

    // The restriction dialog: a tool window's border, a fixed size, and its caption whole on
    // its title bar.
    void restrictionDialogOnALaptopScreen()
    {
        WithWindow([](TfrmTirage &window) {
            QStringList faults;
            QStringList types;
            const bool opened = TModalDialog::Run(
                [&] { window.findChild<QAction *>(u"mnuAlmostRandomSettings"_s)->trigger(); },
                [&](QDialog &dialog) {
                    if (qobject_cast<TfrmAlmostRandomDraw *>(&dialog) == nullptr) {
                        faults.append(u"another dialog opened: "_s + dialog.windowTitle());
                        return;
                    }
                    const TWindowFrame frame(dialog);
                    faults = frame.CheckFixedDialog(QStringLiteral(BRENMOOR_BINARY_DIR) +
                                                    u"/rafflescope-restrictions-title.png"_s);
                    if (!dialog.windowFlags().testFlag(Qt::Tool))
                        faults.append(u"not a tool window"_s);
                    types = frame.Atoms("_NET_WM_WINDOW_TYPE");
                });
            QVERIFY2(opened, "the dialog did not open");
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
            if (TWindowFrame::OnXScreen())
                QCOMPARE(types.value(0), u"_NET_WM_WINDOW_TYPE_UTILITY"_s);
        });
    }
};

QTEST_MAIN(TestRafflescopeLaptop)
#include "tst_RafflescopeLaptop.moc"
