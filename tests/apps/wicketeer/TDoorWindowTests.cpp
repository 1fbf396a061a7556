#include "TDoorWindowTests.h"

#include "apps/wicketeer/uMainWicketeer.h"
#include "platform/ui/TScriptedPrompts.h"

#include <QTest>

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
