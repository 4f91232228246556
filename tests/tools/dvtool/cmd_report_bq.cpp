// The report that Print runs, on files: the bill of quantities run (or another report type) with the
// dialog's values, and the previewed document it ends in.

#include "DvTool.h"
#include "DvToolSupport.h"
#include "ReportDriver.h"

#include "core/mdlGlobal.h"
#include "excel/ExcelReportOutputs.h"
#include "pdf/PdfShell.h"
#include "platform/excel/ExcelApp.h"
#include "platform/print/PrintEngine.h"
#include "platform/vb/Vb.h"
#include "report/ReportDispatch.h"
#include "report/ReportRunState.h"
#include "resources/ResourceAnalysis.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

namespace {

// Messages to the error stream, questions answered No, and the save dialog answered with `file` (cancelled
// when there is none).
class RunPrompter : public dvtool::EchoPrompter {
public:
    RunPrompter(QTextStream& err, QString file) : EchoPrompter(err), file_(std::move(file)) {}
    std::optional<QString> FileDialog(const ui::FileRequest&) override {
        if (file_.isEmpty()) return std::nullopt;
        return file_;
    }

private:
    QString file_;
};

struct DriverChoices {
    QString file;
    QString shown; // the folder that keeps the workbooks the report shows
    int abortAfter = 0;
    bool excelTab = false;
    QString locale;          // the user's number format: the separators of this locale's data
    QStringList assignments; // the dialog's NAME=VALUE
};

bool ReadChoices(const QStringList& args, DriverChoices& c, QTextStream& err) {
    for (const QString& a : args) {
        if (a.startsWith(QLatin1String("file="))) {
            c.file = QFileInfo(a.mid(5)).absoluteFilePath();
        } else if (a.startsWith(QLatin1String("abort="))) {
            bool ok = false;
            c.abortAfter = a.mid(6).toInt(&ok);
            if (!ok || c.abortAfter < 1) {
                err << "abort takes a number of rows from 1\n";
                return false;
            }
        } else if (a.startsWith(QLatin1String("shown="))) {
            c.shown = QFileInfo(a.mid(6)).absoluteFilePath();
            if (!QDir().mkpath(c.shown)) {
                err << "shown: the folder " << c.shown << " cannot be made\n";
                return false;
            }
        } else if (a.startsWith(QLatin1String("locale="))) {
            c.locale = a.mid(7);
        } else if (a == QLatin1String("tab=excel")) {
            c.excelTab = true;
        } else {
            c.assignments << a;
        }
    }
    return true;
}

// Each cell written to the workbook of the run, as "cell SHEET ROW COLUMN CONTENT FORMAT" (TAB-separated; a
// formula as it stands in the cell; line ends and tabs escaped).
QStringList CellLines(const excel::Workbook& book) {
    QStringList lines;
    for (int s = 1; s <= book.Count(); ++s) {
        const excel::Worksheet* sheet = book.Sheet(s);
        for (const auto& [at, cell] : sheet->CellMap()) {
            if (!cell.HasContent()) continue;
            QString content = cell.formula.isEmpty() ? sheet->Text(at.first, at.second) : cell.formula;
            content.replace(u'\r', QStringLiteral("\\r"))
                .replace(u'\n', QStringLiteral("\\n"))
                .replace(u'\t', QStringLiteral("\\t"));
            lines << QStringList{QStringLiteral("cell"),     sheet->Name(), QString::number(at.first),
                                 QString::number(at.second), content,       cell.Format().numberFormat}
                         .join(u'\t');
        }
    }
    return lines;
}

double FloorArea(const HeadlessBillOpen& bill) {
    const QVariant v =
        GetBillTableValue(bill.conData(), QStringLiteral("tblInfo"), QStringLiteral("floorarea"), 100);
    const QString text = v.toString().trimmed();
    return vb::IsNumeric(text) ? vb::CDblFormatted(text) : 100;
}

} // namespace

DV_COMMAND(report,
           "report BILL TEMPLATE CONFIG [NAME=VALUE ...] [file=PATH] [abort=N] [tab=excel] [shown=DIR] "
           "[locale=NAME]",
           "runs the report of the output option on BILL as Print does, with the dialog's values as the bill "
           "stores them and each NAME=VALUE set as it stands; file= answers the save dialog, abort= presses "
           "Abort after N rows, tab=excel presses Print on the Excel Options tab, shown= keeps the workbooks "
           "the report shows in DIR, locale= takes the user's decimal and group separators from the named "
           "locale (Qt's own data, whatever the system has installed). Prints the previewed "
           "document's dump and then each cell of a workbook written as "
           "cell<TAB>SHEET<TAB>ROW<TAB>COLUMN<TAB>CONTENT<TAB>FORMAT, or \"no preview\" (exit 1); exit 1 too "
           "when the CITE file was refused and not written; messages on stderr, "
           "questions answered No") {
    DriverChoices choices;
    if (args.size() < 3 || !ReadChoices(args.mid(3), choices, err)) {
        err << "usage: dvtool report BILL TEMPLATE CONFIG [NAME=VALUE ...] [file=PATH] [abort=N] "
               "[tab=excel] [shown=DIR] [locale=NAME]\n";
        return 2;
    }
    if (!choices.locale.isEmpty()) {
        const QLocale locale(choices.locale);
        vb::SetNumberSeparators(locale.decimalPoint().front(), locale.groupSeparator().front());
    }
    RunPrompter prompter(err, choices.file);
    const QString dataFolder = qEnvironmentVariable("DV_DATA_FOLDER", QCoreApplication::applicationDirPath());
    DataFolder = QDir(dataFolder).absolutePath() + "/";
    HeadlessBillOpen bill;
    if (!dvtool::OpenReportBill(bill, args[0], args[2], err)) return 1;
    BillConnection = bill.conData();
    CurrentBillPath = QFileInfo(args[0]).absoluteFilePath(); // the PDF goes beside it
    BillFloorArea = FloorArea(bill);

    ReportRunState run;
    run.Reset();
    if (!dvtool::ReportDialogValues(bill, choices.assignments, run.EditOptions().Dialog, err)) return 2;
    const QString templatePath = QFileInfo(args[1]).absoluteFilePath();
    run.EditOptions().Dialog.SetText(QStringLiteral("txtPrinterTemplate"), templatePath);
    run.EditOptions().OutputOption = choices.excelTab
                                         ? QStringLiteral("Preview + Excel")
                                         : run.Options().Dialog.Text(QStringLiteral("cboOutputOption"));
    run.EditOptions().ReportType = ReportTypeFor(run.Options().OutputOption);
    if (TakesTemplatePath(run.Options().OutputOption)) CurrentTemplatePath = templatePath;
    run.Display.Progress = [&run, &choices](int) {
        if (choices.abortAfter > 0 && run.ItemIndex == choices.abortAfter) run.Stop.Request();
    };
    static ResourceRateExplosion rates;
    static ExcelReportOutputs outputs;
    Service<RateExplosion>::Install(&rates);
    Service<ReportOutputs>::Install(&outputs);

    std::shared_ptr<print::PrintDocument> previewed;
    const print::EndDocHandler before =
        print::SetEndDocHandler([&previewed](std::shared_ptr<print::PrintDocument> doc, int mode) {
            if (mode == print::kEndDocPreview) previewed = std::move(doc);
        });
    // A workbook the report shows is saved aside (in a temporary folder unless shown= names one) and named on
    // the error stream, never opened; its cells are kept for the lines after the document. Nor is the PDF's
    // folder opened.
    QStringList cells;
    QTemporaryDir shownFolder;
    // Removed below, never by its destructor, which would end the process if removing it ran out of memory
    // while a shortage was on its way to main's words (the folder is then left behind).
    shownFolder.setAutoRemove(false);
    excel::SetWorkbooksFolder(choices.shown.isEmpty() ? shownFolder.path() : choices.shown);
    const excel::OpenHandler openBefore = excel::SetOpenHandler([&err, &cells](const QString& path) {
        err << "workbook shown\t" << QFileInfo(path).fileName() << "\n";
        if (ExcelApp && ExcelApp->ActiveWorkbook()) cells << CellLines(*ExcelApp->ActiveWorkbook());
        return true;
    });
    const pdf::FolderOpener folderBefore = pdf::SetFolderOpener([](const QString&) { return true; });
    {
        dvtool::WarningsAnswer answer(err, false);
        CreateReport(run, bill.ID());
        ExcelApp.reset();
    }
    const bool citeRefused = run.CiteRefused();
    excel::SetOpenHandler(openBefore);
    excel::SetWorkbooksFolder({});
    shownFolder.remove();
    pdf::SetFolderOpener(folderBefore);
    print::SetEndDocHandler(before);
    run.CloseTemplate();
    ReportRecordset.reset();
    Service<RateExplosion>::Install(nullptr);
    Service<ReportOutputs>::Install(nullptr);
    bill.Close();
    BillConnection.reset();
    if (!previewed) {
        out << "no preview\n";
        return 1;
    }
    for (const QString& line : previewed->Dump())
        out << line << "\n";
    for (const QString& line : cells)
        out << line << "\n";
    return citeRefused ? 1 : 0;
}
