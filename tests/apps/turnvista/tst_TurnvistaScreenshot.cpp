// The statistics window with a few samples, as a picture for the README. On an X screen
// (Xvfb, the xcb platform) the picture is taken from the screen, elsewhere the window
// renders itself. It is written to BRENMOOR_SCREENSHOT, else into the build folder, and a
// few of its pixels are checked: the gold status and presence count, the ghost-white club
// name on the dark backdrop, and the sample list's light rows with their dark texts.
#include "TStatsStation.h"

#include "apps/turnvista/uMainTurnvista.h"
#include "testserver/TDemoClub.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct TPixelCheck
{
    QString Control;
    std::function<bool(const QColor &)> Passes;
    int AtLeast = 1;
};

// How many pixels of the control's area pass the check.
int Matching(const QImage &aPicture, const QWidget &aWindow, const TPixelCheck &aCheck)
{
    const auto *control = aWindow.findChild<QWidget *>(aCheck.Control);
    if (control == nullptr)
        return -1;
    const QRect area = QRect(control->mapTo(&aWindow, QPoint(0, 0)), control->size()) & aPicture.rect();
    int matching = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            matching += aCheck.Passes(aPicture.pixelColor(x, y)) ? 1 : 0;
    return matching;
}

} // namespace

class TestTurnvistaScreenshot : public QObject
{
    Q_OBJECT

private slots:
    void windowWithAFewSamples()
    {
        TStatsStation station;
        station.WriteSettings(TDemoClub::FundRaising);
        station.CreateProgramObjects();
        station.Admit(TDemoClub::FundRaising, 0);
        {
            QTime now(16, 55);
            TfrmTurnvista window;
            window.SetClock([&now] { return now; });
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // Samples every ten minutes from 17:00, the hall filling up.
            const QList<int> admitted{12, 41, 77, 98, 112};
            for (int sample = 0; sample < admitted.size(); ++sample) {
                station.Admit(TDemoClub::FundRaising, admitted.at(sample));
                now = QTime(17, 10 * sample, 4);
                if (sample == 0)
                    window.tmrControlTimer();
                else
                    window.tmrSnapshotTimer();
            }
            QCOMPARE(window.findChild<QListView *>(u"ListView_BilletsList"_s)->model()->rowCount(), 5);
            QCOMPARE(window.findChild<QLabel *>(u"lblNBPresence"_s)->text(), u"112"_s);
            QTest::qWait(200); // the screen shows the last paint

            const bool onScreen = QGuiApplication::platformName() == u"xcb"_s;
            QImage picture = (onScreen ? window.screen()->grabWindow(window.winId()) : window.grab())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
            QVERIFY(!picture.isNull());
            const QString target = qEnvironmentVariableIsSet("BRENMOOR_SCREENSHOT")
                                       ? qEnvironmentVariable("BRENMOOR_SCREENSHOT")
                                       : QStringLiteral(BRENMOOR_BINARY_DIR) + u"/turnvista.png"_s;
            QVERIFY2(picture.save(target), qPrintable(target));

            const auto gold = [](const QColor &c) {
                return c.red() > 200 && c.green() > 160 && c.blue() < 90;
            };
            const auto ghostWhite = [](const QColor &c) {
                return c.red() > 235 && c.green() > 235 && c.blue() > 245;
            };
            const auto dark = [](const QColor &c) { return c.lightness() < 90; };
            const auto light = [](const QColor &c) { return c.lightness() > 245; };
            const QList<TPixelCheck> checks{{u"lblStatus"_s, gold, 150},
                                            {u"lblNBPresence"_s, gold, 300},
                                            {u"lblClubName"_s, ghostWhite, 300},
                                            {u"lblClubName"_s, dark, 20000},
                                            {u"ListView_BilletsList"_s, light, 40000},
                                            {u"ListView_BilletsList"_s, dark, 150}};
            for (const TPixelCheck &check : checks)
                QVERIFY2(
                    Matching(picture, window, check) >= check.AtLeast,
                    qPrintable(check.Control + u" "_s + QString::number(Matching(picture, window, check))));
        }
        station.FreeProgramObjects();
    }
};

QTEST_MAIN(TestTurnvistaScreenshot)
#include "tst_TurnvistaScreenshot.moc"
