/*
 * Keeps a band's ordered list of tools and the Qt widget that shows it in step. InsertTool puts a
 * tool into the list and Place builds its action or widget; Unplace takes those down before the
 * tool leaves the list, and Replace runs both on a tool that stays in its place. In a status band
 * tools stand as widgets, elsewhere as actions. The band's widget may be gone before the band;
 * tools are then still listed, with nothing built for them.
 */
#include "platform/bars/Band.h"

#include "platform/bars/ActiveBar.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <algorithm>

namespace bars {

QString BandKindName(BandKind kind) {
    switch (kind) {
    case BandKind::MenuBar:
        return QStringLiteral("menubar");
    case BandKind::Toolbar:
        return QStringLiteral("toolbar");
    case BandKind::Submenu:
        return QStringLiteral("submenu");
    case BandKind::Status:
        return QStringLiteral("status");
    }
    return {};
}

Band::Band(ActiveBar* bar, const QString& key, const QString& caption, BandKind kind, QWidget* widget)
    : bar_(bar), key_(key), caption_(caption), kind_(kind), widget_(widget) {}

Band::~Band() {
    // The tools go first: their destructors still use the band, and each hosted widget has to move
    // back to the window before the band's widget, which contains it, is deleted.
    tools_.clear();
    // The window's status bar stays the window's; the band's own widgets go with it.
    if (kind_ != BandKind::Status) delete widget_.data();
}

void Band::SetVisible(bool visible) {
    visible_ = visible;
    switch (kind_) {
    case BandKind::MenuBar:
        bar_->UpdateMenuBars();
        break;
    case BandKind::Toolbar:
    case BandKind::Status:
        if (widget_) widget_->setVisible(visible);
        break;
    case BandKind::Submenu:
        break;
    }
}

Tool* Band::Tools(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return tools_[static_cast<size_t>(index)].get();
}

Tool* Band::FindTool(const QString& key) const {
    return Tools(IndexOf(key));
}

int Band::IndexOf(const QString& key) const {
    for (int i = 0; i < Count(); ++i)
        if (tools_[static_cast<size_t>(i)]->Name() == key) return i;
    return -1;
}

Tool* Band::InsertTool(int index, int id, const QString& key, ToolKind kind) {
    if (key.isEmpty() || bar_->IdInUse(id)) return nullptr;
    index = std::clamp(index, 0, Count());
    // The list takes ownership at the next line. The tool has to be in the list before Place runs,
    // because Place looks for the tools that follow it there.
    auto* tool = new Tool(this, id, key, kind);
    tools_.insert(tools_.begin() + index, std::unique_ptr<Tool>(tool));
    Place(*tool, index);
    return tool;
}

Tool* Band::AddTool(int id, const QString& key, ToolKind kind) {
    return InsertTool(Count(), id, key, kind);
}

bool Band::RemoveTool(int index) {
    Tool* tool = Tools(index);
    if (!tool) return false;
    // The tool may be going from inside its own click: its action is deleted once the click is over.
    Unplace(*tool);
    // Destroys the tool, so pointers to it end here. Unplace has cleared its action and widget,
    // which leaves the destructor nothing to delete at once.
    tools_.erase(tools_.begin() + index);
    return true;
}

QMenu* Band::Menu() const {
    return qobject_cast<QMenu*>(widget_.data());
}

QToolBar* Band::ToolBar() const {
    return qobject_cast<QToolBar*>(widget_.data());
}

// Compares addresses, not keys, since a key may occur more than once in a band.
int Band::PositionOf(const Tool& tool) const {
    for (int i = 0; i < Count(); ++i)
        if (tools_[static_cast<size_t>(i)].get() == &tool) return i;
    return -1;
}

namespace {

QWidget* MakeHost() {
    auto* host = new QWidget;
    auto* layout = new QHBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    return host;
}

} // namespace

void Band::Place(Tool& tool, int index) {
    if (!widget_) return;
    QAction* action = nullptr;
    if (tool.kind_ == ToolKind::Button) {
        action = new QAction(widget_);
        Tool* t = &tool;
        // The handler holds a bare pointer to the tool; Unplace and the tool's destructor
        // disconnect the action, so no click arrives after the tool is gone.
        QObject::connect(action, &QAction::triggered, bar_, [this, t] { bar_->ToolTriggered(*t); });
    }
    if (kind_ == BandKind::Status) {
        QWidget* w = nullptr;
        switch (tool.kind_) {
        case ToolKind::Button: {
            auto* button = new QToolButton;
            button->setDefaultAction(action);
            button->setAutoRaise(true);
            w = button;
            break;
        }
        case ToolKind::Separator: {
            auto* line = new QFrame;
            line->setFrameShape(QFrame::VLine);
            line->setFrameShadow(QFrame::Sunken);
            w = line;
            break;
        }
        case ToolKind::Label:
            w = new QLabel;
            break;
        case ToolKind::Host:
            w = MakeHost();
            break;
        }
        tool.action_ = action;
        tool.widget_ = w;
        // A label gets stretch 1 and so takes up the spare width; other kinds keep their own size.
        static_cast<QStatusBar*>(widget_.data())
            ->insertWidget(index, w, tool.kind_ == ToolKind::Label ? 1 : 0);
    } else {
        switch (tool.kind_) {
        case ToolKind::Button:
            break;
        case ToolKind::Separator:
            action = new QAction(widget_);
            action->setSeparator(true);
            break;
        case ToolKind::Label:
        case ToolKind::Host: {
            auto* wa = new QWidgetAction(widget_);
            QWidget* w = tool.kind_ == ToolKind::Label ? new QLabel : MakeHost();
            wa->setDefaultWidget(w);
            tool.widget_ = w;
            action = wa;
            break;
        }
        }
        tool.action_ = action;
        // Looks for the next tool that has an action and inserts in front of it. With a tool added
        // at 0 before two others, the search starts at 1 and finds the former first one; with none
        // after it, `before` stays null and Qt appends.
        QAction* before = nullptr;
        for (int i = index + 1; i < Count() && !before; ++i)
            before = tools_[static_cast<size_t>(i)]->action_;
        widget_->insertAction(before, action);
        bar_->AttachSubBand(tool);
    }
    if (tool.kind_ == ToolKind::Host && tool.custom_ && tool.widget_) {
        tool.widget_->layout()->addWidget(tool.custom_);
        tool.custom_->show();
    }
    tool.Sync();
}

void Band::Unplace(Tool& tool) {
    if (tool.custom_) {
        tool.custom_->hide();
        tool.custom_->setParent(bar_->Window());
        // SetKind stores the new kind before Replace, so this tests the kind to come: a tool
        // turning into a Host keeps its widget for Place to show, one turning into something else
        // lets it go.
        if (tool.kind_ != ToolKind::Host) tool.custom_ = nullptr;
    }
    if (tool.action_) {
        // deleteLater leaves the action alive for a while, so it is cut off from its handler and
        // taken off the widget right away.
        tool.action_->disconnect();
        if (widget_) widget_->removeAction(tool.action_);
        tool.action_->deleteLater();
        tool.action_ = nullptr;
    }
    // A label or host in a menu or toolbar belongs to its widget action, which takes it along.
    if (tool.widget_ && kind_ == BandKind::Status) {
        if (widget_) static_cast<QStatusBar*>(widget_.data())->removeWidget(tool.widget_);
        tool.widget_->hide();
        tool.widget_->deleteLater();
    }
    tool.widget_ = nullptr;
}

void Band::Replace(Tool& tool) {
    const int index = PositionOf(tool);
    Unplace(tool);
    Place(tool, index);
}

} // namespace bars
