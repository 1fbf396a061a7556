/*
 * Validates the entries of a door sale and looks up whether the ticket is already taken. Check
 * returns at the first failure, with its message and the field to focus; the sold test reaches it
 * as a callback, so it needs no table itself. IsSold answers that question from the loaded ticket
 * table, without changing anything in it.
 */
#include "apps/wicketeer/TSaleTicketCheck.h"

#include "platform/memtable/TMemTable.h"

#include <algorithm>

using namespace Qt::StringLiterals;

const QString TSaleTicketCheck::NoMissing =
    u"Vous devez d'abbord entrez un numéro de billet (faire un scan avec le billet)"_s;
const QString TSaleTicketCheck::NomMissing = u"Vous devez entrez un nom pour l'acheteur"_s;
const QString TSaleTicketCheck::TelephoneMissing = u"Vous devez entrez un no. de téléphone pour l'acheteur"_s;
const QString TSaleTicketCheck::VendeurMissing = u"Vous devez sélectionner un vendeur"_s;
const QString TSaleTicketCheck::AlreadySold =
    u"Le numéro de billet donné existe déjà, il est déja assigné a quelqu'un, veuillez utiliser un "
    u"billet non assigné !"_s;

TSaleTicketVerdict TSaleTicketCheck::Check(TSaleTicketEntries &aEntries,
                                           const std::function<bool(const QString &)> &aIsSold)
{
    if (aEntries.No.isEmpty())
        return {false, NoMissing, TSaleTicketField::No};
    if (aEntries.Nom.isEmpty())
        return {false, NomMissing, TSaleTicketField::Nom};
    // Written back before the phone test, so a failure from there on leaves the blank in the
    // caller's entries, while a missing number or name leaves them untouched.
    aEntries.Compagnie = BlankWhenEmpty(aEntries.Compagnie);
    if (aEntries.Telephone.isEmpty())
        return {false, TelephoneMissing, TSaleTicketField::Telephone};
    aEntries.Couriel = BlankWhenEmpty(aEntries.Couriel);
    if (aEntries.Vendeur.isEmpty())
        return {false, VendeurMissing, TSaleTicketField::None};
    // Asked last, so the lookup runs only once every required entry is filled.
    if (aIsSold(aEntries.No))
        return {false, AlreadySold, TSaleTicketField::None};
    return {true, QString(), TSaleTicketField::None};
}

QString TSaleTicketCheck::BlankWhenEmpty(const QString &aText)
{
    return aText.isEmpty() || aText == u"."_s ? u" "_s : aText;
}

bool TSaleTicketCheck::IsSold(TMemTable &aTickets, const QString &aNo)
{
    if (!aTickets.Active())
        return false;
    // False means only that no ticket matches: cmdSaleTicketClick turns a text that is no number
    // away through TCodebarInput::TicketNumber.
    bool ok = false;
    const int number = aNo.toInt(&ok);
    if (!ok)
        return false;
    // Every loaded ticket, also one the grid's filter hides; the cursor the grid shows and
    // the filter stay as the operator left them.
    const TField *field = aTickets.FindField(u"BilletNo"_s);
    if (!field)
        return false;
    const QVariantList numbers = aTickets.ValuesOfAllRows(field->Index());
    // Numbers are compared, not texts, so "0012" finds ticket 12. A null cell is skipped because
    // it would convert to 0 and match a ticket 0.
    return std::any_of(numbers.cbegin(), numbers.cend(),
                       [number](const QVariant &aNo) { return !aNo.isNull() && aNo.toLongLong() == number; });
}
