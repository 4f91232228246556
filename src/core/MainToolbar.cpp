#include "core/MainToolbar.h"

namespace toolbar {

void SetToolEnabled(const QString& band, const QString& key, bool enabled) {
    if (MainToolbar* bar = Service<MainToolbar>::Get()) bar->SetToolEnabled(band, key, enabled);
}

bool ToolChecked(const QString& band, const QString& key) {
    MainToolbar* bar = Service<MainToolbar>::Get();
    return bar && bar->ToolChecked(band, key);
}

} // namespace toolbar
