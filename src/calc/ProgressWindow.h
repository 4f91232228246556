#pragma once
// The main window's progress window (frmMsg) as the bill services drive it: a message, a bar from 0 to 100
// and an Abort button that sets AbortRequested. The main window registers its own; while none is registered
// nothing is shown and the work runs all the same.

#include <QString>

class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    // Sets the message (lblMsg), the bar's value and whether the Abort button shows, makes the window visible
    // and brings it to the top.
    virtual void Show(const QString& message, int percent, bool abortVisible) = 0;
    virtual void SetValue(int percent) = 0;
    // Closes the window.
    virtual void Unload() = 0;
};

namespace progresswindow_detail {
inline ProgressWindow* current = nullptr;
}

// The registered progress window, or nullptr.
inline ProgressWindow* frmMsg() {
    return progresswindow_detail::current;
}
// Registers the window (nullptr: none).
inline void SetProgressWindow(ProgressWindow* window) {
    progresswindow_detail::current = window;
}
