#pragma once
// A band: a menu bar, a toolbar, a submenu or the status band, holding an ordered list of tools.

#include "platform/bars/Tool.h"

#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class QMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;

namespace bars {

class ActiveBar;

enum class BandKind { MenuBar, Toolbar, Submenu, Status };

class Band {
public:
    ~Band();
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    // The band's name, compared exactly.
    const QString& Key() const { return key_; }
    const QString& Caption() const { return caption_; }
    BandKind Kind() const { return kind_; }
    ActiveBar* Bar() const { return bar_; }

    // A hidden menu bar or toolbar is not shown; of several visible menu bars the last one added is shown.
    // A submenu shows only when a tool that opens it is clicked, whatever this says.
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

    int Count() const { return static_cast<int>(tools_.size()); }
    // The tool at a position (0 first), or null.
    Tool* Tools(int index) const;
    // The first tool with exactly this key, or null.
    Tool* FindTool(const QString& key) const;
    // Position of the first tool with exactly this key, or -1.
    int IndexOf(const QString& key) const;
    // A new tool at the position (clamped to 0..Count()); null when the key is empty or the id is already
    // used by a tool of any band. New ids: ActiveBar::NextToolID().
    Tool* InsertTool(int index, int id, const QString& key, ToolKind kind = ToolKind::Button);
    Tool* AddTool(int id, const QString& key, ToolKind kind = ToolKind::Button);
    // False when there is no tool at the position.
    bool RemoveTool(int index);

    // The widget that shows the band: a QMenuBar, QToolBar, QMenu or QStatusBar.
    QWidget* Widget() const { return widget_; }
    QMenu* Menu() const;
    QToolBar* ToolBar() const;

private:
    friend class ActiveBar;
    friend class Tool;
    Band(ActiveBar* bar, const QString& key, const QString& caption, BandKind kind, QWidget* widget);
    void Place(Tool& tool, int index);
    void Unplace(Tool& tool);
    void Replace(Tool& tool); // after a change of kind
    int PositionOf(const Tool& tool) const;

    ActiveBar* bar_;
    QString key_;
    QString caption_;
    BandKind kind_;
    bool visible_ = true;
    QPointer<QWidget> widget_;
    std::vector<std::unique_ptr<Tool>> tools_;
};

QString BandKindName(BandKind kind); // "menubar", "toolbar", "submenu", "status"

} // namespace bars
