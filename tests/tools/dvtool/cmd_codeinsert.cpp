// Insertion by typed code without a window: "Insert Code" pressed in the code-insertion dialog with a library
// in the bill's lower grid, the rogue and "Replace *" dialogs answered from the command line.
#include "DvTool.h"
#include "DvToolSupport.h"
#include "LowerSteps.h"

#include "bill/BillOpen.h"
#include "core/mdlGlobal.h"
#include "library/CodeInsert.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Ui.h"
#include "transfer/HeadlessLowerGrid.h"
#include "transfer/InsertCode.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The rogue and "Replace *" dialogs answered in turn from the given lists; Cancel when a list runs out.
class ListedAnswers : public CodeInsertDialogs {
public:
    // Both lists are taken by value and moved in, so answering a dialog uses up this object's own
    // copy and leaves the caller's lists as they were.
    ListedAnswers(QTextStream& out, QStringList rogues, QStringList replacements)
        : out_(out), rogues_(std::move(rogues)), replacements_(std::move(replacements)) {}

    // Prints the request before looking for an answer, so a cancelled dialog still shows in the
    // output. An empty list gives nullopt, which stands for Cancel.
    std::optional<RogueDetails> EnterRogue(const QString& code, bool showUnits) override {
        out_ << "rogue " << code << (showUnits ? " units" : "") << "\n";
        if (rogues_.isEmpty()) return std::nullopt;
        // A missing part counts as empty. "Brick wall|m2" gives the description "Brick wall" and
        // the units "m2", and with only two parts the use code falls back to the code that was
        // typed. "Brick wall||X1" leaves the units empty and sets the use code to X1.
        const QStringList parts = rogues_.takeFirst().split(QLatin1Char('|'));
        RogueDetails d;
        d.description = parts.value(0);
        d.units = parts.value(1);
        d.useCode = parts.size() > 2 ? parts[2] : code;
        return d;
    }
    // Works as the rogue dialog does: the request is printed, then the next text is used up, and
    // an empty list means Cancel.
    std::optional<QString> ReplaceStar(const QString& description) override {
        out_ << "replace " << description << "\n";
        if (replacements_.isEmpty()) return std::nullopt;
        return replacements_.takeFirst();
    }

private:
    // Held by reference, so the stream has to outlive this object.
    QTextStream& out_;
    QStringList rogues_, replacements_;
};

} // namespace

// Sets up what the dialog would find in the running program (settings store, configuration, open
// bill, library in the lower grid), fills in the entry and presses the button once. Exit codes are
// 2 for bad arguments, 1 when the configuration or the bill does not open, and 0 otherwise, even
// if a dialog was cancelled.
DV_COMMAND(
    insert_code,
    "insert-code BILL LIBRARY CODE QTY [--rogue DESCRIPTION[|UNITS[|USECODE]]]... [--replace TEXT]... "
    "[--class NAME=VALUE]... [--config FILE]",
    "presses \"Insert Code\" with LIBRARY in the lower grid of the project BILL; NAME is Element, "
    "Location or Group (otherwise the boxes hold the current item's values); each rogue dialog takes "
    "the next --rogue and each \"Replace *\" dialog the next --replace, Cancel when none is left; "
    "prints the dialogs (\"rogue CODE [units]\", \"replace DESCRIPTION\"), the messages, then the bill's "
    "items as CODE<TAB>LEVEL<TAB>DESCRIPTION and the current item") {
    if (args.size() < 4) {
        err << "usage: dvtool insert-code BILL LIBRARY CODE QTY [options]\n";
        return 2;
    }
    // Both paths are made absolute because they are kept outside this function's arguments: the
    // library path goes into a setting, and the bill path into CurrentBillPath and, by its folder,
    // into DataFolder.
    const QString billPath = QFileInfo(args[0]).absoluteFilePath();
    const QString library = QFileInfo(args[1]).absoluteFilePath();
    CodeInsertEntry entry;
    entry.code = args[2];
    entry.quantity = args[3];
    QStringList rogues, replacements, classes;
    QString config;
    for (int i = 4; i < args.size(); ++i) {
        const QString& a = args[i];
        // Each option takes a value, so a word in the last place cannot be a complete option and
        // is refused before its name is looked at.
        if (i + 1 >= args.size()) {
            err << "unknown option " << a << "\n";
            return 2;
        }
        if (a == QLatin1String("--rogue")) {
            rogues << args[++i];
        } else if (a == QLatin1String("--replace")) {
            replacements << args[++i];
        } else if (a == QLatin1String("--class")) {
            classes << args[++i];
        } else if (a == QLatin1String("--config")) {
            config = args[++i];
        } else {
            err << "unknown option " << a << "\n";
            return 2;
        }
    }

    QTemporaryDir store; // the settings of this run only
    settings::SetStoreFolder(store.path());
    if (!dvtool::OpenConfig(config, err)) return 1;
    // DataFolder carries a trailing slash: for a bill at /jobs/a.dvb it becomes "/jobs/".
    DataFolder = QFileInfo(billPath).absolutePath() + "/";
    dvtool::MessagePrompter printer(out, QStringLiteral("message "), false);
    HeadlessBillOpen bill(billPath);
    if (bill.Open() != 0) {
        err << "the bill was not opened\n";
        return 1;
    }
    CurrentBillPath = billPath;
    // From here a bad argument is remembered in rc instead of returned at once, so that the
    // closing steps at the end still run.
    int rc = 0;
    {
        // The inner block ends the lower grid's life before the bill it was built on is closed.
        HeadlessLowerGrid lower(bill);
        // LowerGridLibrary takes no path. The library is handed over through the LastDlib setting,
        // which therefore has to be saved first.
        SaveSetting(QStringLiteral("Defaults"), QStringLiteral("LastDlib"), library);
        lower.LowerGridLibrary();
        // The dialog opens with the current item's classification; --class changes a box.
        if (const std::optional<CodeInsertEntry> item = CurrentItemClassification(bill.cData())) {
            // These are the starting values; the --class loop runs afterwards so that a value from
            // the command line wins over the item's own.
            entry.element = item->element;
            entry.location = item->location;
            entry.group = item->group;
        }
        for (const QString& pair : classes) {
            // The name ends at the first "=" and the rest is the value: "Group=A=B" sets the group
            // to "A=B". A pair without "=" has an empty value, so "--class Element" clears the
            // box. Names are lowered first and so match in either case.
            const QString name = pair.section(QLatin1Char('='), 0, 0).toLower();
            const QString value = pair.section(QLatin1Char('='), 1);
            if (name == QLatin1String("element")) {
                entry.element = value;
            } else if (name == QLatin1String("location")) {
                entry.location = value;
            } else if (name == QLatin1String("group")) {
                entry.group = value;
            } else {
                err << "unknown classification " << pair << "\n";
                rc = 2;
            }
        }
        // A wrong --class name skips both the insertion and the listing, so the bill is left
        // without the item and nothing is printed for it.
        if (rc == 0) {
            ListedAnswers dialogs(out, rogues, replacements);
            PressInsertCode(&bill, &lower, entry, dialogs);
            dvtool::PrintBill(bill, out);
        }
    }
    // The bill goes first, then the library and configuration connections that were used along
    // with it. The store folder is set back last, before the temporary folder is deleted on
    // return.
    bill.Close();
    LibraryConnection.reset();
    CurrentDescLibPath.clear();
    ConfigConnection->Close();
    settings::SetStoreFolder(QString());
    return rc;
}
