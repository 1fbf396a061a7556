#include "platform/crypto/TTextDigest.h"

#include <QCryptographicHash>

QByteArray TTextDigest::SevenBitBytes(const QString &aText)
{
    QByteArray bytes;
    bytes.reserve(aText.size());
    for (const QChar c : aText)
        bytes.append(c.unicode() < 128 ? char(c.unicode()) : '?');
    return bytes;
}

QString TTextDigest::MD5Hex(const QString &aText)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(SevenBitBytes(aText), QCryptographicHash::Md5).toHex());
}
