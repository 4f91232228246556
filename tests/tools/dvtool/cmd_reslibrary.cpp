// The resource library editor without its window: lists shown, rows chosen, Add and Delete pressed.

#include "DvTool.h"

#include "core/mdlGlobal.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"
#include "resources/ResLibrary.h"

#include <QFileInfo>

namespace {

// Questions go to stderr; Yes/No ones are answered as the last "yes" or "no" step said (No before any).
class StepPrompter : public ui::Prompter {
public:
    explicit StepPrompter(QTextStream& err) : err_(err), previous_(ui::SetPrompter(this)) {}
    ~StepPrompter() override { ui::SetPrompter(previous_); }
    StepPrompter(const StepPrompter&) = delete;
    StepPrompter& operator=(const StepPrompter&) = delete;

    bool yes = false;

    int MsgBox(const QString& prompt, int buttons, const QString&) override {
        err_ << prompt << "\n";
        err_.flush();
        if (yes && (buttons & 7) == ui::vbYesNo) return ui::vbYes;
        return ui::SafeAnswer(buttons);
    }
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> FileDialog(const ui::FileRequest&) override { return {}; }
    std::optional<ui::FontChoice> FontDialog(const ui::FontChoice&, const QString&) override { return {}; }

private:
    QTextStream& err_;
    ui::Prompter* previous_;
};

void Show(ResLibrary& lib, int list, QTextStream& out) {
    const jet::RecordsetPtr& rs = lib.List(list);
    if (!rs || !rs->IsOpen() || rs->RecordCount() == 0) return;
    const auto keep = rs->GetBookmark();
    const bool items = list == 3 || list == 7;
    const QList<ResLibraryColumn> columns = list == 3 ? ResourceListColumns() : CompositeListColumns();
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        if (!items) {
            out << rs->Value(0).toString() << "\n";
            continue;
        }
        QStringList cells;
        for (const ResLibraryColumn& c : columns)
            cells << vb::Format(rs->Value(c.field), c.format);
        out << cells.join('\t') << "\n";
    }
    if (keep >= 0) rs->SetBookmark(keep);
}

bool Select(ResLibrary& lib, int list, const QString& text) {
    const jet::RecordsetPtr& rs = lib.List(list);
    if (!rs || !rs->IsOpen() || rs->RecordCount() == 0) return false;
    // The first column as shown: the category, or an item's description.
    const QString first = list == 3 || list == 7 ? QStringLiteral("Description") : rs->FieldName(0);
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        if (rs->Value(first).toString() == text) {
            lib.RowChanged(list);
            return true;
        }
    }
    return false;
}

} // namespace

DV_COMMAND(reslib, "reslib FILE [STEP]...",
           "opens the resource library FILE as the editor's set-up does (backup under $DV_DATA_FOLDER, else "
           "FILE's folder) and runs the steps: show LIST, select LIST TEXT, add LIST, delete LIST, yes, no "
           "(the answer to the questions that follow; No before any). Lists 0-7 as the Add buttons number "
           "them. Messages go to stderr; prints \"closed\" when the set-up closed the window") {
    if (args.isEmpty()) {
        err << "usage: dvtool reslib FILE [STEP]...\n";
        return 2;
    }
    const QFileInfo file(args[0]);
    if (DataFolder.isEmpty()) {
        const QString env = qEnvironmentVariable("DV_DATA_FOLDER");
        DataFolder = (env.isEmpty() ? file.absolutePath() : env);
        if (!DataFolder.endsWith('/')) DataFolder += '/';
    }
    StepPrompter prompter(err);
    ResLibrary lib;
    bool closed = false;
    lib.CloseWindow = [&closed] { closed = true; };
    lib.strLibName = file.absoluteFilePath();
    lib.SetupResLibrary();
    if (closed) {
        out << "closed\n";
        return 0;
    }
    for (int i = 1; i < args.size(); ++i) {
        const QString step = args[i];
        if (step == "yes" || step == "no") {
            prompter.yes = step == "yes";
            continue;
        }
        bool ok = false;
        const int list = args.value(i + 1).toInt(&ok);
        if (!ok || list < 0 || list >= ResLibrary::kLists) {
            err << "usage: a list number 0-7 after " << step << "\n";
            return 2;
        }
        ++i;
        if (step == "show") {
            Show(lib, list, out);
        } else if (step == "add") {
            lib.AddCat(list);
        } else if (step == "delete") {
            lib.DeleteCat(list);
        } else if (step == "select" && i + 1 < args.size()) {
            if (!Select(lib, list, args[++i])) {
                err << "no row " << args[i] << " in list " << list << "\n";
                return 1;
            }
        } else {
            err << "unknown step " << step << "\n";
            return 2;
        }
    }
    lib.Close();
    return 0;
}
