/*
 * Passes the request on to the installed CommandWindows, if there is one.
 */
#include "shell/CommandWindows.h"

void UnloadWindowsNamed(const QString& formName) {
    if (CommandWindows* windows = Service<CommandWindows>::Get()) windows->UnloadWindows(formName);
}
