#pragma once
// What the bill window asks of the markup windows of the dimension sheets, which sit above it: the markup
// dimension window kept on the bill's current item while a markup window is loaded (MarkupImportOpen), and
// both windows closed when the bill closes, since their statements need the open bill. The sheets install
// the hooks at start-up; without them the calls do nothing.

#include <QtGlobal>
#include <functional>

struct MarkupWindowHooks {
    std::function<void(qint32 itemId)> FNSetupDims; // the item's rows (0: none); loads the window hidden
    std::function<void()> AssignXdims;              // the rows shown with the item total
    std::function<void()> UnloadAll;                // both markup windows unloaded, where loaded
};

void SetMarkupWindowHooks(MarkupWindowHooks hooks);

void frmAddDimFromFile_FNSetupDims(qint32 itemId);
void frmAddDimFromFile_AssignXdims();
void UnloadMarkupWindows();
