#pragma once
// What the windows of the bill tools share besides ToolsShared.h.

#include "tools/ToolsShared.h"

#include <QPushButton>

namespace {

// A push button that does not turn into the default button when it gets the focus.
inline QPushButton* Button(const QString& caption, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace
