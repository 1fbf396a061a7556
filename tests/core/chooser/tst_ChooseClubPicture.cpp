// The club chooser as a picture: the first start of the door program shows it over the
// whole screen. Under Xvfb (the xcb platform) the picture is taken from the screen with the
// fonts the system has, otherwise the window renders itself; at its design size and at the
// screen's every caption must fit its control.
#include "TChooserStation.h"

#include "core/startup/uChooseClubDesktop.h"
#include "tests/support/TWindowPicture.h"

#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;

class TestChooseClubPicture : public QObject
{
    Q_OBJECT

private slots:
    void captionsFit_data()
    {
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("design size") << false;
        QTest::newRow("whole screen") << true;
    }

    void captionsFit()
    {
        QFETCH(bool, fullScreen);
        TChooserStation station(u"Wicketeer"_s);
        station.Reset();
        TfrmChooseClub chooser;
        if (fullScreen)
            chooser.setGeometry(chooser.screen()->availableGeometry());
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        TChooserStation::ListDemoClubs(chooser);
        QTest::qWait(200); // let the screen catch up with the last paint

        if (fullScreen) {
            const QImage picture = TWindowPicture::Take(chooser);
            QVERIFY(!picture.isNull());
            if (!picture.save(TWindowPicture::Target(u"choose-club.png"_s)))
                qWarning("cannot write the picture");
        }
        const QStringList cut = TWindowPicture::CutCaptions(chooser);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }
};

QTEST_MAIN(TestChooseClubPicture)
#include "tst_ChooseClubPicture.moc"
