/*
 * Forwards each free toolbar call to the installed MainToolbar, looked up afresh every time, so an
 * implementation installed or removed later counts from the next call on. Nothing is queued: a
 * change asked for while none is installed is dropped, and the caller gets no sign of it.
 */
#include "core/MainToolbar.h"

namespace toolbar {

void SetToolEnabled(const QString& band, const QString& key, bool enabled) {
    if (MainToolbar* bar = Service<MainToolbar>::Get()) bar->SetToolEnabled(band, key, enabled);
}

bool ToolChecked(const QString& band, const QString& key) {
    MainToolbar* bar = Service<MainToolbar>::Get();
    return bar && bar->ToolChecked(band, key);
}

void SetToolChecked(const QString& band, const QString& key, bool checked) {
    if (MainToolbar* bar = Service<MainToolbar>::Get()) bar->SetToolChecked(band, key, checked);
}

void SetToolCaption(const QString& band, const QString& key, const QString& caption) {
    if (MainToolbar* bar = Service<MainToolbar>::Get()) bar->SetToolCaption(band, key, caption);
}

void SetToolVisible(const QString& band, const QString& key, bool visible) {
    if (MainToolbar* bar = Service<MainToolbar>::Get()) bar->SetToolVisible(band, key, visible);
}

void RecalcLayout() {
    if (MainToolbar* bar = Service<MainToolbar>::Get()) bar->RecalcLayout();
}

} // namespace toolbar
