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

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Pixels of aRect (window coordinates) that pass aTest.
int CountPixels(const QImage &aImage, const QRect &aRect, const std::function<bool(QColor)> &aTest)
{
    int count = 0;
    const QRect inside = aRect & aImage.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (aTest(aImage.pixelColor(x, y)))
                ++count;
        }
    }
    return count;
}

// The window as the user sees it, saved to the file named by aVariable or to aDefaultName
// in the build folder.
QImage Capture(QWidget &aWindow, const char *aVariable, const QString &aDefaultName)
{
    QTest::qWait(200); // let the screen catch up with the last paint
    QImage picture;
    if (QGuiApplication::platformName() == u"xcb"_s)
        picture = aWindow.screen()->grabWindow(aWindow.winId()).toImage();
    else
        picture = aWindow.grab().toImage();
    if (picture.isNull())
        return picture;
    picture = picture.convertToFormat(QImage::Format_RGB32);
    const QString target = qEnvironmentVariableIsSet(aVariable)
                               ? qEnvironmentVariable(aVariable)
                               : QStringLiteral(BRENMOOR_BINARY_DIR) + u"/"_s + aDefaultName;
    if (!picture.save(target))
        qWarning("cannot write %s", qPrintable(target));
    return picture;
}

QRect Area(QWidget &aWindow, const QString &aName)
{
    auto *widget = aWindow.findChild<QWidget *>(aName);
    return QRect(widget->mapTo(&aWindow, QPoint(0, 0)), widget->size());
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
            const QImage picture = Capture(window, "BRENMOOR_SCREENSHOT", u"wicketeer-scan.png"_s);
            QVERIFY(!picture.isNull());
            const auto area = [&window](const QString &aName) { return Area(window, aName); };
            const auto red = [](QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
            const auto blue = [](QColor c) { return c.blue() > 200 && c.red() < 80 && c.green() < 80; };
            const auto white = [](QColor c) { return c.red() > 245 && c.green() > 245 && c.blue() > 245; };
            const auto dark = [](QColor c) { return c.lightness() < 100; };
            QVERIFY(CountPixels(picture, area(u"lblTicketNumber1"_s), red) > 300);
            QVERIFY(CountPixels(picture, area(u"lblTicketName"_s), blue) > 100);
            QVERIFY(CountPixels(picture, area(u"lblTicketVendeur"_s), blue) > 100);
            const QRect band = area(u"Rectangle1"_s);
            QVERIFY(CountPixels(picture, band, white) > band.width() * band.height() / 2);
            QVERIFY(CountPixels(picture, area(u"lblWarning"_s), dark) > 50);
        });
    }

    void manualModeWithAFilter()
    {
        RunWithDoorWindow([](TMainForm &window) {
            QTest::mouseClick(window.findChild<QWidget *>(u"cmdManuel"_s), Qt::LeftButton);
            // Paul's tickets: 275, 287 and 299 are entered already and drawn grey.
            QTest::keyClicks(window.findChild<QLineEdit *>(u"txtNomComplet"_s), u"Paul"_s);
            QCOMPARE(Cohortdesk->FDMemTableBillets->Filter(), u"lower(AcheteurNomComplet) = 'paul*'"_s);
            QCOMPARE(Cohortdesk->FDMemTableBillets->RecordCount(), 23);
            auto *grid = window.findChild<QTableView *>(u"grdBillet"_s);
            grid->selectRow(1);

            const QImage picture = Capture(window, "BRENMOOR_SCREENSHOT_MANUAL", u"wicketeer-manual.png"_s);
            QVERIFY(!picture.isNull());
            const QRect rows(grid->viewport()->mapTo(&window, QPoint(0, 0)), grid->viewport()->size());
            const auto grey = [](QColor c) {
                return qAbs(c.red() - 0xD3) < 6 && qAbs(c.green() - 0xD3) < 6 && qAbs(c.blue() - 0xD3) < 6;
            };
            const auto white = [](QColor c) { return c.red() > 245 && c.green() > 245 && c.blue() > 245; };
            const auto dark = [](QColor c) { return c.lightness() < 100; };
            // Three grey rows across the visible columns, the others white, text in both.
            QVERIFY(CountPixels(picture, rows, grey) > 3 * 15 * 900);
            QVERIFY(CountPixels(picture, rows, white) > 10 * 15 * 900);
            QVERIFY(CountPixels(picture, rows, dark) > 1000);
            QVERIFY(CountPixels(picture, Area(window, u"txtNomComplet"_s), dark) > 20);
        });
    }
};

QTEST_MAIN(TestWicketeerScreenshot)
#include "tst_WicketeerScreenshot.moc"
