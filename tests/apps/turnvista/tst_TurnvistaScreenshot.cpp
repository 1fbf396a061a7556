// The statistics window with a few samples, as a picture for the README. On an X screen
// (Xvfb, the xcb platform) the picture is taken from the screen, elsewhere the window
// renders itself. It is written to BRENMOOR_SCREENSHOT, else into the build folder, and a
// few of its pixels are checked: the gold status and presence count, the ghost-white club
// name on the dark backdrop, and the sample list's light rows with their dark texts.
#include "TStatsStation.h"

#include "apps/turnvista/uMainTurnvista.h"
#include "tests/support/TWindowPicture.h"
#include "testserver/TDemoClub.h"

#include <QLabel>
#include <QListView>
#include <QTest>

using namespace Qt::StringLiterals;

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

            const QImage picture = TWindowPicture::Take(window);
            QVERIFY(!picture.isNull());
            const QString target = TWindowPicture::Target(u"turnvista.png"_s);
            QVERIFY2(picture.save(target), qPrintable(target));

            const auto gold = [](const QColor &c) {
                return c.red() > 200 && c.green() > 160 && c.blue() < 90;
            };
            const auto ghostWhite = TWindowPicture::GhostWhite;
            const auto dark = TWindowPicture::Dark;
            const auto light = [](const QColor &c) { return c.lightness() > 245; };
            const QList<TPixelCheck> checks{{u"lblStatus"_s, gold, 150},
                                            {u"lblNBPresence"_s, gold, 300},
                                            {u"lblClubName"_s, ghostWhite, 300},
                                            {u"lblClubName"_s, dark, 20000},
                                            {u"ListView_BilletsList"_s, light, 40000},
                                            {u"ListView_BilletsList"_s, dark, 150}};
            for (const TPixelCheck &check : checks) {
                const int matching = TWindowPicture::Matching(picture, window, check);
                QVERIFY2(matching >= check.AtLeast,
                         qPrintable(check.Control + u" "_s + QString::number(matching)));
            }
        }
        station.FreeProgramObjects();
    }
};

QTEST_MAIN(TestTurnvistaScreenshot)
#include "tst_TurnvistaScreenshot.moc"
