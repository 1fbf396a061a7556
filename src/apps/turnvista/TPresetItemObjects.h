#pragma once

#include "apps/turnvista/TListItemObjectAppearance.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QSizeF>

// One object of an item with the rectangle the item layout gave it (item coordinates).
struct TPlacedListItemObject
{
    TListItemObjectAppearance *Object = nullptr;
    QRectF Rect;
};

// Base of the list item appearances: it owns the objects every preset item has (the main
// text, the image, the accessory and the glyph button), lays them out and tells of changes.
// Placement rules of the items:
// - an object's actual width is 0 while it is hidden, otherwise its stored width when that
//   is not 0, otherwise the width the layout set; its actual offset takes, on each axis, its
//   stored offset when not 0, otherwise the layout's;
// - down the item, a box is its stored height (the item's height when 0, never taller than
//   the item), placed by its vertical alignment and then moved by its actual offset;
// - across the item, the box starts at its alignment's place and is moved by its actual offset.
class TPresetItemObjects : public QObject
{
    Q_OBJECT

public:
    // Widths the layout gives the glyph button and the accessory when they store none.
    static constexpr qreal GlyphButtonWidth = 32;
    static constexpr qreal AccessoryWidth = 16;

    explicit TPresetItemObjects(QObject *aOwner = nullptr);

    TListItemObjectAppearance *Text() const { return FText; }
    TListItemObjectAppearance *Image() const { return FImage; }
    TListItemObjectAppearance *Accessory() const { return FAccessory; }
    TListItemObjectAppearance *GlyphButton() const { return FGlyphButton; }
    // The published objects, in drawing order.
    const QList<TListItemObjectAppearance *> &Objects() const { return FObjects; }

    virtual int DefaultHeight() const;
    // Appearances of one group can serve as item and item-edit appearance of one list.
    virtual QString GroupClassName() const;
    virtual QList<TPlacedListItemObject> Layout(const QSizeF &aItemSize) const;

    static qreal ActualWidth(const TListItemObjectSettings &aObject, qreal aLayoutWidth);
    static QPointF ActualOffset(const TListItemObjectSettings &aObject, const QPointF &aLayoutOffset);
    static QRectF ObjectRect(const TListItemObjectSettings &aObject, const QSizeF &aItemSize,
                             qreal aLayoutWidth, const QPointF &aLayoutOffset);

signals:
    void Changed();

protected:
    void AddObject(TListItemObjectAppearance *aObject);

private:
    TListItemObjectAppearance *FText;
    TListItemObjectAppearance *FImage;
    TListItemObjectAppearance *FAccessory;
    TListItemObjectAppearance *FGlyphButton;
    QList<TListItemObjectAppearance *> FObjects;
};
