// The collection page of a closed section in the bill workbook: its heading, one row per page (or
// sub-section) linking that page's totals, and the total row that sums them.

#include "excel/BillWorkbook.h"

#include "core/mdlGlobal.h"
#include "platform/excel/ExcelApp.h"
#include "report/ReportRunState.h"

namespace billworkbook {

namespace {

// The collection page goes on past a statement the workbook refuses.
template <class F> void PassingOver(F&& statement) {
    try {
        statement();
    } catch (const std::bad_alloc&) {
        throw; // a shortage of memory ends the run, said once where the report began
    } catch (const std::exception&) {
    }
}

void Money(excel::Range cell) {
    cell.SetNumberFormat(QStringLiteral("#,##0.00"));
}

// Selects the row's cells from A to the last column, makes the last its active cell and sets the eight
// Borders: a continuous top edge when asked, none elsewhere.
void RowEdges(excel::Worksheet& sheet, qint32 row, int last, bool topEdge) {
    excel::Range cells = sheet.GetRange(row, 1, row, last);
    cells.Select();
    sheet.Cells(row, last).Activate();
    for (int index = excel::xlDiagonalDown; index <= excel::xlInsideHorizontal; ++index)
        cells.SetBorderLineStyle(index, topEdge && index == excel::xlEdgeTop ? excel::xlContinuous
                                                                             : excel::xlLineStyleNone);
}

} // namespace

void XLCollectionHeading(ReportRunState& run) {
    PassingOver([&] {
        excel::Range cell = LastSheet().Cells(run.XLCurrentRow, 2);
        cell.SetValue(QStringLiteral("Collection From"));
        cell.SetBold(true);
        cell.SetHorizontalAlignment(excel::xlRight);
    });
    run.XLBlockStartRow = run.XLCurrentRow;
}

void XLCollectionLine(ReportRunState& run, const QString& text, int position) {
    run.XLCurrentRow += 1;
    const qint32 row = run.XLCurrentRow;
    PassingOver([&] {
        excel::Range cell = LastSheet().Cells(row, 2);
        cell.SetValue("'" + text);
        cell.SetHorizontalAlignment(excel::xlRight);
    });
    const size_t at = size_t(position - 1);
    if (!run.ListSubsections) {
        if (position < 1 || at >= run.Pages.size() || !run.Pages[at]) return;
        // A page never closed in the workbook has no total row to link.
        const qint32 totalRow = run.Pages[at]->xlRow();
        if (totalRow < 1) return;
        for (int k = 1; k <= 6; ++k) {
            if (!RateWritten(run, k)) continue;
            const int column = run.XLTotalColumns[size_t(k)];
            PassingOver([&] {
                excel::Range cell = LastSheet().Cells(row, column);
                cell.SetFormula(QStringLiteral("=R%1C%2").arg(totalRow).arg(column));
                Money(cell);
            });
        }
        return;
    }
    if (position < 1 || at >= run.Sort2Sections.size() || !run.Sort2Sections[at]) return;
    const clsSection& section = *run.Sort2Sections[at];
    const qint32 totalRow = section.xlCollectionRow().toInt();
    const int column = run.XLTotalColumns[1];
    PassingOver([&] {
        // Only a sheet the workbook holds and a collection that was written can be linked.
        const excel::Workbook* book = LastSheet().Parent();
        if (totalRow < 1 || !book || !book->Sheet(section.xlSheetName())) return;
        LastSheet()
            .Cells(row, column)
            .SetFormula(QStringLiteral("='%1'!R%2C%3").arg(section.xlSheetName()).arg(totalRow).arg(column));
    });
}

void XLCollectionClose(ReportRunState& run, clsSection& record, int position) {
    const int last = LastColumn(run);
    const qint32 lastLine = run.XLCurrentRow;
    PassingOver([&] { XLFillPage(run); });
    // A collection longer than its page is not filled: its total still goes below its last line.
    if (run.XLCurrentRow <= lastLine) run.XLCurrentRow = lastLine + 1;
    const qint32 r = run.XLCurrentRow;
    PassingOver([&] {
        excel::Range cell = LastSheet().Cells(r, 2);
        cell.SetValue("'" + record.PrevName() + " " +
                      run.Options().Dialog.Text(QStringLiteral("txtCollectionSummary")));
        cell.SetBold(true);
        cell.SetHorizontalAlignment(excel::xlRight);
    });
    const qint32 first = run.XLBlockStartRow + 1;
    for (int k = 1; k <= 6; ++k) {
        if (!RateWritten(run, k)) continue;
        const int c = run.XLTotalColumns[size_t(k)];
        PassingOver([&] {
            excel::Range cell = LastSheet().Cells(r, c);
            // Without rows between the heading and the total the sum would reach its own cell.
            if (first <= r - 1)
                cell.SetFormulaR1C1(QStringLiteral("=SUM(R%1C%2:R%3C%2)").arg(first).arg(c).arg(r - 1));
            else
                cell.SetValue(0.0);
            Money(cell);
            cell.SetBold(true);
        });
    }
    PassingOver([&] { RowEdges(LastSheet(), r, last, true); });
    run.XLCurrentRow += 1;
    for (qint32 row : {run.XLCurrentRow, run.XLCurrentRow + 1})
        PassingOver([&] { RowEdges(LastSheet(), row, last, false); });
    run.XLCollectionTotalRows[position] = run.XLCurrentRow - 1;
    record.SetxlCollectionRow(run.XLCurrentRow - 1);
    run.XLCurrentRow += 1;
}

} // namespace billworkbook
