// The resource workbook's start and its section sheets: one per section of the first sort key, each item of
// the report with its resource lines under it.

#include "excel/ResourceWorkbook.h"
#include "excel/WorkbookCells.h"

#include "calc/BillContext.h"
#include "calc/ItemAmount.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/excel/ExcelApp.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "report/ReportDispatch.h"
#include "report/ReportRunState.h"
#include "report/content/ColumnSteps.h"
#include "resources/ResourceAnalysis.h"

#include <QFileInfo>
#include <QHash>
#include <vector>

namespace resourceworkbook {

namespace {

using xlcells::Step;
using xlcells::WriteNumber;
using xlcells::WriteText;

// Every leaf rate line of the bill, read once in item and category order.
const QString kRateLinesSql = QStringLiteral("SELECT * FROM tblRatesTemp ORDER BY BillID, Cat1, ItemID");

// The fields stay as the recordset gave them, so Null reaches the cell writers unconverted.
struct RateLine {
    QVariant description, reqQuantity, buyRate, units, supplyQuant, adjust, discount, waste;
};
using RateLines = QHash<qint64, std::vector<RateLine>>; // by the item's ItemID

// False leaves the error code in LastDbResult for ReportLoopQueryFailure to report.
bool ReadRateLines(const jet::ConnectionPtr& con, RateLines& lines) {
    jet::RecordsetPtr rs;
    LastDbResult = OpenRecordset(rs, con, kRateLinesSql, true);
    if (LastDbResult != 0) return false;
    for (; !rs->Eof(); rs->MoveNext()) {
        // The table's BillID is the key that WriteReportRow looks up with the report row's ItemID.
        // Appending keeps the query's order, so an item's lines come out by Cat1, then by the
        // table's own ItemID.
        lines[rs->Value(QStringLiteral("BillID")).toLongLong()].push_back(
            {rs->Value(QStringLiteral("Description")), rs->Value(QStringLiteral("ReqQuantity")),
             rs->Value(QStringLiteral("BuyRate")), rs->Value(QStringLiteral("Units")),
             rs->Value(QStringLiteral("SupplyQuant")), rs->Value(QStringLiteral("Adjust")),
             rs->Value(QStringLiteral("Discount")), rs->Value(QStringLiteral("Waste"))});
    }
    return true;
}

QString RowText(qint32 row) {
    return QString::number(row);
}

// A stored text as a number, in the decimal separator of any locale; Null reads as the default.
double LeadingNumber(const QVariant& value, const QString& nullText) {
    // Only a missing or Null value takes nullText; an empty text is passed on as it is.
    return vb::StoredVal(value.isValid() && !value.isNull() ? value.toString() : nullText);
}

// The column numbers follow the order of kHeadings. Columns 5, 12 and 13 are formulas over the
// line's own row, so a figure changed by hand in the finished sheet recalculates the line.
void WriteResourceLine(excel::Worksheet& sheet, qint32 row, const RateLine& line) {
    const QString n = RowText(row);
    Step([&] { WriteText(sheet.Cells(row, 3), line.description); });
    Step([&] { WriteNumber(sheet.Cells(row, 4), line.reqQuantity); });
    Step([&] { WriteNumber(sheet.Cells(row, 6), line.buyRate); });
    Step([&] { WriteText(sheet.Cells(row, 7), line.units); });
    Step([&] { WriteNumber(sheet.Cells(row, 8), line.supplyQuant); });
    Step([&] { WriteNumber(sheet.Cells(row, 9), line.adjust); });
    Step([&] { WriteNumber(sheet.Cells(row, 10), line.discount); });
    Step([&] { WriteNumber(sheet.Cells(row, 11), line.waste); });
    // Buy quantity is the required quantity plus waste: 10 required with 5 % waste gives 10 * 1.05
    // = 10.5.
    Step([&] { sheet.Cells(row, 5).SetFormulaR1C1("=(R" + n + "C4) *(1+ (R" + n + "C11/100))"); });
    // The rate for one unit, with the adjustment added and the discount then taken off: a buy rate
    // of 20 for a supply quantity of 4, adjusted by 10 % and discounted by 5 %, gives 5 * 1.1 *
    // 0.95 = 5.225.
    Step([&] {
        sheet.Cells(row, 12).SetFormulaR1C1("=(R" + n + "C6) /(R" + n + "C8) *(1+ (R" + n +
                                            "C9/100))*(1- (R" + n + "C10/100)) ");
    });
    // On a resource line column 13 is the line's cost, 5.225 * 10.5 = 54.8625 in the figures
    // above; on an item's row the same column holds the stored net rate.
    Step([&] { sheet.Cells(row, 13).SetFormulaR1C1("=(R" + n + "C12) * (R" + n + "C5)"); });
}

// The report's current row: its code and description, and a measured item's figures with its resource lines
// under it; one empty row follows. The item's amount is added to `total`, the bill's.
void WriteReportRow(ReportRunState& run, const RateLines& lines, itemamount::Money& total) {
    const jet::RecordsetPtr& rs = ReportRecordset;
    excel::Worksheet* sheet = xlcells::LastSheet();
    if (!sheet) return;
    // Stays on the item's own row for the cells below, while run.XLCurrentRow moves on past the
    // resource lines.
    qint32 row = run.XLCurrentRow;
    Step([&] { WriteText(sheet->Cells(row, 1), rs->Value(QStringLiteral("Primary Code"))); });
    Step([&] { WriteText(sheet->Cells(row, 2), rs->Value(QStringLiteral("Description"))); });
    const QVariant units = rs->Value(QStringLiteral("Units"));
    // A row without units is a heading or text row: it gets its code and description only, and
    // adds nothing to the total.
    if (units.isValid() && !units.isNull() && !units.toString().isEmpty()) {
        const QString n = RowText(row);
        // Read as the bill's Quantity column reads it: a "1,234" of the older import is 1,234.
        const double quantity =
            colcontent::LeadingQuantity(rs->Value(QStringLiteral("Quantity")),
                                        rs->Value(QStringLiteral("Actual Quantity")), units.toString());
        Step([&] { sheet->Cells(row, 4).SetValue(quantity); });
        Step([&] { WriteText(sheet->Cells(row, 7), units); });
        Step([&] {
            sheet->Cells(row, 13).SetValue(LeadingNumber(rs->Value(QStringLiteral("Net Rate")), "0"));
        });
        // The item's total as the printed bill rounds it; a "%" item is priced on a hundredth of its
        // quantity.
        const bool percent = itemamount::IsPercentUnit(units.toString());
        // Where the formula would round the product a penny away from the item's amount, the cell holds the
        // amount.
        const double rate = LeadingNumber(rs->Value(QStringLiteral("Net Rate")), "0");
        // Empty when the ROUND formula gives the item's amount, and the cell then gets the
        // formula; otherwise it holds the amount to write as a fixed figure.
        const std::optional<double> amount = itemamount::AmountUnlikeRoundFormula(quantity, rate, percent);
        // The sheets' and the Summary's sums add the items' amounts.
        const itemamount::Money money =
            itemamount::ItemMoney(itemamount::PricedQuantity(quantity, units.toString()), rate);
        // The total is kept in code beside the cells; ResourceDetailedExcel looks at
        // run.MoneyTooLarge once the rows are through.
        xlcells::AddItemMoney(run, total, money, rs->Value(QStringLiteral("Primary Code")));
        // A "%" item of quantity 5 at a rate of 1,200 shows 5 * 1,200 / 100 = 60.00. The divisor
        // must agree with PricedQuantity above, or the sheet and the counted total would part.
        Step([&] {
            if (amount)
                sheet->Cells(row, 14).SetValue(*amount);
            else
                sheet->Cells(row, 14).SetFormulaR1C1("=ROUND((R" + n + "C13) * (R" + n + "C4)" +
                                                     (percent ? "/100" : "") + ",2)");
        });
        ++run.XLCurrentRow;
        // An item without rate lines is not in the hash and simply gets no lines under it.
        const auto found = lines.constFind(rs->Value(QStringLiteral("ItemID")).toLongLong());
        if (found != lines.constEnd())
            for (const RateLine& line : *found)
                WriteResourceLine(*sheet, run.XLCurrentRow++, line);
    }
    // After a measured item this leaves one empty row: an item on row 3 with three lines fills
    // rows 3 to 6, and the next starts on row 8. After a row without units it only steps off the
    // row just written, so the next follows directly.
    ++run.XLCurrentRow;
}

// run.XLSectionName must already hold the new section, as the sheet is named from it. The headings
// go on row 2, which is why the rows start at 3.
void NextSectionSheet(ReportRunState& run) {
    XLNewResourceSheet(run, run.XLSectionName.toString());
    if (excel::Worksheet* sheet = xlcells::LastSheet()) ResourceSheetHeadings(*sheet, 1, 2);
}

// XLCurrentRow is the next free row, so the row before it ends the grid. After a measured item
// that is the empty row, which is therefore inside the outline.
void CloseSectionSheet(ReportRunState& run) {
    if (excel::Worksheet* sheet = xlcells::LastSheet()) FormatSectionSheet(*sheet, run.XLCurrentRow - 1);
}

} // namespace

// Reads the global LastDbResult and LastErrorText, so it has to be called before another database
// call changes them.
void ReportLoopQueryFailure() {
    ReportError(LastDbResult, LastErrorText, QStringLiteral("ResourceDetailedExcel"),
                QStringLiteral("frmReportPrint"), QString(), 0);
}

// Builds a name that fits a sheet tab: the part after the first "~", cut to 28 characters, which
// with a two-digit number and the dash makes Excel's limit of 31. With the counter at 1,
// "A~Walls/Floors" becomes "01-Walls". The number keeps sections of the same name apart.
QString ResourceSheetName(qint32& counter, const QString& sectionName) {
    QString name = sectionName;
    const qsizetype tilde = name.indexOf(u'~');
    if (tilde >= 0) name = name.mid(tilde + 1);
    name = name.left(28);
    // Tested before the cuts below, so a name that starts with one of those characters does not
    // become "Bill" but leaves the number and dash alone.
    if (name.isEmpty()) name = QStringLiteral("Bill");
    for (QChar c : {u'/', u'\\', u'*', u'?', u'[', u']'}) {
        const qsizetype at = name.indexOf(c);
        if (at >= 0) name = name.left(at);
    }
    // The caller's counter moves on with each name built, whether or not the workbook then accepts
    // it.
    return QStringLiteral("%1-").arg(counter++, 2, 10, QLatin1Char('0')) + name;
}

namespace {

// Adds the sheet after the last one and names it; false when the workbook refused the name.
bool AddNamedSheet(ReportRunState& run, const QString& name) {
    // Recorded before the sheet exists, so it holds the requested name even when the function
    // returns false.
    run.NewSheetName = name;
    if (!ExcelApp || !ExcelApp->ActiveWorkbook()) return false;
    excel::Workbook* book = ExcelApp->ActiveWorkbook();
    excel::Worksheet* sheet = book->AddSheet();
    // The sheet has to be last, because the callers fetch it again through xlcells::LastSheet.
    book->MoveAfterLast(sheet);
    sheet->Activate();
    if (!Step([&] { sheet->SetName(name); })) return false;
    // The blank sheet the workbook started with is not left in front of the report's sheets.
    excel::Worksheet* blank = book->Sheet(QStringLiteral("Sheet1"));
    // Done only after the new sheet is in, since a workbook must keep at least one sheet. A
    // "Sheet1" that holds cells, or that is the new sheet itself, stays.
    if (blank && blank != sheet && blank->CellMap().empty()) book->Delete(blank);
    return true;
}

void AlignTopWrapped(excel::Range range) {
    range.Select();
    range.SetHorizontalAlignment(excel::xlGeneral);
    range.SetVerticalAlignment(excel::xlTop);
    range.SetWrapText(true);
    range.SetOrientation(0);
    range.SetIndentLevel(0);
    range.SetShrinkToFit(false);
}

} // namespace

// When the name is refused, the widths and formats are left out as well. The formats are set on
// whole columns, so rows written later take them without further calls.
void XLNewResourceSheet(ReportRunState& run, const QString& sectionName) {
    if (!AddNamedSheet(run, ResourceSheetName(run.XLSheetNumber, sectionName))) return;
    excel::Worksheet* sheet = xlcells::LastSheet();
    Step([&] {
        sheet->Columns(1).SetColumnWidth(15);
        sheet->Columns(2).SetColumnWidth(30);
        sheet->Columns(3).SetColumnWidth(20);
        AlignTopWrapped(sheet->GetRange(QStringLiteral("A:Q")));
        excel::Range numbers = sheet->GetRange(QStringLiteral("D:P"));
        numbers.Select();
        // Changes only what is shown: the formulas go on counting with the unrounded values, and
        // the texts in the Units column are unaffected.
        numbers.SetNumberFormat(QStringLiteral("0.00"));
    });
}

// Unlike the detailed sheet, the section name goes in uncut, so the caller must pass one that is
// valid as a sheet name and short enough with the number in front.
void XLNewSimpleResourceSheet(ReportRunState& run, const QString& sectionName) {
    const QString name =
        QStringLiteral("%1-").arg(run.XLSheetNumber++, 2, 10, QLatin1Char('0')) + sectionName;
    if (!AddNamedSheet(run, name)) return;
    excel::Worksheet* sheet = xlcells::LastSheet();
    Step([&] {
        sheet->Columns(1).SetColumnWidth(15);
        sheet->Columns(2).SetColumnWidth(30);
        sheet->Columns(3).SetColumnWidth(20);
        AlignTopWrapped(sheet->GetRange(QStringLiteral("A:F")));
        excel::Range numbers = sheet->GetRange(QStringLiteral("E:F"));
        numbers.Select();
        numbers.SetNumberFormat(QStringLiteral("0.00"));
    });
}

// The order of the texts is the column layout that WriteReportRow and WriteResourceLine fill by
// fixed number; a heading added or moved here needs the same change there, and in the "A2:N" block
// of FormatSectionSheet.
void ResourceSheetHeadings(excel::Worksheet& sheet, int firstColumn, int row) {
    static const char* const kHeadings[] = {"Primary Code",
                                            "Item Description",
                                            "Resource Description",
                                            "Required Quantity",
                                            "Buy Quantity",
                                            "Buy Rate",
                                            "Units",
                                            "Supply Quantity",
                                            "Adjust (%)",
                                            "Discount (%)",
                                            "Waste (%)",
                                            "Item Rate",
                                            "Item Net Rate",
                                            "Item Total"};
    Step([&] {
        int column = firstColumn;
        for (const char* heading : kHeadings)
            sheet.Cells(row, column++).SetValue(QString::fromLatin1(heading));
    });
}

// lastRow is the last row to be framed. For a report without rows it is 2, and only the heading
// row gets the grid.
void FormatSectionSheet(excel::Worksheet& sheet, qint32 lastRow) {
    Step([&] {
        excel::Range heading = sheet.GetRange(QStringLiteral("2:2"));
        heading.Select();
        heading.SetBold(true);
        excel::Range block = sheet.GetRange("A2:N" + RowText(lastRow));
        block.Select();
        xlcells::GridInOutline(block);
        // Leaves the sheet with its first cell selected instead of the whole block.
        sheet.GetRange(QStringLiteral("A1")).Select();
    });
}

void ResourceDetailedExcel(ReportRunState& run) {
    BillContext* bill = CurrentBill();
    const jet::RecordsetPtr& rs = ReportRecordset;
    if (!bill || !rs || !rs->IsOpen()) return;
    // Moving to the first row is skipped for an empty recordset; the section is read after it,
    // because it belongs to the current row.
    if (rs->RecordCount() > 0) rs->MoveFirst();
    run.XLSectionName = run.fnGetCurrentSection(1);
    run.XLCurrentRow = 3;
    run.XLSheetNumber = 1;
    // A table left from an earlier rebuild would show another state of the bill: say so and stop.
    QStringList leftOut;
    // Has to come before ReadRateLines, which reads the table rebuilt here. Any result but 0 ends
    // the run before a workbook is started, so there is nothing to release; when neither text is
    // available it ends without a message.
    if (const int rc = SetupTempRates(bill->conData(), &leftOut)) {
        if (const QString said = RatesNotRebuiltText(rc, LastErrorText); !said.isEmpty())
            ui::MsgBox(said + " The report was not made.", ui::vbExclamation + ui::vbOKOnly,
                       QStringLiteral("Dunvary"));
        else if (!LastErrorText.isEmpty())
            ReportError(rc, LastErrorText, QStringLiteral("ResourceDetailedExcel"),
                        QStringLiteral("frmReportPrint"), QString(), 0);
        return;
    }
    // Resources left out are only told to the user; the workbook is still made without them.
    if (!leftOut.isEmpty())
        ui::MsgBox(ResourcesLeftOutText(leftOut, QStringLiteral("The workbook")),
                   ui::vbExclamation + ui::vbOKOnly, QStringLiteral("Dunvary"));

    if (!xlcells::StartSectionWorkbook(bill->ID(), QStringLiteral("Resources"), run.XLSectionName.toString()))
        return;
    NextSectionSheet(run);
    if (excel::Worksheet* sheet = xlcells::LastSheet()) Step([&] { sheet->Cells(1, 1).Select(); });

    RateLines lines;
    // The workbook is already started here, so this exit must show and release it, unlike the
    // earlier ones.
    if (!ReadRateLines(bill->conData(), lines)) {
        ReportLoopQueryFailure();
        xlcells::ShowAndRelease();
        return;
    }
    itemamount::Money total;
    for (; !rs->Eof(); rs->MoveNext()) {
        const QString section = run.fnGetCurrentSection(1);
        // The row test keeps a sheet open while it holds a single row without units: the current
        // row is then 4, and the next section goes on below it. A measured item alone already
        // brings it to 5.
        if (section != run.XLSectionName.toString() && run.XLCurrentRow > 4) {
            ui::DoEvents();
            // The closing needs the old XLCurrentRow for its grid, so the reset to 3 comes after
            // it; the new section name must be in place before the next sheet is made.
            CloseSectionSheet(run);
            run.XLCurrentRow = 3;
            run.XLSectionName = run.fnGetCurrentSection(1);
            NextSectionSheet(run);
        }
        WriteReportRow(run, lines, total);
    }
    if (!run.MoneyTooLarge.isEmpty()) return xlcells::ShowAndRelease(run); // refused: nothing is written
    // The loop closes a sheet only when the section changes, so the last one is closed here,
    // before the summary is added.
    CloseSectionSheet(run);
    SummaryAndMaterials(run, bill->conData());
}

} // namespace resourceworkbook
