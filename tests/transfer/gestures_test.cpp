// The lower grid's gestures without the window: the library double-click with its join rules, "Down 1
// level", the copies from another project by double-click and by drop, and the rate build-up copy.
#include "LowerGridFixture.h"

#include "resources/ResourceTables.h"

namespace {

using lowerfx::LowerGridTest;

// A library whose entries go one level deeper each: E (0) to E11111 (5), none with units.
const QList<lowerfx::Entry> kDeep = {{"E", 0, "Walls", "", ""},     {"E1", 1, "Brick", "", ""},
                                     {"E11", 2, "Facing", "", ""},  {"E111", 3, "Stretcher", "", ""},
                                     {"E1111", 4, "Flush", "", ""}, {"E11111", 5, "pointed", "", ""}};

// One library and what it must lead to: the file name is the only thing that differs between the
// libraries, and rows holds the expected bill as "code|description" lines in ItemID order.
struct NrmCase {
    const char* file;
    QStringList rows;
};

class LevelFiveTest : public LowerGridTest, public ::testing::WithParamInterface<NrmCase> {};

// The entries go in without units. In "deep.dvl" the level 5 entry is joined to the last bill
// item, giving "Walls; pointed" on E; in "NRM deep.dvl" it gets a row of its own. Levels 1 to 4
// appear in neither result because they are only walked through with "Down 1 level".
TEST_P(LevelFiveTest, LevelFiveEntryIsAddedOnlyInNrmLibraries) {
    const QString lib = dir.file(GetParam().file);
    ASSERT_EQ(clsDBManagement().CreateDescLibrary(lib), 0);
    AddEntries(kDeep, lib);
    OpenWithLibrary(lib);
    lower->grdLib_DblClick(); // E added, its children shown
    // The double-click left E1 showing, so four steps pass E11, E111 and E1111 and end on E11111.
    for (int i = 0; i < 4; ++i)
        lower->cmdDown_Click();
    ASSERT_EQ(Shown(), QStringList({"E11111"}));
    lower->grdLib_DblClick();
    EXPECT_EQ(Rows("SELECT [Primary Code], Description FROM tblMainData ORDER BY ItemID"), GetParam().rows);
    // E11111 has no children, so the double-click leaves the grid on the same level and the same
    // entry, whether it was joined or added.
    EXPECT_EQ(lower->LowerLevel, 5);
    EXPECT_EQ(Shown(), QStringList({"E11111"}));
}

INSTANTIATE_TEST_SUITE_P(Libraries, LevelFiveTest,
                         ::testing::Values(NrmCase{"deep.dvl", {"E|Walls; pointed"}},
                                           NrmCase{"NRM deep.dvl", {"E|Walls", "E11111|pointed"}}));

// D has to be in the bill first, as the join needs an item to take the text. The tick serves for
// one join: "Brick walls" goes on to D, and the next double-click makes a new row.
TEST_F(LowerGridTest, JoinBoxJoinsOnceThenUnticks) {
    OpenWithLibrary();
    lower->grdLib_DblClick(); // D
    lower->Join = true;
    Pick("D20");
    lower->grdLib_DblClick(); // joined, then down into G20's children
    EXPECT_FALSE(lower->Join);
    EXPECT_EQ(Shown(), QStringList({"G20.010"}));
    // With the box unticked this entry is added. It is G20.010 in the library but enters the bill
    // as D20.010, since D20 is the entry whose Use led to it.
    lower->grdLib_DblClick();
    EXPECT_EQ(Rows("SELECT [Primary Code], Description FROM tblMainData ORDER BY ItemID"),
              QStringList({"D|Masonry; Brick walls", "D20.010|Half brick wall"}));
}

// Join is not ticked here. Once X1, which has units, is in the bill, the deeper X11 without units
// is joined to it by itself. Y is at level 0, above X1's level 1, so it ends that state and gets
// its own row although it has no units either.
TEST_F(LowerGridTest, EntriesWithoutUnitsJoinTheMeasuredItemUntilAShallowerLevel) {
    const QString lib = dir.file("pipes.dvl");
    ASSERT_EQ(clsDBManagement().CreateDescLibrary(lib), 0);
    AddEntries({{"X", 0, "Drainage", "", ""},
                {"X1", 1, "Pipe", "m", ""},
                {"X11", 2, "in trench", "", ""},
                {"Y", 0, "Manholes", "", ""}},
               lib);
    OpenWithLibrary(lib);
    lower->grdLib_DblClick(); // X added
    lower->grdLib_DblClick(); // X1, a measured item, added
    EXPECT_TRUE(lower->MeasuredItemCopied());
    lower->grdLib_DblClick(); // X11 joined to X1
    // The double-clicks have taken the grid below X, so it must go back to the top before Y can be
    // picked.
    lower->TopLevel();
    Pick("Y");
    lower->grdLib_DblClick(); // a shallower level: the context ends and Y is added
    EXPECT_FALSE(lower->MeasuredItemCopied());
    EXPECT_EQ(Rows("SELECT [Primary Code], Description FROM tblMainData ORDER BY ItemID"),
              QStringList({"X|Drainage", "X1|Pipe; in trench", "Y|Manholes"}));
}

// With Join ticked but no item in the bill there is nothing to join to, so D is added as if the
// box were clear.
TEST_F(LowerGridTest, JoinWithoutABillItemAddsAndAnEmptyGridDoesNothing) {
    OpenWithLibrary();
    lower->Join = true;
    ui::ScriptedAnswers none; // no question or message may appear
    lower->grdLib_DblClick();
    EXPECT_EQ(Rows("SELECT [Primary Code], Description FROM tblMainData"), QStringList({"D|Masonry"}));

    const QString empty = dir.file("empty.dvl");
    ASSERT_EQ(clsDBManagement().CreateDescLibrary(empty), 0);
    // LowerGridLibrary takes no path, so the library to show is put in the settings before it is
    // called.
    SaveSetting("Defaults", "LastDlib", empty);
    lower->LowerGridLibrary();
    lower->grdLib_DblClick();
    lower->cmdDown_Click();
    // The one row is the D added above: neither gesture on the empty grid wrote anything.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblMainData"), QStringList({"1"}));
}

// CopyItem starts unticked, so finding it ticked after the step shows that the button sets it and
// does not put back the earlier value. The count of 0 at the end covers both steps, including the
// one that follows a Use.
TEST_F(LowerGridTest, DownOneLevelNeverCopiesAndLeavesCopyItemTicked) {
    OpenWithLibrary();
    lower->CopyItem = false;
    lower->cmdDown_Click();
    EXPECT_TRUE(lower->CopyItem);
    EXPECT_EQ(Shown(), QStringList({"D20"}));
    lower->cmdDown_Click(); // through D20's Use to G20's children
    EXPECT_EQ(Shown(), QStringList({"G20.010"}));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblMainData"), QStringList({"0"}));
}

// ---- Another project ----

class CopyFromBillTest : public LowerGridTest {
protected:
    // A project made by the program with rows of code, level and description, in that order.
    void MakeOther(const QList<std::pair<QString, int>>& rows) {
        // The path is kept in the member because the tests hand it to LowerGridBill afterwards.
        // Rows at level 2 get the unit "m" and the rest a Null, which makes them headings. An
        // ASSERT that fails in here ends only this helper, and the calling test goes on.
        other = dir.file("other.dvp");
        clsDBManagement().CreateBill(other);
        jet::ConnectionPtr con;
        ASSERT_EQ(OpenConnection(con, other, QString()), 0);
        for (const auto& [code, level] : rows)
            ASSERT_EQ(con->Execute("INSERT INTO tblMainData ([Primary Code], [Level], Description, Units) "
                                   "VALUES (?, ?, ?, ?)",
                                   {code, level, "Item " + code, level == 2 ? QVariant("m") : QVariant()}),
                      0);
        // The connection is closed before the grid opens the same file.
        con->Close();
    }
    // Sorted by code and not by ItemID, so a comparison shows which rows the bill holds, not the
    // order in which they were added.
    QStringList BillCodes() { return Rows("SELECT [Primary Code] FROM tblMainData ORDER BY [Primary Code]"); }
    QString other;
};

// With ItemOnly the level 2 item comes alone; without it C and C10 come too. In both cases the
// bill's current row and the lower grid's row end on the item that was double-clicked.
TEST_F(CopyFromBillTest, DoubleClickCopiesTheHeadingsUnlessItemOnly) {
    MakeOther({{"C", 0}, {"C10", 1}, {"C10.010", 2}});
    for (bool itemOnly : {true, false}) {
        // Each pass starts from an empty bill, emptied while it is closed. Otherwise the C10.010
        // of the first pass would still be there in the second.
        Run({"DELETE FROM tblMainData"});
        Open();
        lower->LowerGridBill(other);
        lower->ItemOnly = itemOnly;
        Pick("C10.010");
        lower->grdBill2_DblClick();
        EXPECT_EQ(BillCodes(), itemOnly ? QStringList({"C10.010"}) : QStringList({"C", "C10", "C10.010"}));
        EXPECT_EQ(CurrentCode(), "C10.010");
        EXPECT_EQ(bill->Data().RsLower->Value("Primary Code").toString(), "C10.010");
        // The grid is let go before the bill it works on is closed; Open makes both again in the
        // next pass.
        lower.reset();
        bill->Close();
    }
}

// Both items lie under C and C10. The second copy finds these headings in the bill, so there are
// four rows and not six.
TEST_F(CopyFromBillTest, DoubleClickReusesAHeadingTheBillHolds) {
    MakeOther({{"C", 0}, {"C10", 1}, {"C10.010", 2}, {"C10.020", 2}});
    Open();
    lower->LowerGridBill(other);
    Pick("C10.010");
    lower->grdBill2_DblClick();
    Pick("C10.020");
    lower->grdBill2_DblClick();
    EXPECT_EQ(BillCodes(), QStringList({"C", "C10", "C10.010", "C10.020"}));
}

// B is in the bill already, so only B20 and B20.010 are added, and the B10 branch stays out.
// Unlike a double-click, which ends on the copied item, a drop leaves the bill on the top heading
// B, while the lower grid stays on the dropped row.
TEST_F(CopyFromBillTest, DropAddsOnlyTheMissingChainAndEndsOnTheTopHeading) {
    MakeOther({{"B", 0}, {"B10", 1}, {"B10.010", 2}, {"B20", 1}, {"B20.010", 2}});
    Item("B", 0, "Item B");
    Open();
    lower->LowerGridBill(other);
    Pick("B20.010");
    lower->CopyItemsFromBill();
    EXPECT_EQ(BillCodes(), QStringList({"B", "B20", "B20.010"}));
    EXPECT_EQ(CurrentCode(), "B");
    EXPECT_EQ(bill->Data().RsLower->Value("Primary Code").toString(), "B20.010");

    // The same drop again copies nothing; under another element the chain comes in again.
    lower->CopyItemsFromBill();
    EXPECT_EQ(BillCodes().size(), 3);
    // Rows count as present only under the same element. B, B20 and B20.010 exist without "Ground
    // floor", so all three are copied again with it.
    NewItemElement = "Ground floor";
    lower->CopyItemsFromBill();
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblMainData WHERE Element = 'Ground floor'"), QStringList({"3"}));
}

// Four calls bring just two messages: one for the drop from a project without rows, and one among
// the three level buttons, which need a library. The project stays shown throughout.
TEST_F(CopyFromBillTest, EmptyProjectAndLevelButtonsWhileAProjectIsShown) {
    MakeOther({});
    Open();
    lower->LowerGridBill(other);
    ui::ScriptedAnswers answers;
    answers.Expect("No valid records found", ui::vbOK);
    answers.Expect("You must choose a library or bill for the lower grid", ui::vbOK);
    lower->CopyItemsFromBill();
    lower->TopLevel();
    lower->DecrementGridLayer();
    lower->cmdDown_Click();
    EXPECT_EQ(answers.Log().size(), 2);
    EXPECT_EQ(lower->Source(), LowerSource::Project);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblMainData"), QStringList({"0"}));
}

// Quantity and rate may each be text or a number, as "4" × 2.5 and 3.0 × "12.5" show. If either is
// Null or not a number the total is Null, not 0.
TEST(LowerNetTotal, QuantityTimesRateOrEmpty) {
    EXPECT_DOUBLE_EQ(LowerNetTotal("4", 2.5).toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(LowerNetTotal(3.0, "12.5").toDouble(), 37.5); // a "%" unit is not divided by 100
    EXPECT_TRUE(LowerNetTotal(QVariant(), 2.0).isNull());
    EXPECT_TRUE(LowerNetTotal("abc", 2.0).isNull());
    EXPECT_TRUE(LowerNetTotal("2", QVariant()).isNull());
}

// ---- Rate build-ups ----

class RatesCopyTest : public LowerGridTest {
protected:
    // Builds a price book holding resource 5 only, at a cost of 4 for a supply of 2, and two
    // library items, R and S, of which only S gets rate lines. The same connection variable serves
    // both files, one after the other.
    void SetUp() override {
        LowerGridTest::SetUp();
        book = dir.file("book.dvr");
        ASSERT_EQ(CreateJetDatabase(book), 0);
        jet::ConnectionPtr con;
        ASSERT_EQ(OpenConnection(con, book, QString()), 0);
        ASSERT_EQ(CreateResourceTables(con), 0);
        ASSERT_EQ(
            con->Execute("INSERT INTO tblResources (ResID, Cat1, Cat2, Cat3, Description, Units, "
                         "SupplyQuant, SupplyCost, CostCode) VALUES (5, 'Materials', 'Walls', 'Bricks', "
                         "'Red''s bricks', 'nr', 2, 4, 'B1')"),
            0);
        con->Close();
        AddEntries({{"R", 0, "Plaster", "m2", ""}, {"S", 0, "Brickwork", "m2", ""}});
        ASSERT_EQ(OpenConnection(con, library, QString()), 0);
        // S gets the rate 7.25 as well as lines, so a result other than 7.25 for S can only have
        // come from its lines.
        ASSERT_EQ(con->Execute("UPDATE tblMainData SET Rate = '7.25' WHERE [Primary Code] IN ('R', 'S')"), 0);
        // The rate lines point to their item through BillID, which holds its ItemID, so the number
        // has to be looked up first.
        s = Rows("SELECT ItemID FROM tblMainData WHERE [Primary Code] = 'S'", library).value(0).toInt();
        // Two lines use resource 5, with a BuyRate of 1 that differs from the book's cost of 4,
        // and the third uses resource 9, which the book lacks.
        for (const char* lines :
             {"INSERT INTO tblRates (BillID, ResID, ReqQuantity, BuyRate, Waste, Composite) "
              "VALUES (?, 5, 3, 1, 10, False)",
              "INSERT INTO tblRates (BillID, ResID, ReqQuantity, BuyRate, Waste, Composite) "
              "VALUES (?, 5, 1, 1, 0, False)",
              "INSERT INTO tblRates (BillID, ResID, ReqQuantity, BuyRate, Waste, Composite) "
              "VALUES (?, 9, 2, 1.5, 0, False)"})
            ASSERT_EQ(con->Execute(lines, {s}), 0) << con->LastError().description.toStdString();
        con->Close();
    }
    // The path and the connection outlive the test object, so they are cleared here or the next
    // test would start with this book. The connection may be null if no copy opened the book.
    void TearDown() override {
        PriceBookPath.clear();
        if (PriceBookConnection) PriceBookConnection->Close();
        PriceBookConnection.reset();
        LowerGridTest::TearDown();
    }
    // The project opened with the fixture's library and the price book in use.
    void OpenPriced() {
        // Opening comes first because it makes the grid on which CopyRates is set.
        OpenWithLibrary();
        PriceBookPath = book;
        lower->CopyRates = true;
    }
    QString book;
    qint32 s = 0; // the library item with rate lines
};

// R has no lines, so its own 7.25 fills all three rate columns and no build-up is written.
TEST_F(RatesCopyTest, EntryWithoutLinesPassesItsOwnRate) {
    OpenPriced();
    Pick("R");
    lower->grdLib_DblClick();
    EXPECT_EQ(Rows("SELECT [Net Rate], NetRateVal, [Gross Rate] FROM tblMainData"),
              QStringList({"7.25|7.25|7.25"}));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblRates"), QStringList({"0"}));
}

// Resource 5 is used by two lines but is added to the project once. Resource 9 is not added at
// all: its line becomes a "Plugged" one with the number s + 15000. The lines come to 6.6 + 2 + 3 =
// 11.6, which replaces S's own 7.25; NetRateVal is rounded in the query because the sum is a
// binary fraction.
TEST_F(RatesCopyTest, LinesBringAMissingResourceOnceAndPlugWhatTheBookLacks) {
    OpenPriced();
    Pick("S");
    lower->grdLib_DblClick();
    EXPECT_EQ(Rows("SELECT ResID FROM tblResources"), QStringList({"5"}));
    // Library lines take the project's cost of the resource (4 for 2); the placeholder keeps its own rate.
    EXPECT_EQ(
        Rows("SELECT ResID, Cat1, Description, Units, ReqQuantity, BuyRate, SupplyQuant, Waste, CostCode "
             "FROM tblRates ORDER BY ItemID"),
        QStringList({"5|Materials|Red's bricks|nr|3|4|2|10|B1", "5|Materials|Red's bricks|nr|1|4|2|0|B1",
                     QString::number(s + 15000) + "|Subcontract|Plugged|ea|2|1.5|1|0|"}));
    // 3×4/2 with its waste of 10% + 1×4/2 + 2×1.5/1.
    EXPECT_EQ(Rows("SELECT [Net Rate], ROUND(NetRateVal, 9), [Gross Rate] FROM tblMainData"),
              QStringList({"11.6|11.6|11.6"}));
}

TEST_F(RatesCopyTest, ABillItemsCopyKeepsItsLinesPercentagesAndItsRate) {
    const QString other = dir.file("other.dvp");
    clsDBManagement().CreateBill(other);
    {
        jet::ConnectionPtr con;
        ASSERT_EQ(OpenConnection(con, other, QString()), 0);
        // Rates as its build-up stored them: 5×1.1×18.5/2 = 50.875 and 4×1.25×10/2×0.8 = 20, with 5%
        // profit on the first.
        ASSERT_EQ(con->Execute("INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, "
                               "[Net Rate], NetRateVal, [Gross Rate]) VALUES ('C1', 2, 'Walls', 'm2', "
                               "'70.88', 70.88, '73.42')"),
                  0);
        // Read before the rate lines go in, since each further insert would change the last id.
        const QVariant item = con->LastInsertId();
        for (const char* line : {"INSERT INTO tblRates (BillID, ResID, ReqQuantity, BuyRate, SupplyQuant, "
                                 "Waste, Profits, Adjust, "
                                 "Discount, Composite) VALUES (?, 5, 5, 18.5, 2, 10, 5, 0, 0, False)",
                                 "INSERT INTO tblRates (BillID, ResID, ReqQuantity, BuyRate, SupplyQuant, "
                                 "Waste, Profits, Adjust, "
                                 "Discount, Composite) VALUES (?, 5, 4, 10, 2, 0, 0, 25, 20, False)"})
            ASSERT_EQ(con->Execute(line, {item}), 0) << con->LastError().description.toStdString();
        con->Close();
    }
    Open();
    PriceBookPath = book;
    lower->LowerGridBill(other);
    lower->CopyRates = true;
    lower->ItemOnly = true;
    Pick("C1");
    lower->grdBill2_DblClick();
    // The net rate is 50.875 + 20 = 70.875, stored as 70.88. With 5% profit on the first line the
    // gross is 53.41875 + 20, stored as 73.42. The copy has to show these same figures.
    EXPECT_EQ(Rows("SELECT [Net Rate], NetRateVal, [Gross Rate] FROM tblMainData"),
              QStringList({"70.88|70.88|73.42"}));
    EXPECT_EQ(Rows("SELECT ReqQuantity, BuyRate, SupplyQuant, Waste, Profits, Adjust, Discount FROM tblRates "
                   "ORDER BY ItemID"),
              QStringList({"5|18.5|2|10|5|0|0", "4|10|2|0|0|25|20"}));
}

} // namespace
