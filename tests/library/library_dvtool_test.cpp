// The description library's logic through the test driver's lib command, on libraries made here.
#include "DvtoolRunner.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class LibraryDvtoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test has its own configuration database, so that tests side by side do not lock each other.
        config = testsupport::PrivateConfig(dir);
        ASSERT_FALSE(config.isEmpty());
        library = dir.file("L.dvl");
        Run({"new-library", library});
    }
    QString Run(const QStringList& args) {
        const testsupport::DvtoolResult r = testsupport::RunDvtool(args, dir.path());
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        return r.out;
    }
    // dvtool lib on the library: `answer` yes or no, then the steps.
    QString Lib(const QString& answer, const QStringList& steps) {
        return Run(QStringList{"lib", library, answer, "--config", config} + steps);
    }
    void Sql(const QString& file, const QString& statement) { Run({"sql", file, statement}); }
    void Add(const QString& values) {
        Sql(library, "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, Rate) VALUES (" +
                         values + ")");
    }
    // The store the driver reads the user's settings from.
    void SetLetterFirst() {
        QDir(dir.path()).mkpath("settings/Dunvary");
        QFile ini(dir.file("settings/Dunvary/Dunvary.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[coding]\nletterfirst=1\n");
    }

    testsupport::TempDir dir;
    QString config, library;
};

TEST_F(LibraryDvtoolTest, NewCodesFollowTheSchemeAndTheLevel) {
    EXPECT_EQ(Lib("no", {"new", "coding"}), "new 01\ncoding numeric\n");
    Sql(library, "DELETE FROM tblMainData");
    SetLetterFirst();
    EXPECT_EQ(Lib("no", {"new", "show"}), "new A\nlevel 0: A\n");

    Sql(library, "DELETE FROM tblMainData");
    Add("'G', 0, 'Groundwork', Null, Null");
    Add("'G40', 1, 'Drains', Null, Null");
    Add("'G40.070', 2, 'Pipes', Null, Null");
    EXPECT_EQ(Lib("no", {"down:G", "new", "down:G40", "new", "show"}),
              "new G50\nnew G40.080\nlevel 2: G40.070 G40.080\n");
    EXPECT_EQ(
        Run({"sql", library, "SELECT [Primary Code], [Level] FROM tblMainData WHERE Description IS NULL"}),
        "Primary Code\tLevel\nG50\t1\nG40.080\t2\n");
}

TEST_F(LibraryDvtoolTest, GoingDownRecognisesTheSchemeAndAnEmptyLevelAsks) {
    SetLetterFirst();
    Add("'7', 0, 'Seven', Null, Null");
    Add("'B', 0, 'Bee', Null, Null");
    EXPECT_EQ(Lib("no", {"coding", "down:7", "coding", "show"}),
              "coding letterfirst\nasked Add new item at level 1 -> No\ncoding numeric\nlevel 0: 7\n");
    // Yes adds the level's first entry under the chosen code.
    EXPECT_EQ(Lib("yes", {"down:B", "show"}), "asked Add new item at level 1 -> Yes\nlevel 1: B10\n");
}

TEST_F(LibraryDvtoolTest, ANextCodeTheLevelHoldsIsRefused) {
    SetLetterFirst();
    Add("'Z', 0, 'Last', Null, Null");
    EXPECT_EQ(Lib("no", {"new", "show"}),
              "message The next code, Z, is already in use at this level\nnew Z refused\nlevel 0: Z\n");
    Sql(library, "DELETE FROM tblMainData");
    Add("'A', 0, 'A', Null, Null");
    Add("'A1', 1, 'A1', Null, Null");
    Add("'A1.010', 2, 'A1', Null, Null");
    Add("'A1.010.010', 3, 'A1', Null, Null");
    Add("'A1.010.010.10', 4, 'ten', Null, Null");
    Add("'A1.010.010.100', 4, 'hundred', Null, Null");
    EXPECT_EQ(Lib("no", {"down:A", "down:A1", "down:A1.010", "down:A1.010.010", "new"}),
              "message The next code, A1.010.010.10, is already in use at this level\n"
              "new A1.010.010.10 refused\n");
}

TEST_F(LibraryDvtoolTest, OpeningAddsMissingTablesAndUpgradeIsRepeatable) {
    Sql(library, "DROP TABLE tblOptions");
    Sql(library, "DROP TABLE tblRates");
    Lib("no", {});
    const QString once = Run({"tables", library});
    EXPECT_TRUE(once.contains(
        "tblOptions\n    ItemID  COUNTER PRIMARY KEY\n    Name  TEXT (50)\n    Value  TEXT (255)"))
        << once.toStdString();
    EXPECT_TRUE(once.contains(
        "    Composite  YESNO\n    Adjust  DOUBLE\n    Profits  DOUBLE\n    Discount  DOUBLE\n"))
        << once.toStdString();
    EXPECT_FALSE(once.contains("NetRate"));
    EXPECT_EQ(Lib("no", {"upgrade"}), "message Library upgraded to current revision\n");
    const QString upgraded = Run({"tables", library});
    EXPECT_EQ(Lib("no", {"upgrade"}), "message Library upgraded to current revision\n");
    EXPECT_EQ(Run({"tables", library}), upgraded);
    EXPECT_TRUE(upgraded.contains("    Discount  DOUBLE\n    MCD  DOUBLE\n")) << upgraded.toStdString();

    // A rate table of the project's layout without [Discount] gains it.
    Sql(library, "DROP TABLE tblRates");
    Sql(library, "CREATE TABLE tblRates ([ItemID] COUNTER PRIMARY KEY, [BillID] INTEGER, [Profits] DOUBLE)");
    Lib("no", {});
    EXPECT_TRUE(Run({"tables", library}).contains("    Profits  DOUBLE\n    Discount  DOUBLE\n"));
}

TEST_F(LibraryDvtoolTest, ClearingUnitsAsksAndYesDeletesTheRateLines) {
    Add("'X', 0, 'Wall', 'm2', '12.50'");
    Add("'Y', 0, 'Floor', 'm2', '3.00'");
    for (int id : {1, 1, 2})
        Sql(library, QString("INSERT INTO tblRates (BillID, Description) VALUES (%1, 'line')").arg(id));
    const QString question = "asked Are you sure you want to delete calcs and rates for this item? -> ";
    EXPECT_EQ(Lib("no", {"units:X"}), question + "No\n");
    EXPECT_EQ(Run({"sql", library, "SELECT COUNT(*) AS n FROM tblRates"}), "n\n3\n");
    EXPECT_EQ(Lib("yes", {"units:X"}), question + "Yes\n");
    EXPECT_EQ(Run({"sql", library, "SELECT BillID FROM tblRates"}), "BillID\n2\n");
    EXPECT_EQ(Run({"sql", library, "SELECT [Primary Code], Units, Rate FROM tblMainData ORDER BY ItemID"}),
              "Primary Code\tUnits\tRate\nX\t\t\nY\tm2\t3.00\n");
}

TEST_F(LibraryDvtoolTest, ClearRatesEmptiesTheRateTablesAndPassesOverMissingOnes) {
    Add("'X', 0, 'Wall', 'm2', '12.50'");
    Sql(library, "INSERT INTO tblRates (BillID, Description) VALUES (1, 'line')");
    Sql(library, "CREATE TABLE tblComposites (ResID INTEGER, Description TEXT(50))");
    Sql(library, "INSERT INTO tblComposites VALUES (1, 'mix')");
    const QString question =
        "asked You are about to delete rates and resources from your description library. Continue? -> ";
    EXPECT_EQ(Lib("no", {"clearrates"}), question + "No\n");
    EXPECT_EQ(Run({"sql", library, "SELECT Rate FROM tblMainData"}), "Rate\n12.50\n");
    // No tblResources nor tblCompBuild here: the rest is cleared all the same.
    EXPECT_EQ(Lib("yes", {"clearrates"}), question + "Yes\n");
    EXPECT_EQ(Run({"sql", library, "SELECT Rate FROM tblMainData"}), "Rate\n\n");
    EXPECT_EQ(Run({"sql", library, "SELECT COUNT(*) AS n FROM tblRates"}), "n\n0\n");
    EXPECT_EQ(Run({"sql", library, "SELECT COUNT(*) AS n FROM tblComposites"}), "n\n0\n");
}

TEST_F(LibraryDvtoolTest, DeletesAskAndRemoveOnlyTheRows) {
    Add("'A', 0, 'A', Null, Null");
    Add("'B', 0, 'B', Null, Null");
    Add("'C', 0, 'C', Null, Null");
    Add("'D', 0, 'D', Null, Null");
    Sql(library, "INSERT INTO tblRates (BillID, Description) VALUES (1, 'line')");
    EXPECT_EQ(Lib("no", {"delete:A", "delete:B,C", "show"}),
              "asked Do you want to delete this item -> No\n"
              "asked Do you want to delete the selected rows? -> No\nlevel 0: A B C D\n");
    EXPECT_EQ(Lib("yes", {"delete:A", "show", "delete:B,D", "show"}),
              "asked Do you want to delete this item -> Yes\nlevel 0: B C D\n"
              "asked Do you want to delete the selected rows? -> Yes\nlevel 0: C\n");
    // The item's rate lines stay.
    EXPECT_EQ(Run({"sql", library, "SELECT [Primary Code] FROM tblMainData ORDER BY ItemID"}),
              "Primary Code\nC\n");
    EXPECT_EQ(Run({"sql", library, "SELECT COUNT(*) AS n FROM tblRates"}), "n\n1\n");
}

// A heading goes with every row under it or not at all; the rows of a longer heading that begins alike
// (A100 beside A10) are that heading's.
TEST_F(LibraryDvtoolTest, AHeadingIsDeletedWithTheRowsUnderItOrNotAtAll) {
    Add("'A', 0, 'A', Null, Null");
    Add("'A10', 1, 'Ten', Null, Null");
    Add("'A100', 1, 'Hundred', Null, Null");
    Add("'A10.010', 2, 'under ten', Null, Null");
    Add("'A10.010.010', 3, 'deeper', Null, Null");
    Add("'A100.010', 2, 'under hundred', Null, Null");
    Add("'B', 0, 'B', Null, Null");
    Add("'B10', 1, 'under B', Null, Null");
    const QString codes = "SELECT [Primary Code] FROM tblMainData ORDER BY ItemID";
    const QString all = Run({"sql", library, codes});
    const QString one = "asked This heading has 2 items under it. Do you want to delete the heading with "
                        "everything under it? No deletes nothing. -> ";
    EXPECT_EQ(Lib("no", {"down:A", "delete:A10", "show"}), one + "No\nlevel 1: A10 A100\n");
    EXPECT_EQ(Run({"sql", library, codes}), all);
    EXPECT_EQ(Lib("yes", {"down:A", "delete:A10", "show"}), one + "Yes\nlevel 1: A100\n");
    EXPECT_EQ(Run({"sql", library, codes}), "Primary Code\nA\nA100\nA100.010\nB\nB10\n");
    EXPECT_EQ(
        Lib("yes", {"delete:A,B", "show"}),
        "asked The selected rows have 3 items under them. Do you want to delete the rows with everything "
        "under them? No deletes nothing. -> Yes\nlevel 0: \n");
    EXPECT_EQ(Run({"sql", library, codes}), "Primary Code\n");
}

// Rows left under a code that no heading has any more (a library written before) keep that code from New.
TEST_F(LibraryDvtoolTest, NewPassesOverACodeWhoseRowsAreStillThere) {
    Add("'01', 0, 'One', Null, Null");
    Add("'02', 0, 'Two', Null, Null");
    Add("'03.010', 1, 'left behind', Null, Null");
    Add("'04.010.010', 2, 'left deeper', Null, Null");
    EXPECT_EQ(Lib("no", {"new", "show"}), "new 05\nlevel 0: 01 02 05\n");
    Sql(library, "DELETE FROM tblMainData");
    SetLetterFirst();
    Add("'G', 0, 'Groundwork', Null, Null");
    Add("'G40', 1, 'Drains', Null, Null");
    Add("'G50.010', 2, 'left behind', Null, Null");
    EXPECT_EQ(Lib("no", {"down:G", "new", "show"}), "new G60\nlevel 1: G40 G60\n");
}

TEST_F(LibraryDvtoolTest, ARateNeedsUnitsAndAResourceLibrary) {
    Add("'X', 0, 'Wall', Null, Null");
    Add("'Y', 0, 'Floor', 'm2', Null");
    EXPECT_EQ(Lib("no", {"rate:X", "rate:Y"}),
              "message Invalid Units\nmessage No Resource library selected\n");
}

TEST_F(LibraryDvtoolTest, ABillItemDroppedBringsItsMissingHeadingsOnce) {
    const QString bill = dir.file("B.dvp");
    Run({"new-bill", bill, config});
    for (const char* values :
         {"'E', 0, 'Concrete', Null, Null", "'E10', 1, 'Insitu', Null, Null",
          "'E10.010', 2, 'Plain', Null, Null", "'E10.010.020', 3, 'Slab 150', 'm3', '95.00'",
          "'F', 0, 'Masonry', Null, Null"})
        Sql(bill, QString("INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, [Net Rate]) "
                          "VALUES (%1)")
                      .arg(values));
    const QString drop = "frombill:" + bill + ":E10.010.020";
    // Without EditItemLib the drop is ignored.
    EXPECT_EQ(Lib("yes", {drop}), "");
    EXPECT_EQ(Run({"sql", library, "SELECT COUNT(*) AS n FROM tblMainData"}), "n\n0\n");

    const QString asked = "asked About to copy E10.010.020 Slab 150 -> Yes\n";
    EXPECT_EQ(Run({"lib", library, "yes", "--edit-item-lib", "1", "--config", config, drop, "show"}),
              asked + "level 0: E\n");
    const QString rows = "Primary Code\tLevel\tDescription\tUnits\tRate\n"
                         "E10.010.020\t3\tSlab 150\tm3\t95.00\n"
                         "E10.010\t2\tPlain\t\t\n"
                         "E10\t1\tInsitu\t\t\n"
                         "E\t0\tConcrete\t\t\n";
    const QString select =
        "SELECT [Primary Code], [Level], Description, Units, Rate FROM tblMainData ORDER BY ItemID";
    EXPECT_EQ(Run({"sql", library, select}), rows);
    EXPECT_EQ(Run({"lib", library, "yes", "--edit-item-lib", "1", "--config", config, drop}), asked);
    EXPECT_EQ(Run({"sql", library, select}), rows);
}

TEST_F(LibraryDvtoolTest, AMissingLibraryIsSaidAndNotMade) {
    const QString missing = dir.file("none.dvl");
    const testsupport::DvtoolResult r =
        testsupport::RunDvtool({"lib", missing, "--config", config, "show"}, dir.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "message Connection to library failed\n");
    EXPECT_FALSE(QFileInfo::exists(missing));
}

} // namespace
