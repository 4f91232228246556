// The description library window without the window: a library opened as the window opens it, its levels
// walked, codes made, rows deleted, rates cleared, tables upgraded and bill items dropped on it.
#include "CommandHelpers.h"
#include "DvTool.h"
#include "DvToolSupport.h"

#include "bill/BillOpen.h"
#include "core/mdlGlobal.h"
#include "library/DescLibrary.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Ui.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Questions get the run's answer and print as "asked TEXT -> Yes"; messages print as "message TEXT".
class LibraryPrompter : public ui::Prompter {
public:
    // The constructor installs this object as the current prompter and keeps the one it displaced,
    // and the destructor puts that one back. Two of these must therefore end in the reverse order
    // of their creation. Copies are forbidden because a copy's destructor would restore the old
    // prompter a second time, while the first object is still meant to answer.
    LibraryPrompter(QTextStream& out, bool yes) : out_(out), yes_(yes), previous_(ui::SetPrompter(this)) {}
    ~LibraryPrompter() override { ui::SetPrompter(previous_); }
    LibraryPrompter(const LibraryPrompter&) = delete;
    LibraryPrompter& operator=(const LibraryPrompter&) = delete;

    int MsgBox(const QString& prompt, int buttons, const QString&) override {
        // The low three bits carry the button set, so the mask drops the icon and default-button
        // flags added to it. With VB's values a Yes/No question with a question icon is 4 + 32 =
        // 36, and 36 & 7 gives 4 again. Other sets, OK/Cancel among them, are printed as messages
        // and answered OK.
        const int kind = buttons & 7;
        if (kind == ui::vbYesNo || kind == ui::vbYesNoCancel) {
            out_ << "asked " << prompt << " -> " << (yes_ ? "Yes" : "No") << "\n";
            return yes_ ? ui::vbYes : ui::vbNo;
        }
        out_ << "message " << prompt << "\n";
        return ui::vbOK;
    }
    // The three dialogs return an empty optional, so code that asks for a text, a file or a font
    // gets no value here, and nothing is printed about it.
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> FileDialog(const ui::FileRequest&) override { return {}; }
    std::optional<ui::FontChoice> FontDialog(const ui::FontChoice&, const QString&) override { return {}; }

private:
    QTextStream& out_;
    bool yes_;
    ui::Prompter* previous_;
};

// Shows nothing; a rate build-up that could be set up is said.
class PrintingLibraryView : public LibraryView {
public:
    explicit PrintingLibraryView(QTextStream& out) : out_(out) {}
    // The base class decides whether the build-up can be set up. A refusal is handed back
    // unchanged and without output, so the line in the output stands for a success only.
    bool BuildRate(const BuildRateItem& item) override {
        if (!LibraryView::BuildRate(item)) return false;
        out_ << "rate build-up of item " << item.lngBillId << "\n";
        return true;
    }

private:
    QTextStream& out_;
};

using cmdhelp::Text;

// On success the matching row is left current in the recordset passed in, and callers rely on
// that: the calls that follow take no code. A null, closed or empty recordset gives false before
// any move, but a code that is not found has already moved the position.
bool FindCode(const jet::RecordsetPtr& rs, const QString& code) {
    if (!rs || !rs->IsOpen() || rs->RecordCount() == 0) return false;
    rs->MoveFirst();
    return rs->FindValue(QStringLiteral("Primary Code"), code) && !rs->Eof();
}

void ShowLevelCodes(const DescLibrary& lib, QTextStream& out) {
    QStringList codes;
    if (lib.cData && lib.cData->IsOpen()) {
        // The loop walks a clone so that the list's own current row stays where the last step left
        // it.
        const jet::RecordsetPtr rows = lib.cData->Clone();
        for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext())
            codes << Text(rows->Value(QStringLiteral("Primary Code")));
    }
    // The line is printed even when no list is open; it then holds the level with no codes after
    // it.
    out << "level " << lib.CurrentLevel << ": " << codes.join(' ') << "\n";
}

int DropFromBill(DescLibrary& lib, const QString& spec, QTextStream& err) {
    // PROJECT:CODE, the project's path possibly holding ":" itself.
    const int colon = spec.lastIndexOf(QLatin1Char(':'));
    // The split is at the last colon: "C:/jobs/a.dvp:1.2" has it at index 13, giving the project
    // "C:/jobs/a.dvp" and the code "1.2". A code that itself holds a colon can't be given this
    // way.
    const QString project = QFileInfo(spec.left(colon)).absoluteFilePath();
    const QString code = spec.mid(colon + 1);
    HeadlessBillOpen bill;
    // The colon is tested first, so a spec without a project part opens nothing. With no colon at
    // all, left(-1) returns the whole text, which is why the message can still name what was
    // typed.
    if (colon <= 0 || bill.Connect(project, false) != 0) {
        err << "cannot open the project " << project << "\n";
        return 1;
    }
    int rc = 0;
    if (FindCode(bill.cData(), code)) {
        // DropFrom gets the recordset rather than a code, so the item to drop is the row FindCode
        // has just made current. The project must stay open until the drop is done.
        lib.DropFrom(QStringLiteral("grdBill"), bill.cData());
    } else {
        err << "no item " << code << " in the project\n";
        rc = 1;
    }
    bill.Close();
    return rc;
}

// Returns 0 to go on, 1 when a step can't be carried out and 2 for a step that isn't known; the
// caller stops at the first value other than 0.
int RunStep(DescLibrary& lib, const QString& step, QTextStream& out, QTextStream& err) {
    const QString kind = step.section(QLatin1Char(':'), 0, 0);
    // Takes everything after the first colon, later colons included: "frombill:C:/a.dvp:1" gives
    // the kind "frombill" and the argument "C:/a.dvp:1".
    const QString arg = step.section(QLatin1Char(':'), 1);
    const struct {
        const char* step;
        const char* tool;
    } tools[] = {{"top", "tTop"},
                 {"up", "tUpLevel"},
                 {"viewall", "tViewAll"},
                 {"clearrates", "tClearRates"},
                 {"upgrade", "tUpgrade"}};
    // The whole step is compared, not its kind, so "top:x" matches nothing here and ends as an
    // unknown step.
    for (const auto& t : tools)
        if (step == QLatin1String(t.step)) {
            lib.RunTool(QString::fromLatin1(t.tool), {});
            return 0;
        }
    if (step == QLatin1String("show")) {
        ShowLevelCodes(lib, out);
    } else if (step == QLatin1String("coding")) {
        out << "coding " << CodingMode << "\n";
    } else if (step == QLatin1String("new")) {
        QString code;
        const int rc = lib.NewItem(&code);
        // A code already in use is a result to show, not a failure: the code is printed with
        // "refused" and the run goes on. Other nonzero results end it.
        if (rc != 0 && rc != DescLibrary::kCodeInUse) {
            err << rc << " " << LastErrorText << "\n";
            return 1;
        }
        out << "new " << code << (rc == 0 ? "" : " refused") << "\n";
    } else if (kind == QLatin1String("frombill") && !arg.isEmpty()) {
        return DropFromBill(lib, arg, err);
    } else if (kind == QLatin1String("delete") && !arg.isEmpty()) {
        // All codes are looked up before anything is deleted, so one missing code leaves the list
        // untouched. Bookmarks are collected because each lookup moves the current row away from
        // the one before.
        QList<jet::Recordset::Bookmark> selected;
        for (const QString& code : arg.split(QLatin1Char(','))) {
            if (!FindCode(lib.cData, code)) {
                err << "no entry " << code << " in the list\n";
                return 1;
            }
            selected << lib.cData->GetBookmark();
        }
        // A single code is sent as an empty selection, and the tool then works on the current row,
        // which the last lookup set. Two or more codes travel as bookmarks.
        lib.RunTool(QStringLiteral("tDelete"),
                    selected.size() > 1 ? selected : QList<jet::Recordset::Bookmark>());
    } else if (QStringList({"down", "units", "rate"}).contains(kind) && !arg.isEmpty()) {
        // None of the calls below is told the code; the current row set here is what tells them
        // which entry is meant.
        if (!FindCode(lib.cData, arg)) {
            err << "no entry " << arg << " in the list\n";
            return 1;
        }
        if (kind == QLatin1String("down")) {
            lib.GetBillCode();
            lib.IncrementGridLayer();
        } else if (kind == QLatin1String("units")) {
            lib.UnitsCleared();
        } else {
            lib.RunTool(QStringLiteral("tbuildrate"), {});
        }
    } else {
        err << "unknown step " << step << "\n";
        return 2;
    }
    return 0;
}

} // namespace

DV_COMMAND(
    lib, "lib LIBRARY [yes|no] [--edit-item-lib V] [--config FILE] STEP...",
    "opens the description library LIBRARY as its window does (compacted, older tables upgraded, level "
    "0) and runs the steps: show, coding, top, up, viewall, down:CODE (a double-click on the entry), "
    "new, delete:CODE[,CODE...], units:CODE (its Units cleared), rate:CODE, clearrates, upgrade, "
    "frombill:PROJECT:CODE (that bill item dropped on the grid); questions get the answer given "
    "(default no) and print as \"asked TEXT -> ANSWER\", messages as \"message TEXT\"") {
    if (args.isEmpty()) {
        err << "usage: dvtool lib LIBRARY [yes|no] [--edit-item-lib V] STEP...\n";
        return 2;
    }
    const QString path = QFileInfo(args[0]).absoluteFilePath();
    bool yes = false;
    QString editItemLib = QStringLiteral("0");
    QString config;
    QStringList steps;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // The answer counts only directly after the library's name. A "yes" further on is taken as
        // a step and rejected as unknown.
        if (i == 1 && (a == QLatin1String("yes") || a == QLatin1String("no"))) {
            yes = a == QLatin1String("yes");
        } else if (a == QLatin1String("--edit-item-lib") && i + 1 < args.size()) {
            editItemLib = args[++i];
        } else if (a == QLatin1String("--config") && i + 1 < args.size()) {
            config = args[++i];
        } else {
            // An option given last, without its value, also lands here, since the tests above
            // require a following argument.
            steps << a;
        }
    }
    if (!dvtool::OpenConfig(config, err)) return 1;
    // CodingMode came from the user's settings at start-up; what this run sets stays in the run.
    QTemporaryDir store;
    // The folder must be switched before SaveSetting, or EditItemLib would be written to the
    // user's own settings.
    settings::SetStoreFolder(store.path());
    SaveSetting(QStringLiteral("Defaults"), QStringLiteral("EditItemLib"), editItemLib);
    DataFolder = QFileInfo(path).absolutePath() + "/";
    CurrentDescLibPath = path;

    // Created before the library is opened, so that questions and messages raised by the opening
    // are already answered and printed. Being declared before lib, the prompter and the view also
    // outlive it.
    LibraryPrompter prompter(out, yes);
    PrintingLibraryView view(out);
    DescLibrary lib(view);
    lib.ID = path;
    // Stays 1 when the library can't be opened; otherwise it becomes the result of the last step
    // run, or 0 without steps.
    int rc = 1;
    if (lib.Open()) {
        lib.EnsureRatesTable();
        rc = 0;
        for (const QString& step : steps)
            if ((rc = RunStep(lib, step, out, err)) != 0) break;
        // Reached after a failed step too, because the loop is left by break and not by return.
        lib.Close();
    }
    if (ConfigConnection) ConfigConnection->Close();
    // Done before store goes out of scope, as its destructor removes the folder the settings are
    // kept in.
    settings::SetStoreFolder(QString());
    return rc;
}
