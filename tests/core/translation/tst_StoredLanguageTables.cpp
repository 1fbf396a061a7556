// The stored language tables of the three programs as the build makes them, and the
// generator's refusals of a faulty source.
#include "core/translation/uDMLang.h"
#include "core/translation/uLingroveManager.h"
#include "platform/memtable/TMemTable.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds the set of numeric text ids that a program's table must hold. The door program has 15 ids
// more than the others, 1331 to 1345.
QSet<QString> NumericIds(bool bDoor)
{
    QSet<QString> ids;
    // Both ends belong to the range, so 1 to 5 adds five ids.
    const auto add = [&ids](int aFirst, int aLast) {
        for (int id = aFirst; id <= aLast; ++id)
            ids.insert(QString::number(id));
    };
    add(1, 5);
    add(100, 103);
    add(1000, bDoor ? 1345 : 1330);
    add(9000, 9120);
    add(10000, 10293);
    return ids;
}

// The order matters: windowRows_data pairs these keys by index with its English and French lists.
// A key added here needs a text at the same place in both lists, and the stored tables must hold
// it too.
const QStringList ProgramKeys = {u"frmChooseClub.frmChooseClub.Caption"_s,
                                 u"frmChooseClub.lblClubName.Text"_s,
                                 u"frmChooseClub.lblPassword.Text"_s,
                                 u"frmChooseClub.butCloseBeforeFinish.Text"_s,
                                 u"frmChooseClub.sbutCancel.Text"_s,
                                 u"frmChooseClub.sbutOK.Text"_s,
                                 u"frmAlmostRandomDraw.frmAlmostRandomDraw.Caption"_s,
                                 u"frmAlmostRandomDraw.Label1.Text"_s,
                                 u"frmAlmostRandomDraw.Label2.Text"_s,
                                 u"frmAlmostRandomDraw.Label3.Text"_s,
                                 u"frmAlmostRandomDraw.Label4.Text"_s,
                                 u"frmAlmostRandomDraw.Label5.Text"_s,
                                 u"frmAlmostRandomDraw.Label121.Text"_s,
                                 u"frmAlmostRandomDraw.grpDrawExclusion.Text"_s};

// An exit code of -1 means that the generator crashed, which keeps a crash apart from a refusal,
// reported as 1.
struct TGeneratorRun
{
    int ExitCode = -1;
    QString Errors;
};

// Writes aSource as source.tsv in the given folder, runs the real generator on it and returns its
// exit code and error text. Only Wicketeer and Turnvista are passed as program names, so any other
// name in a source is unknown to the run.
TGeneratorRun RunGenerator(const QTemporaryDir &aFolder, const QByteArray &aSource)
{
    QFile source(aFolder.filePath(u"source.tsv"_s));
    // The function returns a value, so QVERIFY, which leaves by a plain return, cannot be used
    // here; qFatal ends the whole test program instead.
    if (!source.open(QIODevice::WriteOnly) || source.write(aSource) != aSource.size())
        qFatal("cannot write the source");
    // The file is closed before the process starts, so that buffered bytes are on disk when the
    // generator reads it.
    source.close();
    QProcess generator;
    generator.start(QStringLiteral(LGVTABLES_PROGRAM),
                    {source.fileName(), aFolder.filePath(u"out"_s), u"Wicketeer"_s, u"Turnvista"_s});
    // The wait also fails when the process could not be started, so a wrong generator path ends
    // here as well.
    if (!generator.waitForFinished(30000))
        qFatal("the generator did not end");
    return {generator.exitStatus() == QProcess::NormalExit ? generator.exitCode() : -1,
            QString::fromUtf8(generator.readAllStandardError())};
}

} // namespace

// The tests look at the stored tables from both ends. Some load the tables built into the program
// modules, first as raw tables to check ids and field types, then through the manager to check
// texts. Others run the generator on small sources and check its refusals, or read its output back
// through a manager.
class TestStoredLanguageTables : public QObject
{
    Q_OBJECT

private slots:
    void storedTables_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("door");
        QTest::newRow("door") << u"Wicketeer"_s << true;
        QTest::newRow("statistics") << u"Turnvista"_s << false;
        QTest::newRow("draw") << u"Rafflescope"_s << false;
    }

    void storedTables()
    {
        QFETCH(QString, program);
        QFETCH(bool, door);
        // The program's name alone decides which stored tables the module gets. The manager stays
        // off, so the checks below see its settings as the module made them.
        const TDMLang module(program);
        const TLingroveManager &manager = *module.LingroveManager1;
        QCOMPARE(manager.objectName(), u"LingroveManager1"_s);
        QVERIFY(!manager.Active());
        QCOMPARE(manager.DefaultLangCode(), u"EN"_s);
        QCOMPARE(manager.FilesNamePrefix(), u"Quillora_"_s);
        QVERIFY(manager.SearchPathAtRunTime().isEmpty());
        QCOMPARE(manager.StoredLanguages().size(), 2);
        QCOMPARE(manager.StoredLanguages()[0].Code, u"EN"_s);
        QCOMPARE(manager.StoredLanguages()[1].Code, u"FR"_s);

        QSet<QString> expected = NumericIds(door);
        // Checked before the window keys join the set. For the door program the ranges give 5 + 4
        // + 346 + 121 + 294 = 770; for the others 331 takes the place of 346, which makes 755. An
        // overlap between ranges would lower the count, as a set keeps one of each.
        QCOMPARE(expected.size(), door ? 770 : 755);
        for (const QString &key : ProgramKeys)
            expected.insert(key);
        for (const TStoredLanguage &language : manager.StoredLanguages()) {
            TMemTable table;
            // The bytes are loaded into a bare table, without the manager, so an id is seen even
            // when its text is blank.
            table.LoadFromBytes(language.Table);
            QCOMPARE(table.TableName(), u"FDMemTable1"_s);
            QCOMPARE(table.FieldCount(), 2);
            for (const QString &name : {u"Id"_s, u"DefsString"_s}) {
                QCOMPARE(table.FieldByName(name)->DataType(), TFieldType::AnsiString);
                // The field size agrees with the generator's limit of 500 bytes for a text, tested
                // further down.
                QCOMPARE(table.FieldByName(name)->Size(), 500);
            }
            QSet<QString> ids;
            for (int row = 0; row < table.VisibleCount(); ++row)
                ids.insert(table.Value(row, 0).toString());
            // Both comparisons are needed. The set would hide an id stored twice, and the record
            // count alone would miss a wrong id in place of a right one.
            QCOMPARE(table.RecordCount(), expected.size());
            QCOMPARE(ids, expected);
        }
    }

    void windowRows_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("french");
        const QStringList english = {u"Connection parameters"_s,
                                     u"Search your club (by name, city, no):"_s,
                                     u"Club secret code:"_s,
                                     u"Close (start again later)"_s,
                                     u"Cancel"_s,
                                     u"Continue"_s,
                                     u"Pseudo-random draw"_s,
                                     u"Sold Ticket"_s,
                                     u"Paid Ticket"_s,
                                     u"Stub remitted"_s,
                                     u"Include already winner"_s,
                                     u"Cancel"_s,
                                     u"Execute"_s,
                                     u"Exclusion (s)"_s};
        const QStringList french = {u"Paramètres de connections"_s,
                                    u"Recherchez votre club (par nom, ville, no.) :"_s,
                                    u"Code secret du club:"_s,
                                    u"Fermer (recommencer plus tard)"_s,
                                    u"Annuler"_s,
                                    u"Continuer"_s,
                                    u"Tirage pseudo aléatoire"_s,
                                    u"Billet vendu"_s,
                                    u"Billet payé"_s,
                                    u"Talon remis"_s,
                                    u"Inclure déja gagnant"_s,
                                    u"Annuler"_s,
                                    u"Executer"_s,
                                    u"Exclusion (s)"_s};
        // Each key becomes a data row named after itself, so a failure names the window and
        // control concerned.
        for (qsizetype index = 0; index < ProgramKeys.size(); ++index)
            QTest::newRow(qPrintable(ProgramKeys[index]))
                << ProgramKeys[index] << english[index] << french[index];
    }

    void windowRows()
    {
        QFETCH(QString, key);
        QFETCH(QString, english);
        QFETCH(QString, french);
        // The three programs store the same window texts, including those of windows that belong
        // to another program, so each key is looked up in all three.
        for (const QString &program : {u"Wicketeer"_s, u"Turnvista"_s, u"Rafflescope"_s}) {
            TDMLang module(program);
            TLingroveManager &manager = *module.LingroveManager1;
            manager.SetCurrentLangCode(u"EN"_s);
            manager.SetActive(true);
            // A missing key would return the designed "x" behind a marker, which cannot be
            // mistaken for a stored text.
            QCOMPARE(manager.GetCompLang(key, u"x"_s, false), english);
            // The manager is on, so setting the code loads the French table at once.
            manager.SetCurrentLangCode(u"FR"_s);
            QCOMPARE(manager.GetCompLang(key, u"x"_s, false), french);
        }
    }

    void textIdsHaveNoText()
    {
        TDMLang module(u"Wicketeer"_s);
        TLingroveManager &manager = *module.LingroveManager1;
        manager.SetActive(true);
        // The numeric ids are present with blank texts, hence the tilde. Id 999 lies between the
        // ranges that end at 103 and start at 1000, so it is absent and gets the other marker.
        QCOMPARE(manager.GetLang(u"1019"_s, false), u"~1019:"_s);
        QCOMPARE(manager.GetLang(u"1345"_s, u"Conçu"_s, false), u"~1345:Conçu"_s);
        QCOMPARE(manager.GetLang(u"999"_s, false), u"\u00A4999:"_s);
    }

    void otherProgramStoresNone()
    {
        // A name without stored tables is not an error; the module is made with an empty list.
        const TDMLang module(u"Other"_s);
        QVERIFY(module.LingroveManager1->StoredLanguages().isEmpty());
    }

    void generatorRefusesAFaultySource_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("message");
        // The three bytes are the UTF-8 form of a right arrow, which Windows-1252 does not
        // contain.
        QTest::newRow("not Windows-1252") << QByteArray("Wicketeer\tk.x.Text\tArrow \xe2\x86\x92\tx")
                                          << u"English: a character Windows-1252 cannot encode"_s;
        // One byte over the limit of 500, in the fourth column, so the message names French.
        QTest::newRow("over 500 bytes")
            << "Wicketeer\tk.x.Text\tx\t" + QByteArray(501, 'e') << u"French: more than 500 bytes"_s;
        QTest::newRow("duplicate Id") << QByteArray("Turnvista\t1\t\t") << u"Id \"1\" already on line 2"_s;
        QTest::newRow("three columns") << QByteArray("Wicketeer\tk.x.Text\tx") << u"3 columns instead of 4"_s;
        QTest::newRow("unknown program")
            << QByteArray("Doorman\tk.x.Text\tx\ty") << u"unknown program \"Doorman\""_s;
        QTest::newRow("empty Id") << QByteArray("Wicketeer\t\tx\ty") << u"empty Id"_s;
    }

    void generatorRefusesAFaultySource()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, message);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const TGeneratorRun run = RunGenerator(
            folder, "Programs\tId\tEnglish\tFrench\nWicketeer,Turnvista\t1\t\t\n# a comment\n" + row + "\n");
        QCOMPARE(run.ExitCode, 1);
        QVERIFY2(run.Errors.contains(u"source.tsv:4: "_s + message), qPrintable(run.Errors));
        // One faulty row stops the output even for a program whose own rows are good: the
        // duplicate concerns Turnvista, yet no Wicketeer file may appear.
        QVERIFY(!QFile::exists(folder.filePath(u"out/Wicketeer.ResourcesBin"_s)));
    }

    void generatorWritesEachProgram()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const TGeneratorRun run = RunGenerator(
            folder,
            "Programs\tId\tEnglish\tFrench\nWicketeer\tk.x.Text\tPaid\tPay\xc3\xa9\nTurnvista\t1\t\t\n");
        QCOMPARE(run.ExitCode, 0);
        TLingroveManager manager;
        QFile stored(folder.filePath(u"out/Wicketeer.ResourcesBin"_s));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        manager.ReadResourcesBin(stored.readAll());
        manager.SetCurrentLangCode(u"FR"_s);
        manager.SetActive(true);
        // The source holds the accented letter as two UTF-8 bytes. Getting it back as one
        // character shows that the generator's encoding and the manager's reading agree.
        QCOMPARE(manager.GetCompLang(u"k.x.Text"_s, u"x"_s, false), u"Payé"_s);
        // Id 1 was given to Turnvista alone, so the Wicketeer table must not hold it, not even
        // blank.
        QCOMPARE(manager.GetLang(u"1"_s, false), u"\u00A41:"_s);
    }
};

QTEST_MAIN(TestStoredLanguageTables)
#include "tst_StoredLanguageTables.moc"
