/*
 * Tests the prompt interface through its scripted and non-interactive implementations, and the
 * global access that chooses one. Scripted prompts hand out queued answers and record what was
 * shown; non-interactive ones write each prompt to a stream and answer No or Cancel. Most tests
 * use a local object, but the last two replace the global prompts through SetPrompts. That state
 * and the environment variable are shared by the whole process, so those two tests put them back
 * at their end.
 */
#include "platform/ui/Prompts.h"
#include "platform/ui/TNonInteractivePrompts.h"
#include "platform/ui/TQtPrompts.h"
#include "platform/ui/TScriptedPrompts.h"

#include <QTest>
#include <cstdio>

using namespace Qt::StringLiterals;

class TestPrompts : public QObject
{
    Q_OBJECT

private slots:
    void scriptedAnswersInOrder();
    void scriptedRecordsWhatWasShown();
    void scriptedFailsWithoutAnswer();
    void scriptedFailsOnAnswerOfAnotherKind();
    void inputBoxGivesDefaultWhenCancelled();
    void nonInteractiveAnswersNoAndCancel();
    void defaultFollowsTheEnvironment();
    void installedPromptsAreUsed();
};

void TestPrompts::scriptedAnswersInOrder()
{
    TScriptedPrompts prompts;
    prompts.QueueYesNo(true);
    prompts.QueueYesNo(false);
    prompts.QueueInput(u"Tremblay Luc/mot/passe"_s);
    // An empty optional stands for a cancelled dialog, which is different from an accepted empty
    // text.
    prompts.QueueInput(std::nullopt);
    prompts.QueueOpenFile(u"/tmp/logo.png"_s);

    // The calls below follow the queue order across all kinds. Asking for an input first would
    // meet the Yes/No answer and throw.
    QCOMPARE(prompts.AskYesNo(u"Fichier INI non trouvé !"_s), true);
    QCOMPARE(prompts.AskYesNo(u"Encore ?"_s), false);
    QCOMPARE(prompts.InputText(u"Mise a zéro"_s, u"Nom :"_s, {}, true),
             std::optional(u"Tremblay Luc/mot/passe"_s));
    QCOMPARE(prompts.InputText(u"Mise a zéro"_s, u"Nom :"_s, {}, true), std::nullopt);
    QCOMPARE(prompts.ChooseOpenFile(u"Logo"_s, {}, u"Images (*.png)"_s), std::optional(u"/tmp/logo.png"_s));
    QCOMPARE(prompts.PendingAnswers(), 0);
    QVERIFY(prompts.Failures().isEmpty());
}

void TestPrompts::scriptedRecordsWhatWasShown()
{
    TScriptedPrompts prompts;
    // One answer is enough for three prompts, because messages and errors need no reply and take
    // nothing from the queue.
    prompts.QueueInput(u"a/b"_s);
    prompts.ShowMessage(u"La connection a été effacer, veuillez relancer l'application."_s);
    prompts.InputText(u"Mise a zéro des entrées"_s, u"Entrez votre Nom d'usager"_s, {}, true);
    prompts.ShowError(u"Usager/mot de passe, non valide !"_s);

    QCOMPARE(prompts.Records().size(), 3);
    QCOMPARE(prompts.Records().at(0).Kind, TPromptKind::Message);
    QCOMPARE(prompts.Records().at(1).Kind, TPromptKind::Input);
    QCOMPARE(prompts.Records().at(1).Caption, u"Mise a zéro des entrées"_s);
    // Comes from the last argument of InputText, which was true.
    QVERIFY(prompts.Records().at(1).Masked);
    QCOMPARE(prompts.Texts(TPromptKind::Error), QStringList{u"Usager/mot de passe, non valide !"_s});
    // Without a kind, Texts returns the prompts of all kinds in the order they were shown.
    QCOMPARE(prompts.Texts(),
             (QStringList{u"La connection a été effacer, veuillez relancer l'application."_s,
                          u"Entrez votre Nom d'usager"_s, u"Usager/mot de passe, non valide !"_s}));
    prompts.Clear();
    QVERIFY(prompts.Records().isEmpty());
}

void TestPrompts::scriptedFailsWithoutAnswer()
{
    TScriptedPrompts prompts;
    QVERIFY_THROWS_EXCEPTION(EUnexpectedPrompt,
                             prompts.AskYesNo(u"Voulez-vous créer Turnvista.INI maintenant ?"_s));
    // The failure is kept as well as thrown, so it can still be found when code in between catches
    // the exception.
    QCOMPARE(prompts.Failures().size(), 1);
    QVERIFY(prompts.Failures().first().contains(u"Voulez-vous créer Turnvista.INI maintenant ?"_s));
    // The question is recorded even though it had no answer.
    QCOMPARE(prompts.Texts(TPromptKind::Question).size(), 1);
}

void TestPrompts::scriptedFailsOnAnswerOfAnotherKind()
{
    TScriptedPrompts prompts;
    prompts.QueueYesNo(true);
    QVERIFY_THROWS_EXCEPTION(EUnexpectedPrompt, prompts.InputText(u"Caption"_s, u"Prompt"_s, {}, false));
    QVERIFY(prompts.Failures().first().contains(u"Yes/No question"_s));
    // The answer that did not fit stays in the queue instead of being used up.
    QCOMPARE(prompts.PendingAnswers(), 1);
}

void TestPrompts::inputBoxGivesDefaultWhenCancelled()
{
    TScriptedPrompts prompts;
    prompts.QueueInput(std::nullopt);
    prompts.QueueInput(u"typed"_s);
    // InputBox returns a plain string, so a cancel turns into the default and the caller can't
    // tell the two apart. On the next line the typed text wins over the same default.
    QCOMPARE(prompts.InputBox(u"Caption"_s, u"Prompt"_s, u"default"_s), u"default"_s);
    QCOMPARE(prompts.InputBox(u"Caption"_s, u"Prompt"_s, u"default"_s), u"typed"_s);
}

void TestPrompts::nonInteractiveAnswersNoAndCancel()
{
    // A temporary file lets the test read back exactly what the prompts wrote.
    std::FILE *stream = std::tmpfile();
    QVERIFY(stream != nullptr);
    {
        TNonInteractivePrompts prompts(stream);
        // The carriage return inside the text is expected as a line feed in the output.
        prompts.ShowMessage(u"Fichier INI non trouvé !\rVoulez-vous créer"_s);
        prompts.ShowError(u"Serveur injoignable"_s);
        QCOMPARE(prompts.AskYesNo(u"Continuer ?"_s), false);
        // The default "x" is not used as an answer: the result is a cancel, and the default does
        // not appear in the written line either.
        QCOMPARE(prompts.InputText(u"Mise a zéro"_s, u"Nom :"_s, u"x"_s, true), std::nullopt);
        QCOMPARE(prompts.ChooseOpenFile(u"Logo"_s, {}, {}), std::nullopt);
        // The cancel becomes the default, here a null string, and the output line is the same as
        // the one for InputText.
        QCOMPARE(prompts.InputBox(u"Mise a zéro"_s, u"Nom :"_s, QString(), true), QString());
    }
    // C requires a repositioning between writing and reading on one stream, and the reading must
    // start at the first byte.
    std::rewind(stream);
    QByteArray written(4096, '\0');
    // Cuts the 4096 byte buffer down to the count fread returns; the zero bytes left at the end
    // would otherwise break the comparison.
    written.resize(qsizetype(std::fread(written.data(), 1, size_t(written.size()), stream)));
    std::fclose(stream);
    QCOMPARE(QString::fromUtf8(written), u"Message: Fichier INI non trouvé !\nVoulez-vous créer\n"
                                         u"Error: Serveur injoignable\n"
                                         u"Question: Continuer ? -> No\n"
                                         u"Input (Mise a zéro): Nom : -> Cancel\n"
                                         u"Open file (Logo) -> Cancel\n"
                                         u"Input (Mise a zéro): Nom : -> Cancel\n"_s);
}

void TestPrompts::defaultFollowsTheEnvironment()
{
    // Null removes the installed prompts, so that Prompts() falls back to the default for the
    // environment.
    SetPrompts(nullptr);
    QVERIFY(IsNonInteractiveRun()); // every test runs with BRENMOOR_NONINTERACTIVE=1
    QVERIFY(dynamic_cast<TNonInteractivePrompts *>(&Prompts()) != nullptr);

    qputenv("BRENMOOR_NONINTERACTIVE", "0");
    // Done after the variable has changed, so that the default is chosen under the new value. The
    // same order is kept when "1" is put back.
    SetPrompts(nullptr);
    QVERIFY(dynamic_cast<TQtPrompts *>(&Prompts()) != nullptr);
    qputenv("BRENMOOR_NONINTERACTIVE", "1");
    SetPrompts(nullptr);
}

void TestPrompts::installedPromptsAreUsed()
{
    auto owned = std::make_unique<TScriptedPrompts>();
    TScriptedPrompts *scripted = owned.get();
    SetPrompts(std::move(owned));
    Prompts().ShowMessage(u"Bonjour"_s);
    QCOMPARE(scripted->Texts(), QStringList{u"Bonjour"_s});

    // SetPrompts hands back the ownership of the previous prompts, so scripted stays valid until
    // this variable goes out of scope.
    std::unique_ptr<IPrompts> previous = SetPrompts(nullptr);
    QCOMPARE(previous.get(), scripted);
}

QTEST_MAIN(TestPrompts)
#include "tst_Prompts.moc"
