// The layout file (.tb2): a JSON text of our own.
//   { "format": "dunvary-bars", "version": 1, "window": "<base64 of the window's dock state>",
//     "bands": [ { "key": "barMain", "visible": true,
//                  "tools": [ { "id": 1, "key": "tOpenBill", "kind": "button", "caption": "Bills", "tip": "",
//                               "description": "", "subBand": "", "shortcut": "", "visible": true,
//                               "enabled": true, "checked": false } ] } ] }
// "tools" is written by the full save only.

#include "platform/bars/ActiveBar.h"
#include "platform/os/WriteTarget.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <optional>

namespace bars {

namespace {

const QString kFormat = QStringLiteral("dunvary-bars");
constexpr int kVersion = 1;

// Finds the kind by comparing the text with what ToolKindName writes, so saving and loading share
// one spelling. An unknown or missing text gives no value, which makes ParseTool refuse the tool.
// A new kind has to join this list too, or files saved with it will not load.
std::optional<ToolKind> KindFromName(const QString& name) {
    for (ToolKind k : {ToolKind::Button, ToolKind::Separator, ToolKind::Label, ToolKind::Host})
        if (ToolKindName(k) == name) return k;
    return std::nullopt;
}

struct ToolState {
    int id = 0;
    QString key;
    ToolKind kind = ToolKind::Button;
    QString caption, tip, description, subBand, shortcut;
    bool visible = true, enabled = true, checked = false;
};

struct BandState {
    QString key;
    bool visible = true;
    // Tells a band without a tool list, whose live tools Load leaves alone, from one with an empty
    // list, whose tools Load removes.
    bool hasTools = false;
    QList<ToolState> tools;
};

bool ParseTool(const QJsonValue& value, ToolState& out) {
    if (!value.isObject()) return false;
    const QJsonObject o = value.toObject();
    const auto kind = KindFromName(o.value("kind").toString());
    // Kind, a numeric id and a key are required; the other fields fall back to empty texts,
    // visible, enabled and unticked.
    if (!kind || !o.value("id").isDouble() || o.value("key").toString().isEmpty()) return false;
    out.id = o.value("id").toInt();
    out.key = o.value("key").toString();
    out.kind = *kind;
    out.caption = o.value("caption").toString();
    out.tip = o.value("tip").toString();
    out.description = o.value("description").toString();
    out.subBand = o.value("subBand").toString();
    out.shortcut = o.value("shortcut").toString();
    out.visible = o.value("visible").toBool(true);
    out.enabled = o.value("enabled").toBool(true);
    out.checked = o.value("checked").toBool(false);
    return true;
}

bool ParseBand(const QJsonValue& value, BandState& out) {
    if (!value.isObject()) return false;
    const QJsonObject o = value.toObject();
    out.key = o.value("key").toString();
    if (out.key.isEmpty()) return false;
    out.visible = o.value("visible").toBool(true);
    out.hasTools = o.contains("tools");
    if (!out.hasTools) return true;
    if (!o.value("tools").isArray()) return false;
    for (const QJsonValue& t : o.value("tools").toArray()) {
        ToolState tool;
        if (!ParseTool(t, tool)) return false;
        out.tools.append(tool);
    }
    return true;
}

} // namespace

QByteArray ActiveBar::Serialise(bool withTools) const {
    QJsonObject root;
    root["format"] = kFormat;
    root["version"] = kVersion;
    // saveState gives raw bytes; base64 turns them into plain ASCII that a JSON string can carry,
    // and Load undoes both steps in reverse.
    if (window_) root["window"] = QString::fromLatin1(window_->saveState().toBase64());
    QJsonArray bands;
    for (const auto& band : bands_) {
        QJsonObject b;
        b["key"] = band->Key();
        b["caption"] = band->Caption();
        b["kind"] = BandKindName(band->Kind());
        b["visible"] = band->Visible();
        if (withTools) {
            QJsonArray tools;
            for (int i = 0; i < band->Count(); ++i) {
                const Tool* tool = band->Tools(i);
                QJsonObject t;
                t["id"] = tool->ID();
                t["key"] = tool->Name();
                t["kind"] = ToolKindName(tool->Kind());
                t["caption"] = tool->Caption();
                t["tip"] = tool->TipText();
                t["description"] = tool->Description();
                t["subBand"] = tool->SubBand();
                // The portable form does not depend on the user's language, so the file can be
                // read under another one; Load has to parse with the same format.
                t["shortcut"] = tool->Shortcut().toString(QKeySequence::PortableText);
                t["visible"] = tool->Visible();
                t["enabled"] = tool->Enabled();
                t["checked"] = tool->Checked();
                tools.append(t);
            }
            b["tools"] = tools;
        }
        bands.append(b);
    }
    root["bands"] = bands;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

namespace {

bool WriteFile(const QString& path, const QByteArray& data) {
    // A missing folder is a failure: the file is written only where the folder already exists.
    return os::WriteWholeFile(path, data);
}

} // namespace

bool ActiveBar::SaveLayout(const QString& path) const {
    return WriteFile(path, Serialise(false));
}

bool ActiveBar::Save(const QString& path) const {
    return WriteFile(path, Serialise(true));
}

// Collects the file's bands as BandState records and applies them only once all have parsed, so a
// false result leaves the bars as they were. Live bands the file does not name keep their state,
// and entries for unknown bands are skipped.
bool ActiveBar::Load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    const QJsonObject root = doc.object();
    if (!doc.isObject() || root.value("format").toString() != kFormat ||
        root.value("version").toInt() != kVersion || !root.value("bands").isArray())
        return false;
    // Read the whole file before changing anything.
    QList<BandState> states;
    for (const QJsonValue& value : root.value("bands").toArray()) {
        BandState state;
        if (!ParseBand(value, state)) return false;
        states.append(state);
    }

    for (const BandState& state : states) {
        Band* band = FindBand(state.key);
        if (!band) continue;
        band->SetVisible(state.visible);
        if (!state.hasTools) continue;
        // Icons and hosted widgets are not in the file, so they are carried over from the old
        // tools by key. Where a key stands twice in the band, the first tool's icon and the first
        // hosted widget are kept.
        QHash<QString, QIcon> icons;
        QHash<QString, QWidget*> hosted;
        for (int i = 0; i < band->Count(); ++i) {
            Tool* tool = band->Tools(i);
            if (!icons.contains(tool->Name())) icons.insert(tool->Name(), tool->Icon());
            if (tool->Custom() && !hosted.contains(tool->Name())) hosted.insert(tool->Name(), tool->Custom());
        }
        // Removing a tool hides its hosted widget and hands it to the window, so the pointers in
        // `hosted` outlive the tools.
        while (band->Count() > 0)
            band->RemoveTool(band->Count() - 1);
        for (const ToolState& t : state.tools) {
            // AddTool returns null for an id in use, so a taken one is swapped for a new number:
            // if two entries both say 5, the second gets a fresh id. An empty key, its other
            // reason for null, was already refused by ParseTool.
            const int id = IdInUse(t.id) ? NextToolID() : t.id;
            Tool* tool = band->AddTool(id, t.key, t.kind);
            tool->SetCaption(t.caption);
            tool->SetTipText(t.tip);
            tool->SetDescription(t.description);
            tool->SetShortcut(QKeySequence(t.shortcut, QKeySequence::PortableText));
            tool->SetVisible(t.visible);
            tool->SetEnabled(t.enabled);
            tool->SetChecked(t.checked);
            tool->SetIcon(icons.value(t.key));
            tool->SetSubBand(t.subBand);
            // A widget can have only one parent, so take gives it out once: a second Host with the
            // same key gets null.
            if (t.kind == ToolKind::Host) tool->SetCustom(hosted.take(t.key));
        }
    }
    // Applied after the bands, so the dock state has the last word on where toolbars stand. A
    // state that Qt refuses does not change the result of Load.
    if (window_ && root.contains("window"))
        window_->restoreState(QByteArray::fromBase64(root.value("window").toString().toLatin1()));
    RecalcLayout();
    return true;
}

} // namespace bars
