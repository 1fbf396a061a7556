#pragma once

#include <QByteArray>
#include <QString>

// Every file the programs write goes through here: the new content goes to a temporary file
// beside the old one, every byte of it is checked to have reached the disk, and only then does
// it replace the old file, in one rename. A write cut short (a full disk, a file-size limit, an
// input-output error) leaves the old file as it was, byte for byte, and says why. A file that
// cannot be read, or is not what the program writes, is never written over either: it is set
// aside under a name that says so.
namespace TWholeFile {

enum class TAccess
{
    Default,         // the permissions the system gives a new file, or the old file's
    OwnerOnly,       // readable and writable by its owner only (personal data)
    OwnerOnlyWhenNew // a new file is its owner's only; a file that exists keeps its permissions
};

// Replaces aPath with aBytes, whole or not at all. Raises EInOutError, in French, naming the
// file and the system's reason ("plus de place sur le disque", ...).
void Write(const QString &aPath, const QByteArray &aBytes, TAccess aAccess = TAccess::Default);

// Renames aPath to the first free name of aPath + "." + aLabel, then "-2", "-3"...: never over
// another file. The new path, or empty when the file could not be renamed.
QString SetAside(const QString &aPath, const QString &aLabel);

// The system's reason for error number aErrno, in French for the usual ones.
QString SystemReason(int aErrno);
// The same for a reason Qt gave in the system's own words; other texts come back unchanged.
QString SystemReason(const QString &aQtReason);

} // namespace TWholeFile
