/*
 * Each of the two public functions makes a workbook in the shared ExcelApp, fills its one sheet
 * and hands it over through ShowAndRelease, which empties ExcelApp again. Child lines are read
 * first into a hash keyed by their parent's id, so the walk over the parents needs one lookup per
 * parent instead of a query. The side casts come from the current bill's own tables, while the
 * simple resource sheet walks ReportRecordset and so needs the report built beforehand. Refusals
 * by the workbook are caught by Step at two scales: round one cell, or round a whole stretch of
 * writing.
 */
#include "excel/SidecastWorkbooks.h"

#include "excel/WorkbookCells.h"

#include "calc/BillContext.h"
#include "calc/ItemAmount.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/excel/ExcelApp.h"
#include "platform/vb/Vb.h"
#include "report/ReportRunState.h"
#include "report/content/ColumnSteps.h"

#include <QFileInfo>
#include <QHash>
#include <vector>

namespace sidecastworkbooks {

namespace {

using xlcells::Step;
using xlcells::WriteNumber;
using xlcells::WriteText;

// A new workbook in a new application, and its sheet `name` added last, landscape; nullptr when the workbook
// refused it.
excel::Worksheet* NewWorkbookSheet(const BillContext& bill, const QString& name) {
    // Replaces whatever ExcelApp pointed to, so a workbook still in progress there must be
    // released before this call.
    ExcelApp = std::make_shared<excel::ExcelApp>();
    ExcelApp->SetReportName(QFileInfo(bill.ID()).completeBaseName() + " - " + name);
    excel::Workbook* book = ExcelApp->AddWorkbook();
    ExcelApp->SetVisible(true);
    excel::Worksheet* sheet = book->AddSheet();
    // With the new sheet at the end, index 1 is the blank starting sheet, which the Delete below
    // relies on.
    book->MoveAfterLast(sheet);
    sheet->Activate();
    // After a refused name the application stays in ExcelApp with both sheets, so the caller still
    // has to release it.
    if (!Step([&] { sheet->SetName(name); })) return nullptr;
    // The report's sheet is the workbook's only one: the blank sheet it started with goes.
    book->Delete(book->Sheet(1));
    sheet->GetPageSetup().orientation = excel::xlLandscape;
    return sheet;
}

// Takes the failure from LastDbResult and LastErrorText, so it must run before another query
// changes them.
void ReportQueryFailure(const ReportRunState& run) {
    ReportError(LastDbResult, LastErrorText, QStringLiteral("CreateReport"), QStringLiteral("frmReportPrint"),
                run.StageText, 0);
}

struct CalcLine {
    QVariant calculation, result, notes;
};

struct SimpleLine {
    QVariant description, rate;
};

// The value is a number as the user types numbers (blanks round it allowed).
bool IsNumber(const QVariant& value) {
    return value.isValid() && !value.isNull() && vb::IsNumeric(value.toString().trimmed());
}

// A missing or Null value gives 0, so its cell shows a figure, where WriteNumber would leave it
// empty.
double Leading(const QVariant& value) {
    return value.isValid() && !value.isNull() ? vb::StoredVal(value.toString()) : 0.0;
}

// Null counts as blank, and case and outer blanks are ignored: " NPU " is not measured, "m2" is.
bool Measured(const QVariant& units) {
    const QString unit = units.isValid() && !units.isNull() ? units.toString().trimmed() : QString();
    return !unit.isEmpty() && unit.toLower() != QLatin1String("npu");
}

} // namespace

void SidecastExcel(ReportRunState& run) {
    BillContext* bill = CurrentBill();
    if (!bill) return;
    excel::Worksheet* sheet = NewWorkbookSheet(*bill, QStringLiteral("Sidecast"));
    if (sheet) {
        // A refusal in the layout, or anywhere outside the inner steps, ends the sheet at that
        // point; the inner steps below confine a refusal to a single cell.
        Step([&] {
            const double widths[] = {30, 25, 15, 25, 15};
            for (int c = 1; c <= 5; ++c)
                sheet->Columns(c).SetColumnWidth(widths[c - 1]);
            const char* const headings[] = {"Description", "Calculation", "Result", "Notes", "Value"};
            for (int c = 1; c <= 5; ++c)
                sheet->Cells(3, c).SetValue(QString::fromLatin1(headings[c - 1]));
            sheet->Rows(3).SetBold(true);
        });
        // The headings stand on row 3, so the first side cast goes on row 4.
        run.XLCurrentRow = 4;
        // Every calculation line read once, by side cast.
        QHash<qint64, std::vector<CalcLine>> lines;
        jet::RecordsetPtr calcs;
        LastDbResult =
            OpenRecordset(calcs, bill->conData(),
                          QStringLiteral("SELECT * FROM tblWasteCalcs ORDER BY LinkID, ItemID"), true);
        jet::RecordsetPtr casts;
        // Both queries leave their result in LastDbResult and the second runs only if the first
        // opened, so the single test further down reports whichever failed.
        if (LastDbResult == 0) {
            // LinkID holds the ItemID of the side cast a line belongs to. Appending keeps the
            // query's ItemID order within each side cast.
            for (; !calcs->Eof(); calcs->MoveNext())
                lines[calcs->Value(QStringLiteral("LinkID")).toLongLong()].push_back(
                    {calcs->Value(QStringLiteral("Calculation")), calcs->Value(QStringLiteral("Result")),
                     calcs->Value(QStringLiteral("Notes"))});
            LastDbResult =
                OpenRecordset(casts, bill->conData(),
                              QStringLiteral("SELECT * FROM tblWasteNames ORDER BY Description"), true);
        }
        if (LastDbResult != 0) {
            ReportQueryFailure(run);
        } else {
            for (; !casts->Eof(); casts->MoveNext()) {
                // The row is fixed before the lines advance XLCurrentRow, so description and value
                // share the first line's row. A side cast at row 4 with three lines fills rows 4
                // to 6 and the next starts at 7.
                const qint32 row = run.XLCurrentRow;
                Step([&] { WriteText(sheet->Cells(row, 1), casts->Value(QStringLiteral("Description"))); });
                Step([&] { WriteNumber(sheet->Cells(row, 5), casts->Value(QStringLiteral("Value"))); });
                const auto found = lines.constFind(casts->Value(QStringLiteral("ItemID")).toLongLong());
                if (found == lines.constEnd() || found->empty()) {
                    ++run.XLCurrentRow; // a side cast without lines keeps its own row
                    continue;
                }
                for (const CalcLine& line : *found) {
                    const qint32 r = run.XLCurrentRow++;
                    Step([&] { WriteText(sheet->Cells(r, 2), line.calculation); });
                    Step([&] { WriteNumber(sheet->Cells(r, 3), line.result); });
                    Step([&] { WriteText(sheet->Cells(r, 4), line.notes); });
                }
            }
        }
    }
    // Reached after a refused sheet or a failed query too, so ExcelApp is released in those cases
    // as well.
    xlcells::ShowAndRelease();
}

void ResourceSimpleExcel(ReportRunState& run) {
    BillContext* bill = CurrentBill();
    const jet::RecordsetPtr& rs = ReportRecordset;
    if (!bill || !rs || !rs->IsOpen()) return;
    // The recordset may stand anywhere after earlier use, and an empty one has no first record to
    // move to.
    if (rs->RecordCount() > 0) rs->MoveFirst();
    excel::Worksheet* sheet = NewWorkbookSheet(*bill, QStringLiteral("Resource - Simple"));
    if (!sheet) {
        xlcells::ShowAndRelease();
        return;
    }
    // The outcome is kept because a refused layout must stop the rows below, while the workbook is
    // still handed over at the end.
    const bool laidOut = Step([&] {
        const double widths[] = {20, 40, 15, 10, 10, 10, 10};
        for (int c = 1; c <= 7; ++c)
            sheet->Columns(c).SetColumnWidth(widths[c - 1]);
        excel::Range b = sheet->GetRange(QStringLiteral("B:B"));
        b.SetHorizontalAlignment(excel::xlGeneral);
        b.SetVerticalAlignment(excel::xlTop);
        b.SetWrapText(true);
        b.SetOrientation(0);
        b.SetIndentLevel(0);
        b.SetShrinkToFit(false);
        sheet->GetRange(QStringLiteral("F:G")).SetNumberFormat(QStringLiteral("0.00"));
        const char* const headings[] = {"Primary Code", "Description", "Resources", "Quantity",
                                        "Unit",         "Rate",        "Total"};
        for (int c = 1; c <= 7; ++c)
            sheet->Cells(1, c).SetValue(QString::fromLatin1(headings[c - 1]));
    });
    // Every simple resource line read once, by item; when they cannot be read the items go without them.
    QHash<qint64, std::vector<SimpleLine>> lines;
    jet::RecordsetPtr simple;
    // A line's BillId is matched with the ItemID of the report row; the line's own ItemID serves
    // only to order the lines within an item.
    if (OpenRecordset(simple, bill->conData(),
                      QStringLiteral("SELECT * FROM tblSimpleRate ORDER BY BillId, ItemID"), true) == 0)
        for (; !simple->Eof(); simple->MoveNext())
            lines[simple->Value(QStringLiteral("BillId")).toLongLong()].push_back(
                {simple->Value(QStringLiteral("Description")), simple->Value(QStringLiteral("Rate"))});

    // Row 1 holds the headings. This sheet counts its rows here and leaves the run's XLCurrentRow
    // alone.
    qint32 row = 2;
    // The items' amounts added as the bill adds them: a bill too large to count writes no workbook.
    itemamount::Money total;
    // The sheet ends at the first step the workbook refuses, with the rows written so far.
    Step([&] {
        if (!laidOut) return;
        for (; !rs->Eof(); rs->MoveNext()) {
            WriteText(sheet->Cells(row, 1), rs->Value(QStringLiteral("Primary Code")));
            WriteText(sheet->Cells(row, 2), rs->Value(QStringLiteral("Description")));
            const QVariant units = rs->Value(QStringLiteral("Units"));
            const bool measured = Measured(units);
            if (measured) {
                const QVariant quantity = rs->Value(QStringLiteral("Quantity"));
                const QVariant rate = rs->Value(QStringLiteral("Net Rate"));
                sheet->Cells(row, 4).SetValue(colcontent::LeadingQuantity(
                    quantity, rs->Value(QStringLiteral("Actual Quantity")), units.toString()));
                WriteText(sheet->Cells(row, 5), units);
                // Written even when the rate is no number, in which case the total in column 7 is
                // left empty.
                sheet->Cells(row, 6).SetValue(Leading(rate));
                // The printed bill's amount: a "%" item is priced on its Actual Quantity, a hundredth.
                if (IsNumber(quantity) && IsNumber(rate)) {
                    // Quantity and Net Rate only decide whether there is a total; the figures
                    // multiplied are Actual Quantity and NetRateVal.
                    const QVariant actual = rs->Value(QStringLiteral("Actual Quantity"));
                    const QVariant netRate = rs->Value(QStringLiteral("NetRateVal"));
                    // A total too large to count does not stop the loop: the run remembers it, and
                    // ShowAndRelease at the end drops the workbook.
                    xlcells::AddItemMoney(run, total, itemamount::ItemMoney(actual, netRate),
                                          rs->Value(QStringLiteral("Primary Code")));
                    sheet->Cells(row, 7).SetValue(itemamount::ItemAmount(actual, netRate));
                }
            }
            // Moves on before the lines are written, so they start below their item, unlike the
            // side casts. An item on row 2 with two lines puts them on rows 3 and 4, and the next
            // item on row 5.
            ++row;
            // A heading takes no resource lines, even if the table holds some under its ItemID.
            if (!measured) continue;
            const auto found = lines.constFind(rs->Value(QStringLiteral("ItemID")).toLongLong());
            if (found == lines.constEnd()) continue;
            for (const SimpleLine& line : *found) {
                WriteText(sheet->Cells(row, 3), line.description);
                // The line's rate shares the Rate column but gets no total, so column G holds the
                // items' amounts alone.
                WriteNumber(sheet->Cells(row, 6), line.rate);
                ++row;
            }
        }
    });
    // The overload taking the run is needed here because AddItemMoney has counted amounts in it,
    // and they decide whether the workbook is shown, noted or dropped.
    xlcells::ShowAndRelease(run);
}

} // namespace sidecastworkbooks
