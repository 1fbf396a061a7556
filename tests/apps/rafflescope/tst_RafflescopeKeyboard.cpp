// The draw window's keyboard as an operator or a scanner types on it, against the local club
// server with the demo club: each key goes to whatever holds the focus when it is typed. A
// refused number leaves no box behind to take the next one, CR, LF and CR LF each end one
// number, and after every command, dialog and message the next number reaches the code
// field, with the Qt dialogs themselves.
#include "TDrawStation.h"

#include "apps/rafflescope/uMainRafflescope.h"
#include "core/clubdata/uCohortdesk.h"
#include "platform/memtable/TMemTable.h"
#include "platform/ui/TNoticeBox.h"
#include "platform/ui/TScriptedPrompts.h"
#include "tests/support/FindControl.h"
#include "tests/support/TKeyboard.h"
#include "tests/support/TQtDialogs.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

class TestRafflescopeKeyboard : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TDrawStation> FStation;
    std::unique_ptr<TfrmTirage> FWindow;

    QVariant LocalWinner() const
    {
        return Cohortdesk->FDMemTableDrawLotsPrizes->FieldByName(u"WinnerBilletID"_s)->AsVariant();
    }

    void OpenWindow()
    {
        FWindow = std::make_unique<TfrmTirage>();
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
        QTRY_VERIFY(FindControl<QLineEdit>(*FWindow, u"txtCodeBar"_s)->hasFocus());
    }

private slots:
    void init()
    {
        FStation = std::make_unique<TDrawStation>();
        FStation->StartTest();
    }

    void cleanup()
    {
        FWindow.reset();
        FStation.reset();
    }

    // A number refused as a winner, then one that is sold, typed at once: the second is the
    // prize's winner, and the refusal stays shown in a box that took no key.
    void numberAfterARefusedOne_data()
    {
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not sold") << u"5"_s
                                  << u"Le billet 5 n'est pas un billet vendu de cette levée de fonds : aucun "
                                     u"gagnant n'est enregistré."_s;
        QTest::newRow("cancelled") << u"35"_s
                                   << u"Le billet 35 est annulé : aucun gagnant n'est enregistré."_s;
    }

    void numberAfterARefusedOne()
    {
        QFETCH(QString, refused);
        QFETCH(QString, reason);
        const TQtDialogs dialogs;
        OpenWindow();
        TKeyboard keyboard;
        keyboard.Type(refused + u"\r"_s);
        QVERIFY(keyboard.Typed());
        QVERIFY(LocalWinner().isNull());
        QCOMPARE(FindControl<QLabel>(*FWindow, u"lblTicketNumber1"_s)->text(), u"0000"_s);
        keyboard.Type(u"42\r"_s);
        QVERIFY(keyboard.Typed());
        QCOMPARE(keyboard.BoxesSeen(), 0);
        QCOMPARE(LocalWinner(), QVariant(42));
        QCOMPARE(FindControl<QLabel>(*FWindow, u"lblTicketNumber1"_s)->text(), u"0042"_s);
        const TNoticeBox *box = TNoticeBox::Shown(*FWindow);
        QVERIFY(box != nullptr);
        QCOMPARE(box->Text(), reason);
    }

    void numberEndings_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("CR") << u"42\r"_s;
        QTest::newRow("LF") << u"42\n"_s;
        QTest::newRow("CR LF") << u"42\r\n"_s;
    }

    void numberEndings()
    {
        QFETCH(QString, typed);
        OpenWindow();
        TKeyboard keyboard;
        keyboard.Type(typed);
        QVERIFY(keyboard.Typed());
        QCOMPARE(LocalWinner(), QVariant(42));
        QCOMPARE(FindControl<QLineEdit>(*FWindow, u"txtCodeBar"_s)->text(), QString());
        QVERIFY(FStation->Prompts().Records().isEmpty());
    }

    // After a command of the window, whatever its dialogs and messages and however they were
    // closed, the next number reaches the code field.
    void keyboardBackAfterEveryCommand_data()
    {
        QTest::addColumn<QString>("command");     // an action, a button clicked, or the draw
        QTest::addColumn<QStringList>("answers"); // typed into each box that opens, in turn
        QTest::newRow("Erase All Winner cancelled with Escape")
            << u"mnuResetAllWinner"_s << QStringList{u"\x1b"_s, u"\r"_s};
        QTest::newRow("Erase All Winner refused")
            << u"mnuResetAllWinner"_s << QStringList{u"François Gauthier/demo\r"_s, u"\r"_s};
        QTest::newRow("Erase Current Winner answered No") << u"mnuResetCurWinner"_s << QStringList{u"\r"_s};
        QTest::newRow("restrictions closed with Escape")
            << u"mnuAlmostRandomSettings"_s << QStringList{u"\x1b"_s};
        QTest::newRow("draw refused: the prize has a winner") << u"draw"_s << QStringList{u"\r"_s};
        QTest::newRow("full screen") << u"mnuFullScreen"_s << QStringList();
        QTest::newRow("reload") << u"sbutRefresh"_s << QStringList();
    }

    void keyboardBackAfterEveryCommand()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, answers);
        FStation->SetWinner(1, 271);
        const TQtDialogs dialogs;
        OpenWindow();
        TKeyboard keyboard;
        for (const QString &answer : answers)
            keyboard.TypeInNextBox(answer);
        if (command == u"draw"_s)
            QTest::mouseDClick(FindControl<QWidget>(*FWindow, u"txtCodeBar"_s), Qt::LeftButton);
        else
            GiveCommand(*FWindow, command);
        QVERIFY(keyboard.Typed());
        QCOMPARE(keyboard.BoxesSeen(), answers.size());
        QVERIFY(QApplication::activeModalWidget() == nullptr);

        QTRY_COMPARE(QApplication::focusWidget(), FindControl<QWidget>(*FWindow, u"txtCodeBar"_s));
        keyboard.Type(u"42\r"_s);
        QVERIFY(keyboard.Typed());
        QCOMPARE(keyboard.Lost(), QString());
        QCOMPARE(LocalWinner(), QVariant(42));
        QCOMPARE(FindControl<QLabel>(*FWindow, u"lblTicketNumber1"_s)->text(), u"0042"_s);
    }
};

QTEST_MAIN(TestRafflescopeKeyboard)
#include "tst_RafflescopeKeyboard.moc"
