#pragma once
// What the bill window asks of the markup windows of the dimension sheets, which sit above it: the markup
// dimension window kept on the bill's current item while a markup window is loaded (MarkupImportOpen), and
// both windows closed when the bill closes, since their statements need the open bill. The program installs
// the sheets' implementation (Service<MarkupWindows>); without it the calls do nothing.

#include "core/Service.h"

#include <QtGlobal>

class MarkupWindows {
public:
    virtual ~MarkupWindows() = default;
    virtual void FNSetupDims(qint32 itemId) = 0; // the item's rows (0: none); loads the window hidden
    virtual void AssignXdims() = 0;              // the rows shown with the item total
    virtual void UnloadAll() = 0;                // both markup windows unloaded, where loaded
};

void frmAddDimFromFile_FNSetupDims(qint32 itemId);
void frmAddDimFromFile_AssignXdims();
void UnloadMarkupWindows();
