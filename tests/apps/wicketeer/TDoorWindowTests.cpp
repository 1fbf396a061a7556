#include "TDoorWindowTests.h"

#include "apps/wicketeer/uMainWicketeer.h"
#include "platform/ui/TScriptedPrompts.h"

#include <QLabel>
#include <QTest>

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
    return red > 20 ? warning->text() : QString();
}

TDoorWindowTests::TDoorWindowTests() = default;
TDoorWindowTests::~TDoorWindowTests() = default;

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
