#pragma once
// What the main window's windowless commands ask of windows: the current bill's grid kept on its item through
// a requery, and the resource analysis. The program installs the implementation over the bill window and the
// analysis window (Service<CommandWindows>, app/Program.cpp); tests install it with the main window. Without
// one, a bill is requeried alone and no analysis is shown.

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
};
