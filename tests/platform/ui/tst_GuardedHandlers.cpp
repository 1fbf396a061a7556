/*
 * Checks that an exception thrown by application code ends up as an error prompt while the program
 * goes on, whether it leaves a guarded call, a guarded slot or an event handler without a guard,
 * and that a failed creation gives exit code 217. The tests read what was shown from the scripted
 * prompts that init installs afresh for each of them. The last test starts a separate program
 * instead, to see a real exit code and real stderr output. main builds a TGuardedApplication, as
 * the test of the unguarded timer depends on that application class.
 */
#include "platform/Exception.h"
#include "platform/ui/GuardedHandlers.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/TGuardedApplication.h"
#include "platform/ui/TScriptedPrompts.h"

#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <stdexcept>

using namespace Qt::StringLiterals;

class TestGuardedHandlers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsTheErrorAndGoesOn_data();
    void showsTheErrorAndGoesOn();
    void guardedSlotKeepsTheWindowWorking();
    void guardedSlotReceivesSignalArguments();
    void errorOutsideAGuardReachesTheErrorDisplay();
    void creationError();
    void programEndsWith217AfterShowingTheError_data();
    void programEndsWith217AfterShowingTheError();

private:
    // Borrowed: the installed prompts belong to whoever SetPrompts handed them to, so this is
    // valid only between init and cleanup.
    TScriptedPrompts *FPrompts = nullptr;
};

void TestGuardedHandlers::init()
{
    auto prompts = std::make_unique<TScriptedPrompts>();
    // The raw pointer has to be taken before the move, which leaves the unique_ptr empty.
    FPrompts = prompts.get();
    SetPrompts(std::move(prompts));
}

void TestGuardedHandlers::cleanup()
{
    // SetPrompts returns the previous owner; dropping it here destroys the scripted prompts, so
    // FPrompts must be cleared too.
    SetPrompts(nullptr);
    FPrompts = nullptr;
}

void TestGuardedHandlers::showsTheErrorAndGoesOn_data()
{
    // Selects the throw in the test's switch. 0 matches no case, so nothing is thrown and no text
    // is expected.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("no error") << 0 << QStringList();
    QTest::newRow("our error") << 1 << QStringList{u"Billet introuvable"_s};
    QTest::newRow("file error") << 2 << QStringList{u"Impossible d'écrire Turnvista.mtb"_s};
    QTest::newRow("standard error") << 3 << QStringList{u"déjà fermé"_s};
    QTest::newRow("anything thrown") << 4 << QStringList{u"Erreur inconnue"_s};
}

void TestGuardedHandlers::showsTheErrorAndGoesOn()
{
    QFETCH(int, kind);
    QFETCH(QStringList, shown);
    const bool succeeded = RunGuarded([kind] {
        switch (kind) {
        case 1:
            throw Exception(u"Billet introuvable"_s);
        case 2:
            throw EInOutError(u"Impossible d'écrire Turnvista.mtb"_s);
        case 3:
            // The expected text keeps its accents, so the bytes of what() have to be read as
            // UTF-8.
            throw std::runtime_error("déjà fermé");
        case 4:
            // An int has no message and no exception base class, so only a catch-all can stop it
            // and a general text is shown.
            throw 42;
        }
    });
    // True only when the body ran to its end: kind 0 gives true, kinds 1 to 4 give false.
    QCOMPARE(succeeded, kind == 0);
    QCOMPARE(FPrompts->Texts(TPromptKind::Error), shown);
}

void TestGuardedHandlers::guardedSlotKeepsTheWindowWorking()
{
    QPushButton button(u"Valider"_s);
    button.show();
    int clicks = 0;
    int laterSlots = 0;
    connect(&button, &QPushButton::clicked, this, Guarded([&clicks] {
        // Counted before the throw, so the two clicks produce "Erreur 1" and "Erreur 2" and show
        // that the slot stays connected after failing.
        ++clicks;
        throw Exception(u"Erreur "_s + QString::number(clicks));
    }));
    // Qt calls slots in the order they were connected, so this one runs after the throwing slot
    // and would be skipped if the exception got past the guard.
    connect(&button, &QPushButton::clicked, this, [&laterSlots] { ++laterSlots; });

    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);

    QCOMPARE(clicks, 2);
    QCOMPARE(laterSlots, 2);
    QCOMPARE(FPrompts->Texts(TPromptKind::Error), (QStringList{u"Erreur 1"_s, u"Erreur 2"_s}));
}

void TestGuardedHandlers::guardedSlotReceivesSignalArguments()
{
    QSpinBox spin;
    int received = 0;
    connect(&spin, &QSpinBox::valueChanged, this, Guarded([&received](int aValue) { received = aValue; }));
    // A new spin box holds 0, so 7 is a real change and valueChanged is emitted; setting the same
    // value again would emit nothing.
    spin.setValue(7);
    QCOMPARE(received, 7);
}

void TestGuardedHandlers::errorOutsideAGuardReachesTheErrorDisplay()
{
    bool laterTimerRan = false;
    // Nothing around this lambda catches, so the exception leaves the slot and travels into event
    // delivery.
    QTimer::singleShot(0, this, [] { throw Exception(u"Erreur dans une minuterie"_s); });
    // Fires after the failing timer and so proves that the event loop is still running;
    // QTRY_VERIFY below processes events while it waits.
    QTimer::singleShot(10, this, [&laterTimerRan] { laterTimerRan = true; });

    QTRY_VERIFY(laterTimerRan);
    QCOMPARE(FPrompts->Texts(TPromptKind::Error), QStringList{u"Erreur dans une minuterie"_s});
}

void TestGuardedHandlers::creationError()
{
    bool created = false;
    QCOMPARE(RunGuardedCreation([&created] { created = true; }), 0);
    QVERIFY(created);
    QVERIFY(FPrompts->Records().isEmpty());

    // The code comes back as a return value, so the caller still has to leave main with it.
    QCOMPARE(RunGuardedCreation([] { throw EInOutError(u"Le dossier de données ne peut être créé"_s); }),
             217);
    QCOMPARE(FPrompts->Texts(TPromptKind::Error), QStringList{u"Le dossier de données ne peut être créé"_s});
}

void TestGuardedHandlers::programEndsWith217AfterShowingTheError_data()
{
    QTest::addColumn<QString>("creation");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("errorShown");
    QTest::newRow("created") << u"ok"_s << 0 << false;
    QTest::newRow("creation fails") << u"fail"_s << 217 << true;
}

void TestGuardedHandlers::programEndsWith217AfterShowingTheError()
{
    QFETCH(QString, creation);
    QFETCH(int, exitCode);
    QFETCH(bool, errorShown);
    QProcess program;
    // CREATION_PROGRAM has to be a string literal macro for QStringLiteral to accept it. The
    // creation value becomes the program's first argument, where "fail" makes it throw.
    program.start(QStringLiteral(CREATION_PROGRAM), {creation});
    QVERIFY(program.waitForFinished(30000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    // Run without a person (BRENMOOR_NONINTERACTIVE=1), the error display writes to stderr.
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(errors.contains(u"Error: Le serveur du club ne répond pas\n"_s), errorShown);
}

int main(int argc, char **argv)
{
    TGuardedApplication application(argc, argv);
    TestGuardedHandlers test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_GuardedHandlers.moc"
