// The cost plan's roll-up, the command with its overheads row, the mode switch and the numeric rates.

#include "TestSupport.h"
#include "bill/BillOpen.h"
#include "calc/mdlCalculate.h"
#include "core/mdlGlobal.h"
#include "db/Lib1.h"
#include "platform/ui/ScriptedAnswers.h"
#include "platform/vb/Vb.h"
#include "upgrade_fixture.h"

#include <gtest/gtest.h>

namespace {

// One row for Add, filled by position in the tests' braced lists. The QVariant fields can hold
// Null as well as an empty string, and the two give different results in the letter limit and rate
// tests.
struct Item {
    QVariant code;
    int level;
    QString description;
    QVariant quantity;
    QString units;
    QVariant rate;
};

// Stands in for the cost plan's controls and keeps the last caption and visibility it was given.
// Layouts are counted, so a test can tell one recalculation per mode switch from none or several.
class RecordingTools : public CostPlanTools {
public:
    void SetCostPlanEnableCaption(const QString& c) override { caption = c; }
    void SetCalculateCostPlanVisible(bool v) override { visible = v; }
    void RecalcLayout() override { ++layouts; }
    QString caption;
    bool visible = false;
    int layouts = 0;
};

// Each test gets a database of its own with just the table and columns the cost plan works on.
// Tests add rows with Add, run Pass or the full command, and read the stored figures back with Row
// or the bill's sum with Total.
class CostPlanTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString path = dir_.file("plan.dvp");
        ASSERT_EQ(CreateJetDatabase(path), 0);
        jet::ConnectionPtr con = jet::Connection::Create();
        ASSERT_EQ(con->Open(path), 0);
        for (const char* sql :
             {"CREATE TABLE tblMainData", "ALTER TABLE tblMainData ADD COLUMN [ItemID] COUNTER PRIMARY KEY",
              "ALTER TABLE tblMainData ADD COLUMN [Primary Code] TEXT (50)",
              "ALTER TABLE tblMainData ADD COLUMN [Level] INTEGER",
              "ALTER TABLE tblMainData ADD COLUMN [Description] MEMO",
              "ALTER TABLE tblMainData ADD COLUMN [Quantity] TEXT (30)",
              "ALTER TABLE tblMainData ADD COLUMN [Actual Quantity] TEXT (30)",
              "ALTER TABLE tblMainData ADD COLUMN [Units] TEXT (10)",
              "ALTER TABLE tblMainData ADD COLUMN [Net Rate] TEXT (30)",
              "ALTER TABLE tblMainData ADD COLUMN [NetRateVal] DOUBLE"})
            ASSERT_EQ(con->Execute(sql), 0) << sql;
        // The connection that built the table is closed before the bill opens the same file
        // through its own.
        con->Close();
        ASSERT_EQ(bill_.Connect(path), 0);
        BillConnection = bill_.conData();
        // Entry order: every test adds its items in the order of their codes.
        SortField1 = SortField2 = SortField3 = "None";
        // The cost plan code is given the address of a fixture member, so TearDown has to take it
        // back before the fixture is destroyed.
        SetCostPlanTools(&tools_);
        CostPlanOn = false;
    }
    // The connection, the tools, the mode flag and the number separators are global. Left as they
    // are, they would carry over into the next test.
    void TearDown() override {
        BillConnection.reset();
        SetCostPlanTools(nullptr);
        CostPlanOn = false;
        vb::ResetNumberSeparators();
    }

    // Items in the bill's order; a rate is written to Net Rate and, as a number, to NetRateVal; the Actual
    // Quantity of a "%" item is a hundredth of its Quantity.
    void Add(const std::vector<Item>& items) {
        for (const Item& i : items) {
            // A Null rate stays Null in NetRateVal, but text without a leading number, such as ""
            // or "Incl", is stored as 0 because Val returns 0 for it.
            const QVariant rateVal = i.rate.isNull() ? QVariant() : QVariant(vb::Val(i.rate.toString()));
            // A quantity of "10" in % is stored with an Actual Quantity of 0.1, while a Null
            // quantity stays Null in both columns.
            const QVariant actual = i.units == QLatin1String("%") && !i.quantity.isNull()
                                        ? QVariant(vb::CStr(vb::Val(i.quantity.toString()) / 100))
                                        : i.quantity;
            ASSERT_EQ(bill_.conData()->Execute(
                          "INSERT INTO tblMainData ([Primary Code], [Level], [Description], [Quantity], "
                          "[Actual Quantity], [Units], [Net Rate], [NetRateVal]) VALUES (?,?,?,?,?,?,?,?)",
                          {i.code, i.level, i.description, i.quantity, actual, i.units, i.rate, rateVal}),
                      0)
                << bill_.conData()->LastError().description.toStdString();
        }
        // The inserts go straight to the table by SQL, so the bill is sorted again before a pass
        // works on it.
        bill_.ResortBill(0, 0);
    }

    // "code|Quantity|Actual Quantity|Net Rate|NetRateVal" of one item.
    std::string Row(const QString& code) {
        // The code is placed in the SQL text as it stands, so it must not contain an apostrophe.
        // If no row matches, the result is an empty string.
        const QStringList rows =
            upgradefx::Rows(bill_.conData(),
                            "SELECT [Primary Code], Quantity, [Actual Quantity], [Net Rate], NetRateVal FROM "
                            "tblMainData WHERE [Primary Code] = '" +
                                code + "'");
        return rows.value(0).toStdString();
    }

    // NetTotal is read after UpdateStatusBar, which brings the sum up to date with the stored rows
    // and the current mode.
    double Total() {
        bill_.UpdateStatusBar();
        return bill_.NetTotal();
    }

    // Rolls up once with no overheads unless the caller gives some, and returns the plan total. An
    // error is reported as a test failure but does not end the calling test.
    double Pass(const QString& limit = "I", double overheads = 0) {
        double total = 0;
        CalcError err;
        EXPECT_EQ(RollUpCostPlan(total, limit, overheads, &err), 0) << err.description.toStdString();
        return total;
    }

    testsupport::TempDir dir_;
    HeadlessBillOpen bill_;
    RecordingTools tools_;
};

// The heading's rate is 2 x 10 + 1 x 5 = 25. Having no quantity of its own, it is given 1, so
// quantity times rate equals the value of its items.
TEST_F(CostPlanTest, TradeHeadingTakesTheValueOfItsItems) {
    Add({{"A", 0, "Groundworks", QVariant(), "", QVariant()},
         {"A.1", 1, "Excavate", "2", "m3", "10"},
         {"A.2", 1, "Disposal", "1", "m3", "5"}});
    EXPECT_EQ(Pass(), 25);
    EXPECT_EQ(Row("A"), "A|1|1|25|25");
    EXPECT_EQ(Row("A.1"), "A.1|2|2|10|10");
    // A second pass gives the same figures.
    bill_.ResortBill(0, 0);
    EXPECT_EQ(Pass(), 25);
    EXPECT_EQ(Row("A"), "A|1|1|25|25");
}

TEST_F(CostPlanTest, NestedHeadingsRollUpLevelByLevel) {
    Add({{"B", 0, "Concrete", QVariant(), "", QVariant()},
         {"B.1", 1, "In situ", "", "", QVariant()},
         {"B.1.1", 2, "Slab", "3", "m3", "10"},
         {"B.2", 1, "Formwork", "4", "m2", "5"},
         {"C", 0, "Brickwork", "2", "", QVariant()},
         {"C.1", 1, "Walls", "", "", QVariant()},
         {"C.1.1", 2, "Facing", "1", "m2", "7"}});
    // B brings in 3 x 10 + 4 x 5 = 50. C enters the plan total at its rate of 7, although its own
    // quantity is 2.
    EXPECT_EQ(Pass(), 50 + 7);
    EXPECT_EQ(Row("B.1"), "B.1|1|1|30|30");
    EXPECT_EQ(Row("B"), "B|1|1|50|50");
    // A heading with a quantity of its own keeps it; its rolled-up rate counts that many times above it.
    EXPECT_EQ(Row("C"), "C|2|2|7|7");
    // With the cost plan off, headings and items are all summed as quantity times rate, in row
    // order. C therefore counts 2 x 7 = 14 here, and the same work appears once per level.
    EXPECT_EQ(Total(), 50 + 30 + 30 + 20 + 14 + 7 + 7);
}

// The limit "I" is itself included. The results fit a comparison by character code: "9" and the
// empty code come before "I", while "J" and the lower-case "a" come after it. A Null code is not
// counted.
TEST_F(CostPlanTest, OnlyTradesUpToTheLetterLimitCountInThePlanTotal) {
    const struct {
        QVariant code;
        double counted;
    } cases[] = {{"A", 10}, {"I", 10}, {"9", 10}, {"J", 0}, {"a", 0}, {"", 10}, {QVariant(), 0}};
    for (const auto& c : cases) {
        // The table is emptied for each case, since the query below expects exactly one level-0
        // row.
        ASSERT_EQ(bill_.conData()->Execute("DELETE FROM tblMainData"), 0);
        Add({{c.code, 0, "Trade", QVariant(), "", QVariant()}, {"Z.1", 1, "Item", "1", "nr", "10"}});
        EXPECT_EQ(Pass(), c.counted) << c.code.toString().toStdString();
        // Every trade rolls up, counted or not.
        EXPECT_EQ(upgradefx::Rows(bill_.conData(), "SELECT NetRateVal FROM tblMainData WHERE Level = 0"),
                  QStringList{"10"});
    }
}

TEST_F(CostPlanTest, OverheadsArePricedOnTheTradesUpToI) {
    Add({{"A", 0, "Groundworks", QVariant(), "", QVariant()},
         {"A.1", 1, "Excavate", "60", "m3", "10"},
         {"C", 0, "Masonry", QVariant(), "", QVariant()},
         {"C.1", 1, "Walls", "40", "m2", "10"},
         {"M", 0, "Preliminaries", QVariant(), "", QVariant()},
         {"M.1", 1, "Main Contractors Overheads", "10", "%", "99"}});
    // The second run starts from the figures the first one stored. If M's 100 entered the base,
    // the rate would rise to 1100.
    for (int run = 0; run < 2; ++run) {
        // The command ends with a message box, which is answered here with OK. A new object per
        // run makes the first log entry belong to that run.
        ui::ScriptedAnswers answers;
        answers.Expect("Cost Plan Updated", ui::vbOK);
        CalcError err;
        ASSERT_EQ(CalculateCostPlan(&err), 0) << err.description.toStdString();
        EXPECT_EQ(answers.Log().value(0).title.toStdString(), "Dunvary Cost Plan");
        EXPECT_EQ(Row("M.1"), "M.1|10|0.1|1000|1000") << run;
        EXPECT_EQ(Row("M"), "M|1|1|100|100") << run;
        EXPECT_EQ(Row("A"), "A|1|1|600|600") << run;
    }

    // The same row in another unit is priced at 0.
    ASSERT_EQ(bill_.conData()->Execute("UPDATE tblMainData SET Units = 'nr' WHERE [Primary Code] = 'M.1'"),
              0);
    ui::ScriptedAnswers answers;
    answers.Expect("Cost Plan Updated", ui::vbOK);
    ASSERT_EQ(CalculateCostPlan(), 0);
    // Only the unit was changed, so the Actual Quantity is still 0.1. The rate of 0 then takes the
    // heading down to 0 too.
    EXPECT_EQ(Row("M.1"), "M.1|10|0.1|0|0");
    EXPECT_EQ(Row("M"), "M|1|1|0|0");
}

// An empty bill is no error and leaves the total at 0. A level of 7 gives 9, Visual Basic's
// "subscript out of range", with the function's name as the error source.
TEST_F(CostPlanTest, EmptyBillAndBadLevels) {
    bill_.ResortBill(0, 0);
    double total = 0;
    EXPECT_EQ(RollUpCostPlan(total, "I", 0), 0);
    EXPECT_EQ(total, 0);

    Add({{"A", 0, "Trade", QVariant(), "", QVariant()}, {"A.1", 7, "Item", "1", "nr", "10"}});
    CalcError err;
    EXPECT_EQ(RollUpCostPlan(total, "I", 0, &err), 9);
    EXPECT_EQ(err.source.toStdString(), "RollUpCostPlan");
}

TEST_F(CostPlanTest, NumericRatesFromTypedRates) {
    Add({{"A.1", 1, "Rated", "1", "nr", "12.5"},
         {"A.2", 1, "Empty", "1", "nr", ""},
         {"A.3", 1, "Included", "1", "nr", "Incl"}});
    // Add has already filled NetRateVal, with 0 for "" and "Incl". Clearing it makes sure the
    // figures checked below come from UpdateNetRateVals, which leaves Null where the text is not a
    // number.
    ASSERT_EQ(bill_.conData()->Execute("UPDATE tblMainData SET NetRateVal = NULL"), 0);
    bill_.ResortBill(0, 0);
    CalcError err;
    ASSERT_EQ(UpdateNetRateVals(bill_.cData(), &err), 0) << err.description.toStdString();
    // The update walks the recordset to its end, so the bill is sorted again before the next call.
    EXPECT_TRUE(bill_.cData()->Eof());
    EXPECT_EQ(upgradefx::Rows(bill_.conData(), "SELECT NetRateVal FROM tblMainData ORDER BY ItemID"),
              (QStringList{"12.5", "<null>", "<null>"}));

    // Rates are typed in the user's format.
    vb::SetNumberSeparators(',');
    // ItemID 2 is the row added with the empty rate. With the comma as decimal separator, "7,25"
    // must be read as 7.25, not cut off at 7.
    ASSERT_EQ(bill_.conData()->Execute("UPDATE tblMainData SET [Net Rate] = '7,25' WHERE ItemID = 2"), 0);
    bill_.ResortBill(0, 0);
    ASSERT_EQ(UpdateNetRateVals(bill_.cData()), 0);
    EXPECT_EQ(upgradefx::Rows(bill_.conData(), "SELECT NetRateVal FROM tblMainData WHERE ItemID = 2"),
              QStringList{"7.25"});
}

TEST_F(CostPlanTest, ModeSwitchShowsToolsAndTotals) {
    Add({{"A", 0, "Trade", QVariant(), "", QVariant()}, {"A.1", 1, "Item", "2", "nr", "10"}});
    Pass();
    // Only the text rate changes: NetRateVal is still 10, and the heading still holds 2 x 10 = 20
    // from the pass.
    ASSERT_EQ(bill_.conData()->Execute("UPDATE tblMainData SET [Net Rate] = '11' WHERE ItemID = 2"), 0);
    bill_.ResortBill(0, 0);

    // ApplyCostPlanMode reads the new mode from this flag, so it is set before the call.
    CostPlanOn = true;
    ASSERT_EQ(ApplyCostPlanMode(bill_.cData()), 0);
    EXPECT_EQ(tools_.caption.toStdString(), "Disable Cost Plan");
    EXPECT_TRUE(tools_.visible);
    EXPECT_EQ(tools_.layouts, 1);
    // The heading counts 20 and not 22, because switching the mode renews the items' numeric rates
    // without rolling them up again.
    EXPECT_EQ(Total(), 20); // the level-0 rows only
    EXPECT_EQ(upgradefx::Rows(bill_.conData(), "SELECT NetRateVal FROM tblMainData WHERE ItemID = 2"),
              QStringList{"11"});

    CostPlanOn = false;
    // Switching off is done without a recordset. The rate of 11 stays in place, so the item adds 2
    // x 11 = 22 to the heading's 20.
    ASSERT_EQ(ApplyCostPlanMode(), 0);
    EXPECT_EQ(tools_.caption.toStdString(), "Enable Cost Plan");
    EXPECT_FALSE(tools_.visible);
    EXPECT_EQ(tools_.layouts, 2);
    EXPECT_EQ(Total(), 20 + 22);
}

} // namespace
