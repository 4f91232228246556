// The price book's item drill-down and the line routines of the older rate table, without the window.

#include "RatesFixture.h"
#include "calc/ResourceUtils.h"
#include "rates/PriceBookItems.h"
#include "rates/RateLines.h"

#include "platform/ui/ScriptedAnswers.h"

namespace {

using namespace ratesfx;

// The list's rows: the category at levels 0 to 2, "description/rate" at the item level.
QString Listed(const PriceBookItems& items) {
    // No recordset at all is kept apart from an empty one, which gives an empty string.
    if (!items.list) return "<none>";
    const jet::RecordsetPtr& rs = items.list;
    QStringList values;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        values << (items.Level() < PriceBookItems::kItemLevel
                       ? rs->Value(0).toString()
                       : rs->Value("Description").toString() + "/" + rs->Value("Rate").toString());
    // The walk moves the list's own cursor, and drilling down follows the current row. Going back
    // to the start means that a drill-down after Listed takes the first row.
    rs->MoveFirst();
    return values.join(",");
}

// Walks the category levels of a price book and counts in opened how often a list is read. Connect
// must come before the first LibraryTopLevel, since the lists come from the connected book.
class ItemDrillDown : public ::testing::Test {
protected:
    void SetUp() override {
        items.Opened = [this] { ++opened; };
    }
    void Connect(const QString& book) { ASSERT_EQ(ConnectPriceBook(book), 0); }

    Globals globals;
    testsupport::TempDir dir;
    PriceBookItems items;
    int opened = 0;
};

TEST_F(ItemDrillDown, WalksDownToAnItemAndBackUp) {
    Connect(NewItemBook(dir.file("book.dvr")));
    ui::ScriptedAnswers answers; // nothing may be asked
    items.LibraryTopLevel();
    EXPECT_EQ(Listed(items), "Walls");
    // False means that the call only went down a level. True comes at the item level and tells the
    // caller to add the current item.
    EXPECT_FALSE(items.LibraryDrillDown());
    EXPECT_EQ(items.Level(), 1);
    EXPECT_EQ(Listed(items), "Block,Brick");
    // Listed left the cursor on Block, so one step selects Brick.
    items.list->MoveNext(); // Brick
    EXPECT_FALSE(items.LibraryDrillDown());
    EXPECT_EQ(Listed(items), "Facing");
    EXPECT_FALSE(items.LibraryDrillDown());
    EXPECT_EQ(items.Level(), 3);
    EXPECT_EQ(QStringList({items.Chosen(0), items.Chosen(1), items.Chosen(2)}),
              QStringList({"Walls", "Brick", "Facing"}));
    // Items by cost code, then description.
    EXPECT_EQ(Listed(items), "Fair face/12,Facing brick wall/45.5");
    EXPECT_TRUE(items.LibraryDrillDown()); // from an item: add it
    EXPECT_EQ(items.Level(), PriceBookItems::kAddLevel);

    // From the add level, one step up returns to the same item list, with the chosen categories
    // kept.
    items.LibraryLevelUp();
    EXPECT_EQ(items.Level(), 3);
    EXPECT_EQ(Listed(items), "Fair face/12,Facing brick wall/45.5");
    items.LibraryLevelUp();
    EXPECT_EQ(Listed(items), "Facing");
    items.LibraryTopLevel();
    EXPECT_EQ(items.Level(), 0);
    // Going to the top also forgets the chosen categories.
    EXPECT_EQ(items.Chosen(0), "");
    EXPECT_EQ(Listed(items), "Walls");
    const int reads = opened;
    items.LibraryLevelUp(); // already at the top: nothing is read
    EXPECT_EQ(items.Level(), 0);
    EXPECT_EQ(opened, reads);
    EXPECT_EQ(answers.Unexpected(), 0);
}

TEST_F(ItemDrillDown, CategoriesAreBoundNotPasted) {
    const QString book = NewItemBook(dir.file("book.dvr"));
    // A doubled quote is SQL's way to write one inside a literal, so the stored Cat2 is x' OR
    // '1'='1. Pasted into a condition, it would change what the query selects.
    Exec(Open(book), "INSERT INTO tblMainData (Cat1, Cat2, Cat3, Description, Rate) VALUES "
                     "('O''Brien', 'x'' OR ''1''=''1', 'z', 'Quoted', 1)");
    Connect(book);
    items.LibraryTopLevel();
    EXPECT_EQ(Listed(items), "O'Brien,Walls");
    // O'Brien sorts before Walls and is the current row after Listed, so the three drill-downs
    // follow the quoted names.
    items.LibraryDrillDown();
    EXPECT_EQ(Listed(items), "x' OR '1'='1");
    items.LibraryDrillDown();
    items.LibraryDrillDown();
    // One row alone shows that the odd category was compared as plain text and did not let in the
    // items under Walls.
    EXPECT_EQ(Listed(items), "Quoted/1");
}

TEST_F(ItemDrillDown, BookWithoutItemTableShowsAnEmptyList) {
    Connect(NewBrowseBook(dir.file("book.dvr")));
    ui::ScriptedAnswers answers;
    items.LibraryTopLevel();
    EXPECT_EQ(items.list, nullptr);
    // The callback runs even though there is no list, so a listener has to cope with a null one.
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(items.LibraryDrillDown());
    // Drilling down without a list changes nothing and asks nothing.
    EXPECT_EQ(items.Level(), 0);
    EXPECT_TRUE(answers.Prompts().isEmpty());
}

// Adds item and composite lines to a rate table that has the older columns, such as Net Rate and
// Calculation. A new project lacks them, so a test that expects a line to be written calls
// AddOlderRateColumns first, and the last test leaves that out to see the refusal.
class OlderLines : public ::testing::Test {
protected:
    void SetUp() override {
        con = NewProject(dir.file("job.dvp"));
        lines.conData = con;
        lines.lngBillId = 1;
        lines.strRateType = "bill";
        ASSERT_EQ(ConnectPriceBook(NewItemBook(dir.file("book.dvr"))), 0);
    }
    // The item list standing on the item described `description`.
    jet::RecordsetPtr Item(const QString& description) {
        jet::RecordsetPtr rs = jet::Recordset::Create();
        // EXPECT is used because ASSERT needs a function that returns nothing. The recordset is
        // handed over standing on the first match.
        EXPECT_EQ(rs->Open("SELECT * FROM tblMainData WHERE Description = ?", {description},
                           PriceBookConnection, true),
                  0);
        return rs;
    }
    QStringList Stored() {
        // The brackets are needed because the column name Net Rate contains a space.
        return Rows(con, "SELECT ResID, Description, ReqQuantity, BuyRate, [Net Rate], Calculation, CalcVal, "
                         "Waste, Profits, Discount, Adjust, Composite FROM tblRates ORDER BY ItemID");
    }

    Globals globals;
    testsupport::TempDir dir;
    jet::ConnectionPtr con;
    RateLines lines;
};

TEST_F(OlderLines, ItemLinesBorrowTheFirstLinesCalculation) {
    AddOlderRateColumns(con);
    int row = 0;
    ASSERT_EQ(lines.AddRecordToRate(Item("Facing brick wall"), &row), 0);
    // The first line of a resource has no calculation to borrow; the user then gives it one.
    Exec(con, "UPDATE tblRates SET Calculation = '2*3', CalcVal = 6, Waste = 7.5");
    // The second line of resource 21 takes 2*3, 6 and 7.5 from the first, not from the price book.
    ASSERT_EQ(lines.AddRecordToRate(Item("Facing brick wall"), &row), 0);
    // Resource 22 has no earlier line, so its calculation stays null, and its unreadable waste is
    // stored as 0.
    ASSERT_EQ(lines.AddRecordToRate(Item("Fair face"), &row), 0); // waste "x" is not a number
    EXPECT_EQ(Stored(), QStringList({"21|Facing brick wall|1|45.5|45.5|2*3|6|7.5|0|0|0|0",
                                     "21|Facing brick wall|1|45.5|45.5|2*3|6|7.5|0|0|0|0",
                                     "22|Fair face|1|12|12|<null>|<null>|0|0|0|0|0"}));
    EXPECT_EQ(lines.LineCount(), 3);
    // The row moved from 0 to 1 and stayed there while further lines were added.
    EXPECT_EQ(row, 1);
}

TEST_F(OlderLines, CompositeLineAndRequery) {
    AddOlderRateColumns(con);
    AddLine(con, 1, {{"Description", "Brick"}, {"BuyRate", 3}});
    // AddLine writes straight to the table, so the line must be loaded before row 1 can stand for
    // it.
    ASSERT_EQ(lines.LoadRates(), 0);
    jet::RecordsetPtr composite = jet::Recordset::Create();
    // The alias gives the composite's cost the field name Rate, which the item table uses as well.
    ASSERT_EQ(composite->Open("SELECT ResID, Description, Units, SupplyCost AS Rate, CostCode FROM "
                              "tblComposites WHERE ResID = 7",
                              PriceBookConnection, true),
              0);
    int row = 1;
    ASSERT_EQ(lines.AddCompositeToRate(composite, &row), 0);
    // Unlike an item, a composite gets a calculation of 1 with value 1 at once, and its cost of 80
    // serves as both BuyRate and Net Rate.
    EXPECT_EQ(Rows(con,
                   "SELECT ResID, Description, ReqQuantity, Units, BuyRate, Calculation, CalcVal, Waste, "
                   "[Net Rate], CostCode, Profits, Discount, Adjust, Composite FROM tblRates WHERE ResID = 7")
                  .join(";")
                  .toStdString(),
              "7|Mortar|1|m3|80|1|1|0|80|M1|0|0|0|-1");
    EXPECT_EQ(lines.LineCount(), 2);
    EXPECT_EQ(row, 1); // the line that was current stays current
    EXPECT_EQ(lines.RequeryRates(2), 2);
    // A fresh RateLines has no lines, so the asked row 1 comes back as 0.
    EXPECT_EQ(RateLines().RequeryRates(1), 0); // no lines: nothing to keep
}

TEST_F(OlderLines, CurrentLayoutIsRefusedAndNothingWritten) {
    ui::ScriptedAnswers answers;
    // The two refusals differ: adding an item stops at Net Rate, adding a composite at
    // Calculation. The answers are listed in the order of the calls.
    answers.Expect("The rate table of this bill has no column Net Rate.", ui::vbOK);
    answers.Expect("The rate table of this bill has no column Calculation.", ui::vbOK);
    EXPECT_NE(lines.AddRecordToRate(Item("Fair face")), 0);
    jet::RecordsetPtr composite = Item("Fair face");
    EXPECT_NE(lines.AddCompositeToRate(composite), 0);
    EXPECT_EQ(answers.Remaining(), 0);
    // Both calls fail before a row is written, so no half-filled line is left behind.
    EXPECT_EQ(Rows(con, "SELECT COUNT(*) FROM tblRates"), QStringList({"0"}));
}

} // namespace
