/*
 * Passes the run's workbook calls to the installed steps, looked up again at each call; with none
 * installed, page totals, breaks and fills do nothing.
 */
#include "report/BillWorkbookSteps.h"

#include "report/ReportRunState.h"

int ReportRunState::XLNewSectionSheet(const QString& name) {
    BillWorkbookSteps* steps = Service<BillWorkbookSteps>::Get();
    // Without steps the result is 1, the same as a sheet that could not be made.
    return steps ? steps->NewSectionSheet(*this, name) : 1;
}

void ReportRunState::PageTotalExcel() {
    if (BillWorkbookSteps* steps = Service<BillWorkbookSteps>::Get()) steps->PageTotal(*this);
}

void ReportRunState::XLPageBreak() {
    if (BillWorkbookSteps* steps = Service<BillWorkbookSteps>::Get()) steps->PageBreak(*this);
}

void ReportRunState::XLFillPage() {
    if (BillWorkbookSteps* steps = Service<BillWorkbookSteps>::Get()) steps->FillPage(*this);
}
