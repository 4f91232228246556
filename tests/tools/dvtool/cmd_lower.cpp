// The bill window's lower grid without the window: a library or another project shown, its levels walked and
// its entries added to a bill, as the strip's buttons and the drop of a library row do.
#include "CommandHelpers.h"
#include "DvTool.h"
#include "DvToolSupport.h"
#include "LowerSteps.h"

#include "bill/BillOpen.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Ui.h"
#include "platform/vb/Vb.h"
#include "transfer/HeadlessLowerGrid.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using cmdhelp::Text;

bool SetClassification(const QString& name, const QString& value) {
    // Each name is paired with the address of a global, so the assignment below changes the value
    // that new items are made with, not a copy.
    const std::pair<const char*, QString*> values[] = {
        {"Element", &NewItemElement}, {"Location", &NewItemLocation}, {"Group", &NewItemGroup},
        {"Trade", &NewItemTrade},     {"Bill", &NewItemBill},         {"Supplier", &NewItemSupplier},
        {"Type", &NewItemType},       {"Plot", &NewItemPlot}};
    // Names match in any case: "trade" sets NewItemTrade. An unknown name returns false with all
    // the globals unchanged, and an empty value is stored like any other.
    for (const auto& [field, target] : values)
        if (name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0) {
            *target = value;
            return true;
        }
    return false;
}

// Makes the lower grid's row with Primary Code `code` current.
bool FindEntry(const jet::RecordsetPtr& rs, const QString& code) {
    // The tests run before the move, so a missing, closed or empty list simply gives false. After
    // a failed search the position has still changed, and the caller should not count on the
    // earlier row.
    if (!rs || !rs->IsOpen() || rs->RecordCount() == 0) return false;
    rs->MoveFirst();
    return rs->FindValue(QStringLiteral("Primary Code"), code) && !rs->Eof();
}

// Reads through a clone, so that showing the list between two steps doesn't change which row is
// current. A project's rows are printed without a level, as LowerLevel is printed for libraries
// alone.
void ShowGridCodes(HeadlessLowerGrid& lower, const jet::RecordsetPtr& rs, QTextStream& out) {
    QStringList codes;
    if (rs && rs->IsOpen()) {
        const jet::RecordsetPtr rows = rs->Clone();
        for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext())
            codes << Text(rows->Value(QStringLiteral("Primary Code")));
    }
    if (lower.Source() == LowerSource::Project)
        out << "rows: " << codes.join(' ') << "\n";
    else
        out << "level " << lower.LowerLevel << ": " << codes.join(' ') << "\n";
}

// "CODE<TAB>NET TOTAL" for each row of the project in the lower grid.
void PrintTotals(const jet::RecordsetPtr& rs, QTextStream& out) {
    if (!rs || !rs->IsOpen()) return;
    const jet::RecordsetPtr rows = rs->Clone();
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext()) {
        // The total is worked out for each row from its quantity and net rate. A null result
        // prints as nothing after the tab, which keeps it apart from a real zero; other values get
        // two decimals, so 12.5 prints as 12.50.
        const QVariant total =
            LowerNetTotal(rows->Value(QStringLiteral("Quantity")), rows->Value(QStringLiteral("NetRateVal")));
        out << Text(rows->Value(QStringLiteral("Primary Code"))) << "\t"
            << (total.isNull() ? QString() : vb::Format(total, QStringLiteral("Fixed"))) << "\n";
    }
}

// A step on a row of the lower grid: down:, add:, dbl: or drop:.
int RowStep(HeadlessLowerGrid& lower, const QString& kind, const QString& code, QTextStream& err) {
    // The row must be current before the branches below, since the calls they make take no code.
    if (!FindEntry(lower.Bill().Data().RsLower, code)) {
        err << "no entry " << code << " in the lower grid\n";
        return 1;
    }
    // The source decides what a step means. A double-click has a handler for each source, "drop"
    // copies items only from a project, and a library's "drop" falls through to the same calls as
    // "add".
    const bool project = lower.Source() == LowerSource::Project;
    if (kind == QLatin1String("down")) {
        lower.cmdDown_Click();
    } else if (kind == QLatin1String("dbl")) {
        if (project)
            lower.grdBill2_DblClick();
        else
            lower.grdLib_DblClick();
    } else if (kind == QLatin1String("drop") && project) {
        lower.CopyItemsFromBill();
    } else if (project) { // add: the row alone
        lower.AddRecordToProject();
    } else { // add: and a library row's drop
        // The order matters: the code is taken from the current library row first, then the record
        // is added, and only then is the grid moved on. That last call is also the one that goes
        // down a level, so the next step is looked up in whatever list it leaves.
        lower.GetBillCode();
        lower.AddRecordToProject();
        lower.IncrementGridLayer();
    }
    return 0;
}

} // namespace

int dvtool::RunLowerStep(HeadlessLowerGrid& lower, const QString& step, QTextStream& out, QTextStream& err) {
    // Fetched anew for each step, because an earlier step may have put another list into the lower
    // grid.
    const jet::RecordsetPtr rs = lower.Bill().Data().RsLower;
    const QString kind = step.section(QLatin1Char(':'), 0, 0);
    const QString code = step.section(QLatin1Char(':'), 1);
    if (step == QLatin1String("show")) {
        ShowGridCodes(lower, rs, out);
    } else if (step == QLatin1String("top")) {
        lower.TopLevel();
    } else if (step == QLatin1String("up")) {
        lower.DecrementGridLayer();
    } else if (step == QLatin1String("join")) {
        // Nothing here unticks it again, so it holds for the rest of the steps; place it before
        // the ones it should affect.
        lower.Join = true;
    } else if (step == QLatin1String("totals")) {
        PrintTotals(rs, out);
    } else if (kind == QLatin1String("bill") && step.contains(QLatin1Char(':'))) {
        // The search runs on the bill's own recordset and not on a clone, since moving its current
        // row is the purpose of this step. PrintBill later reports that row as "current".
        const jet::RecordsetPtr cData = lower.Bill().cData();
        if (!FindEntry(cData, code)) {
            err << "no item " << code << " in the bill\n";
            return 1;
        }
    } else if (step.contains(QLatin1Char(':')) &&
               QStringList({"down", "add", "dbl", "drop"}).contains(kind)) {
        // Only the colon is required, so "add:" with nothing after it is a known step that looks
        // for an empty code, while "add" alone is unknown.
        return RowStep(lower, kind, code, err);
    } else {
        err << "unknown step " << step << "\n";
        return 2;
    }
    return 0;
}

void dvtool::PrintBill(BillOpenHost& bill, QTextStream& out) {
    const jet::RecordsetPtr cData = bill.cData();
    if (!cData || !cData->IsOpen()) return;
    // The current code is read before the listing, and only if the recordset stands on a row.
    // Before the first or past the last row, the closing line holds "current" with no code.
    const bool onRow = !cData->Eof() && !cData->Bof();
    const QString current = onRow ? Text(cData->Value(QStringLiteral("Primary Code"))) : QString();
    // The rows come from a clone in the bill's own order, leaving the bill's position alone.
    const jet::RecordsetPtr rows = cData->Clone();
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext())
        out << Text(rows->Value(QStringLiteral("Primary Code"))) << "\t"
            << Text(rows->Value(QStringLiteral("Level"))) << "\t"
            << Text(rows->Value(QStringLiteral("Description"))) << "\n";
    out << "current " << current << "\n";
}

DV_COMMAND(
    lower,
    "lower BILL SOURCE [--quants] [--rates] [--item-only] [--pricebook FILE] [--dedup V] [--sort-after-add "
    "V] "
    "[--class NAME=VALUE]... [--config FILE] STEP...",
    "opens the project BILL and shows SOURCE in its lower grid (a .dvl as a library, a .dvp as another "
    "project, - for the remembered library); --class sets the NewItem value NAME; the steps: show, top, "
    "up, down:CODE (Down 1 level), add:CODE, dbl:CODE (a double-click on the row), drop:CODE (the row "
    "dropped on the bill), join (ticks Join), bill:CODE (makes that item current), totals (a project's "
    "CODE<TAB>NET TOTAL rows); prints messages and questions (answered No), then the bill's items in sort "
    "order and the current item") {
    if (args.size() < 2) {
        err << "usage: dvtool lower BILL SOURCE [options] STEP...\n";
        return 2;
    }
    QTemporaryDir store; // the settings of this run only
    // Switched before the options are read, because --dedup and --sort-after-add save their values
    // while the loop runs, and these must go to the temporary folder.
    settings::SetStoreFolder(store.path());
    const QString billPath = QFileInfo(args[0]).absoluteFilePath();
    const QString source = args[1];
    bool quants = false;
    bool rates = false;
    bool itemOnly = false;
    QString config, pricebook;
    QStringList steps;
    for (int i = 2; i < args.size(); ++i) {
        const QString& a = args[i];
        // Guards args[++i]. An option without its value fails this test and drops through to the
        // steps, where it is reported as unknown.
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--quants")) {
            quants = true;
        } else if (a == QLatin1String("--rates")) {
            rates = true;
        } else if (a == QLatin1String("--item-only")) {
            itemOnly = true;
        } else if (a == QLatin1String("--pricebook") && hasValue) {
            pricebook = QFileInfo(args[++i]).absoluteFilePath();
        } else if (a == QLatin1String("--config") && hasValue) {
            config = args[++i];
        } else if (a == QLatin1String("--dedup") && hasValue) {
            SaveSetting(QStringLiteral("Defaults"), QStringLiteral("AutoDeDup"), args[++i]);
        } else if (a == QLatin1String("--sort-after-add") && hasValue) {
            SaveSetting(QStringLiteral("Defaults"), QStringLiteral("SortAfterAdd"), args[++i]);
        } else if (a == QLatin1String("--class") && hasValue) {
            const QString pair = args[++i];
            // The split is at the first "=", so "Trade=a=b" sets Trade to "a=b", and "Trade"
            // without "=" sets it to an empty text.
            if (!SetClassification(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1))) {
                err << "unknown classification " << pair << "\n";
                return 2;
            }
        } else {
            steps << a;
        }
    }
    if (!dvtool::OpenConfig(config, err)) return 1;
    DataFolder = QFileInfo(billPath).absolutePath() + "/";
    // In place before the bill is opened, so messages from the opening are printed as well.
    dvtool::PrintingPrompter prompter(out);

    HeadlessBillOpen bill(billPath);
    if (bill.Open() != 0) {
        err << "the bill was not opened\n";
        return 1;
    }
    CurrentBillPath = billPath;
    if (!pricebook.isEmpty()) PriceBookPath = pricebook;
    int rc = 0;
    {
        // The grid holds on to the bill, so the inner block ends its life before bill.Close()
        // runs.
        HeadlessLowerGrid lower(bill);
        lower.CopyQuants = quants;
        lower.CopyRates = rates;
        lower.ItemOnly = itemOnly;
        if (source == QLatin1String("-")) {
            lower.LowerGridLibrary();
        } else if (source.endsWith(QLatin1String(".dvp"), Qt::CaseInsensitive)) {
            // A name ending in ".dvp", in any case, is shown as a project; whatever else is named
            // is taken for a library.
            lower.LowerGridBill(QFileInfo(source).absoluteFilePath());
        } else {
            // LowerGridLibrary takes no path. The library's path goes to it through the LastDlib
            // setting, which must be saved before the call.
            SaveSetting(QStringLiteral("Defaults"), QStringLiteral("LastDlib"),
                        QFileInfo(source).absoluteFilePath());
            lower.LowerGridLibrary();
        }
        // The first failing step ends the loop, and the bill is then not printed, so a listing in
        // the output means that all steps were carried out.
        for (const QString& step : steps)
            if ((rc = dvtool::RunLowerStep(lower, step, out, err)) != 0) break;
        if (rc == 0) dvtool::PrintBill(bill, out);
    }
    bill.Close();
    // The price book's path and the connections are globals that outlast this command's own
    // objects, so they are cleared by hand once the grid is gone and the bill is closed.
    PriceBookPath.clear();
    if (PriceBookConnection) PriceBookConnection->Close();
    PriceBookConnection.reset();
    LibraryConnection.reset();
    ConfigConnection->Close();
    settings::SetStoreFolder(QString());
    return rc;
}

DV_COMMAND(
    lower_sql, "lower-sql PROJECT",
    "prints the statement with which the lower grid shows the project PROJECT (ordered by its own sort "
    "keys)") {
    if (args.size() != 1) {
        err << "usage: dvtool lower-sql PROJECT\n";
        return 2;
    }
    jet::ConnectionPtr con;
    // Only the statement's text is wanted, but LowerBillSql builds it from an open connection, so
    // the project has to open even though its items aren't printed.
    if (OpenConnection(con, args[0], QString()) != 0) {
        err << LastErrorText << "\n";
        return 1;
    }
    out << LowerBillSql(con) << "\n";
    con->Close();
    return 0;
}
