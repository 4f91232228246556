// The quantities of an item, printed as the bill stores them, its measured share of the bill quantity, and
// its unit.

#include "calc/ItemAmount.h"
#include "platform/excel/ExcelApp.h"
#include "platform/print/PrintDocument.h"
#include "platform/vb/Vb.h"
#include "report/CiteExport.h"
#include "report/ReportRunState.h"
#include "report/content/ColumnSteps.h"

#include <algorithm>
#include <cmath>
#include <optional>

using namespace colcontent;

namespace {

constexpr int kLinePercentTest = 321;
constexpr int kLinePercent = 322;
// Each "Units" column indents the item's description cells by this much more.
constexpr int kUnitsIndent = 3;
// The item figures' columns kept, more than a template has.
constexpr size_t kMostItemColumns = 64;

bool HoldsDigit(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

// A quantity text that is no number goes into a CITE record as it stands when it is a word ("Item", "Sum"),
// which readers take for no quantity; one with a figure in it ("12 m") would run into the unit that follows
// it. Such an item's record takes the quantity the bill prices it at instead: its Actual Quantity (a hundred
// times it in "%"); none when that is nothing.
std::optional<CiteFigure> PricedCiteQuantity(const clsItem& item) {
    const double actual = itemamount::StoredNumber(item.ActualQuantity());
    const double quantity = itemamount::IsPercentUnit(item.Units().toString()) ? actual * 100 : actual;
    if (quantity == 0 || !vb::FitsPlainDecimal(quantity)) return std::nullopt;
    return CiteFigure{vb::PlainDecimal(quantity), quantity};
}

} // namespace

bool ReportRunState::PrintQuantityContent(const QString& content, double x) {
    if (content == QLatin1String("Actual Quantity") || content == QLatin1String("Measured Quantity")) {
        const bool actual = content == QLatin1String("Actual Quantity");
        StageText = actual ? QStringLiteral("In Actual Quantity") : QStringLiteral("In Measured Quantity");
        const QVariant quantity = actual ? CurrentItem.ActualQuantity() : CurrentItem.MeasuredQuantity();
        if (!HasUnits(CurrentItem) || !IsMeasuredUnit(CurrentItem) || IsNpu(CurrentItem) ||
            IsEmptyValue(quantity)) {
            if (Options().OutputOption == kText) ExportLine += TextField(QString());
            return true;
        }
        const QString text = StoredNumberText(quantity);
        WriteItemFigure(x, text);
        if (Options().OutputOption == kExcel)
            if (excel::Worksheet* sheet = FormattedSheet())
                sheet->Cells(XLCurrentRow, 3).SetValue(CellValue(quantity));
        if (Options().OutputOption == kText) ExportLine += TextField(text);
    } else if (content == QLatin1String("Percent")) {
        PrintPercent(x);
    } else {
        return false;
    }
    return true;
}

void ReportRunState::PrintQuantity(double x) {
    StageText = QStringLiteral("in Quantity");
    const QVariant& quantity = CurrentItem.Quantity();
    const QVariant& actual = CurrentItem.ActualQuantity();
    // A quantity without an Actual Quantity counts nothing in the bill: no output gives it one to price.
    // (ColumnNumber reads it as itemamount::CountsQuantity does, and keeps the reading for the money
    // columns.)
    if (!HasUnits(CurrentItem) || IsEmptyValue(quantity) || CellNumber(actual).value_or(0) == 0) {
        if (Options().OutputOption == kText) ExportLine += TextField(QString());
        return;
    }
    // Read as every output reads it: "1.234,5" beside 1234.5 is that number under any locale.
    QString unitsText;
    const QuantityReading reading = ReadQuantity(quantity, actual, TextOf(CurrentItem.Units(), unitsText));
    // A text that is no number, which the work table's warnings named ("Item has no quantity"), prints as it
    // stands.
    if (reading.number == 0.0) {
        if (Options().OutputOption == kText) ExportLine += TextField(QString());
        return;
    }
    const bool grouped = !reading.group.isNull();
    const QString shown = QuantityShown(quantity, reading);
    // The sheets' cell, made for the outputs that have one.
    const auto cell = [&] { return grouped ? QVariant(*reading.number) : CellValue(quantity); };
    // An item without dimension columns (an "item", a sum) shows no quantity on the page or the sheet.
    const bool measured = IsMeasuredUnit(CurrentItem);
    if (measured && !IsEmptyValue(actual)) WriteItemFigure(x, shown);
    if (Options().OutputOption == kExcel && measured)
        if (excel::Worksheet* sheet = FormattedSheet()) sheet->Cells(XLCurrentRow, 3).SetValue(cell());
    if (Options().OutputOption == kFlat) {
        if (excel::Worksheet* sheet = FlatSheet()) {
            sheet->Cells(XLCurrentRow, 6).SetValue(cell());
            SetCellText(sheet->Cells(XLCurrentRow, 7), CurrentItem.Units().toString());
        }
    }
    // The file declares "." its decimal point, whichever separator the quantity was stored with.
    if (Options().OutputOption == kCite) {
        const QString text = grouped ? vb::PlainDecimal(*reading.number) : StoredText(quantity);
        if (reading.number || !HoldsDigit(text))
            PlaceCiteQuantity({CiteStoredNumber(text, reading.number), reading.number}, StoredText(quantity));
        else if (const std::optional<CiteFigure> priced = PricedCiteQuantity(CurrentItem))
            PlaceCiteQuantity(*priced, StoredText(quantity));
    }
    if (Options().OutputOption == kText) ExportLine += TextField(shown);
}

void ReportRunState::PrintPercent(double x) {
    StageText = QStringLiteral("In Percent");
    const QVariant quantity = CurrentItem.Quantity();
    const std::optional<double> whole =
        ReadQuantity(quantity, CurrentItem.ActualQuantity(), CurrentItem.Units().toString()).number;
    if (!HasUnits(CurrentItem) || !IsMeasuredUnit(CurrentItem) || IsNpu(CurrentItem) ||
        IsEmptyValue(CurrentItem.ActualQuantity()) || !NotZero(kLinePercentTest, whole)) {
        if (Options().OutputOption == kText) ExportLine += TextField(QString());
        return;
    }
    QString percentage;
    std::optional<double> percent;
    const std::optional<double> measured = CellNumber(CurrentItem.MeasuredQuantity());
    if (measured && whole && *whole != 0) {
        percent = *measured / *whole * 100;
        percentage = vb::Format(*percent, QStringLiteral("Fixed"));
    } else {
        ColumnStepFailed(kLinePercent, kErrTypeMismatch, kTypeMismatchText);
    }
    WriteItemFigure(x, percentage);
    if (Options().OutputOption == kExcel)
        if (excel::Worksheet* sheet = FormattedSheet())
            sheet->Cells(XLCurrentRow, 6).SetValue(percent ? QVariant(AsPrinted(*percent)) : QVariant());
    if (Options().OutputOption == kText) ExportLine += TextField(percentage);
}

void ReportRunState::WriteItemFigure(double x, const QString& text) {
    // Each column's edges are worked out once for the template's tables: every item prints its figures.
    std::vector<FigureEdges::ItemColumn>& columns = KeptFigureEdges().itemColumns;
    auto column = std::find_if(columns.cbegin(), columns.cend(),
                               [x](const FigureEdges::ItemColumn& c) { return c.x == x; });
    if (column == columns.cend()) {
        const double edge = FigureLeftEdge(x);
        // A NaN place is no column's edge.
        const FigureEdges::ItemColumn worked{x, edge, std::abs(UnitsColumnX() - edge) < 0.01};
        if (columns.size() >= kMostItemColumns) columns.clear();
        columns.push_back(worked);
        column = columns.cend() - 1;
    }
    double left = column->left;
    if (column->besideUnits && HasUnits(CurrentItem) && !IsNpu(CurrentItem)) {
        QString unitsText;
        left += OutputSink::FigureWidthCm(TextOf(CurrentItem.Units(), unitsText), Out.CurrentFont());
    }
    Out.WriteFigure(Out.DocHandle, x, left, Page.y, text);
}

void ReportRunState::PrintUnits(double x) {
    StageText = QStringLiteral("In Units");
    if (!HasUnits(CurrentItem) || IsNpu(CurrentItem)) {
        if (Options().OutputOption == kText) ExportLine += TextField(QString());
        return;
    }
    // Units print as stored; only the CITE record's writer turns "²" and "³" into digits.
    QString unitsText;
    const QString& units = TextOf(CurrentItem.Units(), unitsText);
    Out.WriteText(Out.DocHandle, x, Page.y, print::kAlignLeft, units);
    if (Options().OutputOption == kExcel) {
        if (excel::Worksheet* sheet = FormattedSheet()) {
            SetCellText(sheet->Cells(XLCurrentRow, 4), units);
            // Without a description printed yet (no block row) there is nothing to indent.
            for (qint32 row = std::max(XLBlockStartRow, 1); row <= XLCurrentRow; ++row) {
                excel::Range cell = sheet->Cells(row, 2);
                cell.SetIndentLevel(cell.Format().indent + kUnitsIndent);
            }
        }
    }
    if (Options().OutputOption == kCite) {
        NoteCiteText(units, CiteItemName());
        const QString written = CiteUnits(units);
        NoteCiteUnits(units, written);
        PutAtColumn(ExportLine, kCiteUnitsColumn, written, kCiteUnitsWidth);
    }
    if (Options().OutputOption == kText) ExportLine += TextFieldOfText(units);
}
