// The stand-alone report workbooks on files: the report of a type run on a project as Print runs it, the
// workbook saved where asked; and the sheet names the resource workbook gives.

#include "DvTool.h"
#include "DvToolSupport.h"
#include "ReportDriver.h"

#include "core/mdlGlobal.h"
#include "excel/ElementalCostWorkbook.h"
#include "excel/ExcelReportOutputs.h"
#include "excel/ResourceWorkbook.h"
#include "platform/excel/ExcelApp.h"
#include "platform/os/WriteTarget.h"
#include "platform/vb/Vb.h"
#include "report/ReportDispatch.h"
#include "report/ReportRunState.h"
#include "report/ReportWorkTable.h"
#include "resources/ResourceAnalysis.h"
#include "tools/Filter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <exception>

namespace {

// Runs one report on a project file without showing the dialog and saves the workbook it shows at
// a path the caller names; a second command prints resource sheet names. The arguments are sorted
// into XlChoices, the bill is opened and filtered, and its values go into globals and into the
// run's dialog options before the report starts. While the report runs, WorkbookCapture takes the
// place of opening the workbook. The services are installed before the run and removed once the
// capture has ended.
const char* const kUsage =
    "usage: dvtool xl-report FILE TYPE OUT.xlsx [template=T.dvt] [filter=FIELD=VALUE]... [NAME=VALUE]... "
    "[config=CONFIG]\n";

struct XlChoices {
    QString templatePath;
    QString configPath;
    QStringList assignments;
    FilterChoice filter;
    // Set by a filter= argument; without one ApplyFilter is not called at all.
    bool filtered = false;
};

// False with the reason on `err` for a filter that names no box.
bool ReadXlChoices(const QStringList& args, XlChoices& c, QTextStream& err) {
    for (const QString& a : args) {
        if (a.startsWith(QLatin1String("template="))) {
            // Made absolute here, so the path no longer depends on the current folder.
            c.templatePath = QFileInfo(a.mid(9)).absoluteFilePath();
        } else if (a.startsWith(QLatin1String("config="))) {
            c.configPath = a.mid(7);
        } else if (a.startsWith(QLatin1String("filter="))) {
            const QString choice = a.mid(7);
            const int box = dvtool::FilterBoxNamed(choice.section(u'=', 0, 0));
            // The test for = is needed as well as the name: "filter=code" gives the name "code",
            // which is a box, but holds no value.
            if (box == kFilterBoxes || !choice.contains(u'=')) {
                err << "unknown filter " << choice << "\n";
                return false;
            }
            // All that follows the first = is the value, so filter=code=A=1 looks for "A=1". A
            // field given twice keeps its last value.
            c.filter.values[box] = choice.section(u'=', 1);
            c.filtered = true;
        } else {
            // Kept unchecked; ReportDialogValues judges these once the bill is open.
            c.assignments << a;
        }
    }
    return true;
}

// The elemental cost workbook, started as a bill run starts. A failure is reported as the report's are.
void ElementalReport(ReportRunState& run, const QString& billId) {
    try {
        elementalworkbook::ElementalCostReport(run, billId);
    } catch (const std::exception& e) {
        // std::bad_alloc is a std::exception as well, so a shortage of memory is caught here too.
        // The last stage text goes along with the message.
        ReportError(51, QString::fromLocal8Bit(e.what()), QStringLiteral("ElementalCostExcel"),
                    QStringLiteral("frmReportPrint"), run.StageText, 0);
    }
}

// A number of the project's tblInfo, or `fallback` when it is missing or no number.
double InfoNumber(const HeadlessBillOpen& bill, const QString& name, double fallback) {
    const QString text =
        GetBillTableValue(bill.conData(), QStringLiteral("tblInfo"), name, fallback).toString().trimmed();
    return vb::IsNumeric(text) ? vb::CDblFormatted(text) : fallback;
}

// While it lives, the workbook a report shows is named on `err` and copied to `target`.
class WorkbookCapture {
public:
    // The former handler is kept in before_ for the destructor to put back. The new one holds this
    // and err, so both must outlive the time it is installed.
    WorkbookCapture(const QString& target, QTextStream& err) : target_(target) {
        excel::SetWorkbooksFolder(folder_.path());
        before_ = excel::SetOpenHandler([this, &err](const QString& path) {
            err << "workbook shown\t" << QFileInfo(path).fileName() << "\n";
            // Checked before the remove, so a target that cannot be written is explained on err
            // and left as it is.
            if (QString why; !os::IsWritableTarget(target_, &why)) {
                err << "The workbook " << target_ << " cannot be written: " << why << "\n";
                return false;
            }
            // QFile::copy does not overwrite. Without the remove, a second workbook shown in the
            // same run could not replace the first.
            QFile::remove(target_);
            written_ = QFile::copy(path, target_);
            return written_;
        });
    }
    ~WorkbookCapture() {
        // This body runs before the members are destroyed: the handler holding this is replaced
        // and the folder setting cleared before folder_ deletes its directory with what is in it.
        excel::SetOpenHandler(before_);
        excel::SetWorkbooksFolder({});
    }
    // A copy would leave the handler pointing at the first object and restore the old handler
    // twice.
    WorkbookCapture(const WorkbookCapture&) = delete;
    WorkbookCapture& operator=(const WorkbookCapture&) = delete;
    bool Written() const { return written_; }

private:
    QString target_;
    QTemporaryDir folder_;
    excel::OpenHandler before_;
    // The result of the last copy tried; it stays false when no workbook was shown.
    bool written_ = false;
};

} // namespace

DV_COMMAND(xl_ressheetname, "xl-ressheetname COUNTER NAME",
           "prints the name the resource workbook gives the sheet of section NAME at COUNTER") {
    bool ok = false;
    // value(0) gives an empty string when there are no arguments, so toInt fails instead of the
    // list being read out of range.
    qint32 counter = args.value(0).toInt(&ok);
    if (args.size() != 2 || !ok) {
        err << "usage: dvtool xl-ressheetname COUNTER NAME\n";
        return 2;
    }
    out << resourceworkbook::ResourceSheetName(counter, args[1]) << "\n";
    return 0;
}

DV_COMMAND(
    xl_report, "xl-report FILE TYPE OUT.xlsx [template=T.dvt] [NAME=VALUE]... [config=CONFIG]",
    "runs the report of TYPE (\"Resource - Detailed\", \"Resource - Simple\", \"Sidecast\") on the project "
    "FILE as Print runs it, or the elemental cost workbook (\"Elemental\") after the steps of a bill run "
    "before its first item, with the template T.dvt (else the dialog's); with the bill's sort keys, floor "
    "area and tax rate and the dialog's values as the bill stores them, each NAME=VALUE set, and the bill "
    "filtered by each FIELD=VALUE as the filter's boxes (code, element, location, group, trade, bill, "
    "supplier, type, level); prints \"box<TAB>NAME<TAB>0|1\" for each of the dialog's check boxes the run "
    "changed; saves the workbook at OUT.xlsx, or prints \"no workbook\" (exit 1); messages on stderr, "
    "questions answered No") {
    if (args.size() < 3) {
        err << kUsage;
        return 2;
    }
    XlChoices choices;
    if (!ReadXlChoices(args.mid(3), choices, err)) return 2;
    dvtool::EchoPrompter prompter(err);
    HeadlessBillOpen bill;
    if (!dvtool::OpenReportBill(bill, args[0], choices.configPath, err)) return 1;
    BillConnection = bill.conData();
    BillFloorArea = InfoNumber(bill, QStringLiteral("floorarea"), 100);
    BillVatRate = InfoNumber(bill, QStringLiteral("vat"), 20);
    BillCurrency = GetBillTableValue(bill.conData(), QStringLiteral("tblInfo"), QStringLiteral("currency"),
                                     QStringLiteral("£"))
                       .toString();
    if (choices.filtered && ApplyFilter(bill.Data(), choices.filter) != 0) return 1;

    ReportRunState run;
    run.Reset();
    if (!dvtool::ReportDialogValues(bill, choices.assignments, run.EditOptions().Dialog, err)) return 2;
    // Set after ReportDialogValues, so template= overrides whatever that call put in the box.
    if (!choices.templatePath.isEmpty())
        run.EditOptions().Dialog.SetText(QStringLiteral("txtPrinterTemplate"), choices.templatePath);
    const bool elemental = args[1] == QLatin1String("Elemental");
    // The elemental workbook takes the dialog's template even when none was named; the other types
    // leave CurrentTemplatePath alone unless template= was given.
    if (!choices.templatePath.isEmpty() || elemental)
        CurrentTemplatePath = run.Options().Dialog.Text(QStringLiteral("txtPrinterTemplate"));
    run.EditOptions().OutputOption = args[1];
    run.EditOptions().ReportType = args[1];
    // Static because Install is given bare pointers: the objects must still exist whenever a
    // service is used, up to the null installs below.
    static ResourceRateExplosion rates;
    static ExcelReportOutputs outputs;
    Service<RateExplosion>::Install(&rates);
    Service<ReportOutputs>::Install(&outputs);
    const QString target = QFileInfo(args[2]).absoluteFilePath();
    // Removed before the run, so a file left from an earlier one cannot pass for this run's
    // workbook.
    QFile::remove(target);
    bool written = false;
    // The boxes as they stand before the run, in the order of CheckBoxes(), which the comparison
    // below relies on to pair them by index.
    QList<bool> ticked;
    for (const QString& box : ReportOptions::CheckBoxes())
        ticked << run.Options().Dialog.Checked(box);
    {
        WorkbookCapture capture(target, err);
        dvtool::WarningsAnswer answer(err, false);
        if (elemental)
            ElementalReport(run, bill.ID());
        else
            CreateReport(run, bill.ID());
        ExcelApp.reset(); // a workbook the run kept is shown here, into the capture
        // Read after the reset, since a workbook kept until then sets the flag only there, and
        // before the capture goes out of scope.
        written = capture.Written();
    }
    for (qsizetype i = 0; i < ticked.size(); ++i) {
        const QString box = ReportOptions::CheckBoxes().at(i);
        // Only a changed box is printed, with its new state: one that was ticked before the run
        // gives 0.
        if (run.Options().Dialog.Checked(box) != ticked.at(i))
            out << "box\t" << box << "\t" << (ticked.at(i) ? 0 : 1) << "\n";
    }
    ReportRecordset.reset();
    Service<RateExplosion>::Install(nullptr);
    Service<ReportOutputs>::Install(nullptr);
    run.CloseTemplate();
    bill.Close();
    BillConnection.reset();
    // Also reached when a workbook was shown but could not be copied to the target.
    if (!written) {
        out << "no workbook\n";
        return 1;
    }
    return 0;
}
