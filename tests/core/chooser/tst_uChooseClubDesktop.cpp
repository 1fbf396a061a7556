// The club chooser driven as the operator drives it, against the local management and club
// test servers: the kind list, the club search and its messages, the test-database mode,
// the secret check, the binding with the settings file it writes, and the ways it ends.
#include "TChooserStation.h"

#include "core/clubserver/uZIDovaroClient.h"
#include "core/entities/TEntityList.h"
#include "core/mngtserver/uQVMngtClient.h"
#include "core/settings/BuildProfile.h"
#include "core/settings/uINIOperation.h"
#include "core/startup/uChooseClubDesktop.h"
#include "core/startup/uMainServices.h"
#include "platform/rest/TRestClient.h"
#include "platform/ui/TScaledLayout.h"
#include "platform/ui/TScriptedPrompts.h"
#include "testserver/TDemoClub.h"
#include "testserver/TFaultInjector.h"
#include "testserver/TMngtDirectory.h"
#include "testserver/TRequestLog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
namespace ini = uINIOperation;
namespace chooser = uChooseClubDesktop;

namespace {

const QString NoKindMessage = u"Choisissez d'abord votre type de club !"_s;
const QString BlankSearchMessage = u"Entrer le nom ou la ville de votre club !"_s;
const QString WrongSecretMessage = u"Mot de passe invalid"_s;
const QString NoClubMessage = u"Vous devez d'abord selectionner un club dans la liste"_s;
const QString TestEntry = u"QZraml - Testing purpose database"_s;

QStringList Entries(const QListWidget *aList)
{
    QStringList lines;
    for (int row = 0; row < aList->count(); ++row)
        lines.append(aList->item(row)->text());
    return lines;
}

} // namespace

// One station serves all the tests, while init gives each test fresh program objects and a test
// that needs a window opens its own. The modal path of the main program goes through
// TChooserStation::WhenChooserShown; the other tests show the window directly and so can still
// inspect it after it has closed.
class TestChooseClub : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TChooserStation> FStation;
    std::unique_ptr<TfrmChooseClub> FWindow;

    // Looks a control up by object name and type. A missing name or a wrong type ends the run
    // through qFatal, so callers use the result without a null check.
    template <typename T = QWidget> T *Find(const QString &aName) const
    {
        T *found = FWindow->findChild<T *>(aName);
        if (found == nullptr)
            qFatal("no control %s", qPrintable(aName));
        return found;
    }

    QListWidget *Clubs() const { return Find<QListWidget>(u"lstClubs"_s); }
    QStringList Messages() const { return FStation->Prompts().Texts(TPromptKind::Message); }
    QStringList Errors() const { return FStation->Prompts().Texts(TPromptKind::Error); }

    // Waits for the window to be active and not merely visible, since the hasFocus checks need an
    // active window. On failure the QVERIFY leaves only this helper; the calling test goes on.
    void OpenWindow()
    {
        FWindow = std::make_unique<TfrmChooseClub>();
        FWindow->show();
        FWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
    }

    // Picks a kind with the keyboard in the closed drop-down, as the operator may; each
    // kind passed on the way is chosen in turn.
    void ChooseKind(const QString &aTag)
    {
        auto *kinds = Find<QComboBox>(u"cboClubKind"_s);
        const int index = kinds->findText(aTag);
        QVERIFY2(index >= 0, qPrintable(aTag));
        kinds->setFocus();
        // Home is needed to reach a known row, both from no choice (-1) and from a later kind;
        // from row 0 it would change nothing and is left out. For "Aurore" at index 1, Home
        // chooses row 0 and one Down chooses row 1, so the kind at row 0 is chosen first.
        if (kinds->currentIndex() != 0)
            QTest::keyClick(kinds, Qt::Key_Home);
        for (int step = 0; step < index; ++step)
            QTest::keyClick(kinds, Qt::Key_Down);
        QCOMPARE(kinds->currentText(), aTag);
    }

    void Type(const QString &aField, const QString &aText)
    {
        auto *field = Find<QLineEdit>(aField);
        field->setFocus();
        // Cleared first because keyClicks adds to what is there: the door field starts with "1",
        // and typing "12" into it could leave "112".
        field->clear();
        QTest::keyClicks(field, aText);
    }

    // Types the search text and presses Enter in the search field.
    void Search(const QString &aText)
    {
        Type(u"editSearch"_s, aText);
        QTest::keyClick(Find(u"editSearch"_s), Qt::Key_Return);
    }

    // Opens the chooser on the demo kind, finds the clubs and types a secret code.
    void OpenOnDemoClub(const QString &aSearch, const QString &aSecret)
    {
        OpenWindow();
        ChooseKind(TMngtDirectory::DemoKindTag);
        Search(aSearch);
        Type(u"txtSecretCode"_s, aSecret);
    }

    void Continue() { QTest::mouseClick(Find<QPushButton>(u"sbutOK"_s), Qt::LeftButton); }

    // A refused attempt must leave no settings file, keep the window up for another try and not
    // count as confirmed. Tests call this after the failure and before the retry, as a successful
    // retry writes the file.
    void ExpectNothingBound()
    {
        QVERIFY(!FStation->SettingsWritten());
        QVERIFY(FWindow->isVisible());
        QVERIFY(!FWindow->Confirmed());
    }

private slots:
    void initTestCase() { FStation = std::make_unique<TChooserStation>(u"Wicketeer"_s); }

    void cleanupTestCase()
    {
        FWindow.reset();
        FStation.reset();
    }

    void init()
    {
        // The profile is process-wide and decides whether a door is shown, so it is set before a
        // test makes its window.
        SetBuildProfile(TBuildProfile::Full);
        FStation->Reset();
    }

    void cleanup()
    {
        // The window goes first, so that prompts raised on its way out are counted too. A recorded
        // failure fails the test, and so does an answer still queued, since that means an expected
        // question was never asked.
        FWindow.reset();
        QVERIFY2(FStation->Prompts().Failures().isEmpty(),
                 qPrintable(FStation->Prompts().Failures().join(u'\n')));
        QCOMPARE(FStation->Prompts().PendingAnswers(), 0);
        SetBuildProfile(TBuildProfile::Full);
    }

    void creationListsTheKindsWithNoneChosen()
    {
        OpenWindow();
        auto *kinds = Find<QComboBox>(u"cboClubKind"_s);
        QCOMPARE(kinds->count(), 2);
        QCOMPARE(kinds->itemText(0), TMngtDirectory::DemoKindTag);
        QCOMPARE(kinds->itemText(1), u"Aurore"_s);
        // No row is chosen at creation, hence -1 and not 0: choosing a kind starts the club list
        // request, and the operator has to decide which.
        QCOMPARE(kinds->currentIndex(), -1);
        QVERIFY(kinds->hasFocus());
        QVERIFY(QVMngt->HasToken());
        QCOMPARE(FStation->Server().Log().Last(u"AuthMngt"_s).Status, 200);
        QCOMPARE(Clubs()->count(), 0);
        // Nothing is asked of the club server before a club is confirmed.
        QCOMPARE(FStation->Server().Log().Entries(u"Auth"_s).size(), 0);
    }

    void windowLook()
    {
        OpenWindow();
        QCOMPARE(FWindow->objectName(), u"frmChooseClub"_s);
        QCOMPARE(FWindow->windowTitle(), u"Paramètres de connections"_s);
        QVERIFY(FWindow->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(FWindow->testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(Find(u"rectSimulModal"_s)->styleSheet().contains(u"rgba(0, 0, 0, 204)"_s));
        auto *layout = Find<TScaledLayout>(u"ScaledLayout1"_s);
        QCOMPARE(layout->DesignSize(), QSize(584, 459));
        const QRect panel = layout->DesignGeometry(Find(u"rectPopUp"_s));
        QCOMPARE(panel.size(), QSize(302, 333));
        // Both centres are in design units. The design rectangle's centre is (291, 229), as QRect
        // halves 0 + 583 and 0 + 458; a 302 by 333 panel meets it with its corner at (141, 63),
        // since 141 + 442 halves to 291 and 63 + 395 to 229.
        QCOMPARE(panel.center(), QRect(0, 0, 584, 459).center());
        // The layer and the layout each cover the whole window.
        QCOMPARE(Find(u"rectSimulModal"_s)->geometry(), FWindow->rect());
        QCOMPARE(layout->geometry(), FWindow->rect());

        const QList<QPair<QString, QString>> texts{
            {u"Label1"_s, u"Quel type de club :"_s},
            {u"lblClubName"_s, u"Recherchez votre club (par nom, ville, no.) :"_s},
            {u"lblPassword"_s, u"Code secret du club:"_s},
            {u"Label2"_s, u"Identifiant ( no.)  de porte :"_s}};
        for (const auto &[name, text] : texts)
            QCOMPARE(Find<QLabel>(name)->text(), text);
        QCOMPARE(Find<QPushButton>(u"sbutOK"_s)->text(), u"Continuer"_s);
        QCOMPARE(Find<QPushButton>(u"sbutCancel"_s)->text(), u"Annuler"_s);
        QVERIFY(Find(u"sbutCancel"_s)->isHidden());
        auto *close = Find<QPushButton>(u"butCloseBeforeFinish"_s);
        QCOMPARE(close->text(), u"Fermer (recommencer plus tard)"_s);
        QVERIFY(close->styleSheet().contains(u"red"_s));
        QVERIFY(!Find<QPushButton>(u"butSearch"_s)->icon().isNull());
        for (const QString &name : {u"butSearch"_s, u"butCloseBeforeFinish"_s})
            QVERIFY(!(Find(name)->focusPolicy() & Qt::TabFocus));
        QCOMPARE(Find<QLineEdit>(u"txtSecretCode"_s)->echoMode(), QLineEdit::Password);
        QCOMPARE(Find<QLineEdit>(u"editDoorID"_s)->text(), u"1"_s);
        QVERIFY(Find(u"editDoorID"_s)->isVisible());
        QVERIFY(Find(u"Label2"_s)->isVisible());
        for (const auto &[from, to] :
             {std::pair{u"frmChooseClub"_s, u"cboClubKind"_s}, std::pair{u"cboClubKind"_s, u"editSearch"_s},
              std::pair{u"editSearch"_s, u"lstClubs"_s}, std::pair{u"lstClubs"_s, u"txtSecretCode"_s},
              std::pair{u"txtSecretCode"_s, u"editDoorID"_s}, std::pair{u"editDoorID"_s, u"sbutOK"_s}}) {
            // findChild does not return the window itself, so the window is mapped by hand. The
            // inner loop steps over widgets without a Tab policy, such as the two buttons checked
            // above, which leaves the order the Tab key gives. The chain is circular, so starting
            // from the window finds the first stop.
            QWidget *start = from == FWindow->objectName() ? FWindow.get() : Find(from);
            QWidget *next = start->nextInFocusChain();
            while (!(next->focusPolicy() & Qt::TabFocus))
                next = next->nextInFocusChain();
            QCOMPARE(next->objectName(), to);
        }
    }

    // The Lite profile is set before the window is made. isHidden is used for the door controls
    // since it tells that a control was hidden on its own account, whereas isVisible also depends
    // on its parents.
    void statisticsAndDrawProgramsHaveNoDoor()
    {
        SetBuildProfile(TBuildProfile::Lite);
        OpenWindow();
        QVERIFY(Find(u"Label2"_s)->isHidden());
        QVERIFY(Find(u"editDoorID"_s)->isHidden());
        QVERIFY(Find(u"txtSecretCode"_s)->isVisible());
    }

    void kindChoicePointsTheClubClientAtTheKindsServer_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("appName");
        QTest::addColumn<QString>("host"); // empty: the default server host

        QTest::newRow("quillora: default host") << TMngtDirectory::DemoKindTag << u"Quillora"_s << QString();
        QTest::newRow("application + club domain") << u"Aurore"_s << u"Aurora"_s << u"aurora.clubs.example"_s;
    }

    // Choosing a kind has three effects checked here: the settings in memory take its application
    // name and host, the club client gets its base address, and the management server is asked for
    // that kind's clubs without the inactive ones. An empty host in a row stands for the default
    // host, whose port is known only once the server runs.
    void kindChoicePointsTheClubClientAtTheKindsServer()
    {
        QFETCH(QString, tag);
        QFETCH(QString, appName);
        QFETCH(QString, host);
        if (host.isEmpty())
            host = FStation->DefaultHost();
        OpenWindow();
        ChooseKind(tag);
        QCOMPARE(ini::AppName, appName);
        QCOMPARE(ini::BaseURL, host);
        QCOMPARE(ZIDovaro->ApiClient().BaseUrl(), u"https://"_s + host + u"/vrk/api"_s);
        const TLoggedRequest list = FStation->Server().Log().Last(u"GetClubList"_s);
        QCOMPARE(list.Parameters.value(u"aClubKindTag"_s).toString(), tag);
        QCOMPARE(list.Parameters.value(u"bIncludeInnative"_s).toBool(), false);
        // The clubs are there, but none is listed until a search.
        QVERIFY(QVMngt->AureliusDs_ClubList().Active());
        QCOMPARE(Clubs()->count(), 0);
        QVERIFY(Find(u"editSearch"_s)->hasFocus());
    }

    // The default host belongs to the one name Quillora, in upper or mixed case alike. Another
    // name is put in lower case before the club domain: "Aurora" gives "aurora.clubs.example".
    // "Quillora2" shows that the whole name is compared and not just its beginning.
    void clubServerHostOfKind_data()
    {
        QTest::addColumn<QString>("appName");
        QTest::addColumn<QString>("host"); // empty: the default server host

        QTest::newRow("Quillora") << u"Quillora"_s << QString();
        QTest::newRow("QUILLORA") << u"QUILLORA"_s << QString();
        QTest::newRow("Aurora") << u"Aurora"_s << u"aurora.clubs.example"_s;
        QTest::newRow("quillora2") << u"Quillora2"_s << u"quillora2.clubs.example"_s;
    }

    void clubServerHostOfKind()
    {
        QFETCH(QString, appName);
        QFETCH(QString, host);
        QCOMPARE(chooser::ClubServerHostOfKind(appName), host.isEmpty() ? FStation->DefaultHost() : host);
    }

    // The rows fix the matching rules: the word "all", whatever its case, lists the whole kind;
    // other text is sought without regard to case in the city, name and number; a club of another
    // kind is not found. "qzRam" is one letter short of the test word, so it is an ordinary search
    // that finds nothing.
    void search_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("clubs");

        const QString brenmoor = u"Brenmoor - Brenmoor (0101)"_s;
        const QString saintOurs = u"Brenmoor - Saint-Ours (0102)"_s;
        const QString valdAmbre = u"Brenmoor - Val-d'Ambre (0104)"_s;
        const QString riviere = u"Aurore - Rivière-Haute (A-201)"_s;
        const QString montClair = u"Aurore - Mont-Clair (A-202)"_s;
        // The inactive club Lac-Argent is never asked for.
        QTest::newRow("ALL") << u"Brenmoor"_s << u"ALL"_s << QStringList{brenmoor, saintOurs, valdAmbre};
        QTest::newRow("All") << u"Aurore"_s << u"All"_s << QStringList{riviere, montClair};
        QTest::newRow("city in lower case") << u"Brenmoor"_s << u"saint-ours"_s << QStringList{saintOurs};
        QTest::newRow("city in upper case, accent") << u"Aurore"_s << u"RIVIÈRE"_s << QStringList{riviere};
        QTest::newRow("name, mixed case")
            << u"Brenmoor"_s << u"CLUB de Service"_s << QStringList{brenmoor, saintOurs, valdAmbre};
        QTest::newRow("club number") << u"Brenmoor"_s << u"0104"_s << QStringList{valdAmbre};
        QTest::newRow("text as typed, spaces kept")
            << u"Brenmoor"_s << u"de brenmoor "_s << QStringList{brenmoor};
        QTest::newRow("other kind's club") << u"Brenmoor"_s << u"Mont-Clair"_s << QStringList();
        QTest::newRow("five letters of the test word") << u"Brenmoor"_s << u"qzRam"_s << QStringList();
    }

    // A hit moves the focus to the list with row 0 current, and the club data set has to stand on
    // the same row as the list. A miss leaves the focus in the search field, ready for new text.
    void search()
    {
        QFETCH(QString, tag);
        QFETCH(QString, text);
        QFETCH(QStringList, clubs);
        OpenWindow();
        ChooseKind(tag);
        Search(text);
        QCOMPARE(Entries(Clubs()), clubs);
        QVERIFY(!chooser::TestDatabaseMode);
        QVERIFY(Messages().isEmpty());
        if (clubs.isEmpty()) {
            QVERIFY(Find(u"editSearch"_s)->hasFocus());
        } else {
            QCOMPARE(Clubs()->currentRow(), 0);
            QVERIFY(Clubs()->hasFocus());
            QCOMPARE(QVMngt->AureliusDs_ClubList().CurrentIndex(), 0);
        }
        // No line of the list ever shows a secret.
        for (const QString &line : Entries(Clubs()))
            QVERIFY(!line.contains(TMngtDirectory::DemoClubSecret, Qt::CaseInsensitive));
    }

    void searchMessages_data()
    {
        QTest::addColumn<bool>("chooseKind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");

        QTest::newRow("no kind") << false << u"Brenmoor"_s << NoKindMessage << u"cboClubKind"_s;
        QTest::newRow("empty text") << true << QString() << BlankSearchMessage << u"editSearch"_s;
        QTest::newRow("blank text") << true << u"   "_s << BlankSearchMessage << u"editSearch"_s;
    }

    // Goes through the search button, where the other tests press Enter. One message is expected,
    // then the focus on the control that needs an answer. Text made of spaces counts as empty and
    // is removed, so the operator types into an empty field.
    void searchMessages()
    {
        QFETCH(bool, chooseKind);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        OpenWindow();
        if (chooseKind)
            ChooseKind(TMngtDirectory::DemoKindTag);
        Type(u"editSearch"_s, text);
        QTest::mouseClick(Find<QPushButton>(u"butSearch"_s), Qt::LeftButton);
        QCOMPARE(Messages(), QStringList{message});
        QVERIFY(Find(focus)->hasFocus());
        if (chooseKind)
            QCOMPARE(Find<QLineEdit>(u"editSearch"_s)->text(), QString());
        QCOMPARE(Clubs()->count(), 0);
    }

    void confirmationWithoutAClub()
    {
        OpenWindow();
        ChooseKind(TMngtDirectory::DemoKindTag);
        Continue();
        QCOMPARE(Messages(), QStringList{NoClubMessage});
        ExpectNothingBound();
    }

    void wrongSecretWritesNothing()
    {
        OpenOnDemoClub(u"brenmoor"_s, u"Erable63"_s);
        Continue();
        QCOMPARE(Messages(), QStringList{WrongSecretMessage});
        ExpectNothingBound();
        // The secret is checked before the club server is contacted, so a wrong one causes no
        // login request.
        QCOMPARE(FStation->Server().Log().Entries(u"Auth"_s).size(), 0);
        // Another try with the right code binds.
        Type(u"txtSecretCode"_s, TMngtDirectory::DemoClubSecret);
        Continue();
        QVERIFY(FWindow->Confirmed());
        QVERIFY(FStation->SettingsWritten());
    }

    // The rows differ in where the host comes from, in the tenant and in how confirmation is
    // given. Mont-Clair's kind maps to "aurora.clubs.example", yet the stored host must be the
    // local default, so the branch's own address has to win. Val-d'Ambre has no secret and is
    // bound with the field left empty.
    void confirmationBindsTheClub_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("door");
        QTest::addColumn<QString>("club");
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<int>("doorID");
        QTest::addColumn<bool>("enterKey"); // Enter in the secret field instead of "Continuer"

        QTest::newRow("host of the kind, secret in another case")
            << u"Brenmoor"_s << u"Brenmoor"_s << u"eRABLE62"_s << u"12"_s << u"Brenmoor"_s << u"demo"_s << 12
            << false;
        QTest::newRow("host of the branch, not of the kind")
            << u"Aurore"_s << u"mont-clair"_s << u"MONTCLAIR"_s << u"3"_s << u"Mont-Clair"_s << u"demo"_s << 3
            << true;
        QTest::newRow("club without a secret") << u"Brenmoor"_s << u"0104"_s << QString() << u"1"_s
                                               << u"Val-d'Ambre"_s << u"valdambre"_s << 1 << true;
    }

    void confirmationBindsTheClub()
    {
        QFETCH(QString, tag);
        QFETCH(QString, text);
        QFETCH(QString, secret);
        QFETCH(QString, door);
        QFETCH(QString, club);
        QFETCH(QString, tenant);
        QFETCH(int, doorID);
        QFETCH(bool, enterKey);
        // The station starts with the demo tenant. For "valdambre" the demo data is seeded under
        // that name first, so that the login has a database to reach.
        if (tenant != TMngtDirectory::DemoTenant)
            FStation->Server().Seed(u"demo"_s, tenant);
        OpenWindow();
        ChooseKind(tag);
        Search(text);
        QCOMPARE(Clubs()->count(), 1);
        // Enter in the list moves on to the secret code.
        QTest::keyClick(Clubs(), Qt::Key_Return);
        QVERIFY(Find(u"txtSecretCode"_s)->hasFocus());
        Type(u"editDoorID"_s, door);
        Type(u"txtSecretCode"_s, secret);
        // Requests made while choosing the kind and searching are dropped here, so the count of
        // one lookup below is for the confirmation alone.
        FStation->Server().Log().Clear();
        if (enterKey)
            QTest::keyClick(Find(u"txtSecretCode"_s), Qt::Key_Return);
        else
            Continue();

        QVERIFY2(Errors().isEmpty(), qPrintable(Errors().join(u'\n')));
        QVERIFY(Messages().isEmpty());
        QVERIFY(FWindow->Confirmed());
        QCOMPARE(FWindow->result(), int(QDialog::Accepted));
        QVERIFY(!FWindow->isVisible());
        QCOMPARE(FStation->StoredSetting(u"Connection"_s, u"DBName"_s), tenant);
        QCOMPARE(FStation->StoredSetting(u"Connection"_s, u"BaseURL"_s), FStation->DefaultHost());
        QCOMPARE(FStation->StoredSetting(u"Application"_s, u"CurrentClubYear"_s), TDemoClub::ClubSeason);
        QCOMPARE(FStation->StoredSetting(u"Application"_s, u"CurrentFundRaising"_s), TDemoClub::FundRaising);
        QCOMPARE(FStation->StoredSetting(u"Application"_s, u"DoorID"_s), QString::number(doorID));
        QCOMPARE(ini::ClubShortName, club);
        QCOMPARE(ZIDovaro->Tenant_DBName(), tenant);
        QVERIFY(ZIDovaro->HasToken());
        // The connection account logged in on the club's own server, in the club's tenant.
        const TLoggedRequest login = FStation->Server().Log().Last(u"Auth"_s);
        QCOMPARE(login.Status, 200);
        QCOMPARE(login.Header("database-name"), tenant.toUtf8());
        const QString lookup = tag == u"Aurore"_s ? u"GetBaseURLbyKindBranch"_s : u"GetBaseURLofClubKind"_s;
        QCOMPARE(FStation->Server().Log().Entries(lookup).size(), 1);
        // The secret is gone with the window: the field is empty, the club rows dropped.
        QCOMPARE(Find<QLineEdit>(u"txtSecretCode"_s)->text(), QString());
        QVERIFY(!QVMngt->AureliusDs_ClubList().Active());
        // An empty secret is tried since it is what Val-d'Ambre accepts: once the rows are gone,
        // even that must not match.
        QVERIFY(!QVMngt->ClubSecretMatches(QString()));
        QFile file(FStation->SettingsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Every text contains the empty string, so the check makes sense only for a club that has
        // a secret.
        if (!secret.isEmpty())
            QVERIFY(!QString::fromUtf8(file.readAll()).contains(secret, Qt::CaseInsensitive));
    }

    // Without a door the binding still succeeds and DoorID is 0, both in memory and in the file.
    // StoredSetting gives an empty text for a missing key, so "0" proves that the key is written
    // and not left out.
    void statisticsAndDrawProgramsStoreNoDoor()
    {
        SetBuildProfile(TBuildProfile::Lite);
        OpenOnDemoClub(u"0101"_s, TMngtDirectory::DemoClubSecret);
        Continue();
        QVERIFY(FWindow->Confirmed());
        QCOMPARE(ini::DoorID, 0);
        QCOMPARE(FStation->StoredSetting(u"Application"_s, u"DoorID"_s), u"0"_s);
        QCOMPARE(FStation->Server().Log().Last(u"Login"_s).Status, 200);
    }

    // The number is parsed at confirmation: "1a" gives one error and binds nothing. The window
    // stays open with the club and the secret still in place, so correcting this field alone is
    // enough to bind.
    void doorNumberThatIsNoInteger()
    {
        OpenOnDemoClub(u"brenmoor"_s, TMngtDirectory::DemoClubSecret);
        Type(u"editDoorID"_s, u"1a"_s);
        Continue();
        QCOMPARE(Errors(), QStringList{u"'1a' n'est pas une valeur entière valide"_s});
        ExpectNothingBound();
        Type(u"editDoorID"_s, u"7"_s);
        Continue();
        QVERIFY(FWindow->Confirmed());
        QCOMPARE(FStation->StoredSetting(u"Application"_s, u"DoorID"_s), u"7"_s);
    }

    void clubServerFailureLeavesTheWindowOpen_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("pre-authentication") << u"Auth"_s;
        QTest::newRow("current season") << u"GetCurrentClubSeason"_s;
        QTest::newRow("current fund raising") << u"GetCurrentFundRaising"_s;
        QTest::newRow("host lookup") << u"GetBaseURLofClubKind"_s;
    }

    // The fault is set after the search, so it meets the confirmation's own request. No settings
    // file may exist after a failure at any of the listed stages, which means it is written only
    // once these requests have succeeded. The error shown must not carry the secret.
    void clubServerFailureLeavesTheWindowOpen()
    {
        QFETCH(QString, operation);
        OpenOnDemoClub(u"brenmoor"_s, TMngtDirectory::DemoClubSecret);
        FStation->Server().Faults().Set(operation, TFault{TFault::TKind::ServerError, 0, 1});
        Continue();
        QCOMPARE(Errors().size(), 1);
        QVERIFY(!Errors().first().contains(TMngtDirectory::DemoClubSecret, Qt::CaseInsensitive));
        ExpectNothingBound();
        // The fault was for one request: the next try binds.
        Continue();
        QVERIFY(FWindow->Confirmed());
    }

    // The test word followed by more text names the database itself. The two trailing spaces are
    // dropped and the case is kept: "QZRAMLclub42  " gives the tenant "QZRAMLclub42". The database
    // is seeded under that name beforehand, since the login goes to it; no secret is asked, and
    // its field is hidden.
    void testDatabaseModeBindsToTheTypedName()
    {
        const QString typed = u"QZRAMLclub42"_s;
        FStation->Server().Seed(u"demo"_s, typed);
        OpenWindow();
        ChooseKind(TMngtDirectory::DemoKindTag);
        Search(typed + u"  "_s);
        QVERIFY(chooser::TestDatabaseMode);
        QCOMPARE(chooser::TestDatabaseName, typed);
        QCOMPARE(Entries(Clubs()), QStringList{TestEntry});
        QCOMPARE(Clubs()->currentRow(), 0);
        QVERIFY(Clubs()->hasFocus());
        QVERIFY(Find(u"lblPassword"_s)->isHidden());
        QVERIFY(Find(u"txtSecretCode"_s)->isHidden());
        // Enter in the list confirms at once, without a secret code.
        QTest::keyClick(Clubs(), Qt::Key_Return);
        QVERIFY2(Errors().isEmpty(), qPrintable(Errors().join(u'\n')));
        QVERIFY(FWindow->Confirmed());
        QCOMPARE(FStation->StoredSetting(u"Connection"_s, u"DBName"_s), typed);
        QCOMPARE(FStation->StoredSetting(u"Connection"_s, u"BaseURL"_s), FStation->DefaultHost());
        QCOMPARE(ini::ClubShortName, typed);
        QCOMPARE(FStation->Server().Log().Last(u"Auth"_s).Header("database-name"), typed.toUtf8());
    }

    // A later search in the same window leaves the mode, and the hidden secret controls must come
    // back with it. Confirming with an empty field then gives the wrong-secret message, so the
    // test database's freedom from a secret does not carry over to a real club.
    void allLeavesTheTestDatabaseMode()
    {
        OpenWindow();
        ChooseKind(TMngtDirectory::DemoKindTag);
        Search(u"qzraml"_s);
        QVERIFY(chooser::TestDatabaseMode);
        Search(u"all"_s);
        QVERIFY(!chooser::TestDatabaseMode);
        QVERIFY(Find(u"lblPassword"_s)->isVisible());
        QVERIFY(Find(u"txtSecretCode"_s)->isVisible());
        QCOMPARE(Clubs()->count(), 3);
        QCOMPARE(Clubs()->currentRow(), 0);
        // The first club is a real one: it asks for its secret.
        QTest::keyClick(Clubs(), Qt::Key_Return);
        QVERIFY(Find(u"txtSecretCode"_s)->hasFocus());
        Continue();
        QCOMPARE(Messages(), QStringList{WrongSecretMessage});
        ExpectNothingBound();
    }

    void clickInTheListFocusesTheSecretCode()
    {
        OpenWindow();
        ChooseKind(TMngtDirectory::DemoKindTag);
        Search(u"all"_s);
        QListWidget *list = Clubs();
        // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to
        // the list widget. Row 1 is Saint-Ours, behind Brenmoor at row 0.
        const QRect second = list->visualItemRect(list->item(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(list->currentRow(), 1);
        QVERIFY(Find(u"txtSecretCode"_s)->hasFocus());
        // The club taken is the one selected: Brenmoor's secret is refused for Saint-Ours.
        Type(u"txtSecretCode"_s, TMngtDirectory::DemoClubSecret);
        Continue();
        QCOMPARE(Messages(), QStringList{WrongSecretMessage});
        // The values in memory already name Saint-Ours and its host although the secret was
        // refused; they alone are therefore no sign of a binding.
        QCOMPARE(ini::ClubShortName, u"Saint-Ours"_s);
        QCOMPARE(ini::BaseURL, u"nord.clubs.example"_s);
    }

    void closingEndsTheProgram_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Fermer") << u"Fermer"_s;
        QTest::newRow("Escape") << u"Escape"_s;
        QTest::newRow("window closed") << u"close"_s;
    }

    // InitClubConnection asks the question and runs the chooser in a modal loop, so the answer and
    // the drive are prepared before the call. The three ways out must end alike: a false result, a
    // termination request, no settings file and no club rows left.
    void closingEndsTheProgram()
    {
        QFETCH(QString, how);
        FStation->Prompts().QueueYesNo(true);
        bool driven = false;
        TChooserStation::WhenChooserShown([&](TfrmChooseClub &aChooser) {
            driven = true;
            QVERIFY(aChooser.isMaximized());
            auto *kinds = aChooser.findChild<QComboBox *>(u"cboClubKind"_s);
            QCOMPARE(kinds->count(), 2);
            if (how == u"Fermer"_s)
                QTest::mouseClick(aChooser.findChild<QPushButton *>(u"butCloseBeforeFinish"_s),
                                  Qt::LeftButton);
            else if (how == u"Escape"_s)
                QTest::keyClick(kinds, Qt::Key_Escape);
            else
                aChooser.close();
        });
        QWidget mainWindow;
        QVERIFY(!uMainServices::InitClubConnection(&mainWindow, nullptr));
        QVERIFY(driven);
        QVERIFY(uMainServices::TerminationRequested());
        QVERIFY(!FStation->SettingsWritten());
        QVERIFY(!QVMngt->AureliusDs_ClubList().Active());
        QCOMPARE(ini::AppVersionText, QString());
    }
};

QTEST_MAIN(TestChooseClub)
#include "tst_uChooseClubDesktop.moc"
