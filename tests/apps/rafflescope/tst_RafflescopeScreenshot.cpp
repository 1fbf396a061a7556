// The draw window with a winner shown, as a picture for the README. On an X screen (Xvfb,
// the xcb platform) the picture is taken from the screen, elsewhere the window renders
// itself. It is written to BRENMOOR_SCREENSHOT, else into the build folder, and a few of
// its pixels are checked: the green presence bar, the red ticket number and blue holder on
// the white winner panel, the yellow prize line, the ghost-white club name on the dark
// stage and the club's logo.
#include "TDrawStation.h"

#include "apps/rafflescope/uMainRafflescope.h"
#include "tests/support/TWindowPicture.h"
#include "testserver/TDemoClub.h"

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The club's emblem: a teal disc with a white ring, as a PNG.
QByteArray Emblem()
{
    QImage emblem(161, 161, QImage::Format_ARGB32);
    emblem.fill(Qt::transparent);
    QPainter painter(&emblem);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x00, 0x80, 0x80));
    painter.drawEllipse(QRectF(4, 4, 153, 153));
    painter.setPen(QPen(Qt::white, 8));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(30, 30, 101, 101));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    emblem.save(&buffer, "PNG");
    return png;
}

} // namespace

class TestRafflescopeScreenshot : public QObject
{
    Q_OBJECT

private slots:
    void windowWithAWinner()
    {
        TDrawStation station;
        station.Exec(u"UPDATE ClubInfos SET ClubLogo = ?"_s, {Emblem()});
        station.Exec(u"UPDATE FundraisingList SET Notes = ? WHERE FundRaisingName = ?"_s,
                     {u"Édition 2025"_s, TDemoClub::FundRaising});
        station.Exec(u"UPDATE DrawLotsPrizes SET Notes = ? WHERE PrizeNo = 2"_s, {u"Produits régionaux"_s});
        station.WriteSettings(TDemoClub::FundRaising);
        station.CreateProgramObjects();
        {
            TfrmTirage window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            auto *codeBar = window.findChild<QLineEdit *>(u"txtCodeBar"_s);
            QTest::keyClick(codeBar, Qt::Key_Right);
            QTest::keyClicks(codeBar, u"287"_s);
            QTest::keyClick(codeBar, Qt::Key_Return);
            QCOMPARE(window.findChild<QLabel *>(u"lblTicketNumber1"_s)->text(), u"0287"_s);
            QVERIFY(window.PendingWinners());
            QTest::qWait(200); // the screen shows the last paint

            const QImage picture = TWindowPicture::Take(window);
            QVERIFY(!picture.isNull());
            const QString target = TWindowPicture::Target(u"rafflescope.png"_s);
            QVERIFY2(picture.save(target), qPrintable(target));

            const auto green = [](const QColor &c) {
                return c.red() < 40 && c.green() > 215 && c.blue() < 40;
            };
            const auto red = [](const QColor &c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
            const auto blue = [](const QColor &c) {
                return c.red() < 80 && c.green() < 80 && c.blue() > 180;
            };
            const auto yellow = [](const QColor &c) {
                return c.red() > 215 && c.green() > 215 && c.blue() < 60;
            };
            const auto ghostWhite = TWindowPicture::GhostWhite;
            const auto dark = TWindowPicture::Dark;
            const auto white = [](const QColor &c) { return c.lightness() > 250; };
            const auto teal = [](const QColor &c) {
                return c.red() < 40 && qAbs(c.green() - 128) < 30 && qAbs(c.blue() - 128) < 30;
            };
            const QList<TPixelCheck> checks{{u"Rectangle1_Presence"_s, green, 7000},
                                            {u"lblTicketNumber1"_s, red, 600},
                                            {u"lblTicketName"_s, blue, 400},
                                            {u"Panel1"_s, white, 150000},
                                            {u"lblTirage"_s, yellow, 300},
                                            {u"lblClubName"_s, ghostWhite, 600},
                                            {u"lblClubName"_s, dark, 30000},
                                            {u"lblTitle"_s, ghostWhite, 300},
                                            {u"imgLogo"_s, teal, 8000}};
            for (const TPixelCheck &check : checks) {
                const int matching = TWindowPicture::Matching(picture, window, check);
                QVERIFY2(matching >= check.AtLeast,
                         qPrintable(check.Control + u" "_s + QString::number(matching)));
            }
        }
        station.FreeProgramObjects();
    }
};

QTEST_MAIN(TestRafflescopeScreenshot)
#include "tst_RafflescopeScreenshot.moc"
