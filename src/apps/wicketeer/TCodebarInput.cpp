#include "apps/wicketeer/TCodebarInput.h"

#include "platform/Exception.h"

using namespace Qt::StringLiterals;

const QString TCodebarInput::AcceptedCharacters = u"0123456789"_s;

QString TCodebarInput::StripInputMask(const QString &aText, const QString &aInputMask)
{
    return aText.mid(qMin(aInputMask.size(), aText.size()));
}

int TCodebarInput::TicketNumber(const QString &aText)
{
    bool ok = false;
    const int number = aText.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(u"'%1' is not a valid integer value"_s.arg(aText));
    return number;
}
