/*
 * Keeps an ordered list of bands, each tied to a Qt widget in one main window, and answers lookups
 * by key, index or tool id. Bands and tools refer to each other by key only, so a tool may name a
 * submenu band that does not exist yet; the link to the real menu is made when that band is added,
 * or again on RecalcLayout. Order in the list matters: it decides which menu bar is on screen. A
 * triggered tool leaves here as a single ToolClick signal carrying its key.
 */
#include "platform/bars/ActiveBar.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace bars {

ActiveBar::ActiveBar(QMainWindow* window) : QObject(window), window_(window) {}

ActiveBar::~ActiveBar() {
    // Later bands' tools may open earlier bands' menus: drop the tools first, then the bands.
    for (auto& band : bands_)
        while (band->Count() > 0)
            band->tools_.pop_back();
    bands_.clear();
}

Band* ActiveBar::AddBand(const QString& key, const QString& caption, BandKind kind) {
    // The window is held by a QPointer, which turns null once the window is destroyed, so from
    // then on no band can be added.
    if (key.isEmpty() || FindBand(key) || !window_) return nullptr;
    QWidget* widget = nullptr;
    switch (kind) {
    case BandKind::MenuBar: {
        // A main window holds one menu widget, so all menu bars share this host, made with the
        // first of them and stacked in its layout.
        if (!menuHost_) {
            menuHost_ = new QWidget(window_);
            auto* layout = new QVBoxLayout(menuHost_);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            window_->setMenuWidget(menuHost_);
        }
        auto* menuBar = new QMenuBar(menuHost_);
        menuBar->setObjectName(key);
        menuHost_->layout()->addWidget(menuBar);
        widget = menuBar;
        break;
    }
    case BandKind::Toolbar: {
        auto* toolBar = new QToolBar(caption, window_);
        toolBar->setObjectName(key);
        // The program alone decides which toolbars show.
        toolBar->toggleViewAction()->setVisible(false);
        window_->addToolBar(Qt::TopToolBarArea, toolBar);
        widget = toolBar;
        break;
    }
    case BandKind::Submenu: {
        auto* menu = new QMenu(caption, window_);
        menu->setObjectName(key);
        widget = menu;
        break;
    }
    case BandKind::Status: {
        // The window has a single status bar, which a second status band would have to share.
        for (const auto& band : bands_)
            if (band->Kind() == BandKind::Status) return nullptr;
        widget = window_->statusBar();
        break;
    }
    }
    auto* band = new Band(this, key, caption, kind, widget);
    bands_.emplace_back(band);
    // Tools added earlier may already name this key; their actions get the new menu now.
    AttachSubBandsTo(key);
    if (kind == BandKind::MenuBar) UpdateMenuBars();
    return band;
}

Band* ActiveBar::Bands(int index) const {
    if (index < 0 || index >= BandCount()) return nullptr;
    return bands_[static_cast<size_t>(index)].get();
}

Band* ActiveBar::FindBand(const QString& key) const {
    for (const auto& band : bands_)
        if (band->Key() == key) return band.get();
    return nullptr;
}

Tool* ActiveBar::FindTool(const QString& bandKey, const QString& toolKey) const {
    Band* band = FindBand(bandKey);
    return band ? band->FindTool(toolKey) : nullptr;
}

QList<int> ActiveBar::ToolIds() const {
    QList<int> ids;
    for (const auto& band : bands_)
        for (const auto& tool : band->tools_)
            ids.append(tool->ID());
    return ids;
}

int ActiveBar::NextToolID() const {
    const QList<int> ids = ToolIds();
    // Gaps are not filled: ids 2, 7 and 4 give 8.
    return ids.isEmpty() ? 1 : *std::max_element(ids.begin(), ids.end()) + 1;
}

bool ActiveBar::IdInUse(int id) const {
    for (const auto& band : bands_)
        for (const auto& tool : band->tools_)
            if (tool->ID() == id) return true;
    return false;
}

void ActiveBar::RecalcLayout() {
    for (const auto& band : bands_)
        for (const auto& tool : band->tools_)
            AttachSubBand(*tool);
    UpdateMenuBars();
    if (window_) window_->updateGeometry();
}

QString ActiveBar::Dump() const {
    QString out;
    for (const auto& band : bands_) {
        out += QStringLiteral("%1 %2 %3 %4 \"%5\"\n")
                   .arg(band->Key(), BandKindName(band->Kind()), band->Visible() ? "visible" : "hidden")
                   .arg(band->Count())
                   .arg(band->Caption());
        for (const auto& tool : band->tools_) {
            QString line = QStringLiteral("  %1 %2 %3 \"%4\"")
                               .arg(tool->ID())
                               .arg(tool->Name(), ToolKindName(tool->Kind()), tool->Caption());
            if (!tool->TipText().isEmpty()) line += QStringLiteral(" tip \"%1\"").arg(tool->TipText());
            if (!tool->SubBand().isEmpty()) line += " opens " + tool->SubBand();
            if (!tool->Shortcut().isEmpty()) line += " shortcut " + tool->Shortcut().toString();
            if (!tool->Visible()) line += " hidden";
            if (!tool->Enabled()) line += " disabled";
            if (tool->Checked()) line += " checked";
            out += line + "\n";
        }
    }
    return out;
}

void ActiveBar::ToolTriggered(Tool& tool) {
    if (QAction* action = tool.Action()) {
        // Qt flips a checkable action by itself on a click. This puts it back to the tool's own
        // state, with signals blocked so that the correction is not announced as another toggle.
        const QSignalBlocker block(action);
        action->setChecked(tool.Checked());
    }
    const QString key = tool.Name(); // the handler may remove the tool
    emit ToolClick(key);
}

void ActiveBar::AttachSubBand(Tool& tool) {
    if (!tool.Action() || tool.Kind() != ToolKind::Button) return;
    // No key, an unknown key or a band without a menu all end in a null menu, which detaches
    // whatever the action had before.
    Band* sub = tool.SubBand().isEmpty() ? nullptr : FindBand(tool.SubBand());
    QMenu* menu = sub ? sub->Menu() : nullptr;
    if (tool.Action()->menu() != menu) tool.Action()->setMenu(menu);
}

void ActiveBar::AttachSubBandsTo(const QString& bandKey) {
    for (const auto& band : bands_)
        for (const auto& tool : band->tools_)
            if (tool->SubBand() == bandKey) AttachSubBand(*tool);
}

void ActiveBar::UpdateMenuBars() {
    // The last visible menu bar takes the place of those before it (a child window's menu replaces the
    // frame's while it is open).
    Band* shown = nullptr;
    // There is no early exit, so the last match wins: with A visible, B hidden and C visible, C is
    // shown. With none visible, shown stays null and the loop below hides them all.
    for (const auto& band : bands_)
        if (band->Kind() == BandKind::MenuBar && band->Visible()) shown = band.get();
    for (const auto& band : bands_)
        if (band->Kind() == BandKind::MenuBar && band->Widget())
            band->Widget()->setVisible(band.get() == shown);
}

} // namespace bars
