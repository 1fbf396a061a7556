#include "apps/wicketeer/TSaleTicketCheck.h"

#include "platform/memtable/TMemTable.h"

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
    aEntries.Compagnie = BlankWhenEmpty(aEntries.Compagnie);
    if (aEntries.Telephone.isEmpty())
        return {false, TelephoneMissing, TSaleTicketField::Telephone};
    aEntries.Couriel = BlankWhenEmpty(aEntries.Couriel);
    if (aEntries.Vendeur.isEmpty())
        return {false, VendeurMissing, TSaleTicketField::None};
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
    bool ok = false;
    const int number = aNo.toInt(&ok);
    if (!ok)
        return false;
    // Read row by row, so that the table's cursor, which the grid shows, stays where the
    // operator left it.
    if (const TField *field = aTickets.FindField(u"BilletNo"_s)) {
        const int rows = aTickets.VisibleCount();
        for (int row = 0; row < rows; ++row) {
            const QVariant value = aTickets.Value(row, field->Index());
            if (!value.isNull() && value.toLongLong() == number)
                return true;
        }
    }
    // The door filters its tickets by the filter text alone: an empty one hides nothing.
    if (!aTickets.Filtered() || aTickets.Filter().isEmpty())
        return false;
    // A ticket the grid's filter hides is looked up in a copy, so that the filter stays too.
    TMemTable copy;
    copy.LoadFromBytes(aTickets.SaveToBytes(TStorageFormat::Binary), TStorageFormat::Binary);
    return copy.Locate(u"BilletNo"_s, number);
}
