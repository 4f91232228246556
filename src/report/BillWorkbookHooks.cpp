/*
 * Keeps one program-wide set of hooks and passes the run's workbook calls to it, each hook tested
 * for being empty before it is called.
 */
#include "report/BillWorkbookHooks.h"

#include "report/ReportRunState.h"

namespace {

BillWorkbookHooks& Hooks() {
    static BillWorkbookHooks hooks;
    return hooks;
}

} // namespace

// The old set is moved out before the new one overwrites it, so a caller can hand the result back
// later to restore it.
BillWorkbookHooks SetBillWorkbookHooks(BillWorkbookHooks hooks) {
    BillWorkbookHooks before = std::move(Hooks());
    Hooks() = std::move(hooks);
    return before;
}

const BillWorkbookHooks& GetBillWorkbookHooks() {
    return Hooks();
}

int ReportRunState::XLNewSectionSheet(const QString& name) {
    const BillWorkbookHooks& h = Hooks();
    return h.NewSectionSheet ? h.NewSectionSheet(*this, name) : 1;
}

void ReportRunState::PageTotalExcel() {
    if (Hooks().PageTotal) Hooks().PageTotal(*this);
}

void ReportRunState::XLPageBreak() {
    if (Hooks().PageBreak) Hooks().PageBreak(*this);
}

void ReportRunState::XLFillPage() {
    if (Hooks().FillPage) Hooks().FillPage(*this);
}
