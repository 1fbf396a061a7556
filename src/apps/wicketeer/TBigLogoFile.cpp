/*
 * Keeps the chosen picture as a copy in the data folder, under its own file name. Install refuses
 * the names of the program's files, reads the source whole, writes the copy and only then erases
 * the previous one. Erase makes its own checks, so it deletes nothing but an unreserved file lying
 * directly in that folder.
 */
#include "apps/wicketeer/TBigLogoFile.h"

#include "core/clubdata/TClubTables.h"
#include "core/clubserver/uZIDovaroClient.h"
#include "core/settings/uINIOperation.h"
#include "platform/files/TWholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

const QString TBigLogoFile::PictureSettingsFile = u"WicketeerImage.INI"_s;

QStringList TBigLogoFile::ReservedNames()
{
    QStringList names{uINIOperation::IniFileName, PictureSettingsFile, TZIDovaro::ConnectionListFileName};
    for (const TClubTableDef &table : TClubTables::All()) {
        if (!table.CacheName.isEmpty())
            names.append(table.CacheName);
    }
    // Without this, an empty entry would make an empty file name count as reserved.
    names.removeAll(QString());
    return names;
}

bool TBigLogoFile::IsReserved(const QString &aFileName)
{
    // Cached tables are found whatever the letter case of their name, and so is the rest.
    return ReservedNames().contains(aFileName, Qt::CaseInsensitive);
}

void TBigLogoFile::CheckName(const QString &aFileName)
{
    if (IsReserved(aFileName))
        throw EBigLogoRefused(
            u"Le fichier %1 porte le nom d'un fichier du programme et ne peut pas servir d'image."_s.arg(
                aFileName));
}

bool TBigLogoFile::InDataFolder(const QString &aPath, const QString &aDataFolder)
{
    if (aPath.isEmpty() || aDataFolder.isEmpty())
        return false;
    // Canonical paths see through links and "..", but are empty for a missing folder; the test
    // keeps two missing folders from comparing as equal.
    const QString folder = QDir(aDataFolder).canonicalPath();
    return !folder.isEmpty() && QFileInfo(aPath).absoluteDir().canonicalPath() == folder;
}

QString TBigLogoFile::Install(const QString &aChosen, const QString &aDataFolder, const QString &aPrevious)
{
    const QFileInfo chosen(aChosen);
    if (!chosen.isFile())
        throw EInOutError(u"Le fichier %1 n'existe pas."_s.arg(QDir::toNativeSeparators(aChosen)));
    CheckName(chosen.fileName());
    const QString dest = QDir(aDataFolder).filePath(chosen.fileName());
    // The chosen file is already the copy, so nothing is written or erased. A destination that
    // does not exist has an empty canonical path and never matches.
    if (chosen.canonicalFilePath() == QFileInfo(dest).canonicalFilePath())
        return dest;

    QFile source(aChosen);
    if (!source.open(QIODevice::ReadOnly))
        throw EInOutError(u"Impossible de lire l'image %1 : %2"_s.arg(QDir::toNativeSeparators(aChosen),
                                                                      source.errorString()));
    const QByteArray picture = source.readAll();
    if (source.error() != QFileDevice::NoError)
        throw EInOutError(u"Impossible de lire l'image %1 : %2"_s.arg(QDir::toNativeSeparators(aChosen),
                                                                      source.errorString()));
    // A copy cut short by a full disk never replaces a picture of the same name.
    TWholeFile::Write(dest, picture);

    // Runs after the write, so a failed copy leaves the previous picture in place. When both have
    // the same name, erasing the previous one would delete the copy just written.
    if (!aPrevious.isEmpty() &&
        QFileInfo(aPrevious).canonicalFilePath() != QFileInfo(dest).canonicalFilePath())
        Erase(aPrevious, aDataFolder);
    return dest;
}

void TBigLogoFile::Erase(const QString &aImagePath, const QString &aDataFolder)
{
    const QFileInfo file(aImagePath);
    // Unsuitable paths are passed over silently, so Install can hand over a previous picture from
    // any folder.
    if (!file.exists() || file.isDir() || !InDataFolder(aImagePath, aDataFolder) ||
        IsReserved(file.fileName()))
        return;
    // An old copy that cannot be deleted costs only its room; the picture itself is gone.
    QFile::remove(aImagePath);
}
