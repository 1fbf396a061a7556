/*
 * Converts between UTF-16 text and Windows-1252 bytes through one table for 0x80 to 0x9F, read by
 * index when decoding and searched when encoding. Normalize chains both directions.
 */
#include "platform/memtable/TWin1252.h"

namespace {

// Bytes 0x80 to 0x9F; the others are the same code points as Latin-1.
constexpr char16_t KHighTable[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char EncodeChar(char16_t aChar)
{
    if (aChar < 0x80 || (aChar >= 0xA0 && aChar <= 0xFF))
        return char(aChar);
    // The index found is the byte's offset from 0x80: U+20AC at index 0 gives 0x80, U+0178 at
    // index 31 gives 0x9F.
    for (int i = 0; i < 32; ++i) {
        if (KHighTable[i] == aChar)
            return char(0x80 + i);
    }
    return '?';
}

} // namespace

QByteArray TWin1252::Encode(QStringView aText)
{
    QByteArray result(aText.size(), Qt::Uninitialized);
    char *out = result.data();
    for (QChar c : aText)
        *out++ = EncodeChar(c.unicode());
    return result;
}

QString TWin1252::Decode(QByteArrayView aBytes)
{
    QString result(aBytes.size(), Qt::Uninitialized);
    QChar *out = result.data();
    for (char b : aBytes) {
        const auto byte = static_cast<unsigned char>(b);
        *out++ = QChar(byte >= 0x80 && byte < 0xA0 ? KHighTable[byte - 0x80] : char16_t(byte));
    }
    return result;
}

QString TWin1252::Normalize(const QString &aText)
{
    // A "?" from EncodeChar means a loss unless the character was "?" itself; text without loss is
    // returned unconverted.
    for (QChar c : aText) {
        if (EncodeChar(c.unicode()) == '?' && c != u'?')
            return Decode(Encode(aText));
    }
    return aText;
}
