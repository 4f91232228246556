/*
 * Holds a tool's texts, icon and states and carries them to the objects that show it. Most setters
 * store the value and call Sync, which writes all of them again; while the tool has no action or
 * widget, only the value is kept. A new kind needs other objects, so SetKind has the band rebuild
 * them, while SetSubBand goes through the bar and SetCustom changes the host's layout directly.
 */
#include "platform/bars/Tool.h"

#include "platform/bars/ActiveBar.h"
#include "platform/bars/Band.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QSignalBlocker>
#include <QWidget>

namespace bars {

QString ToolKindName(ToolKind kind) {
    switch (kind) {
    case ToolKind::Button:
        return QStringLiteral("button");
    case ToolKind::Separator:
        return QStringLiteral("separator");
    case ToolKind::Label:
        return QStringLiteral("label");
    case ToolKind::Host:
        return QStringLiteral("host");
    }
    return {};
}

Tool::Tool(Band* band, int id, const QString& name, ToolKind kind)
    : band_(band), id_(id), name_(name), kind_(kind) {}

Tool::~Tool() {
    if (custom_) {
        custom_->hide();
        custom_->setParent(band_->Bar()->Window());
    }
    if (action_) {
        action_->disconnect();
        delete action_.data();
    }
    // In a menu or toolbar the widget has gone with its widget action above; the QPointer is then
    // null and this does nothing.
    delete widget_.data();
}

void Tool::SetCaption(const QString& caption) {
    caption_ = caption;
    Sync();
}

void Tool::SetTipText(const QString& tip) {
    tip_ = tip;
    Sync();
}

void Tool::SetDescription(const QString& description) {
    description_ = description;
    Sync();
}

void Tool::SetSubBand(const QString& bandKey) {
    subBand_ = bandKey;
    band_->Bar()->AttachSubBand(*this);
}

void Tool::SetShortcut(const QKeySequence& shortcut) {
    shortcut_ = shortcut;
    Sync();
}

void Tool::SetIcon(const QIcon& icon) {
    icon_ = icon;
    Sync();
}

void Tool::SetVisible(bool visible) {
    visible_ = visible;
    Sync();
}

void Tool::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Sync();
}

void Tool::SetChecked(bool checked) {
    checked_ = checked;
    Sync();
}

void Tool::SetKind(ToolKind kind) {
    if (kind == kind_) return;
    // Stored before Replace, because both Unplace and Place act on the new kind.
    kind_ = kind;
    band_->Replace(*this);
}

void Tool::SetCustom(QWidget* widget) {
    if (widget == custom_) return;
    if (custom_) {
        custom_->hide();
        custom_->setParent(band_->Bar()->Window());
    }
    // A tool that is not a Host only remembers the widget; it appears if the kind later becomes
    // Host.
    custom_ = widget;
    if (custom_ && kind_ == ToolKind::Host && widget_ && widget_->layout()) {
        widget_->layout()->addWidget(custom_);
        custom_->show();
    }
}

void Tool::Sync() {
    if (action_) {
        const QSignalBlocker block(action_.data());
        action_->setText(caption_);
        action_->setToolTip(tip_); // empty: Qt shows the caption
        action_->setStatusTip(description_);
        action_->setShortcut(shortcut_);
        action_->setIcon(icon_);
        action_->setVisible(visible_);
        action_->setEnabled(enabled_);
        // Only a ticked tool shows a tick; a click must not toggle it (ToolTriggered puts it back).
        action_->setCheckable(checked_);
        action_->setChecked(checked_);
    }
    if (widget_) {
        if (auto* label = qobject_cast<QLabel*>(widget_.data())) label->setText(caption_);
        // A status button takes its tip from its action, caption included when the tip is empty;
        // writing tip_ here would override that.
        if (kind_ != ToolKind::Button) widget_->setToolTip(tip_);
        widget_->setEnabled(enabled_);
        // Elsewhere the widget belongs to a widget action and follows that action's visibility.
        if (band_->Kind() == BandKind::Status) widget_->setVisible(visible_);
    }
}

} // namespace bars
