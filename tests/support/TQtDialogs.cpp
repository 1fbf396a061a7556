/*
 * Swaps the installed prompts through SetPrompts(), which hands back the ones it replaces.
 */
#include "tests/support/TQtDialogs.h"

#include "platform/ui/Prompts.h"
#include "platform/ui/TQtPrompts.h"

TQtDialogs::TQtDialogs()
    : FScripted(SetPrompts(std::make_unique<TQtPrompts>()))
{
}

TQtDialogs::~TQtDialogs()
{
    SetPrompts(std::move(FScripted));
}
