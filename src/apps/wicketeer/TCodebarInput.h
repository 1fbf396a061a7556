#pragma once

#include <QString>

// The code field of the door window: what a scanner or an operator typed, turned into a
// ticket number.
class TCodebarInput
{
public:
    // The characters the field accepts.
    static const QString AcceptedCharacters;

    // aText without its first k characters, k being the length of the input mask (the
    // mask's characters do not count). The field itself keeps the scanned text, so a retry
    // after a failed validation strips it once again, not twice. Raises EConvertError, naming
    // the length expected, when nothing would be left.
    static QString StripInputMask(const QString &aText, const QString &aInputMask);
    // What a key does to the scan being typed. Scanners end a code with a carriage return
    // (the Enter key), a line feed, or both; each of the three ends exactly one scan.
    enum class TScanKey
    {
        Typed,      // part of the code, or an editing key
        EndsScan,   // the code is complete
        EndsNothing // the line feed of a CR LF pair: its scan has ended already
    };
    // aQtKey and aText of the key, and whether the key before it was a carriage return.
    static TScanKey ScanKey(int aQtKey, const QString &aText, bool bAfterCarriageReturn);
    static bool IsCarriageReturn(int aQtKey, const QString &aText);

    // The ticket number of aText; raises EConvertError for an empty text or one that is not
    // a signed 32-bit integer.
    static int TicketNumber(const QString &aText);
};
