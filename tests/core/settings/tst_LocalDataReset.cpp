// The local data reset on a real data folder: which files go, which stay, and the reports.

#include "core/settings/uINIOperation.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The reports are compared character for character, so the leading space counts. The text also
// stands alone as the whole report when nothing was removed, as missingDataFolder shows.
const QString Deleted = u" as been deleted."_s;
// Two carriage returns and no line feed. It follows each path in a report, and twice in a row it
// separates the two halves of the ResetLocalData report.
const QString Break = u"\r\r"_s;

// The order matters: everythingTheResetRemoves builds the expected report from this list, and the
// report must name the files in the same sequence, after the settings file itself.
const QStringList ReleaseFiles = {
    u"Release.ini"_s,
    u"Ardentbook_Release.ini"_s,
    u"Cohortdesk_Release.ini"_s,
    u"Tessaro_Release.ini"_s,
    u"Valdremo_Release.ini"_s,
    u"Quennet_Release.ini"_s,
    u"Brightwold_Release.ini"_s,
    u"Marrowind_Release.ini"_s,
    u"Coffervale_Release.ini"_s,
};

// The order here is the order of the report, not the alphabet. A .mtb file missing from this list
// is still removed, but a successful removal is not reported.
const QStringList CachedTables = {
    u"ClubList.mtb"_s,
    u"ClubInfos.mtb"_s,
    u"ClubSeason.mtb"_s,
    u"Members.mtb"_s,
    u"AllProspect.mtb"_s,
    u"Prospect.mtb"_s,
    u"AllProspectEvent.mtb"_s,
    u"ProspectEvent.mtb"_s,
    u"Roles.mtb"_s,
    u"Calendar.mtb"_s,
    u"AttendanceConfirmation.mtb"_s,
    u"AttendanceSheetList.mtb"_s,
    u"FundRaising.mtb"_s,
    u"DrawLotsPrizes.mtb"_s,
    u"DistributionList.mtb"_s,
    u"MesBillets.mtb"_s,
    u"Billets.mtb"_s,
    u"StatsBillets.mtb"_s,
    u"StubReception.mtb"_s,
    u"PaymentReception.mtb"_s,
    u"Deposit.mtb"_s,
    u"Comities.mtb"_s,
    u"ComitiesMembers.mtb"_s,
    u"Donation.mtb"_s,
    u"Sponsorship.mtb"_s,
    u"Volunteers.mtb"_s,
    u"Turnvista.mtb"_s,
    u"InvalidEntry.mtb"_s,
};

// Builds the expected report of a successful deletion. Paths a and b give "a\r\rb\r\r as been
// deleted."; an empty list gives the closing text alone.
QString Listed(const QStringList &aPaths)
{
    QString Report;
    for (const QString &Path : aPaths)
        Report += Path + Break;
    return Report + Deleted;
}

// Sets or clears the immutable attribute, which stops even root from unlinking the file. Returns
// false when the file cannot be opened or the file system refuses one of the two requests, which
// lets the caller skip its test.
bool SetImmutable(const QString &aPath, bool bOn)
{
    // Read-only access is enough for these requests, and it is needed for the undo: a file that is
    // already immutable cannot be opened for writing.
    const int Fd = open(QFile::encodeName(aPath).constData(), O_RDONLY);
    if (Fd < 0)
        return false;
    int Flags = 0;
    bool Done = ioctl(Fd, FS_IOC_GETFLAGS, &Flags) == 0;
    if (Done) {
        // Changes the one bit in the flags just read, so the file's other attributes are written
        // back as they were.
        Flags = bOn ? (Flags | FS_IMMUTABLE_FL) : (Flags & ~FS_IMMUTABLE_FL);
        Done = ioctl(Fd, FS_IOC_SETFLAGS, &Flags) == 0;
    }
    close(Fd);
    return Done;
}

} // namespace

class tst_LocalDataReset : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void settingsFileAndOneTable();
    void everythingTheResetRemoves();
    void namesInAnotherLetterCase();
    void missingDataFolder();
    void pathsNotYetComputed();
    void fileThatCannotBeDeleted();
    void deleteFilesByMask_data();
    void deleteFilesByMask();

private:
    // Joins the names without checking that the file exists. It needs FFolder, so it may be used
    // only between init and cleanup.
    QString Path(const QString &aName) const { return FFolder->filePath(aName); }
    void Make(const QString &aName, const QByteArray &aBytes = "x");
    // Hidden files and folders are included, so a leftover such as ".hidden.mtb" would show up.
    // The sort goes by character code, capitals before small letters, and expected lists have to
    // be in that order too.
    QStringList Remaining() const
    {
        QStringList Names =
            QDir(FFolder->path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        Names.sort();
        return Names;
    }

    // Held by pointer so that init can give each test a new folder and cleanup can delete it at a
    // known moment.
    std::unique_ptr<QTemporaryDir> FFolder;
};

// Points the shared settings paths at a new, empty folder, so that the deletions stay inside it.
// The trailing slash is needed because file names are appended to DataFolder by plain
// concatenation.
void tst_LocalDataReset::init()
{
    uINIOperation::ResetSettingsValues();
    FFolder = std::make_unique<QTemporaryDir>();
    uINIOperation::DataFolder = FFolder->path() + u"/"_s;
    uINIOperation::IniFileName = u"Wicketeer.INI"_s;
    uINIOperation::IniFilePath = uINIOperation::DataFolder + uINIOperation::IniFileName;
}

void tst_LocalDataReset::cleanup()
{
    // Destroying the object removes the folder with its contents, so a test has to lift its write
    // protection before it gets here.
    FFolder.reset();
    uINIOperation::ResetSettingsValues();
}

void tst_LocalDataReset::Make(const QString &aName, const QByteArray &aBytes)
{
    QFile File(Path(aName));
    QVERIFY(File.open(QIODevice::WriteOnly));
    QCOMPARE(File.write(aBytes), aBytes.size());
}

void tst_LocalDataReset::settingsFileAndOneTable()
{
    Make(u"Wicketeer.INI"_s);
    Make(u"Billets.mtb"_s);

    // The settings report comes first, then two breaks, then the report on the tables; each half
    // carries its own closing text.
    QCOMPARE(uINIOperation::ResetLocalData(), uINIOperation::IniFilePath + Break + Deleted + Break + Break +
                                                  Path(u"Billets.mtb"_s) + Break + Deleted);
    QVERIFY(Remaining().isEmpty());
}

void tst_LocalDataReset::everythingTheResetRemoves()
{
    // Near misses that must survive: two share the .INI extension with the settings file, and one
    // of those also begins with the same name.
    const QStringList Kept = {u"ConnManager.cnn"_s, u"WicketeerImage.INI"_s, u"logo.png"_s,
                              u"Turnvista.INI"_s};
    QStringList Settings{uINIOperation::IniFilePath};
    Make(u"Wicketeer.INI"_s);
    for (const QString &Name : ReleaseFiles) {
        Make(Name);
        Settings.append(Path(Name));
    }
    QStringList Tables;
    for (const QString &Name : CachedTables) {
        Make(Name);
        Tables.append(Path(Name));
    }
    // None of these is in CachedTables. They must be gone at the end, yet neither report may name
    // them.
    for (const QString &Other : {u"MembersAll.mtb"_s, u"EventType.mtb"_s, u".hidden.mtb"_s})
        Make(Other);
    // A folder whose name fits the pattern of the tables has to stay, since only files are to be
    // deleted.
    QVERIFY(QDir(FFolder->path()).mkdir(u"folder.mtb"_s));
    for (const QString &Name : Kept)
        Make(Name, "kept");

    QCOMPARE(uINIOperation::DeleteSettingsFiles(), Listed(Settings));
    QCOMPARE(uINIOperation::DeleteCachedTables(), Listed(Tables));

    QStringList Expected = Kept;
    Expected.append(u"folder.mtb"_s);
    Expected.sort();
    QCOMPARE(Remaining(), Expected);
    // Reading the content back shows that the kept file was neither emptied nor replaced.
    QFile Connections(Path(u"ConnManager.cnn"_s));
    QVERIFY(Connections.open(QIODevice::ReadOnly));
    QCOMPARE(Connections.readAll(), QByteArray("kept"));
}

// Names are matched without regard to letter case, and the report gives the spelling found on the
// disk rather than the one in the program's list.
void tst_LocalDataReset::namesInAnotherLetterCase()
{
    Make(u"wicketeer.ini"_s);
    Make(u"RELEASE.INI"_s);
    Make(u"comities.mtb"_s);
    Make(u"Comities.mtb"_s);

    QCOMPARE(uINIOperation::DeleteSettingsFiles(),
             Listed({Path(u"wicketeer.ini"_s), Path(u"RELEASE.INI"_s)}));
    // On a case-sensitive file system both spellings exist side by side. Both are deleted, and "C"
    // comes before "c" in the report.
    QCOMPARE(uINIOperation::DeleteCachedTables(), Listed({Path(u"Comities.mtb"_s), Path(u"comities.mtb"_s)}));
    QVERIFY(Remaining().isEmpty());
}

void tst_LocalDataReset::missingDataFolder()
{
    // The folder "gone" is never created, so the calls below meet a path that does not exist.
    uINIOperation::DataFolder = FFolder->path() + u"/gone/"_s;
    uINIOperation::IniFilePath = uINIOperation::DataFolder + uINIOperation::IniFileName;

    QCOMPARE(uINIOperation::DeleteSettingsFiles(), Deleted);
    QCOMPARE(uINIOperation::DeleteCachedTables(), Deleted);
    QCOMPARE(uINIOperation::ResetLocalData(), Deleted + u"\r\r\r\r"_s + Deleted);
    uINIOperation::DeleteFilesByMask(uINIOperation::DataFolder + u"*.mtb"_s);
    // A mask on a missing folder must neither fail nor create the folder.
    QVERIFY(!QFile::exists(uINIOperation::DataFolder));
}

// Before start-up has computed the data folder, the working directory is left alone.
void tst_LocalDataReset::pathsNotYetComputed()
{
    Make(u"Billets.mtb"_s);
    Make(u"Release.ini"_s);
    uINIOperation::DataFolder.clear();
    uINIOperation::IniFilePath.clear();
    const QString Previous = QDir::currentPath();
    // With an empty DataFolder, bare file names would resolve against the working directory.
    // Making that the folder with two deletable files turns such a mistake into a visible loss.
    QVERIFY(QDir::setCurrent(FFolder->path()));
    // The guard also runs when a check below returns early, so later tests do not inherit a
    // working directory that cleanup is about to delete.
    const auto Back = qScopeGuard([Previous] { QDir::setCurrent(Previous); });

    QCOMPARE(uINIOperation::ResetLocalData(), Deleted + u"\r\r\r\r"_s + Deleted);
    QCOMPARE(Remaining(), (QStringList{u"Billets.mtb"_s, u"Release.ini"_s}));
}

void tst_LocalDataReset::fileThatCannotBeDeleted()
{
    Make(u"Wicketeer.INI"_s);
    Make(u"Billets.mtb"_s);
    Make(u"Members.mtb"_s);
    Make(u"EventType.mtb"_s);
    const QString Stuck = Path(u"Billets.mtb"_s);
    // Not in CachedTables, so its removal would go unmentioned; its failure, however, must be
    // reported.
    const QString StuckOther = Path(u"EventType.mtb"_s);
    std::function<void()> Undo;
    if (geteuid() == 0) {
        // Permission bits do not stop root; the immutable attribute does.
        if (!SetImmutable(Stuck, true) || !SetImmutable(StuckOther, true))
            QSKIP("the file system keeps no immutable attribute");
        Undo = [Stuck, StuckOther] {
            SetImmutable(Stuck, false);
            SetImmutable(StuckOther, false);
        };
    } else {
        // Unlinking needs write permission on the folder, not on the file. Mode 0500 removes that
        // and still lets the files be listed and found.
        QVERIFY(chmod(QFile::encodeName(FFolder->path()).constData(), 0500) == 0);
        const QString Folder = FFolder->path();
        Undo = [Folder] { chmod(QFile::encodeName(Folder).constData(), 0700); };
    }
    QString Report;
    {
        // The inner scope lifts the protection before the checks, so that a failing check cannot
        // leave a folder that cleanup is unable to delete.
        const auto Restore = qScopeGuard(Undo);
        Report = uINIOperation::DeleteCachedTables();
    }

    if (geteuid() == 0) {
        // Only two files are protected here, so Members.mtb goes and is listed first. The failures
        // follow, the unlisted table last, with one closing text for both.
        QCOMPARE(Report, Listed({Path(u"Members.mtb"_s)}) + Break + Stuck + Break + StuckOther + Break +
                             u" : suppression impossible."_s);
        QCOMPARE(Remaining(), (QStringList{u"Billets.mtb"_s, u"EventType.mtb"_s, u"Wicketeer.INI"_s}));
    } else {
        // The whole folder is protected here, so nothing is deleted and the first part is the bare
        // closing text. Members.mtb joins the failures ahead of Billets.mtb, as in CachedTables.
        QCOMPARE(Report, Deleted + Break + Path(u"Members.mtb"_s) + Break + Stuck + Break + StuckOther +
                             Break + u" : suppression impossible."_s);
    }
}

void tst_LocalDataReset::deleteFilesByMask_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("remaining");
    const QStringList Files = {u"Billets.mtb"_s, u"Billets.MTB"_s, u"Billets.mtb.bak"_s,
                               u"Bil.mtb"_s,     u"Ballets.mtb"_s, u"a+b.mtb"_s};
    // The mask has to cover the whole name, so "Billets.mtb.bak" stays, while "Billets.MTB" goes
    // because letter case is ignored.
    QTest::newRow("star") << QString() << u"*.mtb"_s << Files << QStringList{u"Billets.mtb.bak"_s};
    // The question mark stands for exactly one character: "Billets" and "Ballets" fit, "Bil" does
    // not.
    QTest::newRow("question mark") << QString() << u"B?llets.mtb"_s << Files
                                   << QStringList{u"Bil.mtb"_s, u"Billets.mtb.bak"_s, u"a+b.mtb"_s};
    QTest::newRow("no wildcard, other case")
        << QString() << u"BILLETS.MTB"_s << Files
        << QStringList{u"Ballets.mtb"_s, u"Bil.mtb"_s, u"Billets.mtb.bak"_s, u"a+b.mtb"_s};
    // Read as a regular expression, "a+b" would mean one or more a's followed by b, and the file
    // "a+b.mtb" would survive.
    QTest::newRow("characters of expressions are literal")
        << QString() << u"a+b.*"_s << Files
        << QStringList{u"Ballets.mtb"_s, u"Bil.mtb"_s, u"Billets.MTB"_s, u"Billets.mtb"_s,
                       u"Billets.mtb.bak"_s};
    // Taken as a pattern, "data [1]*" would match the sibling folder "data 1 other" that the test
    // creates.
    QTest::newRow("wildcard characters in the folder are literal")
        << u"data [1]*"_s << u"*.mtb"_s << QStringList{u"Bil.mtb"_s, u"keep.txt"_s}
        << QStringList{u"keep.txt"_s};
}

void tst_LocalDataReset::deleteFilesByMask()
{
    QFETCH(QString, folder);
    QFETCH(QString, mask);
    QFETCH(QStringList, files);
    QFETCH(QStringList, remaining);
    QString Folder = FFolder->path();
    if (!folder.isEmpty()) {
        QVERIFY(QDir(Folder).mkdir(folder));
        Folder = QDir(Folder).filePath(folder);
        // A sibling the folder's own wildcards would match.
        QVERIFY(QDir(FFolder->path()).mkdir(u"data 1 other"_s));
        QFile Sibling(FFolder->filePath(u"data 1 other/Bil.mtb"_s));
        QVERIFY(Sibling.open(QIODevice::WriteOnly));
    }
    for (const QString &Name : files) {
        QFile File(QDir(Folder).filePath(Name));
        QVERIFY(File.open(QIODevice::WriteOnly));
    }

    // The folder and the mask travel in one string, so the function has to split them and treat
    // wildcards only in the last part.
    uINIOperation::DeleteFilesByMask(Folder + u"/"_s + mask);

    QStringList Left = QDir(Folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // Both lists get the same sort, so the comparison does not depend on how QDir orders names.
    remaining.sort();
    Left.sort();
    QCOMPARE(Left, remaining);
    if (!folder.isEmpty())
        QVERIFY(QFile::exists(FFolder->filePath(u"data 1 other/Bil.mtb"_s)));
}

QTEST_GUILESS_MAIN(tst_LocalDataReset)
#include "tst_LocalDataReset.moc"
