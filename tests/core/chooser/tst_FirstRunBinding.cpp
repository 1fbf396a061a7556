// The door program's first start: no settings file, the question answered Yes, the club
// chooser driven to the demo club, then the door window bound to it with the club's data.
#include "TChooserStation.h"

#include "apps/wicketeer/uMainWicketeer.h"
#include "core/clubserver/uZIDovaroClient.h"
#include "core/settings/BuildProfile.h"
#include "core/settings/uINIOperation.h"
#include "core/startup/uChooseClubDesktop.h"
#include "core/startup/uMainServices.h"
#include "platform/ui/TScriptedPrompts.h"
#include "testserver/TDemoClub.h"
#include "testserver/TMngtDirectory.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;
namespace ini = uINIOperation;

class TestFirstRunBinding : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TChooserStation> FStation;

    // Counts straight from the demo tenant's database, so cboVendeur is checked against the data
    // itself and not against another client call. A failed query gives -1, which no combo box
    // count can equal.
    int ActiveMembers()
    {
        QSqlQuery query(FStation->Server().Database(TMngtDirectory::DemoTenant));
        if (!query.exec(u"SELECT COUNT(*) FROM Members WHERE Actif = 1"_s) || !query.next())
            return -1;
        return query.value(0).toInt();
    }

private slots:
    void initTestCase()
    {
        SetBuildProfile(TBuildProfile::Full);
        FStation = std::make_unique<TChooserStation>(u"Wicketeer"_s);
    }

    void cleanupTestCase() { FStation.reset(); }

    void answeredYesReachesTheDoorWindowOnceBound()
    {
        FStation->Reset();
        QVERIFY(!FStation->SettingsWritten());
        // The answer is queued and the drive armed before the window is made: TMainForm's
        // constructor asks the question and runs the chooser modally, and returns only once that
        // is over.
        FStation->Prompts().QueueYesNo(true);
        // A failed check inside the lambda returns from the lambda alone, so this flag only proves
        // that the drive began; the checks after the constructor prove that it bound.
        bool driven = false;
        TChooserStation::WhenChooserShown([&](TfrmChooseClub &aChooser) {
            driven = true;
            TChooserStation::ListDemoClubs(aChooser);
            QCOMPARE(aChooser.findChild<QListWidget *>(u"lstClubs"_s)->count(), 1);
            auto *door = aChooser.findChild<QLineEdit *>(u"editDoorID"_s);
            door->clear();
            QTest::keyClicks(door, u"4"_s);
            auto *secret = aChooser.findChild<QLineEdit *>(u"txtSecretCode"_s);
            // The secret is typed in capitals to show that its case does not matter.
            QTest::keyClicks(secret, TMngtDirectory::DemoClubSecret.toUpper());
            QTest::keyClick(secret, Qt::Key_Return);
        });

        auto window = std::make_unique<TMainForm>();
        QVERIFY(driven);
        QVERIFY2(FStation->Prompts().Texts(TPromptKind::Error).isEmpty(),
                 qPrintable(FStation->Prompts().Texts(TPromptKind::Error).join(u'\n')));
        QCOMPARE(FStation->Prompts().Texts(TPromptKind::Question),
                 QStringList{u"Fichier INI non trouvé !\nVoulez-vous créer Wicketeer.INI maintenant ?"_s});
        QVERIFY(window->Bound());
        QVERIFY(!uMainServices::TerminationRequested());
        QVERIFY(FStation->SettingsWritten());
        QCOMPARE(FStation->StoredSetting(u"Connection"_s, u"DBName"_s), TMngtDirectory::DemoTenant);
        QCOMPARE(FStation->StoredSetting(u"Application"_s, u"DoorID"_s), u"4"_s);
        QCOMPARE(window->findChild<QLabel *>(u"lblVersion"_s)->text(), u"["_s + ini::AppVersionText + u"]"_s);

        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(ini::CurrentFundRaising, TDemoClub::FundRaising);
        QCOMPARE(window->findChild<QComboBox *>(u"cboVendeur"_s)->count(), ActiveMembers());
        // Without this, an empty list beside an empty table would pass the comparison above.
        QVERIFY(ActiveMembers() > 0);
        QVERIFY(window->findChild<QLabel *>(u"lblNBPresence"_s)->text().startsWith(u"Nombre de personne"_s));
        QVERIFY(FStation->Prompts().Texts(TPromptKind::Error).isEmpty());

        // The next start reads the file and asks nothing.
        window.reset();
        // The order imitates a process exit: the window, then the objects it uses, then the values
        // in memory. With those reset, the tenant and door 4 checked below have to come from the
        // settings file.
        FStation->FreeProgramObjects();
        FStation->Prompts().Clear();
        ini::ResetSettingsValues();
        FStation->CreateProgramObjects();
        // No answer is queued and no drive is armed here, so a question would show up as a prompt
        // record and a chooser would stall the test.
        auto next = std::make_unique<TMainForm>();
        QVERIFY(next->Bound());
        QVERIFY(FStation->Prompts().Records().isEmpty());
        QCOMPARE(ZIDovaro->Tenant_DBName(), TMngtDirectory::DemoTenant);
        QCOMPARE(ini::DoorID, 4);
        next.reset();
        FStation->FreeProgramObjects();
    }
};

QTEST_MAIN(TestFirstRunBinding)
#include "tst_FirstRunBinding.moc"
