/*
 * Issues, looks up and drops bearer tokens in a map that threads share under one mutex.
 */
#include "testserver/TTokenStore.h"

#include <QMutexLocker>
#include <QRandomGenerator>

QString TTokenStore::Issue(const TTokenHolder &aHolder)
{
    // The 32 random bytes are filled as eight 32-bit words and become 43 URL-safe characters
    // without padding.
    QByteArray raw(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), raw.size() / 4);
    const QString token =
        QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    QMutexLocker lock(&FMutex);
    FTokens.insert(token, aHolder);
    return token;
}

std::optional<TTokenHolder> TTokenStore::Find(const QString &aToken) const
{
    QMutexLocker lock(&FMutex);
    const auto it = FTokens.constFind(aToken);
    if (it == FTokens.cend())
        return std::nullopt;
    // Returned as a copy, so it outlives the lock and a later RevokeAll().
    return *it;
}

void TTokenStore::RevokeAll()
{
    QMutexLocker lock(&FMutex);
    FTokens.clear();
}
