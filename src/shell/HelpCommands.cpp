/*
 * Opens the user guide and, if that fails, tells the user which of two causes it was.
 */
#include "shell/HelpCommands.h"

#include "core/FormHelpers.h"
#include "core/mdlGlobal.h"
#include "platform/prompt/Prompt.h"

#include <QDir>
#include <QFileInfo>

namespace {

void InformAboutGuide(const QString& text) {
    ui::MsgBox(text, ui::vbInformation, QStringLiteral("Dunvary"));
}

} // namespace

void ContentsCommand(QWidget* owner) {
    if (ShowHelp(HelpFile, owner, 0)) return;
    // Tested only after ShowHelp failed: if the file exists, the lack of a program to open it is
    // given as the cause.
    if (!QFileInfo(HelpFile).isFile())
        InformAboutGuide("The user guide " + QDir::toNativeSeparators(HelpFile) + " is missing.");
    else
        InformAboutGuide("No program on this computer opens the user guide " +
                         QDir::toNativeSeparators(HelpFile) + ".");
}
