#pragma once
// The main toolbar's calls carried out on MainActiveBar, whichever bar it names at the time of the call.

#include "core/MainToolbar.h"

class ActiveBarToolbar : public MainToolbar {
public:
    void SetToolEnabled(const QString& band, const QString& key, bool enabled) override;
    bool ToolChecked(const QString& band, const QString& key) override;
    void SetToolChecked(const QString& band, const QString& key, bool checked) override;
    void SetToolCaption(const QString& band, const QString& key, const QString& caption) override;
    void SetToolVisible(const QString& band, const QString& key, bool visible) override;
    void RecalcLayout() override;
};
