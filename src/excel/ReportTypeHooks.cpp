/*
 * Registers the workbook reports as callbacks that each receive the run state when a report is
 * run; the dimension one looks up the current bill at that moment, not at installation.
 */
#include "excel/ReportTypeHooks.h"

#include "calc/BillContext.h"
#include "excel/DimReport.h"
#include "excel/ResourceWorkbook.h"
#include "excel/SidecastWorkbooks.h"
#include "report/ReportDispatch.h"
#include "report/ReportRunState.h"

void InstallReportTypeHooks() {
    // The set returned here goes back in at the end with four members replaced, so its other
    // members stay as returned.
    ReportTypeHooks hooks = SetReportTypeHooks({});
    hooks.DimReport = [](ReportRunState& run) {
        BillContext* bill = CurrentBill();
        if (!bill) return;
        DimReport report(*bill, run.Dialog.Text(QStringLiteral("txtReportHeading")),
                         run.Dialog.Text(QStringLiteral("txtProjReference")), run.OutputOption);
        report.SetStatusText = run.Display.Status;
        report.ShowProgressBar = run.Display.ProgressVisible;
        report.SetProgress = run.Display.Progress;
        report.CreateDimReport();
    };
    hooks.ResourceDetailedExcel = [](ReportRunState& run) { resourceworkbook::ResourceDetailedExcel(run); };
    hooks.ResourceSimpleExcel = [](ReportRunState& run) { sidecastworkbooks::ResourceSimpleExcel(run); };
    hooks.SidecastExcel = [](ReportRunState& run) { sidecastworkbooks::SidecastExcel(run); };
    SetReportTypeHooks(std::move(hooks));
}
