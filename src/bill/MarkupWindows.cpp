/*
 * Passes each call on to the installed MarkupWindows service, which is looked up anew every time.
 */
#include "bill/MarkupWindows.h"

void frmAddDimFromFile_FNSetupDims(qint32 itemId) {
    if (MarkupWindows* w = Service<MarkupWindows>::Get()) w->FNSetupDims(itemId);
}

void frmAddDimFromFile_AssignXdims() {
    if (MarkupWindows* w = Service<MarkupWindows>::Get()) w->AssignXdims();
}

void UnloadMarkupWindows() {
    if (MarkupWindows* w = Service<MarkupWindows>::Get()) w->UnloadAll();
}
