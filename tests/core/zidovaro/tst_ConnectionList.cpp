// The saved connection list's operations on a real data folder: what "ConnManager.cnn" and
// the settings file hold afterwards (their bytes), and what the user is told.

#include "core/clubserver/uZIDovaroClient.h"
#include "core/settings/uINIOperation.h"
#include "platform/Exception.h"
#include "platform/crypto/TDataProtection.h"
#include "platform/ini/TDeployment.h"
#include "platform/memtable/TMemTable.h"
#include "platform/rest/TRestClient.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/TScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Relative name: DataPath puts the data folder before it, and the names of lists kept aside in the
// tests begin with it.
const QString ListFile = u"ConnManager.cnn"_s;

// A missing or unopenable file gives an empty array, the same as an empty file, so a
// before-and-after comparison also holds for a file that never existed.
QByteArray ReadAll(const QString &aPath)
{
    QFile File(aPath);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// A text as either storage form would carry it.
bool HoldsText(const QByteArray &aBytes, const QString &aText)
{
    // QString::size counts 16-bit units, so the byte length is twice that: "Luc Gagnon" has 10
    // units and gives 20 bytes to look for, without a terminator.
    const QByteArray Utf16(reinterpret_cast<const char *>(aText.utf16()), aText.size() * 2);
    return aBytes.contains(aText.toUtf8()) || aBytes.contains(Utf16);
}

// Lions and Optimists fill this by position. The nine texts share one type, so two swapped values
// would still compile; keep the order of the members and of both lists in step.
struct TRecordValues
{
    QString Kind, Club, User, Password, DBName, Host, HostName, Season, FundRaising;
    int MemberId = 0;
    int RoleId = 0;
};

// The accented letter is stored differently in UTF-8 and in UTF-16, which is why HoldsText looks
// for both forms.
TRecordValues Lions()
{
    return {u"Lions"_s,
            u"Brenmoor"_s,
            u"Amélie Tremblay"_s,
            u"Mot-de-passe-9"_s,
            u"brenmoor"_s,
            u"clubs.example.org"_s,
            u"www.example.org"_s,
            u"2025-2026"_s,
            u"Gala d'hiver"_s,
            12,
            2};
}

// Differs from Lions in every value, so a field taken from the wrong record shows up in the
// comparison.
TRecordValues Optimists()
{
    return {u"Optimist"_s,
            u"Valbois"_s,
            u"Luc Gagnon"_s,
            u"autre-secret"_s,
            u"valbois"_s,
            u"club2.example.org"_s,
            u"www2.example.org"_s,
            u"2024-2025"_s,
            u"Souper homard"_s,
            40,
            4};
}

} // namespace

// Qt Test runs init and cleanup around each test function and each data row. The settings and the
// prompts are program-wide state, so each run starts with an empty folder, new prompts and a new
// client. Most tests change the list through FClient and then read the file back through another
// client, which shows what was really saved.
class tst_ConnectionList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addStoresTheRecordProtected();
    void sameConnectionTwiceGivesTwoRecords();
    // Qt Test pairs the two slots by name: the one ending in _data fills a table, and the other
    // runs once for each of its rows.
    void newIdsStayBelowEveryIdGiven_data();
    void newIdsStayBelowEveryIdGiven();
    void deleteKeepsTheOtherRecords();
    void unknownIdChangesNothing_data();
    void unknownIdChangesNothing();
    void activateWritesTheSettingsOfTheNextStart();
    void activateRecordWrittenWithoutProtection();
    void unreadablePasswordIsNotActivated_data();
    void unreadablePasswordIsNotActivated();
    void addToAListNeverLoadedKeepsItsRecords();
    void damagedListIsKeptAside_data();
    void damagedListIsKeptAside();
    void listThatCannotBeOpenedIsNotReplaced();

private:
    // Follows the program's own setting rather than FFolder, so the tests look where the client
    // looks.
    QString DataPath(const QString &aName) const { return QDir(uINIOperation::DataFolder).filePath(aName); }
    void Add(TZIDovaro &aClient, const TRecordValues &aValues);
    // The Ids in "ConnManager.cnn", read by a client of its own.
    QList<int> StoredIds() const;
    // Works on the list FClient holds in memory, unlike StoredIds, and leaves the last record
    // current.
    int LastId() const;
    void MakeFile(const QString &aName, const QByteArray &aBytes);

    // Resetting it deletes the folder with everything the test wrote there.
    std::unique_ptr<QTemporaryDir> FFolder;
    // Replaced in mid-test where the program is meant to have been started again.
    std::unique_ptr<TZIDovaro> FClient;
    // Not owned: SetPrompts receives the object, and this pointer only reads what was recorded. It
    // must not be used once cleanup has called SetPrompts again.
    TScriptedPrompts *FPrompts = nullptr;
};

// The folder, the settings and the prompts are in place before the client is created, so whatever
// it reads of them is already the test's own.
void tst_ConnectionList::init()
{
    TDeployment::SetValues(TDeploymentValues());
    FFolder = std::make_unique<QTemporaryDir>();
    // The trailing slash matters, because IniFilePath is made by simply joining folder and name.
    uINIOperation::DataFolder = FFolder->path() + u"/"_s;
    uINIOperation::IniFileName = u"Wicketeer.INI"_s;
    uINIOperation::IniFilePath = uINIOperation::DataFolder + uINIOperation::IniFileName;
    auto Prompts = std::make_unique<TScriptedPrompts>();
    // Taken before the move, which leaves the unique_ptr empty.
    FPrompts = Prompts.get();
    SetPrompts(std::move(Prompts));
    FClient = std::make_unique<TZIDovaro>();
}

// Undoes init in an order that lets the client go first, while the prompts and the folder still
// exist.
void tst_ConnectionList::cleanup()
{
    FClient.reset();
    SetPrompts(nullptr);
    FPrompts = nullptr;
    FFolder.reset();
    // The settings are static and would otherwise carry one test's connection into the next.
    uINIOperation::ResetSettingsValues();
}

// Hands over the password in plain form; protecting it is the client's part. No test here calls a
// save after it, so the call itself has to write the list file.
void tst_ConnectionList::Add(TZIDovaro &aClient, const TRecordValues &aValues)
{
    aClient.AddConnectionManager(aValues.Kind, aValues.Club, aValues.User, aValues.Password, aValues.DBName,
                                 aValues.Host, aValues.HostName, aValues.Season, aValues.FundRaising,
                                 aValues.MemberId, aValues.RoleId);
}

// Gives the Ids in file order. The separate client has nothing in memory beforehand, so a change
// FClient made but did not save would be missing here.
QList<int> tst_ConnectionList::StoredIds() const
{
    TZIDovaro Reader;
    Reader.LoadConnectionManagerList();
    TMemTable &List = Reader.FDMemTableConectionList();
    QList<int> Ids;
    // Without a list file the table stays closed, and the answer is an empty list.
    if (!List.Active())
        return Ids;
    for (List.First(); !List.Eof(); List.Next())
        Ids.append(List.FieldByName(u"Id"_s)->AsInteger());
    return Ids;
}

// A record just added stands at the end of the list, so this is its Id. The list must hold a
// record.
int tst_ConnectionList::LastId() const
{
    TMemTable &List = FClient->FDMemTableConectionList();
    List.Last();
    return List.FieldByName(u"Id"_s)->AsInteger();
}

void tst_ConnectionList::MakeFile(const QString &aName, const QByteArray &aBytes)
{
    // Opening for writing only also empties an existing file in Qt, so the new bytes replace the
    // old ones completely, even when they are fewer.
    QFile File(DataPath(aName));
    QVERIFY(File.open(QIODevice::WriteOnly));
    QCOMPARE(File.write(aBytes), aBytes.size());
}

// Checks the raw bytes first and then the record as a second client reads it, since either alone
// could hide a fault: the bytes show the password is not plain, the reading shows it can still be
// recovered.
void tst_ConnectionList::addStoresTheRecordProtected()
{
    const TRecordValues Values = Lions();
    Add(*FClient, Values);

    const QByteArray Bytes = ReadAll(DataPath(ListFile));
    QVERIFY(Bytes.startsWith("ADBS"));
    // Finding the user name proves that HoldsText can see text in this format; only then does not
    // finding the password mean something.
    QVERIFY(HoldsText(Bytes, Values.User));
    QVERIFY(!HoldsText(Bytes, Values.Password));
    // The mask keeps the two read rights of other users; both must be off, so the result has to be
    // empty.
    QCOMPARE(QFile::permissions(DataPath(ListFile)) & (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());

    TZIDovaro Reader;
    Reader.LoadConnectionManagerList();
    TMemTable &List = Reader.FDMemTableConectionList();
    QCOMPARE(List.RecordCount(), 1);
    const auto Text = [&List](const char *aName) {
        return List.FieldByName(QString::fromLatin1(aName))->AsString();
    };
    // Built from three values as kind, club and user in brackets: "Lions", "Brenmoor" and "Amélie
    // Tremblay" give this name.
    QCOMPARE(Text("ConnName"), u"Lions Brenmoor [Amélie Tremblay]"_s);
    QCOMPARE(Text("ClubKind"), Values.Kind);
    QCOMPARE(Text("ClubName"), Values.Club);
    QCOMPARE(Text("Usr"), Values.User);
    // The prefix tells a protected value from a plain one; activateRecordWrittenWithoutProtection
    // covers a value without it.
    QVERIFY(Text("Pwd").startsWith(u"dp1:"_s));
    QCOMPARE(TDataProtection::Unprotect(Text("Pwd")), Values.Password);
    QCOMPARE(Text("DBName"), Values.DBName);
    QCOMPARE(Text("BaseURL"), Values.Host);
    QCOMPARE(Text("Hostname_todel"), Values.HostName);
    QCOMPARE(Text("CurrentClubSeason"), Values.Season);
    QCOMPARE(Text("CurrentFundRaising"), Values.FundRaising);
    QCOMPARE(List.FieldByName(u"MemberId"_s)->AsInteger(), 12);
    QCOMPARE(List.FieldByName(u"RoleId"_s)->AsInteger(), 2);
    // A list fresh from its file has no pending changes, so the saved record counts as settled and
    // not as a new insertion.
    QCOMPARE(List.ChangeCount(), 0);
    QVERIFY(FPrompts->Records().isEmpty());
}

// Equal values are not merged. The Id is then the one thing that tells the two records apart.
void tst_ConnectionList::sameConnectionTwiceGivesTwoRecords()
{
    Add(*FClient, Lions());
    Add(*FClient, Lions());

    const QList<int> Ids = StoredIds();
    QCOMPARE(Ids.size(), 2);
    QVERIFY(Ids[0] != Ids[1]);
}

// Steps: "a" adds a record, "d<n>" deletes the n-th record added (1-based), "r" reloads the
// list from its file in a new client. Every added record's Id must be below every Id given
// before it.
void tst_ConnectionList::newIdsStayBelowEveryIdGiven_data()
{
    QTest::addColumn<QStringList>("steps");
    // Were the first two Ids -1 and -2, deleting the second and counting on from the lowest
    // survivor would give -2 again; the new Id must lie below it.
    QTest::newRow("add after deleting the lowest") << QStringList{u"a"_s, u"a"_s, u"d2"_s, u"a"_s};
    // The same danger across a restart: the file no longer has the lowest record, yet its Id must
    // not come back.
    QTest::newRow("reload after deleting the lowest")
        << QStringList{u"a"_s, u"a"_s, u"a"_s, u"d3"_s, u"r"_s, u"a"_s};
    QTest::newRow("two deletions, then reload")
        << QStringList{u"a"_s, u"a"_s, u"a"_s, u"d3"_s, u"d2"_s, u"r"_s, u"a"_s};
    // No record is left to count from, so the file itself has to preserve how far the Ids had got.
    // The last reload and addition check that this still holds afterwards.
    QTest::newRow("every record deleted, then reload")
        << QStringList{u"a"_s, u"a"_s, u"d1"_s, u"d2"_s, u"r"_s, u"a"_s, u"r"_s, u"a"_s};
    QTest::newRow("reload between each step")
        << QStringList{u"a"_s, u"r"_s, u"a"_s, u"r"_s, u"d2"_s, u"r"_s, u"d1"_s, u"r"_s, u"a"_s};
}

// Plays the steps while noting the Ids given, then works out which records should be left and
// compares them with the file.
void tst_ConnectionList::newIdsStayBelowEveryIdGiven()
{
    QFETCH(QStringList, steps);
    QList<int> Given;
    for (const QString &Step : steps) {
        if (Step == u"a") {
            Add(*FClient, Lions());
            const int Id = LastId();
            // Compares with all earlier Ids, those of deleted records included, since those are
            // the ones that might be reused.
            for (const int Earlier : Given)
                QVERIFY2(Id < Earlier, qPrintable(u"%1 not below %2"_s.arg(Id).arg(Earlier)));
            Given.append(Id);
        } else if (Step == u"r") {
            FClient = std::make_unique<TZIDovaro>();
            FClient->LoadConnectionManagerList();
        } else {
            // Given keeps deleted Ids too, so a position stays valid: "d2" gives 2, less 1, and
            // takes the second Id added whatever was deleted before.
            FClient->DelConnectionManager(Given.at(Step.mid(1).toInt() - 1));
        }
    }
    // The deleted records are gone from the list; the survivors keep their Ids.
    QList<int> Alive = Given;
    // For the steps a, a, d2, a three Ids were given and the second is removed, leaving the first
    // and the third. StoredIds must return them in that order.
    for (const QString &Step : steps) {
        if (Step.startsWith(u'd'))
            Alive.removeOne(Given.at(Step.mid(1).toInt() - 1));
    }
    QCOMPARE(StoredIds(), Alive);
}

// The middle one of three goes, so a deletion that took the first or the last record would be
// noticed.
void tst_ConnectionList::deleteKeepsTheOtherRecords()
{
    Add(*FClient, Lions());
    Add(*FClient, Optimists());
    Add(*FClient, Lions());
    const QList<int> Ids = StoredIds();
    // The deletion must find its record by Id and not take the one the cursor stands on.
    FClient->FDMemTableConectionList().First(); // another record is current

    FClient->DelConnectionManager(Ids[1]);

    QCOMPARE(FPrompts->Texts(TPromptKind::Message), QStringList{u"Optimist Valbois [Luc Gagnon] deleted"_s});
    QCOMPARE(StoredIds(), (QList<int>{Ids[0], Ids[2]}));
    const QByteArray Bytes = ReadAll(DataPath(ListFile));
    // Looks into the bytes, since a record only marked as deleted would vanish from the list but
    // leave its texts in the file.
    QVERIFY(!HoldsText(Bytes, u"Luc Gagnon"_s));
    QVERIFY(!HoldsText(Bytes, Optimists().Host));
    QCOMPARE(FClient->FDMemTableConectionList().RecordCount(), 2);
}

// Crosses the two operations with a list that has one record and with no list file at all.
void tst_ConnectionList::unknownIdChangesNothing_data()
{
    QTest::addColumn<bool>("activate");
    QTest::addColumn<bool>("withList");
    QTest::newRow("delete") << false << true;
    QTest::newRow("activate") << true << true;
    QTest::newRow("delete, no list") << false << false;
    QTest::newRow("activate, no list") << true << false;
}

void tst_ConnectionList::unknownIdChangesNothing()
{
    QFETCH(bool, activate);
    QFETCH(bool, withList);
    if (withList)
        Add(*FClient, Lions());
    // These two files show a half-done activation: a real one rewrites the settings and removes
    // Billets.mtb, as activateWritesTheSettingsOfTheNextStart checks.
    MakeFile(u"Wicketeer.INI"_s, "[Connection]\nDBName=old\n");
    MakeFile(u"Billets.mtb"_s, "cache");
    // Empty when there is no list, and it must then still read as empty after the call.
    const QByteArray Before = ReadAll(DataPath(ListFile));

    if (activate)
        FClient->ActConnectionManager(99);
    else
        FClient->DelConnectionManager(99);

    QCOMPARE(ReadAll(DataPath(ListFile)), Before);
    QCOMPARE(ReadAll(DataPath(u"Wicketeer.INI"_s)), QByteArray("[Connection]\nDBName=old\n"));
    QVERIFY(QFile::exists(DataPath(u"Billets.mtb"_s)));
    // The unknown Id is passed over silently, without a message.
    QVERIFY(FPrompts->Records().isEmpty());
}

void tst_ConnectionList::activateWritesTheSettingsOfTheNextStart()
{
    Add(*FClient, Lions());
    Add(*FClient, Optimists());
    // The second record is chosen so that activating whichever comes first would fail the test.
    const int Id = StoredIds().at(1);
    MakeFile(u"Wicketeer.INI"_s, "[Connection]\nBaseURL=old.example.org\nDBName=oldclub\n");
    // Release.ini and both .mtb files must be gone after the activation, while WicketeerImage.INI
    // must stay.
    MakeFile(u"Release.ini"_s, "x");
    MakeFile(u"Billets.mtb"_s, "cache");
    MakeFile(u"EventType.mtb"_s, "cache");
    MakeFile(u"WicketeerImage.INI"_s, "[Settings]\nImagePath=logo.png\n");
    const QByteArray List = ReadAll(DataPath(ListFile));
    FClient->SetTenant_DBName(u"oldclub"_s);
    FClient->AssignBaseURL(u"https://old.example.org/"_s);
    // One second of slack keeps the later comparison from depending on how finely the time is
    // stored.
    const QDateTime Before = QDateTime::currentDateTime().addSecs(-1);

    FClient->ActConnectionManager(Id);

    QCOMPARE(
        FPrompts->Texts(TPromptKind::Message),
        QStringList{
            u"Optimist Valbois [Luc Gagnon] est maintenamt actif. Vous devrez redémarrer l'application"_s});
    // Hidden files are listed too, so a temporary file left behind would also be caught.
    QStringList Left = QDir(FFolder->path()).entryList(QDir::Files | QDir::Hidden);
    Left.sort();
    QCOMPARE(Left, (QStringList{ListFile, u"Wicketeer.INI"_s, u"WicketeerImage.INI"_s}));
    QCOMPARE(ReadAll(DataPath(ListFile)), List);
    const QByteArray Settings = ReadAll(uINIOperation::IniFilePath);
    QVERIFY(!HoldsText(Settings, Optimists().Password));
    QVERIFY(uINIOperation::LastRefresh >= Before);

    // What the next start reads.
    const QString SettingsFile = uINIOperation::IniFilePath;
    // The activation has set these values in memory. They are cleared first, so the comparisons
    // below can succeed only through what the file holds. The path was copied beforehand, being
    // one of the settings itself.
    uINIOperation::ResetSettingsValues();
    uINIOperation::ReadIniFile(SettingsFile);
    const TRecordValues Values = Optimists();
    QCOMPARE(uINIOperation::Username, Values.User);
    // The file does not hold this password in plain form, yet reading it gives the plain form
    // back.
    QCOMPARE(uINIOperation::Password, Values.Password);
    QCOMPARE(uINIOperation::DBName, Values.DBName);
    QCOMPARE(uINIOperation::BaseURL, Values.Host);
    QCOMPARE(uINIOperation::HostName, Values.HostName);
    QCOMPARE(uINIOperation::CurrentClubYear, Values.Season);
    QCOMPARE(uINIOperation::CurrentFundRaising, Values.FundRaising);
    QCOMPARE(uINIOperation::uID, 40);
    QCOMPARE(uINIOperation::rID, 4);
    QCOMPARE(uINIOperation::LastRefresh.date(), QDate::currentDate());
    // The running program keeps its connection.
    QCOMPARE(FClient->Tenant_DBName(), u"oldclub"_s);
    // The new connection counts from the next start only, so tenant and address are still those
    // set before the activation.
    QCOMPARE(FClient->ApimtClient().BaseUrl(), u"https://old.example.org/vrk/apimt"_s);
}

void tst_ConnectionList::activateRecordWrittenWithoutProtection()
{
    Add(*FClient, Lions());
    TMemTable &List = FClient->FDMemTableConectionList();
    List.First();
    // Changed in FClient's table and not saved by the test, so the activation has to work from the
    // list in memory.
    List.Edit();
    List.FieldByName(u"Pwd"_s)->SetAsString(u"clair-d-avant"_s);
    List.Post();
    const int Id = List.FieldByName(u"Id"_s)->AsInteger();

    FClient->ActConnectionManager(Id);

    QCOMPARE(uINIOperation::Password, u"clair-d-avant"_s);
    // A password stored plainly in the record is accepted, but must not be carried plainly into
    // the settings file.
    QVERIFY(!HoldsText(ReadAll(uINIOperation::IniFilePath), u"clair-d-avant"_s));
}

void tst_ConnectionList::unreadablePasswordIsNotActivated_data()
{
    QTest::addColumn<QString>("key"); // the user's protection key after the record was saved
    // The null text stands for no key file at all; the test tells the three cases apart by this
    // value.
    QTest::newRow("key gone") << QString();
    QTest::newRow("key changed") << u"another key"_s;
    QTest::newRow("key damaged") << u"short"_s;
}

// The password has to be read before anything is touched: if it cannot be, settings, cache files
// and list must all be as they were.
void tst_ConnectionList::unreadablePasswordIsNotActivated()
{
    QFETCH(QString, key);
    Add(*FClient, Lions());
    const int Id = StoredIds().at(0);
    QVERIFY(QFile::remove(TDataProtection::KeyFilePath()));
    // The next cases start with a key of their own.
    const auto NewKeyAfter = qScopeGuard([] { QFile::remove(TDataProtection::KeyFilePath()); });
    if (key == u"another key") {
        // The record was protected with the key just removed, so the new key cannot open it.
        TDataProtection::Protect(u"x"_s); // makes a new key
    } else if (!key.isEmpty()) {
        QFile Key(TDataProtection::KeyFilePath());
        QVERIFY(Key.open(QIODevice::WriteOnly));
        Key.write(key.toUtf8());
    }
    const QByteArray Settings("[Connection]\nBaseURL=old.example.org\nDBName=oldclub\nPassword=dp1:xyz\n");
    MakeFile(u"Wicketeer.INI"_s, Settings);
    MakeFile(u"Billets.mtb"_s, "cache");
    MakeFile(u"Release.ini"_s, "x");
    const QByteArray List = ReadAll(DataPath(ListFile));
    QStringList Before = QDir(FFolder->path()).entryList(QDir::Files | QDir::Hidden);
    Before.sort();

    // Caught by hand because the text is compared as well; QFAIL ends the test if the call returns
    // normally.
    try {
        FClient->ActConnectionManager(Id);
        QFAIL("activated with a password that cannot be read");
    } catch (const EDataProtection &Error) {
        QCOMPARE(
            Error.Message(),
            u"Le mot de passe enregistré de la connexion « Lions Brenmoor [Amélie Tremblay] » ne peut pas "
            u"être lu : la clé de protection de cet usager manque ou a changé. La connexion n'est pas "
            u"activée ; supprimez-la et ajoutez-la de nouveau avec son mot de passe."_s);
    }

    QStringList After = QDir(FFolder->path()).entryList(QDir::Files | QDir::Hidden);
    After.sort();
    QCOMPARE(After, Before);
    QCOMPARE(ReadAll(DataPath(u"Wicketeer.INI"_s)), Settings);
    QCOMPARE(ReadAll(DataPath(u"Billets.mtb"_s)), QByteArray("cache"));
    QCOMPARE(ReadAll(DataPath(u"Release.ini"_s)), QByteArray("x"));
    QCOMPARE(ReadAll(DataPath(ListFile)), List);
    // The failure travels as the exception alone, so the client shows no message of its own.
    QVERIFY(FPrompts->Records().isEmpty());
}

void tst_ConnectionList::addToAListNeverLoadedKeepsItsRecords()
{
    Add(*FClient, Lions());
    Add(*FClient, Optimists());
    Add(*FClient, Lions());
    const QList<int> Saved = StoredIds();

    // A new start that adds before anything loaded the list.
    FClient = std::make_unique<TZIDovaro>();
    // The client must read the file before it saves. Writing only its own list would replace three
    // records by one.
    Add(*FClient, Optimists());

    const QList<int> Ids = StoredIds();
    QCOMPARE(Ids.size(), 4);
    // The earlier records keep their Ids and their order, and the new one follows them.
    QCOMPARE(Ids.mid(0, 3), Saved);
    TZIDovaro Reader;
    Reader.LoadConnectionManagerList();
    QStringList Names;
    TMemTable &List = Reader.FDMemTableConectionList();
    for (List.First(); !List.Eof(); List.Next())
        Names.append(List.FieldByName(u"ConnName"_s)->AsString());
    QCOMPARE(Names, (QStringList{u"Lions Brenmoor [Amélie Tremblay]"_s, u"Optimist Valbois [Luc Gagnon]"_s,
                                 u"Lions Brenmoor [Amélie Tremblay]"_s, u"Optimist Valbois [Luc Gagnon]"_s}));
    QVERIFY(FPrompts->Records().isEmpty());
}

void tst_ConnectionList::damagedListIsKeptAside_data()
{
    QTest::addColumn<bool>("loadFirst");    // the program loaded the list at start
    QTest::addColumn<QStringList>("taken"); // names beside the list already in use
    QTest::addColumn<QString>("aside");
    QTest::newRow("loaded at start") << true << QStringList() << u"ConnManager.cnn.illisible"_s;
    QTest::newRow("never loaded") << false << QStringList() << u"ConnManager.cnn.illisible"_s;
    // With the plain name and "-2" both in use, the next free number is 3.
    QTest::newRow("earlier damaged lists kept")
        << true << QStringList{u"ConnManager.cnn.illisible"_s, u"ConnManager.cnn.illisible-2"_s}
        << u"ConnManager.cnn.illisible-3"_s;
}

// Whether the damage is met by the load or by the addition itself, the user is told once, the
// damaged bytes survive under another name and a new list begins.
void tst_ConnectionList::damagedListIsKeptAside()
{
    QFETCH(bool, loadFirst);
    QFETCH(QStringList, taken);
    QFETCH(QString, aside);
    Add(*FClient, Lions());
    Add(*FClient, Optimists());
    // The list cut short, as by a disk that filled up.
    const QByteArray Damaged = ReadAll(DataPath(ListFile)).left(200);
    MakeFile(ListFile, Damaged);
    // Each file contains its own name, so overwriting one of them would show in the comparison
    // further down.
    for (const QString &Name : taken)
        MakeFile(Name, Name.toUtf8());
    FClient = std::make_unique<TZIDovaro>();

    if (loadFirst)
        FClient->LoadConnectionManagerList();
    Add(*FClient, Lions());

    const QStringList Shown = FPrompts->Texts(TPromptKind::Message);
    QCOMPARE(Shown.size(), 1);
    // Only the beginning and the end are fixed; the reason given between the brackets is left
    // open.
    QVERIFY2(Shown[0].startsWith(u"La liste des connexions enregistrées « %1 » est illisible et n'est pas "
                                 u"utilisée ("_s.arg(QDir::toNativeSeparators(DataPath(ListFile)))),
             qPrintable(Shown[0]));
    QVERIFY2(Shown[0].endsWith(
                 u"). Elle est conservée sous « %1 »."_s.arg(QDir::toNativeSeparators(DataPath(aside)))),
             qPrintable(Shown[0]));
    QCOMPARE(ReadAll(DataPath(aside)), Damaged);
    for (const QString &Name : taken)
        QCOMPARE(ReadAll(DataPath(Name)), Name.toUtf8());
    // The new list holds the added record; the next start reads it without a word.
    QCOMPARE(StoredIds().size(), 1);
    QCOMPARE(FPrompts->Records().size(), 1);
}

void tst_ConnectionList::listThatCannotBeOpenedIsNotReplaced()
{
    // A list in the way that cannot be opened (here a folder, since a file's rights do not
    // stop every user): it may be readable later, so it stays where it is.
    QVERIFY(QDir(FFolder->path()).mkpath(ListFile));
    MakeFile(ListFile + u"/inside"_s, "kept");

    // Unlike a damaged list, which is moved aside, this one stops the addition with an exception,
    // and the user also gets one message.
    QVERIFY_THROWS_EXCEPTION(EInOutError, Add(*FClient, Lions()));

    QCOMPARE(FPrompts->Texts(TPromptKind::Message).size(), 1);
    QVERIFY(QFileInfo(DataPath(ListFile)).isDir());
    QCOMPARE(ReadAll(DataPath(ListFile + u"/inside"_s)), QByteArray("kept"));
    // Nothing else may appear in the folder, neither a copy kept aside nor a half-written new
    // list.
    QCOMPARE(QDir(FFolder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{ListFile});
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_ConnectionList)
#include "tst_ConnectionList.moc"
