#pragma once
// How start-up reaches the windows of the shell: the main window, the splash, the project manager and the
// progress window. The application installs these before it runs Main.

struct AppWindows;

// Fills the shell's hooks in `hooks`: LoadMainWindow, ShowSplash, ShowMainWindow, UnloadSplash,
// ShowProjectManager, ShowProgress, UnloadProgress, AddWarningLine, ShowWarnings and
// ShowWarningsWithoutCancel; the bill windows are put into the main window's MDI area, and the error list is
// installed.
void InstallShellWindowHooks(AppWindows& hooks);
