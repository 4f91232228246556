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
    // Installs itself at construction and keeps the prompter it replaced, which the destructor
    // puts back. Prompters that nest must therefore go in reverse order of their making.
    explicit StepPrompter(QTextStream& err) : err_(err), previous_(ui::SetPrompter(this)) {}
    ~StepPrompter() override { ui::SetPrompter(previous_); }
    StepPrompter(const StepPrompter&) = delete;
    StepPrompter& operator=(const StepPrompter&) = delete;

    bool yes = false;

    int MsgBox(const QString& prompt, int buttons, const QString&) override {
        err_ << prompt << "\n";
        err_.flush();
        // The low three bits of buttons name the button set and the higher ones the icon, as in
        // Visual Basic: 36 (vbYesNo 4 plus vbQuestion 32) & 7 is 4.
        if (yes && (buttons & 7) == ui::vbYesNo) return ui::vbYes;
        // Reached by Yes/No questions after "no" and by other button sets, even after "yes": a
        // Yes/No/Cancel box does not match vbYesNo.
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
    // The loop moves the list's own cursor, and later steps such as rename work on the current
    // row, so the place is kept and put back at the end.
    const auto keep = rs->GetBookmark();
    // Lists 3 and 7 hold items and print their formatted columns, separated by tabs. The other
    // lists hold categories and print the first field alone.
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
    // A negative bookmark is not restored; the cursor then stays past the last row.
    if (keep >= 0) rs->SetBookmark(keep);
}

// Stops at the first row whose text matches exactly, so of two equal names the earlier is chosen.
// Without a match the cursor ends past the last row, and the caller ends the command.
bool Select(ResLibrary& lib, int list, const QString& text) {
    const jet::RecordsetPtr& rs = lib.List(list);
    if (!rs || !rs->IsOpen() || rs->RecordCount() == 0) return false;
    // The first column as shown: the category, or an item's description.
    const QString first = list == 3 || list == 7 ? QStringLiteral("Description") : rs->FieldName(0);
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        if (rs->Value(first).toString() == text) {
            // Called once the cursor stands on the row, because the library is told only the
            // list's number and not the row.
            lib.RowChanged(list);
            return true;
        }
    }
    return false;
}

// The build-up as its grid shows it: the nine columns, then the rate box.
void ShowBuild(const ResLibrary& lib, QTextStream& out) {
    const grid::XArrayDB& build = *lib.xBuild;
    // Both bounds are inclusive. An upper bound below the lower one gives no rows, and only the
    // Rate line is printed.
    for (int row = build.LowerBound(1); row <= build.UpperBound(1); ++row) {
        QStringList cells;
        for (int c = ResLibrary::kBuildCat1; c <= ResLibrary::kBuildCostCode; ++c) {
            // The two money columns use Visual Basic's "Fixed" format, two decimals without
            // thousands separators: 1234.5 prints as 1234.50.
            const bool money = c == ResLibrary::kBuildRate || c == ResLibrary::kBuildExtendedRate;
            cells << vb::Format(build.Value(row, c), money ? QStringLiteral("Fixed") : QString());
        }
        out << cells.join('\t') << "\n";
    }
    out << "Rate\t" << lib.txtRate << "\n";
}

// Moves list `list` to the row whose `column` shows `text`.
bool Find(ResLibrary& lib, int list, const QString& column, const QString& text) {
    // Leaves the cursor on the first match without calling RowChanged, unlike Select. The pick
    // step calls AddComponent, which is passed no row, straight after it.
    const jet::RecordsetPtr& rs = lib.List(list);
    if (!rs || !rs->IsOpen()) return false;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        if (rs->Value(column).toString() == text) return true;
    return false;
}

// The steps that name no list first; false when `step` is none of them. `i` moves past the arguments taken.
bool RunBuildStep(ResLibrary& lib, const QStringList& args, int& i, int& tab, QTextStream& out,
                  QTextStream& err, int& rc) {
    const QString step = args[i];
    // Past the last argument, value() gives an empty string, so arg() cannot read out of range;
    // needs() is what reports a missing argument.
    auto arg = [&](int k) { return args.value(i + k); };
    // Example: for "FILE qty 2" i is 1 and the size 3, so needs(2) tests 3 < 3 and fails. It sets
    // rc to 2, which ends the caller's loop.
    auto needs = [&](int count) {
        if (i + count < args.size()) return true;
        err << step << " needs " << count << " argument(s)\n";
        rc = 2;
        return false;
    };
    if (step == "tab") {
        // True here means the step was recognised, not that it worked; failure travels in rc.
        if (!needs(1)) return true;
        // The position in this list is the tab number given to TabSwitched, so the order of the
        // captions matters.
        const QStringList captions = {"Resource Library", "Composite Library", "Build Composite"};
        const int entered = int(captions.indexOf(arg(1)));
        if (entered < 0) {
            err << "no tab " << arg(1) << "\n";
            rc = 2;
        } else {
            // TabSwitched takes the tab left and then the tab entered, so tab may change only
            // after the call.
            lib.TabSwitched(tab, entered);
            tab = entered;
        }
        // Skips the argument only; the caller's loop increment then leaves the step's name behind.
        i += 1;
    } else if (step == "build") {
        ShowBuild(lib, out);
    } else if (step == "pick") {
        if (!needs(1)) return true;
        if (Find(lib, 3, QStringLiteral("Description"), arg(1)))
            lib.AddComponent();
        else
            err << "no resource " << arg(1) << "\n", rc = 1;
        i += 1;
    } else if (step == "qty") {
        if (!needs(2)) return true;
        const int row = arg(1).toInt();
        // Read before the edit, for the message below. A row outside the build-up leaves the name
        // empty instead of reading past the array.
        const QString line = lib.xBuild->InRange(row, ResLibrary::kBuildID)
                                 ? lib.xBuild->Value(row, ResLibrary::kBuildDescription).toString().trimmed()
                                 : QString();
        QString refusal;
        // A false result with an empty refusal prints nothing here, and neither outcome changes
        // rc.
        if (!lib.EditBuildQuantity(row, arg(2), &refusal) && !refusal.isEmpty())
            err << "The Quantity typed for " << line << " was not saved: the library " << lib.strLibName
                << " could not be written: " << refusal << "\n";
        i += 2;
    } else if (step == "delline") {
        if (!needs(1)) return true;
        lib.DeleteBuildLine(arg(1).toInt());
        i += 1;
    } else if (step == "rename") {
        if (!needs(2)) return true;
        const int list = arg(1).toInt();
        const jet::RecordsetPtr rs = lib.List(list);
        // Item lists are changed with edit, not rename. A cursor before the first or past the last
        // row means there is no current category.
        if (list == 3 || list == 7 || !rs || !rs->IsOpen() || rs->Bof() || rs->Eof()) {
            err << "no category row to rename in list " << arg(1) << "\n";
            rc = 1;
        } else if (lib.RenameCat(list, arg(2), rs->Value(0).toString())) {
            lib.CatRenamed(list);
        }
        i += 2;
    } else if (step == "edit") {
        if (!needs(3)) return true;
        const int list = arg(1).toInt();
        // Any list but 3 and 7 leaves rs null, which the check below turns into the "no cell"
        // message.
        const jet::RecordsetPtr rs = list == 3 || list == 7 ? lib.List(list) : nullptr;
        QString field;
        // Translates the caption typed into the field name; an unknown caption leaves field empty
        // and is refused below.
        for (const ResLibraryColumn& c : list == 3 ? ResourceListColumns() : CompositeListColumns())
            if (c.caption == arg(2)) field = c.field;
        if (!rs || !rs->IsOpen() || rs->Bof() || rs->Eof() || field.isEmpty()) {
            err << "no cell " << arg(2) << " in list " << arg(1) << "\n";
            rc = 1;
        } else {
            QVariant typed = arg(3);
            // Taken before anything is written, so that a message about an edited Description
            // still names the row as it was.
            const QString row = rs->Value(QStringLiteral("Description")).toString().trimmed();
            QString refusal;
            QStringList told;
            if (!ResLibrary::CellTyped(arg(2), typed, row, rs->Value(field))) {
                // said by the check
            } else if (list == 7) {
                // A composite's cell is set on the recordset first and CompositeEdited follows it;
                // a resource's cell goes through SaveResourceEdit, which can refuse.
                rs->SetValue(field, typed);
                lib.CompositeEdited();
            } else if (!lib.SaveResourceEdit({{field, typed}}, &refusal, &told)) {
                err << "The " << arg(2) << " typed for " << row << " was not saved: the library "
                    << lib.strLibName << " could not be written: " << refusal << "\n";
            }
            // Only SaveResourceEdit is given this list, so it stays empty for list 7. It is
            // printed whether or not the save succeeded.
            for (const QString& unworkable : told)
                err << unworkable << "\n";
        }
        i += 3;
    } else {
        // Leaves i untouched, so the caller can read the same word as a step that takes a list
        // number.
        return false;
    }
    return true;
}

} // namespace

DV_COMMAND(
    reslib, "reslib FILE [STEP]...",
    "opens the resource library FILE as the editor's set-up does (backup under $DV_DATA_FOLDER, else "
    "FILE's folder) and runs the steps: show LIST, select LIST TEXT, add LIST, delete LIST, yes, no "
    "(the answer to the questions that follow; No before any). Lists 0-7 as the Add buttons number "
    "them; on the build tab: tab CAPTION, build (the build-up's rows and rate), pick DESCRIPTION, qty ROW "
    "TEXT, delline ROW; edits: rename LIST TEXT (a category list's current row), edit LIST CAPTION TEXT "
    "(list 3 or 7). Messages go to stderr; prints \"closed\" when the set-up closed the window") {
    if (args.isEmpty()) {
        err << "usage: dvtool reslib FILE [STEP]...\n";
        return 2;
    }
    const QFileInfo file(args[0]);
    // A DataFolder already set is kept. Otherwise it gets a closing slash: /tmp/lib becomes
    // /tmp/lib/.
    if (DataFolder.isEmpty()) {
        const QString env = qEnvironmentVariable("DV_DATA_FOLDER");
        DataFolder = (env.isEmpty() ? file.absolutePath() : env);
        if (!DataFolder.endsWith('/')) DataFolder += '/';
    }
    // Declared before the library, so it is in place for questions from the set-up and is
    // destroyed after the library.
    StepPrompter prompter(err);
    ResLibrary lib;
    bool closed = false;
    // Must be set before SetupResLibrary, or a close asked for during the set-up would go
    // unnoticed. A closed window runs no steps and still exits with 0.
    lib.CloseWindow = [&closed] { closed = true; };
    lib.strLibName = file.absoluteFilePath();
    lib.SetupResLibrary();
    if (closed) {
        out << "closed\n";
        return 0;
    }
    int tab = ResLibrary::kResourceTab;
    int rc = 0;
    for (int i = 1; i < args.size() && rc == 0; ++i) {
        const QString step = args[i];
        // Build steps get the first look, because the code below expects a list number after each
        // word other than yes and no.
        if (RunBuildStep(lib, args, i, tab, out, err, rc)) continue;
        if (step == "yes" || step == "no") {
            prompter.yes = step == "yes";
            continue;
        }
        bool ok = false;
        // A missing argument converts as an empty string and fails, so a word without a number
        // gets the usage message, even an unknown one.
        const int list = args.value(i + 1).toInt(&ok);
        if (!ok || list < 0 || list >= ResLibrary::kLists) {
            err << "usage: a list number 0-7 after " << step << "\n";
            return 2;
        }
        // Passes the list number. For "select 0 Timber" at i = 1 this gives 2, and the ++i inside
        // the select branch reaches the text at 3.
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
    return rc;
}
