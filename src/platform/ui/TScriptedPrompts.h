#pragma once

#include "platform/Exception.h"
#include "platform/ui/IPrompts.h"

#include <QList>
#include <QStringList>

enum class TPromptKind
{
    Message,
    Notice,
    Error,
    Question,
    Input,
    OpenFile
};

// One prompt as the user would have seen it.
struct TPromptRecord
{
    TPromptKind Kind = TPromptKind::Message;
    QString Caption;
    QString Text;
    bool Masked = false;
};

// A question came that the test had not answered (or answered with another kind of answer).
class EUnexpectedPrompt : public Exception
{
public:
    using Exception::Exception;
};

// Prompts for tests: answers are queued before the action, every prompt is recorded, and
// nothing ever waits. A question without a matching queued answer is recorded in
// Failures() and raises EUnexpectedPrompt, so a test cannot pass on an answer it never gave.
class TScriptedPrompts : public IPrompts
{
public:
    void QueueYesNo(bool bYes);
    // An empty value answers by cancelling.
    void QueueInput(const std::optional<QString> &aText);
    void QueueOpenFile(const std::optional<QString> &aPath);

    const QList<TPromptRecord> &Records() const { return FRecords; }
    QStringList Texts() const;
    QStringList Texts(TPromptKind aKind) const;
    const QStringList &Failures() const { return FFailures; }
    int PendingAnswers() const { return int(FAnswers.size()); }
    void Clear();

    void ShowMessage(const QString &aText) override;
    void ShowNotice(const QString &aText, QWidget *aWindow) override;
    void ShowError(const QString &aText) override;
    bool AskYesNo(const QString &aText, bool bYesByDefault = false) override;
    std::optional<QString> InputText(const QString &aCaption, const QString &aPrompt, const QString &aDefault,
                                     bool bMasked) override;
    std::optional<QString> ChooseOpenFile(const QString &aCaption, const QString &aFolder,
                                          const QString &aFilter) override;

private:
    struct TAnswer
    {
        TPromptKind Kind;
        bool Yes = false;
        std::optional<QString> Value;
    };

    TAnswer TakeAnswer(const TPromptRecord &aRecord);

    QList<TAnswer> FAnswers;
    QList<TPromptRecord> FRecords;
    QStringList FFailures;
};
