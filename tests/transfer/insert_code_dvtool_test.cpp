// The test driver's insert-code command: "Insert Code" pressed on files, the dialogs answered from its
// options.
#include "DvtoolRunner.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The tests work through the command alone, so whatever one call leaves for the next is in the
// bill and library files. What they check is the text it prints and what SQL then finds in the
// bill.
class InsertCodeDvtoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        config = testsupport::PrivateConfig(dir);
        ASSERT_FALSE(config.isEmpty());
        // Square metres to two places, so that the typed 2.5 is kept.
        Run({"sql", config, "UPDATE tblUnits SET DP = 2 WHERE Units = 'm2'"});
        bill = dir.file("B.dvp");
        library = dir.file("L.dvl");
        Run({"new-bill", bill, config});
        Run({"new-library", library});
        for (const char* values :
             {"'K', 0, 'Concrete work', Null", "'K20', 1, 'In situ', Null", "'K20.010', 2, 'Slabs', Null",
              "'K20.010.020', 3, 'Thickness', Null", "'K20.010.020.10', 4, 'Reinforced', 'm2'",
              "'K20.010.020.20', 4, 'Concrete * thick', 'm2'"})
            Run({"sql", library,
                 QString("INSERT INTO tblMainData ([Primary Code], [Level], Description, Units) VALUES (%1)")
                     .arg(values)});
    }
    // Returns the printed output. EXPECT is used because ASSERT cannot stand in a function that
    // returns a value, so a failed command is reported with its error text and the test goes on. A
    // refused quantity must also exit with 0, as those tests come through here.
    QString Run(const QStringList& args) {
        const testsupport::DvtoolResult r = testsupport::RunDvtool(args, dir.path());
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        return r.out;
    }
    // The options in rest stand for the answers to the dialogs; a dialog without one is cancelled,
    // as at a missing part.
    QString Insert(const QString& code, const QString& quantity, const QStringList& rest = {}) {
        return Run(QStringList{"insert-code", bill, library, code, quantity, "--config", config} + rest);
    }
    // The output starts with a line of column names, then one line a row with tabs between the
    // values, so a count of 2 reads "COUNT(*)\n2\n".
    QString Sql(const QString& sql) { return Run({"sql", bill, sql}); }

    testsupport::TempDir dir;
    QString config, bill, library;
};

// The code is typed with a small k the first time and still finds K20.010.020.10. The second
// insert adds no row to the bill, only a second dimension row, so the one item goes from 2.50 to
// 5.00.
TEST_F(InsertCodeDvtoolTest, TheChainComesOnceAndTheItemGathersItsQuantities) {
    const QString chain =
        "K\t0\tConcrete work\nK20\t1\tIn situ\nK20.010\t2\tSlabs\nK20.010.020\t3\tThickness\n"
        "K20.010.020.10\t4\tReinforced\n";
    EXPECT_EQ(Insert("k20.010.020.10", "2.5"), chain + "current K20.010.020.10\n");
    EXPECT_EQ(Sql("SELECT Quantity, [Actual Quantity] FROM tblMainData WHERE Level = 4"),
              "Quantity\tActual Quantity\n2.50\t2.50\n");
    EXPECT_EQ(Sql("SELECT A, B, C, TimesIn, TimesInVal, OrderNo FROM tblCalculations"),
              "A\tB\tC\tTimesIn\tTimesInVal\tOrderNo\n1\t1\t1\t2.5\t2.5\t1\n");

    EXPECT_EQ(Insert("K20.010.020.10", "2.5"), chain + "current K20.010.020.10\n");
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM tblCalculations"), "COUNT(*)\n2\n");
    EXPECT_EQ(Sql("SELECT Quantity, [Actual Quantity] FROM tblMainData WHERE Level = 4"),
              "Quantity\tActual Quantity\n5.00\t5.00\n");
}

// Two kinds of refusal: text that is no number, and numbers too large to hold as money. The code
// after "current" is empty because the bill has no rows.
TEST_F(InsertCodeDvtoolTest, AQuantityThatIsNoNumberAddsNothing) {
    for (const QString quantity : {"abc", ""})
        EXPECT_EQ(Insert("K20.010.020.10", quantity),
                  "message Invalid value entered in the quantity of the code insert of K20.010.020.10: \"" +
                      quantity +
                      "\" is not a number. Nothing was inserted; the bill is as it was.\ncurrent \n");
    // A quantity whose money no bill can hold, even at a rate of 1.
    for (const QString quantity : {"1e308", "99999999999999999999"})
        EXPECT_EQ(Insert("K20.010.020.10", quantity),
                  "message The quantity typed in the code insert of K20.010.020.10, " + quantity +
                      ", was not kept: the item would come to more money than a bill can hold (more than "
                      "92,233,720,368,547,758.07). Nothing was inserted; the bill is as it was.\ncurrent \n");
    // After four refused inserts not even the headings of the chain are there.
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM tblMainData"), "COUNT(*)\n0\n");
}

// The "replace" line shows the description as the dialog offered it, with the star; the row in the
// bill has 150 in its place.
TEST_F(InsertCodeDvtoolTest, TheStarIsReplacedByTheTextGiven) {
    EXPECT_EQ(Insert("K20.010.020.20", "1", {"--replace", "150"}),
              "replace Concrete * thick\nK\t0\tConcrete work\nK20\t1\tIn situ\nK20.010\t2\tSlabs\n"
              "K20.010.020\t3\tThickness\nK20.010.020.20\t4\tConcrete 150 thick\ncurrent K20.010.020.20\n");
}

// Without a rogue answer the walk stops at K20.050, but K and K20, written before it, stay, and
// K20 is the current row. They have no group, so the second insert, made with a group, brings its
// own K and K20 and the listing shows each twice.
TEST_F(InsertCodeDvtoolTest, CancelAtAMissingPartEndsTheWalk) {
    EXPECT_EQ(Insert("K20.050.020.10", "3"),
              "rogue K20.050\nK\t0\tConcrete work\nK20\t1\tIn situ\ncurrent K20\n");
    // The walk never reached an item that could take the 3, so no dimension row was written.
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM tblCalculations"), "COUNT(*)\n0\n");
    // A rogue item at level 4 is offered units, takes them and the quantity.
    EXPECT_EQ(Insert("K20.010.020.90", "3", {"--rogue", "Own item|m2", "--class", "Group=G1~Ground"}),
              "rogue K20.010.020.90 units\nK\t0\tConcrete work\nK\t0\tConcrete work\nK20\t1\tIn "
              "situ\nK20\t1\tIn situ\n"
              "K20.010\t2\tSlabs\nK20.010.020\t3\tThickness\nK20.010.020.90\t4\tOwn item\ncurrent "
              "K20.010.020.90\n");
    EXPECT_EQ(Sql("SELECT Units, Quantity, [Group] FROM tblMainData WHERE Level = 4"),
              "Units\tQuantity\tGroup\nm2\t3.00\tG1~Ground\n");
}

} // namespace
