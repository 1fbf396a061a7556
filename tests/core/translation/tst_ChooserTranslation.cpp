// The real club chooser translated offscreen: French, English, French again.
#include "TLanguageFixtures.h"
#include "tests/core/chooser/TChooserStation.h"

#include "core/startup/uChooseClubDesktop.h"
#include "core/translation/uLingrove.h"
#include "core/translation/uLingroveManager.h"
#include "platform/ui/TScriptedPrompts.h"
#include "tests/support/FindControl.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace LanguageFixtures;

namespace {

const TRows EnglishRows = {{u"frmChooseClub.frmChooseClub.Caption"_s, u"Connection parameters"_s},
                           {u"frmChooseClub.lblClubName.Text"_s, u"Search your club (by name, city, no):"_s},
                           {u"frmChooseClub.lblPassword.Text"_s, u"Club secret code:"_s},
                           {u"frmChooseClub.butCloseBeforeFinish.Text"_s, u"Close (start again later)"_s},
                           {u"frmChooseClub.sbutCancel.Text"_s, u"Cancel"_s},
                           {u"frmChooseClub.sbutOK.Text"_s, u"Continue"_s}};
const TRows FrenchRows = {
    {u"frmChooseClub.frmChooseClub.Caption"_s, u"Paramètres de connections"_s},
    {u"frmChooseClub.lblClubName.Text"_s, u"Recherchez votre club (par nom, ville, no.) :"_s},
    {u"frmChooseClub.lblPassword.Text"_s, u"Code secret du club:"_s},
    {u"frmChooseClub.butCloseBeforeFinish.Text"_s, u"Fermer (recommencer plus tard)"_s},
    {u"frmChooseClub.sbutCancel.Text"_s, u"Annuler"_s},
    {u"frmChooseClub.sbutOK.Text"_s, u"Continuer"_s}};

} // namespace

class TestChooserTranslation : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TChooserStation> FStation;
    std::unique_ptr<TfrmChooseClub> FWindow;
    std::unique_ptr<TLingroveManager> FManager;

    QString Text(const QString &aName) const
    {
        if (auto *label = FWindow->findChild<QLabel *>(aName))
            return label->text();
        return FindControl<QAbstractButton>(*FWindow, aName)->text();
    }

    // The texts of the six translated components, window caption first.
    QStringList Shown() const
    {
        return {FWindow->windowTitle(),          Text(u"lblClubName"_s), Text(u"lblPassword"_s),
                Text(u"butCloseBeforeFinish"_s), Text(u"sbutCancel"_s),  Text(u"sbutOK"_s)};
    }

    static QStringList Texts(const TRows &aRows)
    {
        QStringList texts;
        for (const auto &row : aRows)
            texts.append(row.second);
        return texts;
    }

private slots:
    void init()
    {
        FStation = std::make_unique<TChooserStation>(u"Wicketeer"_s);
        FStation->Reset();
        FWindow = std::make_unique<TfrmChooseClub>();
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
        FManager = std::make_unique<TLingroveManager>();
        FManager->ReadResourcesBin(
            TStoredLanguages::Write({Stored(u"EN"_s, EnglishRows), Stored(u"FR"_s, FrenchRows)}));
        FManager->SetDefaultLangCode(u"EN"_s);
    }

    void cleanup()
    {
        FWindow.reset();
        FManager.reset();
        FStation.reset();
    }

    void frenchEnglishFrench()
    {
        const QStringList designed = Shown();
        QCOMPARE(designed, Texts(FrenchRows));
        auto *translator = new TFormTranslator(FWindow.get());
        translator->SetTranslationManager(FManager.get());
        FManager->SetCurrentLangCode(u"FR"_s);
        FManager->SetActive(true);
        QCOMPARE(Shown(), Texts(FrenchRows));
        QCOMPARE(FWindow->windowTitle(), u"Paramètres de connections"_s);
        QCOMPARE(Text(u"sbutOK"_s), u"Continuer"_s);
        const QString kindLabel = Text(u"Label1"_s);

        FManager->SetCurrentLangCode(u"EN"_s);
        QCOMPARE(Shown(), Texts(EnglishRows));
        QCOMPARE(FWindow->windowTitle(), u"Connection parameters"_s);
        QCOMPARE(Text(u"sbutOK"_s), u"Continue"_s);

        FManager->SetCurrentLangCode(u"FR"_s);
        QCOMPARE(Shown(), Texts(FrenchRows));
        // A label without a key is marked once, however often the language changes.
        QCOMPARE(kindLabel, u"\u00A4Quel type de club :"_s);
        QCOMPARE(Text(u"Label1"_s), kindLabel);
        QCOMPARE(FindControl<QLineEdit>(*FWindow, u"editDoorID"_s)->text(), u"1"_s);
        QVERIFY(FStation->Prompts().Records().isEmpty());
    }
};

QTEST_MAIN(TestChooserTranslation)
#include "tst_ChooserTranslation.moc"
