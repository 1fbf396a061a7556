// The real club chooser translated offscreen with the door program's stored tables:
// French, English, French again.
#include "tests/core/chooser/TChooserStation.h"

#include "core/startup/uChooseClubDesktop.h"
#include "core/translation/uDMLang.h"
#include "core/translation/uLingrove.h"
#include "core/translation/uLingroveManager.h"
#include "platform/ui/TScriptedPrompts.h"
#include "tests/support/FindControl.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QStringList English = {u"Connection parameters"_s,
                             u"Search your club (by name, city, no):"_s,
                             u"Club secret code:"_s,
                             u"Close (start again later)"_s,
                             u"Cancel"_s,
                             u"Continue"_s};
// The order matches English and Shown(), because the lists are compared element by element. These
// are also the texts the window is designed with, so they can be compared before a translator
// exists.
const QStringList French = {u"Paramètres de connections"_s,
                            u"Recherchez votre club (par nom, ville, no.) :"_s,
                            u"Code secret du club:"_s,
                            u"Fermer (recommencer plus tard)"_s,
                            u"Annuler"_s,
                            u"Continuer"_s};

} // namespace

class TestChooserTranslation : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TChooserStation> FStation;
    std::unique_ptr<TfrmChooseClub> FWindow;

    QString Text(const QString &aName) const
    {
        // Labels are tried first, since findChild gives null when no label has the name; any other
        // name is taken to be a button.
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

private slots:
    void init()
    {
        FStation = std::make_unique<TChooserStation>(u"Wicketeer"_s);
        FStation->Reset();
        FWindow = std::make_unique<TfrmChooseClub>();
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    }

    // The window goes before the station it was created on, the reverse of init().
    void cleanup()
    {
        FWindow.reset();
        FStation.reset();
    }

    void frenchEnglishFrench()
    {
        const QStringList designed = Shown();
        QCOMPARE(designed, French);
        TLingroveManager *manager = DMLang->LingroveManager1;
        QVERIFY(!manager->Active());
        auto *translator = new TFormTranslator(FWindow.get());
        translator->SetTranslationManager(manager);
        // The code is set before switching on, so that the activation itself translates the window
        // to French.
        manager->SetCurrentLangCode(u"FR"_s);
        manager->SetActive(true);
        QCOMPARE(Shown(), French);
        QCOMPARE(FWindow->windowTitle(), u"Paramètres de connections"_s);
        QCOMPARE(Text(u"sbutOK"_s), u"Continuer"_s);
        // Taken after the first French pass, so it already carries the mark. Comparing it again
        // after two more language changes shows that the mark does not pile up as two signs in
        // front of "Quel type de club :".
        const QString kindLabel = Text(u"Label1"_s);

        // The component is on now, so setting the code is enough to retranslate the window; no
        // refresh is called here.
        manager->SetCurrentLangCode(u"EN"_s);
        QCOMPARE(Shown(), English);
        QCOMPARE(FWindow->windowTitle(), u"Connection parameters"_s);
        QCOMPARE(Text(u"sbutOK"_s), u"Continue"_s);

        manager->SetCurrentLangCode(u"FR"_s);
        QCOMPARE(Shown(), French);
        // A label without a key is marked once, however often the language changes.
        QCOMPARE(kindLabel, u"\u00A4Quel type de club :"_s);
        QCOMPARE(Text(u"Label1"_s), kindLabel);
        // What an edit field contains is data, not a translatable text, so the value must survive
        // the three passes.
        QCOMPARE(FindControl<QLineEdit>(*FWindow, u"editDoorID"_s)->text(), u"1"_s);
        QVERIFY(FStation->Prompts().Records().isEmpty());
    }
};

QTEST_MAIN(TestChooserTranslation)
#include "tst_ChooserTranslation.moc"
