#pragma once
// The formatted bill workbook of the output option "Preview + Excel": one sheet per section of the bill (and
// one for the final summary); every printed page a block of rows on its section's sheet, opened by two
// heading rows and closed by a "To Collection" row that sums the page, filled with empty rows to one height
// and followed by a page break; and the collection page's rows, which link the page totals (or the
// sub-sections' collection totals) and sum them.
//
// The steps work on the report run's state and write on the last sheet of the workbook in ExcelApp, the
// sheet of the section being printed. The run reaches them through billworkbook::Steps, installed as its
// BillWorkbookSteps (report/BillWorkbookSteps.h). A failure of the workbook is an excel::ExcelError; each
// step says what becomes of it. The steps run for every page: they turn the event loop now and then, not at
// each step.

#include "report/BillWorkbookSteps.h"

#include <QString>
#include <QtGlobal>

namespace excel {
class Worksheet;
}

namespace billworkbook {

// ---- Sheets ----

// The sheet name made from a section's name: what follows its first "~", cut to 28 characters, "Bill" when
// empty, each of / \ * ? [ ] : ! as "-", apostrophes removed (unless `dropApostrophes` is false), after the
// counter written with at least two digits and "-"; from three digits on the name is cut so that the whole
// keeps to the workbook's 31 characters. The counter grows by one.
QString SheetName(qint32& counter, const QString& name, bool dropApostrophes = true);

// Adds the section's sheet after the last one and lays it out: name, column widths and formats, page set-up,
// headers and footers, and the headings in rows 1 and 2. Leaves XLCurrentRow on the first item row (4),
// XLPageHeadingRow 1, XLRowIncrement from the template's "xlincrement" + 1, NewSheetName set and the counter
// one higher. 1 when the workbook refused a step (what was done stays), else 0.
int XLNewSectionSheet(ReportRunState& run, const QString& name);

// The heading row at XLCurrentRow and the caption row below it (on a collection page, ClosingSection, only
// the "Total" heading and the total columns' captions). XLCurrentRow is unchanged afterwards; a failure ends
// the headings there silently (while the caption row is written, XLCurrentRow stays on it).
void XLColumnHeadings(ReportRunState& run);

// A thin frame round the two heading rows at XLCurrentRow; XLCurrentRow moves two rows down.
void XLHeadingBorders(ReportRunState& run);

// The six header and footer sections of the last sheet, in the heading font, from the dialog's boxes.
void XLHeaderFooter(ReportRunState& run);

// A header or footer box's text with its code expanded: "&header"/"&heading", "&projectreference"/
// "&projref", "&section"/"&element" (empty on a collection page), "&date" (dd-MMM-yyyy), "&filename"; the
// code must be the whole box and is matched without regard to case; anything else passes as typed. A result
// of exactly "Bill" becomes empty.
QString GetHeaderFooter(const ReportRunState& run, const QString& text);

// The older sheet maker (nothing calls it): widths from the settings store, fixed A4 portrait set-up, no
// headers, footers or heading borders; XLCurrentRow is left at 1.
void XLNewSheetFixedWidths(ReportRunState& run, const QString& name);

// ---- Paging ----

// Caps the page's row heights (at 400 points, or with the setting "excelmultiline" on at the height of the
// page's first item row; the setting is read at the run's first page) and fills the page with empty rows
// until its rows add up to XLPageHeight points; may move XLCurrentRow down. A row of no height below the page
// counts as 15 points.
void XLFillPage(ReportRunState& run);

// Closes the page: fills it, writes its "To Collection" row (a sum of the page in each ticked rate's total
// column) and, below it, `pageLabel` as text; records the total row on CurrentPage and draws the rows'
// edges. Leaves XLCurrentRow on the label row.
void PageTotalExcel(ReportRunState& run, const QString& pageLabel);

// A page break below XLCurrentRow and the next page's headings; leaves XLPageHeadingRow on the new page's
// first heading row and XLCurrentRow on its first item row.
void XLPageBreak(ReportRunState& run);

// The printed page number of the active cell of the workbook's active sheet (nothing calls it); a sheet
// without page breaks fails.
qint32 XLPageInfo();
// Always 0 (nothing calls it).
qint32 XLPageNumber();

// ---- The collection page ----
// These pass over their own failures, statement by statement, as the collection page does.

// "Collection From" at XLCurrentRow; XLBlockStartRow becomes that row.
void XLCollectionHeading(ReportRunState& run);
// The next row: the line's text and its links to page `position`'s "To Collection" cells (from 1 in
// Pages), or, while sub-sections are listed, to sub-section `position`'s collection total on its sheet.
void XLCollectionLine(ReportRunState& run, const QString& text, int position);
// Fills the page and writes the collection's total row (the record's name and the collection text, a sum
// of each ticked rate's column from below the heading), its edges and two cleared rows; the total row goes
// to the record and to XLCollectionTotalRows at `position`. XLCurrentRow ends two rows below the total.
void XLCollectionClose(ReportRunState& run, clsSection& record, int position);

// ---- Shared ----

// The last sheet of the workbook in ExcelApp; an ExcelError when there is none.
excel::Worksheet& LastSheet();
// The sheet's last column: the first total column plus the number of ticked extra rates.
int LastColumn(const ReportRunState& run);
// Rate k (1 to 6) is written: rate 1 always, the others when their box is ticked.
bool RateWritten(const ReportRunState& run, int k);

// The steps as the report run reaches them (the program installs one).
class Steps : public BillWorkbookSteps {
public:
    int NewSectionSheet(ReportRunState& run, const QString& name) override;
    void PageTotal(ReportRunState& run) override;
    void PageBreak(ReportRunState& run) override;
    void FillPage(ReportRunState& run) override;
    void CollectionHeading(ReportRunState& run) override;
    void CollectionLine(ReportRunState& run, const QString& text, int position) override;
    void CollectionClose(ReportRunState& run, clsSection& record, int position) override;
};

} // namespace billworkbook
