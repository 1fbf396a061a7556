/*
 * Turns bytes into Base64 text broken into lines and back; Decode() drops line breaks wherever
 * they stand, then decodes strictly.
 */
#include "platform/crypto/TBase64.h"

#include "platform/Exception.h"

namespace {
constexpr qsizetype LineLength = 76;
}

QString TBase64::Encode(const QByteArray &aBytes)
{
    const QByteArray flat = aBytes.toBase64();
    QByteArray text;
    text.reserve(flat.size() + flat.size() / LineLength * 2);
    for (qsizetype i = 0; i < flat.size(); i += LineLength) {
        // The break goes before each line but the first: 100 bytes give 136 characters, written as
        // 76, CR LF, 60.
        if (i > 0)
            text.append("\r\n");
        text.append(flat.mid(i, LineLength));
    }
    return QString::fromLatin1(text);
}

QByteArray TBase64::Decode(const QString &aText)
{
    QByteArray flat;
    flat.reserve(aText.size());
    for (const QChar c : aText) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            continue;
        // Checked before the cast to char, which would keep the low byte and read U+0141 as "A".
        if (c.unicode() > 127)
            throw EConvertError(QStringLiteral("Texte Base64 invalide"));
        flat.append(char(c.unicode()));
    }
    auto result = QByteArray::fromBase64Encoding(flat, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        throw EConvertError(QStringLiteral("Texte Base64 invalide"));
    return *result;
}
