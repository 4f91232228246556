// Composite costing: the calculator walked down nested build-ups, and the costing entry of rate lines.

#include "RatesFixture.h"
#include "rates/CompositeTotals.h"
#include "rates/CompositeTree.h"
#include "rates/clsGeneral.h"

#include "platform/ui/ScriptedAnswers.h"

#include <cmath>

namespace {

using namespace ratesfx;

class CompositeCost : public ::testing::Test {
protected:
    void SetUp() override {
        con = NewProject(dir.file("job.dvp"));
        AddResourceTables(con);
        // Composite 10: R1 × 1 and S (11) × 2; S: R2 × 3.
        AddResource(con, 1, 20, 4, 25);
        AddResource(con, 2, 2, 1);
        AddBuild(con, 10, 1, 1);
        AddBuild(con, 10, 11, 2, true);
        AddBuild(con, 11, 2, 3);
    }

    // Costs composite `id` at `quant` with a calculator over the file's resources.
    int Cost(clsGeneral& calc, qint32 id, double quant, CalcError* err = nullptr) {
        jet::RecordsetPtr rs;
        EXPECT_EQ(OpenRecordset(rs, con, "SELECT * FROM tblResources", true), 0);
        calc.SetCon(con);
        calc.SetRs(rs);
        calc.SetID(id);
        calc.SetQuant(quant);
        return calc.CompTotal(err);
    }

    Globals globals;
    testsupport::TempDir dir;
    jet::ConnectionPtr con;
};

TEST_F(CompositeCost, NestedBuildUpGivesNetGrossAndPercentages) {
    clsGeneral calc;
    ASSERT_EQ(Cost(calc, 10, 2), 0);
    EXPECT_DOUBLE_EQ(calc.NetTotal(), 34);
    EXPECT_DOUBLE_EQ(calc.GrossTotal(), 36.5);
    EXPECT_EQ(calc.Profits(), "7.35");
    EXPECT_EQ(calc.Mcd(), "6.85");
    EXPECT_EQ(calc.Waste(), "0.00");

    // The caller's percentages are reported against the net cost and change neither total; a second costing
    // starts from zero.
    EXPECT_EQ(calc.SetWaste(3.4), 0);
    EXPECT_EQ(calc.SetAdjust(QString("abc")), 13);
    EXPECT_EQ(calc.SetDiscount(QVariant()), 94);
    ASSERT_EQ(calc.CompTotal(), 0);
    EXPECT_DOUBLE_EQ(calc.NetTotal(), 34);
    EXPECT_DOUBLE_EQ(calc.GrossTotal(), 36.5);
    EXPECT_EQ(calc.Waste(), "10.00");
    EXPECT_EQ(calc.Adjust(), "0.00");

    // No lines, and a quantity never set, cost nothing.
    clsGeneral empty;
    ASSERT_EQ(Cost(empty, 99, 2), 0);
    EXPECT_EQ(empty.NetTotal(), 0);
    EXPECT_EQ(empty.Profits() + empty.Mcd(), "0.000.00");
    clsGeneral unset;
    ASSERT_EQ(Cost(unset, 10, 0), 0);
    EXPECT_EQ(unset.GrossTotal(), 0);
}

TEST_F(CompositeCost, SupplyQuantityAndMissingResources) {
    // An empty, zero or negative supply quantity counts as 1; a component the resources lack costs nothing;
    // Profits -100 adds nothing to the gross.
    AddResource(con, 3, 7, QVariant());
    AddResource(con, 4, 7, 0);
    AddResource(con, 5, 7, -2, -100);
    for (qint32 r : {3, 4, 5, 404})
        AddBuild(con, 20, r, 1);
    clsGeneral calc;
    ASSERT_EQ(Cost(calc, 20, 1), 0);
    EXPECT_DOUBLE_EQ(calc.NetTotal(), 21);
    EXPECT_DOUBLE_EQ(calc.GrossTotal(), 14);
    EXPECT_TRUE(std::isfinite(calc.NetTotal()));
}

TEST_F(CompositeCost, FailuresStopTheCosting) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        qint32 id;
        int number;
        QString text;
    } cases[] = {
        {"self", [&] { AddBuild(con, 30, 30, 1, true); }, 30, 28, "composite 30 is built from itself"},
        {"deep cycle",
         [&] {
             AddBuild(con, 31, 32, 1, true);
             AddBuild(con, 32, 33, 1, true);
             AddBuild(con, 33, 31, 2, true);
         },
         31, 28, "composite 31 is built from itself"},
        {"empty cost",
         [&] {
             AddResource(con, 6, QVariant(), 1);
             AddBuild(con, 34, 6, 1);
         },
         34, 94, "resource 6 has no supply cost"},
        {"empty squant", [&] { AddBuild(con, 35, 1, QVariant()); }, 35, 94,
         "A build-up line of composite 35 has no component or no quantity"},
        {"overflow",
         [&] {
             AddResource(con, 7, 1e300, 1);
             AddBuild(con, 36, 7, 1e300);
         },
         36, 6, "Overflow"},
        // 10^18 pounds: a number, but more money than pence count.
        {"past the money limit",
         [&] {
             AddResource(con, 8, 1e15, 1);
             AddBuild(con, 37, 8, 1e3);
         },
         37, 6,
         "The cost of composite 37 comes to more money than a bill can hold (more than "
         "92,233,720,368,547,758.07)"},
    };
    for (Case& c : cases) {
        c.arrange();
        clsGeneral calc;
        CalcError err;
        EXPECT_EQ(Cost(calc, c.id, 1, &err), c.number) << c.name;
        EXPECT_EQ(err.description, c.text) << c.name;
        EXPECT_TRUE(std::isfinite(calc.NetTotal()) && std::isfinite(calc.GrossTotal())) << c.name;
    }

    // The same sub-composite on two lines is no cycle.
    AddBuild(con, 40, 11, 1, true);
    AddBuild(con, 40, 11, 1, true);
    clsGeneral twice;
    ASSERT_EQ(Cost(twice, 40, 1), 0);
    EXPECT_DOUBLE_EQ(twice.NetTotal(), 12);

    // A file without a build-up table fails with the reading's error.
    ratesfx::Exec(con, "DROP TABLE tblCompBuild");
    clsGeneral none;
    EXPECT_NE(Cost(none, 10, 1), 0);
}

// A composite met again below the root (41 -> 42 -> 43 -> 42) is refused at the level it comes back to, after
// one round of it: the walk never goes round for ever.
TEST_F(CompositeCost, ACycleBelowTheRootIsRefusedWhereItClosesAfterOneRound) {
    AddBuild(con, 41, 42, 1, true);
    AddBuild(con, 42, 43, 1, true);
    AddBuild(con, 43, 1, 1);
    AddBuild(con, 43, 42, 1, true);
    CompositeTree tree;
    ASSERT_EQ(tree.Read(con), 0);
    int visits = 0;
    CalcError err;
    const int rc = tree.Walk(
        41, 1, [&](qint32, double, qint32) { return ++visits > 100 ? 99 : 0; }, &err);
    EXPECT_EQ(rc, 28);
    EXPECT_EQ(err.description, "composite 42 is built from itself");
    EXPECT_EQ(visits, 1);
}

TEST_F(CompositeCost, GetCompositeTotalsTakesTheRateLinePercentages) {
    double net = -1, gross = -1;
    // No composite rate line in the document: no percentages, no failure.
    ASSERT_EQ(GetCompositeTotals(10, 2, net, gross, con), 0);
    EXPECT_DOUBLE_EQ(net, 34);
    EXPECT_DOUBLE_EQ(gross, 36.5);

    // A composite line with an empty percentage costs the same.
    AddLine(con, 1, {{"ResID", 10}, {"Composite", true}, {"Waste", QVariant()}, {"Adjust", 5}});
    ASSERT_EQ(GetCompositeTotals(10, 1, net, gross, con), 0);
    EXPECT_DOUBLE_EQ(net, 17);

    // A cycle leaves the caller's values as they were.
    AddBuild(con, 11, 10, 1, true);
    net = gross = -1;
    CalcError err;
    EXPECT_EQ(GetCompositeTotals(10, 1, net, gross, con, &err), 28);
    EXPECT_EQ(err.description, "composite 10 is built from itself");
    EXPECT_EQ(net, -1);
    EXPECT_EQ(gross, -1);

    ratesfx::Exec(con, "DROP TABLE tblResources");
    EXPECT_NE(GetCompositeTotals(10, 1, net, gross, con), 0);
    EXPECT_EQ(net, -1);
}

} // namespace
