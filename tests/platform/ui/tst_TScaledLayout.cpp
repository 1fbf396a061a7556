/*
 * Checks that a TScaledLayout moves, sizes and re-fonts the widgets on it by the ratio of its
 * present size to its design size. The tests build a TScaledFixture of their own, resize its
 * layout and compare what the widgets report with fixed numbers; the last one takes its window
 * from a Designer form instead. No state passes from one test to the next. In the rows here x and
 * width follow the horizontal factor, y, height and point size the vertical one, and the font's
 * stretch makes up the difference between the two.
 */
#include "platform/ui/TScaledLayout.h"
#include "ui_ScaledForm.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// A window at design size 400 x 300: a label on the layout, a framed panel with a button
// inside it, and a panel whose own Qt layout places its label.
class TScaledFixture
{
public:
    // The widgets are placed while the layout has its design size, so both factors are 1 and the
    // rectangles and point sizes given here are the design values the tests count from. A
    // rectangle is relative to the parent: the button's 10, 10 lies inside the panel.
    TScaledFixture()
    {
        Layout = new TScaledLayout(&Window);
        Layout->setGeometry(0, 0, 400, 300);
        Layout->SetDesignSize(QSize(400, 300));
        Label = new QLabel(u"Total"_s, Layout);
        Label->setGeometry(40, 30, 100, 20);
        // Label and button get the same QFont with only the size changed, so they start with one
        // stretch; scalesGeometryAndFonts relies on this when it holds the button against the
        // label's design stretch.
        QFont font = Label->font();
        font.setPointSizeF(10);
        Label->setFont(font);
        Panel = new QFrame(Layout);
        Panel->setGeometry(200, 100, 100, 100);
        Button = new QPushButton(u"Go"_s, Panel);
        Button->setGeometry(10, 10, 50, 20);
        font.setPointSizeF(8);
        Button->setFont(font);
        Managed = new QWidget(Layout);
        Managed->setGeometry(0, 200, 200, 100);
        auto *box = new QVBoxLayout(Managed);
        // Made without a parent: addWidget hands it to Managed, whose box layout then sets its
        // geometry.
        ManagedLabel = new QLabel(u"placed by its layout"_s);
        box->addWidget(ManagedLabel);
        Window.resize(400, 300);
        Window.show();
    }

    // Held by value as the root of the widget tree: the widgets behind the pointers below are its
    // descendants and are deleted with it.
    QWidget Window;
    TScaledLayout *Layout;
    QLabel *Label;
    QFrame *Panel;
    QPushButton *Button;
    QWidget *Managed;
    QLabel *ManagedLabel;
};

class TestScaledLayout : public QObject
{
    Q_OBJECT

private slots:
    void scalesGeometryAndFonts_data();
    void scalesGeometryAndFonts();
    void returnsToDesignSize();
    void fontSetByCodeKeepsItsDesignSize();
    void fontSizeSetByCodeIsADesignSize();
    void childAddedLaterIsTakenIn();
    void designGeometrySetByCode();
    void widgetsUnderAQtLayoutKeepTheirPlace();
    void designSizeFromUiFile();
};

// In the wide row the factors are 1.5 across and 0.5 down: 10 points become 5 and the stretch 100
// * 1.5 / 0.5 = 300. In the odd row they are 1.25 and 1.1: the button's left edge 12.5 goes to 13
// and its right edge stays at 75, so it is 62 wide; the stretch 113.6 becomes 114.
void TestScaledLayout::scalesGeometryAndFonts_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("label");
    QTest::addColumn<qreal>("labelPoints");
    QTest::addColumn<QRect>("button");
    QTest::addColumn<qreal>("buttonPoints");
    QTest::addColumn<int>("stretch"); // 0: the design font's own

    QTest::newRow("design size") << QSize(400, 300) << QRect(40, 30, 100, 20) << 10.0 << QRect(10, 10, 50, 20)
                                 << 8.0 << 0;
    QTest::newRow("twice") << QSize(800, 600) << QRect(80, 60, 200, 40) << 20.0 << QRect(20, 20, 100, 40)
                           << 16.0 << 0;
    // Wider than tall: glyphs are as high as the boxes allow and stretched across.
    QTest::newRow("wide and low") << QSize(600, 150) << QRect(60, 15, 150, 10) << 5.0 << QRect(15, 5, 75, 10)
                                  << 4.0 << 300;
    // Edges are rounded rather than sizes: a box may gain or lose a pixel, neighbours still meet.
    QTest::newRow("odd factors") << QSize(500, 330) << QRect(50, 33, 125, 22) << 11.0 << QRect(13, 11, 62, 22)
                                 << 8.8 << 114;
}

void TestScaledLayout::scalesGeometryAndFonts()
{
    QFETCH(QSize, size);
    QFETCH(QRect, label);
    QFETCH(qreal, labelPoints);
    QFETCH(QRect, button);
    QFETCH(qreal, buttonPoints);
    QFETCH(int, stretch);
    TScaledFixture fixture;
    // Read before the resize, since scaling may change the stretch; it is the expected value in
    // the rows that give 0.
    const int designStretch = fixture.Label->font().stretch();

    fixture.Layout->resize(size);

    QCOMPARE(fixture.Label->geometry(), label);
    QCOMPARE(fixture.Label->font().pointSizeF(), labelPoints);
    QCOMPARE(fixture.Label->font().stretch(), stretch == 0 ? designStretch : stretch);
    QCOMPARE(fixture.Button->geometry(), button);
    QCOMPARE(fixture.Button->font().pointSizeF(), buttonPoints);
    QCOMPARE(fixture.Button->font().stretch(), stretch == 0 ? designStretch : stretch);
    // The panel has no column: its expected place comes from ScaledRect with the same factors,
    // which ties the layout to that function, while the fixed numbers for label and button pin the
    // rounding.
    const qreal scaleX = size.width() / 400.0;
    const qreal scaleY = size.height() / 300.0;
    QCOMPARE(fixture.Panel->geometry(), TScaledLayout::ScaledRect(QRect(200, 100, 100, 100), scaleX, scaleY));
}

// Scaling has to start from the stored design values, not from the last result. At height 123 the
// factor is 0.41 and the label's top, 12.3, rounds to 12; counting back from 12 would give 29
// instead of 30.
void TestScaledLayout::returnsToDesignSize()
{
    TScaledFixture fixture;
    fixture.Layout->resize(777, 123);
    fixture.Layout->resize(400, 300);

    QCOMPARE(fixture.Label->geometry(), QRect(40, 30, 100, 20));
    QCOMPARE(fixture.Label->font().pointSizeF(), 10.0);
    QCOMPARE(fixture.Button->geometry(), QRect(10, 10, 50, 20));
    QCOMPARE(fixture.Button->font().pointSizeF(), 8.0);
}

// A font read from a scaled widget, altered and set again carries the scaled size. Since 20 points
// is what the label already shows, it must not count as a new design size, or the label would grow
// to 40.
void TestScaledLayout::fontSetByCodeKeepsItsDesignSize()
{
    TScaledFixture fixture;
    fixture.Layout->resize(800, 600);
    QFont font = fixture.Label->font(); // the scaled font, 20 points
    font.setBold(true);
    fixture.Label->setFont(font);

    QCOMPARE(fixture.Label->font().pointSizeF(), 20.0);
    QVERIFY(fixture.Label->font().bold());
    fixture.Layout->resize(400, 300);
    QCOMPARE(fixture.Label->font().pointSizeF(), 10.0);
    QVERIFY(fixture.Label->font().bold());
}

// The counterpart: 12 points differs from the 20 shown, so it is taken as a design size and shown
// at twice that.
void TestScaledLayout::fontSizeSetByCodeIsADesignSize()
{
    TScaledFixture fixture;
    fixture.Layout->resize(800, 600);
    QFont font = fixture.Label->font();
    font.setPointSizeF(12);
    fixture.Label->setFont(font);

    QCOMPARE(fixture.Label->font().pointSizeF(), 24.0);
    QCOMPARE(fixture.Layout->DesignFont(fixture.Label).pointSizeF(), 12.0);
}

void TestScaledLayout::childAddedLaterIsTakenIn()
{
    TScaledFixture fixture;
    fixture.Layout->resize(800, 600);
    auto *late = new QLabel(u"late"_s, fixture.Layout);
    late->setGeometry(10, 10, 30, 10);
    late->show();

    // Retried while events are processed, as the layout need not have scaled the new child by the
    // time show returns.
    QTRY_COMPARE(late->geometry(), QRect(20, 20, 60, 20));
}

// The rectangle is given in design units whatever the present size: at factor 2 it shows at once
// as 100 x 20, and it replaces the old design rectangle for later resizes.
void TestScaledLayout::designGeometrySetByCode()
{
    TScaledFixture fixture;
    fixture.Layout->resize(800, 600);
    fixture.Layout->SetDesignGeometry(fixture.Label, QRect(0, 0, 50, 10));

    QCOMPARE(fixture.Label->geometry(), QRect(0, 0, 100, 20));
    fixture.Layout->resize(400, 300);
    QCOMPARE(fixture.Label->geometry(), QRect(0, 0, 50, 10));
}

void TestScaledLayout::widgetsUnderAQtLayoutKeepTheirPlace()
{
    TScaledFixture fixture;
    // Taken at design size from the default font, which differs between machines, so the test
    // compares with its double rather than a fixed number.
    const qreal designPoints = fixture.Managed->font().pointSizeF();
    fixture.Layout->resize(800, 600);

    QCOMPARE(fixture.Managed->geometry(), QRect(0, 400, 400, 200));
    // As the only item of the box layout the label fills the panel less its margins; a geometry
    // scaled by TScaledLayout as well would not match this.
    QCOMPARE(fixture.ManagedLabel->geometry(),
             fixture.Managed->rect().marginsRemoved(fixture.Managed->layout()->contentsMargins()));
    QCOMPARE(fixture.ManagedLabel->font().pointSizeF(), designPoints * 2);
}

void TestScaledLayout::designSizeFromUiFile()
{
    QWidget form;
    Ui::ScaledForm ui;
    ui.setupUi(&form);
    form.show();
    // The test never calls SetDesignSize: the value has to come out of setupUi, and the resize
    // below then scales by 2 from it.
    QCOMPARE(ui.ScaledLayout1->DesignSize(), QSize(400, 300));

    ui.ScaledLayout1->resize(800, 600);

    QCOMPARE(ui.lblTitle->geometry(), QRect(80, 60, 200, 40));
    QCOMPARE(ui.lblTitle->font().pointSizeF(), 20.0);
}

QTEST_MAIN(TestScaledLayout)
#include "tst_TScaledLayout.moc"
