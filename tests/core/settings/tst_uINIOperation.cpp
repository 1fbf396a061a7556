/*
 * Exercises the reading, checking and writing of the settings files, and the helpers for version
 * texts, paths and date formats. The settings are variables of a namespace shared by the tests, so
 * init resets them before each case; a typical case sets them, writes, resets and reads back, so
 * that the final values can only come from the file. The deployment hosts are supplied once,
 * before the first case, because reading falls back on them. Fixtures share one temporary folder
 * for the whole run, so a file stays there until a later case overwrites or removes it.
 */
#include "core/settings/uINIOperation.h"
#include "platform/Exception.h"
#include "platform/crypto/TDataProtection.h"
#include "platform/ini/TDeployment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace uINIOperation;

namespace {

// Undoes on scope exit whatever a failing-write case did to the process or the folder.
class TRestore
{
public:
    explicit TRestore(std::function<void()> aUndo)
        : FUndo(std::move(aUndo))
    {
    }
    ~TRestore() { FUndo(); }
    // A copy would run the undo a second time, so copying is ruled out; this also leaves the class
    // without an implicit move.
    TRestore(const TRestore &) = delete;
    TRestore &operator=(const TRestore &) = delete;

private:
    // Called unconditionally by the destructor, so it must hold a callable. An empty std::function
    // would throw there and end the process.
    std::function<void()> FUndo;
};

} // namespace

class TestUINIOperation : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir FDir;

    // Creates or truncates a file in the shared folder and returns its path, so rows can reuse one
    // file name. It aborts through qFatal because the QVERIFY macros return without a value and
    // cannot be used in a function that returns one.
    QString WriteFile(const QString &aName, const QByteArray &aBytes)
    {
        const QString path = FDir.filePath(aName);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(aBytes) != aBytes.size())
            qFatal("cannot write the fixture");
        return path;
    }

    // Gives an empty array both for an empty file and for one that cannot be opened, so
    // comparisons should expect some content.
    static QByteArray ReadBytes(const QString &aPath)
    {
        QFile file(aPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A final newline yields an empty last element: "a\n" gives "a" and "". Line counts are
    // therefore only comparable between texts split the same way.
    static QList<QByteArray> Lines(const QString &aPath) { return ReadBytes(aPath).split('\n'); }

private slots:
    // Runs once before the other cases. These hosts are what BaseURL and HostName receive when a
    // file does not name them.
    void initTestCase()
    {
        TDeploymentValues deployment;
        deployment.DefaultHost = QStringLiteral("club.example.test");
        deployment.HostName = QStringLiteral("www.example.test");
        TDeployment::SetValues(deployment);
    }

    // Qt Test calls this before each test function and before each data row, so no row sees the
    // settings left by the previous one.
    void init() { ResetSettingsValues(); }

    void fileWithOnlyDBNameReadsEveryDefault()
    {
        const QString path = WriteFile(QStringLiteral("only-dbname.INI"), "[Connection]\nDBName=club42\n");
        // The default for LastRefresh is the moment of reading, which cannot be compared with a
        // fixed value, so the read is enclosed between two clock readings.
        const QDateTime before = QDateTime::currentDateTime();
        ReadIniFile(path);
        const QDateTime after = QDateTime::currentDateTime();
        QCOMPARE(BaseURL, QStringLiteral("club.example.test"));
        QCOMPARE(HostName, QStringLiteral("www.example.test"));
        QCOMPARE(Protocol, QStringLiteral("https"));
        QCOMPARE(DBName, QStringLiteral("club42"));
        QCOMPARE(Username, QString());
        QCOMPARE(Password, QString());
        QCOMPARE(uID, 0);
        // The defaults of a read differ from the state after a reset: here rID becomes 5 and the
        // height 648, while ResetSettingsValues leaves both at 0.
        QCOMPARE(rID, 5);
        QVERIFY(before <= LastRefresh && LastRefresh <= after);
        QCOMPARE(LastPost, QString());
        QCOMPARE(CurrentClubYear, QString());
        QCOMPARE(CurrentFundRaising, QString());
        QCOMPARE(DoorID, 1);
        QCOMPARE(InputMask, QString());
        QCOMPARE(WinTop, 0);
        QCOMPARE(WinLeft, 0);
        QCOMPARE(WinHeight, 648);
        QCOMPARE(WinWidth, 1125);
        QCOMPARE(Fullscreen, false);
        QCOMPARE(StyleName, QStringLiteral("Light"));
        QCOMPARE(Language, QStringLiteral("Follow OS"));
        QCOMPARE(NeedCheckUpdate, 0);
    }

    // Dates are in the user's short date format, year widened to four digits; tests run in
    // the C locale, whose form is "14 Dec 2025".
    void valueForms_data()
    {
        QTest::addColumn<QByteArray>("file");
        // This is the name of the variable, not of the key in the file: the key "Top" fills
        // WinTop.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("expected");
        // Text that is not a number gives the key's default, 1 for DoorID, and not zero.
        QTest::newRow("DoorID not a number")
            << QByteArray("[Application]\nDoorID=abc\n") << "DoorID" << QVariant(1);
        QTest::newRow("DoorID empty") << QByteArray("[Application]\nDoorID=\n") << "DoorID" << QVariant(1);
        QTest::newRow("DoorID number") << QByteArray("[Application]\nDoorID=7\n") << "DoorID" << QVariant(7);
        QTest::newRow("Top negative") << QByteArray("[Aspect]\nTop=-20\n") << "WinTop" << QVariant(-20);
        // The number is not taken from the front of the text: "700px" is rejected as a whole and
        // the default 648 applies.
        QTest::newRow("Height with a unit")
            << QByteArray("[Aspect]\nHeight=700px\n") << "WinHeight" << QVariant(648);
        // 99999999999 is above 2147483647, the largest 32-bit integer, so the default 5 is used
        // rather than a truncated number.
        QTest::newRow("rID too large")
            << QByteArray("[Connection]\nrID=99999999999\n") << "rID" << QVariant(5);
        // Fullscreen is read as an integer and is on when that integer is not zero, so 2 and -1
        // both turn it on.
        QTest::newRow("Fullscreen 2")
            << QByteArray("[Aspect]\nFullscreen=2\n") << "Fullscreen" << QVariant(true);
        QTest::newRow("Fullscreen -1")
            << QByteArray("[Aspect]\nFullscreen=-1\n") << "Fullscreen" << QVariant(true);
        QTest::newRow("Fullscreen 0")
            << QByteArray("[Aspect]\nFullscreen=0\n") << "Fullscreen" << QVariant(false);
        QTest::newRow("Fullscreen yes")
            << QByteArray("[Aspect]\nFullscreen=yes\n") << "Fullscreen" << QVariant(false);
        // The word "true" is no integer either, so it ends at the default, which is off.
        QTest::newRow("Fullscreen true")
            << QByteArray("[Aspect]\nFullscreen=true\n") << "Fullscreen" << QVariant(false);
        // The line is split at its first equals sign; later ones, the semicolon and the quotation
        // marks belong to the value.
        QTest::newRow("text kept raw")
            << QByteArray("[Application]\nCurrentFundRaising=Gala = 2025; \"Noël\"\n") << "CurrentFundRaising"
            << QVariant(QStringLiteral("Gala = 2025; \"Noël\""));
        // For text, an empty value is a value: the default "Light" applies only when the key is
        // absent. An empty number, as in the DoorID row, does fall back.
        QTest::newRow("text present but empty")
            << QByteArray("[Aspect]\nStyleName=\n") << "StyleName" << QVariant(QString());
        QTest::newRow("names in other case")
            << QByteArray("[aspect]\nSTYLENAME=Dark\n") << "StyleName" << QVariant(QStringLiteral("Dark"));
        // A key counts only in its own section, so this one is ignored and the default remains.
        QTest::newRow("key in another section") << QByteArray("[Connection]\nStyleName=Dark\n") << "StyleName"
                                                << QVariant(QStringLiteral("Light"));
        QTest::newRow("LastRefresh is read at midnight")
            << QByteArray("[Application]\nLastRefresh=14 Dec 2025\n") << "LastRefresh"
            << QVariant(QDateTime(QDate(2025, 12, 14), QTime(0, 0)));
    }

    void valueForms()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, name);
        QFETCH(QVariant, expected);
        ReadIniFile(WriteFile(QStringLiteral("forms.INI"), file));
        // Built after the read because it copies the current values. A new row needs its variable
        // listed here; otherwise the lookup returns an invalid QVariant and the comparison fails.
        const QHash<QString, QVariant> values{
            {QStringLiteral("DoorID"), DoorID},
            {QStringLiteral("WinTop"), WinTop},
            {QStringLiteral("WinHeight"), WinHeight},
            {QStringLiteral("rID"), rID},
            {QStringLiteral("Fullscreen"), Fullscreen},
            {QStringLiteral("CurrentFundRaising"), CurrentFundRaising},
            {QStringLiteral("StyleName"), StyleName},
            {QStringLiteral("LastRefresh"), LastRefresh},
        };
        QCOMPARE(values.value(name), expected);
    }

    void unreadableLastRefreshIsTheMomentOfReading_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a date") << QByteArray("yesterday");
        // It has the right form but names a day that does not exist, so it is treated like
        // unreadable text.
        QTest::newRow("no such day") << QByteArray("31 Feb 2025");
    }

    void unreadableLastRefreshIsTheMomentOfReading()
    {
        QFETCH(QByteArray, value);
        // The value is placed directly behind the equals sign; the empty row therefore tests a key
        // that is present without a value.
        const QString path =
            WriteFile(QStringLiteral("refresh.INI"), "[Application]\nLastRefresh=" + value + '\n');
        const QDateTime before = QDateTime::currentDateTime();
        ReadIniFile(path);
        QVERIFY(before <= LastRefresh && LastRefresh <= QDateTime::currentDateTime());
    }

    void lastRefreshWrittenOnOneDayReadsBackAsMidnightOfThatDay_data()
    {
        QTest::addColumn<QDateTime>("written");
        QTest::newRow("evening") << QDateTime(QDate(2025, 12, 14), QTime(19, 30, 12));
        // With a two-digit year, 1987 and 2104 would be ambiguous when read back. These rows fail
        // if the stored form loses the century.
        QTest::newRow("last century") << QDateTime(QDate(1987, 3, 5), QTime(8, 0));
        QTest::newRow("next century") << QDateTime(QDate(2104, 1, 31), QTime(23, 59));
    }

    void lastRefreshWrittenOnOneDayReadsBackAsMidnightOfThatDay()
    {
        QFETCH(QDateTime, written);
        const QString path = FDir.filePath(QStringLiteral("refresh-round.INI"));
        LastRefresh = written;
        WriteIniFile(path);
        // Without this reset the variable would still hold the value just written, and the
        // comparison would not prove that the file was read.
        ResetSettingsValues();
        ReadIniFile(path);
        // Only the date is stored: 14 December 2025 at 19:30:12 comes back as 14 December at
        // 00:00.
        QCOMPARE(LastRefresh, QDateTime(written.date(), QTime(0, 0)));
    }

    // A file that reads as the program's settings, other keys missing or not, is not a fault;
    // one without the club's database name is (no club is bound), and so is a "BaseURL"
    // without its value, or a stored value that does not convert to its kind, named by its key.
    void settingsFileFault_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("fault"); // after "… est endommagé : "; empty when none
        // Builds the expected message for a value of the wrong kind. The third argument is the
        // state, either "n'a pas de valeur" or "vaut « … »", and the fourth names the kind that
        // was expected. Passing the arguments in one call keeps a percent sign in a value from
        // being taken as a placeholder.
        const auto key = [](const QString &aKey, const QString &aSection, const QString &aValue,
                            const QString &aExpected) {
            return QStringLiteral("la clé %1 de la section [%2] %3 alors qu'elle doit contenir %4.")
                .arg(aKey, aSection, aValue, aExpected);
        };
        const QString integer = QStringLiteral("un nombre entier");
        // Builds the other kind of message, for the keys of [Connection] without which no club can
        // be reached.
        const auto needed = [](const QString &aKey, const QString &aState) {
            return QStringLiteral(
                       "la clé %1 de la section [Connection] %2, alors que le programme en a besoin "
                       "pour joindre son club.")
                .arg(aKey, aState);
        };
        // The two keys a club is reached with, as the club chooser writes them.
        const QByteArray club("[Connection]\nBaseURL=club42.clubs.example.test\nDBName=club42\n");
        QTest::newRow("only the club's keys") << club << QString();
        // Covers what must not be reported: names in small letters, blanks around a number, a
        // negative number, Fullscreen=2 and an empty text value.
        QTest::newRow("values that convert")
            << QByteArray("[connection]\nbaseurl=h\nDBName=club42\nrID=-3\n[Application]\nDoorID= 2 \n"
                          "LastRefresh=14 Dec 2025\n[Aspect]\nFullscreen=2\nStyleName=\n")
            << QString();
        // A missing BaseURL is accepted because the deployment's host takes its place, whereas a
        // BaseURL present without a value is a fault, as a later row shows.
        QTest::newRow("only DBName: the default host")
            << QByteArray("[Connection]\nDBName=club42\n") << QString();
        QTest::newRow("no DBName") << QByteArray("[Connection]\nBaseURL=club42.clubs.example.test\n")
                                   << needed(QStringLiteral("DBName"), QStringLiteral("manque"));
        // The section line takes 13 bytes and "BaseURL=" 8, so 40 bytes end inside the host name,
        // at "club42.clubs.exampl". That shortened host still counts as a value, so the missing
        // DBName is what gets reported.
        QTest::newRow("cut before DBName")
            << club.left(40) << needed(QStringLiteral("DBName"), QStringLiteral("manque"));
        // The 7 is the length of "DBName=", so the file ends right after the equals sign. The key
        // is there, hence "n'a pas de valeur" and not "manque".
        QTest::newRow("cut inside DBName=")
            << club.left(club.indexOf("DBName=") + 7)
            << needed(QStringLiteral("DBName"), QStringLiteral("n'a pas de valeur"));
        // The replacement works on a copy since it changes the array in place. Two blanks count as
        // no value.
        QTest::newRow("BaseURL blank")
            << QByteArray(club).replace("club42.clubs.example.test", "  ")
            << needed(QStringLiteral("BaseURL"), QStringLiteral("n'a pas de valeur"));
        QTest::newRow("no Connection section") << QByteArray("[Application]\nDoorID=2\n")
                                               << QStringLiteral("il n'a pas de section [Connection].");
        // Neither a key named Connection outside a section nor a section with a similar name
        // counts, and the DBName under [Connexion] is not accepted.
        QTest::newRow("Connection only as a key") << QByteArray("Connection=1\n[Connexion]\nDBName=club42\n")
                                                  << QStringLiteral("il n'a pas de section [Connection].");
        // The same input reads as 1 in ReadIniFile without complaint; the fault check is the
        // stricter of the two. The text also ends without a newline.
        QTest::newRow("DoorID empty") << club + QByteArray("[Application]\nDoorID=")
                                      << key(QStringLiteral("DoorID"), QStringLiteral("Application"),
                                             QStringLiteral("n'a pas de valeur"), integer);
        // The club text ends inside [Connection], so a line appended without a header belongs to
        // that section.
        QTest::newRow("rID too large") << club + QByteArray("rID=99999999999\n")
                                       << key(QStringLiteral("rID"), QStringLiteral("Connection"),
                                              QStringLiteral("vaut « 99999999999 »"), integer);
        QTest::newRow("Height with a unit") << club + QByteArray("[Aspect]\nHeight=700px\n")
                                            << key(QStringLiteral("Height"), QStringLiteral("Aspect"),
                                                   QStringLiteral("vaut « 700px »"), integer);
        QTest::newRow("Fullscreen yes")
            << club + QByteArray("[Aspect]\nFullscreen=yes\n")
            << key(QStringLiteral("Fullscreen"), QStringLiteral("Aspect"), QStringLiteral("vaut « yes »"),
                   QStringLiteral("un nombre entier (0 ou 1)"));
        // The message shows today's date as its example, written in the stored format, so the
        // expected text is computed here rather than fixed.
        QTest::newRow("LastRefresh not a date")
            << club + QByteArray("[Application]\nLastRefresh=yesterday\n")
            << key(QStringLiteral("LastRefresh"), QStringLiteral("Application"),
                   QStringLiteral("vaut « yesterday »"),
                   QStringLiteral("une date comme ") +
                       QLocale::system().toString(QDate::currentDate(), StoredDateFormat()));
    }

    void settingsFileFault()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, fault);
        const QString path = WriteFile(QStringLiteral("damaged.INI"), file);
        // A fault is prefixed with the file's path in native form; without a fault the expected
        // result is an empty string, with no prefix.
        const QString expected = fault.isEmpty()
                                     ? QString()
                                     : QStringLiteral("Le fichier de paramètres %1 est endommagé : ")
                                               .arg(QDir::toNativeSeparators(path)) +
                                           fault;
        QCOMPARE(SettingsFileFault(path), expected);
        // The check only looks: a damaged file must keep its bytes exactly.
        QCOMPARE(ReadBytes(path), file);
    }

    void unreadableSettingsFileIsAFault()
    {
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        const QString path = WriteFile(QStringLiteral("unreadable.INI"), "[Connection]\nDBName=club42\n");
        // Leaves the owner with write permission only, so the file exists but opening it for
        // reading fails.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        const TRestore restore(
            [&] { QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner); });
        const QString fault = SettingsFileFault(path);
        // Only the beginning is compared; the reason that follows the colon is left open. The
        // message differs from the "endommagé" one because the content could not be judged.
        QVERIFY2(fault.startsWith(QStringLiteral("Le fichier de paramètres %1 ne peut pas être lu : ")
                                      .arg(QDir::toNativeSeparators(path))),
                 qPrintable(fault));
    }

    void firstRunWriteHoldsTheZeroState()
    {
        // What the club chooser sets before it writes the file on a first run.
        BaseURL = QStringLiteral("club42.clubs.example.test");
        DBName = QStringLiteral("club42");
        CurrentClubYear = QStringLiteral("2025-2026");
        CurrentFundRaising = QStringLiteral("Gala");
        // Set directly and not through a read, so the settings not named here keep their reset
        // state and no defaults are filled in.
        DoorID = 2;
        const QString path = FDir.filePath(QStringLiteral("first-run/Wicketeer.INI"));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        WriteIniFile(path);
        // Compared byte for byte, which fixes the order of sections and keys and the line endings.
        // The values left alone show the reset state: rID and Height are 0, not the 5 and 648 of a
        // read, and LastRefresh is 30 Dec 1899.
        QCOMPARE(ReadBytes(path), QByteArray("[Connection]\n"
                                             "BaseURL=club42.clubs.example.test\n"
                                             "HostName=\n"
                                             "Protocol=\n"
                                             "DBName=club42\n"
                                             "Username=\n"
                                             "Password=\n"
                                             "uID=0\n"
                                             "rID=0\n"
                                             "[Application]\n"
                                             "LastRefresh=30 Dec 1899\n"
                                             "LastPost=\n"
                                             "CurrentClubYear=2025-2026\n"
                                             "CurrentFundRaising=Gala\n"
                                             "DoorID=2\n"
                                             "InputMask=\n"
                                             "[Aspect]\n"
                                             "Top=0\n"
                                             "Left=0\n"
                                             "Height=0\n"
                                             "Width=0\n"
                                             "Fullscreen=0\n"
                                             "StyleName=\n"
                                             "[Lang]\n"
                                             "Language=\n"
                                             "[AutoUpdate]\n"
                                             "NeedCheckUpdate=0\n"));
        // The file carries a password entry, so neither the group nor other users may read it.
        QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    }

    void readThenWriteKeepsEverythingInPlace()
    {
        // Mixes the known keys with lines the settings do not use: a comment, blank lines, the key
        // Extra and the section [Foreign]. All of them have to survive the rewrite in place.
        const QByteArray original = "; written by an earlier version\n"
                                    "[Connection]\n"
                                    "BaseURL=club.example.org\n"
                                    "HostName=www.example.org\n"
                                    "Protocol=https\n"
                                    "DBName=club42\n"
                                    "Username=Jean D'Arc\n"
                                    "Password=legacy-clear\n"
                                    "uID=17\n"
                                    "rID=2\n"
                                    "Extra=kept\n"
                                    "\n"
                                    "[Foreign]\n"
                                    "Anything=goes=here\n"
                                    "\n"
                                    "[Application]\n"
                                    "LastRefresh=14 Dec 2025\n"
                                    "LastPost=poste 3\n"
                                    "CurrentClubYear=2025-2026\n"
                                    "CurrentFundRaising=Gala = 2025; \"Noël\"\n"
                                    "DoorID=4\n"
                                    "InputMask=000000;1;_\n"
                                    "[Aspect]\n"
                                    "Top=-10\n"
                                    "Left=20\n"
                                    "Height=700\n"
                                    "Width=1200\n"
                                    "Fullscreen=1\n"
                                    "StyleName=Dark\n"
                                    "[Lang]\n"
                                    "Language=fr\n"
                                    "[AutoUpdate]\n"
                                    "NeedCheckUpdate=1\n";
        const QString path = WriteFile(QStringLiteral("round.INI"), original);
        ReadIniFile(path);
        // A password stored without the "dp1:" mark is taken as clear text; the write that follows
        // converts it.
        QCOMPARE(Password, QStringLiteral("legacy-clear"));
        WriteIniFile(path);

        // Every line stays where it was; only the password is now stored protected.
        const QList<QByteArray> before = original.split('\n');
        const QList<QByteArray> after = Lines(path);
        // Checked before the loop because the loop uses the indexes of the first list on the
        // second.
        QCOMPARE(after.size(), before.size());
        for (qsizetype i = 0; i < before.size(); ++i) {
            if (before.at(i).startsWith("Password="))
                QVERIFY(after.at(i).startsWith("Password=dp1:"));
            else
                QCOMPARE(after.at(i), before.at(i));
        }

        // From here on the values must come from the rewritten file, which shows that the
        // protected password can be turned back into the original.
        ResetSettingsValues();
        ReadIniFile(path);
        QCOMPARE(Password, QStringLiteral("legacy-clear"));
        QCOMPARE(Username, QStringLiteral("Jean D'Arc"));
        QCOMPARE(CurrentFundRaising, QStringLiteral("Gala = 2025; \"Noël\""));
        QCOMPARE(InputMask, QStringLiteral("000000;1;_"));
        QCOMPARE(LastRefresh, QDateTime(QDate(2025, 12, 14), QTime(0, 0)));
        QCOMPARE(WinTop, -10);
        QCOMPARE(Fullscreen, true);
        QCOMPARE(NeedCheckUpdate, 1);
    }

    // Width and the section [Mine] are the only things in the file at first; the remaining values
    // are defaults filled in by the read and then written.
    void writeAddsMissingKeysToTheirSections()
    {
        const QString path = WriteFile(QStringLiteral("sparse.INI"), "[Aspect]\nWidth=900\n[Mine]\nx=1\n");
        ReadIniFile(path);
        WriteIniFile(path);
        const QList<QByteArray> lines = Lines(path);
        // Missing keys go behind the ones already in their section, in the usual order and without
        // repeating Width, and ahead of the next section.
        QCOMPARE(lines.mid(0, 8), (QList<QByteArray>{"[Aspect]", "Width=900", "Top=0", "Left=0", "Height=648",
                                                     "Fullscreen=0", "StyleName=Light", "[Mine]"}));
        QCOMPARE(lines.at(8), QByteArray("x=1"));
        // Sections that are missing altogether are appended after the last existing one, so [Mine]
        // keeps its key.
        QCOMPARE(lines.at(9), QByteArray("[Connection]"));
        // Each of the four headers was just added, so a total of 4 guards against a section being
        // written twice.
        QCOMPARE(lines.count("[Connection]") + lines.count("[Application]") + lines.count("[Lang]") +
                     lines.count("[AutoUpdate]"),
                 4);
    }

    void fileNeverHoldsTheClearPassword()
    {
        const QString path = FDir.filePath(QStringLiteral("secret.INI"));
        Password = QStringLiteral("S3cr3t-pw");
        WriteIniFile(path);
        // The second write meets a file that already holds a protected password. The value read
        // back at the end shows that it was not wrapped a second time.
        WriteIniFile(path);
        const QByteArray bytes = ReadBytes(path);
        QVERIFY(!bytes.contains("S3cr3t-pw"));
        // The newline in front ties the match to the start of a line, and the mark shows that the
        // password was stored protected and not simply dropped.
        QVERIFY(bytes.contains("\nPassword=dp1:"));
        ResetSettingsValues();
        ReadIniFile(path);
        QCOMPARE(Password, QStringLiteral("S3cr3t-pw"));
    }

    void passwordThatCannotBeUnprotectedReadsEmpty()
    {
        const QString path =
            WriteFile(QStringLiteral("damaged.INI"),
                      "[Connection]\nPassword=dp1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n");
        // Has to be announced before the read. Qt Test also fails the case if the warning never
        // comes, so this line checks that the problem is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("n'a pas pu être déchiffrée")));
        ReadIniFile(path);
        // An unusable password does not stop the read: it ends up empty, and the user is not
        // handed the stored text as if it were the password.
        QCOMPARE(Password, QString());
    }

    void failedWriteRaisesAndKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("read-only folder") << QStringLiteral("read-only folder");
        // Root writes into read-only folders; a file-size limit refuses the write to everyone.
        QTest::newRow("disk refuses the bytes") << QStringLiteral("file size limit");
    }

    void failedWriteRaisesAndKeepsTheOldFile()
    {
        QFETCH(QString, obstacle);
        // Each row works in its own folder, so the listing at the end sees only the files of that
        // row.
        const QString folder = FDir.filePath(QStringLiteral("station-") + QString::number(qHash(obstacle)));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/Wicketeer.INI");
        DBName = QStringLiteral("old");
        Password = QStringLiteral("pw"); // the key exists before the write that fails
        // This first write must succeed; its bytes are the reference that the failed write has to
        // leave untouched.
        WriteIniFile(path);
        const QByteArray old = ReadBytes(path);
        DBName = QStringLiteral("a new name long enough to need more bytes than before");

        // Starts as a callable that does nothing, because TRestore calls whatever it was given.
        std::function<void()> undo = [] {};
        if (obstacle == QLatin1String("read-only folder")) {
            if (geteuid() == 0)
                QSKIP("permission bits do not stop root; the file-size case covers this run");
            // The folder can still be entered and the existing file read, but no file can be
            // created, renamed or removed in it.
            QVERIFY(chmod(QFile::encodeName(folder).constData(), 0500) == 0);
            undo = [folder] { chmod(QFile::encodeName(folder).constData(), 0700); };
        } else {
            rlimit previous = {};
            QVERIFY(getrlimit(RLIMIT_FSIZE, &previous) == 0);
            rlimit tight = previous;
            // The first two lines of the file, "[Connection]" and "BaseURL=", already take 22
            // bytes with their newlines, so 16 bytes are too few. Only the soft limit is lowered;
            // with the hard limit unchanged, the process may raise it again.
            tight.rlim_cur = 16;
            // Exceeding the limit sends SIGXFSZ, which by default ends the process. Once it is
            // ignored, the write returns an error instead, so this has to come before the limit is
            // lowered.
            auto *previousHandler = std::signal(SIGXFSZ, SIG_IGN);
            QVERIFY(setrlimit(RLIMIT_FSIZE, &tight) == 0);
            undo = [previous, previousHandler] {
                setrlimit(RLIMIT_FSIZE, &previous);
                std::signal(SIGXFSZ, previousHandler);
            };
        }
        {
            // The scope ends right after the failing write, so the checks and the test output
            // below no longer run under the obstacle.
            TRestore restore(undo);
            QVERIFY_THROWS_EXCEPTION(EInOutError, WriteIniFile(path));
        }
        QCOMPARE(ReadBytes(path), old);
        // Hidden files are listed too, so a temporary file left behind by the failed write would
        // be noticed.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Wicketeer.INI")});
        // The failure concerns the file alone; the new value stays in memory and can be written
        // again.
        QCOMPARE(DBName, QStringLiteral("a new name long enough to need more bytes than before"));
    }

    void writeIntoAFolderThatIsAFileRaises()
    {
        const QString blocker = WriteFile(QStringLiteral("not-a-folder"), "x");
        // A regular file stands where the path needs a folder, which fails for root as well, so
        // this case needs no skip.
        QVERIFY_THROWS_EXCEPTION(EInOutError, WriteIniFile(blocker + QStringLiteral("/Wicketeer.INI")));
        QCOMPARE(ReadBytes(blocker), QByteArray("x"));
    }

    void splitVersionText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<bool>("raises");
        // Every case starts from 7, 7, 7.
        QTest::newRow("release") << QStringLiteral("3.0.131") << QList<int>{3, 0, 131} << false;
        // A part that is absent leaves its variable alone, so the build keeps the 7 it started
        // with.
        QTest::newRow("two parts") << QStringLiteral("2.7") << QList<int>{2, 7, 7} << false;
        QTest::newRow("empty") << QString() << QList<int>{7, 7, 7} << false;
        // An empty part keeps its position: the 5 is still the third part, and the second one
        // stays at 7.
        QTest::newRow("two dots in a row") << QStringLiteral("10..5") << QList<int>{10, 7, 5} << false;
        QTest::newRow("leading dot") << QStringLiteral(".5") << QList<int>{7, 5, 7} << false;
        QTest::newRow("trailing dot") << QStringLiteral("4.1.2.") << QList<int>{4, 1, 2} << false;
        QTest::newRow("large parts") << QStringLiteral("300.1000.70000") << QList<int>{300, 1000, 70000}
                                     << false;
        QTest::newRow("more than ten parts")
            << QStringLiteral("1.2.3.4.5.6.7.8.9.10.11.12") << QList<int>{1, 2, 3} << false;
        // Parts after the third are not converted, so letters there do no harm.
        QTest::newRow("words after the third part")
            << QStringLiteral("4.5.6.beta") << QList<int>{4, 5, 6} << false;
        // Parts are stored as they are converted. The 3 is already in place when "x" raises, and
        // the valid 1 behind it is never reached.
        QTest::newRow("letter in the second part") << QStringLiteral("3.x.1") << QList<int>{3, 7, 7} << true;
        QTest::newRow("letter in the third part") << QStringLiteral("1.2.3b") << QList<int>{1, 2, 7} << true;
        // The first part exceeds the integer range, so the conversion raises before any variable
        // has changed.
        QTest::newRow("too large for an integer")
            << QStringLiteral("99999999999.1") << QList<int>{7, 7, 7} << true;
    }

    void splitVersionText()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, expected);
        QFETCH(bool, raises);
        int major = 7;
        int minor = 7;
        int build = 7;
        if (raises)
            QVERIFY_THROWS_EXCEPTION(EConvertError, SplitVersionText(text, major, minor, build));
        else
            SplitVersionText(text, major, minor, build);
        // Compared after an exception as well, which pins down how far the split had got when it
        // stopped.
        QCOMPARE((QList<int>{major, minor, build}), expected);
    }

    void releasedVersionsCompareInOrder()
    {
        // 3.0.131 is newer than 3.0.99: whole integers keep that order.
        int a[3] = {};
        int b[3] = {};
        SplitVersionText(QStringLiteral("3.0.131"), a[0], a[1], a[2]);
        SplitVersionText(QStringLiteral("3.0.99"), b[0], b[1], b[2]);
        // Compares part by part: 3 and 0 are equal, then 99 is less than 131. As text, "131" would
        // sort before "99".
        QVERIFY(std::lexicographical_compare(b, b + 3, a, a + 3));
    }

    void imageIni()
    {
        const QString path = FDir.filePath(QStringLiteral("WicketeerImage.INI"));
        // Makes sure the first read meets a missing file, which has to give an empty path and no
        // exception.
        QFile::remove(path);
        ReadImageIni(path);
        QCOMPARE(ImagePath, QString());
        ImagePath = QStringLiteral("/home/porte/.local/share/Brenmoor/Wicketeer/logo club.png");
        WriteImageIni(path);
        // The blank in the file name is stored as it is, without quotation marks.
        QCOMPARE(ReadBytes(path),
                 QByteArray("[Settings]\nImagePath=/home/porte/.local/share/Brenmoor/Wicketeer/"
                            "logo club.png\n"));
        // Emptied so that the value compared below has to come from the file.
        ImagePath.clear();
        ReadImageIni(path);
        QCOMPARE(ImagePath, QStringLiteral("/home/porte/.local/share/Brenmoor/Wicketeer/logo club.png"));
    }

    void settingsPathsFollowTheApplicationName_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("door") << QStringLiteral("Wicketeer");
        QTest::newRow("statistics") << QStringLiteral("Turnvista");
        QTest::newRow("draw") << QStringLiteral("Rafflescope");
    }

    void settingsPathsFollowTheApplicationName()
    {
        QFETCH(QString, program);
        const QString previous = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(program);
        ComputeSettingsPaths();
        // Put back before the first check, since a failing check returns early and would leave the
        // changed name to the cases that follow.
        QCoreApplication::setApplicationName(previous);
        const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
        // The test relies on the environment naming a data folder; without the variable it fails
        // here and does not compare against the user's own folder.
        QVERIFY(!dataHome.isEmpty());
        QCOMPARE(IniFileName, program + QStringLiteral(".INI"));
        // The trailing slash is part of the value, because the next path is formed by appending
        // the file name directly.
        QCOMPARE(DataFolder,
                 QDir(dataHome).absolutePath() + QStringLiteral("/Brenmoor/") + program + QLatin1Char('/'));
        QCOMPARE(IniFilePath, DataFolder + program + QStringLiteral(".INI"));
    }

    void resetRestoresTheProcessStartState()
    {
        // The read fills more than rID: WinHeight becomes 648, DoorID 1 and StyleName "Light". The
        // empty values checked below are therefore the work of the reset.
        ReadIniFile(WriteFile(QStringLiteral("full.INI"), "[Connection]\nrID=3\n"));
        // These four are set by hand so that the reset is also tested on state that this read does
        // not supply.
        AppName = QStringLiteral("x");
        MemberNameChanged = true;
        SrvVerBuild = 131;
        DrawnTicketNo = 42;
        ResetSettingsValues();
        QCOMPARE(BaseURL, QString());
        QCOMPARE(rID, 0);
        QCOMPARE(DoorID, 0);
        QCOMPARE(WinHeight, 0);
        QCOMPARE(StyleName, QString());
        QCOMPARE(AppName, QString());
        QCOMPARE(MemberNameChanged, false);
        QCOMPARE(SrvVerBuild, 0);
        QCOMPARE(DrawnTicketNo, 0);
        // Midnight of 30 December 1899 stands for "never refreshed yet" in the reset state; it is
        // the date firstRunWriteHoldsTheZeroState finds in its file.
        QCOMPARE(LastRefresh, QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    }

    void fourDigitYearFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two-digit year") << QStringLiteral("d/M/yy") << QStringLiteral("d/M/yyyy");
        QTest::newRow("year first") << QStringLiteral("yy-MM-dd") << QStringLiteral("yyyy-MM-dd");
        // A year that already has four digits stays as it is, not doubled to eight.
        QTest::newRow("four-digit year") << QStringLiteral("dd.MM.yyyy") << QStringLiteral("dd.MM.yyyy");
        // Letters between single quotes are literal text in a Qt date format, so only the "yy"
        // outside them is widened.
        QTest::newRow("quoted text") << QStringLiteral("d 'yy' M yy") << QStringLiteral("d 'yy' M yyyy");
    }

    void fourDigitYearFormat()
    {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(FourDigitYearFormat(format), expected);
    }
};

QTEST_GUILESS_MAIN(TestUINIOperation)
#include "tst_uINIOperation.moc"
