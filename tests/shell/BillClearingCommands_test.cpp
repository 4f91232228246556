// The clearing and cost-plan commands on a real bill window, clicked through the command handler.
#include "BillCommandsFixture.h"

#include "bill/BillOpen.h"
#include "platform/jet/Jet.h"
#include "platform/ui/ScriptedAnswers.h"
#include "shell/BillClearingCommands.h"
#include "shell/CommandError.h"
#include "shell/CommandWindows.h"

namespace {

using billcmdfx::BillCommandsTest;
using billcmdfx::Std;

const QString kItems = "SELECT [Primary Code], Quantity, [Actual Quantity], [Net Rate], [Gross Rate], "
                       "NetRateVal FROM tblMainData "
                       "ORDER BY [Primary Code]";

struct ClearingTest : BillCommandsTest {
    // A heading without units (the open's calculation check sets its NetRateVal to 0), a measured item, an
    // item whose Units is Null; the measured item has a dimension row and a rate line.
    void SeedBill() {
        Item("A", 0, "Substructure", "1", "", "10");
        DimAndRate(Item("A.10", 1, "Excavate", "5", "m3", "2"));
        Item("A.20", 1, "Sundries", "3", "", "4", /*unitsNull=*/true);
    }
    int Count(const QString& table) { return Rows("SELECT COUNT(*) FROM " + table).value(0).toInt(); }
};

TEST_F(ClearingTest, EachClearingHasExactlyTheEffectOfItsStatements) {
    struct Case {
        const char* key;
        const char* question;
        QStringList items;
        int dimensionRows;
        int rateLines;
    };
    const QList<Case> cases = {
        {"clearquants",
         "this option will clear all of the quantities",
         {"A|<null>|<null>|10|10|0", "A.10|<null>|<null>|2|2|2", "A.20|<null>|<null>|4|4|4"},
         0,
         1},
        {"clearquants2",
         "this option will clear all of the edited dimensions",
         {"A|1|1|10|10|0", "A.10|5|5|2|2|2", "A.20|3|3|4|4|4"},
         0,
         1},
        {"clearrates",
         "this option will clear all of the rates",
         {"A|1|1|<null>|<null>|0", "A.10|5|5|<null>|<null>|0", "A.20|3|3|<null>|<null>|0"},
         1,
         0},
        // Only the item whose Units is the empty text; a Null unit is not touched.
        {"ClearCostPlan",
         "this option will clear all cost plan rates and quantities",
         {"A|<null>|<null>|<null>|<null>|0", "A.10|5|5|2|2|2", "A.20|3|3|4|4|4"},
         1,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        path = NewBill(QString(c.key) + ".dvp");
        SeedBill();
        frmBill2* w = OpenBill();
        ui::ScriptedAnswers answers;
        answers.Expect(c.question, ui::vbYes);
        Click(c.key);
        EXPECT_EQ(answers.Remaining(), 0);
        EXPECT_EQ(answers.Log().value(0).buttons, ui::vbQuestion + ui::vbYesNo);
        EXPECT_EQ(Std(Rows(kItems)), Std(c.items));
        EXPECT_EQ(Count("tblCalculations"), c.dimensionRows);
        EXPECT_EQ(Count("tblRates"), c.rateLines);
        // The bill shows the change at once.
        EXPECT_EQ(w->cData()->RecordCount(), 3);
        EXPECT_FALSE(w->cData()->Eof());
        CloseBills();
    }
}

// A bill without a window, as the test driver opens one: the clearing runs and the bill is read afresh,
// whether or not the program's windows are there to keep a grid in place.
TEST_F(ClearingTest, ABillWithoutAWindowIsClearedAndReadAfresh) {
    for (const bool windowsInstalled : {true, false}) {
        SCOPED_TRACE(windowsInstalled ? "windows installed" : "no windows");
        path = NewBill(windowsInstalled ? "with.dvp" : "without.dvp");
        SeedBill();
        testsupport::Installed<CommandWindows> windows{windowsInstalled ? Service<CommandWindows>::Get()
                                                                        : nullptr};
        HeadlessBillOpen bill(path);
        ASSERT_EQ(bill.Open(), 0);
        ASSERT_TRUE(bill.cData()->FindValue("Primary Code", "A.10"));
        ui::ScriptedAnswers answers;
        answers.Expect("this option will clear all of the quantities", ui::vbYes);
        EXPECT_EQ(RunCommandGuarded(ClearQuantsCommand), 0);
        EXPECT_EQ(answers.Remaining(), 0);
        EXPECT_EQ(Count("tblCalculations"), 0);
        // Read afresh and moved to the first item.
        EXPECT_EQ(bill.cData()->RecordCount(), 3);
        EXPECT_EQ(bill.cData()->Value("Primary Code").toString(), "A");
        EXPECT_TRUE(bill.cData()->Value("Quantity").isNull());
    }
}

TEST_F(ClearingTest, NoChangesNothing) {
    SeedBill();
    OpenBill();
    const QStringList before = Rows(kItems);
    ui::ScriptedAnswers answers;
    for (const char* key : {"clearquants", "clearquants2", "clearrates", "ClearCostPlan"}) {
        answers.Expect("Do you want to continue?", ui::vbNo);
        Click(key);
    }
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(Rows(kItems), before);
    EXPECT_EQ(Count("tblCalculations"), 1);
    EXPECT_EQ(Count("tblRates"), 1);
}

TEST_F(ClearingTest, AFailurePartWayLeavesTheBillAsItWas) {
    // The last statement of each of these fails on a column the file lacks; those before it are undone.
    struct Case {
        const char* key;
        const char* column;
    };
    for (const Case& c : {Case{"clearquants", "Actual Quantity"}, Case{"ClearCostPlan", "Actual Quantity"},
                          Case{"clearrates", "NetRateVal"}}) {
        SCOPED_TRACE(c.key);
        path = NewBill(QString(c.key) + ".dvp");
        SeedBill();
        OpenBill();
        jet::ConnectionPtr con;
        ASSERT_EQ(OpenConnection(con, path, QString()), 0);
        ASSERT_EQ(jet::Catalog(con).RenameColumn("tblMainData", c.column, "Gone"), 0);
        const QStringList before =
            Rows("SELECT [Primary Code], Quantity, Gone, [Net Rate], [Gross Rate] FROM "
                 "tblMainData ORDER BY [Primary Code]");
        ui::ScriptedAnswers answers;
        answers.Expect("Do you want to continue?", ui::vbYes).Expect(c.column, ui::vbOK);
        Click(c.key);
        EXPECT_EQ(answers.Remaining(), 0);
        EXPECT_EQ(answers.Log().value(1).buttons, ui::vbCritical);
        EXPECT_EQ(
            Rows("SELECT [Primary Code], Quantity, Gone, [Net Rate], [Gross Rate] FROM tblMainData ORDER BY "
                 "[Primary Code]"),
            before);
        EXPECT_EQ(Count("tblCalculations"), 1);
        EXPECT_EQ(Count("tblRates"), 1);
        // Put the column back, so that the window can store its options as it closes.
        ASSERT_EQ(jet::Catalog(con).RenameColumn("tblMainData", "Gone", c.column), 0);
        con->Close();
        CloseBills();
    }
}

TEST_F(ClearingTest, CostPlanEnableTwiceRestoresTheOptionAndTheCaption) {
    SeedBill();
    OpenBill();
    bars::Tool* enable = Tool("pfrmTools", "costplanenable");
    bars::Tool* calculate = Tool("barProject", "calculatecostplan");
    ASSERT_TRUE(enable && calculate);
    const QString caption = enable->Caption();
    ui::ScriptedAnswers answers; // no question
    Click("costplanenable");
    EXPECT_TRUE(CostPlanOn);
    EXPECT_EQ(Option("costplan"), "True");
    EXPECT_EQ(enable->Caption(), "Disable Cost Plan");
    EXPECT_TRUE(calculate->Visible());
    Click("costplanenable");
    EXPECT_FALSE(CostPlanOn);
    EXPECT_EQ(Option("costplan"), "False");
    EXPECT_EQ(enable->Caption(), caption);
    EXPECT_EQ(enable->Caption(), "Enable Cost Plan");
    EXPECT_FALSE(calculate->Visible());
    EXPECT_TRUE(answers.Log().isEmpty());
}

TEST_F(ClearingTest, CalculateCostPlanRollsThePlanUp) {
    SeedBill();
    OpenBill();
    ui::ScriptedAnswers answers;
    answers.Expect("Cost Plan Updated", ui::vbOK);
    Click("calculatecostplan");
    EXPECT_EQ(answers.Remaining(), 0);
}

} // namespace
