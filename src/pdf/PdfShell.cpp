/*
 * Sends the writer's messages and folder openings to an installed callback, or to the desktop when
 * that callback is empty; the message callback belongs to one thread, the folder one to the whole
 * process.
 */
#include "pdf/PdfShell.h"

#include "platform/os/Os.h"
#include "platform/prompt/Prompt.h"

#include <utility>

namespace pdf {

namespace {
FolderOpener& Opener() {
    static FolderOpener opener;
    return opener;
}

MessageKeeper& Keeper() {
    thread_local MessageKeeper keeper;
    return keeper;
}
} // namespace

// Passing the returned keeper back in later restores what was set before.
MessageKeeper KeepMessagesOnThisThread(MessageKeeper keeper) {
    return std::exchange(Keeper(), std::move(keeper));
}

void ShowMessage(const QString& text, const QString& topic, bool critical) {
    if (Keeper()) return Keeper()(text, topic, critical);
    ui::MsgBox(text, ui::vbOKOnly | (critical ? ui::vbCritical : 0), topic + kTitle);
}

FolderOpener SetFolderOpener(FolderOpener opener) {
    FolderOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}

bool OpenFolder(const QString& folder) {
    if (Opener()) return Opener()(folder);
    return os::OpenWithDesktop(folder);
}

} // namespace pdf
