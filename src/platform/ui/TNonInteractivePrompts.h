#pragma once

#include "platform/ui/IPrompts.h"

#include <cstdio>

// Prompts for smoke runs without a person (BRENMOOR_NONINTERACTIVE=1): messages go to the
// error stream, questions are answered No, input boxes and file choosers are cancelled.
class TNonInteractivePrompts : public IPrompts
{
public:
    explicit TNonInteractivePrompts(std::FILE *aStream = stderr);

    void ShowMessage(const QString &aText) override;
    void ShowNotice(const QString &aText, QWidget *aWindow) override;
    void ShowError(const QString &aText) override;
    bool AskYesNo(const QString &aText, bool bYesByDefault = false) override;
    std::optional<QString> InputText(const QString &aCaption, const QString &aPrompt, const QString &aDefault,
                                     bool bMasked) override;
    std::optional<QString> ChooseOpenFile(const QString &aCaption, const QString &aFolder,
                                          const QString &aFilter) override;

private:
    void Write(const QString &aLine);

    std::FILE *FStream;
};
