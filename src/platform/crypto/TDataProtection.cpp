/*
 * Seals secrets with AES-256-GCM for storage and opens them again. Protect() gets the key from
 * ReadOrMakeKey(), seals the UTF-8 bytes and puts the result, as one Base64 string, behind a
 * prefix. TryUnprotect() goes the other way with ReadKey(), which does not make a key, and
 * Unprotect() turns its failure into an empty text. The key file is the state they share; it is
 * read again for each value, and a value sealed under a lost key cannot be opened.
 */
#include "platform/crypto/TDataProtection.h"

#include "platform/crypto/TBase64.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtDebug>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// These sizes, in bytes, also fix the layout of stored values: changing one makes the values
// already on disk unreadable.
constexpr int KeySize = 32;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;

// Stored values are recognised by this text alone; if it changed, older sealed values would be
// handed back as if they were clear text.
QString Prefix()
{
    return QStringLiteral("dp1:");
}

QString DataRoot()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Brenmoor"));
}

using TCipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

TCipherContext NewContext()
{
    return TCipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

// nonce | ciphertext | tag, or empty when the cipher fails.
QByteArray Seal(const QByteArray &aKey, const QByteArray &aClear)
{
    // Five clear bytes give 12 + 5 + 16 = 33 bytes, which Protect() stores as 44 Base64 characters
    // after the 4 of the prefix.
    QByteArray out(NonceSize + aClear.size() + TagSize, Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    auto *cipher = nonce + NonceSize;
    const auto *key = reinterpret_cast<const unsigned char *>(aKey.constData());
    // A new nonce for each value: GCM loses its protection when one key seals two texts with the
    // same nonce.
    if (RAND_bytes(nonce, NonceSize) != 1)
        return {};
    TCipherContext ctx = NewContext();
    int len = 0;
    int total = 0;
    // No nonce length is set because 12 bytes is the default for GCM in OpenSSL.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key, nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), cipher, &len,
                          reinterpret_cast<const unsigned char *>(aClear.constData()),
                          int(aClear.size())) != 1)
        return {};
    total = len;
    // The tag exists only after this call, so it must come before EVP_CTRL_GCM_GET_TAG.
    if (EVP_EncryptFinal_ex(ctx.get(), cipher + total, &len) != 1)
        return {};
    total += len;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, cipher + total) != 1)
        return {};
    return out;
}

// The clear bytes, or nothing when the key is not the one that sealed them or the bytes were changed.
std::optional<QByteArray> Open(const QByteArray &aKey, const QByteArray &aSealed)
{
    // An empty text sealed takes 28 bytes, nonce and tag alone; anything shorter would make
    // cipherSize negative.
    if (aSealed.size() < NonceSize + TagSize)
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(aSealed.constData());
    const auto *cipher = nonce + NonceSize;
    const int cipherSize = int(aSealed.size()) - NonceSize - TagSize;
    // A copy, because the control call below takes a pointer to non-const data.
    QByteArray tag = aSealed.right(TagSize);
    QByteArray clear(cipherSize, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(clear.data());
    TCipherContext ctx = NewContext();
    int len = 0;
    if (!ctx ||
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char *>(aKey.constData()), nonce) != 1 ||
        EVP_DecryptUpdate(ctx.get(), out, &len, cipher, cipherSize) != 1)
        return std::nullopt;
    int total = len;
    // The tag is compared inside EVP_DecryptFinal_ex, so it must be set first. Until that call
    // succeeds the bytes in clear are unverified and must not leave this function.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), out + total, &len) != 1)
        return std::nullopt;
    total += len;
    clear.truncate(total);
    return clear;
}

} // namespace

QString TDataProtection::KeyFilePath()
{
    return QDir(DataRoot()).filePath(QStringLiteral("protection.key"));
}

bool TDataProtection::IsProtected(const QString &aStored)
{
    return aStored.startsWith(Prefix());
}

QByteArray TDataProtection::ReadKey()
{
    QFile file(KeyFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Asks for one byte more than a key holds, so a file that is too long gives 33 bytes and is
    // refused like one that is too short.
    const QByteArray key = file.read(KeySize + 1);
    return key.size() == KeySize ? key : QByteArray();
}

QByteArray TDataProtection::ReadOrMakeKey()
{
    const QString path = KeyFilePath();
    // Existence is tested apart from reading, since ReadKey() gives the same empty result for a
    // missing file and for a damaged one.
    if (QFileInfo::exists(path)) {
        const QByteArray key = ReadKey();
        // Never replace a key that exists: the secrets already sealed with it would be lost.
        if (key.isEmpty())
            throw EDataProtection(QStringLiteral("La clé de protection %1 est illisible").arg(path));
        return key;
    }

    const QString root = DataRoot();
    if (!QDir().mkpath(root))
        throw EDataProtection(QStringLiteral("Impossible de créer le dossier %1").arg(root));
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QByteArray key(KeySize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), KeySize) != 1)
        throw EDataProtection(QStringLiteral("Impossible de produire une clé de protection"));

    // Written under a temporary name, then linked into place: the key appears whole or not
    // at all, and of two programs starting together only one key wins and both use it.
    QByteArray temp = QFile::encodeName(path) + ".XXXXXX";
    const int fd = mkstemp(temp.data()); // mode 0600
    if (fd < 0)
        throw EDataProtection(QStringLiteral("Impossible de créer la clé de protection %1").arg(path));
    // The bytes are synced before the link gives them their final name, so that name does not
    // appear on a key still waiting to be written.
    const bool written = write(fd, key.constData(), KeySize) == KeySize && fsync(fd) == 0;
    close(fd);
    // link() fails with EEXIST when the name is taken, whereas rename() would silently replace
    // another program's key.
    const int linked = written ? link(temp.constData(), QFile::encodeName(path).constData()) : -1;
    // Saved at once, because unlink() may change errno.
    const int linkError = errno;
    unlink(temp.constData());
    if (linked == 0)
        return key;
    // Another program linked its key first; that key is used and ours is dropped, so both can open
    // each other's values.
    if (written && linkError == EEXIST) {
        const QByteArray other = ReadKey();
        if (!other.isEmpty())
            return other;
    }
    throw EDataProtection(QStringLiteral("Impossible de créer la clé de protection %1").arg(path));
}

QString TDataProtection::Protect(const QString &aClear)
{
    if (aClear.isEmpty())
        return QString();
    const QByteArray sealed = Seal(ReadOrMakeKey(), aClear.toUtf8());
    // Even the shortest sealed value has 28 bytes, so empty can only mean that Seal() failed.
    if (sealed.isEmpty())
        throw EDataProtection(QStringLiteral("Impossible de protéger la valeur"));
    // One line: the stored form lives in INI lines and table cells.
    return Prefix() + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> TDataProtection::TryUnprotect(const QString &aStored)
{
    if (!IsProtected(aStored))
        return aStored;
    std::optional<QByteArray> clear;
    // A key made now could open nothing sealed earlier, so a missing key simply counts as a
    // failure to open.
    const QByteArray key = ReadKey();
    if (!key.isEmpty()) {
        try {
            // Damaged Base64 raises EConvertError, which is turned into the same empty result as a
            // wrong key or a changed byte.
            clear = Open(key, TBase64::Decode(aStored.mid(Prefix().size())));
        } catch (const EConvertError &) {
            clear.reset();
        }
    }
    // Tests whether there is a result, not whether it is empty: a sealed empty text opens as an
    // empty text.
    if (!clear)
        return std::nullopt;
    return QString::fromUtf8(*clear);
}

QString TDataProtection::Unprotect(const QString &aStored)
{
    const std::optional<QString> clear = TryUnprotect(aStored);
    if (!clear) {
        qWarning().noquote() << QStringLiteral("Une valeur protégée n'a pas pu être déchiffrée avec la clé "
                                               "de cet utilisateur ; elle est lue vide.");
        return QString();
    }
    return *clear;
}
