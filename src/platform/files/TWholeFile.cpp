#include "platform/files/TWholeFile.h"

#include "platform/Exception.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace TWholeFile {

namespace {

struct TReason
{
    int Errno;
    const char16_t *French;
};

// The reasons a volunteer may meet when a file is written or read.
constexpr TReason FrenchReasons[] = {
    {ENOSPC, u"plus de place sur le disque"},
    {EDQUOT, u"le quota de disque est dépassé"},
    {EFBIG, u"le fichier dépasse la taille permise"},
    {EROFS, u"le disque est en lecture seule"},
    {EACCES, u"permission refusée"},
    {EPERM, u"opération non permise"},
    {EIO, u"erreur d'entrée-sortie du disque"},
    {ENOENT, u"le dossier n'existe pas"},
    {ENOTDIR, u"un élément du chemin n'est pas un dossier"},
    {EISDIR, u"c'est un dossier"},
    {EMFILE, u"trop de fichiers ouverts"},
    {ENFILE, u"trop de fichiers ouverts sur le système"},
};

[[noreturn]] void Fail(const QString &aPath, const QString &aReason)
{
    throw EInOutError(
        u"Impossible d'écrire le fichier %1 : %2."_s.arg(QDir::toNativeSeparators(aPath), aReason));
}

} // namespace

QString SystemReason(int aErrno)
{
    for (const TReason &reason : FrenchReasons) {
        if (reason.Errno == aErrno)
            return QString::fromUtf16(reason.French);
    }
    return qt_error_string(aErrno);
}

QString SystemReason(const QString &aQtReason)
{
    // Qt words the system's errors as the C library does.
    for (const TReason &reason : FrenchReasons) {
        if (aQtReason.compare(qt_error_string(reason.Errno), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(reason.French);
    }
    return aQtReason.isEmpty() ? u"erreur inconnue"_s : aQtReason;
}

void Write(const QString &aPath, const QByteArray &aBytes, TAccess aAccess)
{
    const bool isNew = !QFileInfo::exists(aPath);
    QSaveFile file(aPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        Fail(aPath, SystemReason(file.errorString()));
    if (aAccess == TAccess::OwnerOnly || (aAccess == TAccess::OwnerOnlyWhenNew && isNew))
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const auto failWriting = [&](int aErrno) {
        file.cancelWriting();
        Fail(aPath, SystemReason(aErrno));
    };
    // Written to the descriptor itself: a short write tells its error number, which the file
    // device does not keep, and QSaveFile::commit() does not report a failure at its own flush.
    const int descriptor = file.handle();
    const char *data = aBytes.constData();
    qint64 left = aBytes.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            failWriting(errno);
        if (written == 0)
            failWriting(EIO);
        data += written;
        left -= written;
    }
    // A file system that allocates its blocks late says at the sync that there is no room.
    if (::fsync(descriptor) != 0 && errno != EINVAL)
        failWriting(errno);
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0)
        failWriting(errno);
    if (status.st_size != aBytes.size())
        failWriting(EIO);
    if (!file.commit())
        Fail(aPath, SystemReason(file.errorString()));
}

QString SetAside(const QString &aPath, const QString &aLabel)
{
    for (int copy = 1;; ++copy) {
        const QString aside = aPath + u"."_s + aLabel + (copy > 1 ? u"-%1"_s.arg(copy) : QString());
        if (QFile::rename(aPath, aside))
            return aside;
        if (!QFileInfo::exists(aside))
            return QString();
    }
}

} // namespace TWholeFile
