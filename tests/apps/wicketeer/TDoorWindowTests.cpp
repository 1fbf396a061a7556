/*
 * Runs one server station through a whole test case and gives the derived test classes their
 * fixture, plus two helpers that act on the window as a user would and read its result. A derived
 * class puts its window in FWindow, and Sell clicks through that window. The window is destroyed
 * before the program's objects after each test, and before the station at the end.
 */
#include "TDoorWindowTests.h"

#include "apps/wicketeer/uMainWicketeer.h"
#include "apps/wicketeer/uSaleTicket.h"
#include "platform/ui/TScriptedPrompts.h"
#include "tests/support/FindControl.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

QString FailureShown(const QWidget &aWindow)
{
    QLabel *warning = aWindow.findChild<QLabel *>(u"lblWarning"_s);
    if (warning == nullptr)
        return QString();
    const QImage drawn = warning->grab().toImage();
    int red = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor colour = drawn.pixelColor(x, y);
            red += colour.red() > 150 && colour.green() < 90 && colour.blue() < 90 ? 1 : 0;
        }
    // An empty result means no label, or 20 reddish pixels or fewer, so a few stray ones do not
    // count as a failure.
    return red > 20 ? warning->text() : QString();
}

TDoorWindowTests::TDoorWindowTests() = default;
TDoorWindowTests::~TDoorWindowTests() = default;

bool TDoorWindowTests::Sell(int aNo)
{
    bool taken = false;
    // Queued before the click, because the click is still being handled while the modal dialog is
    // open; the filling runs from the dialog's event loop.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<TfrmSaleTicket *>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        QTest::keyClicks(FindControl<QLineEdit>(*dialog, u"txtNo"_s), QString::number(aNo));
        QTest::keyClicks(FindControl<QLineEdit>(*dialog, u"txtNom"_s), u"Jean D'Arc"_s);
        QTest::keyClicks(FindControl<QLineEdit>(*dialog, u"txtTelephone"_s), u"819-555-0100"_s);
        dialog->findChild<QComboBox *>(u"cboVendeur"_s)->setCurrentIndex(1);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"cmdOk"_s), Qt::LeftButton);
        taken = !dialog->isVisible();
        // A refused sale leaves the dialog open, and closing it lets the click below return.
        if (!taken)
            dialog->close();
    });
    QTest::mouseClick(FindControl<QPushButton>(*FWindow, u"cmdSaleTicket"_s), Qt::LeftButton);
    return taken;
}

void TDoorWindowTests::initTestCase()
{
    FStation = std::make_unique<TDoorStation>();
}

void TDoorWindowTests::cleanupTestCase()
{
    FWindow.reset();
    FStation.reset();
}

void TDoorWindowTests::init()
{
    FStation->StartTest();
}

void TDoorWindowTests::cleanup()
{
    FWindow.reset();
    QVERIFY2(FStation->Prompts().Failures().isEmpty(),
             qPrintable(FStation->Prompts().Failures().join(u'\n')));
    QCOMPARE(FStation->Prompts().PendingAnswers(), 0);
    FStation->FreeProgramObjects();
}
