/*
 * Connects the report dialog's run to the workbook builders: the dimension report is made here
 * from the dialog's texts, output option and display callbacks and run to its end, while the other
 * outputs pass the run state straight on.
 */
#include "excel/ExcelReportOutputs.h"

#include "calc/BillContext.h"
#include "excel/DimReport.h"
#include "excel/ResourceWorkbook.h"
#include "excel/SidecastWorkbooks.h"
#include "report/ReportRunState.h"

void ExcelReportOutputs::DimReport(ReportRunState& run) {
    BillContext* bill = CurrentBill();
    // The constructor takes the bill by reference, so without a current bill no report is made.
    if (!bill) return;
    ::DimReport report(*bill, run.Options().Dialog.Text(QStringLiteral("txtReportHeading")),
                       run.Options().Dialog.Text(QStringLiteral("txtProjReference")),
                       run.Options().OutputOption);
    report.SetStatusText = run.Display.Status;
    report.ShowProgressBar = run.Display.ProgressVisible;
    report.SetProgress = run.Display.Progress;
    report.CreateDimReport();
}

void ExcelReportOutputs::ResourceDetailedExcel(ReportRunState& run) {
    resourceworkbook::ResourceDetailedExcel(run);
}

void ExcelReportOutputs::ResourceSimpleExcel(ReportRunState& run) {
    sidecastworkbooks::ResourceSimpleExcel(run);
}

void ExcelReportOutputs::SidecastExcel(ReportRunState& run) {
    sidecastworkbooks::SidecastExcel(run);
}
