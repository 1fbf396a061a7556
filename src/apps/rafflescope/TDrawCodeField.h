#pragma once

#include <QString>
#include <optional>

// The code field of the draw window, where a ticket number is typed or scanned: the keys
// it reacts to, by their key codes, and the number it holds.
class TDrawCodeField
{
public:
    static constexpr int KeyEnter = 13;
    static constexpr int KeyLeft = 37;  // previous prize
    static constexpr int KeyRight = 39; // next prize

    // The characters the field accepts.
    static const QString AcceptedCharacters;

    // The key code of a Qt key (Qt::Key) carrying aText, or 0 for a key the field does not
    // react to. A scanner's line feed ends its code as Enter does.
    static int KeyCode(int aQtKey, const QString &aText = QString());
    // The number typed in the field; nothing for a text that is not a signed 32-bit integer.
    static std::optional<int> TicketNumber(const QString &aText);
};
