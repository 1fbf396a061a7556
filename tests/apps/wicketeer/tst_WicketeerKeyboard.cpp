// The door window's keyboard as a volunteer's scanner types on it, against the local club
// server with the demo club: each key goes to whatever holds the focus when it is typed. A
// failed scan leaves no box behind to take the next one, the input mask's box takes no key,
// CR, LF and CR LF each end one scan, and after every command, dialog and message the next
// scan reaches the code field, with the Qt dialogs themselves.
#include "TDoorWindowTests.h"

#include "apps/wicketeer/uMainWicketeer.h"
#include "platform/ui/TNoticeBox.h"
#include "platform/ui/TScriptedPrompts.h"
#include "tests/support/FindControl.h"
#include "tests/support/TKeyboard.h"
#include "tests/support/TQtDialogs.h"
#include "testserver/TFaultInjector.h"
#include "testserver/TRequestLog.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

using TOptionalFault = std::optional<TFault::TKind>;
Q_DECLARE_METATYPE(TOptionalFault)

class TestWicketeerKeyboard : public TDoorWindowTests
{
    Q_OBJECT

private:
    template <typename T = QLabel> T *Find(const QString &aName) const
    {
        return FindControl<T>(*FWindow, aName);
    }

    void OpenWindow()
    {
        FWindow = std::make_unique<TMainForm>();
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
        QTRY_VERIFY(Find<QLineEdit>(u"txtCodebar"_s)->hasFocus());
        FStation->Server().Log().Clear();
    }

    // The ticket numbers whose entry the server answered, in order.
    QList<int> EntriesAnswered() const
    {
        QList<int> numbers;
        for (const TLoggedRequest &entry : FStation->Server().Log().Entries(u"SetEntry"_s))
            if (entry.Status == 200)
                numbers.append(entry.Parameters.value(u"aBilletNo"_s).toInt());
        return numbers;
    }

    // A scan typed after the command under test: it must reach the code field and be admitted.
    void ScanReachesTheCodeField(TKeyboard &aKeyboard, int aBilletNo)
    {
        QTRY_COMPARE(QApplication::focusWidget(), Find<QWidget>(u"txtCodebar"_s));
        FStation->Server().Log().Clear();
        aKeyboard.Type(QString::number(aBilletNo) + u"\r"_s);
        QVERIFY(aKeyboard.Typed());
        QCOMPARE(aKeyboard.Lost(), QString());
        QCOMPARE(EntriesAnswered(), QList<int>{aBilletNo});
        QCOMPARE(Find(u"lblWarning"_s)->text(), u"#%1 validé"_s.arg(aBilletNo));
    }

private slots:
    // Scanned at once after a scan that failed, ticket 63 is admitted: no box is left to take
    // its digits and its Enter.
    void scanAfterAFailedScan_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<TOptionalFault>("fault"); // on the failing scan's entry
        QTest::addColumn<int>("entries");          // how many entries were sent
        QTest::newRow("thirteen digits") << u"1234567890123"_s << TOptionalFault() << 1;
        QTest::newRow("server error") << u"43"_s << TOptionalFault(TFault::TKind::ServerError) << 2;
        // Read back and sent once more, the refused ticket gets its refusal.
        QTest::newRow("answer lost on a refused ticket")
            << u"25"_s << TOptionalFault(TFault::TKind::AnswerLost) << 3;
    }

    void scanAfterAFailedScan()
    {
        QFETCH(QString, failing);
        QFETCH(TOptionalFault, fault);
        QFETCH(int, entries);
        const TQtDialogs dialogs;
        OpenWindow();
        if (fault)
            FStation->Server().Faults().Set(u"SetEntry"_s, {*fault, 0, 1});
        TKeyboard keyboard;
        keyboard.Type(failing + u"\r63\r"_s);
        QVERIFY(keyboard.Typed());
        QCOMPARE(keyboard.BoxesSeen(), 0);
        QCOMPARE(FStation->Requests(u"SetEntry"_s), entries);
        QCOMPARE(EntriesAnswered().last(), 63);
        QCOMPARE(Find(u"lblWarning"_s)->text(), u"#63 validé"_s);
        QCOMPARE(Find(u"lblTicketNumber1"_s)->text(), u"0063"_s);
        QCOMPARE(Find<QLineEdit>(u"txtCodebar"_s)->text(), QString());
    }

    // With the server stopped, the reload and the switch to manual mode fail and say so on the
    // status line: no box waits for a click, and 177 typed at once is processed as a scan,
    // refused in its turn for the stopped server.
    void scanAfterCommandsFailedWithTheServerStopped()
    {
        const TQtDialogs dialogs;
        OpenWindow();
        FStation->Server().Stop();
        const auto restart = qScopeGuard([this] { FStation->Server().Restart(); });
        const QString reloadFailed =
            FStation->Unreachable(u"vrk/apimt/ziDovaroService/GetCurrentFundRaising"_s);
        TKeyboard keyboard;
        GiveCommand(*FWindow, u"sbutRefresh"_s);
        QCOMPARE(FailureShown(*FWindow), reloadFailed);
        GiveCommand(*FWindow, u"cmdManuel"_s);
        QCOMPARE(FailureShown(*FWindow), reloadFailed);
        QVERIFY(!Find<QWidget>(u"Panel1"_s)->isHidden());

        keyboard.Type(u"177\r"_s);
        QVERIFY(keyboard.Typed());
        QCOMPARE(keyboard.BoxesSeen(), 0);
        QCOMPARE(keyboard.Lost(), QString());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(FailureShown(*FWindow), FStation->Unreachable(u"vrk/apimt/ziDovaroService/SetEntry"_s));
        QCOMPARE(Find<QLineEdit>(u"txtCodebar"_s)->selectedText(), u"177"_s);
    }

    // The box that shows a scan without its input mask takes no key: the next scan, typed
    // while it shows, is admitted, and the box shows that scan's number.
    void inputMaskBoxTakesNoKey()
    {
        FStation->WriteSettings(u"club42"_s, 1, u"AB"_s);
        const TQtDialogs dialogs;
        OpenWindow();
        TKeyboard keyboard;
        keyboard.Type(u"990042\r990043\r"_s);
        QVERIFY(keyboard.Typed());
        QCOMPARE(keyboard.BoxesSeen(), 0);
        QCOMPARE(EntriesAnswered(), (QList<int>{42, 43}));
        QCOMPARE(Find(u"lblWarning"_s)->text(), u"#43 validé"_s);
        const TNoticeBox *box = TNoticeBox::Shown(*FWindow);
        QVERIFY(box != nullptr);
        QCOMPARE(box->Text(), u"0043"_s);
        QCOMPARE(QApplication::focusWidget(), Find<QWidget>(u"txtCodebar"_s));
        // Its OK, clicked, hides it and leaves the keyboard in the code field.
        QTest::mouseClick(box->findChild<QWidget *>(u"NoticeOk"_s), Qt::LeftButton);
        QVERIFY(TNoticeBox::Shown(*FWindow) == nullptr);
        QCOMPARE(QApplication::focusWidget(), Find<QWidget>(u"txtCodebar"_s));
    }

    // CR, LF and CR LF each end exactly one scan; a scanner's Enter after its LF sends nothing.
    void scanEndings_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("firstFails"); // the first entry fails on the server
        QTest::addColumn<QList<int>>("answered");
        QTest::newRow("CR") << u"151\r152\r"_s << false << QList<int>{151, 152};
        QTest::newRow("LF") << u"151\n152\n"_s << false << QList<int>{151, 152};
        QTest::newRow("LF, then Enter") << u"151\n152\n\r"_s << false << QList<int>{151, 152};
        QTest::newRow("CR LF") << u"151\r\n152\r\n"_s << false << QList<int>{151, 152};
        // The LF of the failed scan's CR LF is no Enter that retries it.
        QTest::newRow("CR LF after a failed scan") << u"151\r\n152\r\n"_s << true << QList<int>{152};
        QTest::newRow("LF after a failed scan retries it") << u"151\n\n"_s << true << QList<int>{151};
        QTest::newRow("Enter twice retries a failed scan") << u"151\r\r"_s << true << QList<int>{151};
    }

    void scanEndings()
    {
        QFETCH(QString, typed);
        QFETCH(bool, firstFails);
        QFETCH(QList<int>, answered);
        OpenWindow();
        if (firstFails)
            FStation->Server().Faults().Set(u"SetEntry"_s, {TFault::TKind::ServerError, 0, 1});
        TKeyboard keyboard;
        keyboard.Type(typed);
        QVERIFY(keyboard.Typed());
        QCOMPARE(EntriesAnswered(), answered);
        QCOMPARE(FStation->Requests(u"SetEntry"_s), answered.size() + (firstFails ? 1 : 0));
        QCOMPARE(Find(u"lblWarning"_s)->text(), u"#%1 validé"_s.arg(answered.last()));
        QCOMPARE(Find<QLineEdit>(u"txtCodebar"_s)->text(), QString());
    }

    // After a command of the window, whatever its dialogs and messages and however they were
    // closed, the next scan reaches the code field.
    void keyboardBackAfterEveryCommand_data()
    {
        QTest::addColumn<QString>("command");     // an action, or a button clicked
        QTest::addColumn<QStringList>("answers"); // typed into each box that opens, in turn
        QTest::addColumn<TOptionalFault>("reloadFault");
        const TOptionalFault none;
        const TOptionalFault failing(TFault::TKind::ServerError);
        QTest::newRow("Reset All Entries cancelled with Escape")
            << u"mnuResetAllEntry"_s << QStringList{u"\x1b"_s} << none;
        QTest::newRow("Reset All Entries refused")
            << u"mnuResetAllEntry"_s << QStringList{u"François Gauthier/demo\r"_s} << none;
        QTest::newRow("Reset All Entries whose reload fails")
            << u"mnuResetAllEntry"_s << QStringList{u"François Gauthier/demo\r"_s} << failing;
        QTest::newRow("input mask cancelled") << u"MenuItem1"_s << QStringList{u"\x1b"_s} << none;
        QTest::newRow("input mask confirmed") << u"MenuItem1"_s << QStringList{u"\r"_s} << none;
        QTest::newRow("picture chooser cancelled") << u"mnuBigLogo"_s << QStringList{u"\x1b"_s} << none;
        QTest::newRow("picture button, chooser cancelled")
            << u"sbutBigLogo"_s << QStringList{u"\x1b"_s} << none;
        QTest::newRow("sale cancelled") << u"cmdSaleTicket"_s << QStringList{u"\x1b"_s} << none;
        QTest::newRow("reduced traffic") << u"mnuEconoBandWidth"_s << QStringList() << none;
        QTest::newRow("reload failed") << u"sbutRefresh"_s << QStringList() << failing;
        QTest::newRow("reload") << u"sbutRefresh"_s << QStringList() << none;
    }

    void keyboardBackAfterEveryCommand()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, answers);
        QFETCH(TOptionalFault, reloadFault);
        const TQtDialogs dialogs;
        OpenWindow();
        if (reloadFault)
            FStation->Server().Faults().Set(u"GetCurrentFundRaising"_s, {*reloadFault, 0, 1});
        TKeyboard keyboard;
        for (const QString &answer : answers)
            keyboard.TypeInNextBox(answer);
        GiveCommand(*FWindow, command);
        QVERIFY(keyboard.Typed());
        QCOMPARE(keyboard.BoxesSeen(), answers.size());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        ScanReachesTheCodeField(keyboard, 45);
    }
};

QTEST_MAIN(TestWicketeerKeyboard)
#include "tst_WicketeerKeyboard.moc"
