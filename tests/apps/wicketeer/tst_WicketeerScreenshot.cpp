// The door window after a successful scan, as a picture: under Xvfb (the xcb platform) the
// picture is taken from the screen, otherwise the window renders itself. The picture goes
// to the file named by BRENMOOR_SCREENSHOT, else into the build folder, and a few of its
// pixels are checked: the red number, the white band, the blue holder lines, the status.
#include "TDoorStation.h"

#include "apps/wicketeer/uMainWicketeer.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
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

} // namespace

class TestWicketeerScreenshot : public QObject
{
    Q_OBJECT

private slots:
    void doorWindowAfterAScan()
    {
        TDoorStation station;
        station.RemoveDataFolder();
        station.WriteSettings();
        station.CreateProgramObjects();
        {
            TMainForm window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            auto *field = window.findChild<QLineEdit *>(u"txtCodebar"_s);
            QTest::keyClicks(field, u"42"_s);
            QTest::keyClick(field, Qt::Key_Return);
            QCOMPARE(window.findChild<QLabel *>(u"lblWarning"_s)->text(), u"#42 validé"_s);
            QTest::qWait(200); // let the screen catch up with the last paint

            QImage picture;
            if (QGuiApplication::platformName() == u"xcb"_s)
                picture = window.screen()->grabWindow(window.winId()).toImage();
            else
                picture = window.grab().toImage();
            QVERIFY(!picture.isNull());
            picture = picture.convertToFormat(QImage::Format_RGB32);
            const QString target = qEnvironmentVariableIsSet("BRENMOOR_SCREENSHOT")
                                       ? qEnvironmentVariable("BRENMOOR_SCREENSHOT")
                                       : QStringLiteral(BRENMOOR_BINARY_DIR) + u"/wicketeer-scan.png"_s;
            QVERIFY2(picture.save(target), qPrintable(target));

            const auto area = [&window](const QString &aName) {
                auto *widget = window.findChild<QWidget *>(aName);
                return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
            };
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
        }
        station.FreeProgramObjects();
    }
};

QTEST_MAIN(TestWicketeerScreenshot)
#include "tst_WicketeerScreenshot.moc"
