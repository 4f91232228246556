// "Add Item to Library" and the CESMM rogue conversion through the test driver, on bills and libraries made
// here.
#include "DvtoolRunner.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Each test gets its own folder with a fresh bill, library and configuration, and sees results
// only through the driver's output and SQL queries. The rows must be added before AddToLib is
// called, since the code chosen depends on what the library already holds.
class AddToLibDvtoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        config = testsupport::PrivateConfig(dir);
        // The configuration path is an argument of the commands that follow. A fatal failure in
        // SetUp also keeps the test body from running.
        ASSERT_FALSE(config.isEmpty());
        bill = dir.file("B.dvp");
        library = dir.file("L.dvl");
        Run({"new-bill", bill, config});
        Run({"new-library", library});
    }
    QString Run(const QStringList& args) {
        const testsupport::DvtoolResult r = testsupport::RunDvtool(args, dir.path());
        // Exit code 0 is expected from each command, including those that end in a refusal or an
        // unanswered question, so tests tell outcomes apart by the text. A failure is recorded,
        // but the output is still returned and the test goes on.
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        return r.out;
    }
    // Rows "CODE, LEVEL, 'DESCRIPTION', UNITS" into the file's tblMainData.
    void Add(const QString& file, const QStringList& rows) {
        // The text goes into the statement as it stands, so a row brings its own quotes, doubles
        // an apostrophe ('Contractor''s store') and writes Null bare.
        for (const QString& values : rows)
            Run({"sql", file,
                 "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units) VALUES (" + values +
                     ")"});
    }
    // An empty `lower` means the fixture's own library; another path puts a different file in the
    // lower grid.
    QString AddToLib(const QString& code, const QStringList& options = {}, const QString& lower = QString()) {
        return Run(
            QStringList{"add-to-lib", bill, lower.isEmpty() ? library : lower, code, "--config", config} +
            options);
    }
    QString LibraryRows() {
        return Run({"sql", library,
                    "SELECT [Primary Code], [Level], Description, Units FROM tblMainData ORDER BY ItemID"});
    }

    testsupport::TempDir dir;
    QString config, bill, library;
};

// M20 is absent from the library, so the heading is added under its own code. The item does not
// keep 030: nothing stands below M20 yet, so it takes M20.000. The double space after "Steel" is
// where its empty units would stand.
TEST_F(AddToLibDvtoolTest, MissingHeadingKeepsItsCodeAndTheItemTakesTheFirstFreeCode) {
    Add(bill, {"'M', 0, 'Metalwork', Null", "'M20', 1, 'Steel', Null", "'M20.030', 2, 'Beams', 'm3'"});
    Add(library, {"'M', 0, 'Metalwork', Null"});
    EXPECT_EQ(AddToLib("M20.030"),
              "warning M20 Steel  added to library\nwarning M20.000 Beams m3 added to library\n");
    EXPECT_EQ(LibraryRows(), "Primary Code\tLevel\tDescription\tUnits\n"
                             "M\t0\tMetalwork\t\n"
                             "M20\t1\tSteel\t\n"
                             "M20.000\t2\tBeams\tm3\n");
}

// The heading M20.030 is absent here and does not keep its code. M20.000 is taken by Sundries, so
// Beams goes to M20.005 and the item below it starts at M20.005.000.
TEST_F(AddToLibDvtoolTest, WithKeepParentClearHeadingsAreSearchedToo) {
    Add(bill, {"'M', 0, 'Metalwork', Null", "'M20', 1, 'Steel', Null", "'M20.030', 2, 'Beams', Null",
               "'M20.030.040', 3, 'Universal beam', 't'"});
    Add(library, {"'M', 0, 'Metalwork', Null", "'M20', 1, 'Steel', Null", "'M20.000', 2, 'Sundries', Null"});
    EXPECT_EQ(
        AddToLib("M20.030.040", {"--clear-keep-parent"}),
        "warning M20.005 Beams  added to library\nwarning M20.005.000 Universal beam t added to library\n");
}

TEST_F(AddToLibDvtoolTest, AnItemCodeTheLibraryHoldsOffScreenAsksForANewCode) {
    Add(bill, {"'M', 0, 'Metalwork', Null", "'M20', 1, 'Steel', 'kg'"});
    Add(library, {"'M', 0, 'Metalwork', Null", "'M20', 1, 'Old steel', Null"});
    const QString question =
        "asked This item code already exists. Do you still want to add this item with a new code? -> ";
    // Without --answer this question is answered No and nothing is added. With yes, M20 being
    // taken, the item goes in as M22.
    EXPECT_EQ(AddToLib("M20"), question + "No\n");
    EXPECT_EQ(AddToLib("M20", {"--answer", "yes"}),
              question + "Yes\nwarning M22 Steel kg added to library\n");
}

TEST_F(AddToLibDvtoolTest, AShownItemIsOverwrittenOnYesOnly) {
    // Description and units both differ between the two files, so the final rows show which of
    // them an overwrite changes.
    Add(bill, {"'M', 0, 'Contractor''s store', 'nr'"});
    Add(library, {"'M', 0, 'Metalwork', 'kg'"});
    const QString question = "asked This item already exists in the library - do you want to overwrite? -> ";
    EXPECT_EQ(AddToLib("M"), question + "Cancel\n");
    EXPECT_EQ(AddToLib("M", {"--answer", "no"}), question + "No\n");
    // Read after both Cancel and No, so one comparison shows that neither touched the row.
    EXPECT_EQ(LibraryRows(), "Primary Code\tLevel\tDescription\tUnits\nM\t0\tMetalwork\tkg\n");
    EXPECT_EQ(AddToLib("M", {"--answer", "yes"}), question + "Yes\n");
    // Only the description, and it keeps its quote.
    EXPECT_EQ(LibraryRows(), "Primary Code\tLevel\tDescription\tUnits\nM\t0\tContractor's store\tkg\n");
}

TEST_F(AddToLibDvtoolTest, QuotesAreKeptAndAProjectInTheLowerGridIsRefused) {
    Add(bill, {"'Q', 0, 'Contractor''s store', Null"});
    EXPECT_EQ(AddToLib("Q"), "warning Q Contractor's store  added to library\n");
    EXPECT_EQ(LibraryRows(), "Primary Code\tLevel\tDescription\tUnits\nQ\t0\tContractor's store\t\n");

    const QString other = dir.file("other.dvp");
    Run({"new-bill", other, config});
    Add(bill, {"'R', 0, 'Roofs', Null"});
    EXPECT_EQ(AddToLib("R", {}, other),
              "message Add Item to Library needs a description library in the lower grid "
              "(View / Lower Grid / Library)\n");
    // The refusal still ends with exit code 0, so the row count is what proves that nothing was
    // written to the other project.
    EXPECT_EQ(Run({"sql", other, "SELECT COUNT(*) AS n FROM tblMainData"}), "n\n0\n");
}

TEST_F(AddToLibDvtoolTest, AUseCodeCarriesToTheNextLevelAndGapsAreSkipped) {
    Add(bill, {"'A', 0, 'Walls', Null", "'A10', 1, 'Brick', 'm2'", "'C', 0, 'Floors', Null",
               "'C10.010', 2, 'Screed', 'm2'"});
    Add(library, {"'A', 0, 'Walls', Null"});
    // The Use value B on heading A replaces the letter in codes composed below it, which is why
    // A10 arrives as B10. The heading itself is already there and is not added again.
    Run({"sql", library, "UPDATE tblMainData SET [Use] = 'B' WHERE [Primary Code] = 'A'"});
    EXPECT_EQ(AddToLib("A10"), "warning B10 Brick m2 added to library\n");
    // C10.010 has no level-1 heading in the bill: level 1 is skipped and the item is composed from C.
    EXPECT_EQ(AddToLib("C10.010"),
              "warning C Floors  added to library\nwarning C.000 Screed m2 added to library\n");
}

// The digit becomes a whole three-digit group: 9 turns 040 into 090, and 0 turns the two-digit 04
// into 000. A code without dots has the digits after its letter replaced, so E423 gives E9, and
// the second column pads it to E900. The second call uses the code printed by the first, so the
// order matters; repeating the same digit changes nothing.
TEST_F(AddToLibDvtoolTest, RogueConversionReplacesTheLastGroup) {
    Add(bill, {"'J2.010.040', 3, 'Pipe', 'm'", "'J2.010.04', 3, 'Bend', 'nr'", "'E423', 1, 'Drain', 'm'"});
    EXPECT_EQ(Run({"rogue-convert", bill, "J2.010.040", "9"}), "J2.010.090\tJ219\n");
    EXPECT_EQ(Run({"rogue-convert", bill, "J2.010.090", "9"}), "J2.010.090\tJ219\n");
    EXPECT_EQ(Run({"rogue-convert", bill, "J2.010.04", "0"}), "J2.010.000\tJ210\n");
    EXPECT_EQ(Run({"rogue-convert", bill, "E423", "9"}), "E9\tE900\n");
}

} // namespace
