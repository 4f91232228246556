/*
 * Prints a bill's dimension report: item descriptions, quantities, rates and amounts, followed by
 * the measured rows and their totals. CreateDimReport loads page references and dimension rows
 * into memory, then walks the items; those with a unit go through PrintMeasuredItem and
 * PrintDimensionRow. Output goes to a print document and, with the Excel option, to a workbook
 * too. Two positions advance together, y on the paper and XLCurrentRow in the sheet, so an added
 * line has to move both. The document must be started before anything is drawn, and the workbook
 * made before the first item.
 */
#include "excel/DimReport.h"

#include "calc/BillContext.h"
#include "calc/ItemAmount.h"
#include "calc/mdlGlobal.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/excel/ExcelApp.h"
#include "platform/print/EngineCalls.h"
#include "platform/prompt/Prompt.h"
#include "platform/vb/Vb.h"
#include "report/ReportPrinter.h"
#include "report/content/ColumnSteps.h"

#include <QDate>
#include <QFileInfo>

namespace {

constexpr double kPitch = 0.49;
constexpr double kFirstLine = 2.4;
const QString kPageRefSql = QStringLiteral("SELECT ItemID,[Primary Code],Description,[Page]  FROM DVPT");
const QString kBillCodesSql = QStringLiteral("SELECT ItemID,[Primary Code],Description FROM tblMainData");
// The order matters: ReadDimensionRows appends rows as they come, so orderno decides the sequence
// in which an item's rows are printed.
const QString kDimRowsSql = QStringLiteral("SELECT * from tblCalculations order by ItemID, orderno");

// A field as text; Null as empty text.
QString Text(const jet::RecordsetPtr& rs, const QString& field) {
    const QVariant v = rs->Value(field);
    return v.isNull() ? QString() : v.toString();
}

bool Present(const jet::RecordsetPtr& rs, const QString& field) {
    return !Text(rs, field).isEmpty();
}

double Number(const jet::RecordsetPtr& rs, const QString& field) {
    const QVariant v = rs->Value(field);
    return v.isNull() ? 0.0 : v.toDouble();
}

// Reports from the globals LastDbResult and LastErrorText, so it has to run before another
// database call changes them.
void RecordsetFailed(const QString& sql) {
    ReportError(LastDbResult, LastErrorText, "CreateDimReport", "frmReportPrint", "Recordset failed " + sql,
                0);
}

} // namespace

DimReport::DimReport(BillContext& bill, const QString& heading, const QString& projReference,
                     const QString& outputOption)
    : bill_(bill), heading_(heading), projReference_(projReference), outputOption_(outputOption) {}

// Needs both the chosen option and a live ExcelApp. Code that uses Sheet or the selection asks
// this first, because Sheet follows ExcelApp without a check of its own.
bool DimReport::Excel() const {
    return outputOption_ == "Dimension - Excel" && ExcelApp;
}

excel::Worksheet* DimReport::Sheet() const {
    excel::Workbook* book = ExcelApp->ActiveWorkbook();
    return book->Sheet(book->Count());
}

void DimReport::XlCell(int column, const QVariant& value) {
    if (Excel()) Sheet()->Cells(XLCurrentRow, column).SetValue(value);
}

void DimReport::XlFigure(int column, double value, const QString& picture) {
    // Rounded as the picture rounds it and written with a point, so that the cell holds the number whatever
    // the user's separators; the cell's format shows it.
    const vb::NumberSeparatorsScope point(QLatin1Char('.'), QLatin1Char(','));
    // The separators stay in force until the cell is written. With "#.000" a value of 2.3456 is
    // stored as 2.346, not in full.
    XlCell(column, vb::Format(value, picture));
}

// Sets the horizontal positions and starts the document whose handle the drawing calls need.
// Positions are used from index 1: times in, slash, dimension, line total, notes or page
// reference, description, quantity, unit, rate and amount at index 10.
void DimReport::InitDimReport() {
    DimColumnX = {0, 1.27, 3.55, 4.57, 6.35, 6.4, 8.89, 16.0, 16.26, 18.03, 19.3};
    DocHandle = Printer().StartDoc(0, "Dunvary - Dimension Report", "", 1, 9, 0, -1, 132);
}

void DimReport::DimBasePage() {
    Printer().Font(DocHandle, 1, 12, 0, "Arial");
    Printer().Text(DocHandle, 2.54, 1.27, 0, heading_);
    Printer().Line(DocHandle, 0, 1.78, 24, 1.78, 1.0, 0);
    Printer().Line(DocHandle, 0, 2.29, 24, 2.29, 1.0, 0);
    Printer().Font(DocHandle, 1, 8, 0, "Arial");
    const std::pair<double, const char*> titles[] = {{2.54, "Dimensions"},  {5.59, "Total"}, {7.37, "Notes"},
                                                     {8.89, "Description"}, {15.49, "Qty"},  {16.26, "U"},
                                                     {17.27, "Rate"},       {18.29, "Total"}};
    for (const auto& [x, title] : titles)
        Printer().Text(DocHandle, x, 1.91, 0, title);
    Printer().Font(DocHandle, 0, 8, 0, "Arial");
    Printer().Text(DocHandle, 5.08, 26.67, 0, projReference_);
    Printer().Text(DocHandle, 10.16, 26.67, 0, "Page " + vb::Str(PageNo));
    Printer().Text(DocHandle, 15.24, 26.67, 0, "Printed " + vb::Format(QDate::currentDate(), "Long Date"));
    y = kFirstLine;
}

void DimReport::NewDimPage() {
    Printer().NewPage(DocHandle, 9, 0, -1);
    ++PageNo;
    DimBasePage();
}

void DimReport::CreateDimExcelReport() {
    ExcelApp = std::make_shared<excel::ExcelApp>();
    ExcelApp->SetReportName(QFileInfo(bill_.ID()).completeBaseName() + " - Dimension");
    excel::Workbook* book = ExcelApp->AddWorkbook();
    // Sheet 2 is deleted until one is left, so that Sheet, which takes the last one, finds the
    // sheet set up here.
    while (book->Count() > 1)
        book->Delete(book->Sheet(2));
    ExcelApp->SetVisible(true);
    excel::Worksheet* sheet = book->Sheet(1);
    const double widths[] = {10, 10, 8, 20, 10, 32, 10, 5, 10, 10};
    for (int c = 1; c <= 10; ++c)
        sheet->Columns(c).SetColumnWidth(widths[c - 1]);
    sheet->GetRange("D:D").SetNumberFormat("0.000");
    XLCurrentRow = 1;
    const char* headings[] = {"Primary Code", "Times In", "Dimensions", "Total", "Notes",
                              "Description",  "Qty",      "UoM",        "Rate",  "Total"};
    for (int c = 1; c <= 10; ++c)
        sheet->Cells(XLCurrentRow, c).SetValue(QString(headings[c - 1]));
    XLCurrentRow = 2;
    sheet->GetRange("F:F").Select();
    excel::Range f = ExcelApp->Selection();
    f.SetHorizontalAlignment(excel::xlGeneral);
    f.SetVerticalAlignment(excel::xlTop);
    f.SetWrapText(true);
    f.SetOrientation(0);
    f.SetIndentLevel(0);
    f.SetShrinkToFit(false);
    sheet->GetRange("A1").Select();
    sheet->GetPageSetup().orientation = excel::xlLandscape;
}

// Works on the current selection, so the caller must select the cell first. This is the single
// line under a row's product; Xlunderline2 draws the double one under an item's total.
void DimReport::Xlunderline1() {
    excel::Range r = ExcelApp->Selection();
    r.SetBorder(excel::xlEdgeBottom, excel::xlContinuous, excel::xlThin);
    r.SetBorderLineStyle(excel::xlEdgeRight, excel::xlLineStyleNone);
}

void DimReport::Xlunderline2() {
    excel::Range r = ExcelApp->Selection();
    r.SetBorder(excel::xlEdgeBottom, excel::xlDouble, excel::xlThick);
    r.SetBorderLineStyle(excel::xlEdgeRight, excel::xlLineStyleNone);
}

// DVPT read once: the first row of each code, codes compared without regard to case (as Find does). A failed
// read is reported and the report goes on without references. A configuration that has printed no bill yet
// has no DVPT: there are no references yet. DVPT holds the last printed bill's items: when one of them
// differs in code or description from this bill's item of the same key, that was another bill, whose pages
// are not this bill's (an item deleted since is no sign of that).
void DimReport::ReadPageReferences() {
    pageRefs_.clear();
    if (!TableExists(QStringLiteral("DVPT"), ConfigConnection)) return;
    jet::RecordsetPtr rs, bill;
    LastDbResult = OpenRecordset(rs, ConfigConnection, kPageRefSql, true);
    if (LastDbResult != 0) {
        RecordsetFailed(kPageRefSql);
        return;
    }
    LastDbResult = OpenRecordset(bill, bill_.conData(), kBillCodesSql, true);
    if (LastDbResult != 0) {
        RecordsetFailed(kBillCodesSql);
        return;
    }
    const auto identity = [](const jet::RecordsetPtr& r) {
        // The zero character keeps the two fields apart: without it code "A1" with "2x" would
        // equal code "A12" with "x". Case is ignored in the code but counts in the description.
        return Text(r, "Primary Code").toLower() + QChar(0) + Text(r, "Description");
    };
    QHash<qint32, QString> billItems;
    for (; !bill->Eof(); bill->MoveNext())
        billItems.insert(qint32(Number(bill, "ItemID")), identity(bill));
    for (; !rs->Eof(); rs->MoveNext()) {
        const auto mine = billItems.constFind(qint32(Number(rs, "ItemID")));
        if (mine != billItems.constEnd() && *mine != identity(rs)) {
            // One mismatch discards the references already gathered as well, since they come from
            // the same foreign bill.
            pageRefs_.clear();
            return;
        }
        const QString code = Text(rs, "Primary Code").toLower();
        if (!pageRefs_.contains(code)) pageRefs_.insert(code, Text(rs, "Page"));
    }
}

// Every item's dimension rows in one ordered read. A failed read is reported and the items print without
// their rows.
void DimReport::ReadDimensionRows() {
    dims_.clear();
    jet::RecordsetPtr rs;
    LastDbResult = OpenRecordset(rs, bill_.conData(), kDimRowsSql, true);
    if (LastDbResult != 0) {
        RecordsetFailed(kDimRowsSql);
        return;
    }
    for (; !rs->Eof(); rs->MoveNext()) {
        DimRow row;
        row.timesIn = Text(rs, "TimesIn");
        row.timesInVal = Number(rs, "TimesInVal");
        row.a = Number(rs, "A");
        row.b = Number(rs, "B");
        row.c = Number(rs, "C");
        row.notes1 = Text(rs, "Notes1");
        row.notes2 = Text(rs, "Notes2");
        row.notes3 = Text(rs, "Notes3");
        dims_[qint32(Number(rs, "ItemID"))].push_back(row);
    }
}

void DimReport::PageBreakTest() {
    // With PageBottom at 28 the limit is 25.2. A row of three dimensions that starts right there
    // ends at 26.18, still above the footer at 26.67. The test therefore comes before a row, not
    // between its lines.
    if (y > 0.9 * PageBottom) NewDimPage();
}

void DimReport::CreateDimReport() {
    if (!bill_.cData()) return;
    jet::RecordsetPtr items = bill_.cData()->Clone();
    ReadPageReferences();
    PageBottom = 28;
    PageNo = 1;
    InitDimReport();
    // Nothing can be drawn on a document that did not start.
    if (print::ReportStartFailure(DocHandle, true)) return;
    DimBasePage();
    Printer().Font(DocHandle, 0, 8, 0, "Arial");
    int count = 0;
    if (!items->Eof()) {
        items->MoveLast();
        count = items->RecordCount();
    }
    if (SetStatusText) SetStatusText("Creating your Dim report - Please wait");
    ItemIndex = 1;
    items->MoveFirst();
    if (ShowProgressBar) ShowProgressBar(true);
    // Excel() needs the application this creates, so it has to come before the item loop or the
    // cell writes would be dropped.
    if (outputOption_ == "Dimension - Excel") CreateDimExcelReport();
    ReadDimensionRows();

    QString lastDescription;
    while (!items->Eof()) {
        ++ItemIndex;
        // ItemIndex is already 2 at the first item, so with ten items the last would give 110
        // percent. Raising count to 11 along with it holds the progress at 100.
        count = std::max(count, ItemIndex);
        if (SetProgress) SetProgress(ItemIndex * 100 / count);
        // Items without a unit that repeat the description just printed are passed over, so a
        // repeated heading appears once. This may run to the end of the items, hence the test that
        // follows.
        while (!items->Eof() && Text(items, "Units").isEmpty() &&
               Text(items, "Description") == lastDescription)
            items->MoveNext();
        if (items->Eof()) break;
        PageBreakTest();
        const QString description = Text(items, "Description");
        XlCell(6, description);
        // The description keeps its own sheet row and the figures go one row lower.
        // PrintMeasuredItem writes the code at XLCurrentRow - 1 to bring it back beside the
        // description.
        ++XLCurrentRow;
        Printer().WrapText(DocHandle, DimColumnX[6], y, DimColumnX[7] - 0.5, 29.0, kPitch, description);
        // Moves y to the last line of the wrapped description, so that the figures print level
        // with it: three lines add 0.98, one line adds nothing.
        y += std::max(Printer().WrapCount(DocHandle) - 1, 0) * kPitch;
        const QString unit = Text(items, "Units");
        if (!unit.trimmed().isEmpty())
            PrintMeasuredItem(items, unit);
        else
            y += kPitch;
        lastDescription = description;
        items->MoveNext();
    }
    if (Excel()) ShowWorkbook();
    Printer().EndDoc(DocHandle, print::kEndDocPreview);
}

void DimReport::PrintMeasuredItem(const jet::RecordsetPtr& item, const QString& unit) {
    const QString code = Text(item, "Primary Code");
    const QString page = pageRefs_.value(code.toLower());
    // The reference goes to the paper only. The code is lowered because ReadPageReferences stored
    // its keys that way.
    if (!page.isEmpty()) Printer().Text(DocHandle, DimColumnX[5], y, 0, page);
    const bool hasQuantity = Present(item, "Quantity");
    const QVariant quantity = item->Value(QStringLiteral("Quantity"));
    if (hasQuantity) {
        // Read as the bill's Quantity column reads it: a "1,234" of the older import is 1,234.
        const colcontent::QuantityReading reading =
            colcontent::ReadQuantity(quantity, item->Value(QStringLiteral("Actual Quantity")), unit);
        const QString text =
            reading.group.isNull() ? quantity.toString() : colcontent::QuantityShown(quantity, reading);
        Printer().Text(DocHandle, DimColumnX[7], y, 2, text);
        // The sheet gets a number where the quantity could be read as one, and otherwise the text
        // as printed.
        XlCell(7, reading.number ? QVariant(*reading.number) : QVariant(text));
        if (Excel()) Sheet()->Cells(XLCurrentRow - 1, 1).SetValue(code);
    }
    Printer().Text(DocHandle, DimColumnX[8], y, 0, unit);
    XlCell(8, unit);
    // Whether there is a rate is decided by one field, and its value is taken from another,
    // NetRateVal, where Null counts as 0.
    if (Present(item, "Net Rate")) {
        const double rate = Number(item, "NetRateVal");
        Printer().Text(DocHandle, DimColumnX[9], y, 2, vb::Format(rate, "Fixed"));
        XlFigure(9, rate, "Fixed");
        // Without a quantity there is nothing to extend; the extension is the printed bill's amount.
        // Printed from its pence, which a double of pounds no longer holds past 2^53 of them.
        if (hasQuantity) {
            const QVariant actual = item->Value(QStringLiteral("Actual Quantity"));
            const itemamount::Money money = itemamount::ItemMoney(actual, rate);
            const double extension = itemamount::ItemAmount(actual, rate);
            Printer().Text(DocHandle, DimColumnX[10], y, 2,
                           money.Counts() ? itemamount::Format(money, QStringLiteral("Fixed"))
                                          : vb::Format(extension, "Fixed"));
            XlFigure(10, extension, "Fixed");
        }
    }
    y += kPitch;
    ++XLCurrentRow;

    const int dims = GetUnitDims(unit);
    const bool tonnes = unit.toLower() == "t";
    double total = 0;
    const auto found = dims_.find(qint32(Number(item, "ItemID")));
    if (found != dims_.end())
        for (const DimRow& row : found->second)
            PrintDimensionRow(row, dims, unit, total);

    // Printed even for an item without dimension rows, whose total is then 0. Tonnes show three
    // decimals, other units two.
    Printer().Text(DocHandle, DimColumnX[4], y, 2, vb::Format(total, tonnes ? "#.000" : "#.00"));
    Printer().Line(DocHandle, DimColumnX[3], y + 0.35, DimColumnX[4], y + 0.35, 1.0, 0);
    Printer().Line(DocHandle, DimColumnX[3], y + 0.39, DimColumnX[4], y + 0.39, 1.0, 0);
    y += kPitch;
    if (Excel()) {
        Sheet()->Cells(XLCurrentRow, 4).SetValue(total);
        Sheet()->Cells(XLCurrentRow, 4).Select();
        Xlunderline2();
    }
    ++XLCurrentRow;
}

// Prints one dimension row and adds its product to total. The first figure shares a line with the
// times-in; a second and third take a line each, and the product stands beside the last. Times in
// 2 with 3, 4.5 and 1 at two dimensions prints 3, then 4.5 with 27 next to it.
void DimReport::PrintDimensionRow(const DimRow& row, int dims, const QString& unit, double& total) {
    PageBreakTest();
    Printer().Text(DocHandle, DimColumnX[1], y, 0, row.timesIn);
    Printer().Text(DocHandle, DimColumnX[2], y, 0, "/");
    Printer().Text(DocHandle, DimColumnX[3], y, 2, vb::Format(row.a, "#.00"));
    XlCell(2, row.timesIn);
    XlFigure(3, row.a, "#.000");
    auto note = [&](const QString& text) {
        if (text.isEmpty()) return;
        Printer().Text(DocHandle, DimColumnX[5], y, 0, text);
        XlCell(5, text);
    };
    note(row.notes1);
    // All three dimensions are multiplied whatever the unit uses, so one that does not apply has
    // to be stored as 1: a 0 or Null makes the whole product 0.
    const double line = row.timesInVal * row.a * row.b * row.c;
    total += line;
    auto nextLine = [&](double value, const QString& notes) {
        y += kPitch;
        ++XLCurrentRow;
        Printer().Text(DocHandle, DimColumnX[3], y, 2, vb::Format(value, "#.00"));
        XlFigure(3, value, "#.000");
        note(notes);
    };
    // With one dimension the product fits on the same line and gets no rule. The paper shows
    // tonnes to three decimals and the rest to two, while the sheet gets three for either.
    if (dims == 1) {
        Printer().Text(DocHandle, DimColumnX[4], y, 2,
                       vb::Format(line, unit.toLower() == "t" ? "#.000" : "#.00"));
        XlFigure(4, line, "#.000");
    } else if (dims == 2 || dims == 3) {
        nextLine(row.b, row.notes2);
        if (dims == 3) nextLine(row.c, row.notes3);
    }
    if (dims > 1) {
        Printer().Text(DocHandle, DimColumnX[4], y, 2, vb::Format(line, "#.00"));
        Printer().Line(DocHandle, DimColumnX[3], y + 0.35, DimColumnX[4], y + 0.35, 1.0, 0);
        if (Excel()) {
            XlFigure(4, line, "#.000");
            Sheet()->Cells(XLCurrentRow, 4).Select();
            Xlunderline1();
        }
    }
    y += kPitch;
    ++XLCurrentRow;
}

void DimReport::ShowWorkbook() {
    if (excel::WorkbooksFolder().isEmpty()) excel::SetWorkbooksFolder(DataFolder + "Workbooks");
    // Quit comes before the reset because its error text is read from the same object. After the
    // reset Excel() is false and XlCell writes nothing more.
    if (!ExcelApp->Quit()) ui::MsgBox(ExcelApp->LastError(), ui::vbExclamation);
    ExcelApp.reset();
}
