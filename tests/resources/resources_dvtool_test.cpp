// The test driver's resource commands on files made here.

#include "DvtoolRunner.h"
#include "ResourcesFixture.h"

namespace {

using namespace resfx;

using Result = testsupport::DvtoolResult;
using testsupport::RunDvtool;

TEST(ResourcesDvtool, ReslibMakeAddsOnlyWhatIsMissing) {
    testsupport::TempDir dir;
    const QString path = dir.file("new.dvr");
    const Result made = RunDvtool({"reslib-make", path}, dir.path());
    EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
    // The command prints one line for each table it creates, so the output doubles as the list of
    // what was missing.
    EXPECT_EQ(made.out, "tblResources\ntblComposites\ntblCompBuild\n");
    {
        jet::ConnectionPtr con = Open(path);
        // This row is a marker: if the second run made tblResources afresh, the row would be gone
        // and the last check would fail.
        Exec(con, "INSERT INTO tblResources (Description) VALUES ('kept')");
        Exec(con, "DROP TABLE tblCompBuild");
    }
    const Result again = RunDvtool({"reslib-make", path}, dir.path());
    EXPECT_EQ(again.out, "tblCompBuild\n");
    EXPECT_EQ(Rows(Open(path), "SELECT Description FROM tblResources"), QStringList({"kept"}));
}

TEST(ResourcesDvtool, TempratesCountsRowsAndStopsOnACycle) {
    testsupport::TempDir dir;
    const QString path = dir.file("job.dvp");
    {
        jet::ConnectionPtr con = NewProject(path);
        Resource(con, 1, "Cement", 12, 4);
        // Two build lines name the same resource on purpose; they must stay two rows and not be
        // merged into one of quantity 5.
        Build(con, 10, 1, 2);
        Build(con, 10, 1, 3);
        RateLine(con, 1, 10, 1, true);
        RateLine(con, 1, 1, 1, false);
    }
    const Result good = RunDvtool({"temprates", path}, dir.path());
    EXPECT_EQ(good.exitCode, 0) << good.err.toStdString();
    // Composite 10 gives a row for each of its two Cement lines and the plain Cement line gives
    // one more: 2 + 1 = 3.
    EXPECT_EQ(good.out, "3\n");
    {
        jet::ConnectionPtr con = Open(path);
        Build(con, 11, 12, 1, true); // A → B → A
        Build(con, 12, 11, 1, true);
        RateLine(con, 2, 11, 1, true);
    }
    // The cycle is reported, not followed (a run that followed it would never end).
    const Result loop = RunDvtool({"temprates", path}, dir.path());
    EXPECT_EQ(loop.exitCode, 1);
    EXPECT_EQ(loop.err, "28 composite 11 is built from itself\n");
    // The failed run leaves the table with the same three rows the good run counted.
    EXPECT_EQ(Rows(Open(path), "SELECT COUNT(*) FROM tblRatesTemp"), QStringList({"3"}));
}

TEST(ResourcesDvtool, ComptotalsTakesNoOverridesIntoTheTotals) {
    testsupport::TempDir dir;
    const QString path = dir.file("k.dvp");
    {
        jet::ConnectionPtr con = NewProject(path);
        Resource(con, 1, "Cement", 12, 4, 10);
        Exec(con, "UPDATE tblResources SET Adjust = 0, Discount = 0"); // its own percentages would count
        Build(con, 7, 1, 3);
        Composite(con, 8); // no lines
    }
    // Cement costs 12 / 4 = 3 a unit; 3 units in each of 2 composites make 18, and 10 % waste on
    // top makes 19.8.
    EXPECT_EQ(RunDvtool({"comptotals", path, "7", "2"}, dir.path()).out, "18 19.8\n");
    {
        jet::ConnectionPtr con = Open(path);
        // A rate line for the same composite and quantity, with its own waste and discount: either
        // one, if taken in, would move the totals off 18 and 19.8.
        Exec(con, "INSERT INTO tblRates (BillID, ResID, ReqQuantity, Waste, Discount, Composite) VALUES "
                  "(1, 7, 2, 5, 10, True)");
    }
    EXPECT_EQ(RunDvtool({"comptotals", path, "7", "2"}, dir.path()).out, "18 19.8\n");
    EXPECT_EQ(RunDvtool({"comptotals", path, "8", "2"}, dir.path()).out, "0 0\n");
    // 9 for one composite times 1e-7 is 0.0000009: tiny totals are neither rounded to zero nor
    // printed with an exponent.
    EXPECT_EQ(RunDvtool({"comptotals", path, "7", "1e-7"}, dir.path()).out, "0.0000009 0.00000099\n");
}

} // namespace
