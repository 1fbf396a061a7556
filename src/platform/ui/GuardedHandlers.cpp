/*
 * Runs handlers so that an exception becomes a text on display and a false result or exit code.
 * Both RunGuarded forms and RunGuardedCreation catch everything, and ErrorText turns what was
 * caught into words.
 */
#include "platform/ui/GuardedHandlers.h"

#include "platform/Exception.h"
#include "platform/ui/Prompts.h"

using namespace Qt::StringLiterals;

namespace {

bool ShowError(const std::exception_ptr &aError)
{
    Prompts().ShowError(ErrorText(aError));
    return false;
}

} // namespace

QString ErrorText(const std::exception_ptr &aError)
{
    try {
        // Rethrowing is how the type behind the pointer is recovered, so aError must hold an
        // exception.
        std::rethrow_exception(aError);
    } catch (const Exception &error) {
        return error.Message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return u"Erreur inconnue"_s;
    }
}

bool RunGuarded(const std::function<void()> &aHandler)
{
    return RunGuarded(aHandler, [](const QString &aText) { Prompts().ShowError(aText); });
}

bool RunGuarded(const std::function<void()> &aHandler, const TErrorDisplay &aShowError)
{
    try {
        aHandler();
        return true;
    } catch (...) {
        // An exception thrown by aShowError itself is not caught here and reaches the caller.
        aShowError(ErrorText(std::current_exception()));
        return false;
    }
}

int RunGuardedCreation(const std::function<void()> &aCreate)
{
    try {
        aCreate();
        return 0;
    } catch (...) {
        ShowError(std::current_exception());
        return CreationErrorExitCode;
    }
}
