#pragma once
// What the main window's windowless commands ask of windows: the current bill's grid kept on its item through
// a requery, the resource analysis, and windows unloaded by name. The program installs the implementation
// over the bill window and the analysis window (Service<CommandWindows>, app/Program.cpp); tests install it
// with the main window. Without one, a bill is requeried alone, no analysis is shown and no window is
// unloaded.

#include "core/Service.h"
#include "platform/jet/Jet.h"

#include <QString>

class CommandWindows {
public:
    virtual ~CommandWindows() = default;
    // Requeries `cData` and puts the current bill's grid back on the item that was current; false, and
    // nothing done, for a bill without a grid.
    virtual bool RequeryKeepingGridPosition(const jet::RecordsetPtr& cData) = 0;
    // The resource analysis of the project `ID`, shown modally; returns when it closed.
    virtual void ShowResAnalysis(const QString& ID) = 0;
    // Unloads (closes and deletes) every window of that name; nothing when none is loaded.
    virtual void UnloadWindows(const QString& formName) = 0;
};

// The installed CommandWindows' UnloadWindows; nothing without one.
void UnloadWindowsNamed(const QString& formName);
