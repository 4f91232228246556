// A report run's page on files: the first page's furniture, a page total, and the measures of the rows.

#include "CommandHelpers.h"
#include "DvTool.h"
#include "DvToolSupport.h"
#include "ReportDriver.h"

#include "core/mdlGlobal.h"
#include "platform/print/PrintEngine.h"
#include "report/ReportRunState.h"
#include "report/ReportWorkTable.h"

#include <QFileInfo>

namespace {

using cmdhelp::Number;

// The bill copied and sorted as a report does, with the dialog's values, and a run started on the template.
// 0, or the failure's exit code (said on `err`).
int StartRun(const QStringList& args, HeadlessBillOpen& bill, ReportRunState& run, QTextStream& err) {
    // The dialog's values go into the run's options before the copy and sort, since SortData is
    // told from them whether prices are included. Exit code 2 marks values that could not be
    // applied, 1 a failure of the bill, the copy or the template.
    if (!dvtool::OpenReportBill(bill, args[0], args[2], err)) return 1;
    run.Reset();
    if (!dvtool::ReportDialogValues(bill, args.mid(3), run.EditOptions().Dialog, err)) return 2;
    {
        // The block limits the standing answer to the warnings of the copy and the sort. It is set
        // not to cancel, so SortData's outcome is not looked at.
        dvtool::WarningsAnswer answer(err, false);
        if (CreateDVPT(bill.ID()) != 0) return 1;
        SortData(run.Options().Dialog.Checked(QStringLiteral("chkIncludePrices")));
    }
    // Initialise is not handed the template's path, so this global has to be set before the call.
    // Success is then judged by the template's connection being open.
    CurrentTemplatePath = QFileInfo(args[1]).absoluteFilePath();
    run.Initialise(QString());
    if (!run.ReportTemplateConnection || !run.ReportTemplateConnection->IsOpen()) return 1;
    return 0;
}

// Ends the document and prints its dump.
void EndAndDump(int doc, QTextStream& out) {
    // The ended document reaches this function only through the handler, which stores it in a
    // local captured by reference. The former handler must therefore be back before the function
    // returns. When no document is handed over, nothing is printed.
    std::shared_ptr<print::PrintDocument> ended;
    const print::EndDocHandler before =
        print::SetEndDocHandler([&ended](std::shared_ptr<print::PrintDocument> d, int) { ended = d; });
    dpEndDoc(doc, print::kEndDocPreview);
    print::SetEndDocHandler(before);
    if (ended)
        for (const QString& line : ended->Dump())
            out << line << "\n";
}

} // namespace

// StartRun prepares the rows and the template, then the document is started, the page values are
// reset and the page is drawn, in that order. Failures inside StartRun skip the drawing but still
// pass through the clean-up at the end.
DV_COMMAND(report_page, "report-page BILL TEMPLATE CONFIG [NAME=VALUE ...]",
           "copies and sorts BILL, starts a run on TEMPLATE with the dialog's values and draws the first "
           "page's furniture and foot text; prints the document's dump, then \"PageBottom N\"") {
    if (args.size() < 3) {
        err << "usage: dvtool report-page BILL TEMPLATE CONFIG [NAME=VALUE ...]\n";
        return 2;
    }
    dvtool::EchoPrompter prompter(err);
    HeadlessBillOpen bill;
    ReportRunState run;
    int rc = StartRun(args, bill, run, err);
    if (rc == 0) {
        run.InitDDoc();
        run.Page.ResetValues();
        run.BasePage(QString());
        run.CollectionAdditions(QString());
        // The document is ended and dumped before its handle is checked. A handle below 1 means it
        // did not start, and turns the exit code to 1 after the PageBottom line is out.
        EndAndDump(run.Out.DocHandle, out);
        out << "PageBottom " << Number(run.Page.PageBottom.toDouble()) << "\n";
        if (run.Out.DocHandle < 1) rc = 1;
    }
    run.CloseTemplate();
    // ReportRecordset is a global and would outlive this command, so it is released by hand,
    // before the bill is closed.
    ReportRecordset.reset();
    bill.Close();
    return rc;
}

DV_COMMAND(page_total, "page-total TEMPLATE SUM1 [SUM2 [SUM3]]",
           "prints a page's totals with TEMPLATE on a new document; prints the texts written (dump lines) "
           "and \"totals T1 T2 T3\" as the page record keeps them") {
    if (args.size() < 2 || args.size() > 4) {
        err << "usage: dvtool page-total TEMPLATE SUM1 [SUM2 [SUM3]]\n";
        return 2;
    }
    dvtool::EchoPrompter prompter(err);
    ReportRunState run;
    run.Reset();
    CurrentTemplatePath = QFileInfo(args[0]).absoluteFilePath();
    run.Initialise(QStringLiteral("preview"));
    if (LastDbResult != 0) return 1;
    run.Out.DocHandle = dpStartDoc(0, QStringLiteral("page-total"), QString(), 1, 9, 0, -1, 140);
    if (print::ReportStartFailure(run.Out.DocHandle)) return 1;
    // The page record must exist before PageTotal runs, because the totals printed at the end are
    // read back from it.
    run.CurrentPage = std::make_shared<clsPage>();
    run.Totals.PageSum1 = itemamount::Money::FromAmount(args[1].toDouble());
    run.Totals.PageSum2 = itemamount::Money::FromAmount(args.value(2).toDouble());
    run.Totals.PageSum3 = itemamount::Money::FromAmount(args.value(3).toDouble());
    run.PageTotal();
    // The dump goes into a string first so that only its "text " lines are passed on. The flush
    // makes sure the string is complete before it is split.
    QString lines;
    QTextStream collect(&lines);
    EndAndDump(run.Out.DocHandle, collect);
    collect.flush();
    for (const QString& line : lines.split(u'\n'))
        if (line.startsWith(QLatin1String("text "))) out << line << "\n";
    out << "totals " << itemamount::PlainText(run.CurrentPage->Total()) << " "
        << itemamount::PlainText(run.CurrentPage->Total2()) << " "
        << itemamount::PlainText(run.CurrentPage->Total3()) << "\n";
    run.CloseTemplate();
    return 0;
}

DV_COMMAND(report_measure, "report-measure BILL TEMPLATE CONFIG [NAME=VALUE ...]",
           "copies and sorts BILL and starts a run on TEMPLATE; prints per report row its Primary Code, the "
           "lines its description wraps to and the room down to the next quantity line (\"-\" when none)") {
    if (args.size() < 3) {
        err << "usage: dvtool report-measure BILL TEMPLATE CONFIG [NAME=VALUE ...]\n";
        return 2;
    }
    dvtool::EchoPrompter prompter(err);
    HeadlessBillOpen bill;
    ReportRunState run;
    const int rc = StartRun(args, bill, run, err);
    if (rc == 0) {
        // rs points to the same recordset as the global, so moving it also moves ReportRecordset.
        // fnDistToNextQ is given no row, which is why it is called inside the loop while the
        // recordset stands on the row being printed.
        const jet::RecordsetPtr rs = ReportRecordset;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            clsItem item;
            item.SetProperties(rs, run.TemplateLevels);
            // The description wraps in the column's width less the item's own indent: a column 10
            // wide with an indent of 0.5 leaves 9.5 for the text.
            const qint32 lines =
                run.FnNumberOfLines(item, run.txtTest, run.Page.DescriptionWidth - item.Indent().toDouble());
            const QVariant distance = run.fnDistToNextQ();
            out << item.PrimaryCode().toString() << "\t" << lines << "\t"
                << (distance.isNull() ? QStringLiteral("-") : Number(distance.toDouble())) << "\n";
        }
    }
    run.CloseTemplate();
    ReportRecordset.reset();
    bill.Close();
    return rc;
}
