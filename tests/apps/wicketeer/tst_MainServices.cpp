// The main-window services shared by the three programs, against the local club server:
// start-up binding, first run, the operator rights check and Reset Connection.
#include "TDoorStation.h"

#include "core/clubserver/uZIDovaroClient.h"
#include "core/settings/uINIOperation.h"
#include "core/startup/uChooseClubDesktop.h"
#include "core/startup/uMainServices.h"
#include "platform/crypto/TTextDigest.h"
#include "platform/ui/TScriptedPrompts.h"
#include "platform/version/TVersion.h"
#include "testserver/TRequestLog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using uMainServices::TOperatorRights;
namespace ini = uINIOperation;

// Lets a TOperatorRights value travel in a QVariant, which QTest needs for the "outcome" column of
// checkOperatorRights.
Q_DECLARE_METATYPE(TOperatorRights)

class TestMainServices : public QObject
{
    Q_OBJECT

private:
    // Shared by all the tests; init() puts back the state they depend on, so none may count on
    // what an earlier one left.
    std::unique_ptr<TDoorStation> FStation;

    // Gives start-up a parent window that lives only for this call. False means that no club was
    // bound; an exception from start-up passes through to the test, which unreachableServerRaises
    // relies on.
    bool Bind(QLabel *aVersion = nullptr)
    {
        QWidget window;
        return uMainServices::InitClubConnection(&window, aVersion);
    }

    // Closes the club chooser without a club as soon as it shows; the timer stops when it goes.
    void CloseClubChooserWhenShown(QTimer &aPoll)
    {
        connect(&aPoll, &QTimer::timeout, this, [&aPoll] {
            auto *chooser = qobject_cast<TfrmChooseClub *>(QApplication::activeModalWidget());
            if (chooser == nullptr)
                return;
            // Stopped only once a chooser was found, so an inactive timer after Bind proves that
            // the chooser was shown.
            aPoll.stop();
            chooser->reject();
        });
        // Must be running before Bind is called: Bind does not return while the chooser is open,
        // so the ticks have to come from the chooser's own event loop.
        aPoll.start(10);
    }

    // A file that is absent or cannot be opened reads as empty, just like an empty one, so tests
    // of absence use QFile::exists instead.
    QByteArray StoredBytes() const
    {
        QFile file(FStation->SettingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void WriteSettingsBytes(const QByteArray &aBytes)
    {
        // init() has removed the data folder, and opening a file for writing does not create its
        // folder.
        QVERIFY(QDir().mkpath(FStation->DataFolder()));
        QFile file(FStation->SettingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(aBytes), aBytes.size());
    }

private slots:
    void initTestCase() { FStation = std::make_unique<TDoorStation>(); }
    void cleanupTestCase() { FStation.reset(); }

    void init()
    {
        FStation->RemoveDataFolder();
        FStation->Prompts().Clear();
        FStation->Server().Log().Clear();
        FStation->CreateProgramObjects();
        // The request is not part of the station and outlives a test; left set, it would decide
        // the TerminationRequested() checks of the next one.
        uMainServices::ClearTerminationRequest();
    }

    void cleanup()
    {
        QVERIFY2(FStation->Prompts().Failures().isEmpty(),
                 qPrintable(FStation->Prompts().Failures().join(u'\n')));
        // An answer still queued means its question was never asked, so each Queue call in a test
        // is also an expectation.
        QCOMPARE(FStation->Prompts().PendingAnswers(), 0);
        FStation->FreeProgramObjects();
    }

    void startUpDropsSdbFromTheDatabaseName()
    {
        FStation->WriteSettings(u"club42.sdb"_s);
        QLabel version;
        QVERIFY(Bind(&version));
        QVERIFY(!uMainServices::TerminationRequested());
        QCOMPARE(ZIDovaro->Tenant_DBName(), u"club42"_s);
        // The shortened name must reach the file as well as memory: "club42.sdb" was written
        // above, and "club42" has to be read back.
        QCOMPARE(FStation->StoredSetting(u"Connection"_s, u"DBName"_s), u"club42"_s);
        QVERIFY(ZIDovaro->HasToken());
        const TLoggedRequest login = FStation->Server().Log().Last(u"Auth"_s);
        QCOMPARE(login.Status, 200);
        // The server learns the tenant from this header, so the suffix must be gone before the
        // login is sent.
        QCOMPARE(login.Header("database-name"), QByteArray("club42"));
        QCOMPARE(version.text(), u"["_s + TVersion::Text() + u"]"_s);
        QCOMPARE(ini::AppVersionText, TVersion::Text());
    }

    void startUpKeepsSdbInsideTheName()
    {
        // Only a name that ends with ".sdb" loses it.
        FStation->WriteSettings(u"club.sdb42"_s);
        try {
            Bind();
        } catch (...) {
            // An unknown club may be refused; the name sent is what counts here.
        }
        // Checked whether Bind returned or threw: the whole name must be in memory and in the file
        // even when the login failed.
        QCOMPARE(ZIDovaro->Tenant_DBName(), u"club.sdb42"_s);
        QCOMPARE(FStation->StoredSetting(u"Connection"_s, u"DBName"_s), u"club.sdb42"_s);
    }

    void firstRunAnsweredNo()
    {
        FStation->Prompts().QueueYesNo(false);
        QVERIFY(!Bind());
        QVERIFY(uMainServices::TerminationRequested());
        // The question comes after the folder is made: answering No leaves an empty place for the
        // settings, but no file.
        QVERIFY(QFileInfo(FStation->DataFolder()).isDir());
        QVERIFY(!QFile::exists(FStation->SettingsPath()));
        QCOMPARE(FStation->Prompts().Texts(TPromptKind::Question),
                 QStringList{u"Fichier INI non trouvé !\nVoulez-vous créer Wicketeer.INI maintenant ?"_s});
        // No request at all may go out before a club is chosen.
        QCOMPARE(FStation->Server().Log().Count(), 0);
    }

    void firstRunAnsweredYesThenClubChooserClosed()
    {
        // Yes opens the club chooser; closing it without a club ends the program.
        FStation->Prompts().QueueYesNo(true);
        QTimer poll;
        CloseClubChooserWhenShown(poll);
        QVERIFY(!Bind());
        QVERIFY(uMainServices::TerminationRequested());
        // Without a file the next start is a first run again, rather than one bound to half a
        // choice.
        QVERIFY(!QFile::exists(FStation->SettingsPath()));
        QVERIFY(FStation->Prompts().Texts(TPromptKind::Message).isEmpty());
    }

    // A settings file that cannot be read as the door's settings is explained once, before
    // any server call, and kept byte for byte: read as it is, it would bind the door to no
    // club or to door 1, and the next write would store that.
    void damagedSettingsFileIsExplained_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("fault");
        // QTest calls this function once, before init() runs for each row, and init() removes the
        // data folder. The good file is therefore only a source of bytes, and the test writes each
        // damaged variant itself.
        FStation->WriteSettings(u"club42"_s, 2);
        const QByteArray written = StoredBytes();
        // Offset of the digit after "DoorID=", which is 7 characters long. If the key were
        // missing, indexOf would give -1 and the sum 6, which the next check rejects.
        const qsizetype doorValue = written.indexOf("DoorID=2") + 7;
        QVERIFY(doorValue > 7);
        const QString damaged = u"Le fichier de paramètres "_s +
                                QDir::toNativeSeparators(FStation->SettingsPath()) + u" est endommagé : "_s;
        const QString noConnection = damaged + u"il n'a pas de section [Connection]."_s;
        QTest::newRow("empty") << QByteArray() << noConnection;
        // The explicit length keeps the bytes after the first NUL, where a plain string
        // constructor would stop.
        QTest::newRow("garbage bytes")
            << QByteArray("\x89PNG\r\n\x1a\n\0\0\xff\xfe=\x01\xc3(", 17) << noConnection;
        // Keeps the text from [Application] to the end, so this row relies on [Connection] being
        // written before it.
        QTest::newRow("no Connection section")
            << written.mid(written.indexOf("[Application]")) << noConnection;
        // The cut must fall after the [Connection] header and before a complete DBName key; a
        // change in how the file is laid out can move it and change the expected fault.
        QTest::newRow("cut after 40 bytes")
            << written.left(40)
            << damaged +
                   u"la clé DBName de la section [Connection] manque, alors que le programme en a besoin "
                   u"pour joindre son club."_s;
        // Ends the file right after "DoorID=", so the key is there with an empty value, a
        // different fault from a missing key.
        QTest::newRow("cut inside DoorID=2")
            << written.left(doorValue)
            << damaged + u"la clé DoorID de la section [Application] n'a pas de valeur alors qu'elle doit "
                         u"contenir un nombre entier."_s;
        // Works on a copy, since replace() changes the array in place and the other rows share
        // these bytes.
        QTest::newRow("DoorID abc")
            << QByteArray(written).replace("DoorID=2", "DoorID=abc")
            << damaged + u"la clé DoorID de la section [Application] vaut « abc » alors qu'elle doit "
                         u"contenir un nombre entier."_s;
    }

    void damagedSettingsFileIsExplained()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, fault);
        WriteSettingsBytes(file);
        FStation->Prompts().QueueYesNo(false);
        QVERIFY(!Bind());
        QVERIFY(uMainServices::TerminationRequested());
        // Counts prompts of every kind, so a second message or error beside the question fails the
        // test.
        QCOMPARE(FStation->Prompts().Records().size(), 1);
        QCOMPARE(
            FStation->Prompts().Texts(TPromptKind::Question),
            QStringList{fault +
                        u"\nVoulez-vous choisir le club de nouveau et remplacer ce fichier maintenant ?"_s});
        QCOMPARE(FStation->Server().Log().Count(), 0);
        QCOMPARE(StoredBytes(), file);
        // None of the damaged file's values may stay in memory, even where its DBName was still
        // readable, as in the "DoorID abc" row.
        QCOMPARE(ZIDovaro->Tenant_DBName(), QString());
    }

    void damagedSettingsFileAnsweredYesOpensTheClubChooser()
    {
        FStation->WriteSettings(u"club42"_s, 2);
        // Removes only the value, so the file still names its club and the question comes from the
        // door number alone.
        const QByteArray file = StoredBytes().replace("DoorID=2", "DoorID=");
        WriteSettingsBytes(file);
        FStation->Prompts().QueueYesNo(true);
        QTimer poll;
        CloseClubChooserWhenShown(poll);
        QVERIFY(!Bind());
        QVERIFY(!poll.isActive()); // the chooser was shown
        QVERIFY(uMainServices::TerminationRequested());
        // Yes alone does not replace the file; with no club chosen the damaged bytes must survive.
        QCOMPARE(StoredBytes(), file);
    }

    void unreachableServerRaises()
    {
        // Points the station at a local port where no server is expected to listen, so the
        // connection fails although the test server is running.
        FStation->WriteSettings(u"club42"_s, 1, QString(), u"127.0.0.1:1"_s);
        // A server that cannot be reached is raised as an exception, unlike a missing or damaged
        // file, which makes Bind return false.
        QVERIFY_THROWS_EXCEPTION(std::exception, Bind());
        QVERIFY(!ZIDovaro->HasToken());
    }

    void checkOperatorRights_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<TOperatorRights>("outcome");
        QTest::addColumn<QString>("message");

        const QString invalid = u"Usager/mot de passe, non valide !"_s;
        const QString refused =
            u"Vous n'avez pas les droits pour effectuer cette opération, demandez a votre "
            u"gestionnaire de levée de fond."_s;
        // The answer is split at its first slash only: "Nom Prenom/a/b" gives the name "Nom
        // Prenom" and the password "a/b".
        QTest::newRow("unknown user, second slash in the password")
            << u"Nom Prenom/a/b"_s << u"Nom Prenom"_s << u"a/b"_s << TOperatorRights::Invalid << invalid;
        // This row and the next differ only in the member's level and mark the limit: with a
        // correct password, 3 is allowed and 4 is refused.
        QTest::newRow("level 3") << u"<3>/demo"_s << u"<3>"_s << u"demo"_s << TOperatorRights::Allowed
                                 << QString();
        QTest::newRow("level 4") << u"<4>/demo"_s << u"<4>"_s << u"demo"_s << TOperatorRights::Refused
                                 << refused;
        QTest::newRow("wrong password")
            << u"<3>/autre"_s << u"<3>"_s << u"autre"_s << TOperatorRights::Invalid << invalid;
        // Without a slash the whole answer counts as the password and the name stays empty.
        QTest::newRow("no slash") << u"demo"_s << QString() << u"demo"_s << TOperatorRights::Invalid
                                  << invalid;
    }

    void checkOperatorRights()
    {
        QFETCH(QString, answer);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(TOperatorRights, outcome);
        QFETCH(QString, message);
        // <n> stands for a demo member whose rights level is n.
        for (int level : {3, 4}) {
            // Ordered by MemberID so that the same member is picked on each run. The name goes
            // into both the typed answer and the expected name, which keeps the two in step.
            const QString member =
                FStation
                    ->Scalar(u"SELECT NomComplet FROM Members WHERE RoleID = ? ORDER BY MemberID"_s, {level})
                    .toString();
            answer.replace(u"<%1>"_s.arg(level), member);
            name.replace(u"<%1>"_s.arg(level), member);
        }
        FStation->WriteSettings();
        QVERIFY(Bind());
        // Binding makes requests of its own; clearing them leaves only those of the rights check.
        FStation->Server().Log().Clear();
        const QString storedUser = ini::Username;

        FStation->Prompts().QueueInput(answer);
        QCOMPARE(uMainServices::CheckOperatorRights(u"Mise a zéro des entrées"_s), outcome);

        const TLoggedRequest check = FStation->Server().Log().Last(u"ValidUser"_s);
        QCOMPARE(check.Parameters.value(u"sUserName"_s).toString(), name);
        // The password travels as its MD5 digest in hexadecimal, not as typed, and the check is
        // sent even for an answer without a name.
        QCOMPARE(check.Parameters.value(u"sPassword"_s).toString(), TTextDigest::MD5Hex(password));
        const TPromptRecord &prompt = FStation->Prompts().Records().first();
        QCOMPARE(prompt.Kind, TPromptKind::Input);
        QCOMPARE(prompt.Caption, u"Mise a zéro des entrées"_s);
        QCOMPARE(prompt.Text, u"Entrez votre Nom d'usager et mot de passe [Nom Prenom/mot de passe] :"_s);
        QVERIFY(prompt.Masked);
        // Allowed shows no message, while Invalid and Refused each show exactly one.
        QCOMPARE(FStation->Prompts().Texts(TPromptKind::Message),
                 message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(ini::Username, storedUser); // the check changes no setting
    }

    void cancelledRightsPromptStillAsks()
    {
        FStation->WriteSettings();
        QVERIFY(Bind());
        // No value stands for a cancelled prompt. It is handled like an empty answer: the server
        // is still asked, with an empty name and the digest of an empty password, and the outcome
        // is Invalid.
        FStation->Prompts().QueueInput(std::nullopt);
        QCOMPARE(uMainServices::CheckOperatorRights(u"Mise a zéro des gagnants"_s), TOperatorRights::Invalid);
        const TLoggedRequest check = FStation->Server().Log().Last(u"ValidUser"_s);
        QCOMPARE(check.Parameters.value(u"sUserName"_s).toString(), QString());
        QCOMPARE(check.Parameters.value(u"sPassword"_s).toString(), TTextDigest::MD5Hex(QString()));
    }

    void resetConnectionDeletesItsFiles()
    {
        FStation->WriteSettings();
        const QDir folder(FStation->DataFolder());
        for (const QString &name : {u"ConnManager.cnn"_s, u"turnvista.MTB"_s, u"Billets.mtb"_s}) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // These tests do not call Bind, so the settings paths are computed here before
        // ResetConnection needs them.
        ini::ComputeSettingsPaths();
        // Besides the settings file, only the names passed here are deleted; the other .mtb file
        // and the .cnn file must stay.
        uMainServices::ResetConnection({u"Turnvista.mtb"_s});
        QVERIFY(!QFile::exists(FStation->SettingsPath()));
        QVERIFY(!QFile::exists(folder.filePath(u"turnvista.MTB"_s))); // matched without regard to case
        QVERIFY(QFile::exists(folder.filePath(u"ConnManager.cnn"_s)));
        QVERIFY(QFile::exists(folder.filePath(u"Billets.mtb"_s)));
        QCOMPARE(FStation->Prompts().Texts(),
                 QStringList{u"La connection a été effacer, veuillez relancer l'application."_s});
        QVERIFY(uMainServices::TerminationRequested());
    }

    void resetConnectionReportsASettingsFileLeft()
    {
        // A folder in the settings file's place cannot be deleted as a file.
        QVERIFY(QDir().mkpath(FStation->SettingsPath()));
        ini::ComputeSettingsPaths();
        uMainServices::ResetConnection();
        // The success message must not appear when the settings file could not be removed; one
        // error naming the file takes its place, and the program is still asked to end.
        QVERIFY(FStation->Prompts().Texts(TPromptKind::Message).isEmpty());
        const QStringList errors = FStation->Prompts().Texts(TPromptKind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().contains(u"Wicketeer.INI"_s));
        QVERIFY(uMainServices::TerminationRequested());
    }
};

QTEST_MAIN(TestMainServices)
#include "tst_MainServices.moc"
