#include "excel/ElementalCostWorkbook.h"

#include "excel/BillWorkbook.h"
#include "excel/WorkbookCells.h"

#include "calc/BillContext.h"
#include "calc/ItemAmount.h"
#include "calc/Lib1.h"
#include "calc/mdlGlobalCheck.h"
#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "platform/excel/ExcelApp.h"
#include "platform/jet/FileInUse.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "report/ReportRunState.h"
#include "report/ReportWorkTable.h"
#include "report/content/ColumnSteps.h"

#include <QFileInfo>
#include <vector>

namespace elementalworkbook {

namespace {

using xlcells::WriteNumber;
using xlcells::WriteText;

// The extension as the printed bill rounds it; a "%" item is priced on a hundredth of its quantity.
const QString kExtension = QStringLiteral("=IF(RC4=\"\",\"\",ROUND(RC3*RC5,2))");
const QString kPercentExtension = QStringLiteral("=ROUND(RC3*RC5/100,2)");
const QString kMoney = QStringLiteral("#,##0.00");
// Square metres to square feet, the same for the items and the totals.
const QString kSquareFeet = QStringLiteral("/10.7639");

QString N(qint32 number) {
    return QString::number(number);
}

// "=SUM(R3C<column>:R<last>C<column>)".
QString SumFromRow3(int column, qint32 last) {
    const QString c = N(column);
    return "=SUM(R3C" + c + ":R" + N(last) + "C" + c + ")";
}

// The item's quantity, read as the bill's Quantity column reads it: a "1,234" of the older import is 1,234.
// Without an Actual Quantity the bill counts it nothing.
double RowQuantity(const jet::RecordsetPtr& rs, const QString& units) {
    const QVariant actual = rs->Value(QStringLiteral("Actual Quantity"));
    if (!itemamount::CountsQuantity(actual)) return 0;
    return colcontent::ReadQuantity(rs->Value(QStringLiteral("Quantity")), actual, units).number.value_or(0);
}

// A section sheet: the section's name, the name its sheet was given and the row of its total.
struct SectionSheet {
    QString name;
    QString sheetName;
    qint32 totalRow = 0;
};

class ElementalRun {
public:
    explicit ElementalRun(ReportRunState& run)
        // The floor area goes into the formulas in the workbook's own notation, whatever the user's.
        : run_(run), area_(QString::number(BillFloorArea, 'g', 15)) {}

    // The run after the first section's name was accepted.
    void Run() {
        run_.EditOptions().Dialog.SetChecked(QStringLiteral("chkIncludeSectionInfo"), false);
        if (!OpenSectionSheet(run_.XLSectionName.toString())) return;
        billworkbook::LastSheet().GetRange(QStringLiteral("A1")).Select();

        const jet::RecordsetPtr& rs = ReportRecordset;
        for (; !rs->Eof(); rs->MoveNext()) {
            const QString section = run_.fnGetCurrentSection(1);
            if (section != run_.XLSectionName.toString() && run_.XLCurrentRow > 4) {
                ui::DoEvents();
                CloseChangedSection();
                if (!OpenSectionSheet(section)) return;
            }
            WriteRow(rs);
        }
        CloseLastSection();
        WriteSummary();
    }

private:
    // Makes the section's sheet and readies its cost-per-area columns; false when it was not made.
    bool OpenSectionSheet(const QString& name) {
        run_.XLSectionName = name;
        // The sheet's "&section" header names the section the sheet is for.
        if (run_.CurrentSort1Section) run_.CurrentSort1Section->SetPrevName(name);
        LastDbResult = billworkbook::XLNewSectionSheet(run_, name);
        if (LastDbResult == 1) return false;
        sections_.push_back({name, run_.NewSheetName, 0});
        XLCostPerAreaColumns(run_);
        return true;
    }

    void WriteRow(const jet::RecordsetPtr& rs) {
        excel::Worksheet& sheet = billworkbook::LastSheet();
        const qint32 row = run_.XLCurrentRow;
        WriteText(sheet.Cells(row, 2), rs->Value(QStringLiteral("Description")));
        const QVariant units = rs->Value(QStringLiteral("Units"));
        if (units.isValid() && !units.isNull() && !units.toString().isEmpty()) {
            WriteText(sheet.Cells(row, 1), rs->Value(QStringLiteral("Primary Code")));
            const double quantity = RowQuantity(rs, units.toString());
            sheet.Cells(row, 3).SetValue(quantity);
            WriteText(sheet.Cells(row, 4), units);
            WriteNumber(sheet.Cells(row, 5), rs->Value(QStringLiteral("NetRateVal")));
            const bool percent = itemamount::IsPercentUnit(units.toString());
            const QVariant rate = sheet.Cells(row, 5).Value();
            // Where the formula would round the product a penny away from the item's amount, the cell holds
            // the amount.
            const std::optional<double> amount =
                rate.typeId() == QMetaType::Double
                    ? itemamount::AmountUnlikeRoundFormula(quantity, rate.toDouble(), percent)
                    : std::nullopt;
            if (amount)
                sheet.Cells(row, 6).SetValue(*amount);
            else
                sheet.Cells(row, 6).SetFormulaR1C1(percent ? kPercentExtension : kExtension);
            sheet.Cells(row, 7).SetFormulaR1C1("=RC6/" + area_);
            sheet.Cells(row, 8).SetFormulaR1C1("=RC6/" + area_ + kSquareFeet);
            sheet.Cells(row, 2).SetIndentLevel(3);
        }
        ++run_.XLCurrentRow;
    }

    // One empty row, then the total row; its row is the section's.
    qint32 TotalRow(excel::Worksheet& sheet) {
        const qint32 row = ++run_.XLCurrentRow;
        sheet.Cells(row, 2).SetValue(QStringLiteral("Total"));
        sections_.back().totalRow = row;
        return row;
    }

    // A sheet closed by a change of section sums its cost-per-area columns too.
    void CloseChangedSection() {
        excel::Worksheet& sheet = billworkbook::LastSheet();
        const qint32 row = TotalRow(sheet);
        for (int c = 6; c <= 8; ++c)
            sheet.Cells(row, c).SetFormulaR1C1(SumFromRow3(c, row - 1));
    }

    // The last sheet divides its total by the floor area instead.
    void CloseLastSection() {
        excel::Worksheet& sheet = billworkbook::LastSheet();
        const qint32 row = TotalRow(sheet);
        sheet.Cells(row, 6).SetFormulaR1C1(SumFromRow3(6, row - 1));
        sheet.Cells(row, 7).SetFormulaR1C1("=RC6/" + area_);
        sheet.Cells(row, 8).SetFormulaR1C1("=RC6/" + area_ + kSquareFeet);
    }

    // Every section's total, cost per m² and per ft² linked from its sheet, their sums and the floor area.
    void WriteSummary() {
        excel::Workbook* book = ExcelApp->ActiveWorkbook();
        excel::Worksheet* sheet = book->AddSheet();
        book->MoveAfterLast(sheet);
        sheet->Activate();
        sheet->SetName(QStringLiteral("Summary"));
        sheet->Columns(1).SetColumnWidth(8);
        sheet->Columns(2).SetColumnWidth(35);
        sheet->GetRange(QStringLiteral("D:F")).SetNumberFormat(kMoney);
        run_.XLCurrentRow = 3;
        sheet->Cells(3, 4).SetValue(QStringLiteral("Total"));
        sheet->Cells(3, 5).SetValue(QString::fromUtf8("Cost/m²"));
        sheet->Cells(3, 6).SetValue(QString::fromUtf8("Cost/ft²"));
        // Every section is listed, whatever its name, so that the sums hold the whole bill.
        for (const SectionSheet& s : sections_) {
            const qint32 row = ++run_.XLCurrentRow;
            WriteText(sheet->Cells(row, 2), s.name);
            for (int c = 6; c <= 8; ++c)
                sheet->Cells(row, c - 2)
                    .SetFormulaR1C1("='" + s.sheetName + "'!R" + N(s.totalRow) + "C" + N(c));
        }
        run_.XLCurrentRow += 2;
        const qint32 row = run_.XLCurrentRow;
        sheet->Cells(row, 2).SetValue(QStringLiteral("Total"));
        for (int c = 4; c <= 6; ++c)
            sheet->Cells(row, c).SetFormulaR1C1(SumFromRow3(c, row - 1));
        ++run_.XLCurrentRow;
        WriteText(sheet->Cells(run_.XLCurrentRow, 2),
                  "Total floor area " + vb::CStr(BillFloorArea) + QString::fromUtf8("m²"));
    }

    ReportRunState& run_;
    const QString area_;
    std::vector<SectionSheet> sections_;
};

// Every section's total and the bill's, added in whole pence from the amounts the rows show: false, said as
// a report says it, when one is too large to count. Walks the rows and goes back to the first.
bool MoneyCounts(ReportRunState& run, const jet::RecordsetPtr& rs) {
    itemamount::Money total, sectionTotal;
    QString section = run.XLSectionName.toString();
    for (; !rs->Eof() && run.MoneyTooLarge.isEmpty(); rs->MoveNext()) {
        const QString current = run.fnGetCurrentSection(1);
        if (current != section) {
            section = current;
            sectionTotal = {};
        }
        const QString units = rs->Value(QStringLiteral("Units")).toString();
        if (units.isEmpty()) continue;
        const itemamount::Money amount =
            itemamount::ItemMoney(itemamount::PricedQuantity(RowQuantity(rs, units), units),
                                  itemamount::StoredNumber(rs->Value(QStringLiteral("NetRateVal"))));
        const QString item = (rs->Value(QStringLiteral("Primary Code")).toString() + QLatin1Char(' ') +
                              rs->Value(QStringLiteral("Description")).toString().left(60))
                                 .trimmed();
        run.AddMoney(sectionTotal, amount,
                     amount.Counts() ? QStringLiteral("the total of the section \"%1\"").arg(section)
                                     : QStringLiteral("the amount of the item \"%1\"").arg(item));
        run.AddMoney(total, amount, QStringLiteral("the bill's total"));
    }
    if (rs->RecordCount() > 0) rs->MoveFirst();
    return run.MoneyCounted();
}

} // namespace

void XLCostPerAreaColumns(ReportRunState& run) {
    excel::Worksheet& sheet = billworkbook::LastSheet();
    for (int c = 7; c <= 8; ++c) {
        excel::Range column = sheet.Columns(c);
        column.SetNumberFormat(kMoney);
        column.SetBorder(excel::xlEdgeRight, excel::xlContinuous, excel::xlThin);
    }
    sheet.Cells(run.XLCurrentRow - 1, 7).SetValue(QString::fromUtf8("Cost/m²"));
    sheet.Cells(run.XLCurrentRow - 1, 8).SetValue(QString::fromUtf8("Cost/ft²"));
    sheet.Columns(1).SetColumnWidth(20);
    sheet.GetPageSetup().orientation = excel::xlLandscape;
}

bool ElementalCostReport(ReportRunState& run, const QString& billId) {
    const BillContext* bill = CurrentBill();
    const QString path = bill && bill->conData() ? bill->conData()->Path() : billId;
    const QString why = !IsWritableDocument(path)                               ? ReadOnlyReason(path)
                        : bill && jet::HeldForWritingElsewhere(bill->conData()) ? InUseReason()
                                                                                : QString();
    if (!why.isEmpty()) {
        ui::MsgBox("The elemental cost workbook was not made: the bill " + path +
                       " could not be written: " + why,
                   ui::vbExclamation + ui::vbOKOnly);
        return false;
    }
    CheckCalculations(false);
    if (CreateDVPT(billId) != 0) return false;
    if (SortData(run.Options().Dialog.Checked(QStringLiteral("chkIncludePrices"))) != SortOutcome::Sorted)
        return false;
    run.Initialise(QString());
    if (LastDbResult != 0) return false;
    ElementalCostExcel(run);
    return true;
}

void ElementalCostExcel(ReportRunState& run) {
    BillContext* bill = CurrentBill();
    const jet::RecordsetPtr& rs = ReportRecordset;
    if (!bill || !rs || !rs->IsOpen()) return;
    if (rs->RecordCount() > 0) rs->MoveFirst();
    run.XLSectionName = run.fnGetCurrentSection(1);
    if (!MoneyCounts(run, rs)) return;

    if (!xlcells::StartSectionWorkbook(bill->ID(), QStringLiteral("Elemental Cost"),
                                       run.XLSectionName.toString()))
        return;
    try {
        ElementalRun(run).Run();
    } catch (const excel::ExcelError& e) {
        ReportError(e.Number(), e.Reason(), QStringLiteral("ElementalCostExcel"),
                    QStringLiteral("frmReportPrint"), run.StageText, 0);
    }
    xlcells::ShowAndRelease(run);
}

} // namespace elementalworkbook
