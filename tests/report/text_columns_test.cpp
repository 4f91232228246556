// The word, quantity, unit and rate columns of a run's items on the page, the workbooks, the CITE record
// and the text line.

#include "ColumnFixture.h"

namespace {

using colfx::ColumnRun;
using colfx::Printed;

TEST_F(ColumnRun, DescriptionWrapsAtItsColumnAndRemembersTheLevelsHeading) {
    Item("B.1", 3, "Walls");
    Item("B.1.1", 4, "Line one\r\nLine two", "5", "m2");
    Start({"Description"}, "Preview + Text File");
    const QList<Printed> items = Render();
    ASSERT_EQ(items.size(), 2);
    // Whatever the column's own place: the description column's x plus the level's indent, 0.49 cm a line.
    EXPECT_EQ(items[0].texts, QStringList({"3.5 0 0 Walls"}));
    EXPECT_EQ(items[1].texts, QStringList({"4 0.49 0 Line one", "4 0.98 0 Line two"}));
    EXPECT_EQ(items[0].line, "~Walls~");
    EXPECT_EQ(run.Page.HeadingTexts[3 + PageEngine::kHeadingLevelOffset], "Walls");
    EXPECT_EQ(run.Page.HeadingCodes[3 + PageEngine::kHeadingLevelOffset], "B.1");
    EXPECT_EQ(run.Page.HeadingCodes[4 + PageEngine::kHeadingLevelOffset], "B.1.1");
}

TEST_F(ColumnRun, AnIndentWiderThanTheColumnWrapsAtTheColumnsWidth) {
    levels = {{4, "Arial", 10, 9, false, false, false, false}};
    Item("1", 4, "Supply and fix softwood skirting boards to walls", "5", "m2");
    Start({"Description"});
    run.Page.DescriptionWidth = 4;
    const QStringList lines = Words(Render()[0].texts);
    ReportTextBox box;
    box.Font = {"Arial", 10, 0};
    box.Text = "Supply and fix softwood skirting boards to walls";
    ASSERT_TRUE(box.SetWidth(4 * 560));
    EXPECT_EQ(lines, box.Lines());
    EXPECT_GT(lines.size(), 1);
}

TEST_F(ColumnRun, AHeadingLevelOutsideTheMemoryIsReportedAfterPrinting) {
    Item("X", 12, "Odd heading");
    Start({"Description"});
    ui::ScriptedAnswers answers;
    answers.Expect("Error in line", ui::vbOK).Expect("Do you want to Quit?", ui::vbNo);
    EXPECT_EQ(Words(Render()[0].texts), QStringList({"Odd heading"}));
    EXPECT_EQ(answers.Remaining(), 0);
}

TEST_F(ColumnRun, DescriptionRowsOfTheFormattedSheet) {
    Item("B.1", 3, "Walls");
    Item("B.1.1", 4, "Line one\r\nLine two", "5", "m2");
    Start({"Description", "Units"}, "Preview + Excel");
    run.EditOptions().ExcelMultiLine = true;
    Render();
    // One line a row; the item's rows take its level's font and the units indent its description.
    EXPECT_EQ(Cell(1, 2), "Walls");
    EXPECT_EQ(Cell(3, 2), "Line one");
    EXPECT_EQ(Cell(4, 2), "Line two");
    const excel::CellFormat heading = Sheet()->Cells(1, 2).Format();
    EXPECT_EQ(heading.fontSize, 11);
    EXPECT_TRUE(heading.italic);
    EXPECT_EQ(heading.indent, 0);
    for (int row : {3, 4}) {
        const excel::CellFormat f = Sheet()->Cells(row, 2).Format();
        EXPECT_EQ(f.fontSize, 10);
        EXPECT_FALSE(f.italic);
        EXPECT_EQ(f.indent, 3);
    }
    EXPECT_EQ(Cell(4, 4), "m2"); // the units stand on the description's last row

    // With the setting off the whole text goes into one cell.
    run.XLCurrentRow = 11;
    run.EditOptions().ExcelMultiLine = false;
    Render();
    EXPECT_EQ(Cell(13, 2), "Line one\r\nLine two");
    EXPECT_FALSE(Sheet()->Find(14, 2));
}

TEST_F(ColumnRun, DescriptionOnTheFlatSheetStaysText) {
    Item("1", 4, "1.10", "5", "m2");
    Start({"Description"}, "Preview + Excel (Unformatted)");
    Render();
    EXPECT_EQ(Sheet()->Find(1, 5)->value, QVariant("1.10"));
}

TEST_F(ColumnRun, ShortTextColumns) {
    Item("1.10", 3, "Heading");
    Item("1.11", 4, "Item", "5", "m2");
    for (const QString code : {"1.10", "1.11"}) {
        Set(code, "Secondary Code", "S" + code);
        Set(code, "Comments", "C" + code);
        Set(code, "Location", "L" + code);
        Set(code, "CostPlanRef", "R" + code);
    }
    Start({"Primary Code", "Secondary Code", "Comments", "Location", "Cost Plan Ref"}, "Preview + Text File",
          {}, {"right", "right", "right", "right", "right"});
    const QList<Printed> items = Render();
    // Only the cost plan reference follows the column's justification; the secondary code needs units.
    EXPECT_EQ(items[0].texts, QStringList({"1 0 0 1.10", "3 0 0 C1.10", "4 0 0 L1.10", "5 0 2 R1.10"}));
    EXPECT_EQ(items[1].texts, QStringList({"1 0.49 0 1.11", "2 0.49 0 S1.11", "3 0.49 0 C1.11",
                                           "4 0.49 0 L1.11", "5 0.49 2 R1.11"}));
    EXPECT_EQ(items[1].line, "~1.11~"); // only the primary code is a field

    // Column 1 of the formatted sheet: the last of them rendered wins; a code stays a text.
    for (const auto& [content, cell] :
         {std::pair<QString, QVariant>{"Primary Code", "1.10"}, {"Comments", "C1.10"}}) {
        Stop();
        Start({content}, "Preview + Excel");
        Render();
        EXPECT_EQ(Sheet()->Find(1, 1)->value, cell) << content.toStdString();
    }
}

// The quantity columns of an m2 item (bill quantity 24, measured 18), an "item" of quantity 1, an npu item
// and an item of quantity 0, with the fields of their text lines.
TEST_F(ColumnRun, QuantitiesPercentAndUnitsOnThePageAndTheTextLine) {
    Item("1", 4, "Measured", "24", "m2");
    Set("1", "Measured Quantity", "18");
    Item("2", 4, "Lump", "1", "item");
    Item("3", 4, "Provisional", "6", "npu");
    Item("4", 4, "Nothing", "0", "m2");
    Start({"Quantity", "Actual Quantity", "Measured Quantity", "Percent", "Units"}, "Preview + Text File");
    const QList<Printed> items = Render();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(Words(items[0].texts), QStringList({"24", "24", "18", "75.00", "m2"}));
    EXPECT_EQ(items[0].texts[3], "4 0 2 75.00");
    EXPECT_EQ(items[0].line, "~24~~24~~18~~75.00~~m2~");
    // No dimension columns: no quantity on the page, yet the text line carries it.
    EXPECT_EQ(Words(items[1].texts), QStringList({"item"}));
    EXPECT_EQ(items[1].line, "~1~~ ~~ ~~ ~~item~");
    EXPECT_EQ(Words(items[2].texts), QStringList({"6"}));
    EXPECT_EQ(items[2].line, "~6~~ ~~ ~~ ~~ ~");
    EXPECT_EQ(Words(items[3].texts), QStringList({"0", "0", "m2"})); // the quantities as stored
    EXPECT_EQ(items[3].line, "~ ~~0~~0~~ ~~m2~");
}

TEST_F(ColumnRun, QuantitiesOnTheSheets) {
    Item("1", 4, "Measured", "24", "m2");
    Set("1", "Measured Quantity", "18");
    Item("2", 4, "Lump", "1", "item");
    Start({"Quantity", "Percent", "Units"}, "Preview + Excel");
    Render();
    EXPECT_EQ(Sheet()->Find(1, 3)->value, QVariant(24.0));
    EXPECT_EQ(Cell(1, 6), "75");
    EXPECT_EQ(Cell(1, 4), "m2");
    EXPECT_FALSE(Sheet()->Find(3, 3)); // an "item" has no quantity in column 3

    Stop();
    Start({"Quantity"}, "Preview + Excel (Unformatted)");
    Render();
    EXPECT_EQ(Cell(3, 6), "1");
    EXPECT_EQ(Cell(3, 7), "item");
}

TEST_F(ColumnRun, CiteRecordFields) {
    Item("1", 4, "Fill", "7.5", "m³", "12.5");
    Set("1", "Gross Rate", "14");
    Item("2", 4, "Long", "123456789.1234", "m2");
    Start({"Quantity", "Units", "Rate", "GrossRate"}, "Preview + CITE", {"chkIncludePrices"});
    const QList<Printed> items = Render();
    EXPECT_EQ(items[0].line.mid(64, 11), "        7.5");
    // The units as stored (the record's writer turns "³" into "3"), the rates as stored.
    EXPECT_EQ(items[0].line.mid(76, 5), "m³   ");
    EXPECT_EQ(items[0].line.mid(81, 4), "12.5");
    EXPECT_EQ(items[0].line.mid(90, 2), "14");
    EXPECT_EQ(items[0].line.size(), 128);
    EXPECT_EQ(Words(items[0].texts).mid(0, 2), QStringList({"7.5", "m³"}));
    // A quantity longer than its field goes in to the decimals that fit, and its item is named.
    EXPECT_EQ(items[1].line.mid(64, 11), "123456789.1");
    ASSERT_EQ(run.CiteRoundedFigures.size(), 1u);
    EXPECT_EQ(run.CiteRoundedFigures[0].text, "2 \"Long\": quantity 123456789.1234 written as 123456789.1");
}

TEST_F(ColumnRun, NetRateOnEachOutput) {
    Item("1", 4, "Big", "2", "m2", "25000.5");
    Item("2", 4, "Free", "2", "m2", "0");
    Item("3", 4, "Lump", "1", "item", "300");
    Item("4", 4, "Unpriced heading");
    Start({"Rate", "Rate2"}, "Preview + Text File", {"chkIncludePrices"});
    QList<Printed> items = Render();
    EXPECT_EQ(Words(items[0].texts), QStringList({"25,000.50"}));
    EXPECT_EQ(items[0].texts[0], "1 0 2 25,000.50");
    EXPECT_EQ(items[0].line, "~25000.5~");
    // A rate of 0: nothing on the page but the rate in the text line.
    EXPECT_TRUE(items[1].texts.isEmpty());
    EXPECT_EQ(items[1].line, "~0~");
    // An item's rate shows nowhere unless item rates are printed.
    EXPECT_TRUE(items[2].texts.isEmpty());
    EXPECT_EQ(items[2].line, "~ ~");
    EXPECT_EQ(items[3].line, "~ ~");

    Stop();
    Set("1", "Net Rate2", "7");
    Start({"Rate", "Rate2"}, "Preview + Text File", {"chkIncludePrices", "chkItemRate"});
    items = Render();
    EXPECT_EQ(Words(items[0].texts), QStringList({"25,000.50", "7.00"}));
    EXPECT_EQ(Words(items[2].texts), QStringList({"300.00"}));
    EXPECT_EQ(items[2].line, "~300~");
}

// The flat table heads its eighth column "Rate": a priced item's rate stands there, so that the table read
// back brings its prices with it.
TEST_F(ColumnRun, NetRateOnTheFlatSheet) {
    Item("1", 4, "Wall", "2", "m2", "12.5");
    Item("2", 4, "Unpriced heading");
    // A lump sum: its rate is printed nowhere, but the table has no amount column to carry its price.
    Item("3", 4, "Earthwork support", "1", "item", "450");
    Start({"Quantity", "Rate"}, "Preview + Excel (Unformatted)", {"chkIncludePrices"});
    const QList<Printed> items = Render();
    EXPECT_EQ(Cell(1, 6), "2");
    EXPECT_EQ(Cell(1, 8), "12.5");
    EXPECT_FALSE(Sheet()->Find(3, 8));
    EXPECT_EQ(Cell(5, 6), "1");
    EXPECT_EQ(Cell(5, 8), "450");
    ASSERT_EQ(items.size(), 3);
    EXPECT_FALSE(items[2].texts.join(' ').contains("450")) << items[2].texts.join(' ').toStdString();
}

TEST_F(ColumnRun, GrossRateNeedsAnActualQuantityAndARate) {
    Item("1", 4, "Priced", "2", "m2", "10");
    Set("1", "Gross Rate", "11.5");
    Item("2", 4, "No gross", "2", "m2", "10");
    Item("3", 4, "Provisional", "2", "npu", "10");
    Set("3", "Gross Rate", "11.5");
    Start({"GrossRate"}, "Preview + Text File", {"chkIncludePrices"});
    const QList<Printed> items = Render();
    EXPECT_EQ(Words(items[0].texts), QStringList({"11.50"}));
    EXPECT_EQ(items[0].line, "~11.5~");
    EXPECT_EQ(items[1].line, "~ ~");
    EXPECT_EQ(items[2].line, "~ ~");
    EXPECT_TRUE(items[1].texts.isEmpty() && items[2].texts.isEmpty());
}

TEST_F(ColumnRun, TickedExtraRatesGoToTheirSheetColumns) {
    Item("1", 4, "Wall", "2", "m2", "12.5");
    Set("1", "Net Rate2", "3.25");
    Start({"Rate"}, "Preview + Excel", {"chkIncludePrices", "chkRate2", "chkRate3"});
    Render();
    EXPECT_EQ(Sheet()->Find(1, 5)->value, QVariant(12.5));
    EXPECT_EQ(Sheet()->Find(1, 6)->value, QVariant(3.25));
    EXPECT_EQ(Sheet()->Find(1, 7)->value, QVariant(0.0)); // an empty rate 3
    for (int column : {5, 6, 7})
        EXPECT_EQ(Sheet()->Find(1, column)->Format().numberFormat, "#,##0.00") << column;
    EXPECT_FALSE(Sheet()->Find(1, 8));
}

TEST_F(ColumnRun, ARateThatIsNoNumberIsReportedAndPrintedAsItStands) {
    Item("1", 4, "Odd", "2", "m2", "n/a");
    Start({"Rate"}, "Preview", {"chkIncludePrices"});
    ui::ScriptedAnswers answers;
    answers.Expect("Error in line 402-Type mismatch", ui::vbOK).Expect("Do you want to Quit?", ui::vbNo);
    EXPECT_EQ(Words(Render()[0].texts), QStringList({"n/a"}));
    EXPECT_EQ(answers.Remaining(), 0);
}

TEST_F(ColumnRun, AWriteTheWorkbookRefusesEndsTheColumnAndAsksTheRunToStop) {
    Item("1", 4, "Wall", "2", "m2", "12.5");
    Start({"Units", "Quantity"}, "Preview + Excel", {"chkIncludePrices"});
    run.XLCurrentRow = 0;
    ui::ScriptedAnswers answers;
    answers.Expect("Unable to communicate with external application", ui::vbOK)
        .Expect("Unable to communicate with external application", ui::vbOK);
    // The page text of each column is written before its refused cell.
    EXPECT_EQ(Words(Render()[0].texts), QStringList({"m2", "2"}));
    EXPECT_EQ(stops, 2);
    EXPECT_EQ(answers.Remaining(), 0);
}

} // namespace
