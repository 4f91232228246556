// The resource library editor's logic through the test driver, on a library made here.

#include "DvtoolRunner.h"
#include "ResLibraryFixture.h"

namespace {

using resfx::Open;
using resfx::Rows;
using Result = testsupport::DvtoolResult;

// The sample library the fixture makes, run through the test driver.
struct SampleLibrary {
    // Declared before path, whose initialiser calls dir.file(); members are built in this order.
    testsupport::TempDir dir;
    QString path = dir.file("lib.dvr");
    SampleLibrary() { reslibfx::MakeLibrary(path); }
    // Takes the steps by value, so the two prepends work on its own copy. {"show", "0"} goes out
    // as reslib, the library's path, show, 0, with the temporary folder as the data folder.
    Result Run(QStringList steps) const {
        steps.prepend(path);
        steps.prepend("reslib");
        return testsupport::RunDvtool(steps, dir.path());
    }
};

// Lists 0 to 2 are the resource categories and 3 the resources; 4 to 6 are the composite
// categories and 7 the composites. No select step is given, so lists 2, 3 and 7 show what opening
// alone chose: Labour/Trade/Site and Floors/Slab/Ground.
TEST(ResLibraryTool, OpensOnTheFirstPathOfEachTree) {
    SampleLibrary lib;
    const Result r = lib.Run({"show", "0", "show", "2", "show", "3", "show", "4", "show", "7"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "");
    // Rows come by name, not by number: Bricklayer (4) stands before Labourer (3). Resource costs
    // have two decimals, composite costs three.
    EXPECT_EQ(r.out, "Labour\nMat\nPlant\n"
                     "Site\n"
                     "Bricklayer\t20.00\tt\t1.00\t0\tAcme\tC\t\n"
                     "Labourer\t10.00\tt\t1.00\t0\tAcme\tC\t\n"
                     "Floors\nRoofs\nWalls\n"
                     "Slab\t5.000\tm2\tK\n");
    // The compaction left its backup in the data folder.
    EXPECT_TRUE(QFileInfo::exists(lib.dir.file("Backups/lib_backup.dvr")));
}

// The lists between are not chosen by hand: after Mat, list 3 already holds the resources of
// Mat/Gen/Bulk, so each level below has fallen to its first entry.
TEST(ResLibraryTool, ChoosingACategoryReloadsTheListsBelow) {
    SampleLibrary lib;
    const Result r =
        lib.Run({"select", "0", "Mat", "show", "1", "show", "3", "select", "4", "Walls", "show", "7"});
    EXPECT_EQ(r.out, "Gen\n"
                     "Cement\t10.00\tt\t1.00\t0\tAcme\tC\t\n"
                     "Sand\t10.00\tt\t1.00\t0\tAcme\tC\t\n"
                     "Half brick\t5.000\tm2\tK\nOne brick\t5.000\tm2\tK\n");
}

// The new row takes Floors and Slab from the path chosen at opening. The second add writes
// nothing, so the query finds one row.
TEST(ResLibraryTool, APlaceholderCategoryIsAddedOnce) {
    SampleLibrary lib;
    const Result r = lib.Run({"add", "6", "add", "6", "show", "6"});
    EXPECT_EQ(r.err, "New cat already exists\n");
    EXPECT_EQ(Rows(Open(lib.path),
                   "SELECT Cat1, Cat2, Cat3, Description, Units, SupplyCost FROM tblComposites "
                   "WHERE Cat3 = '<New Cat>'"),
              QStringList({"Floors|Slab|<New Cat>|<Description>|#|0"}));
    EXPECT_EQ(r.out, "<New Cat>\nGround\n");
}

TEST(ResLibraryTool, ResourceAddsRefuseAPlaceholderParent) {
    SampleLibrary lib;
    // A new Cat1 puts the placeholder at all three levels; Cat2 and Cat3 under it are refused.
    const Result r = lib.Run(
        {"add", "0", "select", "0", "<New Cat>", "add", "1", "add", "2", "select", "0", "Mat", "add", "1"});
    // The last refusal comes under Mat, which holds just Gen: the placeholder Cat2 written by the
    // first add, under another Cat1, is enough to refuse a second.
    EXPECT_EQ(r.err, "Invalid Cat1 selected\nInvalid Cat2 selected\nNew cat already exists\n");
    EXPECT_EQ(Rows(Open(lib.path),
                   "SELECT Cat1, Cat2, Cat3, Description, Units, SupplyQuant, SupplyCost, Waste "
                   "FROM tblResources WHERE Cat1 = '<New Cat>'"),
              QStringList({"<New Cat>|<New Cat>|<New Cat>|<Description>|#|1|1|0"}));
}

TEST(ResLibraryTool, ANewResourceTakesTheUnitsOfTheChosenOne) {
    SampleLibrary lib;
    jet::ConnectionPtr con = Open(lib.path);
    resfx::Exec(con, "UPDATE tblResources SET Units = 'hr' WHERE ResID = 4");
    // Lets go of the test's connection before the driver opens and compacts the same file.
    con.reset();
    // Bricklayer, resource 4, is first in the list and so the chosen one. The fixture gives every
    // resource the unit t, so hr can have come from that row alone.
    const Result r = lib.Run({"add", "3", "show", "3"});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Rows(Open(lib.path), "SELECT Cat1, Cat2, Cat3, Units, Adjust, Profits, Date IS NOT NULL FROM "
                                   "tblResources WHERE Description = '<Description>'"),
              QStringList({"Labour|Trade|Site|hr|0|0|1"}));
}

// Labourer is resource 3, and the one line with SID 3 is Roof's, which means composite 3, Slab. A
// check on the number without the Composite flag would refuse this delete. All seven lines must
// remain afterwards.
TEST(ResLibraryTool, AResourceOnlyASubCompositeLineNumbersIsDeleted) {
    SampleLibrary lib;
    const Result r = lib.Run({"select", "3", "Labourer", "yes", "delete", "3", "show", "3"});
    EXPECT_EQ(r.err, "Are you sure you want to delete description Labourer\n");
    EXPECT_EQ(r.out, "Bricklayer\t20.00\tt\t1.00\t0\tAcme\tC\t\n");
    EXPECT_EQ(Rows(Open(lib.path), "SELECT COUNT(*) FROM tblCompBuild"), QStringList({"7"}));
}

TEST(ResLibraryTool, AResourceInUseAndAnswersOfNoKeepEverything) {
    SampleLibrary lib;
    // Bricklayer is in Half brick's build-up and is refused before any question, so the yes goes
    // unused. The one no then answers the three questions that follow it.
    const Result r =
        lib.Run({"select", "3", "Bricklayer", "yes", "delete", "3", "no", "select", "3", "Labourer", "delete",
                 "3", "delete", "0", "select", "4", "Walls", "delete", "4"});
    EXPECT_EQ(r.err, "Unable to delete this resource. Used in composite\n"
                     "Are you sure you want to delete description Labourer\n"
                     "Are you sure you want to delete category Labour\n"
                     "Are you sure you want to delete category Walls\n");
    jet::ConnectionPtr con = Open(lib.path);
    EXPECT_EQ(Rows(con, "SELECT COUNT(*) FROM tblResources"), QStringList({"5"}));
    EXPECT_EQ(Rows(con, "SELECT COUNT(*) FROM tblComposites"), QStringList({"4"}));
}

// Walls holds composites 10 and 11. Their three lines go, and so does Roof's use of composite 10,
// leaving three of the seven. Slab's line on resource 10, the Mixer, shares that number and has to
// survive.
TEST(ResLibraryTool, DeletingACompositeCategoryTakesItsLinesAndUses) {
    SampleLibrary lib;
    const Result r = lib.Run({"select", "4", "Walls", "yes", "delete", "4", "show", "4"});
    EXPECT_EQ(r.err, "Are you sure you want to delete category Walls\n");
    EXPECT_EQ(r.out, "Floors\nRoofs\n");
    jet::ConnectionPtr con = Open(lib.path);
    EXPECT_EQ(Rows(con, "SELECT ResID FROM tblComposites ORDER BY ResID"), QStringList({"3", "13"}));
    // The resource line numbered 10 and the other composites' lines stay.
    EXPECT_EQ(Rows(con, "SELECT DID, SID, Composite FROM tblCompBuild ORDER BY DID, SID"),
              QStringList({"3|1|0", "3|10|0", "13|3|-1"}));
    EXPECT_EQ(Rows(con, "SELECT COUNT(*) FROM tblResources"), QStringList({"5"}));
}

TEST(ResLibraryTool, DeletingACompositeWithParentsAsksAndTakesItsOwnLines) {
    SampleLibrary lib;
    // A list of one row ignores Delete.
    const Result single = lib.Run({"select", "4", "Floors", "yes", "delete", "7", "show", "7"});
    EXPECT_EQ(single.err, "");
    EXPECT_EQ(single.out, "Slab\t5.000\tm2\tK\n");
    {
        // The block ends the connection before the driver runs again. Screed gives the list a
        // second row, so Delete now acts; it also sorts ahead of Slab, which is why Slab is
        // selected by name below.
        jet::ConnectionPtr con = Open(lib.path);
        reslibfx::Comp(con, 20, "Floors/Slab/Ground", "Screed");
    }
    // One yes answers both questions, the usual one and the warning about parents.
    const Result yes = lib.Run({"select", "4", "Floors", "yes", "select", "7", "Slab", "delete", "7"});
    EXPECT_EQ(yes.err,
              "Are you sure you want to delete description Slab\n"
              "WARNING!! - This composite has parents. Deleting it will affect other composites. Do you "
              "want to proceed?\n");
    jet::ConnectionPtr con = Open(lib.path);
    // Slab's two lines are gone, and with them Roof's line on Slab; Roof keeps its line on Half
    // brick.
    EXPECT_EQ(Rows(con, "SELECT DID, SID, Composite FROM tblCompBuild ORDER BY DID, SID"),
              QStringList({"10|1|0", "10|4|0", "11|2|0", "13|10|-1"}));
}

// Neither file gets as far as listing anything for show 0. A file without the resource tables is
// reported and the editor closes; a file that is not there gives its message and no output.
TEST(ResLibraryTool, InvalidAndMissingFiles) {
    testsupport::TempDir dir;
    const QString empty = dir.file("empty.dvr");
    ASSERT_EQ(CreateJetDatabase(empty), 0);
    {
        jet::ConnectionPtr con = Open(empty); // a table, but no resources
        ASSERT_EQ(con->Execute("CREATE TABLE Notes (Remark TEXT(50))"), 0);
        con->Close();
    }
    const Result invalid = testsupport::RunDvtool({"reslib", empty, "show", "0"}, dir.path());
    EXPECT_EQ(invalid.out, "closed\n");
    EXPECT_EQ(invalid.err,
              "You have an invalid resource file. Please contact your Dunvary supplier for a free "
              "upgrade of older resource libraries.\n");
    const Result missing = testsupport::RunDvtool({"reslib", dir.file("gone.dvr"), "show", "0"}, dir.path());
    EXPECT_EQ(missing.out, "");
    EXPECT_TRUE(missing.err.startsWith("Unable to locate price book ")) << missing.err.toStdString();
}

} // namespace
