#pragma once
// The menu and toolbar control of a main window: bands (menu bars, toolbars, submenus, the status band) that
// hold tools keyed by name. Every click on a command tool arrives as one ToolClick signal carrying the tool's
// key; a tool that opens a submenu only opens it, by click, hover or key, and runs nothing. The layout can be
// written to a file and read back (a JSON text of our own).
//
//   bars::ActiveBar bar(&window);
//   bars::Band* menu = bar.AddBand("mnuMain", "Main Menu", bars::BandKind::MenuBar);
//   bars::Tool* file = menu->AddTool(bar.NextToolID(), "miFile");
//   file->SetCaption("&File");
//   file->SetSubBand("mainFile"); // a submenu band, added before or after
//   QObject::connect(&bar, &bars::ActiveBar::ToolClick, [](const QString& key) { ... });

#include "platform/bars/Band.h"

#include <QList>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

namespace bars {

class ActiveBar : public QObject {
    Q_OBJECT
public:
    // Shows its bands in the window (menu bars as the window's menu widget, toolbars at the top, the status
    // band as the window's status bar). The window must outlive nothing: either may go first.
    explicit ActiveBar(QMainWindow* window);
    ~ActiveBar() override;

    QMainWindow* Window() const { return window_; }

    // A new band at the end; null when the key is empty or already used, or for a second status band.
    Band* AddBand(const QString& key, const QString& caption, BandKind kind);
    int BandCount() const { return static_cast<int>(bands_.size()); }
    Band* Bands(int index) const;
    Band* FindBand(const QString& key) const;
    // The tool of a band by keys; null when either is missing.
    Tool* FindTool(const QString& bandKey, const QString& toolKey) const;

    // Every tool's id over all bands, and the highest plus one (1 when there are none).
    QList<int> ToolIds() const;
    int NextToolID() const;
    bool IdInUse(int id) const;

    // Brings the screen up to date after tools were inserted or removed (submenus re-attached, the menu bar
    // chosen). Changes of state show at once without it.
    void RecalcLayout();

    // Writes the bands' arrangement (visibility, docking) to a file.
    bool SaveLayout(const QString& path) const;
    // Writes everything: the arrangement and every band's tools with their captions and states.
    bool Save(const QString& path) const;
    // Reads a file written by either: applies the arrangement, and, where the file holds tools, makes each
    // band's tools those of the file (pictures and hosted widgets stay with their keys). Bands the file does
    // not name keep theirs. False, and nothing changed, when the file is missing or not such a file.
    bool Load(const QString& path);

    // One line per band ("<key> <kind> visible|hidden <count> \"<caption>\""), each followed by one
    // indented line per tool.
    QString Dump() const;

signals:
    void ToolClick(const QString& key);

private:
    friend class Band;
    friend class Tool;
    void ToolTriggered(Tool& tool);
    void AttachSubBand(Tool& tool);
    void AttachSubBandsTo(const QString& bandKey);
    void UpdateMenuBars();
    QByteArray Serialise(bool withTools) const;

    QPointer<QMainWindow> window_;
    QPointer<QWidget> menuHost_;
    std::vector<std::unique_ptr<Band>> bands_;
};

} // namespace bars
