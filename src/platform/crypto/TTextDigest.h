#pragma once

#include <QByteArray>
#include <QString>

// Digests of texts in the form the club server stores member passwords: the text taken
// as one byte per UTF-16 code unit, a unit of 128 or above becoming "?".
class TTextDigest
{
public:
    static QByteArray SevenBitBytes(const QString &aText);
    // MD5 of SevenBitBytes(aText) as 32 lower-case hexadecimal digits.
    static QString MD5Hex(const QString &aText);
};
