#pragma once

#include <QString>
#include <optional>

class QWidget;

// Every message box, question, input box and file chooser of the programs goes through
// this interface, so that tests can answer them (TScriptedPrompts) and smoke runs never
// wait for a person (TNonInteractivePrompts). Reach the process-wide one with Prompts().
class IPrompts
{
public:
    virtual ~IPrompts() = default;

    // A plain message with an OK button.
    virtual void ShowMessage(const QString &aText) = 0;
    // A plain message shown inside aWindow, for the event windows' errors and messages: it
    // never takes the keyboard and waits for nobody, so the next scan still reaches the
    // window's code field, and it goes with the next key or click in the window.
    virtual void ShowNotice(const QString &aText, QWidget *aWindow) = 0;
    // The application's error display: an error that ended an operation.
    virtual void ShowError(const QString &aText) = 0;
    // A confirmation with Yes and No; true for Yes. No is the default button unless the
    // question's safe answer is Yes (keeping what the user entered), where a stray Enter
    // must not throw it away.
    virtual bool AskYesNo(const QString &aText, bool bYesByDefault = false) = 0;
    // An input box; empty when cancelled. A masked box never shows what is typed.
    virtual std::optional<QString> InputText(const QString &aCaption, const QString &aPrompt,
                                             const QString &aDefault, bool bMasked) = 0;
    // A file to open; empty when cancelled.
    virtual std::optional<QString> ChooseOpenFile(const QString &aCaption, const QString &aFolder,
                                                  const QString &aFilter) = 0;

    // An input box that gives its default value when cancelled.
    QString InputBox(const QString &aCaption, const QString &aPrompt, const QString &aDefault,
                     bool bMasked = false);
};
