#pragma once
// The main window's toolbar as logic without a window reaches it: one tool named by its band and key. The
// program installs the implementation over MainActiveBar (Service<MainToolbar>, app/Program.cpp); without
// one, or without the tool, nothing is enabled and no tool reads as checked.

#include "core/Service.h"

#include <QString>

class MainToolbar {
public:
    virtual ~MainToolbar() = default;
    virtual void SetToolEnabled(const QString& band, const QString& key, bool enabled) = 0;
    virtual bool ToolChecked(const QString& band, const QString& key) = 0;
};

namespace toolbar {

// The installed toolbar's calls, doing nothing (or reading false) while none is installed.
void SetToolEnabled(const QString& band, const QString& key, bool enabled);
bool ToolChecked(const QString& band, const QString& key);

} // namespace toolbar
