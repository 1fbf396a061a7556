/*
 * Keeps cached tables as files in the data folder, one per name whatever its letter case. Find
 * prefers the canonical file that Save writes, so Load gets the latest save even beside an older
 * copy.
 */
#include "core/clubdata/TClubCacheFiles.h"

#include "core/settings/uINIOperation.h"
#include "platform/Exception.h"
#include "platform/memtable/TMemTable.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

QString TClubCacheFiles::PathOf(const QString &aName)
{
    return QDir(uINIOperation::DataFolder).filePath(aName);
}

QString TClubCacheFiles::Find(const QString &aName)
{
    const QString canonical = PathOf(aName);
    if (QFile::exists(canonical))
        return canonical;
    const QStringList copies = uINIOperation::DataFolderCopies(aName);
    return copies.isEmpty() ? QString() : copies.first();
}

void TClubCacheFiles::Save(TMemTable &aTable, const QString &aName)
{
    const QString canonical = PathOf(aName);
    aTable.SaveToFile(canonical, TStorageFormat::Binary);
    // Copies go only after the write has returned, so a save that raises leaves them in place. The
    // comparison spares the file just written, should the list include it.
    for (const QString &copy : uINIOperation::DataFolderCopies(aName)) {
        if (copy != canonical && !QFile::remove(copy))
            throw EInOutError(u"Impossible de supprimer le fichier %1"_s.arg(copy));
    }
}

bool TClubCacheFiles::Load(TMemTable &aTable, const QString &aName)
{
    const QString path = Find(aName);
    if (path.isEmpty())
        return false;
    aTable.LoadFromFile(path, TStorageFormat::Binary);
    return true;
}
