// The translation data module in one program (built once per program): made before the
// main window, switched off, with the program's stored English and French tables, and a
// main window that keeps its French texts. The draw program's restriction dialog is also
// translated with its stored tables.
#include "core/translation/uDMLang.h"
#include "core/translation/uLingrove.h"
#include "core/translation/uLingroveManager.h"
#include "platform/ui/TScriptedPrompts.h"
#include "tests/support/FindControl.h"
#include "testserver/TDemoClub.h"

#if defined(TRANSLATION_WICKETEER)
#include "apps/wicketeer/uMainWicketeer.h"
#include "tests/apps/wicketeer/TDoorStation.h"
#elif defined(TRANSLATION_TURNVISTA)
#include "apps/turnvista/uMainTurnvista.h"
#include "tests/apps/turnvista/TStatsStation.h"
#else
#include "apps/rafflescope/uAlmostRandomSettings.h"
#include "apps/rafflescope/uMainRafflescope.h"
#include "tests/apps/rafflescope/TDrawStation.h"
#endif

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

#if defined(TRANSLATION_WICKETEER)
using TStation = TDoorStation;
// The three branches define TStation, Program and Title under the same names, so most of the test
// class needs no conditions. With neither macro defined, the draw program is the one tested.
TProgramDescription Program()
{
    return WicketeerProgram();
}
const QString Title = u"Quillora - Galadesk - Système de contrôle des billets"_s;
#elif defined(TRANSLATION_TURNVISTA)
using TStation = TStatsStation;
TProgramDescription Program()
{
    return TurnvistaProgram();
}
const QString Title = u"Quillora - Galadesk - Système de création de statistiques"_s;
#else
using TStation = TDrawStation;
TProgramDescription Program()
{
    return RafflescopeProgram();
}
const QString Title = u"Quillora - Galadesk - Système d'affichage du tirage"_s;
#endif

// Every visible text of the window's labels, buttons and group boxes, by control name.
QMap<QString, QString> ShownTexts(const QWidget &aWindow)
{
    // The map is keyed by object name, so controls that share a name, or have none, share one
    // entry and the last one inserted stays.
    QMap<QString, QString> texts;
    for (const QLabel *label : aWindow.findChildren<QLabel *>())
        texts.insert(label->objectName(), label->text());
    for (const QAbstractButton *button : aWindow.findChildren<QAbstractButton *>())
        texts.insert(button->objectName(), button->text());
    for (const QGroupBox *group : aWindow.findChildren<QGroupBox *>())
        texts.insert(group->objectName(), group->title());
    // The window's own title is added under the window's name, which lets it be compared along
    // with the control texts.
    texts.insert(aWindow.objectName(), aWindow.windowTitle());
    return texts;
}

// Tells whether a text came from a failed or designed-text lookup, by its first character alone:
// tilde for blank, U+00A4 for absent, U+237B for the designed text.
bool Marked(const QString &aText)
{
    return aText.startsWith(u'~') || aText.startsWith(u'\u00A4') || aText.startsWith(u'\u237B');
}

} // namespace

// The station brings a program to the point where its objects exist but its main window does not.
// The first test then makes the window and checks that this neither switches the translation on
// nor touches a text. The draw program adds a test that switches the shared manager on and follows
// one dialog through English and French.
class TestProgramTranslation : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TStation> FStation;

private slots:
    void init()
    {
        FStation = std::make_unique<TStation>();
#if defined(TRANSLATION_WICKETEER)
        // This station prepares its settings and objects in one call, where the other two need the
        // settings written first and the objects created after them.
        FStation->StartTest();
#else
        FStation->WriteSettings(TDemoClub::FundRaising);
        FStation->CreateProgramObjects();
#endif
    }

    void cleanup()
    {
        FStation.reset();
    }

    void moduleComesFirstAndStaysOff()
    {
        // The program's objects exist, its main window not yet.
        QVERIFY(DMLang != nullptr);
        QCOMPARE(DMLang->objectName(), u"DMLang"_s);
        TLingroveManager *manager = DMLang->LingroveManager1;
        QVERIFY(!manager->Active());
        QCOMPARE(manager->StoredLanguages().size(), 2);
        QCOMPARE(manager->StoredLanguages()[0].Code, u"EN"_s);
        QCOMPARE(manager->StoredLanguages()[1].Code, u"FR"_s);

        // The state is checked before and after this call, so a main window that switched the
        // manager on while being made would fail the test.
        const std::unique_ptr<QWidget> window = Program().CreateMainWindow();
        QVERIFY(window);
        QVERIFY(!manager->Active());
        // The list is filled when languages are searched; an empty one shows that no search has
        // taken place.
        QVERIFY(manager->LanguageList().isEmpty());
        QVERIFY(!manager->HasChildList());
        QVERIFY(window->findChildren<TFormTranslator *>().isEmpty());
        QCOMPARE(window->windowTitle(), Title);
        const QMap<QString, QString> texts = ShownTexts(*window);
        // The title is compared exactly, while the other texts are only searched for markers,
        // which would show that a lookup had replaced them.
        for (auto text = texts.cbegin(); text != texts.cend(); ++text)
            QVERIFY2(!Marked(text.value()), qPrintable(text.key() + u": "_s + text.value()));
    }

#if !defined(TRANSLATION_WICKETEER) && !defined(TRANSLATION_TURNVISTA)
    void restrictionDialogTranslated()
    {
        TfrmAlmostRandomDraw dialog;
        // Taken before a translator is attached, so these are the texts as designed, against which
        // the French ones are compared below.
        const QMap<QString, QString> designed = ShownTexts(dialog);
        TLingroveManager *manager = DMLang->LingroveManager1;
        auto *translator = new TFormTranslator(&dialog);
        // The translator gets its manager before the switch-on. Nothing here asks it to translate:
        // the dialog's texts change through SetActive and SetCurrentLangCode alone.
        translator->SetTranslationManager(manager);
        manager->SetCurrentLangCode(u"EN"_s);
        manager->SetActive(true);
        const auto text = [&dialog](const QString &aName) {
            return FindControl<QLabel>(dialog, aName)->text();
        };
        QCOMPARE(dialog.windowTitle(), u"Pseudo-random draw"_s);
        QCOMPARE(text(u"Label1"_s), u"Sold Ticket"_s);
        QCOMPARE(text(u"Label2"_s), u"Paid Ticket"_s);
        QCOMPARE(text(u"Label3"_s), u"Stub remitted"_s);
        QCOMPARE(text(u"Label4"_s), u"Include already winner"_s);
        QCOMPARE(FindControl<QGroupBox>(dialog, u"grpDrawExclusion"_s)->title(), u"Exclusion (s)"_s);
        // The close button has no key: its text comes back marked.
        QCOMPARE(FindControl<QAbstractButton>(dialog, u"butCancel"_s)->text(), u"\u00A4Fermer"_s);

        // In French every keyed text is the designed one again: the labels carry their keys.
        manager->SetCurrentLangCode(u"FR"_s);
        QMap<QString, QString> french = ShownTexts(dialog);
        // The button has now been through two languages and still has a single marker, because the
        // old one is removed before a lookup marks the text again. It is taken out of both maps
        // since its marked text differs from the designed one.
        QCOMPARE(french.take(u"butCancel"_s), u"\u00A4Fermer"_s);
        QMap<QString, QString> expected = designed;
        expected.remove(u"butCancel"_s);
        QCOMPARE(french, expected);
        // A language that failed to load would be reported through a prompt, so the absence of
        // records belongs to the result.
        QCOMPARE(FStation->Prompts().Records().size(), 0);
    }
#endif
};

// The windows and dialogs are widgets, which need the full application object that this macro
// creates.
QTEST_MAIN(TestProgramTranslation)
#include "tst_ProgramTranslation.moc"
