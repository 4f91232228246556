#pragma once
// The windows the main window's windowless commands ask for: the current bill's grid, the resource analysis
// window and any window by name. The program installs one at start-up.

#include "shell/CommandWindows.h"

class MainCommandWindows : public CommandWindows {
public:
    bool RequeryKeepingGridPosition(const jet::RecordsetPtr& cData) override;
    void ShowResAnalysis(const QString& ID) override;
    void UnloadWindows(const QString& formName) override;
};
