// Qt's own texts in the windows of the programs: the standard buttons of a question box
// read in French once the translations are installed, as the program block does at start.

#include "platform/ui/TQtPrompts.h"
#include "platform/ui/TQtTranslation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>

using namespace Qt::StringLiterals;

class TestQtTranslation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(TQtTranslation::Install()); }

    void standardButtonsAreFrench_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("yes") << QMessageBox::Yes << u"&Oui"_s;
        QTest::newRow("no") << QMessageBox::No << u"&Non"_s;
        QTest::newRow("cancel") << QMessageBox::Cancel << u"Annuler"_s;
    }

    void standardButtonsAreFrench()
    {
        QFETCH(QMessageBox::StandardButton, button);
        QFETCH(QString, text);
        QMessageBox Box(QMessageBox::Question, u"Turnvista"_s, u"Continuer ?"_s,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(Box.button(button)->text(), text);
    }

    // The question box of the prompts, as a volunteer sees it.
    void questionOfThePromptsReadsOuiNon()
    {
        QStringList Captions;
        QTimer::singleShot(0, this, [&] {
            auto *Box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(Box);
            for (QAbstractButton *Each : Box->buttons())
                Captions.append(Each->text());
            Box->button(QMessageBox::No)->click();
        });

        QCOMPARE(TQtPrompts().AskYesNo(u"Clicker OUI pour continuer"_s), false);

        Captions.sort();
        QCOMPARE(Captions, (QStringList{u"&Non"_s, u"&Oui"_s}));
    }

    // A question whose safe answer keeps what was entered has Oui as its default button.
    void questionDefaultButton_data()
    {
        QTest::addColumn<bool>("yesByDefault");
        QTest::addColumn<QString>("defaultCaption");
        QTest::newRow("no by default") << false << u"&Non"_s;
        QTest::newRow("yes by default") << true << u"&Oui"_s;
    }

    void questionDefaultButton()
    {
        QFETCH(bool, yesByDefault);
        QFETCH(QString, defaultCaption);
        QString Default;
        QTimer::singleShot(0, this, [&] {
            auto *Box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(Box);
            Default = Box->defaultButton() ? Box->defaultButton()->text() : QString();
            Box->button(QMessageBox::No)->click();
        });

        TQtPrompts().AskYesNo(u"Clicker OUI pour enregistrer"_s, yesByDefault);

        QCOMPARE(Default, defaultCaption);
    }

    void installedOnce()
    {
        QVERIFY(TQtTranslation::Install());
        QCOMPARE(qApp->findChildren<QTranslator *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    }
};

QTEST_MAIN(TestQtTranslation)
#include "tst_TQtTranslation.moc"
