// The stand-alone report workbooks on files: the report of a type run on a project as Print runs it, the
// workbook saved where asked; and the sheet names the resource workbook gives.

#include "DvTool.h"
#include "DvToolSupport.h"
#include "ReportDriver.h"

#include "core/mdlGlobal.h"
#include "excel/ReportTypeHooks.h"
#include "excel/ResourceWorkbook.h"
#include "platform/excel/ExcelApp.h"
#include "platform/vb/Vb.h"
#include "report/ReportDispatch.h"
#include "report/ReportRunState.h"
#include "resources/ResourceAnalysis.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

const char* const kUsage =
    "usage: dvtool xl-report FILE TYPE OUT.xlsx [template=T.dvt] [NAME=VALUE]... [config=CONFIG]\n";

struct XlChoices {
    QString templatePath;
    QString configPath;
    QStringList assignments;
};

void ReadChoices(const QStringList& args, XlChoices& c) {
    for (const QString& a : args) {
        if (a.startsWith(QLatin1String("template=")))
            c.templatePath = QFileInfo(a.mid(9)).absoluteFilePath();
        else if (a.startsWith(QLatin1String("config=")))
            c.configPath = a.mid(7);
        else
            c.assignments << a;
    }
}

// A number of the project's tblInfo, or `fallback` when it is missing or no number.
double InfoNumber(const HeadlessBillOpen& bill, const QString& name, double fallback) {
    const QString text =
        GetBillTableValue(bill.conData(), QStringLiteral("tblInfo"), name, fallback).toString().trimmed();
    return vb::IsNumeric(text) ? vb::CDbl(text) : fallback;
}

// While it lives, the workbook a report shows is named on `err` and copied to `target`.
class WorkbookCapture {
public:
    WorkbookCapture(const QString& target, QTextStream& err) : target_(target) {
        excel::SetWorkbooksFolder(folder_.path());
        before_ = excel::SetOpenHandler([this, &err](const QString& path) {
            err << "workbook shown\t" << QFileInfo(path).fileName() << "\n";
            QFile::remove(target_);
            written_ = QFile::copy(path, target_);
            return written_;
        });
    }
    ~WorkbookCapture() {
        excel::SetOpenHandler(before_);
        excel::SetWorkbooksFolder({});
    }
    WorkbookCapture(const WorkbookCapture&) = delete;
    WorkbookCapture& operator=(const WorkbookCapture&) = delete;
    bool Written() const { return written_; }

private:
    QString target_;
    QTemporaryDir folder_;
    excel::OpenHandler before_;
    bool written_ = false;
};

} // namespace

DV_COMMAND(xl_ressheetname, "xl-ressheetname COUNTER NAME",
           "prints the name the resource workbook gives the sheet of section NAME at COUNTER") {
    bool ok = false;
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
    "FILE as Print runs it, with its "
    "sort keys, floor area and tax rate and the dialog's values as the bill stores them, each NAME=VALUE "
    "set; saves the workbook at OUT.xlsx, or prints \"no workbook\" (exit 1); messages on stderr, "
    "questions answered No") {
    if (args.size() < 3) {
        err << kUsage;
        return 2;
    }
    XlChoices choices;
    ReadChoices(args.mid(3), choices);
    dvtool::EchoPrompter prompter(err);
    HeadlessBillOpen bill;
    if (!dvtool::OpenReportBill(bill, args[0], choices.configPath, err)) return 1;
    BillConnection = bill.conData();
    BillFloorArea = InfoNumber(bill, QStringLiteral("floorarea"), 100);
    BillVatRate = InfoNumber(bill, QStringLiteral("vat"), 20);

    ReportRunState run;
    run.Reset();
    if (!dvtool::ReportDialogValues(bill, choices.assignments, run.Dialog, err)) return 2;
    if (!choices.templatePath.isEmpty()) {
        run.Dialog.SetText(QStringLiteral("txtPrinterTemplate"), choices.templatePath);
        CurrentTemplatePath = choices.templatePath;
    }
    run.OutputOption = args[1];
    run.ReportType = args[1];
    InstallReportRateTableBuilder();
    InstallReportTypeHooks();
    const QString target = QFileInfo(args[2]).absoluteFilePath();
    QFile::remove(target);
    bool written = false;
    {
        WorkbookCapture capture(target, err);
        dvtool::WarningsAnswer answer(err, false);
        AbortRequested = false;
        CreateReport(run, bill.ID());
        ExcelApp.reset(); // a workbook the run kept is shown here, into the capture
        written = capture.Written();
    }
    ReportRecordset.reset();
    SetRateTableBuilder(nullptr);
    SetReportTypeHooks({});
    run.CloseTemplate();
    bill.Close();
    BillConnection.reset();
    if (!written) {
        out << "no workbook\n";
        return 1;
    }
    return 0;
}
