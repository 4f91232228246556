/*
 * Keeps one shared set of window hooks, replaced whole by assignment.
 */
#include "core/AppWindows.h"

namespace {
AppWindows g_hooks;
} // namespace

AppWindows& AppWindowHooks() {
    return g_hooks;
}

void SetAppWindowHooks(const AppWindows& hooks) {
    g_hooks = hooks;
}
