// The test driver's simple-rate command on a project made here.

#include "DvtoolRunner.h"
#include "SimpleRateFixture.h"

namespace {

using namespace simplefx;
using testsupport::RunDvtool;

TEST_F(SimpleRateTest, DriverAddsPrintsAndCloses) {
    AddLine(kWide, "Labour", 7.25);
    AddLine(kWide, "Plant", 0.5);
    // RunDvtool is given the same project path, so the fixture's bill is closed first.
    bill.Close(); // the driver opens the file itself

    // The words after the item code are steps taken in order. The added line has no amount, so the
    // total stays 7.25 + 0.5 = 7.75, and closing stores it in both rate fields.
    const auto added = RunDvtool({"simple-rate", path, "A.1", "add", "close"}, dir.path());
    EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_EQ(added.out, "line\tLabour\t7.25\nline\tPlant\t0.5\nline\t<Description>\t\n"
                         "status\tItem Total = 7.75\nNet Rate\t7.75\nNetRateVal\t7.75\n");

    // A.2 has no lines, so its total is blank and closing leaves its 9.00 rate alone.
    const auto empty = RunDvtool({"simple-rate", path, "A.2", "close"}, dir.path());
    EXPECT_EQ(empty.out, "status\tItem Total = \nNet Rate\t9.00\nNetRateVal\t9\n");

    const auto missing = RunDvtool({"simple-rate", path, "Z.9"}, dir.path());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "no item Z.9\n");
    // An unknown step exits with 2, unlike the 1 of a missing item.
    EXPECT_EQ(RunDvtool({"simple-rate", path, "A.1", "twice"}, dir.path()).exitCode, 2);
}

} // namespace
