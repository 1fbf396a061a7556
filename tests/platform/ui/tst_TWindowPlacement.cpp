// The first size and place of a main window: the design size where the screen holds it with
// its title bar, else scaled down evenly to the screen's available area; the frame kept on
// that area, title bar first.
#include "platform/ui/TWindowPlacement.h"

#include <QTest>

// Lets QTest store a TPlace in a data column and QFETCH read it back.
Q_DECLARE_METATYPE(TWindowPlacement::TPlace)

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    // A design that fits with its title bar is kept. Otherwise the smaller of the two ratios
    // scales both sides, and fractions are cut off, not rounded.
    void firstSize_data()
    {
        QTest::addColumn<QSize>("design");
        QTest::addColumn<QSize>("available");
        QTest::addColumn<int>("titleBar");
        QTest::addColumn<QSize>("size");
        const QSize door(1280, 799);
        const QSize draw(1135, 760);
        QTest::newRow("door, desktop screen") << door << QSize(1280, 1024) << 30 << door;
        QTest::newRow("door, screen just high enough") << door << QSize(1280, 800) << 0 << door;
        QTest::newRow("door, laptop, no window manager") << door << QSize(1366, 768) << 0 << QSize(1230, 768);
        // The title bar leaves 768 - 21 = 747 rows, so the factor is 747 / 799 and the width
        // 1196.7 becomes 1196.
        QTest::newRow("door, laptop") << door << QSize(1366, 768) << 21 << QSize(1196, 747);
        // Here the width ratio 1024 / 1280 = 0.8 is below the height ratio 747 / 799, so the
        // height becomes 639.2, cut to 639.
        QTest::newRow("door, narrow screen: the width limits")
            << door << QSize(1024, 768) << 21 << QSize(1024, 639);
        QTest::newRow("draw, laptop, no window manager") << draw << QSize(1366, 768) << 0 << draw;
        QTest::newRow("draw, laptop") << draw << QSize(1366, 768) << 21 << QSize(1115, 747);
    }

    void firstSize()
    {
        QFETCH(QSize, design);
        QFETCH(QSize, available);
        QFETCH(int, titleBar);
        QFETCH(QSize, size);
        // The margins are in the order left, top, right, bottom: the frame adds only a title bar,
        // no side or bottom border.
        QCOMPARE(TWindowPlacement::FirstSize(design, available, QMargins(0, titleBar, 0, 0)), size);
    }

    void framePosition_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<int>("titleBar");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<TWindowPlacement::TPlace>("place");
        QTest::addColumn<QPoint>("frame");
        const auto centred = TWindowPlacement::TPlace::Centred;
        const auto topLeft = TWindowPlacement::TPlace::TopLeft;
        // Centring counts the client height alone: (1024 - 799) / 2 gives 112, with the 30 of the
        // title bar left out.
        QTest::newRow("centred on a desktop, as before")
            << QSize(1280, 799) << 30 << QRect(0, 0, 1280, 1024) << centred << QPoint(0, 112);
        // Centred, the frame would start at 10 and, being 747 + 21 = 768 high, end below the
        // screen, so it is moved up to 0.
        QTest::newRow("centred on a laptop: title bar at the top")
            << QSize(1196, 747) << 21 << QRect(0, 0, 1366, 768) << centred << QPoint(85, 0);
        // Centring would give negative coordinates for both axes; they are held at the top left
        // corner of the available area.
        QTest::newRow("too large: title bar and left edge kept")
            << QSize(1400, 900) << 21 << QRect(0, 0, 1366, 768) << centred << QPoint(0, 0);
        // The frame's 720 + 21 = 741 rows fill the area exactly, and its position starts from the
        // area's own top, 27, not from the screen's.
        QTest::newRow("top left, below a panel")
            << QSize(1115, 720) << 21 << QRect(0, 27, 1366, 741) << topLeft << QPoint(0, 27);
    }

    void framePosition()
    {
        QFETCH(QSize, client);
        QFETCH(int, titleBar);
        QFETCH(QRect, available);
        QFETCH(TWindowPlacement::TPlace, place);
        QFETCH(QPoint, frame);
        QCOMPARE(TWindowPlacement::FramePosition(client, QMargins(0, titleBar, 0, 0), available, place),
                 frame);
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_TWindowPlacement.moc"
