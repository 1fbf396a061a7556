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

bool TCodebarInput::IsCarriageReturn(int aQtKey, const QString &aText)
{
    return aQtKey == Qt::Key_Return || aQtKey == Qt::Key_Enter || aText == u"\r"_s;
}

TCodebarInput::TScanKey TCodebarInput::ScanKey(int aQtKey, const QString &aText, bool bAfterCarriageReturn)
{
    if (IsCarriageReturn(aQtKey, aText))
        return TScanKey::EndsScan;
    // A line feed comes as its own key (0x0A) or as Ctrl+J; both carry the character.
    if (aText == u"\n"_s)
        return bAfterCarriageReturn ? TScanKey::EndsNothing : TScanKey::EndsScan;
    return TScanKey::Typed;
}

int TCodebarInput::TicketNumber(const QString &aText)
{
    bool ok = false;
    const int number = aText.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(u"« %1 » n'est pas un numéro de billet valide."_s.arg(aText));
    return number;
}
