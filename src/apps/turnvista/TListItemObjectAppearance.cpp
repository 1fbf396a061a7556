/*
 * Holds the settings, defaults and data members of one item object. The single-field setters,
 * Assign and RestoreDefaults go through SetSettings, which compares, stores and emits Changed, so
 * setting an equal value stays silent.
 */
#include "apps/turnvista/TListItemObjectAppearance.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Works on a copy: changing FSettings directly would make the comparison in SetSettings find no
// difference and suppress the signal.
template <typename TValue>
TListItemObjectSettings With(TListItemObjectSettings aSettings, TValue TListItemObjectSettings::*aField,
                             const TValue &aValue)
{
    aSettings.*aField = aValue;
    return aSettings;
}

} // namespace

TListItemObjectAppearance::TListItemObjectAppearance(TListItemObjectKind aKind, const QString &aName,
                                                     QObject *aOwner)
    : QObject(aOwner)
    , FKind(aKind)
{
    setObjectName(aName);
}

void TListItemObjectAppearance::SetSettings(const TListItemObjectSettings &aSettings)
{
    if (FSettings == aSettings)
        return;
    FSettings = aSettings;
    emit Changed();
}

void TListItemObjectAppearance::Assign(const TListItemObjectAppearance &aSource)
{
    SetSettings(aSource.FSettings);
}

void TListItemObjectAppearance::RestoreDefaults()
{
    // Edits made through DefaultValues reach the current settings only here, and send no signal
    // before that.
    SetSettings(FDefaults);
}

void TListItemObjectAppearance::SetVisible(bool bVisible)
{
    SetSettings(With(FSettings, &TListItemObjectSettings::Visible, bVisible));
}

void TListItemObjectAppearance::SetWidth(qreal aWidth)
{
    SetSettings(With(FSettings, &TListItemObjectSettings::Width, aWidth));
}

void TListItemObjectAppearance::SetHeight(qreal aHeight)
{
    SetSettings(With(FSettings, &TListItemObjectSettings::Height, aHeight));
}

void TListItemObjectAppearance::SetPlaceOffset(const QPointF &aOffset)
{
    SetSettings(With(FSettings, &TListItemObjectSettings::PlaceOffset, aOffset));
}

void TListItemObjectAppearance::SetVertAlign(TListItemAlign aAlign)
{
    SetSettings(With(FSettings, &TListItemObjectSettings::VertAlign, aAlign));
}

void TListItemObjectAppearance::SetTextColor(const QColor &aColor)
{
    SetSettings(With(FSettings, &TListItemObjectSettings::TextColor, aColor));
}

void TListItemObjectAppearance::SetAccessoryType(TAccessoryType aType)
{
    SetSettings(With(FSettings, &TListItemObjectSettings::AccessoryType, aType));
}

void TListItemObjectAppearance::AddDataMember(const QString &aMember, const QString &aExpression)
{
    // Duplicates are kept, and no Changed is emitted.
    FDataMembers.append({aMember, aExpression});
}

QString TListItemObjectAppearance::DataKeyOf(const QString &aMember) const
{
    // The whole expression must have this form: Data["det1"] gives det1, while a bare det1 gives
    // nothing.
    static const QRegularExpression itemData(uR"re(^Data\["(.*)"\]$)re"_s);
    for (const auto &[member, expression] : FDataMembers) {
        if (member.compare(aMember, Qt::CaseInsensitive) != 0)
            continue;
        // An entry whose name fits but whose expression does not is passed over, so a later entry
        // with the same name can still supply the key.
        const QRegularExpressionMatch match = itemData.match(expression);
        if (match.hasMatch())
            return match.captured(1);
    }
    return {};
}
