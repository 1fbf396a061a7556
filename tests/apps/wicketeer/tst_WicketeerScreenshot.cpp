// The door window as pictures: after a successful scan, and in manual mode with a name
// filter. Under Xvfb (the xcb platform) a picture is taken from the screen, otherwise the
// window renders itself. The scan goes to the file named by BRENMOOR_SCREENSHOT, manual
// mode to BRENMOOR_SCREENSHOT_MANUAL, else both into the build folder, and a few of their
// pixels are checked: the red number, the white band, the blue holder lines, the status;
// the grid's grey rows of entered tickets and its white ones.
#include "TDoorStation.h"

#include "apps/wicketeer/uMainWicketeer.h"
#include "core/clubdata/uCohortdesk.h"
#include "platform/memtable/TMemTable.h"
#include "tests/support/TWindowPicture.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The window as the user sees it, saved to aTarget; a picture that cannot be written is
// reported, not failed.
QImage Capture(QWidget &aWindow, const QString &aTarget)
{
    QTest::qWait(200); // let the screen catch up with the last paint
    const QImage picture = TWindowPicture::Take(aWindow);
    if (!picture.isNull() && !picture.save(aTarget))
        qWarning("cannot write %s", qPrintable(aTarget));
    return picture;
}

// Where the manual mode's picture goes: BRENMOOR_SCREENSHOT_MANUAL, else the build folder.
QString ManualTarget()
{
    return qEnvironmentVariableIsSet("BRENMOOR_SCREENSHOT_MANUAL")
               ? qEnvironmentVariable("BRENMOOR_SCREENSHOT_MANUAL")
               : QStringLiteral(BRENMOOR_BINARY_DIR) + u"/wicketeer-manual.png"_s;
}

// How many pixels of a control of the picture pass aPasses.
int Pixels(const QImage &aPicture, const QWidget &aWindow, const QString &aControl,
           const std::function<bool(const QColor &)> &aPasses)
{
    return TWindowPicture::Matching(aPicture, aWindow, {aControl, aPasses});
}

} // namespace

class TestWicketeerScreenshot : public QObject
{
    Q_OBJECT

private:
    // A door station bound to the demo club and its window shown, for aSteps.
    static void RunWithDoorWindow(const std::function<void(TMainForm &)> &aSteps)
    {
        TDoorStation station;
        station.RemoveDataFolder();
        station.WriteSettings();
        station.CreateProgramObjects();
        {
            TMainForm window;
            window.show();
            if (!QTest::qWaitForWindowExposed(&window))
                QFAIL("the door window was not shown");
            else
                aSteps(window);
        }
        station.FreeProgramObjects();
    }

private slots:
    void doorWindowAfterAScan()
    {
        RunWithDoorWindow([](TMainForm &window) {
            auto *field = window.findChild<QLineEdit *>(u"txtCodebar"_s);
            QTest::keyClicks(field, u"42"_s);
            QTest::keyClick(field, Qt::Key_Return);
            QCOMPARE(window.findChild<QLabel *>(u"lblWarning"_s)->text(), u"#42 validé"_s);
            const QImage picture = Capture(window, TWindowPicture::Target(u"wicketeer-scan.png"_s));
            QVERIFY(!picture.isNull());
            const auto red = [](const QColor &c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
            const auto blue = [](const QColor &c) {
                return c.blue() > 200 && c.red() < 80 && c.green() < 80;
            };
            const auto white = [](const QColor &c) {
                return c.red() > 245 && c.green() > 245 && c.blue() > 245;
            };
            const auto dark = [](const QColor &c) { return c.lightness() < 100; };
            QVERIFY(Pixels(picture, window, u"lblTicketNumber1"_s, red) > 300);
            QVERIFY(Pixels(picture, window, u"lblTicketName"_s, blue) > 100);
            QVERIFY(Pixels(picture, window, u"lblTicketVendeur"_s, blue) > 100);
            const QSize band = window.findChild<QWidget *>(u"Rectangle1"_s)->size();
            QVERIFY(Pixels(picture, window, u"Rectangle1"_s, white) > band.width() * band.height() / 2);
            QVERIFY(Pixels(picture, window, u"lblWarning"_s, dark) > 50);
            QStringList cut = TWindowPicture::CutCaptions(window);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
            // The window scales with its size, the holder lines with it.
            for (const QSize size : {QSize(1024, 640), QSize(1920, 1080), QSize(1280, 1024)}) {
                window.resize(size);
                QTest::qWait(50);
                cut = TWindowPicture::CutCaptions(window);
                QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
            }
        });
    }

    void manualModeWithAFilter()
    {
        RunWithDoorWindow([](TMainForm &window) {
            QTest::mouseClick(window.findChild<QWidget *>(u"cmdManuel"_s), Qt::LeftButton);
            // Every sold ticket listed, with the scroll bar down the side: every column whole.
            QStringList cut = TWindowPicture::CutColumns(window);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
            // Paul's tickets: 275, 287 and 299 are entered already and drawn grey.
            QTest::keyClicks(window.findChild<QLineEdit *>(u"txtNomComplet"_s), u"Paul"_s);
            QCOMPARE(Cohortdesk->FDMemTableBillets->Filter(), u"lower(AcheteurNomComplet) = 'paul*'"_s);
            QCOMPARE(Cohortdesk->FDMemTableBillets->RecordCount(), 23);
            auto *grid = window.findChild<QTableView *>(u"grdBillet"_s);
            grid->selectRow(1);

            const QImage picture = Capture(window, ManualTarget());
            QVERIFY(!picture.isNull());
            // The grid's own part of the picture, for the rows of its viewport.
            const QImage gridPicture = picture.copy(QRect(grid->mapTo(&window, QPoint(0, 0)), grid->size()));
            const QString rows = grid->viewport()->objectName();
            const auto grey = [](const QColor &c) {
                return qAbs(c.red() - 0xD3) < 6 && qAbs(c.green() - 0xD3) < 6 && qAbs(c.blue() - 0xD3) < 6;
            };
            const auto white = [](const QColor &c) {
                return c.red() > 245 && c.green() > 245 && c.blue() > 245;
            };
            const auto dark = [](const QColor &c) { return c.lightness() < 100; };
            // Three grey rows across the visible columns, the others white, text in both.
            QVERIFY(Pixels(gridPicture, *grid, rows, grey) > 3 * 15 * 900);
            QVERIFY(Pixels(gridPicture, *grid, rows, white) > 10 * 15 * 900);
            QVERIFY(Pixels(gridPicture, *grid, rows, dark) > 1000);
            QVERIFY(Pixels(picture, window, u"txtNomComplet"_s, dark) > 20);
            cut = TWindowPicture::CutCaptions(window) + TWindowPicture::CutColumns(window);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
        });
    }
};

QTEST_MAIN(TestWicketeerScreenshot)
#include "tst_WicketeerScreenshot.moc"
