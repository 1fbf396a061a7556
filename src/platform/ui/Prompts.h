#pragma once

#include "platform/ui/IPrompts.h"

#include <memory>

// The process-wide prompts. Until one is installed: the non-interactive prompts when the
// environment has BRENMOOR_NONINTERACTIVE=1, otherwise the Qt dialogs.
IPrompts &Prompts();
// Installs the prompts for the rest of the process and gives back the one installed
// before (empty when it was the default); an empty pointer returns to the default.
std::unique_ptr<IPrompts> SetPrompts(std::unique_ptr<IPrompts> aPrompts);
bool IsNonInteractiveRun();
