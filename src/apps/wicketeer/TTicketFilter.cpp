/*
 * Turns the manual mode's fields and check box into a filter text, and judges single door numbers
 * by the same limit of 1. Build joins its conditions with AND and skips empty fields; with nothing
 * to filter on, it returns an empty text.
 */
#include "apps/wicketeer/TTicketFilter.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString NotEntered = u"DoorID < 1"_s;

} // namespace

QString TTicketFilter::Build(bool bShowControlled, const QString &aVendeur, const QString &aNomComplet,
                             const QString &aCompagnie, const QString &aTel)
{
    QString filter;
    QString joiner;
    if (!bShowControlled) {
        filter = NotEntered;
        joiner = u" AND "_s;
    }
    const std::pair<QString, const QString &> fields[] = {
        {u"lower(Vendeur) = "_s, aVendeur},
        {u"lower(AcheteurNomComplet) = "_s, aNomComplet},
        {u"lower(AcheteurCompagnie) = "_s, aCompagnie},
        {u"lower(AcheteurTel) = "_s, aTel},
    };
    for (const auto &[prefix, text] : fields) {
        if (text.isEmpty())
            continue;
        // The joiner stays empty until a first condition is in. With entered tickets hidden and
        // the seller "Roy", the result is DoorID < 1 AND lower(Vendeur) = 'roy*'.
        filter += joiner + prefix + QuotedPrefix(text);
        joiner = u" AND "_s;
    }
    return filter;
}

QString TTicketFilter::ControlFilter(bool bShowControlled)
{
    return bShowControlled ? QString() : NotEntered;
}

QString TTicketFilter::QuotedPrefix(const QString &aText)
{
    // Lower case matches the lower() on the column side. Doubling the quotes keeps a name like
    // O'Neil within its literal: 'o''neil*'.
    QString text = aText.toLower() + u'*';
    text.replace(u'\'', u"''"_s);
    return u'\'' + text + u'\'';
}

bool TTicketFilter::IsEntered(const QVariant &aDoorID)
{
    if (aDoorID.isNull())
        return false;
    const QString text = aDoorID.toString().trimmed();
    if (text.isEmpty())
        return false;
    bool ok = false;
    const qlonglong door = text.toLongLong(&ok);
    return ok && door > 0;
}
