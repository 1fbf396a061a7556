// The draw window with a winner shown, as a picture for the README, on the demo's own data.
// On an X screen (Xvfb, the xcb platform) the picture is taken from the screen, elsewhere the
// window renders itself. It is written to BRENMOOR_SCREENSHOT, else into the build folder,
// and a few of its pixels are checked: the green presence bar, the red ticket number and
// blue holder on the white winner panel, the yellow prize line and the ghost-white club name
// on the dark stage; with a club logo, an edition and a prize description added, those too
// (the build folder).
// A winner with long names is pictured too (BRENMOOR_SCREENSHOT_LONG_NAMES, else the build
// folder), at the design size and at the sizes of two screens the window fills: every
// holder line is drawn whole, inside the panel and clear of the presence bar.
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

// Where the picture of the long names goes: BRENMOOR_SCREENSHOT_LONG_NAMES, else the build
// folder, with the window's size in its name.
QString LongNamesTarget(const QSize &aSize)
{
    const QString folder = qEnvironmentVariableIsSet("BRENMOOR_SCREENSHOT_LONG_NAMES")
                               ? qEnvironmentVariable("BRENMOOR_SCREENSHOT_LONG_NAMES")
                               : QStringLiteral(BRENMOOR_BINARY_DIR);
    return u"%1/rafflescope-long-names-%2x%3.png"_s.arg(folder).arg(aSize.width()).arg(aSize.height());
}

bool Blue(const QColor &aColour)
{
    return aColour.red() < 80 && aColour.green() < 80 && aColour.blue() > 180;
}

// The blue pixels of the picture in a column band of a control, x from aFrom to aTo
// (control coordinates).
int BlueInBand(const QImage &aPicture, const QWidget &aWindow, const QWidget &aControl, int aFrom, int aTo)
{
    const QPoint origin = aControl.mapTo(&aWindow, QPoint(0, 0));
    const QRect band =
        QRect(origin + QPoint(aFrom, 0), QSize(aTo - aFrom + 1, aControl.height())) & aPicture.rect();
    int blue = 0;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            blue += Blue(aPicture.pixelColor(x, y)) ? 1 : 0;
    return blue;
}

} // namespace

class TestRafflescopeScreenshot : public QObject
{
    Q_OBJECT

private:
    // A draw station bound to the demo club, its database arranged by aArrange, and its
    // window shown with ticket 287 typed in as the winner of prize aPrizeNo, for aSteps.
    static void RunWithWinner287(int aPrizeNo, const std::function<void(TDrawStation &)> &aArrange,
                                 const std::function<void(TfrmTirage &)> &aSteps)
    {
        TDrawStation station;
        aArrange(station);
        station.WriteSettings(TDemoClub::FundRaising);
        station.CreateProgramObjects();
        {
            TfrmTirage window;
            window.show();
            if (!QTest::qWaitForWindowExposed(&window)) {
                QFAIL("the draw window was not shown");
            } else {
                auto *codeBar = window.findChild<QLineEdit *>(u"txtCodeBar"_s);
                for (int prize = 1; prize < aPrizeNo; ++prize)
                    QTest::keyClick(codeBar, Qt::Key_Right);
                QTest::keyClicks(codeBar, u"287"_s);
                QTest::keyClick(codeBar, Qt::Key_Return);
                aSteps(window);
            }
        }
        station.FreeProgramObjects();
    }

private slots:
    void longNamesFitTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("design size") << QSize(1135, 760);
        QTest::newRow("screen of 1280 x 1024: narrower") << QSize(1280, 1024);
        QTest::newRow("screen of 1280 x 720: wider") << QSize(1280, 720);
    }

    void longNamesFitTheWindow()
    {
        QFETCH(QSize, size);
        const QStringList lines{u"Marie-Christine Bélanger-Desrochers de Saint-Jean-sur-Richelieu"_s,
                                u"Quincaillerie et matériaux de construction du Lac"_s,
                                u"819-555-0287 poste 2214 (cellulaire du bureau)"_s,
                                u"Jean-Sébastien Villeneuve-Castonguay"_s};
        const auto arrange = [&lines](TDrawStation &aStation) {
            aStation.Exec(
                u"UPDATE Billets SET AcheteurNomComplet = ?, AcheteurCompagnie = ?, AcheteurTel = ?, "
                u"Vendeur = ? WHERE BilletNo = 287"_s,
                {lines.at(0), lines.at(1), lines.at(2), lines.at(3)});
        };
        RunWithWinner287(1, arrange, [&](TfrmTirage &window) {
            // The window as a screen of that size shows it full screen.
            window.resize(size);
            QTest::qWait(200); // the layout's rescale and the screen's last paint
            QCOMPARE(window.size(), size);

            const QImage picture = TWindowPicture::Take(window);
            QVERIFY(!picture.isNull());
            const QString target = LongNamesTarget(window.size());
            QVERIFY2(picture.save(target), qPrintable(target));

            const auto *panel = window.findChild<QWidget *>(u"Panel1"_s);
            const auto *presence = window.findChild<QWidget *>(u"Rectangle1_Presence"_s);
            const QStringList values{u"lblTicketName"_s, u"lblTicketCie"_s, u"lblTicketTel"_s,
                                     u"lblTicketVendeur"_s};
            for (int line = 0; line < values.size(); ++line) {
                const auto *label = window.findChild<QLabel *>(values.at(line));
                QVERIFY(label != nullptr);
                // The whole text, drawn within its label, the label left of the presence bar.
                QCOMPARE(label->text(), lines.at(line));
                QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                         qPrintable(values.at(line)));
                QVERIFY(label->geometry().right() < presence->geometry().left());
                QVERIFY(panel->rect().contains(label->geometry()));
                // On the picture: the text is there, and it ends before the label's edge
                // instead of running into it.
                QVERIFY2(BlueInBand(picture, window, *label, 0, label->width() / 2) > 200,
                         qPrintable(values.at(line)));
                QCOMPARE(BlueInBand(picture, window, *label, label->width() - 4, label->width() - 1), 0);
            }
        });
    }

    // The README's picture shows the draw on the demo's own data, after Right, 287 and Enter
    // in the number field; the club's logo, an edition and a prize description, which the demo
    // has none of, are pictured beside it (the build folder).
    void windowWithAWinner_data()
    {
        QTest::addColumn<bool>("dressed");
        QTest::newRow("the demo's own data") << false;
        QTest::newRow("a logo, an edition and a prize description added") << true;
    }

    void windowWithAWinner()
    {
        QFETCH(bool, dressed);
        const auto arrange = [dressed](TDrawStation &aStation) {
            if (!dressed)
                return;
            aStation.Exec(u"UPDATE ClubInfos SET ClubLogo = ?"_s, {Emblem()});
            aStation.Exec(u"UPDATE FundraisingList SET Notes = ? WHERE FundRaisingName = ?"_s,
                          {u"Édition 2025"_s, TDemoClub::FundRaising});
            aStation.Exec(u"UPDATE DrawLotsPrizes SET Notes = ? WHERE PrizeNo = 2"_s,
                          {u"Produits régionaux"_s});
        };
        RunWithWinner287(2, arrange, [dressed](TfrmTirage &window) {
            QCOMPARE(window.findChild<QLabel *>(u"lblTicketNumber1"_s)->text(), u"0287"_s);
            QVERIFY(window.PendingWinners());
            QTest::qWait(200); // the screen shows the last paint

            const QImage picture = TWindowPicture::Take(window);
            QVERIFY(!picture.isNull());
            const QString target = dressed
                                       ? QStringLiteral(BRENMOOR_BINARY_DIR) + u"/rafflescope-dressed.png"_s
                                       : TWindowPicture::Target(u"rafflescope.png"_s);
            QVERIFY2(picture.save(target), qPrintable(target));

            const auto green = [](const QColor &c) {
                return c.red() < 40 && c.green() > 215 && c.blue() < 40;
            };
            const auto red = [](const QColor &c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
            const auto yellow = [](const QColor &c) {
                return c.red() > 215 && c.green() > 215 && c.blue() < 60;
            };
            const auto ghostWhite = TWindowPicture::GhostWhite;
            const auto dark = TWindowPicture::Dark;
            const auto white = [](const QColor &c) { return c.lightness() > 250; };
            const auto teal = [](const QColor &c) {
                return c.red() < 40 && qAbs(c.green() - 128) < 30 && qAbs(c.blue() - 128) < 30;
            };
            QList<TPixelCheck> checks{
                {u"Rectangle1_Presence"_s, green, 7000}, {u"lblTicketNumber1"_s, red, 600},
                {u"lblTicketName"_s, Blue, 400},         {u"Panel1"_s, white, 150000},
                {u"lblTirage"_s, yellow, 300},           {u"lblClubName"_s, ghostWhite, 600},
                {u"lblClubName"_s, dark, 30000},         {u"lblTitle"_s, ghostWhite, 300}};
            if (dressed)
                checks += {{u"imgLogo"_s, teal, 8000},
                           {u"lblEdition"_s, ghostWhite, 300},
                           {u"lblDes"_s, ghostWhite, 150}};
            else
                QVERIFY(window.findChild<QLabel *>(u"lblEdition"_s)->text().isEmpty());
            const QStringList failing = TWindowPicture::Failing(picture, window, checks);
            QVERIFY2(failing.isEmpty(), qPrintable(failing.join(u'\n')));
        });
    }
};

QTEST_MAIN(TestRafflescopeScreenshot)
#include "tst_RafflescopeScreenshot.moc"
