/*
 * Creates the four objects common to preset items and computes where boxes go inside an item.
 * Layout covers only the objects handed to AddObject; the constructor here adds none, so a derived
 * class decides what is placed and in which order. ObjectRect combines an object's settings with
 * the width and offset the layout proposes.
 */
#include "apps/turnvista/TPresetItemObjects.h"

using namespace Qt::StringLiterals;

namespace {

// The defaults are applied before the connection is made, so building an object raises no Changed
// on its owner. The owner is also the QObject parent and deletes the object.
TListItemObjectAppearance *MakeObject(TListItemObjectKind aKind, const QString &aName,
                                      const TListItemObjectSettings &aDefaults, TPresetItemObjects *aOwner)
{
    auto *object = new TListItemObjectAppearance(aKind, aName, aOwner);
    object->DefaultValues() = aDefaults;
    object->RestoreDefaults();
    QObject::connect(object, &TListItemObjectAppearance::Changed, aOwner, &TPresetItemObjects::Changed);
    return object;
}

// Returns the start of a box along one axis. An accessory 16 wide in an item 320 wide starts at
// 304 when trailing, at 152 when centred. A box larger than the room gets a negative start in both
// cases.
qreal Place(TListItemAlign aAlign, qreal aRoom, qreal aSize)
{
    switch (aAlign) {
    case TListItemAlign::Leading:
        return 0;
    case TListItemAlign::Center:
        return (aRoom - aSize) / 2;
    case TListItemAlign::Trailing:
        return aRoom - aSize;
    }
    return 0;
}

} // namespace

TPresetItemObjects::TPresetItemObjects(QObject *aOwner)
    : QObject(aOwner)
{
    TListItemObjectSettings text;
    FText = MakeObject(TListItemObjectKind::Text, u"Text"_s, text, this);

    TListItemObjectSettings image;
    image.Visible = false;
    FImage = MakeObject(TListItemObjectKind::Image, u"Image"_s, image, this);

    TListItemObjectSettings accessory;
    accessory.Align = TListItemAlign::Trailing;
    FAccessory = MakeObject(TListItemObjectKind::Accessory, u"Accessory"_s, accessory, this);

    // The glyph button belongs to editing: hidden until an edit appearance shows it.
    TListItemObjectSettings glyph;
    glyph.Visible = false;
    FGlyphButton = MakeObject(TListItemObjectKind::GlyphButton, u"GlyphButton"_s, glyph, this);
}

int TPresetItemObjects::DefaultHeight() const
{
    return 44;
}

QString TPresetItemObjects::GroupClassName() const
{
    // The call to metaObject is virtual, so a derived class with its own Q_OBJECT forms its own
    // group unless it overrides this.
    return QString::fromLatin1(metaObject()->className());
}

QList<TPlacedListItemObject> TPresetItemObjects::Layout(const QSizeF &aItemSize) const
{
    QList<TPlacedListItemObject> placed;
    for (TListItemObjectAppearance *object : FObjects) {
        // An object not named below, such as the image, keeps a layout width of 0 and needs a
        // stored width to be seen.
        qreal width = 0;
        if (object == FText)
            width = aItemSize.width();
        else if (object == FAccessory)
            width = AccessoryWidth;
        else if (object == FGlyphButton)
            width = GlyphButtonWidth;
        placed.append({object, ObjectRect(object->Settings(), aItemSize, width, {})});
    }
    return placed;
}

qreal TPresetItemObjects::ActualWidth(const TListItemObjectSettings &aObject, qreal aLayoutWidth)
{
    if (!aObject.Visible)
        return 0;
    return aObject.Width != 0 ? aObject.Width : aLayoutWidth;
}

QPointF TPresetItemObjects::ActualOffset(const TListItemObjectSettings &aObject, const QPointF &aLayoutOffset)
{
    // Each axis decides alone: a stored offset of (5, 0) with a layout offset of (10, 3) gives (5,
    // 3).
    return {aObject.PlaceOffset.x() != 0 ? aObject.PlaceOffset.x() : aLayoutOffset.x(),
            aObject.PlaceOffset.y() != 0 ? aObject.PlaceOffset.y() : aLayoutOffset.y()};
}

QRectF TPresetItemObjects::ObjectRect(const TListItemObjectSettings &aObject, const QSizeF &aItemSize,
                                      qreal aLayoutWidth, const QPointF &aLayoutOffset)
{
    const qreal width = ActualWidth(aObject, aLayoutWidth);
    // Only the height is limited to the item: a stored 60 in an item 44 high becomes 44, whereas a
    // stored width is taken as it is.
    const qreal height = aObject.Height != 0 ? qMin(aObject.Height, aItemSize.height()) : aItemSize.height();
    const QPointF offset = ActualOffset(aObject, aLayoutOffset);
    return {Place(aObject.Align, aItemSize.width(), width) + offset.x(),
            Place(aObject.VertAlign, aItemSize.height(), height) + offset.y(), width, height};
}

void TPresetItemObjects::AddObject(TListItemObjectAppearance *aObject)
{
    // Stores the pointer only; deletion stays with the object's QObject parent.
    FObjects.append(aObject);
}
