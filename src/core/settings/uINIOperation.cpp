/*
 * Holds the program's settings and session values as globals, moves the stored ones to and from an
 * INI file, and deletes the program's local files. One key table ties each INI key to its global
 * and default; reading, checking and writing all walk it, so a new setting needs one entry there.
 * ComputeSettingsPaths must run before DataFolder or IniFilePath is used. SettingsFileFault
 * explains a damaged file, while ReadIniFile quietly falls back to defaults. The deleting
 * functions return a text report of what was removed and what could not be.
 */
#include "core/settings/uINIOperation.h"

#include "platform/Exception.h"
#include "platform/crypto/TDataProtection.h"
#include "platform/ini/TDeployment.h"
#include "platform/ini/TIniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QVariant>

#include <variant>
#include <vector>

namespace uINIOperation {

namespace {

// Day zero of the OLE and Delphi date types, used here as the value of LastRefresh while no
// settings have been read.
QDateTime DayZero()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

} // namespace

// These hold empty or zero values until ReadIniFile runs, not the defaults of the key table:
// WinHeight is 0 here, but 648 after reading a file without that key.
QString BaseURL;
QString HostName;
QString Protocol;
QString DBName;
QString Username;
QString Password;
int uID = 0;
int rID = 0;
QDateTime LastRefresh = DayZero();
QString LastPost;
QString CurrentClubYear;
QString CurrentFundRaising;
int DoorID = 0;
QString InputMask;
int WinTop = 0;
int WinLeft = 0;
int WinHeight = 0;
int WinWidth = 0;
bool Fullscreen = false;
QString StyleName;
QString Language;
int NeedCheckUpdate = 0;

// Not part of the key table: WriteImageIni and ReadImageIni handle it separately.
QString ImagePath;

// From here on the values live only in memory; no INI function stores them.
QString IniFileName;
QString DataFolder;
QString IniFilePath;
QString AppName;
QString ClubShortName;
int NewMemberID = 0;
int EditedMemberID = 0;
bool MemberNameChanged = false;
QString MemberOldName;
QString MemberNewName;
int SrvVerMajor = 0;
int SrvVerMinor = 0;
int SrvVerBuild = 0;
bool UpdateFlag1 = false;
bool UpdateFlag2 = false;
bool UpdateFlag3 = false;
QString SrvVersionText;
QString OSTag;
QString AppVersionText;
int DrawnTicketNo = 0;

namespace {

// A plain text, or the password, which is kept protected on disk.
struct TText
{
    QString *Value;
    // When true, ReadKey unprotects the stored text and StoredText protects it again. Only the
    // Password entry sets it.
    bool Protected = false;
};
using TTarget = std::variant<TText, int *, bool *, QDateTime *>;

// Ties one INI key to the global it fills. Target points at the global itself, so reading a key
// changes the setting at once, and its type decides how the text is converted.
struct TKey
{
    QString Section;
    QString Name;
    TTarget Target;
    QVariant Default;
};

// Joins several lambdas into one visitor for std::visit. A target type without a matching lambda
// fails to compile, so adding a kind to TTarget points out each place that must handle it.
template <class... T> struct TOverloaded : T...
{
    using T::operator()...;
};
template <class... T> TOverloaded(T...) -> TOverloaded<T...>;

// The 22 keys, in the order in which they are read and written.
std::vector<TKey> KeyTable()
{
    // The table is built anew at each call, so its defaults follow the deployment values and, for
    // LastRefresh, the current time.
    const TDeploymentValues &deployment = TDeployment::Values();
    const QString connection = QStringLiteral("Connection");
    const QString application = QStringLiteral("Application");
    const QString aspect = QStringLiteral("Aspect");
    return {
        {connection, QStringLiteral("BaseURL"), TText{&BaseURL}, deployment.DefaultHost},
        {connection, QStringLiteral("HostName"), TText{&HostName}, deployment.HostName},
        {connection, QStringLiteral("Protocol"), TText{&Protocol}, QStringLiteral("https")},
        {connection, QStringLiteral("DBName"), TText{&DBName}, QString()},
        {connection, QStringLiteral("Username"), TText{&Username}, QString()},
        {connection, QStringLiteral("Password"), TText{&Password, true}, QString()},
        {connection, QStringLiteral("uID"), &uID, 0},
        {connection, QStringLiteral("rID"), &rID, 5},
        {application, QStringLiteral("LastRefresh"), &LastRefresh, QDateTime::currentDateTime()},
        {application, QStringLiteral("LastPost"), TText{&LastPost}, QString()},
        {application, QStringLiteral("CurrentClubYear"), TText{&CurrentClubYear}, QString()},
        {application, QStringLiteral("CurrentFundRaising"), TText{&CurrentFundRaising}, QString()},
        {application, QStringLiteral("DoorID"), &DoorID, 1},
        {application, QStringLiteral("InputMask"), TText{&InputMask}, QString()},
        {aspect, QStringLiteral("Top"), &WinTop, 0},
        {aspect, QStringLiteral("Left"), &WinLeft, 0},
        {aspect, QStringLiteral("Height"), &WinHeight, 648},
        {aspect, QStringLiteral("Width"), &WinWidth, 1125},
        {aspect, QStringLiteral("Fullscreen"), &Fullscreen, false},
        {aspect, QStringLiteral("StyleName"), TText{&StyleName}, QStringLiteral("Light")},
        {QStringLiteral("Lang"), QStringLiteral("Language"), TText{&Language}, QStringLiteral("Follow OS")},
        {QStringLiteral("AutoUpdate"), QStringLiteral("NeedCheckUpdate"), &NeedCheckUpdate, 0},
    };
}

// Accepts a whole decimal number with blanks around it: " 12 " gives 12, while an empty text,
// "12a" or a number too large for int gives no value.
std::optional<int> ToInteger(const QString &aText)
{
    bool ok = false;
    const int value = aText.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Reads the form that StoredText writes, in the system's locale, and sets the time to midnight. A
// text written under a locale with another date order may therefore not convert.
std::optional<QDateTime> ToDate(const QString &aText)
{
    const QDate date = QLocale::system().toDate(aText.trimmed(), StoredDateFormat());
    return date.isValid() ? std::optional<QDateTime>(QDateTime(date, QTime(0, 0))) : std::nullopt;
}

// What a stored value of aKey's kind must read as, for the damaged-file message; empty for
// text, which takes any value.
QString ExpectedForm(const TKey &aKey)
{
    return std::visit(TOverloaded{
                          [](const TText &) { return QString(); },
                          [](int *) { return QStringLiteral("un nombre entier"); },
                          [](bool *) { return QStringLiteral("un nombre entier (0 ou 1)"); },
                          [](QDateTime *) {
                              // Shows today's date in the expected form, so the user sees a valid
                              // example for this computer's locale.
                              return QStringLiteral("une date comme %1")
                                  .arg(QLocale::system().toString(QDate::currentDate(), StoredDateFormat()));
                          },
                      },
                      aKey.Target);
}

// Uses the same conversions as ReadKey, so for numbers, flags and dates it refuses exactly the
// values that ReadKey would replace with a default. A protected text is not tried here and counts
// as convertible.
bool Converts(const TKey &aKey, const QString &aText)
{
    return std::visit(TOverloaded{
                          [](const TText &) { return true; },
                          [&](int *) { return ToInteger(aText).has_value(); },
                          [&](bool *) { return ToInteger(aText).has_value(); },
                          [&](QDateTime *) { return ToDate(aText).has_value(); },
                      },
                      aKey.Target);
}

void ReadKey(const TIniFile &aIni, const TKey &aKey)
{
    const QString text = aIni.ReadString(aKey.Section, aKey.Name, QString());
    // An empty text could mean a missing key or an empty value. For texts the two differ: a
    // missing key takes the default, an empty value stays empty.
    const bool present = aIni.ValueExists(aKey.Section, aKey.Name);
    std::visit(TOverloaded{
                   [&](const TText &t) {
                       if (!present)
                           *t.Value = aKey.Default.toString();
                       else
                           *t.Value = t.Protected ? TDataProtection::Unprotect(text) : text;
                   },
                   [&](int *v) { *v = ToInteger(text).value_or(aKey.Default.toInt()); },
                   [&](bool *v) {
                       // Any number other than 0 counts as true, so 2 reads as true and is written
                       // back as 1. A missing or unreadable value takes the default.
                       const std::optional<int> i = ToInteger(text);
                       *v = i ? *i != 0 : aKey.Default.toBool();
                   },
                   [&](QDateTime *v) { *v = ToDate(text).value_or(aKey.Default.toDateTime()); },
               },
               aKey.Target);
}

// The reverse of ReadKey. Only the day of a date is kept: 15:30 on some day reads back as midnight
// of that day. An invalid date is stored as an empty text, which later reads as the default.
QString StoredText(const TKey &aKey)
{
    return std::visit(
        TOverloaded{
            [](const TText &t) { return t.Protected ? TDataProtection::Protect(*t.Value) : *t.Value; },
            [](int *v) { return QString::number(*v); },
            [](bool *v) { return *v ? QStringLiteral("1") : QStringLiteral("0"); },
            [](QDateTime *v) {
                return v->isValid() ? QLocale::system().toString(v->date(), StoredDateFormat()) : QString();
            },
        },
        aKey.Target);
}

QString ImageSection()
{
    return QStringLiteral("Settings");
}

QString ImageKey()
{
    return QStringLiteral("ImagePath");
}

} // namespace

// Sets every global of the key table, from the file or from its default, and reports no unreadable
// number or date. Call SettingsFileFault first where such a value must be noticed.
void ReadIniFile(const QString &aPath)
{
    const TIniFile ini(aPath);
    for (const TKey &key : KeyTable())
        ReadKey(ini, key);
}

// Returns the message for the first fault found, or an empty text when there is none. It changes
// no setting, so it can run before ReadIniFile.
QString SettingsFileFault(const QString &aPath)
{
    const QString shown = QDir::toNativeSeparators(aPath);
    QFile file(aPath);
    // Opened directly only to learn whether the file can be read and, if not, the system's reason
    // for the message.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Le fichier de paramètres %1 ne peut pas être lu : %2")
            .arg(shown, file.errorString());
    file.close();
    const TIniFile ini(aPath);
    const QString connection = QStringLiteral("Connection");
    if (!ini.SectionExists(connection))
        return QStringLiteral("Le fichier de paramètres %1 est endommagé : il n'a pas de section [%2].")
            .arg(shown, connection);
    // Without the club's database name no club is bound: a file cut short before it is read
    // as damaged rather than with its empty default. A missing "BaseURL" takes the default
    // host, but one written without its value leaves no server to reach.
    for (const QString &needed : {QStringLiteral("BaseURL"), QStringLiteral("DBName")}) {
        // Three outcomes: a missing BaseURL passes, a missing DBName is a fault, and either key
        // with only blanks as its value is a fault too.
        const bool present = ini.ValueExists(connection, needed);
        if (!present && needed == QLatin1String("BaseURL"))
            continue;
        if (present && !ini.ReadString(connection, needed, QString()).trimmed().isEmpty())
            continue;
        return QStringLiteral("Le fichier de paramètres %1 est endommagé : la clé %2 de la section [%3] %4, "
                              "alors que le programme en a besoin pour joindre son club.")
            .arg(shown, needed, connection,
                 present ? QStringLiteral("n'a pas de valeur") : QStringLiteral("manque"));
    }
    for (const TKey &key : KeyTable()) {
        // An absent key is no fault here, since ReadKey has a default for it.
        if (!ini.ValueExists(key.Section, key.Name))
            continue;
        const QString text = ini.ReadString(key.Section, key.Name, QString());
        if (Converts(key, text))
            continue;
        // Cut to 40 characters to keep the message short. The password cannot appear in it,
        // because text keys always pass Converts.
        const QString value = text.isEmpty() ? QStringLiteral("n'a pas de valeur")
                                             : QStringLiteral("vaut « %1 »").arg(text.left(40));
        return QStringLiteral("Le fichier de paramètres %1 est endommagé : la clé %2 de la section [%3] %4 "
                              "alors qu'elle doit contenir %5.")
            .arg(shown, key.Name, key.Section, value, ExpectedForm(key));
    }
    return QString();
}

// Writes every key of the table, changed or not, so defaults taken by ReadIniFile become stored
// values and no longer follow a later change of the deployment.
void WriteIniFile(const QString &aPath)
{
    TIniFile ini(aPath);
    for (const TKey &key : KeyTable())
        ini.WriteString(key.Section, key.Name, StoredText(key));
    ini.UpdateFile();
}

void WriteImageIni(const QString &aPath)
{
    TIniFile ini(aPath);
    ini.WriteString(ImageSection(), ImageKey(), ImagePath);
    ini.UpdateFile();
}

// A missing key leaves ImagePath empty.
void ReadImageIni(const QString &aPath)
{
    ImagePath = TIniFile(aPath).ReadString(ImageSection(), ImageKey(), QString());
}

// "2.14.130" gives 2, 14 and 130. With "3.5" aBuild keeps the value it came with, as does aMinor
// for the empty part of "1..7", so callers must set all three beforehand. A fourth part is
// ignored. "2.x" raises EConvertError after aMajor has already become 2.
void SplitVersionText(const QString &aText, int &aMajor, int &aMinor, int &aBuild)
{
    // Whole integers: a part above 127 must still compare as newer than a smaller one.
    int *results[] = {&aMajor, &aMinor, &aBuild};
    const QStringList parts = aText.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < 3 && i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (part.isEmpty())
            continue;
        bool ok = false;
        const int value = part.toInt(&ok, 10);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' n'est pas une valeur entière valide").arg(part));
        *results[i] = value;
    }
}

// Needs the application name to be set already, since both the folder and the file are named after
// it. It only builds the texts and creates no folder.
void ComputeSettingsPaths()
{
    const QString program = QCoreApplication::applicationName();
    IniFileName = program + QStringLiteral(".INI");
    // The final "/" is required: IniFilePath is made by joining the two texts directly.
    DataFolder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                     .filePath(QStringLiteral("Brenmoor/") + program) +
                 QLatin1Char('/');
    IniFilePath = DataFolder + IniFileName;
}

// Sets each global above to empty, zero or false, not to the defaults of the key table. The paths
// are cleared too, so ComputeSettingsPaths must run again before the data folder is used. A new
// global has to be added to one of these lists.
void ResetSettingsValues()
{
    for (QString *text :
         {&BaseURL,       &HostName,        &Protocol,           &DBName,      &Username,      &Password,
          &LastPost,      &CurrentClubYear, &CurrentFundRaising, &InputMask,   &StyleName,     &Language,
          &ImagePath,     &IniFileName,     &DataFolder,         &IniFilePath, &AppName,       &ClubShortName,
          &MemberOldName, &MemberNewName,   &SrvVersionText,     &OSTag,       &AppVersionText})
        text->clear();
    for (int *number :
         {&uID, &rID, &DoorID, &WinTop, &WinLeft, &WinHeight, &WinWidth, &NeedCheckUpdate, &NewMemberID,
          &EditedMemberID, &SrvVerMajor, &SrvVerMinor, &SrvVerBuild, &DrawnTicketNo})
        *number = 0;
    for (bool *flag : {&Fullscreen, &MemberNameChanged, &UpdateFlag1, &UpdateFlag2, &UpdateFlag3})
        *flag = false;
    LastRefresh = DayZero();
}

// Writing, reading and the damaged-file message all take the format from here, so a date is
// expected in the form in which it was stored.
QString StoredDateFormat()
{
    // A two-digit year would read back in another century.
    return FourDigitYearFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
}

// Goes through the format in runs of equal characters and widens a run of exactly two "y".
// "dd/MM/yy" splits into "dd", "/", "MM", "/" and "yy" and becomes "dd/MM/yyyy"; a run of four "y"
// is copied unchanged.
QString FourDigitYearFormat(const QString &aFormat)
{
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < aFormat.size();) {
        const QChar c = aFormat.at(i);
        // Text between apostrophes is literal in a Qt date format, so a "yy" inside it must stay.
        // A doubled apostrophe switches the state twice and leaves it as it was.
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            result += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < aFormat.size() && aFormat.at(i + run) == c)
            ++run;
        if (!quoted && c == QLatin1Char('y') && run == 2)
            result += QStringLiteral("yyyy");
        else
            result += aFormat.mid(i, run);
        i += run;
    }
    return result;
}

namespace {

const QString ReportBreak = QStringLiteral("\r\r");

// What a deleting routine did: the paths it removed and those it could not remove.
struct TDeletion
{
    QStringList Removed;
    QStringList Failed;

    void Remove(const QString &aPath)
    {
        // Removal also fails when the file is already gone. Such a path goes into neither list,
        // because there is nothing left to report.
        QFile file(aPath);
        if (file.remove())
            Removed.append(aPath);
        else if (file.exists())
            Failed.append(aPath);
    }
    // Files a sweep removed are not listed, those it could not remove are; a file its name
    // could not remove is met again by the sweep and listed once.
    void AddFailures(const TDeletion &aSweep)
    {
        for (const QString &path : aSweep.Failed) {
            if (!Failed.contains(path))
                Failed.append(path);
        }
    }

    // Lists the removed paths, each followed by a break, then the closing phrase, then any
    // failures in the same way. The phrase is added even when nothing was removed, so the report
    // is never empty.
    QString Report() const
    {
        QString report;
        for (const QString &path : Removed)
            report += path + ReportBreak;
        report += QStringLiteral(" as been deleted.");
        if (!Failed.isEmpty()) {
            report += ReportBreak;
            for (const QString &path : Failed)
                report += path + ReportBreak;
            report += QStringLiteral(" : suppression impossible.");
        }
        return report;
    }
};

// The files of a folder, hidden ones too (no folder), as the data folder's files are
// matched: by name without regard to letter case.
QStringList FolderFiles(const QDir &aFolder)
{
    return aFolder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

void RemoveCopies(TDeletion &aDeletion, const QString &aFolder, const QString &aName)
{
    // A folder of that name is not the program's file: the reset leaves it alone.
    for (const QString &path : FileCopies(aFolder, aName)) {
        // The check is needed because the existence test in FileCopies also accepts a folder.
        if (!QFileInfo(path).isDir())
            aDeletion.Remove(path);
    }
}

// The file-name wildcards of a mask: "*" any run, "?" one character, the rest literal.
QRegularExpression MaskExpression(const QString &aPattern)
{
    QString expression;
    for (const QChar c : aPattern) {
        if (c == QLatin1Char('*'))
            expression += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            expression += QLatin1Char('.');
        else
            expression += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(expression),
                              QRegularExpression::CaseInsensitiveOption);
}

TDeletion DeleteByMask(const QString &aMask)
{
    TDeletion deletion;
    const qsizetype slash = aMask.lastIndexOf(QLatin1Char('/'));
    const QDir folder(slash < 0 ? QStringLiteral(".") : aMask.left(slash + 1));
    const QRegularExpression pattern = MaskExpression(aMask.mid(slash + 1));
    QStringList matches;
    for (const QString &file : FolderFiles(folder)) {
        if (pattern.match(file).hasMatch())
            matches.append(folder.filePath(file));
    }
    for (const QString &path : matches)
        deletion.Remove(path);
    return deletion;
}

// Fixed names that DeleteSettingsFiles looks for in the data folder, whether or not the files
// exist.
const QStringList &ReleaseFileNames()
{
    static const QStringList names = {
        QStringLiteral("Release.ini"),
        QStringLiteral("Ardentbook_Release.ini"),
        QStringLiteral("Cohortdesk_Release.ini"),
        QStringLiteral("Tessaro_Release.ini"),
        QStringLiteral("Valdremo_Release.ini"),
        QStringLiteral("Quennet_Release.ini"),
        QStringLiteral("Brightwold_Release.ini"),
        QStringLiteral("Marrowind_Release.ini"),
        QStringLiteral("Coffervale_Release.ini"),
    };
    return names;
}

// Tables deleted by name appear in the report; one missing from this list is still removed by the
// "*.mtb" sweep, but is reported only if that fails.
const QStringList &CachedTableNames()
{
    static const QStringList names = {
        QStringLiteral("ClubList.mtb"),
        QStringLiteral("ClubInfos.mtb"),
        QStringLiteral("ClubSeason.mtb"),
        QStringLiteral("Members.mtb"),
        QStringLiteral("AllProspect.mtb"),
        QStringLiteral("Prospect.mtb"),
        QStringLiteral("AllProspectEvent.mtb"),
        QStringLiteral("ProspectEvent.mtb"),
        QStringLiteral("Roles.mtb"),
        QStringLiteral("Calendar.mtb"),
        QStringLiteral("AttendanceConfirmation.mtb"),
        QStringLiteral("AttendanceSheetList.mtb"),
        QStringLiteral("FundRaising.mtb"),
        QStringLiteral("DrawLotsPrizes.mtb"),
        QStringLiteral("DistributionList.mtb"),
        QStringLiteral("MesBillets.mtb"),
        QStringLiteral("Billets.mtb"),
        QStringLiteral("StatsBillets.mtb"),
        QStringLiteral("StubReception.mtb"),
        QStringLiteral("PaymentReception.mtb"),
        QStringLiteral("Deposit.mtb"),
        QStringLiteral("Comities.mtb"),
        QStringLiteral("ComitiesMembers.mtb"),
        QStringLiteral("Donation.mtb"),
        QStringLiteral("Sponsorship.mtb"),
        QStringLiteral("Volunteers.mtb"),
        QStringLiteral("Turnvista.mtb"),
        QStringLiteral("InvalidEntry.mtb"),
    };
    return names;
}

} // namespace

// Returns the paths in the folder that carry aName in any letter case, the exact spelling first.
QStringList FileCopies(const QString &aFolder, const QString &aName)
{
    const QDir folder(aFolder);
    const QStringList files = FolderFiles(folder);
    QStringList copies;
    // The second test also finds what the listing leaves out, such as a folder. On a file system
    // that ignores letter case it accepts another spelling too, so one file may be returned twice;
    // TDeletion::Remove then finds the second path gone and skips it.
    if (files.contains(aName) || QFileInfo::exists(folder.filePath(aName)))
        copies.append(folder.filePath(aName));
    for (const QString &file : files) {
        if (file != aName && file.compare(aName, Qt::CaseInsensitive) == 0)
            copies.append(folder.filePath(file));
    }
    return copies;
}

QStringList DataFolderCopies(const QString &aName)
{
    return FileCopies(DataFolder, aName);
}

QString DeleteSettingsFiles()
{
    TDeletion deletion;
    // Before start-up computed the paths there is nothing of this program to remove, and an
    // empty folder would name the working directory.
    if (DataFolder.isEmpty())
        return deletion.Report();
    // The settings file is looked for in the folder of IniFilePath, which need not be DataFolder
    // if the path was changed after start-up.
    if (!IniFilePath.isEmpty()) {
        const QFileInfo settings(IniFilePath);
        RemoveCopies(deletion, settings.absolutePath(), settings.fileName());
    }
    for (const QString &name : ReleaseFileNames())
        RemoveCopies(deletion, DataFolder, name);
    return deletion.Report();
}

QString DeleteCachedTables()
{
    TDeletion deletion;
    if (DataFolder.isEmpty())
        return deletion.Report();
    for (const QString &name : CachedTableNames())
        RemoveCopies(deletion, DataFolder, name);
    // The sweep runs after the named tables, so that their removal is already in the report when
    // it takes the remaining files.
    deletion.AddFailures(DeleteByMask(QDir(DataFolder).filePath(QStringLiteral("*.mtb"))));
    return deletion.Report();
}

// Drops the result, so a file that could not be deleted goes unnoticed by the caller.
void DeleteFilesByMask(const QString &aMask)
{
    DeleteByMask(aMask);
}

// Deletes files only; the globals keep their values, so a later WriteIniFile would create the
// settings file again from them.
QString ResetLocalData()
{
    // Kept in a variable so that the settings go first: C++ does not fix the order in which the
    // operands of "+" are evaluated.
    const QString settings = DeleteSettingsFiles();
    return settings + ReportBreak + ReportBreak + DeleteCachedTables();
}

} // namespace uINIOperation
