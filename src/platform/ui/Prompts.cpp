/*
 * Holds the one prompts object of the process, created at the first Prompts() call unless
 * SetPrompts has installed one.
 */
#include "platform/ui/Prompts.h"

#include "platform/ui/TNonInteractivePrompts.h"
#include "platform/ui/TQtPrompts.h"

namespace {

std::unique_ptr<IPrompts> &Installed()
{
    static std::unique_ptr<IPrompts> prompts;
    return prompts;
}

} // namespace

bool IsNonInteractiveRun()
{
    // An unset or non-numeric variable reads as 0, which selects the dialogs.
    return qEnvironmentVariableIntValue("BRENMOOR_NONINTERACTIVE") == 1;
}

IPrompts &Prompts()
{
    std::unique_ptr<IPrompts> &installed = Installed();
    if (!installed) {
        if (IsNonInteractiveRun())
            installed = std::make_unique<TNonInteractivePrompts>();
        else
            installed = std::make_unique<TQtPrompts>();
    }
    return *installed;
}

std::unique_ptr<IPrompts> SetPrompts(std::unique_ptr<IPrompts> aPrompts)
{
    // A reference obtained earlier from Prompts() stays valid only while the caller keeps this
    // returned pointer.
    std::unique_ptr<IPrompts> previous = std::move(Installed());
    Installed() = std::move(aPrompts);
    return previous;
}
