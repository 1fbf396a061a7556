/*
 * Turns a cancelled input into the default; a text accepted empty stays empty.
 */
#include "platform/ui/IPrompts.h"

QString IPrompts::InputBox(const QString &aCaption, const QString &aPrompt, const QString &aDefault,
                           bool bMasked)
{
    return InputText(aCaption, aPrompt, aDefault, bMasked).value_or(aDefault);
}
