#pragma once

#include <QString>
#include <concepts>
#include <exception>
#include <functional>

// An error that leaves an event handler is shown in the application's error display (the
// prompts' ShowError) and the program goes on, as the programs' users expect; an error
// while the main window is being created ends the program with this exit code after the
// error has been shown.
inline constexpr int CreationErrorExitCode = 217;

// The text the error display shows for an error (Exception's message, what() otherwise).
QString ErrorText(const std::exception_ptr &aError);

// Where the error that ended a handler is shown, given its text.
using TErrorDisplay = std::function<void(const QString &aText)>;

// Runs an event handler; returns false when it ended with an error, which has been shown.
bool RunGuarded(const std::function<void()> &aHandler);
// The same, the error shown by aShowError instead: the event windows show it inside
// themselves, where no box takes the keys typed next.
bool RunGuarded(const std::function<void()> &aHandler, const TErrorDisplay &aShowError);

// Wraps a handler for QObject::connect:
//   connect(button, &QPushButton::clicked, this, Guarded([this] { cmdValidateClick(); }));
template <typename THandler> auto Guarded(THandler aHandler)
{
    // Constrained, so that Qt passes only the signal arguments the handler takes.
    return [handler = std::move(aHandler)](
        auto &&...aArgs) requires std::invocable<const THandler &, decltype(aArgs)...>
    {
        RunGuarded([&] { handler(aArgs...); });
    };
}

// Guarded, and aAfter runs once the handler is over, whatever its outcome, after any error
// it ended with has been shown:
//   connect(action, &QAction::triggered, this, GuardedThen([this] { mnuX(); }, [this] { Refocus(); }));
template <typename THandler, typename TAfter> auto GuardedThen(THandler aHandler, TAfter aAfter)
{
    return [handler = std::move(aHandler), after = std::move(aAfter)](
        auto &&...aArgs) requires std::invocable<const THandler &, decltype(aArgs)...>
    {
        RunGuarded([&] { handler(aArgs...); });
        after();
    };
}

// GuardedThen whose error is shown by aShowError (RunGuarded above).
template <typename THandler, typename TAfter>
auto GuardedThen(THandler aHandler, TAfter aAfter, TErrorDisplay aShowError)
{
    return [handler = std::move(aHandler), after = std::move(aAfter), show = std::move(aShowError)](
        auto &&...aArgs) requires std::invocable<const THandler &, decltype(aArgs)...>
    {
        RunGuarded([&] { handler(aArgs...); }, show);
        after();
    };
}

// Runs the creation of the program's objects and main window: 0 when it went through,
// otherwise the error is shown and the result is CreationErrorExitCode, for main() to return.
int RunGuardedCreation(const std::function<void()> &aCreate);
