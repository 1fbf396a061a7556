#pragma once

#include "platform/Exception.h"

#include <QString>
#include <QStringList>

// A chosen picture whose name is one of the files the program keeps in its data folder.
class EBigLogoRefused : public Exception
{
public:
    using Exception::Exception;
};

// The big picture of the door window lives as a copy in the data folder, named after the
// chosen file. These are its file operations: putting a copy in place so that a failed
// copy keeps the earlier picture, and deleting a copy without ever reaching a file outside
// the data folder or one of the program's own files there.
class TBigLogoFile
{
public:
    // The picture settings file of the data folder, which names the copy.
    static const QString PictureSettingsFile;

    // The names that a picture copy must not take: the settings file, the picture settings
    // file, the saved connection list and every cached table.
    static QStringList ReservedNames();
    static bool IsReserved(const QString &aFileName);
    // Raises EBigLogoRefused when a picture may not be copied under aFileName.
    static void CheckName(const QString &aFileName);
    // Whether aPath names an entry of aDataFolder itself (not of a folder below or above).
    static bool InDataFolder(const QString &aPath, const QString &aDataFolder);

    // Copies aChosen to aDataFolder under its own name, written under a temporary name and
    // renamed into place, then deletes the earlier copy aPrevious; returns the copy's path.
    // The chosen file that already is that copy is kept as it is. Raises EBigLogoRefused
    // for a reserved name, EInOutError when the file cannot be read or the copy written;
    // the earlier copy then stays.
    static QString Install(const QString &aChosen, const QString &aDataFolder, const QString &aPrevious);
    // Deletes the copy at aImagePath when it exists in aDataFolder and is no reserved file.
    static void Erase(const QString &aImagePath, const QString &aDataFolder);
};
