// The workbook model: R1C1 formulas, values, borders, formats reaching later cells, the spreadsheet's limits,
// estimated heights, and what a written workbook reads back as.

#include "TestSupport.h"
#include "platform/excel/ExcelApp.h"
#include "platform/excel/SheetViewer.h"
#include "platform/excel/WorkbookReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QFocusEvent>
#include <QSignalSpy>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace excel;

namespace {

// The format expected of one cell after its neighbours were changed; bottom is the line on its
// lower edge.
struct FormatCase {
    int row, column;
    const char* numberFormat;
    bool bold;
    Line bottom;
};

// The cell is the one the formula stands in: relative references count from it, so the same
// formula gives different A1 text elsewhere.
struct R1C1Case {
    const char* cell;
    const char* formula;
    const char* a1;
};

// From F20, which is row 20 and column 6, R[-10]C is row 10 of the same column, F10, and R[-1]C is
// F19.
TEST(R1C1ToA1, TurnsReferencesIntoA1ForTheCell) {
    // Text in double quotes and sheet names in single quotes pass unchanged even where they read
    // like references. From B2, R[-5] would be row -3 and C[16383] column 16385, one past the
    // last, so both stay as written. The offsets at the ends of the int range must be turned down
    // too, without the sum overflowing: 2 + 2147483647 does not fit an int.
    const R1C1Case cases[] = {
        {"F20", "=SUM(R[-10]C:R[-1]C)", "=SUM(F10:F19)"},
        {"C14", "='02-Walls'!R7C8*2", "='02-Walls'!H7*2"},
        {"G12", "=SUM(R3C4 :R8C4)+RC5", "=SUM(D3:D8)+E12"},
        {"B2", "=R12C6", "=F12"},
        {"D5", "=RC[-1]*R[1]C[2]", "=C5*F6"},
        {"A1", "=ROUND(R2C1,2)&\"R1C1\"", "=ROUND(A2,2)&\"R1C1\""},
        {"A1", "='R1C1 sheet'!R1C2", "='R1C1 sheet'!B1"},
        // the same formula in another cell; a reference off the sheet stays as written
        {"F21", "=SUM(R[-10]C:R[-1]C)", "=SUM(F11:F20)"},
        {"B2", "=R[-5]C+RC[-1]+R0C1+R[2]C[16383]", "=R[-5]C+A2+R0C1+R[2]C[16383]"},
        {"AA1048576", "=R[-1]C:RC27+R1C16384", "=AA1048575:AA1048576+XFD1"},
        {"A2", "=R[2147483647]C+R[-2147483648]C", "=R[2147483647]C+R[-2147483648]C"},
    };
    for (const auto& c : cases) {
        const Area a = ParseArea(c.cell);
        EXPECT_EQ(R1C1ToA1(c.formula, a.row1, a.col1), c.a1) << c.formula;
    }
}

TEST(Address, ReadsCellsRangesRowsAndColumns) {
    // The array lists first row, first column, last row and last column, N being column 14.
    Area a = ParseArea("A2:N40");
    EXPECT_EQ((std::array{a.row1, a.col1, a.row2, a.col2}), (std::array{2, 1, 40, 14}));
    a = ParseArea("D:P");
    EXPECT_TRUE(a.wholeColumns);
    EXPECT_EQ((std::array{a.col1, a.col2}), (std::array{4, 16}));
    a = ParseArea("2:2");
    EXPECT_TRUE(a.wholeRows);
    EXPECT_EQ(a.row1, 2);
    // Row 0, the column after XFD and the row after 1,048,576 make the area invalid; they are not
    // clipped to the sheet.
    EXPECT_FALSE(ParseArea("A0").IsValid());
    EXPECT_FALSE(ParseArea("XFE1").IsValid());
    EXPECT_FALSE(ParseArea("A1048577").IsValid());
    // Column letters have no zero: 26 is Z and 27 starts again at AA. Read the other way, xfd is
    // 24 * 676 + 6 * 26 + 4 = 16384, in either case of letter.
    EXPECT_EQ(ColumnLetters(27), "AA");
    EXPECT_EQ(ColumnNumber("xfd"), kMaxColumns);
}

TEST(Workbook, AddGivesOneBlankSheet1) {
    ExcelApp app;
    Workbook* book = app.AddWorkbook();
    ASSERT_EQ(book->Count(), 1);
    EXPECT_EQ(book->Sheet(1)->Name(), "Sheet1");
    // A new sheet has no used rows at all, rather than one empty row.
    EXPECT_EQ(book->Sheet(1)->UsedRange().rowCount, 0);
    Worksheet* added = book->AddSheet();
    EXPECT_EQ(book->Sheet(1), added); // added before the active sheet
    added->MoveAfterLast();
    EXPECT_EQ(book->Sheet(2), added);
    // The sheet deleted is the original Sheet1, since the added one was moved behind it. The added
    // sheet is then the last one left, and a workbook refuses to lose its last sheet.
    book->Sheet(1)->Delete();
    EXPECT_EQ(book->Count(), 1);
    EXPECT_THROW(book->Sheet(1)->Delete(), ExcelError);
    // An inch is 72 points.
    EXPECT_DOUBLE_EQ(ExcelApp::InchesToPoints(0.5), 36);
}

// Blanks around a number are ignored, but the rest must be a number from end to end. Inf and nan
// stay texts although common number parsers accept them, and an exponent without digits before it
// is no number.
TEST(Workbook, TextsThatAreWhollyANumberBecomeNumbers) {
    const std::pair<const char*, QVariant> cases[] = {
        {"  7  ", 7.0},          {"+5", 5.0},           {"-.5", -0.5},
        {".25", 0.25},           {"1e3", 1000.0},       {"Inf", QString("Inf")},
        {"nan", QString("nan")}, {"e5", QString("e5")}, {"", QString("")},
        {"x1", QString("x1")},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(CellValueFromText(text, false), value) << text;
    // With the second argument true even a plain number is kept as text.
    EXPECT_EQ(CellValueFromText("12", true), QVariant(QString("12")));
}

TEST(Workbook, ValuesFromTextFollowTheSpreadsheetSafely) {
    Workbook book;
    Worksheet* s = book.AppendSheet("S");
    // Text given as a value never becomes a formula, even with a leading equals sign; only the
    // SetFormula calls below make one.
    s->Cells(1, 1).SetValue(QString("=HYPERLINK(\"x\")"));
    // The leading apostrophe is dropped and marks the rest as text, so the zeros of 007 survive.
    s->Cells(2, 1).SetValue(QString("'007"));
    s->Cells(3, 1).SetValue(QString("42.5"));
    // The text format has to be set before the value: it decides how the value is read when it is
    // written, and the same 42.5 in row 3 becomes a number.
    s->Cells(4, 1).SetNumberFormat("@");
    s->Cells(4, 1).SetValue(QString("42.5"));
    s->Cells(5, 1).SetValue(QString("12 each"));
    EXPECT_EQ(s->Cells(1, 1).Value().typeId(), QMetaType::QString);
    EXPECT_TRUE(s->Find(1, 1)->formula.isEmpty());
    EXPECT_EQ(s->Cells(2, 1).Value(), QVariant(QString("007")));
    EXPECT_EQ(s->Cells(3, 1).Value(), QVariant(42.5));
    EXPECT_EQ(s->Cells(4, 1).Value(), QVariant(QString("42.5")));
    EXPECT_EQ(s->Cells(5, 1).Value(), QVariant(QString("12 each")));
    // SetFormula takes either notation and Formula gives A1 back. For F8, R[-7]C to R[-1]C are
    // rows 1 to 7 of column F.
    s->Cells(6, 2).SetFormula("=R1C1*2");
    s->Cells(7, 2).SetFormula("=A1*2");
    s->Cells(8, 6).SetFormulaR1C1("=SUM(R[-7]C:R[-1]C)");
    EXPECT_EQ(s->Cells(6, 2).Formula(), "=A1*2");
    EXPECT_EQ(s->Cells(7, 2).Formula(), "=A1*2");
    EXPECT_EQ(s->Cells(8, 6).Formula(), "=SUM(F1:F7)");
}

TEST(Workbook, InsideLinesLieOnSharedEdgesAndTheLaterSettingWins) {
    Workbook book;
    Worksheet* s = book.AppendSheet("S");
    // The inside horizontals of A2:C4 lie between rows 2 and 3 and between rows 3 and 4. B3
    // therefore has a line above and below, while the top of B2 and the bottom of B4 are outer
    // edges and stay bare.
    s->GetRange("A2:C4").SetBorder(xlInsideHorizontal, xlContinuous, xlThin);
    EXPECT_EQ(s->Find(3, 2)->Format().EdgeKind(xlEdgeTop), Line::Thin);
    EXPECT_EQ(s->Find(3, 2)->Format().EdgeKind(xlEdgeBottom), Line::Thin);
    EXPECT_EQ(s->Find(2, 2)->Format().EdgeKind(xlEdgeTop), Line::None);
    EXPECT_EQ(s->Find(4, 2)->Format().EdgeKind(xlEdgeBottom), Line::None);
    EXPECT_EQ(s->Find(3, 2)->Format().EdgeKind(xlEdgeLeft), Line::None);

    // A thin grid, then a medium outline: the inner edges stay thin.
    Range r = s->GetRange("E2:G4");
    for (int i : {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight, xlInsideVertical, xlInsideHorizontal})
        r.SetBorder(i, xlContinuous, xlThin);
    for (int i : {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight})
        r.SetBorder(i, xlContinuous, xlMedium);
    // E2 is the top left corner: its left edge belongs to the outline, its right and bottom edges
    // to the grid.
    EXPECT_EQ(s->Find(2, 5)->Format().EdgeKind(xlEdgeLeft), Line::Medium);
    EXPECT_EQ(s->Find(2, 5)->Format().EdgeKind(xlEdgeRight), Line::Thin);
    EXPECT_EQ(s->Find(2, 5)->Format().EdgeKind(xlEdgeBottom), Line::Thin);
    EXPECT_EQ(s->Find(3, 6)->Format().EdgeKind(xlEdgeTop), Line::Thin);
    EXPECT_EQ(s->Find(4, 7)->Format().EdgeKind(xlEdgeBottom), Line::Medium);

    // A later double bottom on one cell reaches the cell under it.
    s->Cells(2, 6).SetBorder(xlEdgeBottom, xlDouble, xlThick);
    // The bottom of F2 and the top of F3 are one edge, so the double line has replaced the thin
    // one on F3's side too.
    EXPECT_EQ(s->Find(3, 6)->Format().EdgeKind(xlEdgeTop), Line::Double);
}

TEST(Workbook, RowAndColumnFormatsReachPresentAndLaterCells) {
    Workbook book;
    Worksheet* s = book.AppendSheet("S");
    // D3 exists before its column is formatted, while E9 and A2 are written afterwards, so both
    // directions are covered.
    s->Cells(3, 4).SetValue(1.0);
    s->GetRange("D:P").SetNumberFormat("0.00");
    s->GetRange("2:2").SetBold(true);
    s->Cells(9, 5).SetValue(2.0);
    s->Cells(2, 1).SetValue(QString("x"));
    EXPECT_EQ(s->Find(3, 4)->Format().numberFormat, "0.00");
    EXPECT_EQ(s->Find(9, 5)->Format().numberFormat, "0.00");
    EXPECT_TRUE(s->Find(2, 1)->Format().bold);
    EXPECT_FALSE(s->Find(9, 5)->Format().bold);
    // The used rows run from A2 to E9: 9 - 2 + 1 = 8.
    EXPECT_EQ(s->UsedRange().firstRow, 2);
    EXPECT_EQ(s->UsedRange().rowCount, 8);
}

// Cells refer to formats kept once for the workbook: a change to some cells' format must not reach the
// cells, rows or columns that shared it.
TEST(Workbook, AChangedFormatReachesOnlyTheCellsChanged) {
    Workbook book;
    Worksheet* s = book.AppendSheet("S");
    Worksheet* other = book.AppendSheet("T");
    s->GetRange("A1:C3").SetNumberFormat("#,##0.00");
    other->Cells(1, 1).SetNumberFormat("#,##0.00");
    // The addresses are compared, not the contents: cells with equal formats must refer to the
    // very same object, even from two sheets.
    EXPECT_EQ(&s->Find(1, 1)->Format(), &s->Find(3, 3)->Format()) << "equal formats are kept once";
    EXPECT_EQ(&s->Find(1, 1)->Format(), &other->Find(1, 1)->Format()) << "and once for the workbook";

    // All nine cells and the other sheet's A1 share one format at this point. Each of these
    // changes has to move its own cells to another format; altering the shared object in place
    // would show in the rest.
    s->Cells(2, 2).SetBold(true);
    s->GetRange("A3:C3").SetBorder(xlEdgeBottom, xlContinuous, xlMedium);
    s->Cells(1, 1).SetNumberFormat("0.000");
    // The cells listed include untouched neighbours of each change: B1 beside A1, and A2 and C2 on
    // either side of B2.
    const FormatCase expect[] = {
        {1, 1, "0.000", false, Line::None},      {1, 2, "#,##0.00", false, Line::None},
        {2, 2, "#,##0.00", true, Line::None},    {2, 1, "#,##0.00", false, Line::None},
        {3, 2, "#,##0.00", false, Line::Medium}, {2, 3, "#,##0.00", false, Line::None},
    };
    for (const FormatCase& e : expect) {
        const CellFormat& f = s->Find(e.row, e.column)->Format();
        EXPECT_EQ(f.numberFormat, e.numberFormat) << e.row << "," << e.column;
        EXPECT_EQ(f.bold, e.bold) << e.row << "," << e.column;
        EXPECT_EQ(f.EdgeKind(xlEdgeBottom), e.bottom) << e.row << "," << e.column;
    }
    EXPECT_EQ(other->Find(1, 1)->Format().numberFormat, "#,##0.00");
    EXPECT_FALSE(other->Find(1, 1)->Format().bold);

    // A row's format changed after cells took it leaves those cells' own changes and the column alone.
    s->Columns(5).SetItalic(true);
    // Row 8 now crosses the italic column E, so E8 has to hold both formats, although nothing is
    // written there.
    s->Rows(8).SetWrapText(true);
    s->Cells(8, 1).SetValue(1.0);
    s->Cells(8, 1).SetBold(true);
    // A8 already has a bold of its own. The row's new number format must be added to what the cell
    // has, not replace it.
    s->Rows(8).SetNumberFormat("@");
    EXPECT_TRUE(s->Find(8, 1)->Format().bold);
    EXPECT_EQ(s->Find(8, 1)->Format().numberFormat, "@");
    EXPECT_TRUE(s->Find(8, 5)->Format().italic) << "the crossing keeps the column's format";
    EXPECT_EQ(s->Find(8, 5)->Format().numberFormat, "@");
    // E9 is written only now, so it takes its format from the column as it stands and would show a
    // change that had leaked there from the row.
    s->Cells(9, 5).SetValue(2.0);
    EXPECT_EQ(s->Find(9, 5)->Format().numberFormat, "General") << "the column did not take the row's change";
    // B8 was never written, so it shows the row's own format.
    EXPECT_FALSE(s->Cells(8, 2).Format().bold) << "the row did not take its cell's change";

    // Changes remembered for a format are told apart by what they set, not only by the value.
    s->Cells(20, 1).SetItalic(true);
    // Italic and bold are both set to true from the same starting format. If a remembered change
    // were looked up by its value alone, B20 would get the italic of A20. The next lines do the
    // same with one line on two edges and one text as font name and number format.
    s->Cells(20, 2).SetBold(true);
    s->Cells(20, 3).SetBorder(xlEdgeTop, xlContinuous, xlThin);
    // Row 22 leaves an empty row between it and row 20, so no shared edge can mix the top line set
    // there with this bottom one.
    s->Cells(22, 3).SetBorder(xlEdgeBottom, xlContinuous, xlThin);
    s->Cells(20, 4).SetFontName("Courier New");
    s->Cells(20, 5).SetNumberFormat("Courier New");
    EXPECT_FALSE(s->Find(20, 2)->Format().italic);
    EXPECT_TRUE(s->Find(20, 2)->Format().bold);
    EXPECT_EQ(s->Find(22, 3)->Format().EdgeKind(xlEdgeTop), Line::None);
    EXPECT_EQ(s->Find(22, 3)->Format().EdgeKind(xlEdgeBottom), Line::Thin);
    // Arial is the font of a cell where none was set.
    EXPECT_EQ(s->Find(20, 5)->Format().fontName, "Arial");
}

TEST(Workbook, WholeColumnsAndRowsKeepTheirLinesWithoutACellPerLine) {
    Workbook book;
    Worksheet* s = book.AppendSheet("S");
    Range b = s->Columns(2);
    b.SetWrapText(true);
    b.SetBorder(xlEdgeRight, xlContinuous, xlThin);
    b.SetBorder(xlEdgeTop, xlContinuous, xlThin);
    // Formats of a whole column are kept for the column. One cell for each row would mean over a
    // million; the few allowed here leave room for the top edge, which belongs to row 1 alone.
    EXPECT_LT(s->CellMap().size(), 3u);
    EXPECT_EQ(s->Cells(1, 2).Format().EdgeKind(xlEdgeTop), Line::Thin) << "a column's top is row 1's";
    s->Cells(50, 2).SetValue(QString("later"));
    EXPECT_EQ(s->Find(50, 2)->Format().EdgeKind(xlEdgeRight), Line::Thin);
    // B50 takes the column's right line but not its top line, which lies above row 1 only.
    EXPECT_EQ(s->Find(50, 2)->Format().EdgeKind(xlEdgeTop), Line::None);

    // A formatted row crossing the formatted column keeps both, for cells written there later too.
    s->Rows(5).SetBold(true);
    s->GetRange("7:7").SetBorder(xlEdgeTop, xlContinuous, xlMedium);
    // B5 is first written at the crossing, so it has to gather the row's bold together with the
    // column's wrap and right line.
    s->Cells(5, 2).SetValue(QString("x"));
    EXPECT_TRUE(s->Find(5, 2)->Format().bold);
    EXPECT_TRUE(s->Find(5, 2)->Format().wrap);
    EXPECT_EQ(s->Find(5, 2)->Format().EdgeKind(xlEdgeRight), Line::Thin);
    s->Cells(7, 9).SetValue(1.0);
    EXPECT_EQ(s->Find(7, 9)->Format().EdgeKind(xlEdgeTop), Line::Medium);

    // A merge shows its first cell's value only; rows of whole columns take one standard height.
    s->Cells(1, 1).SetValue(QString("keep"));
    s->Cells(1, 3).SetValue(QString("drop"));
    // Merging empties C1, whose text would otherwise still be found behind the merged cell.
    s->GetRange("A1:C1").Merge();
    EXPECT_EQ(s->Text(1, 1), "keep");
    EXPECT_EQ(s->Text(1, 3), "");
    s->GetRange("A1:C1").UnMerge();
    EXPECT_TRUE(s->Merges().empty());
    // Row 100 was never touched, yet it has the new height: on whole columns the setting becomes
    // the sheet's standard and is not stored row by row.
    s->GetRange("A:F").SetRowHeight(13.5);
    EXPECT_DOUBLE_EQ(s->RowHeightAt(100), 13.5);
    testsupport::TempDir dir;
    QString why;
    EXPECT_TRUE(book.SaveAs(dir.file("w.xlsx"), &why)) << why.toStdString();
}

TEST(Workbook, TheSpreadsheetsLimitsRaise1004WithAReason) {
    Workbook book;
    Worksheet* s = book.AppendSheet("Taken");
    Worksheet* t = book.AppendSheet("Other");
    // The names fail for a colon, being empty, 32 characters where 31 is the limit, a slash,
    // brackets, and matching the first sheet's name but for its capital letter.
    for (const QString& name :
         {QString("X:Y"), QString(), QString(32, 'a'), QString("a/b"), QString("a[1]"), QString("taken")}) {
        // A plain EXPECT_THROW could not look at the error's number and reason.
        try {
            t->SetName(name);
            ADD_FAILURE() << "accepted " << name.toStdString();
        } catch (const ExcelError& e) {
            EXPECT_EQ(e.Number(), 1004);
            EXPECT_FALSE(e.Reason().isEmpty());
        }
    }
    // Exactly 31 characters is still accepted.
    t->SetName(QString(31, 'a'));
    EXPECT_EQ(t->Name().size(), 31);
    // A row past the last is refused when the cell is asked for, before any value is set; the last
    // row itself works.
    EXPECT_THROW(s->Cells(kMaxRows + 1, 1), ExcelError);
    EXPECT_NO_THROW(s->Cells(kMaxRows, 1).SetValue(1.0));
    // The page setup takes the long header without complaint. The limit of 255 is checked when the
    // workbook is saved, so it comes back as a reason and not as an exception.
    s->GetPageSetup().centerHeader = QString(256, 'h');
    testsupport::TempDir dir;
    QString why;
    EXPECT_FALSE(book.SaveAs(dir.file("x.xlsx"), &why));
    EXPECT_TRUE(why.contains("255")) << why.toStdString();
}

TEST(Workbook, UnsetHeightsAreEstimatedFromWrappedLines) {
    Workbook book;
    Worksheet* s = book.AppendSheet("S");
    // A row holding nothing has the standard height of 15.
    EXPECT_DOUBLE_EQ(s->Rows(1).RowHeight(), 15);
    s->Columns(2).SetColumnWidth(10);
    s->Cells(2, 2).SetWrapText(true);
    s->Cells(2, 2).SetValue(QString("Excavate for foundations not exceeding two metres deep and cart away"));
    // The text has 68 characters, which need about seven lines in a column 10 wide, so more than
    // three lines' height is a loose lower bound that leaves room for the estimate.
    const double h = s->Rows(2).RowHeight();
    EXPECT_GT(h, 15 * 3);
    // At 80 wide the text fits on one line. The estimate must follow the new width and not keep
    // the earlier result.
    s->Columns(2).SetColumnWidth(80);
    EXPECT_LT(s->Rows(2).RowHeight(), h);
    // The width goes back to 10 so that the merged and unmerged heights below can be compared with
    // h.
    s->Columns(2).SetColumnWidth(10);
    // A merged cell is as wide as its columns, as it is merged and unmerged between estimates.
    s->GetRange("B2:F2").Merge();
    EXPECT_LT(s->Rows(2).RowHeight(), h);
    s->GetRange("B2:F2").UnMerge();
    // Unmerging must give exactly the first estimate again, which a width remembered from the
    // merge would spoil.
    EXPECT_DOUBLE_EQ(s->Rows(2).RowHeight(), h);
    s->Rows(2).SetRowHeight(20);
    // A height set by hand overrides the estimate, even where it is too small for the text.
    EXPECT_DOUBLE_EQ(s->Rows(2).RowHeight(), 20);
}

TEST(Workbook, WrittenWorkbookReadsBackWithValuesAndFormats) {
    testsupport::TempDir dir;
    Workbook book;
    Worksheet* s = book.AppendSheet("Sheet1");
    s->SetName("01-Sub");
    s->Cells(1, 1).SetValue(12.5);
    s->Cells(2, 1).SetValue(QString("O'Brien"));
    s->Cells(3, 1).SetValue(QDate(2024, 1, 31));
    s->Cells(4, 1).SetFormula("=A1*2");
    // This has to come back as text from the file as well, not only in the model.
    s->Cells(5, 1).SetValue(QString("=not a formula"));
    Range r = s->GetRange("B2:C3");
    r.SetBold(true);
    r.SetHorizontalAlignment(xlRight);
    r.SetNumberFormat("#,##0.00");
    // The line is set before the merge and covers the bottom of both B3 and C3. It is looked for
    // in C3 after reading, a cell the merge has covered.
    r.SetBorder(xlEdgeBottom, xlDouble, xlThick);
    r.Merge();
    s->Columns(2).SetColumnWidth(12.5);
    s->Rows(6).SetRowHeight(30);
    s->AddPageBreakBefore(21);
    auto& ps = s->GetPageSetup();
    ps.orientation = xlLandscape;
    ps.leftMargin = ExcelApp::InchesToPoints(0.5);
    ps.centerHeader = "Dunvary";
    ps.rightFooter = "Page &P";
    ASSERT_TRUE(book.SaveAs(dir.file("b.xlsx"), nullptr));

    QString why;
    auto back = OpenWorkbook(dir.file("b.xlsx"), &why);
    ASSERT_TRUE(back) << why.toStdString();
    // A workbook opened from a file is marked as read-only.
    EXPECT_TRUE(back->ReadOnly());
    Worksheet* t = back->Sheet(1);
    EXPECT_EQ(t->Name(), "01-Sub");
    EXPECT_EQ(t->Text(1, 1), "12.5");
    EXPECT_EQ(t->Text(2, 1), "O'Brien");
    // The date comes back as a date shown day first, not as its serial number.
    EXPECT_EQ(t->Text(3, 1), "31/01/2024");
    EXPECT_EQ(t->Find(4, 1)->formula, "=A1*2");
    EXPECT_TRUE(t->Find(5, 1)->formula.isEmpty());
    EXPECT_EQ(t->Text(5, 1), "=not a formula");
    const CellFormat f = t->Find(2, 2)->Format();
    EXPECT_TRUE(f.bold);
    EXPECT_EQ(f.halign, xlRight);
    EXPECT_EQ(f.numberFormat, "#,##0.00");
    EXPECT_EQ(t->Find(3, 3)->Format().EdgeKind(xlEdgeBottom), Line::Double);
    ASSERT_EQ(t->Merges().size(), 1u);
    EXPECT_EQ(t->Merges()[0].row2, 3);
    EXPECT_NEAR(t->ColumnWidthAt(2), 12.5, 0.1); // the file keeps whole pixels
    EXPECT_DOUBLE_EQ(t->RowHeightAt(6), 30);
    // A break set before row 21 is listed as 20, the row it follows.
    EXPECT_EQ(t->PageBreaks(), std::vector<int>{20});
    EXPECT_EQ(t->GetPageSetup().orientation, xlLandscape);
    EXPECT_DOUBLE_EQ(t->GetPageSetup().leftMargin, 36);
    EXPECT_EQ(t->GetPageSetup().centerHeader, "Dunvary");
    // The code &P stays as written; it stands for the page number only when printed.
    EXPECT_EQ(t->GetPageSetup().rightFooter, "Page &P");
    EXPECT_EQ(t->UsedRange().firstRow, 1);
}

// The writer hands the file its rows top to bottom, each once: merges over several rows, rows with only a
// height, cells set in any order and a second sheet all come back where they were.
TEST(Workbook, EveryRowIsWrittenOnceInOrderWithItsMergesHeightsAndCells) {
    testsupport::TempDir dir;
    Workbook book;
    Worksheet* s = book.AppendSheet("First");
    // The last row is filled first, so the writer cannot rely on the order in which cells were
    // set.
    s->Cells(9, 2).SetValue(QString("last"));
    s->Cells(2, 3).SetValue(2.0);
    s->Cells(3, 1).SetValue(QString("merged"));
    s->GetRange("A3").SetBold(true);
    // This merge covers rows 3 to 6, while D5 beside it and the height of row 4 also belong to
    // those rows. The writer has to bring all three together in one pass down the sheet.
    s->GetRange("A3:C6").Merge();
    s->Cells(5, 4).SetValue(QString("beside"));
    s->GetRange("E6:F6").Merge(); // ends in the row the larger merge ends in
    s->Cells(6, 5).SetValue(QString("short"));
    s->GetRange("E10:F12").Merge(); // over rows that hold nothing else
    s->Rows(7).SetRowHeight(40);    // a row with only a height
    s->Rows(4).SetRowHeight(25);    // inside a merge
    s->Cells(1, 1).SetFormula("=C2*2");
    // The second sheet starts again at row 1 with a merge of its own, so nothing the writer kept
    // for the first may carry over.
    Worksheet* second = book.AppendSheet("Second");
    second->Cells(3, 1).SetValue(QString("other"));
    second->Cells(1, 1).SetValue(QString("top"));
    second->GetRange("A1:B2").Merge(); // ends in the row after its value
    ASSERT_TRUE(book.SaveAs(dir.file("rows.xlsx"), nullptr));

    QString why;
    auto back = OpenWorkbook(dir.file("rows.xlsx"), &why);
    ASSERT_TRUE(back) << why.toStdString();
    const Worksheet* t = back->Sheet(1);
    // The text of a formula cell is its result: C2 holds 2, so A1 shows 4.
    EXPECT_EQ(t->Text(1, 1), "4");
    EXPECT_EQ(t->Find(1, 1)->formula, "=C2*2");
    EXPECT_EQ(t->Text(2, 3), "2");
    EXPECT_EQ(t->Text(3, 1), "merged");
    EXPECT_EQ(t->Text(5, 4), "beside");
    EXPECT_EQ(t->Text(6, 5), "short");
    EXPECT_EQ(t->Text(9, 2), "last");
    // The merge's other cells hold blanks in its first cell's format.
    ASSERT_TRUE(t->Find(6, 3));
    EXPECT_TRUE(t->Find(6, 3)->Format().bold);
    EXPECT_FALSE(t->Find(6, 3)->HasContent());
    // F12 is the far corner of a merge whose rows hold nothing else, and it is still written.
    EXPECT_TRUE(t->Find(12, 6));
    EXPECT_DOUBLE_EQ(t->RowHeightAt(7), 40);
    EXPECT_DOUBLE_EQ(t->RowHeightAt(4), 25);
    // Each corner is packed into one number as row * 100 + column, which is unambiguous for
    // columns below 100: A3:C6 becomes 301 and 603. Comparing the lists also fixes the order of
    // the merges.
    std::vector<std::pair<int, int>> merges;
    for (const Area& m : t->Merges())
        merges.emplace_back(m.row1 * 100 + m.col1, m.row2 * 100 + m.col2);
    EXPECT_EQ(merges, (std::vector<std::pair<int, int>>{{301, 603}, {605, 606}, {1005, 1206}}));
    const Worksheet* u = back->Sheet(2);
    EXPECT_EQ(u->Text(3, 1), "other");
    EXPECT_EQ(u->Text(1, 1), "top");
    ASSERT_EQ(u->Merges().size(), 1u);
    EXPECT_EQ(u->Merges()[0].row2, 2);
}

// Where the file cannot grow, the save fails saying so and leaves no file cut short. Files are held to 32 KB
// here, and the workbook takes more.
TEST(Workbook, ASaveWithoutRoomForItsFileFailsSayingSo) {
    testsupport::TempDir dir;
    Workbook book;
    Worksheet* s = book.AppendSheet("Bill");
    for (int r = 1; r <= 20000; ++r)
        s->Cells(r, 1).SetValue(QString("Item %1 of the bill, its description").arg(r));
    rlimit before{};
    // The limit applies to the whole test process, so the old value is kept and put back as soon
    // as the save returns.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without privileges.
    small.rlim_cur = 32 << 10;
    const auto signal = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString why;
    // The result is checked only after the limit and the signal handler are restored: an assertion
    // leaving the test here would keep both in force for the tests that follow.
    const bool saved = book.SaveAs(dir.file("big.xlsx"), &why);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, signal);
    EXPECT_FALSE(saved);
    EXPECT_EQ(why, "there is not enough space on the disk. Free some space and try again.");
    EXPECT_FALSE(QFile::exists(dir.file("big.xlsx")));
}

TEST(WorkbookReader, DamagedFilesAreRefusedNamingFileAndFault) {
    testsupport::TempDir dir;
    Workbook book;
    book.AppendSheet("S")->Cells(1, 1).SetValue(QString("some text to make the file longer"));
    ASSERT_TRUE(book.SaveAs(dir.file("good.xlsx"), nullptr));
    QFile good(dir.file("good.xlsx"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    // Cutting the file in half takes away the zip directory, which stands at its end. The second
    // file has a workbook's ending but no workbook's contents, and the third has no bytes.
    const std::pair<QString, QByteArray> cases[] = {
        {"cut.xlsx", bytes.left(bytes.size() / 2)},
        {"text.xls", QByteArray("not a workbook at all")},
        {"empty.xlsx", QByteArray()},
    };
    for (const auto& [name, data] : cases) {
        QFile f(dir.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        f.close();
        QString why;
        EXPECT_FALSE(OpenWorkbook(dir.file(name), &why));
        EXPECT_TRUE(why.contains(name)) << why.toStdString();
        EXPECT_TRUE(why.contains("cannot be read:")) << why.toStdString();
    }
    QString why;
    // A file that does not exist gets a reason of its own, apart from the damaged ones.
    EXPECT_FALSE(OpenWorkbook(dir.file("missing.xlsx"), &why));
    EXPECT_TRUE(why.contains("not there"));
}

TEST(ShowWorkbook, SavesUnderAFreeNumberedNameAndOpensIt) {
    testsupport::TempDir dir;
    // The mode expected of the saved file depends on the process's umask, so it is fixed here:
    // 0666 without the bits of 022 is 0644. It is put back at the end.
    const mode_t umaskBefore = ::umask(022);
    // The test does not create this folder; saving has to work without it being there beforehand.
    SetWorkbooksFolder(dir.file("Workbooks"));
    QStringList opened;
    // The handler stands in for opening the file in a program. It records the path and reports
    // success.
    auto before = SetOpenHandler([&](const QString& path) {
        opened << path;
        return true;
    });
    {
        ExcelApp app;
        app.SetReportName("Job 1 - Dimension");
        app.SetVisible(true);
        app.AddWorkbook()->Sheet(1)->Cells(1, 1).SetValue(1.0);
        // Quit shows the first workbook. The second is added after it and left for the destructor,
        // and since the report name is unchanged it gets the number (2).
        ASSERT_TRUE(app.Quit()) << app.LastError().toStdString();
        app.AddWorkbook()->Sheet(1)->Cells(1, 1).SetValue(2.0);
    } // let go by the destructor
    // An assertion, since the lines below index both entries.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], dir.file("Workbooks/Job 1 - Dimension.xlsx"));
    EXPECT_EQ(opened[1], dir.file("Workbooks/Job 1 - Dimension (2).xlsx"));
    auto first = OpenWorkbook(opened[0], nullptr);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Sheet(1)->Text(1, 1), "1");
    // Saved as any file made now is, not as the owner's alone.
    struct stat saved {};
    ASSERT_EQ(::stat(QFile::encodeName(opened[0]).constData(), &saved), 0);
    EXPECT_EQ(saved.st_mode & 0777, 0644u);

    // A description longer than a cell holds: the workbook is still shown, and the user told once.
    {
        ExcelApp app;
        app.SetReportName("Job 1 - Bill");
        app.SetVisible(true);
        Worksheet* s = app.AddWorkbook()->Sheet(1);
        s->Cells(4, 2).SetValue(QString(40000, u'a'));
        s->Cells(5, 2).SetValue(QString(50000, u'b'));
        // Quit returns false although the file was saved and opened, because the user still has
        // something to be told. The message counts both cells but names only the first, row 4 and
        // column 2 being B4.
        EXPECT_FALSE(app.Quit());
        EXPECT_EQ(app.LastError(), "The workbook " + dir.file("Workbooks/Job 1 - Bill.xlsx") +
                                       " was saved. The texts of 2 cells (the first, cell B4 of the sheet "
                                       "\"Sheet1\") were longer than a cell holds and were cut to 32,767 "
                                       "characters.");
    }
    ASSERT_EQ(opened.size(), 3);
    // The second text is cut as well, although the message does not name its cell.
    EXPECT_EQ(OpenWorkbook(opened[2], nullptr)->Sheet(1)->Text(5, 2), QString(32767, u'b'));

    // A folder that cannot be made: the failure names the path.
    QFile blocker(dir.file("file"));
    // A regular file stands where the path needs a folder, so the Workbooks folder below it cannot
    // be created whatever the user's rights.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SetWorkbooksFolder(dir.file("file/Workbooks"));
    QString why;
    Workbook book;
    book.AppendSheet("S");
    // An empty path is how ShowWorkbook reports failure; the reason comes through the last
    // argument.
    EXPECT_TRUE(ShowWorkbook(book, "X", &why).isEmpty());
    EXPECT_TRUE(why.contains(dir.file("file/Workbooks"))) << why.toStdString();
    // The handler refers to the local list of opened paths, so it must not stay installed after
    // the test ends.
    SetOpenHandler(before);
    SetWorkbooksFolder({});
    ::umask(umaskBefore);
}

TEST(SheetViewer, ShowsTheSheetAndReportsTheCurrentCell) {
    Workbook book;
    Worksheet* s = book.AppendSheet("S");
    s->Cells(2, 3).SetValue(QString("Walls"));
    s->Cells(4, 1).SetValue(3.25);
    SheetViewer viewer;
    viewer.ShowSheet(*s);
    // The rows shown reach down to the last used one, row 4. The viewer's items count from 0 and
    // the sheet from 1, so C2 is item (1, 2).
    EXPECT_EQ(viewer.rowCount(), 4);
    EXPECT_EQ(viewer.item(1, 2)->text(), "Walls");
    // The spy is attached after the sheet is shown, so it counts only what happens from here on.
    QSignalSpy spy(&viewer, &SheetViewer::SelectionChange);
    // A Qt item view without a current cell may pick one by itself when it gets the focus. That is
    // no choice of the user's and must not be reported.
    QFocusEvent focus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(&viewer, &focus);
    EXPECT_EQ(spy.count(), 0) << "taking the focus points at no cell";
    // SelectCell and the signal both count from 1, as the sheet does; the same cell is item (3, 0)
    // below.
    viewer.SelectCell(4, 1);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toInt(), 4);
    EXPECT_EQ(spy[0][1].toInt(), 1);
    EXPECT_FALSE(viewer.item(3, 0)->flags() & Qt::ItemIsEditable);
}

} // namespace
