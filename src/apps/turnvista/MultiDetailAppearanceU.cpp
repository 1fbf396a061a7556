/*
 * Builds a list item of an image, a main text, six detail texts, an accessory and a glyph button,
 * and computes where they go. The constructor sets the defaults and adds the objects to the item's
 * list; Layout later copies their settings, hands them to LayoutMultiDetailItem and pairs each
 * listed object with its rectangle. The two edit variants reuse all this and differ in their glyph
 * button. Registration has to come before an edit variant is constructed, because the constructor
 * asks the registry whether its class is meant for editing.
 */
#include "apps/turnvista/MultiDetailAppearanceU.h"

#include "apps/turnvista/TItemAppearanceRegistry.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

const QString UnitName = u"MultiDetailAppearanceU"_s;

// Default heights of det1 ... det6: the boxes grow shorter, so with the bottom alignment
// their texts stand one under another below the main text.
constexpr std::array<qreal, MultiDetailCount> DetailHeights{56, 38, 20, 20, 20, 20};

} // namespace

// Positions are resolved from left to right, each from the one before: the glyph button's width
// places the image, and the image's resolved x places the texts. An image that stores an offset of
// its own therefore moves the texts with it.
TMultiDetailRects LayoutMultiDetailItem(const QSizeF &aItemSize, const TMultiDetailObjects &aObjects)
{
    using Base = TPresetItemObjects;
    const qreal glyphWidth = Base::ActualWidth(aObjects.GlyphButton, Base::GlyphButtonWidth);
    const qreal accessoryWidth = Base::ActualWidth(aObjects.Accessory, Base::AccessoryWidth);
    const qreal imageWidth = Base::ActualWidth(aObjects.Image, 0);

    // Both corrections apply when there is an image. With no glyph button, an image 65 wide and no
    // stored offsets, the image starts at -3 and the texts at -3 + 65 + 4 = 66.
    const qreal imageShift = imageWidth != 0 ? -3 : 0;
    const qreal imageGap = imageWidth != 0 ? 4 : 0;
    const QPointF imageOffset(glyphWidth + imageShift, 0);
    const qreal imageX = Base::ActualOffset(aObjects.Image, imageOffset).x();

    const QPointF textOffset(imageWidth > 0 ? imageX + imageWidth + imageGap : glyphWidth, 0);
    const qreal textX = Base::ActualOffset(aObjects.Text, textOffset).x();
    // The 8 is a gap before the accessory and is dropped along with it. With texts at 66, an item
    // 320 wide and an accessory of 20 leave 320 - 66 - 20 - 8 = 226. A narrow item can make the
    // result negative, hence the lower limit of 1.
    qreal textWidth = aItemSize.width() - textX - accessoryWidth - (accessoryWidth > 0 ? 8 : 0);
    if (textWidth < 1)
        textWidth = 1;

    // The details get the same width and offset as the main text, so by default their height alone
    // sets them apart.
    TMultiDetailRects rects;
    rects.Text = Base::ObjectRect(aObjects.Text, aItemSize, textWidth, textOffset);
    for (int detail = 0; detail < MultiDetailCount; ++detail)
        rects.Details[detail] = Base::ObjectRect(aObjects.Details[detail], aItemSize, textWidth, textOffset);
    rects.Image = Base::ObjectRect(aObjects.Image, aItemSize, 0, imageOffset);
    rects.Accessory = Base::ObjectRect(aObjects.Accessory, aItemSize, Base::AccessoryWidth, {});
    rects.GlyphButton = Base::ObjectRect(aObjects.GlyphButton, aItemSize, Base::GlyphButtonWidth, {});
    return rects;
}

TMultiDetailItemAppearance::TMultiDetailItemAppearance(QObject *aOwner)
    : TMultiDetailItemAppearance(&staticMetaObject, aOwner)
{
}

// The class comes in as a parameter because, while this base constructor runs, the virtual
// metaObject() would still name the base class, even for an edit variant.
TMultiDetailItemAppearance::TMultiDetailItemAppearance(const QMetaObject *aClass, QObject *aOwner)
    : TPresetItemObjects(aOwner)
{
    Accessory()->DefaultValues().AccessoryType = TAccessoryType::More;
    Accessory()->DefaultValues().Visible = true;
    Accessory()->RestoreDefaults();

    TListItemObjectSettings &text = Text()->DefaultValues();
    text.VertAlign = TListItemAlign::Trailing;
    text.TextVertAlign = TListItemAlign::Leading;
    text.Height = 76;
    text.Visible = true;
    Text()->RestoreDefaults();

    // Each detail starts as a copy of the previous one's defaults, the first as a copy of the main
    // text's, so alignment and visibility set above reach all six. The copy must precede the
    // height and detail flag, which it would otherwise overwrite.
    const TListItemObjectSettings *previous = &Text()->DefaultValues();
    for (int detail = 0; detail < MultiDetailCount; ++detail) {
        const QString name = u"det"_s + QString::number(detail + 1);
        auto *object = new TListItemObjectAppearance(TListItemObjectKind::Text, name, this);
        object->DefaultValues() = *previous;
        object->DefaultValues().Height = DetailHeights[detail];
        object->DefaultValues().IsDetailText = true;
        object->RestoreDefaults();
        connect(object, &TListItemObjectAppearance::Changed, this, &TPresetItemObjects::Changed);
        FMultiDetails[detail] = object;
        previous = &object->DefaultValues();
    }
    // Binds each detail to an item data entry under its object name: Detail1 gets the expression
    // Data["det1"].
    for (int detail = 0; detail < MultiDetailCount; ++detail) {
        const QString name = FMultiDetails[detail]->Name();
        FMultiDetails[detail]->AddDataMember(u"Detail"_s + QString::number(detail + 1),
                                             u"Data[\"%1\"]"_s.arg(name));
    }

    Image()->DefaultValues().Width = 65;
    Image()->DefaultValues().Height = 65;
    Image()->RestoreDefaults();
    GlyphButton()->DefaultValues().VertAlign = TListItemAlign::Center;
    GlyphButton()->RestoreDefaults();

    AddObject(Text());
    for (TListItemObjectAppearance *detail : FMultiDetails)
        AddObject(detail);
    AddObject(Image());
    AddObject(Accessory());
    // Without an edit registration the glyph button stays out of the object list, and Layout then
    // returns no rectangle for it.
    if (TItemAppearanceRegistry::IsRegisteredFor(aClass, TItemAppearanceUse::ItemEdit))
        AddObject(GlyphButton());
}

TListItemObjectAppearance *TMultiDetailItemAppearance::MultiDetail(int aNumber) const
{
    // Numbers start at 1 and the array at 0. Q_ASSERT vanishes from release builds, so callers
    // must keep to the range themselves.
    Q_ASSERT(aNumber >= 1 && aNumber <= MultiDetailCount);
    return FMultiDetails[aNumber - 1];
}

void TMultiDetailItemAppearance::SetMultiDetail(int aNumber, const TListItemObjectAppearance &aValue)
{
    // Assigning into the existing object keeps the pointers in FMultiDetails and the object list
    // valid, and its Changed connection alive.
    MultiDetail(aNumber)->Assign(aValue);
}

int TMultiDetailItemAppearance::DefaultHeight() const
{
    return 80;
}

QString TMultiDetailItemAppearance::GroupClassName() const
{
    // Names the base class explicitly, so both edit variants report the same group as the plain
    // item.
    return QString::fromLatin1(TMultiDetailItemAppearance::staticMetaObject.className());
}

QList<TPlacedListItemObject> TMultiDetailItemAppearance::Layout(const QSizeF &aItemSize) const
{
    const TMultiDetailRects rects = LayoutMultiDetailItem(aItemSize, ObjectSettings());
    QList<TPlacedListItemObject> placed;
    // The last branch takes for granted that whatever is not one of the four named objects is in
    // FMultiDetails. A subclass that adds another object needs a branch of its own here, or the
    // index would run past the array.
    for (TListItemObjectAppearance *object : Objects()) {
        QRectF rect;
        if (object == Text())
            rect = rects.Text;
        else if (object == Image())
            rect = rects.Image;
        else if (object == Accessory())
            rect = rects.Accessory;
        else if (object == GlyphButton())
            rect = rects.GlyphButton;
        else
            rect = rects.Details[std::find(FMultiDetails.begin(), FMultiDetails.end(), object) -
                                 FMultiDetails.begin()];
        placed.append({object, rect});
    }
    return placed;
}

TMultiDetailObjects TMultiDetailItemAppearance::ObjectSettings() const
{
    TMultiDetailObjects objects;
    objects.Text = Text()->Settings();
    for (int detail = 0; detail < MultiDetailCount; ++detail)
        objects.Details[detail] = FMultiDetails[detail]->Settings();
    objects.Image = Image()->Settings();
    objects.Accessory = Accessory()->Settings();
    objects.GlyphButton = GlyphButton()->Settings();
    return objects;
}

TMultiDetailDeleteAppearance::TMultiDetailDeleteAppearance(QObject *aOwner)
    : TMultiDetailItemAppearance(&staticMetaObject, aOwner)
{
    // The base constructor has already listed the glyph button; changing it here still takes
    // effect, since the list holds the same object.
    GlyphButton()->DefaultValues().ButtonType = TGlyphButtonType::Delete;
    GlyphButton()->DefaultValues().Visible = true;
    GlyphButton()->RestoreDefaults();
}

TMultiDetailShowCheckAppearance::TMultiDetailShowCheckAppearance(QObject *aOwner)
    : TMultiDetailItemAppearance(&staticMetaObject, aOwner)
{
    GlyphButton()->DefaultValues().ButtonType = TGlyphButtonType::Checkbox;
    GlyphButton()->DefaultValues().Visible = true;
    GlyphButton()->RestoreDefaults();
}

void RegisterMultiDetailAppearances()
{
    // One class stands for all three, which works as long as they are registered and unregistered
    // together.
    if (TItemAppearanceRegistry::IsRegisteredFor(&TMultiDetailItemAppearance::staticMetaObject,
                                                 TItemAppearanceUse::Item))
        return;
    TItemAppearanceRegistry::Register(
        {u"MultiDetailItemTwoCheck"_s, &TMultiDetailItemAppearance::staticMetaObject,
         TItemAppearanceUse::Item, UnitName,
         [](QObject *aOwner) { return new TMultiDetailItemAppearance(aOwner); }});
    TItemAppearanceRegistry::Register(
        {u"MultiDetailItemTwoCheckDelete"_s, &TMultiDetailDeleteAppearance::staticMetaObject,
         TItemAppearanceUse::ItemEdit, UnitName,
         [](QObject *aOwner) { return new TMultiDetailDeleteAppearance(aOwner); }});
    TItemAppearanceRegistry::Register(
        {u"MultiDetailItemTwoCheckShowCheck"_s, &TMultiDetailShowCheckAppearance::staticMetaObject,
         TItemAppearanceUse::ItemEdit, UnitName,
         [](QObject *aOwner) { return new TMultiDetailShowCheckAppearance(aOwner); }});
    // The flag outlives an unregistration, so registering again does not queue the exit routine a
    // second time.
    static bool unregisteredAtEnd = false;
    if (!unregisteredAtEnd && QCoreApplication::instance() != nullptr) {
        qAddPostRoutine(UnregisterMultiDetailAppearances);
        unregisteredAtEnd = true;
    }
}

void UnregisterMultiDetailAppearances()
{
    TItemAppearanceRegistry::Unregister({&TMultiDetailItemAppearance::staticMetaObject,
                                         &TMultiDetailDeleteAppearance::staticMetaObject,
                                         &TMultiDetailShowCheckAppearance::staticMetaObject});
}
