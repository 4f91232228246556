#include "db/OutOfMemory.h"

#include "platform/jet/Jet.h"
#include "platform/os/Os.h"
#include "platform/prompt/Prompt.h"

namespace {

MemoryCommand* innermost = nullptr;

} // namespace

MemoryCommand::MemoryCommand(QString doing) : doing_(std::move(doing)), outer_(innermost) {
    innermost = this;
}

MemoryCommand::~MemoryCommand() {
    innermost = outer_;
    // A command nested in another ended on the shortage: the outer one ends on it too, said once.
    if (said_ && outer_) outer_->said_ = true;
}

QString RunningCommand() {
    return innermost ? innermost->doing_ : QStringLiteral("carrying out that command");
}

bool ShortageSaid() {
    return innermost && innermost->Said();
}

QString OutOfMemoryText(const QString& doing) {
    return os::AppTitle() + QStringLiteral(" ran out of memory while ") + doing +
           QStringLiteral("; the file is as it was. Close other programs or windows and try again.");
}

QString NoMemoryToStartText() {
    return os::AppTitle() +
           QStringLiteral(" has not enough memory to start. Close other programs or windows and try again.");
}

bool IsOutOfMemory(int number, const QString& description) {
    return number == jet::kErrOutOfMemory ||
           description.contains(QLatin1String("out of memory"), Qt::CaseInsensitive);
}

bool SayOutOfMemory(const QString& said) {
    if (innermost && innermost->said_) return false;
    // Marked before the box, which may wait for the user while other work runs; unmarked when the words
    // could not be made or shown for want of memory, so that the command's edge says them.
    MemoryCommand* const command = innermost;
    if (command) command->said_ = true;
    try {
        const QString start = os::AppTitle() + QStringLiteral(" ran out of memory while ");
        ui::MsgBox(said.startsWith(start) ? said : OutOfMemoryText(RunningCommand()), ui::vbExclamation,
                   os::AppTitle());
    } catch (const std::bad_alloc&) {
        if (command) command->said_ = false;
        throw;
    }
    return true;
}
