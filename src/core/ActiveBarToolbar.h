#pragma once
// The main toolbar's calls carried out on MainActiveBar, whichever bar it names at the time of the call.

#include "core/MainToolbar.h"

class ActiveBarToolbar : public MainToolbar {
public:
    void SetToolEnabled(const QString& band, const QString& key, bool enabled) override;
    bool ToolChecked(const QString& band, const QString& key) override;
};
