/*
 * Translates a window in place: each text is a property with a reader and a writer, and what the
 * reader returns goes to the manager as the designed text, whose answer the writer puts back. The
 * manager's refresh reaches RefreshTranslation, then TranslateForm, which hands the named
 * components one by one to TranslateComponent. The text read is the one on show, so a second pass
 * starts from the result of the first, marker included, and the manager strips that marker.
 */
#include "core/translation/uLingrove.h"

#include "core/translation/uLingroveManager.h"
#include "platform/ui/Prompts.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// One translatable text of a component, under its property name.
struct TTextProperty
{
    QString Name;
    std::function<QString()> Read;
    std::function<void(const QString &)> Write;
};

// The property aName of aControl read and written through its getter and setter.
template <typename T>
TTextProperty Property(const QString &aName, T *aControl, QString (T::*aGet)() const,
                       void (T::*aSet)(const QString &))
{
    // Both lambdas keep the bare pointer aControl, so the result must not outlive the control;
    // TranslateComponent uses it at once and drops it.
    return {aName, [aControl, aGet] { return (aControl->*aGet)(); },
            [aControl, aSet](const QString &aText) { (aControl->*aSet)(aText); }};
}

QTabWidget *TabWidgetOfPage(const QWidget &aPage)
{
    // QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the page's
    // grandparent. A page of a stack that stands alone gives null through the second cast.
    const auto *stack = qobject_cast<const QStackedWidget *>(aPage.parentWidget());
    return stack == nullptr ? nullptr : qobject_cast<QTabWidget *>(stack->parentWidget());
}

// The first matching class wins, so the order counts: a menu is a widget too and must be tested
// before the page case, and a label used directly as a tab page yields its own text, not the
// tab's.
std::optional<TTextProperty> TextProperty(QObject &aComponent)
{
    const QString name = u"Text"_s;
    if (auto *label = qobject_cast<QLabel *>(&aComponent))
        return Property(name, label, &QLabel::text, &QLabel::setText);
    if (auto *button = qobject_cast<QAbstractButton *>(&aComponent))
        return Property(name, button, &QAbstractButton::text, &QAbstractButton::setText);
    if (auto *group = qobject_cast<QGroupBox *>(&aComponent))
        return Property(name, group, &QGroupBox::title, &QGroupBox::setTitle);
    if (auto *action = qobject_cast<QAction *>(&aComponent))
        return Property(name, action, &QAction::text, &QAction::setText);
    if (auto *menu = qobject_cast<QMenu *>(&aComponent))
        return Property(name, menu, &QMenu::title, &QMenu::setTitle);
    if (auto *page = qobject_cast<QWidget *>(&aComponent)) {
        if (QTabWidget *tabs = TabWidgetOfPage(*page)) {
            return TTextProperty{
                name, [tabs, page] { return tabs->tabText(tabs->indexOf(page)); },
                [tabs, page](const QString &aText) { tabs->setTabText(tabs->indexOf(page), aText); }};
        }
    }
    return std::nullopt;
}

std::optional<TTextProperty> CaptionProperty(QObject &aComponent)
{
    auto *widget = qobject_cast<QWidget *>(&aComponent);
    if (widget == nullptr)
        return std::nullopt;
    return Property(u"Caption"_s, widget, &QWidget::windowTitle, &QWidget::setWindowTitle);
}

std::optional<TTextProperty> HintProperty(QObject &aComponent)
{
    const QString name = u"Hint"_s;
    if (auto *action = qobject_cast<QAction *>(&aComponent)) {
        // An action without a tool tip of its own answers with its text: that is no hint.
        return TTextProperty{
            name,
            [action] { return action->toolTip() == action->iconText() ? QString() : action->toolTip(); },
            [action](const QString &aText) { action->setToolTip(aText); }};
    }
    if (auto *widget = qobject_cast<QWidget *>(&aComponent))
        return Property(name, widget, &QWidget::toolTip, &QWidget::setToolTip);
    return std::nullopt;
}

// Controls whose text is what the user typed or picked.
bool HoldsUserText(const QObject &aComponent)
{
    // Line edits are not listed because TranslateComponent takes them in an earlier branch.
    return qobject_cast<const QComboBox *>(&aComponent) != nullptr ||
           qobject_cast<const QAbstractSpinBox *>(&aComponent) != nullptr ||
           qobject_cast<const QTextEdit *>(&aComponent) != nullptr ||
           qobject_cast<const QPlainTextEdit *>(&aComponent) != nullptr;
}

bool Excluded(const QString &aName, const QString &aExcludeText)
{
    // contains is true for an empty text, so without the first test an unset ExcludeText would
    // exclude every component. Case counts: "lbl" excludes "lblTitle" but not "LblTitle".
    return !aExcludeText.isEmpty() && aName.contains(aExcludeText);
}

} // namespace

TFormTranslator::TFormTranslator(QWidget *aOwner)
    : QObject(aOwner)
    , FOwner(aOwner)
{
}

TFormTranslator::~TFormTranslator()
{
    // Null when the manager was freed first: then there is no list left to leave.
    if (FTranslationManager)
        FTranslationManager->RemoveLgvChild(this);
}

void TFormTranslator::SetTranslationManager(TLingroveManager *aManager)
{
    if (FTranslationManager == aManager)
        return;
    if (FTranslationManager)
        FTranslationManager->RemoveLgvChild(this);
    FTranslationManager = aManager;
    // Registering translates nothing by itself; the window waits for the manager's next refresh.
    if (aManager != nullptr)
        aManager->InsertLgvChild(this);
}

void TFormTranslator::RefreshTranslation()
{
    if (FTranslateOnRefresh && FOwner)
        TranslateForm(*this, *FOwner);
}

int TranslateForm(TFormTranslator &aTranslator, QWidget &aWindow)
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    const QList<QObject *> components = aWindow.findChildren<QObject *>();
    for (QObject *component : components) {
        const QString name = component->objectName();
        // Qt's own inner parts are no components of the window's design.
        if (name.isEmpty() || name.startsWith(u"qt_"))
            continue;
        if (!Excluded(name, aTranslator.ExcludeText()))
            TranslateComponent(aTranslator, aWindow, *component);
    }
    // findChildren returns descendants only, so the window is added here. Excluding its name keeps
    // its title alone; its components are still tested by their own names.
    if (!Excluded(aWindow.objectName(), aTranslator.ExcludeText()))
        TranslateComponent(aTranslator, aWindow, aWindow);
    // 1234567 ns is shown as 0.001235, with the decimal sign of the user's locale.
    aTranslator.SetLastTranslateTime(QLocale().toString(double(stopwatch.nsecsElapsed()) / 1e9, 'f', 6));
    return 0;
}

void TranslateComponent(TFormTranslator &aTranslator, QWidget &aWindow, QObject &aComponent)
{
    TLingroveManager *manager = aTranslator.TranslationManager();
    if (manager == nullptr) {
        Prompts().ShowMessage(u"Internal error -- Lingrove language not assigned"_s);
        return;
    }
    std::optional<TTextProperty> main;
    std::optional<TTextProperty> second;
    // The window is told apart by address before the casts, so it gets its title translated but
    // not its tool tip.
    if (&aComponent == &aWindow) {
        main = CaptionProperty(aComponent);
    } else if (auto *edit = qobject_cast<QLineEdit *>(&aComponent)) {
        second = Property(u"TextPrompt"_s, edit, &QLineEdit::placeholderText, &QLineEdit::setPlaceholderText);
    } else {
        if (!HoldsUserText(aComponent)) {
            main = TextProperty(aComponent);
            if (!main)
                main = CaptionProperty(aComponent);
        }
        second = HintProperty(aComponent);
    }
    const QString prefix = aWindow.objectName() + u'.' + aComponent.objectName() + u'.';
    for (const std::optional<TTextProperty> &property : {main, second}) {
        if (!property)
            continue;
        const QString designed = property->Read();
        // An empty text is left alone: a missing key would otherwise put a lone "¤" on a blank
        // control. The key reads like "MainForm.btnOpen.Text"; with false, custom labels play no
        // part.
        if (!designed.isEmpty())
            property->Write(manager->GetCompLang(prefix + property->Name, designed, false));
    }
}
