#pragma once
// The main window's toolbar as logic without a window reaches it: one tool named by its band and key, and the
// bar's layout. The program installs the implementation over MainActiveBar (Service<MainToolbar>,
// app/Program.cpp); without one, or without the tool, nothing changes and no tool reads as checked.

#include "core/Service.h"

#include <QString>

class MainToolbar {
public:
    virtual ~MainToolbar() = default;
    virtual void SetToolEnabled(const QString& band, const QString& key, bool enabled) = 0;
    virtual bool ToolChecked(const QString& band, const QString& key) = 0;
    virtual void SetToolChecked(const QString& band, const QString& key, bool checked) = 0;
    virtual void SetToolCaption(const QString& band, const QString& key, const QString& caption) = 0;
    virtual void SetToolVisible(const QString& band, const QString& key, bool visible) = 0;
    // Lays the bands out again after tools were shown or hidden.
    virtual void RecalcLayout() = 0;
};

namespace toolbar {

// The installed toolbar's calls, doing nothing (or reading false) while none is installed.
void SetToolEnabled(const QString& band, const QString& key, bool enabled);
bool ToolChecked(const QString& band, const QString& key);
void SetToolChecked(const QString& band, const QString& key, bool checked);
void SetToolCaption(const QString& band, const QString& key, const QString& caption);
void SetToolVisible(const QString& band, const QString& key, bool visible);
void RecalcLayout();

} // namespace toolbar
