// The dimension-paper sheet: its lines, its edits and where its cursor may stand.
#include "MeasureFixture.h"

#include "measure/Constants.h"
#include "measure/DimensionPaper.h"
#include "platform/ui/ScriptedAnswers.h"
#include "platform/vb/Vb.h"

#include <sqlite3.h>

using measurefx::MeasureTest;

namespace {

// Turns the sheet into one text for each line, with the cells joined by bars, so that a whole
// layout can be compared at once. Doubles are printed with up to 15 significant digits, which
// keeps 121.5 short and hides rounding noise in the last places.
QStringList Lines(const grid::XArrayDB& paper) {
    QStringList out;
    for (int line = 0; line < paper.Count(1); ++line) {
        QStringList cells;
        for (int c = 0; c < kPaperColumns; ++c) {
            const QVariant v = paper.Value(line, c);
            cells << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15)
                                                      : v.toString());
        }
        out << cells.join('|');
    }
    return out;
}

class SheetTest : public MeasureTest {
protected:
    void SetUp() override {
        MeasureTest::SetUp();
        // The option has to be stored before a test opens the sheet and arrives at an item, or the
        // lines checked here might not be the ones filled.
        Run("INSERT INTO tblOptions (Name, [Value]) VALUES ('dimstyle', 'DimSheet')");
    }
};

// An m2 row takes three lines: Times In with A, then B, then the total of 3 x 2 x 4 = 24. Two
// grand total lines follow. The first cell of a row's line is the row's index from 0, not its
// OrderNo.
TEST_F(SheetTest, TwoDimensionRowGivesFiveLines) {
    Item("A1", "m2", "", {{1, "3", 3, 2, 4, 1}});
    Open();
    Arrive("A1");
    ASSERT_FALSE(sheet->GridShown);
    EXPECT_EQ(Lines(*sheet->Sheet()),
              (QStringList{"0|1|3|3|2||", "0|2|||4||", "0|TOTAL|||__________|24|",
                           "GRAND TOTAL|||||24|TOTAL VALUE", "GRAND TOTAL|||||==========|"}));
    EXPECT_TRUE(sheet->cCalcs->Eof()) << "filling the sheet walks past the last row";
}

TEST_F(SheetTest, ThreeDimensionsWithANullFactor) {
    Item("A1", "m3", "", {{1, "2", 2, 3, 4, 5}, {2, "1", 1, 1.5, 1, 1}, {3, "1", 1, QVariant(), 1, 1}});
    Open();
    Arrive("A1");
    const QStringList lines = Lines(*sheet->Sheet());
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines[3], "0|TOTAL|||__________|120|");
    EXPECT_EQ(lines[7], "1|TOTAL|||__________|1.5|");
    EXPECT_EQ(lines[11], "2|TOTAL|||__________||") << "a row without a product shows none";
    EXPECT_EQ(lines[12], "GRAND TOTAL|||||121.5|TOTAL VALUE");
}

TEST_F(SheetTest, LongItemFitsTheSheet) {
    Item("A1", "m3");
    Open();
    sqlite3* db = bill->conData()->Handle();
    // The rows go in by one statement before Arrive, so the sheet is filled once with all 900. At
    // four lines each plus the grand total, that makes 3602 lines.
    ASSERT_EQ(sqlite3_exec(db,
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 900) "
                           "INSERT INTO tblCalculations (ItemID, OrderNo, TimesIn, TimesInVal, A, B, C) "
                           "SELECT 1, i, '1', 1, 1, 1, 1 FROM n",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    Arrive("A1");
    const QStringList lines = Lines(*sheet->Sheet());
    ASSERT_EQ(lines.size(), 3602);
    EXPECT_EQ(lines[3600], "GRAND TOTAL|||||900|TOTAL VALUE");
}

TEST_F(SheetTest, EditsWriteTheirRowAndKeepTheCursor) {
    Item("A1", "m2", "", {{1, "3", 3, 2, 4, 1}, {2, "1", 1, 1, 1, 1}});
    Open();
    Arrive("A1");
    const auto edit = [&](int line, int col, const QVariant& text) {
        sheet->Sheet()->SetValue(line, col, text);
        window.SetSheetCell(line, col);
        sheet->TDBGrid1_AfterColUpdate(col);
    };
    // On the sheet an operator at the end is dropped before storing: 8/2/ becomes 8/2, with the
    // value 4.
    edit(3, kPaperTimesIn, "8/2/");
    EXPECT_EQ(DimRows("A1")[1], "2|8/2|4|1|1|1");
    EXPECT_EQ(window.sheetRow, 3);
    EXPECT_EQ(window.sheetCol, kPaperTimesIn);
    EXPECT_TRUE(DimsChanged);
    edit(1, kPaperNotes, "left wall");
    edit(1, kPaperNotes, "left wall");
    edit(1, kPaperDims, "2.5");
    EXPECT_EQ(Rows("SELECT Notes2, B FROM tblCalculations WHERE OrderNo = 1"), QStringList{"left wall|2.5"});
    // The product follows the new B: 3 x 2 x 2.5 = 15.
    EXPECT_EQ(sheet->Sheet()->Value(2, kPaperSquared).toDouble(), 15) << "the sheet is drawn again";
    edit(1, kPaperDims, "two");
    EXPECT_EQ(Rows("SELECT B FROM tblCalculations WHERE OrderNo = 1"), QStringList{"2.5"})
        << "a cell that holds no number keeps the dimension";
    edit(0, kPaperTimesIn, "(2*3");
    EXPECT_EQ(window.beeps, 1);
    EXPECT_TRUE(sheet->StatusText2.startsWith("Error evaluating")) << sheet->StatusText2.toStdString();

    // Values no quantity can hold are refused: the row keeps what it had.
    const QStringList before = DimRows("A1");
    const struct {
        int line, col;
        const char* text;
        const char* status; // nullptr: refused without a word, as any text that is no number
    } refused[] = {{0, kPaperTimesIn, "1/0", "Error evaluating 1/0"},
                   {0, kPaperTimesIn, "--", "Error evaluating --"},
                   {3, kPaperTimesIn, "1e15", "Invalid value entered"},
                   {1, kPaperDims, "1e15", nullptr},
                   {0, kPaperDims, "inf", nullptr}};
    for (const auto& r : refused) {
        // Some refusals give no message, so the text of the case before must not linger. For those
        // the table holds nullptr, and only the unchanged rows are checked.
        sheet->StatusText2.clear();
        edit(r.line, r.col, r.text);
        EXPECT_EQ(DimRows("A1"), before) << r.text;
        if (r.status) {
            EXPECT_EQ(sheet->StatusText2, r.status) << r.text;
        }
    }
    // A decimal comma that cannot group, under a decimal point.
    vb::NumberSeparatorsScope point(QChar('.'), QChar(','));
    edit(1, kPaperDims, "0,75");
    EXPECT_EQ(Rows("SELECT B FROM tblCalculations WHERE OrderNo = 1"), QStringList{"0.75"});
}

TEST_F(SheetTest, AddConstantFillsDownFromTheRowOfTheCurrentLine) {
    Item("A1", "m2", "", {{1, "1", 1, 2, 3, 1}, {2, "1", 1, 2, 3, 1}, {3, "1", 1, 2, 3, 1}});
    Open();
    Arrive("A1");
    window.SetSheetCell(4, kPaperDims); // the B line of the second row
    {
        ui::ScriptedAnswers answers;
        answers.Expect("2 will be added to B below the current row. OK?", ui::vbYes);
        EXPECT_EQ(AddConstant(*sheet, "B", "2"), ConstantResult::Written);
    }
    // The constant replaces B from the current row to the last, the current row included. The row
    // above keeps its 3.
    EXPECT_EQ(DimRows("A1"), (QStringList{"1|1|1|2|3|1", "2|1|1|2|2|1", "3|1|1|2|2|1"}));
    EXPECT_EQ(sheet->Sheet()->Value(5, kPaperSquared).toDouble(), 4) << "the sheet is drawn again";
    EXPECT_EQ(window.sheetRow, 4);
    // The rows now give 6, 4 and 4.
    EXPECT_EQ(sheet->StatusText1, "Item Total = 14.000");

    // The grand total belongs to no row: nothing is offered to be added.
    window.SetSheetCell(9, kPaperSquared);
    // Kept to the end of the test, because Remaining is asked after the call to prove that the
    // message did come up.
    ui::ScriptedAnswers answers;
    answers.Expect("There is no current dimension row", ui::vbOK);
    EXPECT_EQ(AddConstant(*sheet, "A", "5"), ConstantResult::Refused);
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(DimRows("A1")[0], "1|1|1|2|3|1");
}

// SheetEditColumn needs no bill or sheet, so this is a plain test.
TEST(SheetCursor, MovesToAnEditableCell) {
    struct Case {
        QVariant type;
        int col, to;
    };
    // Only a row's first line has a Times In cell, so the cursor moves from there to the dimension
    // on line type 2. From the product of a first line it goes back to Times In. On total and
    // blank lines it is sent to the value column, wherever it stood.
    const Case cases[] = {{1, kPaperDims, kPaperDims},       {1, kPaperNotes, kPaperNotes},
                          {1, kPaperSquared, kPaperTimesIn}, {2, kPaperTimesIn, kPaperDims},
                          {3, kPaperNotes, kPaperNotes},     {"TOTAL", kPaperDims, kPaperValue},
                          {"", kPaperNotes, kPaperValue}};
    for (const Case& c : cases)
        EXPECT_EQ(SheetEditColumn(c.type, c.col), c.to) << c.type.toString().toStdString() << " " << c.col;
}

} // namespace
