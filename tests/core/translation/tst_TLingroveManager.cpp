// The translation component: its search folders, its language list, the choice and load of
// the current language, its failures and its stored languages.
#include "TLanguageFixtures.h"

#include "core/translation/uLingroveManager.h"
#include "platform/memtable/EDatasetStorage.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/TScriptedPrompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace LanguageFixtures;

namespace {

// Both languages have the same keys, so the text returned for Key tells which table is loaded.
const TRows English = {{u"frmChooseClub.sbutOK.Text"_s, u"Continue"_s}, {u"1019"_s, u"Ticket"_s}};
const TRows French = {{u"frmChooseClub.sbutOK.Text"_s, u"Continuer"_s}, {u"1019"_s, u"Billet"_s}};
const QString Key = u"frmChooseClub.sbutOK.Text"_s;

QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

// Cuts the path at its last slash, so "/a/b" gives "/a". The path must not end in a slash, or only
// that slash would go.
QString Parent(const QString &aFolder)
{
    return aFolder.left(aFolder.lastIndexOf(u'/'));
}

QStringList Codes(const TLingroveManager &aManager)
{
    QStringList codes;
    for (const auto &entry : aManager.LanguageList())
        codes.append(entry.first);
    return codes;
}

} // namespace

// Each test starts with English and French stored, English as default and an empty temporary
// folder to search, with the manager still off. Switching on fills the language list from the
// stored languages and the folder, chooses a code and loads its table. The choice tries the
// current code, then the system's language, then the default. Messages go to scripted prompts, so
// the tests can tell a reported failure from a silent one.
class TestLingroveManager : public QObject
{
    Q_OBJECT

private:
    // Not owned here: the prompts belong to whatever SetPrompts last received, and this pointer
    // serves only to read their records.
    TScriptedPrompts *FPrompts = nullptr;
    std::unique_ptr<QTemporaryDir> FFolder;
    std::unique_ptr<TLingroveManager> FManager;

    // A component with English and French stored and aFolder as its run-time folder.
    TLingroveManager &Manager() { return *FManager; }
    QString FilePath(const QString &aName) const { return FFolder->filePath(aName); }

private slots:
    void init()
    {
        FPrompts = new TScriptedPrompts;
        SetPrompts(std::unique_ptr<IPrompts>(FPrompts));
        FFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(FFolder->isValid());
        FManager = std::make_unique<TLingroveManager>();
        // The order fixes the stored indexes, English 0 and French 1, which the language list test
        // relies on.
        FManager->ReadResourcesBin(
            TStoredLanguages::Write({Stored(u"EN"_s, English), Stored(u"FR"_s, French)}));
        FManager->SetDefaultLangCode(u"EN"_s);
        FManager->SetFilesNamePrefix(u"Quillora_"_s);
        FManager->SetSearchPathAtRunTime(FFolder->path());
    }

    void cleanup()
    {
        // The manager goes while the scripted prompts still stand. After the next line FPrompts
        // must not be used until init sets it again.
        FManager.reset();
        SetPrompts(nullptr);
    }

    void searchFolders_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("used");
        const QString program = ProgramFolder();
        const QString home = QDir::homePath();
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QTest::newRow("empty: the program's folder") << QString() << program;
        QTest::newRow("blank") << u"   "_s << program;
        QTest::newRow("absolute") << u"/opt/lang"_s << u"/opt/lang"_s;
        QTest::newRow("trailing slash dropped") << u"/opt/lang/"_s << u"/opt/lang"_s;
        QTest::newRow("trailing backslash dropped") << u"/opt/lang\\"_s << u"/opt/lang"_s;
        // The program's folder is inserted with a delimiter of its own and the setting's slash
        // follows it, so "/a/b" becomes "/a/b//Lang". The home and documents folders are inserted
        // without one.
        QTest::newRow("$AppPath keeps both delimiters") << u"$AppPath/Lang"_s << program + u"//Lang"_s;
        QTest::newRow("$PrjPath") << u"$PrjPath/Lang"_s << program + u"//Lang"_s;
        // Each pair of dots before the variable removes one folder, and a single slash remains:
        // "/a/b" gives "/a/Lang".
        QTest::newRow("two dots climb one folder") << u"..$AppPath/Lang"_s << Parent(program) + u"/Lang"_s;
        QTest::newRow("four dots climb two")
            << u"....$AppPath/Lang"_s << Parent(Parent(program)) + u"/Lang"_s;
        QTest::newRow("$HomePath") << u"$HomePath/Lang"_s << home + u"/Lang"_s;
        QTest::newRow("$DocPath") << u"$DocPath/Lang"_s << documents + u"/Lang"_s;
        // A relative name is attached to the program's folder, not to the current working
        // directory.
        QTest::newRow("bare relative name") << u"Lang"_s << program + u"/Lang"_s;
        QTest::newRow("dots before a bare name") << u"..Lang"_s << Parent(program) + u"/Lang"_s;
    }

    void searchFolders()
    {
        QFETCH(QString, setting);
        QFETCH(QString, used);
        // An earlier resolution is never what a later folder resolves to.
        Manager().SetSearchPathAtRunTime(u"$HomePath/Earlier"_s);
        Manager().FillLanguageList();
        Manager().SetSearchPathAtRunTime(setting);
        Manager().FillLanguageList();
        // Read only after FillLanguageList, which is what resolves the setting into a folder.
        QCOMPARE(Manager().GetUsedSearchPath(), used);
        QCOMPARE(Manager().GetResolvedSearchPathRT(), used);
    }

    void designTimeFolderIsNotUsed()
    {
        // The design-time folder loses its trailing slash like the other one, but the search still
        // goes to the run-time folder.
        Manager().SetSearchPathAtDesignTime(u"/opt/designer/"_s);
        QCOMPARE(Manager().GetSearchPathDT(), u"/opt/designer"_s);
        Manager().FillLanguageList();
        QCOMPARE(Manager().GetUsedSearchPath(), FFolder->path());
    }

    void languageListJoinsStoredLanguagesAndFiles()
    {
        WriteLanguageFile(FilePath(u"Quillora_DE.lgvlang"_s), English);
        // Prefix and extension are matched without regard to case, while the code keeps the case
        // of the file name, "es".
        WriteLanguageFile(FilePath(u"quillora_es.LGVLANG"_s), English);
        // French is already stored, so this file adds no second entry.
        WriteLanguageFile(FilePath(u"Quillora_fr.lgvlang"_s), English);
        // Nothing stands between prefix and extension, so there is no code to list. The next two
        // files fail on the prefix and on the extension.
        WriteLanguageFile(FilePath(u"Quillora_.lgvlang"_s), English);
        WriteLanguageFile(FilePath(u"Other_IT.lgvlang"_s), English);
        WriteLanguageFile(FilePath(u"Quillora_PT.lgv"_s), English);
        const QString current = QDir::currentPath();

        Manager().FillLanguageList();

        // The list is sorted without regard to case; otherwise "es" would come after "FR".
        QCOMPARE(Codes(Manager()), (QStringList{u"DE"_s, u"EN"_s, u"es"_s, u"FR"_s}));
        QCOMPARE(QDir::currentPath(), current);
        const TLanguageInfo &german = Manager().LanguageList()[0].second;
        QVERIFY(!german.StoredInForm());
        QCOMPARE(german.FileName(), u"Quillora_DE.lgvlang"_s);
        QCOMPARE(german.FileAndPathStr(), FFolder->path() + u"/Quillora_DE.lgvlang"_s);
        // The stored language wins over the file of the same code: the entry keeps its stored
        // index 1 and has no file name.
        const TLanguageInfo &french = Manager().LanguageList()[3].second;
        QVERIFY(french.StoredInForm());
        QCOMPARE(french.StoredInFormIndex(), 1);
        QVERIFY(french.FileName().isEmpty());
    }

    void missingFolderListsTheStoredLanguages()
    {
        Manager().SetSearchPathAtRunTime(FilePath(u"absent"_s));
        Manager().FillLanguageList();
        QCOMPARE(Codes(Manager()), (QStringList{u"EN"_s, u"FR"_s}));
    }

    void switchOnLoadsTheCodeSet()
    {
        // The lower-case code finds the stored "FR", yet the manager goes on reporting it as it
        // was set.
        Manager().SetCurrentLangCode(u"fr"_s);
        Manager().SetActive(true);
        QVERIFY(Manager().Active());
        QCOMPARE(Manager().GetCurrentActiveLang(), u"fr"_s);
        QCOMPARE(Manager().GetCompLang(Key, u"x"_s, false), u"Continuer"_s);
        QVERIFY(FPrompts->Records().isEmpty());
    }

    void switchOnWithoutCodeFallsBackToTheDefault()
    {
        // The tests run in the C locale: no table offers the system's language.
        Manager().SetActive(true);
        QVERIFY(Manager().Active());
        QCOMPARE(Manager().CurrentLangCode(), u"EN"_s);
        QCOMPARE(Manager().GetCompLang(Key, u"x"_s, false), u"Continue"_s);
    }

    void switchOnLoadsALanguageFile()
    {
        WriteLanguageFile(FilePath(u"Quillora_DE.lgvlang"_s), {{Key, u"Weiter"_s}});
        Manager().SetCurrentLangCode(u"DE"_s);
        Manager().SetActive(true);
        QVERIFY(Manager().Active());
        QCOMPARE(Manager().GetCompLang(Key, u"x"_s, false), u"Weiter"_s);
    }

    void noLanguageLeavesTheComponentOff()
    {
        // Nothing is stored and the folder is empty, so no code can be chosen. The switch-on is
        // then undone without a message and the current code stays empty.
        TLingroveManager empty;
        empty.SetSearchPathAtRunTime(FFolder->path());
        empty.SetDefaultLangCode(u"EN"_s);
        empty.SetActive(true);
        QVERIFY(!empty.Active());
        QVERIFY(empty.CurrentLangCode().isEmpty());
        QVERIFY(empty.LanguageList().isEmpty());
        QVERIFY(FPrompts->Records().isEmpty());

        // Languages exist this time, but neither the current code nor the default names one of
        // them, and the outcome is the same.
        Manager().SetDefaultLangCode(u"XX"_s);
        Manager().SetCurrentLangCode(u"YY"_s);
        Manager().SetActive(true);
        QVERIFY(!Manager().Active());
        QVERIFY(FPrompts->Records().isEmpty());
    }

    void vanishedLanguageFileIsToldAndSwitchesOff()
    {
        WriteLanguageFile(FilePath(u"Quillora_DE.lgvlang"_s), English);
        Manager().SetCurrentLangCode(u"DE"_s);
        Manager().FillLanguageList();
        QVERIFY(QFile::remove(FilePath(u"Quillora_DE.lgvlang"_s)));
        // LoadCurrentLanguage is called without filling the list again, so the list still names
        // the removed file. This failure is told to the user, unlike a code that matches no
        // language.
        Manager().LoadCurrentLanguage();
        QCOMPARE(FPrompts->Texts(TPromptKind::Message),
                 QStringList{u"The file: "_s + FFolder->path() + u"/Quillora_DE.lgvlang can not be found"_s});
        QVERIFY(!Manager().Active());
        QVERIFY(Manager().CurrentLangCode().isEmpty());
    }

    void settersChooseTheLanguageAnew()
    {
        Manager().SetCurrentLangCode(u"FR"_s);
        Manager().SetActive(true);
        // A new default while on: the current code is chosen again, system then default.
        Manager().SetDefaultLangCode(u"EN"_s);
        QCOMPARE(Manager().CurrentLangCode(), u"FR"_s);
        // The new prefix makes the manager choose again without keeping French: the choice falls
        // through to the default, English, and its table is loaded while the manager stays on.
        Manager().SetFilesNamePrefix(u"Other_"_s);
        QVERIFY(Manager().Active());
        QCOMPARE(Manager().CurrentLangCode(), u"EN"_s);
        QCOMPARE(Manager().GetCompLang(Key, u"x"_s, false), u"Continue"_s);
        // A new current code while on is loaded.
        Manager().SetCurrentLangCode(u"FR"_s);
        QVERIFY(Manager().Active());
        QCOMPARE(Manager().GetCompLang(Key, u"x"_s, false), u"Continuer"_s);
    }

    void switchingOffKeepsTheLastTable()
    {
        Manager().SetCurrentLangCode(u"FR"_s);
        Manager().SetActive(true);
        Manager().SetActive(false);
        QVERIFY(!Manager().Active());
        QVERIFY(Manager().LanguageList().isEmpty());
        QVERIFY(Manager().GetCurrentActiveLang().isEmpty());
        // Switching off empties the list and the active code but leaves the table open, so lookups
        // go on answering in French.
        QCOMPARE(Manager().GetCompLang(Key, u"x"_s, false), u"Continuer"_s);
        // On and off again, twice: each round starts from an empty list.
        for (int round = 0; round < 2; ++round) {
            Manager().SetActive(true);
            // The count stays at two; a list that was not emptied before being filled would grow
            // by two each round.
            QCOMPARE(Manager().LanguageList().size(), 2);
            Manager().SetActive(false);
            QVERIFY(Manager().LanguageList().isEmpty());
        }
    }

    void switchOnWhileLoadingWaitsForLoaded()
    {
        TLingroveManager loading;
        loading.BeginLoad();
        // Between BeginLoad and Loaded the request is only remembered. The stored languages and
        // the default code arrive after it, so acting at once would find no language and leave the
        // manager off.
        loading.SetActive(true);
        loading.ReadResourcesBin(TStoredLanguages::Write({Stored(u"EN"_s, English)}));
        loading.SetDefaultLangCode(u"EN"_s);
        QVERIFY(!loading.Active());
        loading.Loaded();
        QVERIFY(loading.Active());
        QCOMPARE(loading.GetCompLang(Key, u"x"_s, false), u"Continue"_s);
    }

    void resourcesBinRoundTrip()
    {
        const QByteArray blob = Manager().WriteResourcesBin();
        // The data begins with the number of languages, 2, as four bytes with the lowest first.
        QCOMPARE(blob.left(4), QByteArray("\x02\x00\x00\x00", 4));
        // The code follows as its length in characters and then two bytes for each: 2, then "EN"
        // in four bytes. The literal is split because "E" is a hexadecimal digit and would
        // otherwise be read as part of the escape before it. The size is given because the zero
        // bytes would end the string early.
        QCOMPARE(blob.mid(4, 8), QByteArray("\x02\x00\x00\x00"
                                            "E\x00N\x00",
                                            8));
        const QList<TStoredLanguage> read = TStoredLanguages::Read(blob);
        QCOMPARE(read.size(), 2);
        QCOMPARE(read[1].Code, u"FR"_s);
        QCOMPARE(read[1].Table, TableBytes(French));
        // Writing what was read must give the same bytes, so nothing is lost or reordered on the
        // way.
        QCOMPARE(TStoredLanguages::Write(read), blob);
        // A second read adds its languages to those there.
        Manager().ReadResourcesBin(blob);
        // Reading does not merge equal codes: the two languages already there plus the two read
        // again make four.
        QCOMPARE(Manager().StoredLanguages().size(), 4);
    }
};

// These tests make no windows, so an application object without a display connection is enough.
QTEST_GUILESS_MAIN(TestLingroveManager)
#include "tst_TLingroveManager.moc"
