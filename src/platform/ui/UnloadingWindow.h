#pragma once
// The life cycle the program's windows share. Closing asks the window's QueryUnload first, then runs its
// Form_Unload (what it saves and releases) once, however often it is closed or unloaded afterwards.

#include <QCloseEvent>

namespace ui {

template <class QtWindow> class UnloadingWindow : public QtWindow {
public:
    using QtWindow::QtWindow;

    bool IsUnloaded() const { return unloaded_; }

protected:
    // Asked before the window goes; false keeps it open, and the next close asks again.
    virtual bool QueryUnload() { return true; }
    // The window's own steps as it goes.
    virtual void Form_Unload() {}

    // QueryUnload, then Form_Unload, unless they ran already; false when the window stays.
    bool RunUnload() {
        if (unloaded_) return true;
        unloaded_ = true; // a close that comes while the question is asked lets the window go
        if (!QueryUnload()) {
            unloaded_ = false;
            return false;
        }
        Form_Unload();
        return true;
    }
    // The window counts as gone without its steps (its set-up was refused, or it has nothing to store).
    void MarkUnloaded() { unloaded_ = true; }

    void closeEvent(QCloseEvent* e) override {
        if (!RunUnload()) {
            e->ignore();
            return;
        }
        QtWindow::closeEvent(e);
    }

private:
    bool unloaded_ = false;
};

} // namespace ui
