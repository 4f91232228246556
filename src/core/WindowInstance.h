#pragma once
// The one instance of a window that is loaded on first use and unloaded on request (a form's default
// instance): Get makes it, with its load, the first time it is asked for; Loaded says whether it is there;
// Unload takes it out at once, so that the next Get loads a fresh one, and deletes it when control returns
// to the event loop.

#include <QPointer>
#include <QString>
#include <functional>

template <typename Form> class WindowInstance {
public:
    // The window, made by `load` (which returns a new, loaded window) when there is none.
    template <typename Load> Form& Get(Load&& load) {
        if (!form_) form_ = load();
        return *form_;
    }
    bool Loaded() const { return !form_.isNull(); }
    // The window, or nullptr when none is loaded.
    Form* Current() const { return form_; }
    bool Is(const Form* form) const { return form_ == form; }

    // Unloads the window: `beforeUnload` runs on it first (its own unload steps); then its name is cleared
    // (a search by name no longer finds it), it is hidden and deleted later. Nothing when none is loaded.
    void Unload(const std::function<void(Form&)>& beforeUnload = {}) {
        if (!form_) return;
        Form* form = form_;
        form_ = nullptr;
        if (beforeUnload) beforeUnload(*form);
        form->setObjectName(QString());
        form->hide();
        form->deleteLater();
    }

private:
    QPointer<Form> form_;
};
