#pragma once

#include "apps/turnvista/TPresetItemObjects.h"

#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>

// Draws the rows of a list view with a registered list item appearance: each object of the
// appearance where its layout puts it, filled from the model's columns through the members
// bound to them ("Text" for the main text, a data member such as "Detail1" for the others).
class TListItemAppearanceDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Given its list view as parent, the delegate lays the view's rows out again on changes.
    explicit TListItemAppearanceDelegate(QObject *aParent = nullptr);

    // By registered name or class name; the delegate owns the appearance it creates.
    void SetItemAppearance(const QString &aNameOrClass);
    void SetItemEditAppearance(const QString &aNameOrClass);
    TPresetItemObjects *ItemAppearance() const { return FItemAppearance; }
    TPresetItemObjects *ItemEditAppearance() const { return FItemEditAppearance; }

    void SetEditMode(bool bEditMode);
    bool EditMode() const { return FEditMode; }
    // 0: the appearance's default height.
    void SetItemHeight(int aHeight);
    void SetItemEditHeight(int aHeight);
    // Empty space above each item.
    void SetItemSpacing(int aSpacing);
    void SetShowSelection(bool bShow);

    void BindMember(const QString &aMember, int aColumn);
    // The item data of a row, keyed by object name ("Text", "det1", ...).
    QHash<QString, QVariant> ItemData(const QModelIndex &aIndex) const;
    // The appearance and item size a row is drawn with.
    TPresetItemObjects *CurrentAppearance() const;
    int ItemHeight() const;

    void paint(QPainter *aPainter, const QStyleOptionViewItem &aOption,
               const QModelIndex &aIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem &aOption, const QModelIndex &aIndex) const override;

signals:
    // The look of the items changed: views repaint and lay out their rows again.
    void AppearanceChanged();

private:
    TPresetItemObjects *Replace(TPresetItemObjects *aOld, const QString &aNameOrClass);
    void DrawObject(QPainter *aPainter, const QStyleOptionViewItem &aOption,
                    const TPlacedListItemObject &aPlaced, const QHash<QString, QVariant> &aData,
                    const QModelIndex &aIndex) const;

    QPointer<TPresetItemObjects> FItemAppearance;
    QPointer<TPresetItemObjects> FItemEditAppearance;
    bool FEditMode = false;
    int FItemHeight = 0;
    int FItemEditHeight = 0;
    int FItemSpacing = 0;
    bool FShowSelection = true;
    QList<QPair<QString, int>> FBindings;
};
