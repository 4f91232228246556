#include "pdf/PdfShell.h"

#include "platform/os/Os.h"
#include "platform/prompt/Prompt.h"

namespace pdf {

namespace {
FolderOpener& Opener() {
    static FolderOpener opener;
    return opener;
}
} // namespace

void ShowMessage(const QString& text, const QString& topic, bool critical) {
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
