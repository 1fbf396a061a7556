/*
 * Tests the multi-detail list item from its stored settings up to a live list view. The layout
 * tests pass plain settings and an item size to LayoutMultiDetailItem and compare rectangles, with
 * no painter or model. Other tests check the appearance objects, their change notices and the
 * registry that creates appearances by name. The last ones drive the delegate, which joins model
 * columns, appearance and item height. The registry is shared by the whole process, so it is
 * filled before the first test and must be full again after the test that empties it.
 */
#include "apps/turnvista/MultiDetailAppearanceU.h"
#include "apps/turnvista/TItemAppearanceRegistry.h"
#include "apps/turnvista/TListItemAppearanceDelegate.h"
#include "platform/Exception.h"

#include <QImage>
#include <QListView>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The stored settings of a freshly built item appearance (the defaults), to vary per case.
TMultiDetailObjects DefaultObjects()
{
    // The settings are returned by value, so a test can alter them after this temporary appearance
    // is gone.
    TMultiDetailItemAppearance appearance;
    return appearance.ObjectSettings();
}

// Lists the names in the order of Objects(), so comparisons also pin the order in which an
// appearance publishes its objects.
QStringList ObjectNames(const TPresetItemObjects &aAppearance)
{
    QStringList names;
    for (const TListItemObjectAppearance *object : aAppearance.Objects())
        names.append(object->Name());
    return names;
}

} // namespace

class TestMultiDetailAppearance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void placesAcross_data();
    void placesAcross();
    void placesDownWithTheDefaults();
    void storedSizeOrOffsetOfADetailWins();
    void sampleListOfTheStatisticsWindow();
    void constructionDefaults();
    void editVariantsPublishTheGlyphButton_data();
    void editVariantsPublishTheGlyphButton();
    void detailDataMembers();
    void detailChangeIsAnAppearanceChange();
    void assigningADetailKeepsTheObject();
    void registry();
    void unknownAppearanceName();
    void delegateFillsItemsFromTheModel();
    void delegateDrawsDetailsInTheirColour();
    void listViewFollowsTheItemHeight();
};

// Qt Test runs this once before the other slots. The tests that create appearances by name or
// class name rely on this registration.
void TestMultiDetailAppearance::initTestCase()
{
    RegisterMultiDetailAppearances();
}

// Each row gives the item, what is shown and the stored offsets, then the expected places. An
// image offset of 0 means the default place, 3 to the left of where the content starts. Texts
// begin 4 after the image: with glyph and image, 32 - 3 = 29 for the image, 29 + 65 + 4 = 98 for
// the text, and 300 - 98 - 16 - 8 = 178 for its width.
void TestMultiDetailAppearance::placesAcross_data()
{
    QTest::addColumn<QSizeF>("item");
    QTest::addColumn<bool>("glyph");
    QTest::addColumn<bool>("image");
    QTest::addColumn<qreal>("imageOffset");
    QTest::addColumn<bool>("accessory");
    QTest::addColumn<qreal>("textOffset");
    QTest::addColumn<qreal>("imageX");
    QTest::addColumn<qreal>("textX");
    QTest::addColumn<qreal>("textWidth");
    QTest::addColumn<qreal>("detailX");

    // Glyph button 32 wide when shown, accessory 16, image 65: width - x - 16 - 8 for the texts.
    QTest::newRow("no glyph, no image")
        << QSizeF(300, 80) << false << false << 0.0 << true << 0.0 << 0.0 << 0.0 << 276.0 << 0.0;
    QTest::newRow("image, no glyph") << QSizeF(300, 80) << false << true << 0.0 << true << 0.0 << -3.0 << 66.0
                                     << 210.0 << 66.0;
    QTest::newRow("glyph and image") << QSizeF(300, 80) << true << true << 0.0 << true << 0.0 << 29.0 << 98.0
                                     << 178.0 << 98.0;
    QTest::newRow("glyph, no image") << QSizeF(300, 80) << true << false << 0.0 << true << 0.0 << 32.0 << 32.0
                                     << 244.0 << 32.0;
    // A stored offset replaces the default -3: 10 + 65 + 4 = 79 for the text, and 300 - 79 - 24 =
    // 197 for its width.
    QTest::newRow("image with its own offset")
        << QSizeF(300, 80) << false << true << 10.0 << true << 0.0 << 10.0 << 79.0 << 197.0 << 79.0;
    // The 8 margin belongs to the accessory, so hiding it gives the texts back 24, not just 16.
    QTest::newRow("accessory hidden: no margin")
        << QSizeF(300, 80) << false << false << 0.0 << false << 0.0 << 0.0 << 0.0 << 300.0 << 0.0;
    // 20 - 16 - 8 is negative, and the text width stops at 1 instead of going below zero.
    QTest::newRow("narrow item") << QSizeF(20, 80) << false << false << 0.0 << true << 0.0 << 0.0 << 0.0
                                 << 1.0 << 0.0;
    // Here the text starts at 98, beyond the item's right edge at 60. The place is kept and only
    // the width is held at 1.
    QTest::newRow("narrow item with image")
        << QSizeF(60, 80) << true << true << 0.0 << false << 0.0 << 29.0 << 98.0 << 1.0 << 98.0;
    // The text's own offset shortens the texts' width; the details keep the layout's place.
    QTest::newRow("text with its own offset")
        << QSizeF(300, 80) << false << false << 0.0 << true << 20.0 << 0.0 << 20.0 << 256.0 << 0.0;
}

void TestMultiDetailAppearance::placesAcross()
{
    QFETCH(QSizeF, item);
    QFETCH(bool, glyph);
    QFETCH(bool, image);
    QFETCH(qreal, imageOffset);
    QFETCH(bool, accessory);
    QFETCH(qreal, textOffset);
    QFETCH(qreal, imageX);
    QFETCH(qreal, textX);
    QFETCH(qreal, textWidth);
    QFETCH(qreal, detailX);
    // Settings not named by the row stay at their defaults, so a changed default can shift these
    // expected numbers too.
    TMultiDetailObjects objects = DefaultObjects();
    objects.GlyphButton.Visible = glyph;
    objects.Image.Visible = image;
    objects.Image.PlaceOffset.setX(imageOffset);
    objects.Accessory.Visible = accessory;
    objects.Text.PlaceOffset.setX(textOffset);

    const TMultiDetailRects rects = LayoutMultiDetailItem(item, objects);

    QCOMPARE(rects.Image.x(), imageX);
    QCOMPARE(rects.Image.width(), image ? 65.0 : 0.0);
    QCOMPARE(rects.Text.x(), textX);
    QCOMPARE(rects.Text.width(), textWidth);
    // Details share the text's width even when the text has its own offset: in the last row they
    // start at 0 but are still 256 wide, not 276.
    for (const QRectF &detail : rects.Details) {
        QCOMPARE(detail.x(), detailX);
        QCOMPARE(detail.width(), textWidth);
    }
    QCOMPARE(rects.GlyphButton.width(), glyph ? 32.0 : 0.0);
    QCOMPARE(rects.Accessory.width(), accessory ? 16.0 : 0.0);
    // QRectF::right() is x plus width, without the off-by-one of QRect, so an accessory at 284 and
    // 16 wide ends exactly at 300.
    if (accessory)
        QCOMPARE(rects.Accessory.right(), item.width());
}

void TestMultiDetailAppearance::placesDownWithTheDefaults()
{
    TMultiDetailObjects objects = DefaultObjects();
    objects.Image.Visible = true;
    const TMultiDetailRects rects = LayoutMultiDetailItem(QSizeF(300, 80), objects);

    // Bottom-aligned boxes that grow shorter, texts at their tops: one line under another.
    QCOMPARE(rects.Text, QRectF(66, 4, 210, 76));
    // Each top is the item height less the box height: 80 - 56 = 24 for the first detail, 80 - 38
    // = 42 for the second and 80 - 20 = 60 for the remaining ones, which share one place.
    QCOMPARE(rects.Details[0].top(), 24.0);
    QCOMPARE(rects.Details[1].top(), 42.0);
    for (int detail = 2; detail < MultiDetailCount; ++detail)
        QCOMPARE(rects.Details[detail], QRectF(66, 60, 210, 20));
    // The image is centred down the item: (80 - 65) / 2 = 7.5.
    QCOMPARE(rects.Image, QRectF(-3, 7.5, 65, 65));
    QCOMPARE(rects.Accessory, QRectF(284, 0, 16, 80));
}

// Checks which stored values replace the computed ones and which are added to them. The indexes
// into Details start at 0, while the MultiDetail accessors count from 1.
void TestMultiDetailAppearance::storedSizeOrOffsetOfADetailWins()
{
    TMultiDetailObjects objects = DefaultObjects();
    objects.GlyphButton.Visible = true;
    objects.Details[1].Width = 40;
    objects.Details[2].PlaceOffset = QPointF(5, -2);
    objects.Details[3].PlaceOffset = QPointF(0, 3); // a stored 0 across leaves the layout's place

    const TMultiDetailRects rects = LayoutMultiDetailItem(QSizeF(300, 80), objects);

    // The stored width 40 replaces the computed 300 - 32 - 16 - 8 = 244, while the place after the
    // glyph button stays.
    QCOMPARE(rects.Details[1], QRectF(32, 42, 40, 38));
    // Across, the stored 5 replaces the layout's 32; down, the offset is added to the aligned top:
    // 60 - 2 = 58. The width is still the one computed from 32.
    QCOMPARE(rects.Details[2], QRectF(5, 58, 244, 20));
    QCOMPARE(rects.Details[3], QRectF(32, 63, 244, 20));
}

// Sets up a compact 161 by 30 item through the appearance's setters, where the layout tests above
// change the settings directly.
void TestMultiDetailAppearance::sampleListOfTheStatisticsWindow()
{
    TMultiDetailItemAppearance appearance;
    // A height of 0 makes the box as high as the item, so this detail starts at the top instead of
    // at a bottom-aligned place.
    appearance.MultiDetail1()->SetHeight(0);
    appearance.MultiDetail1()->SetPlaceOffset(QPointF(50, 0));
    appearance.MultiDetail2()->SetHeight(0);
    appearance.MultiDetail2()->SetPlaceOffset(QPointF(100, 0));
    appearance.MultiDetail3()->SetTextColor(Qt::red);
    appearance.MultiDetail3()->SetVertAlign(TListItemAlign::Leading);
    appearance.MultiDetail3()->SetPlaceOffset(QPointF(25, 25));
    appearance.Accessory()->SetAccessoryType(TAccessoryType::Detail);
    appearance.Accessory()->SetVisible(false);

    const TMultiDetailRects rects = LayoutMultiDetailItem(QSizeF(161, 30), appearance.ObjectSettings());

    // Time, total and increase on one line of a 30-point item.
    QCOMPARE(rects.Text, QRectF(0, 0, 161, 30));
    // An own offset across moves the box without narrowing it, so it runs from 50 to 211, past the
    // item's right edge at 161.
    QCOMPARE(rects.Details[0], QRectF(50, 0, 161, 30));
    QCOMPARE(rects.Details[1], QRectF(100, 0, 161, 30));
    // With leading alignment the offset counts from the top, so the box covers 25 to 45 and
    // reaches below the 30-high item. The untouched fourth detail is still bottom-aligned: 30 - 20
    // = 10.
    QCOMPARE(rects.Details[2], QRectF(25, 25, 161, 20));
    QCOMPARE(rects.Details[3], QRectF(0, 10, 161, 20));
    QCOMPARE(rects.Accessory.width(), 0.0);
}

void TestMultiDetailAppearance::constructionDefaults()
{
    TMultiDetailItemAppearance appearance;
    // The plain appearance owns a glyph button, checked further down, but does not publish it in
    // Objects().
    QCOMPARE(ObjectNames(appearance), (QStringList{u"Text"_s, u"det1"_s, u"det2"_s, u"det3"_s, u"det4"_s,
                                                   u"det5"_s, u"det6"_s, u"Image"_s, u"Accessory"_s}));
    QCOMPARE(appearance.DefaultHeight(), 80);
    const TListItemObjectSettings &text = appearance.Text()->Settings();
    QCOMPARE(text.Height, 76.0);
    QCOMPARE(text.VertAlign, TListItemAlign::Trailing);
    QCOMPARE(text.TextVertAlign, TListItemAlign::Leading);
    QVERIFY(text.Visible);
    QVERIFY(!text.IsDetailText);
    // The falling heights are what puts bottom-aligned boxes one under another; changing one moves
    // that detail's line.
    const QList<qreal> heights{56, 38, 20, 20, 20, 20};
    for (int detail = 1; detail <= MultiDetailCount; ++detail) {
        const TListItemObjectSettings &settings = appearance.MultiDetail(detail)->Settings();
        QCOMPARE(settings.Height, heights.at(detail - 1));
        QVERIFY(settings.IsDetailText);
        QCOMPARE(settings.VertAlign, TListItemAlign::Trailing);
        QCOMPARE(settings.TextVertAlign, TListItemAlign::Leading);
        // The defaults kept by the object must equal its starting settings, or a freshly built
        // detail would already differ from its own default.
        QCOMPARE(appearance.MultiDetail(detail)->DefaultValues(), settings);
    }
    QCOMPARE(appearance.Accessory()->Settings().AccessoryType, TAccessoryType::More);
    QVERIFY(appearance.Accessory()->Settings().Visible);
    QCOMPARE(appearance.Image()->Settings().Width, 65.0);
    QCOMPARE(appearance.Image()->Settings().Height, 65.0);
    QCOMPARE(appearance.GlyphButton()->Settings().VertAlign, TListItemAlign::Center);
    QVERIFY(!appearance.GlyphButton()->Settings().Visible);
}

void TestMultiDetailAppearance::editVariantsPublishTheGlyphButton_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<TGlyphButtonType>("button");
    QTest::newRow("delete") << u"MultiDetailItemTwoCheckDelete"_s << TGlyphButtonType::Delete;
    QTest::newRow("show check") << u"MultiDetailItemTwoCheckShowCheck"_s << TGlyphButtonType::Checkbox;
}

// The edit variants add the glyph button as a tenth object, after the nine of the plain
// appearance, and show it from the start.
void TestMultiDetailAppearance::editVariantsPublishTheGlyphButton()
{
    QFETCH(QString, name);
    QFETCH(TGlyphButtonType, button);
    // Created without a parent, the appearance belongs to the test, and the unique_ptr deletes it.
    std::unique_ptr<TPresetItemObjects> appearance(TItemAppearanceRegistry::Create(name, nullptr));

    QCOMPARE(ObjectNames(*appearance).last(), u"GlyphButton"_s);
    QCOMPARE(appearance->Objects().size(), 10);
    QCOMPARE(appearance->GlyphButton()->Settings().ButtonType, button);
    QVERIFY(appearance->GlyphButton()->Settings().Visible);
    QCOMPARE(appearance->DefaultHeight(), 80);
    // Both edit variants name the plain item's class as their group, which ties them to it.
    QCOMPARE(appearance->GroupClassName(), u"TMultiDetailItemAppearance"_s);
}

// Each detail has one data member, which links the name used for binding to the key of its value:
// Detail2 goes with det2.
void TestMultiDetailAppearance::detailDataMembers()
{
    TMultiDetailItemAppearance appearance;
    for (int detail = 1; detail <= MultiDetailCount; ++detail) {
        const QString number = QString::number(detail);
        const TListItemObjectAppearance *object = appearance.MultiDetail(detail);
        QCOMPARE(object->DataMembers().size(), 1);
        QCOMPARE(object->DataMembers().first().first, u"Detail"_s + number);
        QCOMPARE(object->DataMembers().first().second, u"Data[\"det"_s + number + u"\"]"_s);
        QCOMPARE(object->DataKeyOf(u"Detail"_s + number), u"det"_s + number);
    }
    // A member of another detail gives an empty key rather than that detail's key.
    QVERIFY(appearance.MultiDetail1()->DataKeyOf(u"Detail2"_s).isEmpty());
}

void TestMultiDetailAppearance::detailChangeIsAnAppearanceChange()
{
    TMultiDetailItemAppearance appearance;
    // The spy records only what is emitted after it is connected, so it has to exist before the
    // first setter call.
    QSignalSpy changed(&appearance, &TPresetItemObjects::Changed);
    appearance.MultiDetail4()->SetTextColor(Qt::blue);
    appearance.MultiDetail4()->SetTextColor(Qt::blue); // no change, no notice
    QCOMPARE(changed.size(), 1);
}

// Assigning copies the settings into the existing object, so pointers handed out earlier stay
// valid. The name is not taken over, which keeps the det2 data key in place.
void TestMultiDetailAppearance::assigningADetailKeepsTheObject()
{
    TMultiDetailItemAppearance appearance;
    TListItemObjectAppearance *owned = appearance.MultiDetail2();
    TListItemObjectAppearance source(TListItemObjectKind::Text, u"other"_s);
    source.SetHeight(12);
    source.SetPlaceOffset(QPointF(7, 0));

    appearance.SetMultiDetail(2, source);

    QCOMPARE(appearance.MultiDetail2(), owned);
    QCOMPARE(owned->Name(), u"det2"_s);
    QCOMPARE(owned->Settings().Height, 12.0);
    QCOMPARE(owned->Settings().PlaceOffset, QPointF(7, 0));
}

void TestMultiDetailAppearance::registry()
{
    // Gives one line per entry, in registry order, and filters by unit so that appearances
    // registered elsewhere cannot disturb the comparison.
    const auto unitEntries = [] {
        QStringList entries;
        for (const TItemAppearanceRegistration &entry : TItemAppearanceRegistry::Registrations()) {
            if (entry.UnitName == u"MultiDetailAppearanceU"_s)
                entries.append(entry.Name + u' ' + QLatin1String(entry.Class->className()) +
                               (entry.Use == TItemAppearanceUse::Item ? u" item"_s : u" edit"_s));
        }
        return entries;
    };
    const QStringList registered{u"MultiDetailItemTwoCheck TMultiDetailItemAppearance item"_s,
                                 u"MultiDetailItemTwoCheckDelete TMultiDetailDeleteAppearance edit"_s,
                                 u"MultiDetailItemTwoCheckShowCheck TMultiDetailShowCheckAppearance edit"_s};
    QCOMPARE(unitEntries(), registered);
    RegisterMultiDetailAppearances(); // once per process: a second call adds nothing
    QCOMPARE(unitEntries(), registered);

    // Create also accepts the class name in place of the registered appearance name.
    std::unique_ptr<TPresetItemObjects> byClass(
        TItemAppearanceRegistry::Create(u"TMultiDetailShowCheckAppearance"_s, nullptr));
    QVERIFY(qobject_cast<TMultiDetailShowCheckAppearance *>(byClass.get()) != nullptr);

    UnregisterMultiDetailAppearances();
    QVERIFY(unitEntries().isEmpty());
    // Registering again both proves that it works after a removal and restores the shared registry
    // for the delegate tests that follow.
    RegisterMultiDetailAppearances();
    QCOMPARE(unitEntries(), registered);
}

void TestMultiDetailAppearance::unknownAppearanceName()
{
    // The macro passes only when the call throws Exception or a class derived from it; a null
    // result would fail.
    QVERIFY_THROWS_EXCEPTION(Exception,
                             TItemAppearanceRegistry::Create(u"MultiDetailItemThreeCheck"_s, nullptr));
}

// Binding uses member names, but ItemData is keyed by data key: column 1, bound to Detail1, comes
// back under det1.
void TestMultiDetailAppearance::delegateFillsItemsFromTheModel()
{
    QStandardItemModel model(1, 3);
    // The model takes ownership of the items set here.
    model.setItem(0, 0, new QStandardItem(u"17:30"_s));
    model.setItem(0, 1, new QStandardItem(u"25"_s));
    model.setItem(0, 2, new QStandardItem(u"15"_s));
    TListItemAppearanceDelegate delegate;
    delegate.SetItemAppearance(u"TMultiDetailItemAppearance"_s);
    delegate.SetItemEditAppearance(u"TMultiDetailShowCheckAppearance"_s);
    delegate.BindMember(u"Text"_s, 0);
    delegate.BindMember(u"Detail1"_s, 1);
    delegate.BindMember(u"Detail2"_s, 2);

    const QHash<QString, QVariant> data = delegate.ItemData(model.index(0, 0));
    QCOMPARE(data.value(u"Text"_s).toString(), u"17:30"_s);
    QCOMPARE(data.value(u"det1"_s).toString(), u"25"_s);
    QCOMPARE(data.value(u"det2"_s).toString(), u"15"_s);
    // A detail with no bound column has no entry at all, rather than an empty value.
    QVERIFY(!data.contains(u"det3"_s));

    QStyleOptionViewItem option;
    // With no item height set, the appearance's default of 80 is used. Afterwards the hint is
    // height plus spacing: 30 + 5 = 35.
    QCOMPARE(delegate.sizeHint(option, model.index(0, 0)).height(), 80);
    delegate.SetItemHeight(30);
    delegate.SetItemEditHeight(30);
    delegate.SetItemSpacing(5);
    QCOMPARE(delegate.sizeHint(option, model.index(0, 0)).height(), 35);
    delegate.SetEditMode(true);
    // Edit mode switches CurrentAppearance() from the item appearance to the edit one.
    QVERIFY(qobject_cast<TMultiDetailShowCheckAppearance *>(delegate.CurrentAppearance()) != nullptr);
}

// Paints one item into an image and counts pixels by colour and area, so it needs no window and
// does not depend on exact glyph shapes.
void TestMultiDetailAppearance::delegateDrawsDetailsInTheirColour()
{
    QStandardItemModel model(1, 2);
    model.setItem(0, 0, new QStandardItem(u"17:30"_s));
    model.setItem(0, 1, new QStandardItem(u"8888"_s));
    TListItemAppearanceDelegate delegate;
    delegate.SetItemAppearance(u"MultiDetailItemTwoCheck"_s);
    auto *appearance = qobject_cast<TMultiDetailItemAppearance *>(delegate.ItemAppearance());
    QVERIFY(appearance != nullptr);
    appearance->MultiDetail3()->SetTextColor(Qt::red);
    appearance->MultiDetail3()->SetVertAlign(TListItemAlign::Leading);
    // With leading alignment, the 20-high box covers rows 25 to 44 of the 60-high item.
    appearance->MultiDetail3()->SetPlaceOffset(QPointF(25, 25));
    delegate.BindMember(u"Text"_s, 0);
    delegate.BindMember(u"Detail3"_s, 1);
    delegate.SetItemHeight(60);

    QImage image(161, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.font.setPixelSize(14);
        option.palette.setColor(QPalette::Text, Qt::black);
        delegate.paint(&painter, option, model.index(0, 0));
    }
    // QRect::right() and bottom() are the last column and row inside the area, so the loops
    // include them.
    const auto count = [&image](const QRect &aArea, auto aTest) {
        int found = 0;
        for (int y = aArea.top(); y <= aArea.bottom(); ++y)
            for (int x = aArea.left(); x <= aArea.right(); ++x)
                found += aTest(QColor(image.pixel(x, y))) ? 1 : 0;
        return found;
    };
    // Counts only nearly full red. An edge pixel blended half with white, about (255, 128, 128),
    // does not pass.
    const auto red = [](const QColor &aColor) {
        return aColor.red() > 200 && aColor.green() < 90 && aColor.blue() < 90;
    };
    const auto dark = [](const QColor &aColor) { return aColor.lightness() < 100; };
    QVERIFY(count(QRect(25, 25, 80, 20), red) > 10); // the red detail below, from x 25
    // The area covers rows 0 to 24 over the full width and ends just above the detail's box.
    QCOMPARE(count(QRect(0, 0, 161, 25), red), 0);   // none of it above
    QVERIFY(count(QRect(0, 0, 60, 22), dark) > 10);  // the time at the top
}

void TestMultiDetailAppearance::listViewFollowsTheItemHeight()
{
    QStandardItemModel model(3, 1);
    QListView view;
    view.setModel(&model);
    // The view is the delegate's parent and deletes it; setItemDelegate() does not take ownership.
    auto *delegate = new TListItemAppearanceDelegate(&view);
    delegate->SetItemAppearance(u"TMultiDetailItemAppearance"_s);
    view.setItemDelegate(delegate);
    view.resize(161, 441);
    view.show();
    // The top of row 1 equals the height of row 0. The view lays out its items later, from the
    // event loop, so the comparison is retried until it holds or times out.
    QTRY_COMPARE(view.visualRect(model.index(1, 0)).top(), 80);

    delegate->SetItemHeight(30);
    delegate->SetItemSpacing(5);
    // The test asks for no new layout itself, so the changed height and spacing must reach the
    // view through the delegate: 30 + 5 = 35.
    QTRY_COMPARE(view.visualRect(model.index(1, 0)).top(), 35);
}

// Supplies main() with a GUI application, which the view and the font drawing need.
QTEST_MAIN(TestMultiDetailAppearance)
#include "tst_MultiDetailAppearanceU.moc"
