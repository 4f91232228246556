/*
 * Each call finds its tool afresh by band and key and keeps no pointer, so a bar that is replaced
 * or rebuilt between calls leaves nothing stale here. Every method checks for null first: with no
 * bar or no matching tool, a setter or a layout request passes without effect.
 */
#include "core/ActiveBarToolbar.h"

#include "core/mdlGlobal.h"
#include "platform/bars/ActiveBar.h"
#include "platform/bars/Tool.h"

namespace {

bars::Tool* FindTool(const QString& band, const QString& key) {
    return MainActiveBar ? MainActiveBar->FindTool(band, key) : nullptr;
}

} // namespace

void ActiveBarToolbar::SetToolEnabled(const QString& band, const QString& key, bool enabled) {
    if (bars::Tool* tool = FindTool(band, key)) tool->SetEnabled(enabled);
}

bool ActiveBarToolbar::ToolChecked(const QString& band, const QString& key) {
    const bars::Tool* tool = FindTool(band, key);
    // A missing bar or tool answers false, the same as an unchecked one.
    return tool && tool->Checked();
}

void ActiveBarToolbar::SetToolChecked(const QString& band, const QString& key, bool checked) {
    if (bars::Tool* tool = FindTool(band, key)) tool->SetChecked(checked);
}

void ActiveBarToolbar::SetToolCaption(const QString& band, const QString& key, const QString& caption) {
    if (bars::Tool* tool = FindTool(band, key)) tool->SetCaption(caption);
}

void ActiveBarToolbar::SetToolVisible(const QString& band, const QString& key, bool visible) {
    if (bars::Tool* tool = FindTool(band, key)) tool->SetVisible(visible);
}

void ActiveBarToolbar::RecalcLayout() {
    if (MainActiveBar) MainActiveBar->RecalcLayout();
}
