#pragma once
// The shell's windows as start-up and long runs reach them: the main window, the splash, the project
// manager, the progress window and the warnings window. The program installs one at start-up.

#include "core/AppWindows.h"

class ShellWindows : public StartupWindows, public FeedbackWindows {
public:
    // Every window without an icon of its own shows the program's.
    ShellWindows();

    // The main window puts the bill windows into its MDI area and installs the error list.
    void LoadMainWindow() override;
    void ShowSplash() override;
    void ShowMainWindow() override;
    void UnloadSplash() override;
    void ShowProjectManager() override;
    void UnloadProjectManager() override;

    void ShowProgress(const QString& message, int percent, const os::RunStop* stop) override;
    void UnloadProgress() override;
    void AddWarningLine(const QString& line) override;
    WarningsAnswer ShowWarnings() override;
    void ShowWarningsWithoutCancel() override;
};
