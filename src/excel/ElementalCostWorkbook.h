#pragma once
// The elemental cost workbook: the bill's cost broken down by its first sort key, one section sheet per
// section (made as the bill workbook makes them) listing the items with their extensions and the cost per
// square metre and per square foot of the bill's floor area, then a "Summary" sheet that links every
// section's total and adds them up. It is shown as "<project> - Elemental Cost".
//
// The caller starts it as a bill run starts: the work table built and sorted (ReportRecordset open) and the
// printer template loaded into the run state, whose widths, margins and headings the section sheets take.

#include <QString>

class ReportRunState;

namespace elementalworkbook {

// The workbook started as a bill run starts: the bill's calculations checked (the check writes its
// corrections into the bill), the work table built and sorted and the printer template loaded, then
// ElementalCostExcel. A bill that cannot be written (another program holds it, or it is read-only) is refused
// in words ("The elemental cost workbook was not made: the bill … could not be written: …") and nothing is
// made. False when the workbook was not started: refused, or a step of the start failed (said by the step).
bool ElementalCostReport(ReportRunState& run, const QString& billId);

// The whole workbook. A first section name that is empty or holds "]" is refused with a message and nothing
// is shown; so is a bill whose total or a section's total is too large to count, in the words a report is
// refused in. A section sheet that cannot be made ends the run (LastDbResult 1) with the workbook written so
// far; any other failure of the workbook is reported and ends it the same way. Clears the dialog's "Include
// Section Information".
void ElementalCostExcel(ReportRunState& run);

// Readies the last (current) section sheet for the cost-per-area columns: "#,##0.00" and a thin right edge
// on G and H, their captions on the row above XLCurrentRow, column A 20 wide, landscape.
void XLCostPerAreaColumns(ReportRunState& run);

} // namespace elementalworkbook
