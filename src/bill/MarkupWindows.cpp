#include "bill/MarkupWindows.h"

namespace {
MarkupWindowHooks g_hooks;
} // namespace

void SetMarkupWindowHooks(MarkupWindowHooks hooks) {
    g_hooks = std::move(hooks);
}

void frmAddDimFromFile_FNSetupDims(qint32 itemId) {
    if (g_hooks.FNSetupDims) g_hooks.FNSetupDims(itemId);
}

void frmAddDimFromFile_AssignXdims() {
    if (g_hooks.AssignXdims) g_hooks.AssignXdims();
}

void UnloadMarkupWindows() {
    if (g_hooks.UnloadAll) g_hooks.UnloadAll();
}
