// The sort keys and the filter of the open bill without their dialogs: Sort pressed with given texts (or
// Cancel), the filter applied with given values, and the entries the filter's boxes offer.
#include "DvTool.h"
#include "DvToolSupport.h"

#include "bill/BillOpen.h"
#include "core/mdlGlobal.h"
#include "platform/settings/Settings.h"
#include "shell/BillViewCommands.h"
#include "shell/CommandError.h"
#include "tools/Filter.h"
#include "tools/SortKeys.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The project FILE opened as the current bill for the length of one command, its settings its own.
class OpenedBill {
public:
    // Each failure returns early with opened_ still false, so callers must test Opened() before
    // using the bill. The constructor has still completed by then, so the destructor runs and
    // undoes the settings in that case too.
    OpenedBill(const QString& file, const QString& config, QTextStream& err)
        : bill_(QFileInfo(file).absoluteFilePath()) {
        // Settings go to a temporary folder, so a run neither reads nor changes the user's own and
        // leaves nothing for the next run. This comes before the configuration and the bill are
        // opened.
        settings::SetStoreFolder(store_.path());
        DataFolder = QFileInfo(file).absolutePath() + "/";
        if (!dvtool::OpenConfig(config, err)) return;
        if (bill_.Open() != 0) {
            err << "the bill was not opened\n";
            return;
        }
        // Set only once the bill is open.
        CurrentBillPath = QFileInfo(file).absoluteFilePath();
        opened_ = true;
    }
    ~OpenedBill() {
        // The bill closes first, while its path, configuration and settings are still in place.
        // The settings store is reset last, before store_ removes its folder, since members are
        // destroyed after this body.
        bill_.Close();
        CurrentBillPath.clear();
        if (ConfigConnection) ConfigConnection->Close();
        settings::SetStoreFolder(QString());
    }
    OpenedBill(const OpenedBill&) = delete;
    OpenedBill& operator=(const OpenedBill&) = delete;

    bool Opened() const { return opened_; }
    HeadlessBillOpen& Bill() { return bill_; }

private:
    QTemporaryDir store_;
    HeadlessBillOpen bill_;
    bool opened_ = false;
};

// BillSql, then the Primary Code of each item the bill shows, in its order.
void PrintBill(HeadlessBillOpen& bill, QTextStream& out) {
    // Printed even when there is no open recordset, so the statement can be seen in either case.
    out << BillSql << "\n";
    const jet::RecordsetPtr cData = bill.cData();
    if (!cData || !cData->IsOpen()) return;
    // A clone has its own cursor, so printing does not move the bill's current row.
    const jet::RecordsetPtr rows = cData->Clone();
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext()) {
        const QVariant code = rows->Value(QStringLiteral("Primary Code"));
        out << (code.isNull() ? QString() : code.toString()) << "\n";
    }
}

// Takes "--config FILE" (the configuration database to use instead of a copy of the seed beside dvtool) out
// of the arguments.
QString TakeConfig(QStringList& args) {
    const qsizetype at = args.indexOf(QStringLiteral("--config"));
    // Without the option, or with no value after it, the result is empty and the arguments stay as
    // they were.
    if (at < 0 || at + 1 >= args.size()) return QString();
    const QString config = args[at + 1];
    // Removes both the option and its value, so callers can count and index the rest as if it had
    // not been given.
    args.remove(at, 2);
    return config;
}

} // namespace

DV_COMMAND(
    sort, "sort FILE K1 K2 K3 | sort FILE cancel [--config FILE]",
    "presses Sort in the \"Sort by\" dialog with the three texts (or Cancel) on the project FILE, then "
    "stores the keys and reads the bill again as the sort command does; prints BillSql and the items' "
    "Primary Codes in the new order. A text that is no sort column is refused (exit 1, nothing stored)") {
    QStringList rest = args;
    const QString config = TakeConfig(rest);
    // Cancel is recognised only as the single word after FILE; among three texts "cancel" is taken
    // as a sort text.
    const bool cancel = rest.size() == 2 && rest[1] == QLatin1String("cancel");
    if (rest.size() != 4 && !cancel) {
        err << "usage: dvtool sort FILE K1 K2 K3 | dvtool sort FILE cancel\n";
        return 2;
    }
    // Declared before the bill, so it is destroyed after it and still answers questions asked
    // while the bill closes.
    dvtool::EchoPrompter prompter(err);
    OpenedBill opened(rest[0], config, err);
    if (!opened.Opened()) return 1;
    // Cancel skips only the taking of new texts; ApplySortKeys still runs with the keys already in
    // force. A refused text ends here, before anything is applied.
    if (!cancel && !TakeSortKeys(rest[1], rest[2], rest[3])) return 1;
    if (RunCommandGuarded(ApplySortKeys) != 0) return 1;
    PrintBill(opened.Bill(), out);
    return 0;
}

DV_COMMAND(filter, "filter FILE [FIELD=VALUE]... [--config FILE]",
           "applies the filter on the project FILE with the project's stored sort keys: FIELD is code, "
           "element, location, group, trade, bill, supplier, type or level, every other box \"*\"; prints "
           "BillSql and the Primary Codes of the items kept, in order") {
    QStringList rest = args;
    const QString config = TakeConfig(rest);
    if (rest.isEmpty()) {
        err << "usage: dvtool filter FILE [FIELD=VALUE]...\n";
        return 2;
    }
    FilterChoice choice;
    for (int i = 1; i < rest.size(); ++i) {
        // The name is the part before the first "=", and kFilterBoxes is the result for an unknown
        // one. A known name without "=" is refused too, while "code=" passes with an empty value.
        const int box = dvtool::FilterBoxNamed(rest[i].section(QLatin1Char('='), 0, 0));
        if (box == kFilterBoxes || !rest[i].contains(QLatin1Char('='))) {
            err << "unknown field " << rest[i] << "\n";
            return 2;
        }
        // Takes everything after the first "=", so "code=A=B" gives A=B. A field given twice keeps
        // the later value; boxes not named keep the defaults of FilterChoice.
        choice.values[box] = rest[i].section(QLatin1Char('='), 1);
    }
    dvtool::EchoPrompter prompter(err);
    OpenedBill opened(rest[0], config, err);
    if (!opened.Opened()) return 1;
    // Must succeed before printing, because PrintBill shows BillSql and the recordset as they
    // stand at that moment.
    if (ApplyFilter(opened.Bill().Data(), choice) != 0) return 1;
    PrintBill(opened.Bill(), out);
    return 0;
}

DV_COMMAND(filter_lists, "filter-lists FILE [--config FILE]",
           "prints FRAME<TAB>ENTRY for each entry of the filter's boxes over the project FILE, in the "
           "dialog's order") {
    QStringList rest = args;
    const QString config = TakeConfig(rest);
    if (rest.size() != 1) {
        err << "usage: dvtool filter-lists FILE\n";
        return 2;
    }
    dvtool::EchoPrompter prompter(err);
    OpenedBill opened(rest[0], config, err);
    if (!opened.Opened()) return 1;
    const QList<QStringList> lists = FilterLists(opened.Bill().conData());
    // A list's index is also its box number, from which FilterCaption gets the frame's name. A box
    // without entries prints no line.
    for (int box = 0; box < lists.size(); ++box)
        for (const QString& entry : lists[box])
            out << FilterCaption(box) << "\t" << entry << "\n";
    return 0;
}
