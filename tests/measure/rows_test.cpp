// Committing rows, adding a unit row and the item quantity written back to the bill.
#include "MeasureFixture.h"

#include "measure/DimensionPaper.h"
#include "measure/ItemQuantity.h"
#include "measure/frmDimensions.h"
#include "platform/grid/Grid.h"
#include "platform/ui/ScriptedAnswers.h"

#include <sqlite3.h>

using measurefx::MeasureTest;
using measurefx::Row;

namespace {

// Types each text into the current row's TimesIn field and commits it with UpdateColumn, as
// leaving the cell would. A1 has no rows of its own, so Arrive gives it a unit row numbered 1,
// which Current(1) then finds. DimRows reads OrderNo, TimesIn, TimesInVal, A, B and C in that
// order.
TEST_F(MeasureTest, TimesInIsTidiedAndEvaluatedOnCommit) {
    struct Case {
        QString typed, stored, value, message;
    };
    // A doubled decimal point is reduced to one, so 3..5+1 gives 4.5. An operator at the end stays
    // in the text but does not count in the value. Text that cannot be evaluated is stored all the
    // same, with the value 0 and a message.
    const Case cases[] = {{"3..5+1", "3.5+1", "4.5", ""},
                          {"6\\", "6\\", "6", ""},
                          {"4/", "4/", "4", ""},
                          {"abc", "abc", "0", "Error evaluating abc"}};
    Item("A1", "m3");
    Open();
    Arrive("A1");
    for (const Case& c : cases) {
        // Cleared for each case, so that a message left by an earlier one cannot satisfy the
        // checks below.
        window.said.clear();
        sheet->StatusText2.clear();
        Current(1);
        sheet->cCalcs->SetValue("TimesIn", c.typed);
        sheet->UpdateColumn(kDimTimesIn);
        EXPECT_EQ(DimRows("A1"), QStringList{"1|" + c.stored + "|" + c.value + "|1|1|1"})
            << c.typed.toStdString();
        EXPECT_EQ(sheet->StatusText2, c.message);
        EXPECT_EQ(window.said.size(), c.message.isEmpty() ? 0 : 1) << c.typed.toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(window.said.value(0).startsWith(c.message));
        }
        EXPECT_TRUE(DimsChanged);
    }
    // A typing mistake is told to the user but is not recorded as a program error.
    EXPECT_EQ(LastErrorText, "");
}

// The product of the row is shown with three decimals and no grouping: 1234.56 becomes 1234.560,
// and one half loses its zero and reads .500.
TEST_F(MeasureTest, ItemTotalShowsThreeDecimalsWithoutLeadingZero) {
    Item("A1", "m3", "", {{1, "1234.56", 1234.56, 1, 1, 1}});
    Item("A2", "m3", "", {{1, "0.5", 0.5, 1, 1, 1}});
    Open();
    Arrive("A1");
    EXPECT_EQ(sheet->StatusText1, "Item Total = 1234.560");
    EXPECT_EQ(sheet->Caption, "Dimension Editor for A1");
    EXPECT_EQ(sheet->Description, "Item A1");
    Arrive("A2");
    EXPECT_EQ(sheet->StatusText1, "Item Total = .500");
}

TEST_F(MeasureTest, AddedRowFollowsTheLastOrderNo) {
    // Order numbers need not be whole or evenly spaced. The new row takes the last one plus 1,
    // here 7.25 + 1 = 8.25.
    Item("A1", "m3", "", {{0.5, "1", 1, 1, 1, 1}, {2, "1", 1, 1, 1, 1}, {7.25, "1", 1, 1, 1, 1}});
    Open();
    Arrive("A1");
    sheet->blnProcessing = true;
    sheet->AddRecord2();
    EXPECT_EQ(DimRows("A1").size(), 3) << "nothing is added while rows are being rewritten";
    sheet->blnProcessing = false;
    sheet->AddRecord2();
    EXPECT_EQ(DimRows("A1").last(), "8.25|1|1|1|1|1");
    EXPECT_TRUE(DimsChanged);
}

// Checks the rounding rules directly, with totals passed in and no item or dimension row behind
// them.
TEST_F(MeasureTest, QuantityTextsByUnit) {
    struct Case {
        QString units;
        QVariant total;
        QString quantity, actual;
    };
    // Tonnes and percentages keep two decimals, other units none. The actual quantity of a
    // percentage is a hundredth of the rounded figure: 45.666 gives 45.67 and then 0.4567. A total
    // that is not zero never rounds away to 0, so 0.3 counts as 1 and -0.4 as -1. A null total
    // gives 0, and 12.5 rounds up to 13.
    const Case cases[] = {{"t", 4.5678, "4.57", "4.57"}, {"%", 45.666, "45.67", "0.4567"},
                          {"nr", -0.4, "-1", "-1"},      {"nr", 0.3, "1", "1"},
                          {"%", 250.0, "250.00", "2.5"}, {"nr", QVariant(), "0", "0"},
                          {"unknown", 12.5, "13", "13"}};
    Open();
    for (const Case& c : cases) {
        const ItemQuantityTexts t = QuantityTexts(c.total, c.units);
        EXPECT_EQ(t.Quantity, c.quantity) << c.units.toStdString();
        EXPECT_EQ(t.ActualQuantity, c.actual) << c.units.toStdString();
    }
}

// UpdateBillQuant writes the description and both quantities of the item being left, but only
// while DimsChanged is set. The flag is set by hand for A1 and comes from a real edit for A2.
TEST_F(MeasureTest, LeavingAnItemWritesQuantityAndDescription) {
    Item("A1", "%", "", {{1, "45.666", 45.666, 1, 1, 1}});
    Item("A2", "t", "", {{1, "4.5678", 4.5678, 1, 1, 1}});
    Open();
    Arrive("A1");
    // The apostrophe would break an SQL text put together without quoting it.
    sheet->Description = "Renamed O'Brien";
    DimsChanged = true;
    sheet->UpdateBillQuant();
    EXPECT_EQ(Quantities("A1"), "45.67|0.4567");
    EXPECT_EQ(Rows("SELECT Description FROM tblMainData WHERE [Primary Code] = 'A1'"),
              QStringList{"Renamed O'Brien"});
    EXPECT_FALSE(DimsChanged);
    EXPECT_EQ(bill->cData()->Value("Primary Code").toString(), "A1") << "the bill comes back to the item";
    EXPECT_EQ(bill->cData()->Value("Quantity").toString(), "45.67") << "the bill shows the new quantity";
    Arrive("A2");
    Current(1);
    // Commits the column without changing its text. That must not set DimsChanged, so the call
    // after it finds nothing to write and both quantities stay empty.
    sheet->UpdateColumn(kDimTimesIn);
    sheet->UpdateBillQuant();
    EXPECT_EQ(Quantities("A2"), "|") << "a row left as it was writes nothing back";
    // 4.5671 rounds to the same 4.57 as the old value would. The write shows because the
    // quantities were empty until now.
    sheet->cCalcs->SetValue("TimesIn", "4.5671");
    sheet->UpdateColumn(kDimTimesIn);
    sheet->UpdateBillQuant();
    EXPECT_EQ(Quantities("A2"), "4.57|4.57");
}

// An item without rows is shown with one: its typed quantity goes into TimesIn, or 1 when there is
// none. That row lasts only while the item is shown, unless the user changes it.
TEST_F(MeasureTest, FirstRowOfAnItemKeepsItsTypedQuantity) {
    Item("A1", "nr", "86");
    Item("A2", "m2");
    // The null A leaves the row without a product, which is a different thing from a product of 0.
    Item("A3", "m3", "", {{1, "1", 1, QVariant(), 1, 1}});
    Item("H1", "", "");
    Open();
    Arrive("A1");
    EXPECT_EQ(DimRows("A1"), QStringList{"1|86|86|1|1|1"});
    EXPECT_EQ(Quantities("A1"), "86|86");
    Arrive("A2");
    EXPECT_EQ(DimRows("A2"), QStringList{"1|1|1|1|1|1"});
    EXPECT_EQ(Quantities("A2"), "|") << "showing the unit row writes no quantity";
    EXPECT_TRUE(DimRows("A1").isEmpty()) << "left as it was shown, the row went again";
    // Rows that give no product: nothing is counted for the item any more.
    Arrive("A3");
    // A quantity of 7 is planted so that a write of 0 can be told from no write at all.
    Run("UPDATE tblMainData SET [Actual Quantity] = '7' WHERE [Primary Code] = 'A3'");
    Run("UPDATE tblCalculations SET C = 2 WHERE A IS NULL"); // the row edited, still without a product
    DimsChanged = true;
    sheet->UpdateBillQuant();
    // With no product the quantities become 0, while the total on the status line stays blank.
    EXPECT_EQ(Quantities("A3"), "0|0");
    EXPECT_EQ(sheet->StatusText1, "Item Total = ");
    // A heading is never written back; the change waits for the next measured item.
    DimsChanged = true;
    // The bill's cursor goes to the heading without Arrive, so that the call to UpdateBillQuant
    // below is what meets a row with no unit. DimsChanged must survive it, or the pending change
    // would be lost.
    const jet::RecordsetPtr rs = bill->cData();
    rs->MoveFirst();
    ASSERT_TRUE(rs->FindValue("Primary Code", "H1"));
    sheet->UpdateBillQuant();
    EXPECT_TRUE(DimsChanged);
    EXPECT_EQ(Rows("SELECT Quantity FROM tblMainData WHERE [Primary Code] = 'H1'"), QStringList{""});
}

// Passing through items writes nothing, though a quantity has more places than its unit; a shown row the user
// measured stays and is written back.
TEST_F(MeasureTest, ItemsOnlyLookedAtKeepTheirQuantityAndRows) {
    // These quantities would change if they were written back: 117.5, 53.6 and 0.5 do not fit the
    // whole numbers used for nr. Any write while passing through would therefore show in the final
    // query.
    Item("A1", "nr", "117.5");
    Item("A2", "nr", "53.6", {{1, "50", 50, 1, 1, 1}, {2, "3.6", 3.6, 1, 1, 1}});
    Item("A3", "nr", "0.5");
    Open();
    Arrive("A1");
    EXPECT_EQ(DimRows("A1"), QStringList{"1|117.5|117.5|1|1|1"});
    Arrive("A2");
    Arrive("A3");
    EXPECT_TRUE(DimRows("A1").isEmpty());
    // A2's rows were stored before it was shown, so they are real measurements and stay. Only rows
    // made for showing a quantity are taken away again.
    EXPECT_EQ(DimRows("A2").size(), 2);
    (void)sheet->Unload(false);
    // Unloading clears the shown row of the last item, as Arrive does for an item that is left.
    EXPECT_TRUE(DimRows("A3").isEmpty());
    EXPECT_EQ(Rows("SELECT Quantity, [Actual Quantity] FROM tblMainData ORDER BY ItemID"),
              QStringList({"117.5|117.5", "53.6|53.6", "0.5|0.5"}));

    Arrive("A1");
    Current(1);
    // Changing 117.5 to 120 turns the shown row into a measured one. Moving on to A2 then keeps it
    // and writes its total, with no call to UpdateBillQuant from the test.
    sheet->cCalcs->SetValue("TimesIn", "120");
    sheet->UpdateColumn(kDimTimesIn);
    Arrive("A2");
    EXPECT_EQ(DimRows("A1"), QStringList{"1|120|120|1|1|1"});
    EXPECT_EQ(Quantities("A1"), "120|120");
}

// The description and the quantity must be written together or not at all, and a failure must
// leave DimsChanged set so that the next attempt still has its work to do.
TEST_F(MeasureTest, FailedWriteBackIsShownAndStaysPending) {
    Item("A1", "m3", "", {{1, "2", 2, 1, 1, 1}});
    Open();
    Arrive("A1");
    // A TEMP trigger exists only in the connection that created it, so it has to be made through
    // the bill's own handle to refuse the sheet's updates.
    sqlite3* db = bill->conData()->Handle();
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON tblMainData "
                           "BEGIN SELECT RAISE(ABORT, 'refused by test'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sheet->Description = "New text";
    DimsChanged = true;
    {
        ui::ScriptedAnswers answers;
        answers.Expect("refused by test", ui::vbOK);
        sheet->UpdateBillQuant();
    }
    EXPECT_TRUE(DimsChanged);
    EXPECT_EQ(Rows("SELECT Description, Quantity FROM tblMainData"), QStringList{"Item A1|"})
        << "neither the description nor the quantity is written alone";
    ASSERT_EQ(sqlite3_exec(db, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
    // The flag is not set again here. The retry works from what the failed call left pending, and
    // the total of 2 x 1 x 1 x 1 arrives with the new text.
    sheet->UpdateBillQuant();
    EXPECT_FALSE(DimsChanged);
    EXPECT_EQ(Rows("SELECT Description, Quantity FROM tblMainData"), QStringList{"New text|2"});
}

TEST_F(MeasureTest, UnloadRunsItsStepsAndStoresTheView) {
    Item("A1", "m3", "", {{1, "2", 2, 1, 1, 1}});
    Open();
    // The view is chosen before Arrive, which then shows the paper sheet and leaves GridShown
    // false.
    SetInfoValue(BillOptionsRecordset, "DimStyle", "DimSheet");
    Arrive("A1");
    EXPECT_FALSE(sheet->GridShown);
    (void)sheet->Unload(false);
    // The window records each closing step as it runs, so the order counts as well as the presence
    // of all four.
    EXPECT_EQ(window.steps, (QStringList{"steel", "layout", "andonsidecast", "tool"}));
    // The option was set as DimStyle but is stored under its lower-case name, in a single row.
    EXPECT_EQ(Rows("SELECT Name, [Value] FROM tblOptions WHERE Name = 'dimstyle'"),
              QStringList{"dimstyle|DimSheet"});
    EXPECT_EQ(Quantities("A1"), "|") << "closing after only looking writes nothing back";
    // A stored view other than exactly "Grid" shows the sheet.
    SetInfoValue(BillOptionsRecordset, "DimStyle", "grid");
    EXPECT_FALSE(DimensionSheet::DimStyleIsGrid());
    SetInfoValue(BillOptionsRecordset, "DimStyle", "Grid");
    EXPECT_TRUE(DimensionSheet::DimStyleIsGrid());
}

TEST_F(MeasureTest, UnitsAndAddedColumn) {
    Open();
    sheet->Load_units();
    const auto units = sheet->Units();
    ASSERT_GT(units->Count(1), 3);
    bool found = false;
    // Column 0 of the list holds the unit and column 1 a number. For m2 that is 2, like the two
    // dimensions ApplyUnitDims leaves such a row.
    for (int r = 0; r < units->Count(1); ++r)
        if (units->Value(r, 0).toString() == "m2") found = units->Value(r, 1).toInt() == 2;
    EXPECT_TRUE(found);
    grid::Grid grd;
    grd.InsertColumn(0, "Times In");
    grd.InsertColumn(1, "A");
    frmDimensions::AddColumn(grd, "Extra");
    ASSERT_EQ(grd.ColumnCount(), 3);
    // The added column goes in at index 1, between Times In and A, and not at the end.
    EXPECT_EQ(grd.Columns(1)->Caption(), "Extra");
}

} // namespace

namespace {

// InsertRow puts a unit row before the current one, numbered halfway between it and the row above.
// The first row has none above, so 0 stands in: (0 + 2) / 2 = 1. Before row 7 the number is (6 +
// 7) / 2 = 6.5, and no existing row is renumbered.
TEST_F(MeasureTest, InsertTakesTheMeanOfItsNeighbours) {
    Item("A1", "m3", "", {{2, "1", 1, 1, 1, 1}, {6, "1", 1, 1, 1, 1}, {7, "1", 1, 1, 1, 1}});
    Open();
    Arrive("A1");
    Current(2);
    sheet->InsertRow();
    EXPECT_EQ(sheet->cCalcs->Value("OrderNo").toDouble(), 1) << "the new row is current";
    Current(7);
    sheet->InsertRow();
    EXPECT_EQ(DimRows("A1"),
              (QStringList{"1|1|1|1|1|1", "2|1|1|1|1|1", "6|1|1|1|1|1", "6.5|1|1|1|1|1", "7|1|1|1|1|1"}));
    EXPECT_TRUE(DimsChanged);
}

TEST_F(MeasureTest, InsertOnTheSheetUsesTheRowOfTheLine) {
    Item("A1", "m3", "", {{2, "1", 1, 1, 1, 1}, {6, "1", 1, 1, 1, 1}, {7, "1", 1, 1, 1, 1}});
    Run("INSERT INTO tblOptions (Name, [Value]) VALUES ('dimstyle', 'DimSheet')");
    Open();
    Arrive("A1");
    // Lines 8 to 11 are the third row's: its first, B, C and product lines.
    for (int line = 8; line <= 11; ++line) {
        window.SetSheetCell(line, kPaperDims);
        EXPECT_EQ(sheet->InsertOrderNo(), std::optional<double>(6.5)) << line;
    }
    window.SetSheetCell(0, kPaperTimesIn);
    EXPECT_EQ(sheet->InsertOrderNo(), std::optional<double>(1));
    window.SetSheetCell(12, kPaperSquared); // the grand total
    // A grand total line belongs to no row, so the insert only beeps and adds nothing.
    sheet->InsertRow();
    EXPECT_EQ(window.beeps, 1);
    EXPECT_EQ(DimRows("A1").size(), 3);
    window.SetSheetCell(9, kPaperDims);
    sheet->InsertRow();
    EXPECT_EQ(DimRows("A1").value(2), "6.5|1|1|1|1|1");
    // Four rows of four lines and the two grand total lines make 18.
    EXPECT_EQ(sheet->Sheet()->Count(1), 4 * 4 + 2);
}

// ApplyUnitDims sets the dimensions a unit does not use to 1, so that they drop out of the
// product. For m2 that is C, for m it is B and C, and m3 keeps all three. A null in an unused
// dimension becomes 1 too, as in A1's second row, and TimesIn is left alone.
TEST_F(MeasureTest, UnitRuleSetsTheUnusedDimensionsToOne) {
    Item("A1", "m2", "", {{1, "2", 2, 3, 4, 5}, {2, "1", 1, 1, 2, QVariant()}});
    Item("A2", "m", "", {{1, "2", 2, 3, 4, 5}});
    Item("A3", "m3", "", {{1, "2", 2, 3, 4, 5}});
    Open();
    for (const QString code : {"A1", "A2", "A3"}) {
        Arrive(code);
        sheet->ApplyUnitDims();
    }
    EXPECT_EQ(DimRows("A1"), (QStringList{"1|2|2|3|4|1", "2|1|1|1|2|1"}));
    EXPECT_EQ(DimRows("A2"), QStringList{"1|2|2|3|1|1"});
    EXPECT_EQ(DimRows("A3"), QStringList{"1|2|2|3|4|5"});
    // The status line shows A3, the item reached last: 2 x 3 x 4 x 5 = 120.
    EXPECT_EQ(sheet->StatusText1, "Item Total = 120.000");
    EXPECT_EQ(Quantities("A2"), "6|6") << "the item's quantity follows its rows";
}

} // namespace
