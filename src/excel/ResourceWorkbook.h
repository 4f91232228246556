#pragma once
// The "Resource - Detailed" workbook: one sheet per section of the bill with every row of the report and,
// under each measured item, its resource lines from the rate work table (composites exploded), the derived
// figures written as formulas over the row; then a "Summary" of the sections' costs by resource category
// with overheads, tax and cost per square metre, and a "Bill of Materials" with one row per resource at each
// price it is bought at (its quantity as the items order it, a composite line's discount on its price) and
// a Totals row, with a note of why it is not the bill's where it is not.
//
// The run works on the report run's state (ReportRecordset built and sorted, the dialog's values) and on the
// current bill; it writes on the last sheet of the workbook in ExcelApp. A single step that the workbook
// refuses is skipped and the run goes on; a query the run loops over that does not open is reported once and
// ends the run with the workbook written so far. The workbook is shown as "<project> - Resources".

#include "platform/jet/Jet.h"

#include <QString>
#include <QtGlobal>

class ReportRunState;

namespace excel {
class Worksheet;
}

namespace resourceworkbook {

// The whole run.
void ResourceDetailedExcel(ReportRunState& run);

// The run's second half, after the last section sheet: the Summary and the Bill of Materials from the rate
// work table of the bill on `bill`, then the workbook shown.
void SummaryAndMaterials(ReportRunState& run, const jet::ConnectionPtr& bill);
// A query the run loops over did not open: reported (LastDbResult, LastErrorText) as the run's failure.
void ReportLoopQueryFailure();

// The name a resource sheet takes: what follows the first "~", cut to 28 characters, "Bill" when empty,
// cut before the first of each of / \ * ? [ ] in turn, after `counter` written with at least two digits and
// "-". The counter grows by one.
QString ResourceSheetName(qint32& counter, const QString& sectionName);
// Adds a sheet after the last one, makes it active, names it (ResourceSheetName with XLSheetNumber, kept in
// NewSheetName) and lays it out: widths A 15, B 30, C 20; top-aligned wrapped text on A:Q; "0.00" on D:P. A
// name the workbook refuses leaves the sheet with its own name and without the layout.
void XLNewResourceSheet(ReportRunState& run, const QString& sectionName);
// The older variant that nothing calls: the name as given after the counter, the alignment on A:F and
// "0.00" on E:F.
void XLNewSimpleResourceSheet(ReportRunState& run, const QString& sectionName);
// The fourteen headings of a section sheet in `row` from `firstColumn`.
void ResourceSheetHeadings(excel::Worksheet& sheet, int firstColumn, int row);
// Row 2 bold; A2 to N`lastRow` a thin grid in a medium outline.
void FormatSectionSheet(excel::Worksheet& sheet, qint32 lastRow);
// The Summary's formats, placed from the "Cost per square metre" row `lastRow`; the border, sums and
// formats reach `lastColumn` (at least H). A step that fails is skipped.
void FormatSummarySheet(excel::Worksheet& sheet, qint32 lastRow, int lastColumn = 8);
// The Bill of Materials' formats down to `lastRow`; stops at the first step that fails.
void FormatBOM(excel::Worksheet& sheet, qint32 lastRow);

} // namespace resourceworkbook
