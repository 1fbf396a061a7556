#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Program-wide settings values of the running program and the routines that move them to
// and from its per-user settings file. One copy per process, used by the user-interface
// thread only. The settings file is only a copy of some of them: every value lives in
// memory for the life of the process.
namespace uINIOperation {

// Stored in the settings file, in the order of the file.
extern QString BaseURL; // club-server host, without scheme and without "/"
extern QString HostName;
extern QString Protocol;
extern QString DBName; // tenant database name of the club
extern QString Username;
extern QString Password; // stored protected
extern int uID;          // member id of the logged-in member
extern int rID;          // rights level
extern QDateTime LastRefresh;
extern QString LastPost;
extern QString CurrentClubYear;
extern QString CurrentFundRaising;
extern int DoorID;
extern QString InputMask;
extern int WinTop;
extern int WinLeft;
extern int WinHeight;
extern int WinWidth;
extern bool Fullscreen;
extern QString StyleName;
extern QString Language;
extern int NeedCheckUpdate;

// The door program's picture settings file.
extern QString ImagePath;

// Held in memory only.
extern QString IniFileName;
extern QString DataFolder; // ends with "/"
extern QString IniFilePath;
extern QString AppName;
extern QString ClubShortName;
extern int NewMemberID;
extern int EditedMemberID;
extern bool MemberNameChanged;
extern QString MemberOldName;
extern QString MemberNewName;
extern int SrvVerMajor;
extern int SrvVerMinor;
extern int SrvVerBuild;
extern bool UpdateFlag1;
extern bool UpdateFlag2;
extern bool UpdateFlag3;
extern QString SrvVersionText;
extern QString OSTag;
extern QString AppVersionText;
extern int DrawnTicketNo;

// Reads the 22 keys of the settings file at aPath, each with its default when missing or
// unconvertible. A missing file gives every default.
void ReadIniFile(const QString &aPath);
// Why the settings file at aPath cannot be read as the program's settings, in French and
// naming the file and the key: it cannot be opened, it has no "Connection" section, it lacks
// the club's database name ("DBName" missing or empty), its "BaseURL" is there without a
// value, or a key holds a value that does not convert to its kind (any other missing key is
// not a fault: a missing "BaseURL" reads as the default host).
// Empty when the file can be read. ReadIniFile would read such a value as its default,
// and a later write would store that default in place of what the user had.
QString SettingsFileFault(const QString &aPath);
// Writes all 22 values to the settings file at aPath in one replacement of the whole file;
// raises EInOutError (file) or EDataProtection (password key) and leaves the previous file
// as it was when it cannot. The values in memory are not changed.
void WriteIniFile(const QString &aPath);
void WriteImageIni(const QString &aPath);
void ReadImageIni(const QString &aPath);
// Stores the first three dot-separated numbers of aText; an empty part leaves its
// out-parameter unchanged; a part that is not a decimal integer raises EConvertError,
// the parts before it keeping their new values.
void SplitVersionText(const QString &aText, int &aMajor, int &aMinor, int &aBuild);

// IniFileName, DataFolder and IniFilePath of the running program, from its application
// name: <generic data location>/Brenmoor/<application name>/<application name>.INI.
// The folder itself is made by start-up.
void ComputeSettingsPaths();
// Every value back to its process-start state: zero, false, empty, and LastRefresh at
// day zero (1899-12-30).
void ResetSettingsValues();
// The user's short date format with the year in four digits, the form of "LastRefresh".
QString StoredDateFormat();
// aFormat with a two-digit year ("yy") widened to four ("yyyy"); quoted text is left alone.
QString FourDigitYearFormat(const QString &aFormat);

// The files of a folder are matched by name without regard to letter case, as the club's
// stations always did. Every file of aFolder (hidden and system ones too) whose name is
// aName in any letter case, by name; first the path of exactly that name, whenever anything
// stands there (a folder in its place is one, so that a caller sees it). Empty when there
// is none.
QStringList FileCopies(const QString &aFolder, const QString &aName);
// The same in DataFolder.
QStringList DataFolderCopies(const QString &aName);

// The local data reset: removes what the program keeps in its data folder so that the next
// start begins unbound (no settings file) and without cached tables; the connection list
// and the door's picture files stay. Names match without regard to letter case, every copy
// of a name is removed. A report lists, in deletion order, each removed path followed by CR
// CR, then " as been deleted."; files that exist but could not be removed follow, each with
// CR CR, then " could not be deleted.". Nothing raises; the values in memory stay.
// The settings file (IniFilePath), "Release.ini" and the eight edition release files.
QString DeleteSettingsFiles();
// The 28 cached tables by name, then every other "*.mtb" file (not listed in the report).
QString DeleteCachedTables();
// Every file (hidden ones too, no folder) whose name matches the last part of aMask, a full
// path whose last part may hold the wildcards "*" and "?".
void DeleteFilesByMask(const QString &aMask);
// DeleteSettingsFiles, then DeleteCachedTables: the two reports joined by CR CR CR CR.
QString ResetLocalData();

} // namespace uINIOperation
