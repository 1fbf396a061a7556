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

QTabWidget *TabWidgetOfPage(const QWidget &aPage)
{
    const auto *stack = qobject_cast<const QStackedWidget *>(aPage.parentWidget());
    return stack == nullptr ? nullptr : qobject_cast<QTabWidget *>(stack->parentWidget());
}

std::optional<TTextProperty> TextProperty(QObject &aComponent)
{
    const QString name = u"Text"_s;
    if (auto *label = qobject_cast<QLabel *>(&aComponent))
        return TTextProperty{name, [label] { return label->text(); },
                             [label](const QString &aText) { label->setText(aText); }};
    if (auto *button = qobject_cast<QAbstractButton *>(&aComponent))
        return TTextProperty{name, [button] { return button->text(); },
                             [button](const QString &aText) { button->setText(aText); }};
    if (auto *group = qobject_cast<QGroupBox *>(&aComponent))
        return TTextProperty{name, [group] { return group->title(); },
                             [group](const QString &aText) { group->setTitle(aText); }};
    if (auto *action = qobject_cast<QAction *>(&aComponent))
        return TTextProperty{name, [action] { return action->text(); },
                             [action](const QString &aText) { action->setText(aText); }};
    if (auto *menu = qobject_cast<QMenu *>(&aComponent))
        return TTextProperty{name, [menu] { return menu->title(); },
                             [menu](const QString &aText) { menu->setTitle(aText); }};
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
    return TTextProperty{u"Caption"_s, [widget] { return widget->windowTitle(); },
                         [widget](const QString &aText) { widget->setWindowTitle(aText); }};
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
        return TTextProperty{name, [widget] { return widget->toolTip(); },
                             [widget](const QString &aText) { widget->setToolTip(aText); }};
    return std::nullopt;
}

// Controls whose text is what the user typed or picked.
bool HoldsUserText(const QObject &aComponent)
{
    return qobject_cast<const QComboBox *>(&aComponent) != nullptr ||
           qobject_cast<const QAbstractSpinBox *>(&aComponent) != nullptr ||
           qobject_cast<const QTextEdit *>(&aComponent) != nullptr ||
           qobject_cast<const QPlainTextEdit *>(&aComponent) != nullptr;
}

bool Excluded(const QString &aName, const QString &aExcludeText)
{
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
    if (!Excluded(aWindow.objectName(), aTranslator.ExcludeText()))
        TranslateComponent(aTranslator, aWindow, aWindow);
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
    if (&aComponent == &aWindow) {
        main = CaptionProperty(aComponent);
    } else if (auto *edit = qobject_cast<QLineEdit *>(&aComponent)) {
        second = TTextProperty{u"TextPrompt"_s, [edit] { return edit->placeholderText(); },
                               [edit](const QString &aText) { edit->setPlaceholderText(aText); }};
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
        if (!designed.isEmpty())
            property->Write(manager->GetCompLang(prefix + property->Name, designed, false));
    }
}
