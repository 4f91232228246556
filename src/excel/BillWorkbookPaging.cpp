// The bill workbook's pages: the fill to one height, the "To Collection" row and the page break.

#include "excel/BillWorkbook.h"

#include "core/mdlGlobal.h"
#include "platform/excel/ExcelApp.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "report/ReportRunState.h"

#include <cmath>

namespace billworkbook {

namespace {

constexpr double kDefaultCap = 400;
// The height a row of no height is taken to have when the page is filled with rows like it.
constexpr double kFillRowHeight = 15;

// The height of a row (of its cell in column 2), in points.
double Height(excel::Worksheet& sheet, qint32 row) {
    return sheet.Cells(row, 2).RowHeight();
}

void SetHeight(excel::Worksheet& sheet, qint32 row1, qint32 row2, double points) {
    sheet.GetRange(row1, 2, row2, 2).SetRowHeight(points);
}

void SetEdges(excel::Range range, const std::initializer_list<std::pair<int, int>>& edges) {
    for (const auto& [index, style] : edges)
        range.SetBorderLineStyle(index, style);
}

} // namespace

void XLFillPage(ReportRunState& run) {
    excel::Worksheet& sheet = LastSheet();
    const qint32 h = run.XLPageHeadingRow;
    const double cap = run.Options().ExcelMultiLine ? Height(sheet, h + 3) : kDefaultCap;
    // Each row's height is read once: a row without a height of its own is measured from its texts.
    std::vector<double> heights;
    heights.reserve(size_t(std::max(0, run.XLCurrentRow - h + 1)));
    double sum = 0;
    for (qint32 row = h; row <= run.XLCurrentRow; ++row) {
        double height = Height(sheet, row);
        if (height > cap) {
            SetHeight(sheet, row, row, cap);
            height = Height(sheet, row);
        }
        heights.push_back(height);
        sum += height;
    }
    ui::DoEventsNowAndThen();
    const double remaining = run.XLPageHeight - sum;
    double below = Height(sheet, run.XLCurrentRow + 1);
    if (below <= 0) below = kFillRowHeight;
    // Halves go to the even number.
    const double rows = std::nearbyint(remaining / below);
    if (rows <= 0) return;
    if (rows == 1) {
        run.XLCurrentRow += 1;
        return;
    }
    if (rows > excel::kMaxRows) throw excel::ExcelError(6, "Overflow: the page needs too many rows");
    const qint32 n = qint32(rows);
    const qint32 current = run.XLCurrentRow;
    const double filler = remaining / n;
    SetHeight(sheet, current, current + n, filler);
    run.XLCurrentRow += n;
    ui::DoEventsNowAndThen();
    // The rounding of N leaves a rest, which one row takes so that the page adds up exactly.
    heights.back() = filler;
    heights.resize(heights.size() + size_t(n), filler);
    double filled = 0;
    for (double height : heights)
        filled += height;
    const qint32 mended = run.XLCurrentRow - 3;
    const double before = mended >= h ? heights[size_t(mended - h)] : Height(sheet, mended);
    SetHeight(sheet, mended, mended, before + run.XLPageHeight - filled);
}

void PageTotalExcel(ReportRunState& run, const QString& pageLabel) {
    XLFillPage(run);
    ui::DoEventsNowAndThen();
    excel::Worksheet& sheet = LastSheet();
    const qint32 h = run.XLPageHeadingRow;
    const qint32 r = run.XLCurrentRow;
    const qint32 t = r - 1;
    excel::Range label = sheet.Cells(t, 2);
    label.SetValue(QStringLiteral("To Collection"));
    label.SetHorizontalAlignment(excel::xlRight);
    label.SetBold(true);
    sheet.Cells(t, 5).SetHorizontalAlignment(excel::xlRight);
    // The page's items lie from its first item row to the row above the total; a page without such rows
    // sums nothing (a range reaching the total's own row would refer to itself).
    const bool items = t - 1 >= h + 3;
    const QString sum = "=SUM(R[" + QString::number(h + 4 - r) + "]C:R[-1]C)";
    for (int k = 1; k <= 6; ++k) {
        if (!RateWritten(run, k)) continue;
        excel::Range cell = sheet.Cells(t, run.XLTotalColumns[size_t(k)]);
        if (items)
            cell.SetFormulaR1C1(sum);
        else
            cell.SetValue(0.0);
        cell.SetNumberFormat(QStringLiteral("#,##0.00"));
        cell.SetBold(true);
    }
    excel::Range labelRow = sheet.Cells(r, 2);
    labelRow.SetNumberFormat(QStringLiteral("@"));
    labelRow.SetValue(pageLabel);
    if (run.CurrentPage) run.CurrentPage->SetxlRow(t);
    const int last = LastColumn(run);
    using namespace excel;
    SetEdges(sheet.GetRange(t, 1, t, last), {{xlDiagonalDown, xlLineStyleNone},
                                             {xlDiagonalUp, xlLineStyleNone},
                                             {xlEdgeLeft, xlLineStyleNone},
                                             {xlEdgeTop, xlContinuous},
                                             {xlEdgeBottom, xlLineStyleNone},
                                             {xlEdgeRight, xlLineStyleNone},
                                             {xlInsideVertical, xlLineStyleNone},
                                             {xlInsideHorizontal, xlLineStyleNone}});
    excel::Range below = sheet.GetRange(r, 1, r, last);
    for (int index = xlDiagonalDown; index <= xlInsideHorizontal; ++index)
        below.SetBorderLineStyle(index, xlLineStyleNone);
    run.XLCurrentRow = r;
}

void XLPageBreak(ReportRunState& run) {
    excel::Worksheet& sheet = LastSheet();
    const qint32 r = run.XLCurrentRow;
    sheet.Rows(r).Select();
    sheet.AddPageBreakBefore(r + 1);
    run.XLCurrentRow = r + 1;
    run.XLPageHeadingRow = r + 1;
    ui::DoEventsNowAndThen();
    XLColumnHeadings(run);
    ui::DoEventsNowAndThen();
    XLHeadingBorders(run);
    run.XLCurrentRow += 1;
}

qint32 XLPageInfo() {
    excel::Worksheet* sheet = ExcelApp ? ExcelApp->ActiveSheet() : nullptr;
    if (!sheet)
        throw excel::ExcelError(91, "Object variable or With block variable not set: no active sheet");
    const std::vector<int>& breaks = sheet->PageBreaks();
    if (breaks.empty()) throw excel::ExcelError(9, "Subscript out of range: the sheet has no page breaks");
    const int row = sheet->ActiveCell().first;
    qint32 above = 0;
    // A break follows row b: the page below it starts at row b + 1.
    for (int b : breaks) {
        if (b + 1 > row) break;
        ++above;
    }
    const qint32 verticalBreaks = 0;
    if (sheet->GetPageSetup().order == 1) return above + 1;
    return (verticalBreaks + 1) * above + 1;
}

qint32 XLPageNumber() {
    return 0;
}

} // namespace billworkbook
