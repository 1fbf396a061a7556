#include "tests/support/TKeyboard.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QMetaObject>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

TKeyboard::TKeyboard(QObject *aParent)
    : QObject(aParent)
{
    FTimer.setInterval(1);
    connect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
}

TKeyboard::~TKeyboard() = default;

void TKeyboard::Type(const QString &aKeys)
{
    for (const QChar key : aKeys)
        FQueue.append({key, false});
    Start();
}

void TKeyboard::TypeInNextBox(const QString &aKeys)
{
    for (qsizetype i = 0; i < aKeys.size(); ++i)
        FQueue.append({aKeys.at(i), i == 0});
    Start();
}

void TKeyboard::Start()
{
    FDeadline = QDateTime::currentMSecsSinceEpoch() + DefaultTimeoutMs;
    FTimer.start();
}

bool TKeyboard::Typed(int aTimeoutMs)
{
    FDeadline = QDateTime::currentMSecsSinceEpoch() + aTimeoutMs;
    const bool typed = QTest::qWaitFor([this] { return FQueue.isEmpty() && FHandling == 0; }, aTimeoutMs);
    FQueue.clear();
    FTimer.stop();
    return typed;
}

void TKeyboard::Tick()
{
    QWidget *box = QApplication::activeModalWidget();
    if (box != nullptr && !FBoxes.contains(box))
        FBoxes.append(box);
    if (FDeadline > 0 && QDateTime::currentMSecsSinceEpoch() > FDeadline) {
        // A box nobody answers would hold the test for ever.
        FQueue.clear();
        if (auto *dialog = qobject_cast<QDialog *>(box))
            dialog->reject();
        else if (box != nullptr)
            box->close();
        return;
    }
    if (FQueue.isEmpty())
        return;
    // A key being handled holds the next ones, unless it opened a box that takes them.
    if (FHandling > 0 && (box == nullptr || box == FBoxWhileHandling))
        return;
    if (FQueue.first().bWaitForBox) {
        // A person answers a box once it shows with the keyboard.
        if (box == nullptr || box == FAnswered || !box->isActiveWindow())
            return;
        FAnswered = box;
        FQueue.first().bWaitForBox = false;
    }
    const QChar key = FQueue.takeFirst().Key;
    // Typed from a posted call rather than from the timer, which a box opened by this key
    // would otherwise keep from firing again.
    ++FHandling;
    const QPointer<QWidget> boxBefore = FBoxWhileHandling;
    FBoxWhileHandling = box;
    QMetaObject::invokeMethod(
        this,
        [this, key, box = QPointer<QWidget>(box), boxBefore] {
            QWidget *target = QApplication::focusWidget();
            if (target == nullptr)
                target = box;
            if (target == nullptr)
                FLost.append(key);
            else
                Press(*target, key);
            FBoxWhileHandling = boxBefore;
            --FHandling;
        },
        Qt::QueuedConnection);
}

void TKeyboard::Press(QWidget &aTarget, QChar aKey)
{
    switch (aKey.unicode()) {
    case u'\r':
        QTest::keyClick(&aTarget, Qt::Key_Return);
        break;
    case u'\n':
        // What the window system gives for a line feed: its own key, carrying the character.
        QTest::sendKeyEvent(QTest::Click, &aTarget, Qt::Key(0x0a), u"\n"_s, Qt::NoModifier);
        break;
    case 0x1b:
        QTest::keyClick(&aTarget, Qt::Key_Escape);
        break;
    default:
        if (aKey.unicode() < 0x80)
            QTest::keyClick(&aTarget, aKey.toLatin1());
        else // a letter of a keyboard layout: its text is what counts
            QTest::sendKeyEvent(QTest::Click, &aTarget, Qt::Key_unknown, QString(aKey), Qt::NoModifier);
        break;
    }
}
