#pragma once

#include "apps/turnvista/TPresetItemObjects.h"

#include <array>

// The multi-detail list item: an image, a main text and six detail texts stacked in lines,
// an accessory and, in the two edit variants, a glyph button. The statistics window's
// sample list shows the time as main text and the total and increase as Detail1 and Detail2.

inline constexpr int MultiDetailCount = 6;

// The stored settings of every object of a multi-detail item, as its layout reads them.
struct TMultiDetailObjects
{
    TListItemObjectSettings Text;
    std::array<TListItemObjectSettings, MultiDetailCount> Details;
    TListItemObjectSettings Image;
    TListItemObjectSettings Accessory;
    TListItemObjectSettings GlyphButton;
};

// Where each object of a multi-detail item goes, in item coordinates.
struct TMultiDetailRects
{
    QRectF Text;
    std::array<QRectF, MultiDetailCount> Details;
    QRectF Image;
    QRectF Accessory;
    QRectF GlyphButton;
};

// Lays out one item of the given size: the image after the glyph button, the texts after
// the image (or after the glyph button without one) and as wide as what the accessory
// leaves, the details where the text is unless they store a place of their own.
TMultiDetailRects LayoutMultiDetailItem(const QSizeF &aItemSize, const TMultiDetailObjects &aObjects);

class TMultiDetailItemAppearance : public TPresetItemObjects
{
    Q_OBJECT

public:
    explicit TMultiDetailItemAppearance(QObject *aOwner = nullptr);

    // aNumber from 1 to 6.
    TListItemObjectAppearance *MultiDetail(int aNumber) const;
    TListItemObjectAppearance *MultiDetail1() const { return FMultiDetails[0]; }
    TListItemObjectAppearance *MultiDetail2() const { return FMultiDetails[1]; }
    TListItemObjectAppearance *MultiDetail3() const { return FMultiDetails[2]; }
    TListItemObjectAppearance *MultiDetail4() const { return FMultiDetails[3]; }
    TListItemObjectAppearance *MultiDetail5() const { return FMultiDetails[4]; }
    TListItemObjectAppearance *MultiDetail6() const { return FMultiDetails[5]; }
    // Takes over the given object's settings; the owned object is never replaced.
    void SetMultiDetail(int aNumber, const TListItemObjectAppearance &aValue);

    int DefaultHeight() const override;
    QString GroupClassName() const override;
    QList<TPlacedListItemObject> Layout(const QSizeF &aItemSize) const override;

    TMultiDetailObjects ObjectSettings() const;

protected:
    // aClass: the class being built, which decides whether the glyph button is published.
    TMultiDetailItemAppearance(const QMetaObject *aClass, QObject *aOwner);

private:
    std::array<TListItemObjectAppearance *, MultiDetailCount> FMultiDetails{};
};

class TMultiDetailDeleteAppearance : public TMultiDetailItemAppearance
{
    Q_OBJECT

public:
    explicit TMultiDetailDeleteAppearance(QObject *aOwner = nullptr);
};

class TMultiDetailShowCheckAppearance : public TMultiDetailItemAppearance
{
    Q_OBJECT

public:
    explicit TMultiDetailShowCheckAppearance(QObject *aOwner = nullptr);
};

// Registers the three appearances ("MultiDetailItemTwoCheck", "MultiDetailItemTwoCheckDelete",
// "MultiDetailItemTwoCheckShowCheck") once per process; they are unregistered together when
// the application ends, or by UnregisterMultiDetailAppearances.
void RegisterMultiDetailAppearances();
void UnregisterMultiDetailAppearances();
