#pragma once

#include "platform/ui/IPrompts.h"

// The prompts as modal Qt dialogs over the active window.
class TQtPrompts : public IPrompts
{
public:
    void ShowMessage(const QString &aText) override;
    void ShowError(const QString &aText) override;
    bool AskYesNo(const QString &aText, bool bYesByDefault = false) override;
    std::optional<QString> InputText(const QString &aCaption, const QString &aPrompt, const QString &aDefault,
                                     bool bMasked) override;
    std::optional<QString> ChooseOpenFile(const QString &aCaption, const QString &aFolder,
                                          const QString &aFilter) override;
};
