#pragma once

#include "platform/ui/IPrompts.h"

// The prompts as modal Qt dialogs over the active window, which gets the keyboard back when
// the dialog closes; notices inside the window (TNoticeBox).
class TQtPrompts : public IPrompts
{
public:
    void ShowMessage(const QString &aText) override;
    void ShowNotice(const QString &aText, QWidget *aWindow) override;
    void ShowError(const QString &aText) override;
    bool AskYesNo(const QString &aText, bool bYesByDefault = false) override;
    std::optional<QString> InputText(const QString &aCaption, const QString &aPrompt, const QString &aDefault,
                                     bool bMasked) override;
    std::optional<QString> ChooseOpenFile(const QString &aCaption, const QString &aFolder,
                                          const QString &aFilter) override;
};
