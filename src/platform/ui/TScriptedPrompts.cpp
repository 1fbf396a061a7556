/*
 * Plays the user from one queue of answers and keeps a record of the prompts. Messages, notices
 * and errors are only recorded; questions, input boxes and file choosers also take the answer at
 * the head of the queue. The kinds share that queue, so answers must be queued in the order in
 * which the prompts will come.
 */
#include "platform/ui/TScriptedPrompts.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace {

QString KindName(TPromptKind aKind)
{
    switch (aKind) {
    case TPromptKind::Message:
        return u"message"_s;
    case TPromptKind::Notice:
        return u"notice"_s;
    case TPromptKind::Error:
        return u"error"_s;
    case TPromptKind::Question:
        return u"Yes/No question"_s;
    case TPromptKind::Input:
        return u"input box"_s;
    case TPromptKind::OpenFile:
        return u"file chooser"_s;
    }
    return {};
}

} // namespace

void TScriptedPrompts::QueueYesNo(bool bYes)
{
    FAnswers.append({TPromptKind::Question, bYes, std::nullopt});
}

// Only nullopt cancels; an empty string is returned as text left blank.
void TScriptedPrompts::QueueInput(const std::optional<QString> &aText)
{
    FAnswers.append({TPromptKind::Input, false, aText});
}

void TScriptedPrompts::QueueOpenFile(const std::optional<QString> &aPath)
{
    FAnswers.append({TPromptKind::OpenFile, false, aPath});
}

QStringList TScriptedPrompts::Texts() const
{
    QStringList texts;
    for (const TPromptRecord &record : FRecords)
        texts.append(record.Text);
    return texts;
}

QStringList TScriptedPrompts::Texts(TPromptKind aKind) const
{
    QStringList texts;
    for (const TPromptRecord &record : FRecords) {
        if (record.Kind == aKind)
            texts.append(record.Text);
    }
    return texts;
}

// Drops unused answers and failures too, so check PendingAnswers() and Failures() before calling
// it.
void TScriptedPrompts::Clear()
{
    FAnswers.clear();
    FRecords.clear();
    FFailures.clear();
}

void TScriptedPrompts::ShowMessage(const QString &aText)
{
    FRecords.append({TPromptKind::Message, {}, aText, false});
}

void TScriptedPrompts::ShowNotice(const QString &aText, QWidget *)
{
    FRecords.append({TPromptKind::Notice, {}, aText, false});
}

void TScriptedPrompts::ShowError(const QString &aText)
{
    FRecords.append({TPromptKind::Error, {}, aText, false});
}

// The default button is ignored: the result comes from the queue alone.
bool TScriptedPrompts::AskYesNo(const QString &aText, bool)
{
    return TakeAnswer({TPromptKind::Question, {}, aText, false}).Yes;
}

// The default text is neither recorded nor returned, so a test that accepts it must queue that
// same text.
std::optional<QString> TScriptedPrompts::InputText(const QString &aCaption, const QString &aPrompt,
                                                   const QString &, bool bMasked)
{
    return TakeAnswer({TPromptKind::Input, aCaption, aPrompt, bMasked}).Value;
}

// Only the caption is recorded, so Texts() holds an empty string for this prompt.
std::optional<QString> TScriptedPrompts::ChooseOpenFile(const QString &aCaption, const QString &,
                                                        const QString &)
{
    return TakeAnswer({TPromptKind::OpenFile, aCaption, {}, false}).Value;
}

TScriptedPrompts::TAnswer TScriptedPrompts::TakeAnswer(const TPromptRecord &aRecord)
{
    // Recorded before the checks, so a prompt that fails still shows in Records().
    FRecords.append(aRecord);
    // Caption "Login" with text "Name" reads "Login: Name"; a question has no caption and so gets
    // no colon.
    const QString separator = aRecord.Caption.isEmpty() || aRecord.Text.isEmpty() ? QString() : u": "_s;
    const QString prompt =
        KindName(aRecord.Kind) + u" \""_s + aRecord.Caption + separator + aRecord.Text + u"\""_s;
    QString failure;
    if (FAnswers.isEmpty())
        failure = u"No answer queued for the "_s + prompt;
    else if (FAnswers.first().Kind != aRecord.Kind)
        failure = u"The next queued answer is for a "_s + KindName(FAnswers.first().Kind) +
                  u", not for the "_s + prompt;
    if (!failure.isEmpty()) {
        // Kept as well as thrown, so the failure can still be seen where the code under test
        // catches the exception.
        FFailures.append(failure);
        qWarning().noquote() << failure;
        throw EUnexpectedPrompt(failure);
    }
    // Reached only on a match: after a wrong kind the answer stays at the head for the next
    // prompt.
    return FAnswers.takeFirst();
}
