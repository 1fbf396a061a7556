/*
 * Checks an INI reader and writer that works on lines held in memory. ReadString, WriteString,
 * DeleteKey and EraseSection act on that content, and UpdateFile puts it on the disk. The writing
 * cases mostly compare the whole file byte for byte, so order, spelling, hand-made lines and line
 * breaks count as much as values. The cases share one temporary folder, so each uses its own file
 * names, and a case that needs a missing file removes it first.
 */
#include "platform/Exception.h"
#include "platform/ini/TIniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestTIniFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir FDir;

    QString PathOf(const QString &aName) const { return FDir.filePath(aName); }

    // Opened without the Text flag, so line breaks and a byte order mark reach the disk exactly as
    // given. A failed fixture ends the run, since the case would then test some other content.
    QString WriteFile(const QString &aName, const QByteArray &aBytes)
    {
        const QString path = PathOf(aName);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(aBytes) != aBytes.size())
            qFatal("cannot write the fixture");
        return path;
    }

    // The mask keeps the set-id and sticky bits, so an unexpected one fails the comparison; -1
    // means that stat failed.
    static int Mode(const QString &aPath)
    {
        struct stat st = {};
        return stat(QFile::encodeName(aPath).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }

    // A missing file and an empty one both read as empty bytes here, so QFile::exists is used
    // where the difference matters.
    static QByteArray ReadBytes(const QString &aPath)
    {
        QFile file(aPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void namesAreMatchedWithoutRegardToCase()
    {
        const QString path = WriteFile(QStringLiteral("case.ini"), "[Connection]\nDBName=club42\n");
        TIniFile ini(path);
        // The section and the key are both asked for in another case than the file has.
        QCOMPARE(ini.ReadString(QStringLiteral("CONNECTION"), QStringLiteral("dbname"), QString()),
                 QStringLiteral("club42"));
        QVERIFY(ini.SectionExists(QStringLiteral("connection")));
        QVERIFY(ini.ValueExists(QStringLiteral("connection"), QStringLiteral("DBNAME")));

        ini.WriteString(QStringLiteral("connection"), QStringLiteral("DBNAME"), QStringLiteral("club43"));
        ini.UpdateFile();
        // The key keeps its place and its spelling; no second section appears.
        QCOMPARE(ReadBytes(path), QByteArray("[Connection]\nDBName=club43\n"));
    }

    void keysAndSectionsKeepTheirPlaceAndNewOnesAreAppended()
    {
        // The fixture mixes a comment, a blank line and a line without an equals sign, none of
        // which may move or be lost when keys around them change.
        const QString path = WriteFile(QStringLiteral("order.ini"), "; made by hand\n"
                                                                    "[A]\n"
                                                                    "k1=1\n"
                                                                    "k2=2\n"
                                                                    "\n"
                                                                    "[B]\n"
                                                                    "x=old\n"
                                                                    "loose line\n");
        TIniFile ini(path);
        ini.WriteString(QStringLiteral("B"), QStringLiteral("x"), QStringLiteral("new"));
        // A new key goes after the last key of its section: k3 lands below k2 and above the blank
        // line that separates [A] from [B].
        ini.WriteString(QStringLiteral("A"), QStringLiteral("k3"), QStringLiteral("3"));
        // The first write to C adds the section at the end of the file; the second must find it
        // and add to it, not make another.
        ini.WriteString(QStringLiteral("C"), QStringLiteral("c1"), QStringLiteral("first"));
        ini.WriteString(QStringLiteral("C"), QStringLiteral("c2"), QStringLiteral("second"));
        // k1 is changed after k3 was added, yet it stays first, because a change never moves a
        // key.
        ini.WriteString(QStringLiteral("A"), QStringLiteral("k1"), QStringLiteral("one"));
        ini.UpdateFile();
        QCOMPARE(ReadBytes(path), QByteArray("; made by hand\n"
                                             "[A]\n"
                                             "k1=one\n"
                                             "k2=2\n"
                                             "k3=3\n"
                                             "\n"
                                             "[B]\n"
                                             "x=new\n"
                                             "loose line\n"
                                             "[C]\n"
                                             "c1=first\n"
                                             "c2=second\n"));
        // Names are listed in file order, with C last as it was appended, and "a" below finds the
        // section [A].
        QCOMPARE(ini.Sections(),
                 (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
        QCOMPARE(ini.Keys(QStringLiteral("a")),
                 (QStringList{QStringLiteral("k1"), QStringLiteral("k2"), QStringLiteral("k3")}));
    }

    void valuesAreStoredRaw_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("equals") << QStringLiteral("a=b==c");
        // Only the first equals sign ends the key; the others belong to the value.
        QTest::newRow("semicolon") << QStringLiteral("x;y ; z");
        // A semicolon inside a value does not start a comment, and the blanks around it stay.
        QTest::newRow("comma") << QStringLiteral("1,2,3");
        QTest::newRow("double quotes") << QStringLiteral("\"quoted\"");
        // Quotes are neither added, removed nor undoubled on the way to the file and back.
        QTest::newRow("single quotes") << QStringLiteral("'it''s'");
        // A bracket opens a section only at the start of a line, and here it follows "Key=".
        QTest::newRow("brackets") << QStringLiteral("[not a section]");
        QTest::newRow("accents") << QStringLiteral("Soirée Père-Noël €");
        QTest::newRow("empty") << QString();
    }

    void valuesAreStoredRaw()
    {
        QFETCH(QString, value);
        const QString path = PathOf(QStringLiteral("raw.ini"));
        // The data rows share one file name, so each row must start without the file left by the
        // row before.
        QFile::remove(path);
        TIniFile ini(path);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("Key"), value);
        ini.UpdateFile();
        // A new file is written as UTF-8 with no byte order mark and with a bare LF.
        QCOMPARE(ReadBytes(path), QByteArray("[S]\nKey=") + value.toUtf8() + '\n');
        // A second object reads from the disk, not from the memory of the first. The default is
        // not empty, so the empty row shows that a key with an empty value differs from a missing
        // key.
        QCOMPARE(
            TIniFile(path).ReadString(QStringLiteral("S"), QStringLiteral("Key"), QStringLiteral("default")),
            value);
    }

    void aLineBreakInAValueStaysOnItsLine()
    {
        const QString path = PathOf(QStringLiteral("break.ini"));
        QFile::remove(path);
        TIniFile ini(path);
        // Written as it is, this value would add a [Connection] section with its own Password key.
        // Each line break becomes one blank instead, and CR LF counts as a single break.
        ini.WriteString(QStringLiteral("S"), QStringLiteral("Name"),
                        QStringLiteral("Gala\r\n[Connection]\nPassword=x"));
        ini.UpdateFile();
        // Only a fresh read can show how the written line is parsed.
        const TIniFile again(path);
        QCOMPARE(again.Sections(), QStringList{QStringLiteral("S")});
        QCOMPARE(again.ReadString(QStringLiteral("S"), QStringLiteral("Name"), QString()),
                 QStringLiteral("Gala [Connection] Password=x"));
    }

    void missingFileReadsDefaultsAndIsMadeForItsOwnerOnly()
    {
        const QString path = PathOf(QStringLiteral("new.ini"));
        QFile::remove(path);
        TIniFile ini(path);
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("dflt")),
                 QStringLiteral("dflt"));
        QVERIFY(ini.Sections().isEmpty());
        QVERIFY(!QFile::exists(path)); // reading creates nothing
        ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
        // The file appears only now, and it is made with mode 0600.
        ini.UpdateFile();
        QCOMPARE(Mode(path), 0600);
    }

    void anExistingFileKeepsItsPermissions()
    {
        const QString path = WriteFile(QStringLiteral("shared.ini"), "[S]\nK=1\n");
        // The mode is set outright because the umask decides what a new fixture gets. 0644 also
        // differs from the 0600 of a new file, so a rewrite that forgot the old mode would show.
        QVERIFY(chmod(QFile::encodeName(path).constData(), 0644) == 0);
        TIniFile ini(path);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("2"));
        ini.UpdateFile();
        QCOMPARE(Mode(path), 0644);
    }

    void lineBreaksAndByteOrderMarkAreKept()
    {
        // The byte order mark must be skipped for the first line to count as a section, yet
        // written back. In a C++ literal a hexadecimal escape runs on through hexadecimal digits;
        // the bracket after \xBF ends it here.
        const QString path =
            WriteFile(QStringLiteral("windows.ini"), "\xEF\xBB\xBF[Connection]\r\nDBName=a\r\n");
        TIniFile ini(path);
        QCOMPARE(ini.ReadString(QStringLiteral("Connection"), QStringLiteral("DBName"), QString()),
                 QStringLiteral("a"));
        // The added line takes the CR LF that the file already uses, so the file does not end up
        // with mixed breaks.
        ini.WriteString(QStringLiteral("Connection"), QStringLiteral("Username"), QStringLiteral("b"));
        ini.UpdateFile();
        QCOMPARE(ReadBytes(path), QByteArray("\xEF\xBB\xBF[Connection]\r\nDBName=a\r\nUsername=b\r\n"));
    }

    void surroundingBlanksAreNotPartOfNamesOrValues()
    {
        // Blanks stand before and after the section line, inside its brackets, around the equals
        // sign and at the end of the value.
        const QString path = WriteFile(QStringLiteral("blanks.ini"), "  [ Aspect ]  \n  Height =  648  \n");
        const TIniFile ini(path);
        QCOMPARE(ini.ReadString(QStringLiteral("Aspect"), QStringLiteral("Height"), QString()),
                 QStringLiteral("648"));
        QVERIFY(!ini.ValueExists(QStringLiteral("Aspect"), QStringLiteral("Width")));
    }

    void firstOfTwoEqualKeysIsRead()
    {
        // K and k are the same name, since case is ignored, so the second line is hidden by the
        // first.
        const QString path = WriteFile(QStringLiteral("twice.ini"), "[S]\nK=1\nk=2\n");
        TIniFile ini(path);
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()), QStringLiteral("1"));
        // Only the first match goes, which uncovers the second: the next read gives 2, straight
        // from memory with no UpdateFile.
        ini.DeleteKey(QStringLiteral("S"), QStringLiteral("K"));
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()), QStringLiteral("2"));
    }

    void eraseSectionRemovesItsKeys()
    {
        const QString path = WriteFile(QStringLiteral("erase.ini"), "[A]\na=1\n[B]\nb=2\n[C]\nc=3\n");
        TIniFile ini(path);
        // The heading goes with its keys, up to the next section, and the lower-case name still
        // finds [B].
        ini.EraseSection(QStringLiteral("b"));
        ini.UpdateFile();
        QCOMPARE(ReadBytes(path), QByteArray("[A]\na=1\n[C]\nc=3\n"));
    }

    void aFailedWriteRaisesAndKeepsTheFile()
    {
        // A folder that is a regular file cannot hold the file, whoever runs the test.
        const QString blocker = WriteFile(QStringLiteral("blocker"), "not a folder");
        // Making the object on a path that cannot be opened does not raise; it starts empty, as
        // for a missing file.
        TIniFile ini(blocker + QStringLiteral("/settings.ini"));
        ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
        // WriteString changed memory only, so the failure comes out here.
        QVERIFY_THROWS_EXCEPTION(EInOutError, ini.UpdateFile());
        // The regular file standing in the folder's place must not be removed or overwritten to
        // make room for the path.
        QCOMPARE(ReadBytes(blocker), QByteArray("not a folder"));
    }
};

QTEST_GUILESS_MAIN(TestTIniFile)
#include "tst_TIniFile.moc"
