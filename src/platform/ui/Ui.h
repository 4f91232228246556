#pragma once
// The real dialogs behind the prompt interface (platform/prompt/Prompt.h), which windows include through
// here.

#include "platform/prompt/Prompt.h"

namespace ui {

// Makes the real dialogs answer the questions nobody else answers (SetDialogPrompter). Called once the
// QApplication exists, at the program's start and in the test programs; without one it does nothing.
void InstallDialogs();

} // namespace ui
