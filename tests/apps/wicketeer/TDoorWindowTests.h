#pragma once

#include "TDoorStation.h"

#include <QObject>
#include <QString>
#include <memory>

class QWidget;
class TMainForm;

// What the door window's status line tells in red, the way a failed scan or command is told:
// its text when it is drawn in red, else nothing.
QString FailureShown(const QWidget &aWindow);

// A test case of the door window against a door station: one station for the case; before
// each test the demo club seeded again and a fresh data folder; after it the window and the
// program's objects gone, and no question left asked without an answer. The test functions
// are the derived class's.
class TDoorWindowTests : public QObject
{
    Q_OBJECT

public:
    TDoorWindowTests();
    ~TDoorWindowTests() override;

protected:
    // Sells ticket aNo through the window's sale dialog, as a volunteer fills it: whether the
    // dialog took the sale.
    bool Sell(int aNo);

    std::unique_ptr<TDoorStation> FStation;
    std::unique_ptr<TMainForm> FWindow;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
};
