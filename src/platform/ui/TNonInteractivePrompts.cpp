/*
 * Answers prompts without waiting: each one is written as text to the given stream, and questions
 * and inputs get a fixed refusal. All output passes through Write.
 */
#include "platform/ui/TNonInteractivePrompts.h"

using namespace Qt::StringLiterals;

TNonInteractivePrompts::TNonInteractivePrompts(std::FILE *aStream)
    : FStream(aStream)
{
}

void TNonInteractivePrompts::ShowMessage(const QString &aText)
{
    Write(u"Message: "_s + aText);
}

void TNonInteractivePrompts::ShowNotice(const QString &aText, QWidget *)
{
    Write(u"Message: "_s + aText);
}

void TNonInteractivePrompts::ShowError(const QString &aText)
{
    Write(u"Error: "_s + aText);
}

bool TNonInteractivePrompts::AskYesNo(const QString &aText, bool)
{
    // The default button is ignored: even a question whose default is Yes gets No.
    Write(u"Question: "_s + aText + u" -> No"_s);
    return false;
}

std::optional<QString> TNonInteractivePrompts::InputText(const QString &aCaption, const QString &aPrompt,
                                                         const QString &, bool)
{
    Write(u"Input ("_s + aCaption + u"): "_s + aPrompt + u" -> Cancel"_s);
    // Through InputBox this cancel becomes the caller's default text.
    return std::nullopt;
}

std::optional<QString> TNonInteractivePrompts::ChooseOpenFile(const QString &aCaption, const QString &,
                                                              const QString &)
{
    Write(u"Open file ("_s + aCaption + u") -> Cancel"_s);
    return std::nullopt;
}

void TNonInteractivePrompts::Write(const QString &aLine)
{
    QString line = aLine;
    // Pairs go first, or each "\r\n" would become two line breaks: "a\r\nb\rc" gives three lines.
    line.replace(u"\r\n"_s, u"\n"_s);
    line.replace(u'\r', u'\n');
    line.append(u'\n');
    std::fputs(line.toUtf8().constData(), FStream);
    // Flushing at once keeps the line from waiting in the buffer if the program then ends
    // abruptly.
    std::fflush(FStream);
}
