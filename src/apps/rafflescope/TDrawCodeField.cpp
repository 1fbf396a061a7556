/*
 * Turns Qt keys into the field's own key codes and its text into a number.
 */
#include "apps/rafflescope/TDrawCodeField.h"

using namespace Qt::StringLiterals;

const QString TDrawCodeField::AcceptedCharacters = u"0123456789"_s;

int TDrawCodeField::KeyCode(int aQtKey, const QString &aText)
{
    // The text is tested before the key, so a line feed arriving under another key still gives 13.
    if (aText == u"\n"_s || aText == u"\r"_s)
        return KeyEnter;
    switch (aQtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KeyEnter;
    case Qt::Key_Left:
        return KeyLeft;
    case Qt::Key_Right:
        return KeyRight;
    default:
        return 0;
    }
}

std::optional<int> TDrawCodeField::TicketNumber(const QString &aText)
{
    bool valid = false;
    // Base 10 is fixed, so leading zeros are harmless: "0012" gives 12.
    const int number = aText.toInt(&valid, 10);
    if (!valid)
        return std::nullopt;
    return number;
}
