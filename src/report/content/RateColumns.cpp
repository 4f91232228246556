// The rates of an item: its net rate (with the extra rates 2 to 6 that the formatted sheet carries), its
// rates 2 and 3, and its gross rate.

#include "calc/Lib1.h"
#include "core/mdlGlobal.h"
#include "platform/excel/ExcelApp.h"
#include "platform/print/PrintDocument.h"
#include "platform/vb/Vb.h"
#include "report/CiteExport.h"
#include "report/ReportRunState.h"
#include "report/ReportShared.h"
#include "report/content/ColumnSteps.h"

using namespace colcontent;

namespace {

constexpr int kLineRateTest = 402;
constexpr int kLineGrossRateTest = 421;
const QString kRateFormat = QStringLiteral("##,##0.00");
const QString kSheetRateFormat = QStringLiteral("#,##0.00");
constexpr int kRateColumn = 5;

} // namespace

bool ReportRunState::PrintRateContent(const QString& content, double x) {
    const bool prices = Options().Dialog.Checked(QStringLiteral("chkIncludePrices"));
    const bool itemRates = Options().Dialog.Checked(QStringLiteral("chkItemRate"));
    if (content == QLatin1String("Rate2") || content == QLatin1String("Rate3")) {
        StageText = "In " + content;
        if (HasUnits(CurrentItem) && prices && IsMeasuredUnit(CurrentItem) && !IsNpu(CurrentItem) &&
            !IsEmptyValue(CurrentItem.ActualQuantity()) && itemRates) {
            const QVariant rate =
                content == QLatin1String("Rate2") ? CurrentItem.Rate2() : CurrentItem.Rate3();
            WriteItemFigure(x, FormattedValue(rate, kRateFormat));
        }
    } else if (content == QLatin1String("GrossRate")) {
        StageText = QStringLiteral("In Gross Rate");
        const QVariant gross = CurrentItem.GrossRate();
        if (!HasUnits(CurrentItem) || !prices || !(IsMeasuredUnit(CurrentItem) || itemRates) ||
            IsNpu(CurrentItem) || IsEmptyValue(CurrentItem.ActualQuantity()) ||
            !NotZero(kLineGrossRateTest, gross)) {
            if (Options().OutputOption == kText) ExportLine += TextField(QString());
            return true;
        }
        WriteItemFigure(x, FormattedValue(gross, kRateFormat));
        if (Options().OutputOption == kExcel)
            if (excel::Worksheet* sheet = FormattedSheet())
                sheet->Cells(XLCurrentRow, kRateColumn).SetValue(CellValue(gross));
        if (Options().OutputOption == kText) ExportLine += TextField(StoredNumberText(gross));
        if (Options().OutputOption == kCite)
            PutAtColumn(ExportLine, kCiteGrossColumn, CiteStoredNumber(StoredText(gross), CellNumber(gross)));
    } else {
        return false;
    }
    return true;
}

void ReportRunState::PrintNetRate(double x) {
    StageText = QStringLiteral("In Rate");
    const RowOptions& options = DialogRowOptions();
    const bool itemRates = options.itemRates;
    const bool priced = HasUnits(CurrentItem) && options.prices;
    const QVariant& rate = CurrentItem.Rate();
    // Read once for all the tests and texts of the column.
    const std::optional<double> number = CellNumber(rate);
    // A heading the work table marked "NPU" (the row before the last) has no rate: its cells and fields stay
    // empty, as its page shows none.
    const bool unpricedHeading = IsNpu(CurrentItem) && number.value_or(1) == 0;
    // The flat table's "Rate" column: without it the table read back would bring no prices. It has no
    // amount column, so a lump sum's rate (a unit without dimensions) goes there even when not printed.
    if (Options().OutputOption == kFlat && priced)
        if (excel::Worksheet* sheet = FlatSheet()) sheet->Cells(XLCurrentRow, 8).SetValue(CellValue(rate));
    if (!priced || !(IsMeasuredUnit(CurrentItem) || itemRates)) {
        if (Options().OutputOption == kText) ExportLine += TextField(QString());
        // The record's rate is the item's money, printed on the page or not: a file without it reads back
        // as an item at 0.00.
        if (priced && !unpricedHeading && Options().OutputOption == kCite)
            CitePendingRate = CiteFigure{StoredText(rate), number};
        return;
    }
    // A rate of 0, or an item's rate while item rates are not printed, goes to the other outputs only.
    if ((!IsItemUnit(CurrentItem) || itemRates) && NotZero(kLineRateTest, number)) {
        if (number) {
            RateTextInto(cells_.rate, *number);
            WriteItemFigure(x, cells_.rate);
        } else {
            WriteItemFigure(x, StoredText(rate));
        }
    }
    if (Options().OutputOption == kExcel && !unpricedHeading) {
        if (excel::Worksheet* sheet = FormattedSheet()) {
            excel::Range cell = sheet->Cells(XLCurrentRow, kRateColumn);
            cell.SetValue(CellValue(rate));
            cell.SetNumberFormat(kSheetRateFormat);
            WriteExtraRates();
        }
    }
    if (Options().OutputOption == kText)
        ExportLine += TextField(unpricedHeading ? QString() : StoredNumberText(rate));
    // Placed with the record's other fields done (PlaceCiteRate).
    if (Options().OutputOption == kCite && !unpricedHeading)
        CitePendingRate = CiteFigure{StoredText(rate), number};
}

void ReportRunState::WriteExtraRates() {
    excel::Worksheet* sheet = FormattedSheet();
    if (!sheet || !ReportRecordset) return;
    for (int k = 2; k <= 6; ++k) {
        if (!Options().Dialog.Checked(reportshared::ExtraRateBox(k))) continue;
        // The work table's "net rate k" as a stored number; an empty one is 0.
        static const QString kStoredRates[] = {QStringLiteral("net rate2"), QStringLiteral("net rate3"),
                                               QStringLiteral("net rate4"), QStringLiteral("net rate5"),
                                               QStringLiteral("net rate6")};
        const QVariant stored = ReportRecordset->Value(kStoredRates[k - 2]);
        const double rate = vb::StoredVal(NullToDefault(stored, QStringLiteral("0")).toString());
        excel::Range cell = sheet->Cells(XLCurrentRow, XLRateColumns[size_t(k)]);
        cell.SetValue(rate);
        cell.SetNumberFormat(kSheetRateFormat);
    }
}
