// The form translation: which property of which control is translated under which key,
// the excluded components, a translator without component, and the translators that the
// component refreshes when its language changes.
#include "TLanguageFixtures.h"

#include "core/translation/uLingrove.h"
#include "core/translation/uLingroveManager.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/TScriptedPrompts.h"
#include "tests/support/FindControl.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace LanguageFixtures;

namespace {

// The sign put in front of a designed text when the language has no row for its key.
const QString Missing = u"\u00A4"_s;

template <typename T> T *Make(QWidget *aParent, const QString &aName)
{
    // The parent owns the control, and the object name becomes the middle part of its translation
    // key.
    auto *control = new T(aParent);
    control->setObjectName(aName);
    return control;
}

// A window with one control of each kind the translation knows.
std::unique_ptr<QDialog> FixtureWindow()
{
    auto window = std::make_unique<QDialog>();
    window->setObjectName(u"frmFixture"_s);
    window->setWindowTitle(u"Fenêtre"_s);
    QLabel *label = Make<QLabel>(window.get(), u"lblName"_s);
    label->setText(u"Nom"_s);
    label->setToolTip(u"Le nom"_s);
    // Left without text, to show that an empty text gets no mark even though it has no row.
    Make<QLabel>(window.get(), u"lblEmpty"_s);
    QLineEdit *edit = Make<QLineEdit>(window.get(), u"editName"_s);
    // Stands for user input. EnglishRows holds a row for it on purpose, so a translation of the
    // content would show up as "typed".
    edit->setText(u"tapé"_s);
    edit->setPlaceholderText(u"Votre nom"_s);
    // No language has a row for this hint, and it must still stay unmarked: the hint of an edit
    // field is not looked up at all.
    edit->setToolTip(u"Saisie"_s);
    Make<QPushButton>(window.get(), u"sbutOK"_s)->setText(u"Continuer"_s);
    Make<QPushButton>(window.get(), u"sbutCancel"_s)->setText(u"Annuler"_s);
    Make<QGroupBox>(window.get(), u"grpOptions"_s)->setTitle(u"Options"_s);
    QComboBox *combo = Make<QComboBox>(window.get(), u"cboKind"_s);
    combo->addItems({u"Club"_s, u"Autre"_s});
    combo->setToolTip(u"Le type"_s);
    Make<QSpinBox>(window.get(), u"spinCount"_s)->setValue(3);
    QTabWidget *tabs = Make<QTabWidget>(window.get(), u"tabPages"_s);
    QWidget *page = Make<QWidget>(window.get(), u"tabGeneral"_s);
    // The tab widget holds the caption, but the key is built from the name of the page:
    // frmFixture.tabGeneral.Text.
    tabs->addTab(page, u"Général"_s);
    Make<QWidget>(window.get(), u"panTitled"_s)->setWindowTitle(u"Panneau"_s);
    QAction *action = Make<QAction>(window.get(), u"actSave"_s);
    action->setText(u"Enregistrer"_s);
    action->setToolTip(u"Enregistre tout"_s);
    // No tool tip is set, so Qt derives it from the action's text; it must follow the translated
    // text without a Hint row.
    Make<QAction>(window.get(), u"actPlain"_s)->setText(u"Simple"_s);
    return window;
}

// A key is the window name, the component name and the property, joined by dots. The window counts
// as a component of itself, which gives frmFixture.frmFixture.Caption.
const TRows EnglishRows = {{u"frmFixture.frmFixture.Caption"_s, u"Window"_s},
                           {u"frmFixture.lblName.Text"_s, u"Name"_s},
                           {u"frmFixture.lblName.Hint"_s, u"The name"_s},
                           {u"frmFixture.editName.TextPrompt"_s, u"Your name"_s},
                           {u"frmFixture.editName.Text"_s, u"typed"_s},
                           {u"frmFixture.sbutOK.Text"_s, u"Continue"_s},
                           {u"frmFixture.sbutCancel.Text"_s, u"Cancel"_s},
                           {u"frmFixture.grpOptions.Text"_s, u"Settings"_s},
                           {u"frmFixture.cboKind.Hint"_s, u"The kind"_s},
                           {u"frmFixture.tabGeneral.Text"_s, u"General"_s},
                           {u"frmFixture.panTitled.Caption"_s, u"Panel"_s},
                           {u"frmFixture.actSave.Text"_s, u"Save"_s},
                           {u"frmFixture.actSave.Hint"_s, u"Saves everything"_s},
                           {u"frmFixture.actPlain.Text"_s, u"Plain"_s}};

// Deliberately incomplete: the other texts of the window have no French row and exercise the
// marking.
const TRows FrenchRows = {{u"frmFixture.frmFixture.Caption"_s, u"Fenêtre"_s},
                          {u"frmFixture.sbutOK.Text"_s, u"Continuer"_s}};

} // namespace

class TestFormTranslation : public QObject
{
    Q_OBJECT

private:
    // Owned by the prompt registry from init() to cleanup(); kept here only to read what was said.
    TScriptedPrompts *FPrompts = nullptr;
    std::unique_ptr<TLingroveManager> FManager;
    std::unique_ptr<QDialog> FWindow;

    // The default type serves properties that any widget has, such as tool tip and window title.
    template <typename T = QWidget> T *Find(const QString &aName) const
    {
        return FindControl<T>(*FWindow, aName);
    }
    QString Text(const QString &aName) const { return Find<QLabel>(aName)->text(); }

    // A translator on the fixture window; switching the component on in aCode translates it.
    TFormTranslator &Translate(const QString &aCode = u"EN"_s)
    {
        auto *translator = new TFormTranslator(FWindow.get());
        translator->setObjectName(u"FormTranslator1"_s);
        // The translator is attached before the component is switched on, since the activation
        // translates the translators it knows at that moment.
        translator->SetTranslationManager(FManager.get());
        FManager->SetCurrentLangCode(aCode);
        FManager->SetActive(true);
        return *translator;
    }

private slots:
    void init()
    {
        FPrompts = new TScriptedPrompts;
        SetPrompts(std::unique_ptr<IPrompts>(FPrompts));
        FManager = std::make_unique<TLingroveManager>();
        // The component is loaded but still off, so each test starts with the designed French
        // texts and chooses when to translate.
        FManager->ReadResourcesBin(
            TStoredLanguages::Write({Stored(u"EN"_s, EnglishRows), Stored(u"FR"_s, FrenchRows)}));
        FManager->SetDefaultLangCode(u"EN"_s);
        FWindow = FixtureWindow();
    }

    void cleanup()
    {
        // The window goes first and the component after it, so the usual teardown has no
        // translator left without its component. The prompts go last and can still record what the
        // other two say.
        FWindow.reset();
        FManager.reset();
        SetPrompts(nullptr);
    }

    // Checks each kind of control once: a text with a row changes, while content such as the edit
    // text, the combo items and the spin value stays as it was.
    void propertiesAndKeys()
    {
        TFormTranslator &translator = Translate();
        // Translated again: the texts are now looked up as they were translated.
        TranslateForm(translator, *FWindow);

        QCOMPARE(FWindow->windowTitle(), u"Window"_s);
        QCOMPARE(Text(u"lblName"_s), u"Name"_s);
        QCOMPARE(Find(u"lblName"_s)->toolTip(), u"The name"_s);
        QVERIFY(Text(u"lblEmpty"_s).isEmpty());
        const QLineEdit *edit = Find<QLineEdit>(u"editName"_s);
        QCOMPARE(edit->placeholderText(), u"Your name"_s);
        QCOMPARE(edit->text(), u"tapé"_s);
        QCOMPARE(edit->toolTip(), u"Saisie"_s);
        QCOMPARE(Find<QPushButton>(u"sbutOK"_s)->text(), u"Continue"_s);
        QCOMPARE(Find<QGroupBox>(u"grpOptions"_s)->title(), u"Settings"_s);
        const QComboBox *combo = Find<QComboBox>(u"cboKind"_s);
        QCOMPARE(combo->currentText(), u"Club"_s);
        QCOMPARE(combo->toolTip(), u"The kind"_s);
        QCOMPARE(Find<QSpinBox>(u"spinCount"_s)->value(), 3);
        QCOMPARE(Find<QTabWidget>(u"tabPages"_s)->tabText(0), u"General"_s);
        QCOMPARE(Find(u"panTitled"_s)->windowTitle(), u"Panel"_s);
        const QAction *save = Find<QAction>(u"actSave"_s);
        QCOMPARE(save->text(), u"Save"_s);
        QCOMPARE(save->toolTip(), u"Saves everything"_s);
        const QAction *plain = Find<QAction>(u"actPlain"_s);
        QCOMPARE(plain->text(), u"Plain"_s);
        // Qt's derived tool tip, now taken from the translated text.
        QCOMPARE(plain->toolTip(), u"Plain"_s);
        QVERIFY(FPrompts->Records().isEmpty());
    }

    void missingKeysMarkTheDesignedText()
    {
        // FrenchRows covers only the caption and sbutOK, so lblName, for example, must show the
        // mark followed by "Nom".
        Translate(u"FR"_s);
        QCOMPARE(FWindow->windowTitle(), u"Fenêtre"_s);
        QCOMPARE(Text(u"lblName"_s), Missing + u"Nom"_s);
        QCOMPARE(Find(u"lblName"_s)->toolTip(), Missing + u"Le nom"_s);
        QCOMPARE(Find<QLineEdit>(u"editName"_s)->placeholderText(), Missing + u"Votre nom"_s);
        QCOMPARE(Find<QLineEdit>(u"editName"_s)->text(), u"tapé"_s);
        QVERIFY(Text(u"lblEmpty"_s).isEmpty());
    }

    void excludeText_data()
    {
        QTest::addColumn<QString>("exclude");
        QTest::addColumn<QString>("ok");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("caption");
        QTest::newRow("nothing excluded") << QString() << u"Continue"_s << u"Cancel"_s << u"Window"_s;
        // Both button names contain "sbut", so both keep their designed text, without a mark.
        QTest::newRow("both buttons") << u"sbut"_s << u"Continuer"_s << u"Annuler"_s << u"Window"_s;
        // The comma does not separate entries. No component name contains the whole string, so
        // nothing is excluded.
        QTest::newRow("a list is one text")
            << u"sbutOK,sbutCancel"_s << u"Continue"_s << u"Cancel"_s << u"Window"_s;
        // "Fixture" occurs in the name of the window and in the first part of every key. The
        // buttons are still translated, so the match is made on the component's own name and not
        // on its key.
        QTest::newRow("the window itself") << u"Fixture"_s << u"Continue"_s << u"Cancel"_s << u"Fenêtre"_s;
    }

    void excludeText()
    {
        QFETCH(QString, exclude);
        QFETCH(QString, ok);
        QFETCH(QString, cancel);
        QFETCH(QString, caption);
        auto *translator = new TFormTranslator(FWindow.get());
        // The exclusion has to be in place before SetActive, which already translates. No current
        // code is set here, so the default, EN, applies.
        translator->SetExcludeText(exclude);
        translator->SetTranslationManager(FManager.get());
        FManager->SetActive(true);
        QCOMPARE(Find<QPushButton>(u"sbutOK"_s)->text(), ok);
        QCOMPARE(Find<QPushButton>(u"sbutCancel"_s)->text(), cancel);
        QCOMPARE(FWindow->windowTitle(), caption);
    }

    void translatorWithoutComponentTellsForEachComponent()
    {
        QDialog window;
        window.setObjectName(u"frmSmall"_s);
        Make<QLabel>(&window, u"lblOne"_s)->setText(u"Un"_s);
        Make<QPushButton>(&window, u"butTwo"_s)->setText(u"Deux"_s);
        TFormTranslator translator(&window);
        // Detached, the translator is no longer a child of the window. That leaves the window, the
        // label and the button, which account for the three messages expected below.
        translator.setParent(nullptr);
        QCOMPARE(TranslateForm(translator, window), 0);
        QCOMPARE(FPrompts->Texts(TPromptKind::Message),
                 QStringList(3, u"Internal error -- Lingrove language not assigned"_s));
        QCOMPARE(FindControl<QLabel>(window, u"lblOne"_s)->text(), u"Un"_s);
    }

    void lastTranslateTimeIsSeconds()
    {
        const TFormTranslator &translator = Translate();
        bool number = false;
        const double seconds = QLocale().toDouble(translator.LastTranslateTime(), &number);
        QVERIFY2(number, qPrintable(translator.LastTranslateTime()));
        // The bounds are wide because only the unit is checked, not the speed.
        QVERIFY(seconds >= 0 && seconds < 60);
    }

    void componentRefreshesItsTranslators()
    {
        auto *translator = new TFormTranslator(FWindow.get());
        translator->SetTranslationManager(FManager.get());
        // Setting the component on the translator is what registers it in the child list.
        QVERIFY(FManager->HasChildList());
        // Off: a refresh does nothing.
        FManager->LgvChildsCallRefreshMethod();
        QCOMPARE(Find<QPushButton>(u"sbutOK"_s)->text(), u"Continuer"_s);

        FManager->SetCurrentLangCode(u"EN"_s);
        FManager->SetActive(true);
        QCOMPARE(Find<QPushButton>(u"sbutOK"_s)->text(), u"Continue"_s);
        // French has a row for this button, so its text comes back without the mark.
        FManager->SetCurrentLangCode(u"FR"_s);
        QCOMPARE(Find<QPushButton>(u"sbutOK"_s)->text(), u"Continuer"_s);

        // The translator stays registered but ignores refreshes: the change to EN below, which
        // translated the button before, now leaves it French.
        translator->SetTranslateOnRefresh(false);
        FManager->SetCurrentLangCode(u"EN"_s);
        QCOMPARE(Find<QPushButton>(u"sbutOK"_s)->text(), u"Continuer"_s);
    }

    void freedTranslatorLeavesTheChildList()
    {
        auto *first = new TFormTranslator(FWindow.get());
        first->SetTranslationManager(FManager.get());
        QDialog other;
        auto *second = new TFormTranslator(&other);
        second->SetTranslationManager(FManager.get());
        // Deleting a translator must take it off the list, because SetActive goes through the list
        // and would otherwise reach a freed object.
        delete first;
        FManager->SetActive(true);
        QVERIFY(FManager->HasChildList());
        FManager->RemoveLgvChild(second);
        QVERIFY(!FManager->HasChildList());
        // Removing a translator that is no longer listed has no effect.
        FManager->RemoveLgvChild(second);
        // After the removal by hand the translator is detached with null and then assigned again,
        // which registers it anew.
        second->SetTranslationManager(nullptr);
        second->SetTranslationManager(FManager.get());
        QVERIFY(FManager->HasChildList());
        // The component goes first: its translators outlive it without reaching it.
        FManager.reset();
        // The component clears the pointer in its translators when it is destroyed. The second
        // translator is destroyed later, together with its dialog at the end of the test, and must
        // not call back into the component by then.
        QVERIFY(second->TranslationManager() == nullptr);
    }
};

QTEST_MAIN(TestFormTranslation)
#include "tst_FormTranslation.moc"
