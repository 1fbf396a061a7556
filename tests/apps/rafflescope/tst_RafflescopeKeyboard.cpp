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
#include "tests/support/TWindowPicture.h"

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

    // A number refused as a winner is told in a notice that takes no key, its whole text inside
    // its frame. The notice goes with the next number typed at once, with Escape, or with a
    // click, and the sold number after it is the prize's winner, shown with no notice over it.
    void winnerAfterARefusedNumber_data()
    {
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("closing"); // before the next number: a key typed, or "click"
        QTest::addColumn<QSize>("size");      // the window's; empty: its first, the design size
        const QString notSold = u"Le billet %1 n'est pas un billet vendu de cette levée de fonds : aucun "
                                u"gagnant n'est enregistré."_s;
        QTest::newRow("not sold, the next number at once")
            << u"5"_s << notSold.arg(5) << QString() << QSize();
        QTest::newRow("cancelled, the next number at once")
            << u"35"_s << u"Le billet 35 est annulé : aucun gagnant n'est enregistré."_s << QString()
            << QSize();
        QTest::newRow("not sold, Escape") << u"999"_s << notSold.arg(999) << u"\x1b"_s << QSize();
        QTest::newRow("not sold, a click on the notice")
            << u"999"_s << notSold.arg(999) << u"click"_s << QSize();
        QTest::newRow("not sold, in a window made small")
            << u"999"_s << notSold.arg(999) << QString() << QSize(400, 120);
    }

    void winnerAfterARefusedNumber()
    {
        QFETCH(QString, refused);
        QFETCH(QString, reason);
        QFETCH(QString, closing);
        QFETCH(QSize, size);
        const TQtDialogs dialogs;
        OpenWindow();
        QCOMPARE(FWindow->size(), QSize(1135, 760)); // the design size, on a desktop's screen
        if (size.isValid()) {
            FWindow->resize(size);
            QTRY_COMPARE(FWindow->size(), size);
        }
        TKeyboard keyboard;
        keyboard.Type(refused + u"\r"_s);
        QVERIFY(keyboard.Typed());
        QVERIFY(LocalWinner().isNull());
        QCOMPARE(FindControl<QLabel>(*FWindow, u"lblTicketNumber1"_s)->text(), u"0000"_s);
        TNoticeBox *box = TNoticeBox::Shown(*FWindow);
        QVERIFY(box != nullptr);
        QCOMPARE(box->Text(), reason);
        QVERIFY(FWindow->rect().contains(box->geometry()));
        QStringList cut = TWindowPicture::CutCaptions(*box) + TWindowPicture::NotWhole(*box);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));

        if (closing == u"click"_s) {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, 4));
        } else if (!closing.isEmpty()) {
            keyboard.Type(closing);
            QVERIFY(keyboard.Typed());
        }
        if (!closing.isEmpty()) {
            QVERIFY(TNoticeBox::Shown(*FWindow) == nullptr);
            QCOMPARE(QApplication::focusWidget(), FindControl<QWidget>(*FWindow, u"txtCodeBar"_s));
        }
        keyboard.Type(u"42\r"_s);
        QVERIFY(keyboard.Typed());
        QCOMPARE(keyboard.BoxesSeen(), 0);
        QCOMPARE(keyboard.Lost(), QString());
        QCOMPARE(LocalWinner(), QVariant(42));
        QCOMPARE(FindControl<QLabel>(*FWindow, u"lblTicketNumber1"_s)->text(), u"0042"_s);
        QVERIFY(TNoticeBox::Shown(*FWindow) == nullptr);
    }

    // With the server stopped, the reload fails and the draw refuses a prize that has its
    // winner; both are told in the window, no box waits for a click, and 177 typed at once
    // is the prize's winner.
    void numberAfterFailedCommandsWithTheServerStopped()
    {
        FStation->SetWinner(1, 271);
        const TQtDialogs dialogs;
        OpenWindow();
        FStation->Server().Stop();
        TKeyboard keyboard;
        GiveCommand(*FWindow, u"sbutRefresh"_s);
        TNoticeBox *box = TNoticeBox::Shown(*FWindow);
        QVERIFY(box != nullptr);
        QCOMPARE(box->Text(), FStation->Unreachable(u"vrk/apimt/ziDovaroService/GetCurrentFundRaising"_s));
        QTest::mouseDClick(FindControl<QWidget>(*FWindow, u"txtCodeBar"_s), Qt::LeftButton);
        box = TNoticeBox::Shown(*FWindow);
        QVERIFY(box != nullptr);
        QCOMPARE(box->Text(), u"Ce tirage a déjà un gagnant !"_s);

        keyboard.Type(u"177\r"_s);
        QVERIFY(keyboard.Typed());
        QCOMPARE(keyboard.BoxesSeen(), 0);
        QCOMPARE(keyboard.Lost(), QString());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(LocalWinner(), QVariant(177));
        QCOMPARE(FindControl<QLabel>(*FWindow, u"lblTicketNumber1"_s)->text(), u"0177"_s);
        QVERIFY(TNoticeBox::Shown(*FWindow) == nullptr);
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
            << u"mnuResetAllWinner"_s << QStringList{u"\x1b"_s};
        QTest::newRow("Erase All Winner refused")
            << u"mnuResetAllWinner"_s << QStringList{u"François Gauthier/demo\r"_s};
        QTest::newRow("Erase Current Winner answered No") << u"mnuResetCurWinner"_s << QStringList{u"\r"_s};
        QTest::newRow("restrictions closed with Escape")
            << u"mnuAlmostRandomSettings"_s << QStringList{u"\x1b"_s};
        QTest::newRow("draw refused: the prize has a winner") << u"draw"_s << QStringList();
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
