#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointF>
#include <optional>

enum class TListItemAlign
{
    Leading,
    Center,
    Trailing
};

enum class TListItemObjectKind
{
    Text,
    Image,
    Accessory,
    GlyphButton
};

enum class TAccessoryType
{
    More,
    Checkmark,
    Detail
};

enum class TGlyphButtonType
{
    Add,
    Delete,
    Checkbox
};

// What a user of an appearance can set on one object of a list item. A width, height or
// offset of 0 is "not stored": the item layout's value is used instead.
struct TListItemObjectSettings
{
    bool Visible = true;
    qreal Width = 0;
    qreal Height = 0;
    QPointF PlaceOffset;
    TListItemAlign Align = TListItemAlign::Leading;     // the box across the item
    TListItemAlign VertAlign = TListItemAlign::Center;  // the box down the item
    TListItemAlign TextAlign = TListItemAlign::Leading; // the text across its box
    TListItemAlign TextVertAlign = TListItemAlign::Center;
    bool IsDetailText = false;
    QColor TextColor; // invalid: the view's colour (a muted one for detail texts)
    std::optional<QFont> Font;
    TAccessoryType AccessoryType = TAccessoryType::More;
    TGlyphButtonType ButtonType = TGlyphButtonType::Add;

    bool operator==(const TListItemObjectSettings &) const = default;
};

// One object of a list item appearance (a text, the image, the accessory or the glyph
// button): its current settings, the default values that RestoreDefaults puts back, and
// the data members through which a binding fills it.
class TListItemObjectAppearance : public QObject
{
    Q_OBJECT

public:
    TListItemObjectAppearance(TListItemObjectKind aKind, const QString &aName, QObject *aOwner = nullptr);

    TListItemObjectKind Kind() const { return FKind; }
    QString Name() const { return objectName(); }

    const TListItemObjectSettings &Settings() const { return FSettings; }
    void SetSettings(const TListItemObjectSettings &aSettings);
    // Copies another object's settings; this object stays the one its owner holds.
    void Assign(const TListItemObjectAppearance &aSource);

    TListItemObjectSettings &DefaultValues() { return FDefaults; }
    void RestoreDefaults();

    void SetVisible(bool bVisible);
    void SetWidth(qreal aWidth);
    void SetHeight(qreal aHeight);
    void SetPlaceOffset(const QPointF &aOffset);
    void SetVertAlign(TListItemAlign aAlign);
    void SetTextColor(const QColor &aColor);
    void SetAccessoryType(TAccessoryType aType);

    // Member name -> expression of the item data it designates, e.g. Detail1 -> Data["det1"].
    const QList<QPair<QString, QString>> &DataMembers() const { return FDataMembers; }
    void AddDataMember(const QString &aMember, const QString &aExpression);
    // The item data key of a member, or empty when the member is not one of this object.
    QString DataKeyOf(const QString &aMember) const;

signals:
    void Changed();

private:
    TListItemObjectKind FKind;
    TListItemObjectSettings FSettings;
    TListItemObjectSettings FDefaults;
    QList<QPair<QString, QString>> FDataMembers;
};
