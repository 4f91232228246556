#pragma once
// Errors inside the main window's commands. A command step raises a CommandError; the command handler decides
// what the user sees: errors 53 and 364 skip the failing step, 32755 (a cancelled file dialog) ends the
// command silently, any other number is shown with ShowErrBox and ends the command.

#include <QString>
#include <functional>

struct CommandError {
    int number = 0;
    QString description;
};

constexpr int kErrSubscriptOutOfRange = 9;
constexpr int kErrTypeMismatch = 13;
constexpr int kErrFileNotFound = 53;
constexpr int kErrObjectUnloaded = 364;

[[noreturn]] void RaiseCommandError(int number, const QString& description);
// Error 91 with its text: the object a command needs (a bill, its connection) is not there.
[[noreturn]] void RaiseObjectNotSet();

// Runs one step; errors 53 and 364 skip it, other errors go on to the caller.
void RunStep(const std::function<void()>& step);

// Runs a whole command under the handler above; running out of memory ends it in words (SayOutOfMemory).
// Returns the number of the error that ended it (0 when none,
// or when the failing step was skipped).
int RunCommandGuarded(const std::function<void()>& command);
