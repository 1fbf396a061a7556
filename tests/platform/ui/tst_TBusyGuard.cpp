/*
 * Checks a scope guard for long work: while it lives, the indicator is visible and spinning and
 * the layout is faded by an opacity effect, and its end undoes both. The tests go through the ways
 * a guard can end: leaving the scope, an exception, an explicit End, the reset of an optional, and
 * an end after the window is gone. Each test builds its own TBusyWindow and reads the result from
 * its widgets.
 */
#include "platform/Exception.h"
#include "platform/ui/TActivityIndicator.h"
#include "platform/ui/TBusyGuard.h"
#include "platform/ui/TScaledLayout.h"

#include <QGraphicsOpacityEffect>
#include <QTest>
#include <optional>

using namespace Qt::StringLiterals;

// The shape every main window has: a scaled layout over the client area with a hidden
// activity indicator on it.
class TBusyWindow
{
public:
    TBusyWindow()
    {
        Layout = new TScaledLayout(&Window);
        Layout->setGeometry(0, 0, 200, 100);
        Indicator = new TActivityIndicator(Layout);
        Indicator->setGeometry(80, 30, 40, 40);
        // Hidden explicitly before the window is shown, since showing a parent also shows the
        // children that were not hidden.
        Indicator->hide();
        Window.show();
    }

    // A layout without an effect counts as fully opaque, so 1.0 is also the value after a guard
    // has removed its effect.
    qreal Opacity() const
    {
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(Layout->graphicsEffect());
        return effect != nullptr ? effect->opacity() : 1.0;
    }

    // Owns the layout, which in turn owns the indicator, through Qt parenting; the pointers below
    // dangle once it is destroyed.
    QWidget Window;
    TScaledLayout *Layout;
    TActivityIndicator *Indicator;
};

class TestBusyGuard : public QObject
{
    Q_OBJECT

private slots:
    void showsWhileInScope();
    void endsWhenAnErrorPasses();
    void nestedDisplaysRestoreTheOuterOne();
    void showBusyAndHideBusyThroughOptional();
    void survivesTheWindowGoingAway();
};

void TestBusyGuard::showsWhileInScope()
{
    TBusyWindow window;
    {
        TBusyGuard busy(window.Layout, window.Indicator, 0.5);
        QVERIFY(window.Indicator->isVisible());
        QVERIFY(window.Indicator->IsSpinning());
        QCOMPARE(window.Opacity(), 0.5);
    }
    QVERIFY(window.Indicator->isHidden());
    QVERIFY(!window.Indicator->IsSpinning());
    // The effect has to be removed, not merely set back to 1.0.
    QCOMPARE(window.Layout->graphicsEffect(), nullptr);
}

void TestBusyGuard::endsWhenAnErrorPasses()
{
    TBusyWindow window;
    bool wasBusy = false;
    try {
        TBusyGuard busy(window.Layout, window.Indicator, 0.3);
        // Noted inside the scope, because unwinding destroys the guard before the handler below
        // runs.
        wasBusy = window.Indicator->isVisible() && qFuzzyCompare(window.Opacity(), 0.3);
        throw Exception(u"Le serveur ne répond pas"_s);
    } catch (const Exception &error) {
        QCOMPARE(error.Message(), u"Le serveur ne répond pas"_s);
    }
    QVERIFY(wasBusy);
    QVERIFY(window.Indicator->isHidden());
    QCOMPARE(window.Opacity(), 1.0);
}

void TestBusyGuard::nestedDisplaysRestoreTheOuterOne()
{
    TBusyWindow window;
    TBusyGuard outer(window.Layout, window.Indicator, 0.5);
    {
        // Opacity goes from 0.5 to 0.3 and back to 0.5. The inner guard must restore the outer
        // state and not hide the indicator.
        TBusyGuard inner(window.Layout, window.Indicator, 0.3);
        QCOMPARE(window.Opacity(), 0.3);
    }
    QVERIFY(window.Indicator->isVisible());
    QCOMPARE(window.Opacity(), 0.5);
    outer.End();
    // A second End must do nothing, and the destructor still follows as a third.
    outer.End();
    QVERIFY(window.Indicator->isHidden());
    QCOMPARE(window.Layout->graphicsEffect(), nullptr);
}

void TestBusyGuard::showBusyAndHideBusyThroughOptional()
{
    TBusyWindow window;
    std::optional<TBusyGuard> busy;
    // Builds the guard in place, so it can start and end in different functions; reset runs its
    // destructor.
    busy.emplace(window.Layout, window.Indicator, 0.5);
    QCOMPARE(window.Opacity(), 0.5);
    busy.reset();
    QVERIFY(window.Indicator->isHidden());
    QCOMPARE(window.Opacity(), 1.0);
}

void TestBusyGuard::survivesTheWindowGoingAway()
{
    auto *window = new TBusyWindow;
    TBusyGuard busy(window->Layout, window->Indicator, 0.5);
    // The guard still refers to both widgets here, so neither End nor its destructor may touch
    // them any more.
    delete window;
    busy.End();
}

QTEST_MAIN(TestBusyGuard)
#include "tst_TBusyGuard.moc"
