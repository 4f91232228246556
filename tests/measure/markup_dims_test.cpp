// The markup dimension window's work without the window: measurements anded on as new rows or over rows,
// edits, deletion with undo, and the item's quantity after each.
#include "MeasureFixture.h"

#include "measure/MarkupDimensions.h"
#include "platform/ui/ScriptedAnswers.h"

#include <functional>
#include <sqlite3.h>

using measurefx::MeasureTest;
using measurefx::Row;

namespace {

// Each test puts items and their rows in with Item, opens the bill, then calls Arrive, in that
// order, because Arrive looks the item up in the open bill. It then sets the public fields of dims
// that stand for the window's controls, runs a command, and reads tblCalculations and the item's
// quantity back from the database, so what is checked is what was stored and not just what dims
// holds.
class MarkupDimsTest : public MeasureTest {
protected:
    void SetUp() override {
        MeasureTest::SetUp();
        // AndOnMeasurements takes positions in this list: 0 is Roof, 1 Floor, 2 Wall. The quote in
        // the last label would break any SQL statement that pasted it in unescaped.
        dims.markups = {{"Roof", "slates", "48.257", "Area", "R1"},
                        {"Floor", "", "2500.75", "Length", "F1"},
                        {"Wall", "", "3", "Volume", "W'1"}};
    }
    // The bill's row change onto the item: its rows loaded and shown.
    void Arrive(const QString& code) {
        // The recordset is the bill's own, so this moves the bill's current row too. A failed
        // ASSERT leaves just this helper; the calling test runs on with whatever item dims held
        // before.
        const jet::RecordsetPtr rs = bill->cData();
        rs->MoveFirst();
        ASSERT_TRUE(rs->FindValue("Primary Code", code) && !rs->Eof());
        // The item has to be set before AssignXdims loads its rows. An ItemID of 0 stands for no
        // item, which QuestionsAndRefusals relies on.
        dims.FNSetupDims(rs->Value("ItemID").toInt());
        dims.AssignXdims();
    }
    // OrderNo|TimesIn|TimesInVal|A|B|C|Notes1 of the item's rows.
    QStringList Dims(const QString& code) const {
        // The code goes into the statement as it is, so an item code used here must not contain a
        // single quote. Ordering by OrderNo makes list positions comparable with currentRow.
        return Rows(
            "SELECT c.OrderNo, c.TimesIn, c.TimesInVal, c.A, c.B, c.C, c.Notes1 FROM tblCalculations c "
            "INNER JOIN tblMainData m ON c.ItemID = m.ItemID WHERE m.[Primary Code] = '" +
            code + "' ORDER BY c.OrderNo");
    }

    MarkupDimensions dims;
};

TEST_F(MarkupDimsTest, NewRowsAfterTheLastAndTheQuantityRounded) {
    // The rows multiply out to 2 x 3 x 1.5 x 1 = 9 and 1 x 2 x 2.125 x 1 = 4.25, hence the 13.250
    // shown. Order numbers 1 and 3 leave a gap, so a new row numbered by counting rows would get 3
    // instead of the expected 4.
    Item("A1", "m2", "13", {{1, "2", 2, 3, 1.5, 1}, {3, "1", 1, 2, 2.125, 1}});
    Open();
    Arrive("A1");
    // An m2 item shows a second dimension column but not a third; an item in m, further down, does
    // not show B either.
    EXPECT_TRUE(dims.showB);
    EXPECT_FALSE(dims.showC);
    EXPECT_EQ(dims.statusText, "Item Total = 13.250");
    dims.overwrite = false;
    dims.chosenColumn = MarkupDimensions::B;
    dims.AndOnMeasurements({0});
    // The measurement goes into the chosen column and the other factors become 1, so the new row
    // adds exactly 48.257 to the total.
    EXPECT_EQ(Dims("A1"), QStringList({"1|2|2|3|1.5|1|", "3|1|1|2|2.125|1|", "4|1|1|1|48.257|1|R1"}));
    // 13.25 + 48.257 = 61.507: the status line keeps three decimals while the stored quantity is
    // rounded to a whole number.
    EXPECT_EQ(Quantities("A1"), "62|62");
    EXPECT_EQ(dims.statusText, "Item Total = 61.507");
    // currentRow counts from 0, so 2 is the row just added.
    EXPECT_EQ(dims.currentRow, 2);

    // Into Times In without the label; a quote in a label is only text.
    dims.includeLabel = false;
    dims.chosenColumn = MarkupDimensions::TimesIn;
    dims.AndOnMeasurements({1});
    dims.includeLabel = true;
    dims.AndOnMeasurements({2});
    EXPECT_EQ(Dims("A1").mid(3), QStringList({"5|2500.75|2500.75|1|1|1|", "6|3|3|1|1|1|W'1"}));
    // 61.507 + 2500.75 + 3 = 2565.257, rounded to 2565.
    EXPECT_EQ(Quantities("A1"), "2565|2565");
}

TEST_F(MarkupDimsTest, OverwriteFromTheCurrentRowThenAddAfterTheLast) {
    Item("A1", "m3", "", {{1, "1", 1, 1, 1, 1}, {2, "1", 1, 2, 2, 2}});
    Item("A2", "%", "", {{1, "1", 1, 1, 1, 1}});
    Open();
    Arrive("A1");
    // Row 1 is the second row, so the first one must come through untouched. Overwrite is not set
    // here: it starts switched on.
    dims.currentRow = 1;
    dims.chosenColumn = MarkupDimensions::A;
    dims.AndOnMeasurements({1, 0}); // in the order selected
    // Floor replaces A in the second row, whose B and C stay 2, and its label goes into the notes.
    // No row is left for Roof, so it is added as row 3 with the other factors at 1.
    EXPECT_EQ(Dims("A1"), QStringList({"1|1|1|1|1|1|", "2|1|1|2500.75|2|2|F1", "3|1|1|48.257|1|1|R1"}));
    // Running out of rows switches overwrite off, so the next And On would add rows.
    EXPECT_FALSE(dims.overwrite);
    // 1 + 2500.75 x 2 x 2 + 48.257 = 10052.257, rounded to 10052.
    EXPECT_EQ(Quantities("A1"), "10052|10052");

    // One markup over the current row; the quantity of a "%" item follows the shared write-back.
    Arrive("A2");
    // Needed because the run on A1 switched overwrite off. The chosen column is still A from that
    // run.
    dims.overwrite = true;
    dims.AndOnMeasurements({2});
    EXPECT_EQ(Dims("A2"), QStringList{"1|1|1|3|1|1|W'1"});
    dims.chosenColumn = MarkupDimensions::TimesIn;
    dims.AndOnMeasurements({1});
    // The second run also went over the row, since 2500.75 x 3 = 7502.25; an added row would have
    // given 2503.75. For "%" nothing is rounded to a whole number, and one of the two figures is a
    // hundredth of the other.
    EXPECT_EQ(Quantities("A2"), "7502.25|75.0225");
}

TEST_F(MarkupDimsTest, QuestionsAndRefusals) {
    Item("A1", "m", "");
    Item("H1", "", "");
    Open();
    Arrive("H1");
    {
        ui::ScriptedAnswers answers;
        answers.Expect("Please select a measured item in the main bill", ui::vbOK);
        // Takes the item away again, so And On has nowhere to put a measurement and must say so.
        dims.FNSetupDims(0);
        dims.AndOnMeasurements({0});
    }
    Arrive("A1");
    EXPECT_FALSE(dims.showB);
    {
        ui::ScriptedAnswers answers;
        // Answers are used in the order they are listed, and the text given need only be part of
        // the prompt, so the shorter text below matches the same question.
        answers.Expect("Overwrite is set but there is nothing to overwrite. Do you want to insert instead?",
                       ui::vbNo);
        answers.Expect("Overwrite is set but there is nothing to overwrite", ui::vbYes);
        dims.AndOnMeasurements({0});
        // No adds nothing and leaves overwrite on, which is why the second call asks again. Yes
        // adds the row and switches overwrite off.
        EXPECT_TRUE(Dims("A1").isEmpty());
        EXPECT_TRUE(dims.overwrite);
        dims.AndOnMeasurements({0});
    }
    // The test sets no column, so this also fixes the starting one: Times In, with both its text
    // and its value filled. The first row of an empty item gets order number 1.
    EXPECT_EQ(Dims("A1"), QStringList{"1|48.257|48.257|1|1|1|R1"});
    EXPECT_FALSE(dims.overwrite);
}

TEST_F(MarkupDimsTest, EditsWriteTheCellAndTheQuantity) {
    Item("A1", "m2", "", {{1, "2", 2, 3, 4, 1}});
    Open();
    Arrive("A1");
    {
        ui::ScriptedAnswers answers;
        answers.Expect("Invalid value entered", ui::vbOK);
        // Text that is not wholly a number is refused, although "2x" begins with one. A is still 3
        // in the rows read back below.
        EXPECT_FALSE(dims.EditCell(0, MarkupDimensions::A, "2x"));
        EXPECT_EQ(answers.Log().value(0).title, "Dunvary Error");
    }
    EXPECT_TRUE(dims.EditCell(0, MarkupDimensions::Notes, "east side's"));
    // The blanks around the number are dropped before it is stored, both as text and as value.
    EXPECT_TRUE(dims.EditCell(0, MarkupDimensions::TimesIn, " 2.5 "));
    EXPECT_TRUE(dims.EditCell(0, MarkupDimensions::B, "10"));
    EXPECT_EQ(Dims("A1"), QStringList{"1|2.5|2.5|3|10|1|east side's"});
    // Editing a cell also makes its column the chosen one, so a following And On would go there.
    EXPECT_EQ(dims.chosenColumn, MarkupDimensions::B);
    // 2.5 x 3 x 10 x 1 = 75, where the rows began at 2 x 3 x 4 = 24.
    EXPECT_EQ(Quantities("A1"), "75|75");
    EXPECT_EQ(dims.statusText, "Item Total = 75.000");
}

TEST_F(MarkupDimsTest, AFailedWriteBackLeavesTheRowsAsTheyWere) {
    Item("A1", "m", "4", {{1, "1", 1, 4, 1, 1}});
    Open();
    Arrive("A1");
    // The trigger aborts any update of tblMainData, so the row changes succeed and the quantity's
    // write-back then fails. That shows whether both belong to one transaction.
    ASSERT_EQ(sqlite3_exec(
                  bill->conData()->Handle(),
                  "CREATE TRIGGER refuse BEFORE UPDATE ON tblMainData BEGIN SELECT RAISE(ABORT, 'refused'); "
                  "END",
                  nullptr, nullptr, nullptr),
              SQLITE_OK);
    ui::ScriptedAnswers answers;
    answers.Expect("refused", ui::vbOK);
    answers.Expect("refused", ui::vbOK);
    // With one row in the item this would overwrite row 1 and add row 2; both must be taken back.
    // Overwrite stays on as well, unlike after a run that succeeds.
    dims.AndOnMeasurements({0, 1});
    EXPECT_TRUE(dims.overwrite);
    dims.overwrite = false;
    // The same failure with overwrite off, where the run would just have added a row.
    dims.AndOnMeasurements({0});
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(Dims("A1"), QStringList{"1|1|1|4|1|1|"});
    EXPECT_EQ(Quantities("A1"), "4|4");
}

TEST_F(MarkupDimsTest, DeleteAndUndoTakeBackOnlyThisItemsRows) {
    Item("A1", "m", "", {{1, "1", 1, 2, 1, 1}, {2, "1", 1, 5, 1, 1}});
    Item("A2", "m", "", {{1, "1", 1, 7, 1, 1}});
    Open();
    Arrive("A1");
    {
        ui::ScriptedAnswers answers;
        answers.Expect("There is nothing to undo", ui::vbOK); // no undo table yet
        dims.UndoDeletedDim();
    }
    // Taken before any deletion and ordered by DimID, so A1's two rows come first and A2's row
    // last. Comparing with it later proves that undo restores the original DimID and OrderNo, not
    // just the figures.
    const QStringList before = Rows("SELECT DimID, OrderNo, A FROM tblCalculations ORDER BY DimID");
    dims.currentRow = 1;
    {
        ui::ScriptedAnswers answers;
        answers.Expect("Do you want to delete the highlighted calculation", ui::vbNo);
        answers.Expect("Do you want to delete the highlighted calculation", ui::vbYes);
        // Answered No, so both rows remain; the next call is answered Yes and removes the second
        // one.
        dims.DeleteCalculation();
        EXPECT_EQ(Dims("A1").size(), 2);
        dims.DeleteCalculation();
        EXPECT_EQ(answers.Log().value(1).title, "Delete Calcuation?");
    }
    EXPECT_EQ(Dims("A1"), QStringList{"1|1|1|2|1|1|"});
    EXPECT_EQ(Quantities("A1"), "2|2");
    // A row of another item deleted later (the greater DimID) stays in the undo table.
    Arrive("A2");
    {
        ui::ScriptedAnswers answers;
        answers.Expect("Do you want to delete", ui::vbYes);
        dims.DeleteCalculation();
    }
    Arrive("A1");
    dims.UndoDeletedDim();
    EXPECT_EQ(Rows("SELECT DimID, OrderNo, A FROM tblCalculations WHERE ItemID <> "
                   "(SELECT ItemID FROM tblMainData WHERE [Primary Code] = 'A2') ORDER BY DimID"),
              before.mid(0, 2));
    // 2 from the row that stayed plus the restored 5.
    EXPECT_EQ(Quantities("A1"), "7|7");
    {
        ui::ScriptedAnswers answers;
        answers.Expect("There is nothing to undo", ui::vbOK);
        dims.UndoDeletedDim();
    }
    // A1 has nothing more to undo although the table is not empty: the row left in it belongs to
    // A2.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblCalculationsDeleted"), QStringList{"1"});
    Arrive("A2");
    dims.UndoDeletedDim();
    EXPECT_EQ(Rows("SELECT DimID, OrderNo, A FROM tblCalculations ORDER BY DimID"), before);
}

} // namespace

// A total whose money no bill can hold is refused wherever the item's quantity is written back: the item
// named with what it keeps, its quantity as it was; a total just under the limit is written.
TEST_F(MarkupDimsTest, EveryWriteBackRefusesAQuantityPastTheMoneyLimit) {
    struct Case {
        const char* caller;
        QString times; // the item's 10 taken this many times, at 96: 2e15 passes the limit, 9e13 does not
        std::function<void()> write;
    };
    // Stands in for closing the dimension sheet: the value is put into the sheet's own recordset,
    // the column is worked out, and then the total is written to the bill.
    const auto sheetClose = [this] {
        sheet->cCalcs->SetValue("TimesIn", dims.markups.last().Measurement);
        sheet->UpdateColumn(kDimTimesIn);
        sheet->UpdateBillQuant();
    };
    const auto andOn = [this] {
        dims.overwrite = true;
        dims.currentRow = 0;
        dims.chosenColumn = MarkupDimensions::TimesIn;
        // The case's huge markup has been appended by the time this runs, so it is the last
        // position.
        dims.AndOnMeasurements({int(dims.markups.size()) - 1});
    };
    const Case cases[] = {{"sheet close", "2000000000000000", sheetClose},
                          {"And On", "2000000000000000", andOn},
                          {"sheet close", "90000000000000", sheetClose},
                          {"And On", "90000000000000", andOn}};
    // The limit applies to quantity times rate. At 96, 2e15 x 10 x 96 = 1.92e18 is far over it,
    // while 9e13 x 10 x 96 = 8.64e16 lies just below 9.22e16.
    Item("A1", "t", "10", {{1, "1", 1, 10, 1, 1}});
    Run("UPDATE tblMainData SET [Net Rate] = '96.00', NetRateVal = 96 WHERE [Primary Code] = 'A1'");
    Open();
    for (const Case& c : cases) {
        // The cases share one item, so its row goes back to 1 x 10 before both the sheet and dims
        // load it.
        Run("UPDATE tblCalculations SET TimesIn = '1', TimesInVal = 1");
        // The fixture's own Arrive hides the base class one, hence the full name. This call is for
        // the sheet, the next for dims, and both write-backs need their item loaded.
        measurefx::MeasureTest::Arrive("A1");
        Arrive("A1");
        Run("UPDATE tblMainData SET Quantity = '10', [Actual Quantity] = '10'");
        dims.markups << MarkupRow{"Huge", "", c.times, "Length", "H1"};
        // Tells the cases apart by length: the refused figure has 16 digits, the accepted one 14.
        const bool past = c.times.size() > 15;
        ui::ScriptedAnswers answers;
        if (past) answers.Expect("was not kept", ui::vbOK);
        c.write();
        // Removed so that the next case starts from the three standard markups.
        dims.markups.removeLast();
        SCOPED_TRACE(std::string(c.caller) + " " + c.times.toStdString());
        if (past) {
            ASSERT_EQ(answers.Log().size(), 1);
            EXPECT_EQ(answers.Log()[0].prompt,
                      "The quantity its dimensions total for item A1 was not kept: the item would come to "
                      "more money than a bill can hold (more than 92,233,720,368,547,758.07). It keeps 10.");
            EXPECT_EQ(Quantities("A1"), "10|10");
        } else {
            EXPECT_TRUE(answers.Log().isEmpty());
            EXPECT_EQ(Quantities("A1"), "900000000000000.00|900000000000000.00");
        }
    }
}
