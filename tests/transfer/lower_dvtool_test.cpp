// The test driver's lower and lower-sql commands: what they print and what they leave in the files.
#include "DvtoolRunner.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// State passes from one run of the tool to the next through the files alone, so a test that calls
// it twice also checks what the first run saved. The printed text is compared exactly, tabs and
// line ends included.
class LowerDvtoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test has its own configuration database, so that tests side by side do not lock each other.
        config = testsupport::PrivateConfig(dir);
        // A fatal failure in SetUp skips the test body, so no command runs without its
        // configuration database.
        ASSERT_FALSE(config.isEmpty());
        bill = dir.file("B.dvp");
        library = dir.file("L.dvl");
        Run({"new-bill", bill, config});
        Run({"new-library", library});
        // D20 has no children of its own but names G20 in [Use], so going down from it lists
        // G20.010. Each string is a ready piece of SQL with its own quotes, put in place of %1.
        for (const char* values :
             {"'D', 0, 'Masonry', Null, Null", "'D20', 1, 'Brick walls', Null, 'G20'",
              "'G20', 1, 'Walls', Null, Null", "'G20.010', 2, 'Half brick wall', 'm2', Null"})
            Run({"sql", library,
                 QString(
                     "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, [Use]) VALUES "
                     "(%1)")
                     .arg(values)});
    }
    // Each command is expected to exit with 0, including one that prints a message about a missing
    // library. A failure is recorded with the tool's error text and the test goes on.
    QString Run(const QStringList& args) {
        const testsupport::DvtoolResult r = testsupport::RunDvtool(args, dir.path());
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        return r.out;
    }
    // The bill and the library come first, then the options and steps of the test in the order
    // given.
    QString Lower(const QStringList& rest) {
        return Run(QStringList{"lower", bill, library, "--config", config} + rest);
    }

    testsupport::TempDir dir;
    QString config, bill, library;
};

TEST_F(LowerDvtoolTest, WalkThroughUseShowsTheLevelAndAddsUnderTheHeadingsCode) {
    // The list shows the library's own code G20.010, but the row added takes the code of the
    // heading it was reached from and becomes D20.010.
    EXPECT_EQ(Lower({"down:D", "down:D20", "show", "add:G20.010"}),
              "level 2: G20.010\nD20.010\t2\tHalf brick wall\ncurrent D20.010\n");
    // The bill still holds the item of the run before, so the equal item is found and the same
    // single row is printed. With "0" a second row is added.
    EXPECT_EQ(Lower({"--dedup", "1", "down:D", "down:D20", "add:G20.010"}),
              "D20.010\t2\tHalf brick wall\ncurrent D20.010\n");
    EXPECT_EQ(Lower({"--dedup", "0", "down:D", "down:D20", "add:G20.010"}),
              "D20.010\t2\tHalf brick wall\nD20.010\t2\tHalf brick wall\ncurrent D20.010\n");
    // With an Element chosen the equal item must have it too.
    Lower({"--class", "Element=E1~Walls", "down:D", "down:D20", "add:G20.010"});
    // The run before added a third row, as neither of the two there had the Element; this one
    // finds that row and adds nothing. Hence two empty values and one E1~Walls.
    Lower({"--class", "Element=E1~Walls", "down:D", "down:D20", "add:G20.010"});
    EXPECT_EQ(Run({"sql", bill, "SELECT Element FROM tblMainData ORDER BY ItemID"}),
              "Element\n\n\nE1~Walls\n");
}

// No row is current in the empty bill, so nothing follows "current". The file check matters
// because opening a database can create it.
TEST_F(LowerDvtoolTest, MissingLibraryIsSaidAndNotMade) {
    const QString missing = dir.file("none.dvl");
    EXPECT_EQ(Run({"lower", bill, missing, "--config", config}),
              "message Error finding the database\ncurrent \n");
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(LowerDvtoolTest, SortKeysOfTheOtherProjectAreOnlyItsColumns) {
    const QString other = dir.file("P.dvp");
    Run({"new-bill", other, config});
    // The second key is not a column of the project and "None" stands for no key, so Location
    // alone is left, followed by ItemID.
    for (const char* pair :
         {"'sort1', 'Location'", "'sort2', 'x]; DROP TABLE tblMainData; --'", "'sort3', 'None'"})
        Run({"sql", other, QString("INSERT INTO tblOptions (Name, [Value]) VALUES (%1)").arg(pair)});
    Run({"sql", other,
         "INSERT INTO tblMainData ([Primary Code], [Level], Description) VALUES ('Q1', 5, 'x')"});
    EXPECT_EQ(Run({"lower-sql", other}), "SELECT * from tblMainData ORDER BY [Location],[ItemID]\n");
    EXPECT_EQ(Run({"lower", bill, other, "--config", config, "show", "add:Q1"}),
              "rows: Q1\nQ1\t5\tx\ncurrent Q1\n");
    // The first line is the column's name, the second the count: the table is still there with its
    // one row.
    EXPECT_EQ(Run({"sql", other, "SELECT COUNT(*) FROM tblMainData"}), "COUNT(*)\n1\n");
}

TEST_F(LowerDvtoolTest, DoubleClicksJoinOnceAndDownOneLevelNeverCopies) {
    // Two steps down leave the bill empty, hence no row and no current code.
    EXPECT_EQ(Lower({"down:D", "down:D20", "show"}), "level 2: G20.010\ncurrent \n");
    // After join the next double click adds the description of D20 to the current row instead of
    // adding a row. The one after that adds an item again, so join holds for a single double
    // click.
    EXPECT_EQ(Lower({"dbl:D", "join", "dbl:D20", "dbl:G20.010"}),
              "D\t0\tMasonry; Brick walls\nD20.010\t2\tHalf brick wall\ncurrent D20.010\n");
    // Here the current row of the bill is chosen first, so the joined text goes to D20.010 and not
    // to D.
    EXPECT_EQ(Lower({"bill:D20.010", "join", "dbl:D"}),
              "D\t0\tMasonry; Brick walls\nD20.010\t2\tHalf brick wall; Masonry\ncurrent D20.010\n");
}

TEST_F(LowerDvtoolTest, ProjectRowsCopiedByDoubleClickAndDropWithTheirTotals) {
    const QString other = dir.file("O.dvp");
    Run({"new-bill", other, config});
    Run({"sql", other,
         "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Quantity, NetRateVal) VALUES "
         "('C', 0, 'Cc', Null, Null, Null), ('C10', 1, 'C ten', Null, Null, Null), "
         "('C10.010', 2, 'Item', 'm', '4', 2.5)"});
    // Lower() is tied to the library of the fixture, so the runs against another project build
    // their own arguments.
    const QStringList lower{"lower", bill, other, "--config", config};
    // With --item-only the headings C and C10 are not copied. The total is 4 × 2.5 = 10.00, and
    // headings have none.
    EXPECT_EQ(Run(lower + QStringList{"--item-only", "dbl:C10.010", "totals"}),
              "C\t\nC10\t\nC10.010\t10.00\nC10.010\t2\tItem\ncurrent C10.010\n");
    Run({"sql", bill, "DELETE FROM tblMainData"});
    EXPECT_EQ(Run(lower + QStringList{"dbl:C10.010"}),
              "C\t0\tCc\nC10\t1\tC ten\nC10.010\t2\tItem\ncurrent C10.010\n");
    // With C left in the bill, the drop adds the missing C10 and the item but no second C. The
    // current row afterwards is C, where the double click ended on the item.
    Run({"sql", bill, "DELETE FROM tblMainData WHERE [Primary Code] <> 'C'"});
    EXPECT_EQ(Run(lower + QStringList{"drop:C10.010"}),
              "C\t0\tCc\nC10\t1\tC ten\nC10.010\t2\tItem\ncurrent C\n");
}

TEST_F(LowerDvtoolTest, RatesOfAnEntryWithoutLinesGoIntoAllThreeRateFields) {
    const QString book = dir.file("book.dvr");
    Run({"reslib-make", book});
    // The rate is stored in the entry itself, as text; the price book made above gets no lines in
    // this test.
    Run({"sql", library, "UPDATE tblMainData SET Rate = '7.25' WHERE [Primary Code] = 'G20.010'"});
    Lower({"--rates", "--pricebook", book, "down:D", "down:D20", "dbl:G20.010"});
    // One row is expected, because the two steps down copy nothing.
    EXPECT_EQ(Run({"sql", bill, "SELECT [Net Rate], NetRateVal, [Gross Rate] FROM tblMainData"}),
              "Net Rate\tNetRateVal\tGross Rate\n7.25\t7.25\t7.25\n");
}

} // namespace
