// Copying bill items within the bill, as the main window's copy command does from its second step on, and
// the copier's code look-ups.
#include "DvTool.h"
#include "DvToolSupport.h"

#include "bill/BillOpen.h"
#include "core/mdlGlobal.h"
#include "platform/settings/Settings.h"
#include "shell/BillViewCommands.h"
#include "shell/CommandError.h"
#include "transfer/clsCopyItem.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// "Copy Items" answered from the command line; the warnings kept for printing.
class ScriptedCopyUi : public CopyItemsUi {
public:
    // With cancel set, ConfirmCopy refuses before it touches a target.
    explicit ScriptedCopyUi(bool cancel) : cancel_(cancel) {}
    QList<std::pair<QString, QString>> classes;

    // Overwrites only the boxes named in classes and leaves the others as the caller filled them.
    // The pairs are applied in order, so for a name given twice the later value stays.
    bool ConfirmCopy(const QString&, CopyTargets& targets, const QVariant&,
                     const jet::ConnectionPtr&) override {
        if (cancel_) return false;
        for (const auto& [name, value] : classes) {
            // Plot is the fall-through case: a name not in this chain would be written to the
            // plot. The command therefore passes each name through IsClassBox before adding it to
            // classes.
            QString* box = name == QLatin1String("Element")    ? &targets.Element
                           : name == QLatin1String("Location") ? &targets.Location
                           : name == QLatin1String("Group")    ? &targets.Group
                           : name == QLatin1String("Bill")     ? &targets.Bill
                                                               : &targets.Plot;
            *box = value;
        }
        return true;
    }
    // Printed after the copies, as the window comes at the end.
    void ShowWarnings(const QStringList& lines) override { warnings += lines; }
    // Filled by ShowWarnings during the run and read by the command once the copies are listed.
    QStringList warnings;

private:
    bool cancel_;
};

// The comparison is case-sensitive, since ConfirmCopy compares the same spellings: "Element"
// passes, "element" does not.
bool IsClassBox(const QString& name) {
    return QStringList({"Element", "Location", "Group", "Bill", "Plot"}).contains(name);
}

// The bill at `path` connected without a window and made current, with the copier on its rows.
struct ConnectedBill {
    HeadlessBillOpen bill;
    // Opens the bill, then hands its rows to the shared copier. The rows have to be set before
    // LoadCodes, which is given no recordset of its own. Returns 0, or 1 with the reason already
    // written to err, so callers only pass the failure on.
    int Connect(const QString& path, QTextStream& err) {
        if (bill.Connect(QFileInfo(path).absoluteFilePath()) != 0) {
            err << "cannot open " << path << ": " << LastErrorText << "\n";
            return 1;
        }
        ItemCopier().rs = bill.cData();
        if (ItemCopier().LoadCodes() != 0) {
            err << LastErrorText << "\n";
            return 1;
        }
        return 0;
    }
    // Also runs on the commands' early returns. The shared copier outlives this object, so it has
    // to let go of the rows before the bill is closed.
    ~ConnectedBill() {
        ItemCopier().rs.reset();
        bill.Close();
    }
};

} // namespace

// Puts the boxes of the dialog into globals and the scripted answers, finds the rows to copy, and
// runs the copy command under its error guard. Exit codes are 2 for bad arguments and 1 for a
// bill, code or copy that failed.
DV_COMMAND(copy,
           "copy BILL [--by-letter] [--keep-codes] [--dims] [--rates] [--class NAME=VALUE]... [--cancel] "
           "[CODE...]",
           "copies items of BILL within it as the copy command does after its first step: the first CODE is "
           "the current item, two or more are selected in the order given; --by-letter reads IncRogue0 as 1, "
           "--keep-codes unticks \"Copy and Rogue\", --dims and --rates tick their boxes, --class sets a "
           "\"Copy to\" box (Element, Location, Group, Bill or Plot), --cancel presses Cancel; prints SOURCE "
           "-> NEW for each copy, then the warnings and messages") {
    if (args.isEmpty()) {
        err << "usage: dvtool copy BILL [options] [CODE...]\n";
        return 2;
    }
    QTemporaryDir store; // the settings of this run only
    settings::SetStoreFolder(store.path());
    // --cancel is looked for here in one go, because the answers object needs it at construction;
    // the option loop below only has to skip the word.
    ScriptedCopyUi copyUi(args.contains(QStringLiteral("--cancel")));
    // The dialog's boxes live in globals. They start as "Copy and Rogue" ticked with dimensions
    // and rates unticked, and the options below change them from there.
    CopyRogueSetting = 1;
    CopyDimsFlag = 0;
    CopyRatesFlag = 0;
    QStringList codes;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--by-letter")) {
            // Goes into the temporary store set above, so the user's own IncRogue0 is not changed.
            SaveSetting(QStringLiteral("Defaults"), QStringLiteral("IncRogue0"), QStringLiteral("1"));
        } else if (a == QLatin1String("--keep-codes")) {
            CopyRogueSetting = 0;
        } else if (a == QLatin1String("--dims")) {
            CopyDimsFlag = 1;
        } else if (a == QLatin1String("--rates")) {
            CopyRatesFlag = 1;
        } else if (a == QLatin1String("--class") && i + 1 < args.size()) {
            const QString pair = args[++i];
            const QString name = pair.section(QLatin1Char('='), 0, 0);
            if (!IsClassBox(name)) {
                err << "unknown box " << name << "\n";
                return 2;
            }
            copyUi.classes.append({name, pair.section(QLatin1Char('='), 1)});
        } else if (a != QLatin1String("--cancel")) {
            // A word that matches no option is taken as an item code, so a misspelt option ends
            // below as "no item ... in the bill". The same happens to --class in the last place
            // without a value.
            codes << a;
        }
    }
    dvtool::PrintingPrompter prompter(out);
    ConnectedBill opened;
    if (opened.Connect(args[0], err) != 0) return 1;
    const jet::RecordsetPtr cData = opened.bill.cData();
    QList<qint64> selection;
    for (const QString& code : codes) {
        // Each search starts again from the first row, so the codes may be given in any order and
        // not just in the order of the rows.
        cData->MoveFirst();
        if (!cData->FindValue(QStringLiteral("Primary Code"), code)) {
            err << "no item " << code << " in the bill\n";
            return 1;
        }
        // A single code needs no selection: it is copied as the current row. With two or more, the
        // bookmarks keep the order of the command line.
        if (codes.size() > 1) selection << cData->GetBookmark();
    }
    // The loop leaves the cursor on the last code found, but the first one has to be the current
    // item. For "A1 A2 A3" this moves back from A3 to A1. Without codes the cursor stays where
    // connecting left it.
    if (!codes.isEmpty()) {
        cData->MoveFirst();
        cData->FindValue(QStringLiteral("Primary Code"), codes.first());
    }
    QList<CopyMade> made;
    // The list of copies is fetched inside the guard, after the command. If RunCopyItems is left
    // by an exception, the fetch is skipped and made stays empty.
    const int rc = RunCommandGuarded([&] {
        RunCopyItems(copyUi, selection);
        made = ItemCopier().Copies();
    });
    // Copies come first and warnings after them, whatever the order in which they arose during the
    // run.
    for (const CopyMade& copy : made)
        out << copy.source << " -> " << copy.code << "\n";
    for (const QString& line : copyUi.warnings)
        out << "warning " << line << "\n";
    settings::SetStoreFolder(QString());
    return rc == 0 ? 0 : 1;
}

// Connecting loads the bill's codes into the shared copier, so the look-up works against BILL.
// Nothing is copied; the answer is only printed.
DV_COMMAND(add2code, "add2code BILL CODE",
           "prints the code the copier's numeric steps find free in BILL for CODE (an empty line for none)") {
    if (args.size() != 2) {
        err << "usage: dvtool add2code BILL CODE\n";
        return 2;
    }
    ConnectedBill opened;
    if (opened.Connect(args[0], err) != 0) return 1;
    out << ItemCopier().Add2Code(args[1]) << "\n";
    return 0;
}

// The counterpart of add2code for letter endings, with the same set-up: the copier has to have the
// bill's codes before it can tell which are free.
DV_COMMAND(addletters, "addletters BILL CODE",
           "prints the code ending in a pair of letters that the copier finds free in BILL for CODE (an "
           "empty line for none)") {
    if (args.size() != 2) {
        err << "usage: dvtool addletters BILL CODE\n";
        return 2;
    }
    ConnectedBill opened;
    if (opened.Connect(args[0], err) != 0) return 1;
    out << ItemCopier().Add_double_letter(args[1]) << "\n";
    return 0;
}

// Works on the two texts alone, so no bill is opened and the shared copier is not needed.
DV_COMMAND(rebase, "rebase PCODE CODE", "prints CODE re-based under the last copied code PCODE") {
    if (args.size() != 2) {
        err << "usage: dvtool rebase PCODE CODE\n";
        return 2;
    }
    out << RebaseCode(args[0], args[1]) << "\n";
    return 0;
}
