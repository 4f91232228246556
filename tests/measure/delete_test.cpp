// Deleting dimension rows: one row with its question, several selected rows, the current row afterwards.
#include "MeasureFixture.h"

#include "platform/ui/ScriptedAnswers.h"

#include <sqlite3.h>

using measurefx::MeasureTest;
using measurefx::Row;

namespace {

// Row i has a Times In of i and A = B = C = 1, so it is worth i in the item total: rows 1 to 5
// make 15, and with 2, 4 and 5 gone, 1 + 3 = 4 is left. A total therefore tells which rows went,
// not only how many.
QList<Row> Numbered(int n) {
    QList<Row> rows;
    for (int i = 1; i <= n; ++i)
        rows << Row{double(i), QString::number(i), i, 1, 1, 1};
    return rows;
}

// DimRows joins a row's fields with "|" and OrderNo is the first of them, so "3|3|3|1|1|1" gives
// "3".
QStringList OrderNos(const QStringList& rows) {
    QStringList out;
    for (const QString& r : rows)
        out << r.section('|', 0, 0);
    return out;
}

TEST_F(MeasureTest, DeletingOneRowAsksAndMovesBack) {
    Item("A1", "m3", "", Numbered(3));
    Open();
    Arrive("A1");
    {
        // The block ends this script before the next one is set up, so the No and the later Yes
        // answers cannot mix.
        ui::ScriptedAnswers answers;
        answers.Expect("Are you sure you want to delete this entry?", ui::vbNo);
        Current(3);
        sheet->DeleteRecord();
        EXPECT_EQ(answers.Log().value(0).buttons, ui::vbYesNo) << "asked without an icon";
    }
    EXPECT_EQ(OrderNos(DimRows("A1")), (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(window.selection.isEmpty());
    ui::ScriptedAnswers answers;
    answers.Expect("Are you sure", ui::vbYes).Expect("Are you sure", ui::vbYes);
    // Row 3 is still current after the No, so this call deletes it without another Current().
    sheet->DeleteRecord();
    EXPECT_EQ(OrderNos(DimRows("A1")), (QStringList{"1", "2"}));
    EXPECT_EQ(sheet->cCalcs->Value("OrderNo").toDouble(), 2) << "the row before the deleted one is current";
    Current(1);
    sheet->DeleteRecord();
    EXPECT_EQ(sheet->cCalcs->Value("OrderNo").toDouble(), 2) << "after the first row, the new first row";
    // Of the totals 1, 2 and 3, only row 2's is left.
    EXPECT_EQ(sheet->StatusText1, "Item Total = 2.000");
    EXPECT_TRUE(DimsChanged);
}

TEST_F(MeasureTest, DeletingTheOnlyRowLeavesAUnitRow) {
    // This row is worth 5 * 2 = 10, so the quantity of 1 below can only come from the new unit
    // row.
    Item("A1", "m3", "", {{1, "5", 5, 2, 1, 1}});
    Open();
    Arrive("A1");
    ui::ScriptedAnswers answers;
    answers.Expect("Are you sure", ui::vbYes);
    sheet->DeleteRecord();
    EXPECT_EQ(DimRows("A1"), QStringList{"1|1|1|1|1|1"});
    sheet->UpdateBillQuant();
    EXPECT_EQ(Quantities("A1"), "1|1");
}

TEST_F(MeasureTest, SelectedRowsGoTogetherInSelectionOrder) {
    Item("A1", "m3", "", Numbered(5));
    Open();
    Arrive("A1");
    // The rows are picked out of order on purpose: each bookmark has to find its own row even when
    // rows before or after it have already gone.
    for (const double n : {5.0, 2.0, 4.0}) {
        Current(n);
        window.SelectGridRow(sheet->cCalcs->GetBookmark());
    }
    {
        ui::ScriptedAnswers answers;
        answers.Expect("Do you want to delete the selected rows?", ui::vbNo);
        sheet->DeleteRecord();
        EXPECT_EQ(answers.Log().value(0).buttons, ui::vbYesNo | ui::vbQuestion);
    }
    EXPECT_EQ(DimRows("A1").size(), 5);
    ui::ScriptedAnswers answers;
    answers.Expect("Do you want to delete the selected rows?", ui::vbYes);
    // The rows are not selected again here. That the plural question comes a second time shows
    // that a No keeps the selection.
    sheet->DeleteRecord();
    EXPECT_EQ(OrderNos(DimRows("A1")), (QStringList{"1", "3"}));
    EXPECT_TRUE(window.selection.isEmpty()) << "no bookmark of a deleted row stays selected";
    EXPECT_EQ(sheet->StatusText1, "Item Total = 4.000");
}

TEST_F(MeasureTest, SelectedRowsStayWhenOneCannotGo) {
    Item("A1", "m3", "", Numbered(5));
    Open();
    Arrive("A1");
    // A TEMP trigger exists only on the SQLite connection that made it, so it is created through
    // the bill's own handle. It lets row 2 go and aborts on row 4.
    ASSERT_EQ(sqlite3_exec(bill->conData()->Handle(),
                           "CREATE TEMP TRIGGER refuse BEFORE DELETE ON tblCalculations WHEN old.OrderNo = 4 "
                           "BEGIN SELECT RAISE(ABORT, 'refused by test'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    for (const double n : {2.0, 4.0, 5.0}) {
        Current(n);
        window.SelectGridRow(sheet->cCalcs->GetBookmark());
    }
    ui::ScriptedAnswers answers;
    answers.Expect("Do you want to delete the selected rows?", ui::vbYes).Expect("refused by test", ui::vbOK);
    sheet->DeleteRecord();
    // Row 2 was selected ahead of row 4 and nothing refuses its deletion, yet it is still there:
    // the deletion takes all the selected rows or none.
    EXPECT_EQ(OrderNos(DimRows("A1")), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(sheet->cCalcs->RecordCount(), 5) << "the sheet shows the rows that are still there";
}

TEST_F(MeasureTest, SheetDeleteTakesTheRowOfTheCurrentLine) {
    Item("A1", "m2", "", Numbered(3));
    Run("INSERT INTO tblOptions (Name, [Value]) VALUES ('dimstyle', 'DimSheet')");
    Open();
    Arrive("A1");
    ui::ScriptedAnswers answers;
    answers.Expect("Are you sure", ui::vbYes);
    window.SetSheetCell(4, 4); // the B line of the second row
    sheet->DeleteRecord();
    EXPECT_EQ(OrderNos(DimRows("A1")), (QStringList{"1", "3"}));
    EXPECT_EQ(sheet->Sheet()->Count(1), 2 * 3 + 2) << "the sheet shows the rows left";
    window.SetSheetCell(6, 5); // the grand total belongs to no row
    // The script holds no second answer: on a grand total line the window beeps and no question is
    // put.
    sheet->DeleteRecord();
    EXPECT_EQ(DimRows("A1").size(), 2);
    EXPECT_EQ(window.beeps, 1);
}

} // namespace
