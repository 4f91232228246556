/*
 * Carries command failures as exceptions from the failing step to the handler. RunStep absorbs the
 * skippable ones around a single step, so the command goes on; RunCommandGuarded is the outermost
 * frame, where an error is shown or dropped and becomes a return value.
 */
#include "shell/CommandError.h"

#include "calc/CalcErrors.h"
#include "core/mdlGlobal.h"
#include "db/OutOfMemory.h"
#include "platform/jet/Jet.h"
#include "platform/prompt/Prompt.h"

#include <exception>

void RaiseCommandError(int number, const QString& description) {
    throw CommandError{number, description};
}

void RaiseObjectNotSet() {
    RaiseCommandError(kErrObjectNotSet, QString::fromLatin1(kObjectNotSetText));
}

namespace {

bool Skippable(int number) {
    return number == kErrFileNotFound || number == kErrObjectUnloaded;
}

} // namespace

void RunStep(const std::function<void()>& step) {
    try {
        step();
    } catch (const CommandError& e) {
        if (!Skippable(e.number)) throw;
    }
}

int RunCommandGuarded(const std::function<void()>& command) {
    constexpr int kErrInternal = 51;
    try {
        command();
        return 0;
    } catch (const CommandError& e) {
        // An error 53 raised outside RunStep lands here: the rest of the command is not run, yet
        // the result is 0.
        if (Skippable(e.number)) return 0;
        // A cancel shows no box, but its number is still returned.
        if (e.number != ui::kErrCancel) ShowErrBox(e.number, e.description);
        return e.number;
    } catch (const std::bad_alloc&) {
        // Must stay ahead of std::exception, the base of bad_alloc, or it would be reported as
        // error 51.
        SayOutOfMemory();
        return jet::kErrOutOfMemory;
    } catch (const std::exception& e) {
        // Nothing may leave a window's event handler: a fault of our own is reported like any other error.
        ShowErrBox(kErrInternal, QString::fromLocal8Bit(e.what()));
        return kErrInternal;
    }
}
