// The test driver's report-table and report-sections commands on a bill made and filled by the driver.

#include "DvtoolRunner.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using testsupport::DvtoolResult;
using testsupport::RunDvtool;

// Each test makes a fresh bill in its own temporary folder, fills it with sql commands, then
// compares what a report command prints. State passes between driver runs only through the bill
// and configuration files, so rows and options must be stored before the report command that reads
// them.
class WorkTableDvtool : public ::testing::Test {
protected:
    void SetUp() override {
        // A configuration folder whose name needs its quote doubled in a statement.
        ASSERT_TRUE(QDir(dir.path()).mkpath("O'Neil"));
        config = testsupport::PrivateConfig(dir, "O'Neil/config.dvc");
        ASSERT_FALSE(config.isEmpty());
        ASSERT_EQ(Run({"new-bill", bill, config}).exitCode, 0);
    }

    // A non-zero exit is recorded with the arguments and the error text but does not stop the
    // test, so the output comparisons after it still run.
    DvtoolResult Run(const QStringList& args) {
        DvtoolResult r = RunDvtool(args, dir.path());
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        return r;
    }
    void Sql(const QString& statement) { Run({"sql", bill, statement}); }
    // Items: code, level, description, quantity, unit, element; each quantity priced as typed.
    void Items(const QString& values) {
        Sql("INSERT INTO tblMainData ([Primary Code], [Level], Description, Quantity, Units, Element, UID) "
            "VALUES " +
            values);
        // Only Null values are filled, so a second call leaves earlier rows alone. A heading typed
        // with a Null quantity stays Null.
        Sql("UPDATE tblMainData SET [Actual Quantity] = Quantity WHERE [Actual Quantity] IS NULL");
    }
    QStringList Lines(const QStringList& args) { return Run(args).out.split('\n', Qt::SkipEmptyParts); }

    // Must be declared before bill, whose initialiser calls dir.file().
    testsupport::TempDir dir;
    QString bill = dir.file("job.dvp");
    QString config;
};

TEST_F(WorkTableDvtool, TheBillIsCopiedMergedAndChecked) {
    Items(
        "('01', 0, 'Groundworks', NULL, NULL, 'E1~Walls', 0), ('01.01', 4, 'Screed', '4', 'm2', 'E2~Roof', "
        "0), "
        "('01.02', 4, 'Screed', '6', 'm2', 'E2~Roof', 0), ('01.03', 4, 'Tiles', '5', 'm2', 'E1~Walls', 0), "
        "('01.04', 4, 'Tiles', '7', 'm2', 'E2~Roof', 0), ('01.05', 4, 'Concrete', 'x', 'm3', 'E2~Roof', 0), "
        "('01.06', 4, 'Provisional', 'x', 'sum', NULL, 0)");
    // The products agree with the typed quantities of the two Screed rows: 2 x 2 x 1 = 4 for
    // ItemID 2 and 3 x 2 x 1 = 6 for ItemID 3.
    Sql("INSERT INTO tblCalculations (ItemID, A, B, C, TimesInVal, TimesIn) VALUES (2, 2, 2, 1, 1, '1'), "
        "(3, 3, 2, 1, 1, '1')");

    // Screed becomes 4 + 6 = 10 in row 2 and Tiles 5 + 7 = 12 in row 4, so ItemIDs 3 and 5 are
    // gone. The quantity 'x' is listed for m3 but not for sum.
    EXPECT_EQ(
        Lines({"report-table", bill, config}),
        QStringList({"warning\tDifferent Codes Screed | 01.02 | 01.01",
                     "warning\tDifferent Codes Tiles | 01.04 | 01.03",
                     "warning\tItem has no quantity 01.05, Concrete", "rows 5", "1\t01\tGroundworks\t\t\t",
                     "2\t01.01\tScreed\t10\t10\tm2", "4\t01.03\tTiles\t12\t12\tm2",
                     "6\t01.05\tConcrete\tx\tx\tm3", "7\t01.06\tProvisional\tx\tx\tsum"}));

    // Cancelling the warnings still exits with 0, as Run expects; the word "aborted" in the output
    // is what tells it apart.
    const QStringList priced = Lines({"report-table", bill, config, "prices", "cancel"});
    // Every row with a unit but the first and the sum, merged ones included.
    EXPECT_EQ(priced.filter("Item has no rate").size(), 5);
    EXPECT_TRUE(priced.contains("warning\tItem has no rate 01.05, Concrete"));
    EXPECT_TRUE(priced.filter("01.06, Provisional").isEmpty());
    EXPECT_TRUE(priced.contains("aborted"));

    // Descending order meets 01.02 first, so it is the row kept and 01.01 merges into it. The
    // filter leaves out Tiles 01.03, so 01.04 keeps its own 7.
    EXPECT_EQ(
        Lines({"report-table", bill, config,
               "SELECT * FROM tblMainData WHERE Element = 'E2~Roof' ORDER BY [Primary Code] DESC,[ItemID]"}),
        QStringList({"warning\tDifferent Codes Screed | 01.01 | 01.02", "rows 3",
                     "6\t01.05\tConcrete\tx\tx\tm3", "5\t01.04\tTiles\t7\t7\tm2",
                     "3\t01.02\tScreed\t10\t10\tm2"}));
}

TEST_F(WorkTableDvtool, AnEmptyBillLeavesNoRows) {
    const DvtoolResult r = Run({"report-table", bill, config});
    // Compared whole, not through Lines, so that extra blank output would show. The message goes
    // to the error stream.
    EXPECT_EQ(r.out, "rows 0\n");
    EXPECT_TRUE(r.err.contains("No records in ds")) << r.err.toStdString();
}

TEST_F(WorkTableDvtool, RowsAreNamedBySections) {
    Items("('01', 0, 'Groundworks', NULL, NULL, NULL, 0), ('01.01', 4, 'Dig', '1', 'm3', NULL, 0), "
          "('02', 0, 'Drainage', NULL, NULL, NULL, 0), ('02.01', 4, 'Pipe', '1', 'm', NULL, 0)");
    Sql("UPDATE tblMainData SET Location = 'L2~First floor' WHERE [Primary Code] LIKE '02%'");
    Sql("UPDATE tblMainData SET Location = 'L1~Ground floor' WHERE [Primary Code] LIKE '01%'");

    // With no sort1 stored, the sections follow the Primary Code: each item takes the name of the
    // level 0 heading above it. The fields are name and reference of section 1, then of section 2.
    EXPECT_EQ(Lines({"report-sections", bill, config, "chkCollSumm1=1"}),
              QStringList({"Groundworks\t\t\t", "Groundworks\t\t\t", "Drainage\t\t\t", "Drainage\t\t\t",
                           "end\tPrimary Code\tNone"}));

    // The option is kept in the bill, so the next driver run finds it.
    Sql("INSERT INTO tblOptions (Name, [Value]) VALUES ('sort1', 'Location')");
    EXPECT_EQ(Lines({"report-sections", bill, config, "chkCollSumm1=1"}),
              QStringList({"Ground floor\tL1\t\t", "Ground floor\tL1\t\t", "First floor\tL2\t\t",
                           "First floor\tL2\t\t", "end\tLocation\tNone"}));
    // With the box off, both section levels carry the heading text after "Bill ", whatever sort1
    // says.
    EXPECT_EQ(Lines({"report-sections", bill, config, "chkCollSumm1=0", "txtReportHeading=Phase 2"}).first(),
              "Bill Phase 2\t\tBill Phase 2\t");
}

} // namespace
