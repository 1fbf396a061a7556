#include "apps/wicketeer/TCodebarInput.h"

#include "platform/Exception.h"

using namespace Qt::StringLiterals;

const QString TCodebarInput::AcceptedCharacters = u"0123456789"_s;

QString TCodebarInput::StripInputMask(const QString &aText, const QString &aInputMask)
{
    // A partial read of the scanner leaves no ticket number behind the mask.
    if (aText.size() <= aInputMask.size())
        throw EConvertError(u"Code trop court : avec le masque de saisie de %1 caractères, le code lu doit "
                            u"compter au moins %2 caractères."_s.arg(aInputMask.size())
                                .arg(aInputMask.size() + 1));
    return aText.mid(aInputMask.size());
}

int TCodebarInput::TicketNumber(const QString &aText)
{
    bool ok = false;
    const int number = aText.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(u"« %1 » n'est pas un numéro de billet valide."_s.arg(aText));
    return number;
}
