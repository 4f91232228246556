#pragma once
// One band's copy of a tool: the same key may stand in several bands, and each copy keeps its own caption and
// states. Setters take effect on screen at once.

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace bars {

class Band;

enum class ToolKind { Button, Separator, Label, Host };

class Tool {
public:
    ~Tool();
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;

    int ID() const { return id_; }
    // The key, compared exactly (letter case counts).
    const QString& Name() const { return name_; }
    Band* Parent() const { return band_; }

    // With "&" before the access letter.
    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    // Shown over toolbar buttons; empty shows the caption.
    const QString& TipText() const { return tip_; }
    void SetTipText(const QString& tip);
    const QString& Description() const { return description_; }
    void SetDescription(const QString& description);
    // Key of the submenu band this tool opens; empty for none.
    const QString& SubBand() const { return subBand_; }
    void SetSubBand(const QString& bandKey);
    const QKeySequence& Shortcut() const { return shortcut_; }
    void SetShortcut(const QKeySequence& shortcut);
    const QIcon& Icon() const { return icon_; }
    void SetIcon(const QIcon& icon);

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // The tick; a click never changes it (the click handler decides).
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);

    ToolKind Kind() const { return kind_; }
    void SetKind(ToolKind kind);
    // A Host tool shows this widget; the caller keeps owning it (it is handed back when the tool goes).
    QWidget* Custom() const { return custom_; }
    void SetCustom(QWidget* widget);

    // What stands for this copy on screen: the action in the band's menu or toolbar (a Button's action also
    // in a status band), and the widget of a label, host or status-band tool. Either may be null.
    QAction* Action() const { return action_; }
    QWidget* Widget() const { return widget_; }

private:
    friend class Band;
    Tool(Band* band, int id, const QString& name, ToolKind kind);
    void Sync();

    Band* band_;
    int id_;
    QString name_;
    QString caption_;
    QString tip_;
    QString description_;
    QString subBand_;
    QKeySequence shortcut_;
    QIcon icon_;
    bool visible_ = true;
    bool enabled_ = true;
    bool checked_ = false;
    ToolKind kind_;
    QPointer<QWidget> custom_;
    QPointer<QAction> action_;
    QPointer<QWidget> widget_;
};

QString ToolKindName(ToolKind kind); // "button", "separator", "label", "host"

} // namespace bars
