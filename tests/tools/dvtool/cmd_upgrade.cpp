// The upgrade ladder and the cost plan on project files.

#include "DvTool.h"
#include "DvToolSupport.h"
#include "bill/BillOpen.h"
#include "calc/BillUpgrade.h"
#include "calc/mdlCalculate.h"
#include "core/mdlGlobal.h"
#include "platform/ui/Ui.h"

using namespace dvtool;

namespace {

// Returns the exit code 1, so that a caller can report and leave in one statement; wrong usage
// gives 2 instead.
int Failed(QTextStream& err, int number, const QString& description) {
    err << "error " << number << ": " << description << "\n";
    return 1;
}

} // namespace

DV_COMMAND(
    upgrade, "upgrade FILE [CONFIG]",
    "runs the upgrade ladder on the project FILE and prints each step run (its version, and tblPlots "
    "when that list was copied); lists come from CONFIG (default: a copy of config.dvc beside dvtool). The "
    "stored revision is left as it was") {
    if (args.isEmpty() || args.size() > 2) {
        err << "usage: dvtool upgrade FILE [CONFIG]\n";
        return 2;
    }
    // value(1) yields an empty string when CONFIG is omitted, where args[1] would be out of range.
    // The lists have to be open before the ladder runs.
    if (!OpenConfig(args.value(1), err)) return 1;
    EchoPrompter prompter(err);
    jet::ConnectionPtr con = jet::Connection::Create();
    if (int rc = con->Open(args[0])) return Failed(err, rc, con->LastError().description);
    jet::RecordsetPtr options = jet::Recordset::Create();
    if (int rc = options->Open("SELECT * FROM tblOptions", con))
        return Failed(err, rc, options->LastError().description);
    QStringList steps;
    CalcError e;
    const int rc = UpgradeBill(con, options, &steps, &e);
    // The steps are printed before rc is looked at, so a ladder that fails part way still shows
    // the steps it recorded before the error.
    for (const QString& step : steps)
        out << step << "\n";
    // ConfigConnection is a global that outlives this command's locals, so it is closed here,
    // whether the ladder succeeded or failed.
    ConfigConnection->Close();
    return rc == 0 ? 0 : Failed(err, rc, e.description);
}

DV_COMMAND(
    costplan, "costplan FILE",
    "recalculates the cost plan of the project FILE in the order of its sort keys and prints each item "
    "(code, level, quantity, net rate, tab-separated), then the plan's total over its level-0 rows") {
    if (args.size() != 1) {
        err << "usage: dvtool costplan FILE\n";
        return 2;
    }
    EchoPrompter prompter(err);
    HeadlessBillOpen bill;
    // Connect returns just a number; the text that belongs to it is in the global LastErrorText.
    if (int rc = bill.Connect(args[0])) return Failed(err, rc, LastErrorText);
    CalcError e;
    // Takes no project as an argument, so the bill must be connected first. The rows are fetched
    // after it, to show the recalculated figures.
    if (int rc = CalculateCostPlan(&e)) return Failed(err, rc, e.description);
    const jet::RecordsetPtr rs = bill.cData();
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        QStringList fields;
        // These are field names as the recordset knows them, spaces included; their order is the
        // order of the printed columns. A null value prints as an empty field.
        for (const char* name : {"Primary Code", "Level", "Quantity", "Net Rate"})
            fields << rs->Value(QLatin1String(name)).toString();
        out << fields.join('\t') << "\n";
    }
    // As the Cost Plan toggle does: the total's query is made again for the level-0 rows.
    CostPlanOn = true;
    // The order matters: the flag is set first, the total's query is then remade, and the status
    // bar is updated before NetMoney is read for the last line.
    bill.SetRsTotal();
    bill.UpdateStatusBar();
    out << "total\t" << itemamount::Format(bill.NetMoney(), QStringLiteral("0.00")) << "\n";
    return 0;
}
