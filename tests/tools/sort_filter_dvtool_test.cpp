// The test driver's sort, filter and filter-lists commands on a project file.
#include "DvtoolRunner.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Builds a small project through the test driver's own commands, then runs sort, filter and
// filter-lists on it and compares the printed statement and item codes. The commands share state
// through the project, where sort leaves its keys for a later filter to order by, and through the
// configuration database. Run serves commands that must succeed, Raw those whose refusal is
// examined.
class SortFilterDvtoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test has its own configuration database, so that tests side by side do not lock each other.
        config = testsupport::PrivateConfig(dir);
        ASSERT_FALSE(config.isEmpty());
        bill = dir.file("B.dvp");
        Run({"new-bill", bill, config});
        // Each string is pasted in as a finished list of SQL values. C.40 begins with C.4 without
        // lying under it, C.4.1 alone has Location L1, and C.4 has a Trade of two blanks where the
        // others have Null.
        for (const char* values :
             {"'C', 0, 'E2~Frame', 'L2~Level 2', Null", "'C.4', 1, 'E1~Walls', 'L2~Level 2', '  '",
              "'C.4.1', 3, 'E1~Walls', 'L1~Level 1', Null", "'C.40', 3, 'E1~Walls', 'L2~Level 2', Null",
              "'C.5', 4, 'E2~Frame', 'L2~Level 2', Null"})
            Run({"sql", bill,
                 QString("INSERT INTO tblMainData ([Primary Code], [Level], Element, Location, Trade) VALUES "
                         "(%1)")
                     .arg(values)});
    }
    // A command with the test's configuration database where it takes one.
    testsupport::DvtoolResult Raw(QStringList args) {
        // The prefix test takes in filter-lists as well as filter. value(0) gives an empty string
        // for an empty list, so no length check is needed.
        if (args.value(0) == "sort" || args.value(0).startsWith("filter")) args << "--config" << config;
        return testsupport::RunDvtool(args, dir.path());
    }
    QString Run(const QStringList& args) {
        const testsupport::DvtoolResult r = Raw(args);
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        return r.out;
    }

    testsupport::TempDir dir;
    QString config, bill;
};

TEST_F(SortFilterDvtoolTest, SortStoresTheKeysAndARefusedKeyStoresNothing) {
    // L1 comes before L2, so C.4.1 leads. The other four tie on Location and ItemID keeps them in
    // the order they were inserted.
    EXPECT_EQ(Run({"sort", bill, "Location", "None", "None"}),
              "SELECT * from tblMainData ORDER BY [Location],[ItemID]\nC.4.1\nC\nC.4\nC.40\nC.5\n");
    EXPECT_EQ(Run({"sort", bill, "cancel"}),
              "SELECT * from tblMainData ORDER BY [Location],[ItemID]\nC.4.1\nC\nC.4\nC.40\nC.5\n")
        << "the project keeps its keys";
    const testsupport::DvtoolResult refused = Raw({"sort", bill, "x]", "None", "None"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("x] is not a column the bill can be sorted by"))
        << refused.err.toStdString();
    // Read back from the project itself: the refused x] has not replaced the key of the first
    // sort.
    EXPECT_EQ(Run({"sql", bill, "SELECT [Value] FROM tblOptions WHERE Name = 'sort1'"}), "Value\nLocation\n");
}

TEST_F(SortFilterDvtoolTest, TheFilterKeepsTheChosenItemsInTheStoredOrder) {
    Run({"sort", bill, "Element", "None", "None"});
    // A level is an upper bound: 3 keeps levels 0, 1 and 3 and drops C.5 at 4, while the location
    // drops C.4.1. E1 before E2 then puts C last.
    EXPECT_EQ(Run({"filter", bill, "location=L2~Level 2", "level=3"}),
              "SELECT * FROM tblMainData  WHERE location = 'L2~Level 2' AND level <= 3 ORDER BY [Element]\n"
              "C.4\nC.40\nC\n");
    EXPECT_EQ(
        Run({"filter", bill, "code=C.4"}),
        "SELECT * FROM tblMainData WHERE [Primary Code] LIKE 'C.4%' ORDER BY [Element]\nC.4\nC.4.1\nC.40\n");
    const testsupport::DvtoolResult refused = Raw({"filter", bill, "level=x"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("The level must be a whole number")) << refused.err.toStdString();
}

TEST_F(SortFilterDvtoolTest, TheListsOfferWhatTheBillHolds) {
    const QStringList lines = Run({"filter-lists", bill}).split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains("Primary Code\tC"));
    EXPECT_FALSE(lines.contains("Primary Code\tC.4")) << "level-0 codes only";
    EXPECT_TRUE(lines.contains("Element\tE1~Walls"));
    EXPECT_FALSE(lines.contains("Trade\t  ")) << "a trade made of blanks is not offered";
    QStringList levels;
    for (const QString& line : lines)
        if (line.startsWith("Level\t")) levels << line.mid(6);
    // Sorted here so that the order in which the levels are printed does not matter.
    levels.sort();
    EXPECT_EQ(levels, QStringList({"*", "0", "1", "3", "4"}));
    EXPECT_EQ(lines.first(), "Primary Code\t*");
}

} // namespace
