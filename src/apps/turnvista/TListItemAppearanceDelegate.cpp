/*
 * Paints list rows from an appearance object instead of the stock item drawing. The paint method
 * picks the current appearance, has ItemData collect the row's values in a hash keyed by object
 * name, asks the appearance for its layout and draws the visible objects by kind. Changes to the
 * delegate's options, its bindings or an appearance it created end in AppearanceChanged, which a
 * parent view answers with a new layout and a repaint. Row height comes from the same choice of
 * appearance, so sizeHint and paint must keep agreeing on height and spacing.
 */
#include "apps/turnvista/TListItemAppearanceDelegate.h"

#include "apps/turnvista/TItemAppearanceRegistry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {

Qt::Alignment HorizontalFlag(TListItemAlign aAlign)
{
    switch (aAlign) {
    case TListItemAlign::Leading:
        return Qt::AlignLeft;
    case TListItemAlign::Center:
        return Qt::AlignHCenter;
    case TListItemAlign::Trailing:
        return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

Qt::Alignment VerticalFlag(TListItemAlign aAlign)
{
    switch (aAlign) {
    case TListItemAlign::Leading:
        return Qt::AlignTop;
    case TListItemAlign::Center:
        return Qt::AlignVCenter;
    case TListItemAlign::Trailing:
        return Qt::AlignBottom;
    }
    return Qt::AlignVCenter;
}

void DrawAccessory(QPainter *aPainter, const QRectF &aRect, TAccessoryType aType, const QColor &aColor)
{
    const QPointF center = aRect.center();
    // Strokes scale with the shorter side. In a box 16 wide and 44 high, size is 9.6, so the More
    // chevron reaches 2.4 to each side of the centre and 4.8 above and below it.
    const qreal size = qMin(aRect.width(), aRect.height()) * 0.6;
    aPainter->setPen(QPen(aColor, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    aPainter->setBrush(Qt::NoBrush);
    switch (aType) {
    case TAccessoryType::More:
        aPainter->drawPolyline(QPolygonF{center + QPointF(-size / 4, -size / 2),
                                         center + QPointF(size / 4, 0),
                                         center + QPointF(-size / 4, size / 2)});
        break;
    case TAccessoryType::Checkmark:
        aPainter->drawPolyline(QPolygonF{center + QPointF(-size / 2, 0),
                                         center + QPointF(-size / 8, size / 2.5),
                                         center + QPointF(size / 2, -size / 2)});
        break;
    case TAccessoryType::Detail:
        aPainter->drawEllipse(center, size / 2, size / 2);
        // The y axis grows downwards, so this is the stem of an "i" and the point drawn next is
        // the dot above it.
        aPainter->drawLine(center + QPointF(0, -size / 8), center + QPointF(0, size / 4));
        aPainter->drawPoint(center + QPointF(0, -size / 4));
        break;
    }
}

void DrawGlyphButton(QPainter *aPainter, const QRectF &aRect, TGlyphButtonType aType, bool bChecked,
                     const QPalette &aPalette)
{
    const QPointF center = aRect.center();
    // A column 32 wide in an item 44 high gives a radius of 9.6, hence a check box of 19.2 by 19.2
    // or a disc of the same diameter.
    const qreal radius = qMin(aRect.width(), aRect.height()) * 0.3;
    // The check box takes its colours from the palette and returns early; Add and Delete share the
    // filled disc below.
    if (aType == TGlyphButtonType::Checkbox) {
        const QRectF box(center - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
        aPainter->setPen(QPen(aPalette.color(QPalette::Text), 1.2));
        aPainter->setBrush(aPalette.base());
        aPainter->drawRoundedRect(box, 2, 2);
        if (bChecked) {
            aPainter->setPen(
                QPen(aPalette.color(QPalette::Text), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            aPainter->drawPolyline(QPolygonF{center + QPointF(-radius * 0.6, 0),
                                             center + QPointF(-radius * 0.1, radius * 0.5),
                                             center + QPointF(radius * 0.6, -radius * 0.6)});
        }
        return;
    }
    aPainter->setPen(Qt::NoPen);
    aPainter->setBrush(aType == TGlyphButtonType::Delete ? QColor(214, 48, 49) : QColor(39, 174, 96));
    aPainter->drawEllipse(center, radius, radius);
    aPainter->setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    aPainter->drawLine(center - QPointF(radius * 0.55, 0), center + QPointF(radius * 0.55, 0));
    // The horizontal bar already drawn is the minus sign of Delete; Add needs the second bar to
    // become a plus.
    if (aType == TGlyphButtonType::Add)
        aPainter->drawLine(center - QPointF(0, radius * 0.55), center + QPointF(0, radius * 0.55));
}

} // namespace

TListItemAppearanceDelegate::TListItemAppearanceDelegate(QObject *aParent)
    : QStyledItemDelegate(aParent)
{
    // A delegate made for its view keeps that view's rows in step with the appearance.
    if (auto *view = qobject_cast<QAbstractItemView *>(aParent)) {
        // Passing the view as context object ends the connection when the view is destroyed, so
        // the captured pointer is not used after that. Rows are painted on the viewport, which is
        // why the update goes there.
        connect(this, &TListItemAppearanceDelegate::AppearanceChanged, view, [view] {
            view->doItemsLayout();
            view->viewport()->update();
        });
    }
}

void TListItemAppearanceDelegate::SetItemAppearance(const QString &aNameOrClass)
{
    FItemAppearance = Replace(FItemAppearance, aNameOrClass);
}

void TListItemAppearanceDelegate::SetItemEditAppearance(const QString &aNameOrClass)
{
    FItemEditAppearance = Replace(FItemEditAppearance, aNameOrClass);
}

// The signal goes out even when the value is unchanged, so each call costs a parent view a full
// layout. The other option setters below do the same.
void TListItemAppearanceDelegate::SetEditMode(bool bEditMode)
{
    FEditMode = bEditMode;
    emit AppearanceChanged();
}

void TListItemAppearanceDelegate::SetItemHeight(int aHeight)
{
    FItemHeight = aHeight;
    emit AppearanceChanged();
}

void TListItemAppearanceDelegate::SetItemEditHeight(int aHeight)
{
    FItemEditHeight = aHeight;
    emit AppearanceChanged();
}

void TListItemAppearanceDelegate::SetItemSpacing(int aSpacing)
{
    FItemSpacing = aSpacing;
    emit AppearanceChanged();
}

void TListItemAppearanceDelegate::SetShowSelection(bool bShow)
{
    FShowSelection = bShow;
    emit AppearanceChanged();
}

void TListItemAppearanceDelegate::BindMember(const QString &aMember, int aColumn)
{
    // Order matters: when two bindings fill the same key, ItemData lets the later one win.
    FBindings.append({aMember, aColumn});
    emit AppearanceChanged();
}

// Starts with the index's own display text and lets the bindings overwrite it in order. "Text", in
// any letter case, goes to the main text; another member is offered to the published objects,
// which translate it with DataKeyOf. If Detail1 is bound to column 2 and an object maps Detail1 to
// Data["det1"], column 2's display value is stored under "det1".
QHash<QString, QVariant> TListItemAppearanceDelegate::ItemData(const QModelIndex &aIndex) const
{
    QHash<QString, QVariant> data;
    const TPresetItemObjects *appearance = CurrentAppearance();
    // Without an appearance the main text still gets a key, so callers can read it under "Text".
    const QString textKey = appearance != nullptr ? appearance->Text()->Name() : u"Text"_s;
    data.insert(textKey, aIndex.data(Qt::DisplayRole));
    for (const auto &[member, column] : FBindings) {
        // An invalid sibling index reads as an invalid QVariant, which later becomes an empty
        // string and draws nothing.
        const QVariant value = aIndex.sibling(aIndex.row(), column).data(Qt::DisplayRole);
        if (member.compare(u"Text"_s, Qt::CaseInsensitive) == 0) {
            data.insert(textKey, value);
            continue;
        }
        if (appearance == nullptr)
            continue;
        for (const TListItemObjectAppearance *object : appearance->Objects()) {
            const QString key = object->DataKeyOf(member);
            if (!key.isEmpty())
                data.insert(key, value);
        }
    }
    return data;
}

TPresetItemObjects *TListItemAppearanceDelegate::CurrentAppearance() const
{
    // Edit mode without an edit appearance keeps the normal one. Both fields are QPointers and
    // become null if their object is destroyed, so callers have to test the result.
    if (FEditMode && FItemEditAppearance)
        return FItemEditAppearance;
    return FItemAppearance;
}

int TListItemAppearanceDelegate::ItemHeight() const
{
    // The stored height follows the edit mode alone. With an item height of 60, an edit height of
    // 0 and edit mode on, the 60 is not used: the current appearance's default applies. Negative
    // heights count as not set, like 0.
    const int height = FEditMode ? FItemEditHeight : FItemHeight;
    if (height > 0)
        return height;
    const TPresetItemObjects *appearance = CurrentAppearance();
    return appearance != nullptr ? appearance->DefaultHeight() : 44;
}

void TListItemAppearanceDelegate::paint(QPainter *aPainter, const QStyleOptionViewItem &aOption,
                                        const QModelIndex &aIndex) const
{
    const TPresetItemObjects *appearance = CurrentAppearance();
    if (appearance == nullptr) {
        QStyledItemDelegate::paint(aPainter, aOption, aIndex);
        return;
    }
    QStyleOptionViewItem option = aOption;
    // DrawObject receives this same option, so clearing the flag removes the highlighted text
    // colour along with the selection background.
    if (!FShowSelection)
        option.state &= ~QStyle::State_Selected;
    // Takes off the spacing that sizeHint added. With a spacing of 6 and an item height of 44, a
    // row at y 100 is 50 high and its item starts at 106, 44 high.
    const QRect itemRect = option.rect.adjusted(0, FItemSpacing, 0, 0);
    option.rect = itemRect;
    const QStyle *style = option.widget != nullptr ? option.widget->style() : QApplication::style();
    // The panel goes first so that the objects are drawn over the background and selection.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, aPainter, option.widget);

    const QHash<QString, QVariant> data = ItemData(aIndex);
    // The view uses one painter for many rows, so the clip, font and pen set here must be undone
    // afterwards.
    aPainter->save();
    aPainter->setRenderHint(QPainter::Antialiasing);
    // Stored offsets can push a box past the item; the clip keeps it out of the spacing and the
    // neighbouring rows.
    aPainter->setClipRect(itemRect);
    // The loop variable is a copy because its rectangle is moved from item coordinates, starting
    // at 0,0, to the row's place in the view. Hidden objects are part of the layout too, hence the
    // test.
    for (TPlacedListItemObject placed : appearance->Layout(itemRect.size())) {
        if (!placed.Object->Settings().Visible)
            continue;
        placed.Rect.translate(itemRect.topLeft());
        DrawObject(aPainter, option, placed, data, aIndex);
    }
    aPainter->restore();
}

QSize TListItemAppearanceDelegate::sizeHint(const QStyleOptionViewItem &aOption,
                                            const QModelIndex &aIndex) const
{
    const int width = aOption.rect.width() > 0 ? aOption.rect.width()
                                               : QStyledItemDelegate::sizeHint(aOption, aIndex).width();
    return {width, ItemHeight() + FItemSpacing};
}

TPresetItemObjects *TListItemAppearanceDelegate::Replace(TPresetItemObjects *aOld,
                                                         const QString &aNameOrClass)
{
    // Create throws for an unknown name. Calling it before the delete leaves the old appearance in
    // use when that happens.
    TPresetItemObjects *created = TItemAppearanceRegistry::Create(aNameOrClass, this);
    delete aOld;
    connect(created, &TPresetItemObjects::Changed, this, &TListItemAppearanceDelegate::AppearanceChanged);
    emit AppearanceChanged();
    return created;
}

void TListItemAppearanceDelegate::DrawObject(QPainter *aPainter, const QStyleOptionViewItem &aOption,
                                             const TPlacedListItemObject &aPlaced,
                                             const QHash<QString, QVariant> &aData,
                                             const QModelIndex &aIndex) const
{
    const TListItemObjectSettings &settings = aPlaced.Object->Settings();
    const bool selected = aOption.state.testFlag(QStyle::State_Selected);
    // An explicit text colour wins even on a selected row. The muted detail colour applies only to
    // unselected rows, so selected details keep the highlighted text colour.
    QColor color = aOption.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    if (settings.TextColor.isValid())
        color = settings.TextColor;
    else if (settings.IsDetailText && !selected)
        color = aOption.palette.color(QPalette::PlaceholderText);

    switch (aPlaced.Object->Kind()) {
    case TListItemObjectKind::Text: {
        // Values are looked up by object name, so a data member fills a text only when the key in
        // its expression equals that object's name.
        const QString text = aData.value(aPlaced.Object->Name()).toString();
        if (text.isEmpty())
            return;
        const QFont font = settings.Font.value_or(aOption.font);
        aPainter->setFont(font);
        aPainter->setPen(color);
        // Elision must measure with the font set on the painter, or the shortened text would not
        // fit its box.
        const QString shown =
            QFontMetrics(font).elidedText(text, Qt::ElideRight, qRound(aPlaced.Rect.width()));
        aPainter->drawText(aPlaced.Rect,
                           int(HorizontalFlag(settings.TextAlign) | VerticalFlag(settings.TextVertAlign)),
                           shown);
        break;
    }
    case TListItemObjectKind::Image: {
        // The icon comes from the painted index itself, not from a binding. A decoration that
        // cannot become a QIcon leaves the box empty.
        const QVariant decoration = aIndex.data(Qt::DecorationRole);
        if (decoration.canConvert<QIcon>())
            decoration.value<QIcon>().paint(aPainter, aPlaced.Rect.toRect());
        break;
    }
    case TListItemObjectKind::Accessory:
        DrawAccessory(aPainter, aPlaced.Rect, settings.AccessoryType, color);
        break;
    case TListItemObjectKind::GlyphButton:
        // A model without a check state yields an invalid value that reads as 0, unchecked. A
        // partial check also draws an empty box.
        DrawGlyphButton(aPainter, aPlaced.Rect, settings.ButtonType,
                        aIndex.data(Qt::CheckStateRole).toInt() == Qt::Checked, aOption.palette);
        break;
    }
}
