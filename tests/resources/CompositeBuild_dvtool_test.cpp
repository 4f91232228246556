// The resource library editor's build tab and edits in place, through the test driver, on libraries made
// here by the program's own table maker.

#include "DbTestSupport.h"
#include "DvtoolRunner.h"
#include "ResLibraryFixture.h"

#include <QDate>

namespace {

using resfx::Exec;
using resfx::Open;
using resfx::Rows;
using Result = testsupport::DvtoolResult;

// A library with the resources and composites that the test adds.
struct Library {
    testsupport::TempDir dir;
    QString path = dir.file("lib.dvr");
    jet::ConnectionPtr con;
    Library() {
        EXPECT_EQ(CreateJetDatabase(path), 0);
        con = Open(path);
        EXPECT_EQ(CreateResourceTables(con), 0);
    }
    void Resource(qint32 id, const QString& catPath, const QString& description, const QVariant& cost,
                  double quantity = 1) {
        const QStringList cats = catPath.split('/');
        Exec(
            con,
            "INSERT INTO tblResources (ResID, Cat1, Cat2, Cat3, Description, Units, SupplyQuant, SupplyCost, "
            "Waste, CostCode) VALUES (?,?,?,?,?,'t',?,?,0,'C')",
            {id, cats[0], cats[1], cats[2], description, quantity, cost});
    }
    void Composite(qint32 id, const QString& description, double cost = 0) {
        Exec(con,
             "INSERT INTO tblComposites (ResID, Cat1, Cat2, Cat3, Description, Units, SupplyCost, CostCode) "
             "VALUES (?,'Walls','Brick','Wall',?,'m2',?,'K')",
             {id, description, cost});
    }
    void Line(qint32 did, qint32 sid, bool composite, double squant) {
        reslibfx::Line(con, did, sid, composite, squant);
    }
    Result Run(QStringList steps) {
        con->Close();
        steps.prepend(path);
        steps.prepend("reslib");
        const Result r = testsupport::RunDvtool(steps, dir.path());
        con = Open(path);
        return r;
    }
    QStringList Query(const QString& sql) { return Rows(con, sql); }
};

// "Block wall" (5, listed first) holds 3 × Block at 7.5 per 3 and 3 × Mortar (6), whose build-up of 0.25 ×
// Cement at 3.50 costs 0.875 (its stored cost of 1 is not what its line is priced at).
void BlockWall(Library& lib) {
    lib.Resource(1, "Mat/Gen/Bulk", "Block", 7.5, 3);
    lib.Resource(4, "Mat/Gen/Bulk", "Cement", 3.5);
    lib.Composite(5, "Block wall");
    lib.Composite(6, "Mortar", 1);
    lib.Line(5, 1, false, 3);
    lib.Line(5, 6, true, 3);
    lib.Line(6, 4, false, 0.25);
}

TEST(CompositeBuildTool, TheBuildUpListsLineCostsAndItsTotal) {
    Library lib;
    BlockWall(lib);
    Result r = lib.Run({"tab", "Build Composite", "build"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(),
              "Mat\tGen\tBulk\tBlock\t3\tt\t2.50\t7.50\tC\n"
              "Walls\tBrick\tWall\tMortar\t3\tm2\t0.88\t2.63\tK\n" // Mortar's walk, unrounded: 2.625
              "Rate\t10.13\n");

    // A quantity is stored with the composite's new total; a text that is no number changes nothing.
    r = lib.Run({"tab", "Build Composite", "qty", "1", "2", "build", "qty", "1", "abc", "qty", "1", "2x"});
    EXPECT_EQ(r.err.toStdString(), "The quantity must be a number\nThe quantity must be a number\n");
    EXPECT_TRUE(r.out.endsWith("Rate\t7.63\n")) << r.out.toStdString();
    EXPECT_EQ(lib.Query("SELECT Squant FROM tblCompBuild WHERE DID = 5 ORDER BY ID"),
              QStringList({"2", "3"}));
    // The walk's figure is stored, not the box's 2-place text.
    EXPECT_EQ(lib.Query("SELECT SupplyCost FROM tblComposites WHERE ResID = 5"), QStringList({"7.625"}));

    // Leaving for the composite list stores the total; deleting a line asks and stores nothing.
    r = lib.Run({"tab", "Build Composite", "yes", "delline", "2", "build", "tab", "Composite Library"});
    EXPECT_EQ(r.err.toStdString(), "Are you sure you want to delete Mortar?\n");
    EXPECT_EQ(r.out.toStdString(), "Mat\tGen\tBulk\tBlock\t2\tt\t2.50\t5.00\tC\nRate\t5.00\n");
    EXPECT_EQ(lib.Query("SELECT SupplyCost FROM tblComposites WHERE ResID = 5"), QStringList({"5"}));
}

TEST(CompositeBuildTool, LinesOfGoneOrUnpricedComponents) {
    Library lib;
    BlockWall(lib);
    lib.Resource(2, "Mat/Gen/Bulk", "Sand", QVariant());
    lib.Composite(7, "Other wall");
    lib.Resource(3, "Mat/Gen/Bulk", "Lime", 4, 0);
    lib.Line(5, 2, false, 1); // no supply cost: listed without rates
    lib.Line(5, 3, false, 1); // no supply quantity: one
    lib.Line(5, 9, false, 1); // resource 9 is gone: its lines go from every composite
    lib.Line(7, 9, false, 1);
    lib.Line(5, 9, true, 1); // composite 9 is gone: left out, kept
    Result r = lib.Run({"tab", "Build Composite", "build", "tab", "Composite Library"});
    EXPECT_EQ(r.out.toStdString(), "Mat\tGen\tBulk\tBlock\t3\tt\t2.50\t7.50\tC\n"
                                   "Mat\tGen\tBulk\tSand\t1\tt\t\t\tC\n"
                                   "Mat\tGen\tBulk\tLime\t1\tt\t4.00\t4.00\tC\n"
                                   "Walls\tBrick\tWall\tMortar\t3\tm2\t0.88\t2.63\tK\n"
                                   "Rate\t\n"); // no total for a composite that cannot be costed
    EXPECT_EQ(r.err.toStdString(),
              "Sand has no supply cost: the cost of Block wall cannot be worked out. The "
              "cost of Block wall is not stored.\n");
    EXPECT_EQ(lib.Query("SELECT SupplyCost FROM tblComposites WHERE ResID = 5"), QStringList({"0"}));
    EXPECT_EQ(lib.Query("SELECT DID, Composite FROM tblCompBuild WHERE SID = 9 ORDER BY ID"),
              QStringList({"5|-1"}));
}

TEST(CompositeBuildTool, PickingAddsLinesOfOne) {
    Library lib;
    lib.Resource(1, "Labour/Trade/Site", "Labourer", 10);
    Result r = lib.Run({"tab", "Build Composite", "pick", "Labourer"});
    EXPECT_EQ(r.err.toStdString(), "Choose a composite to build first\n");
    EXPECT_EQ(lib.Query("SELECT COUNT(*) FROM tblCompBuild"), QStringList({"0"}));

    lib.Composite(5, "Gang");
    r = lib.Run({"tab", "Build Composite", "pick", "Labourer", "pick", "Labourer", "build"});
    EXPECT_EQ(r.err.toStdString(), "");
    EXPECT_EQ(r.out.toStdString(), "Labour\tTrade\tSite\tLabourer\t1\tt\t10.00\t10.00\tC\n"
                                   "Labour\tTrade\tSite\tLabourer\t1\tt\t10.00\t10.00\tC\n"
                                   "Rate\t20.00\n");
    EXPECT_EQ(lib.Query("SELECT DID, SID, Squant, Composite FROM tblCompBuild"),
              QStringList({"5|1|1|0", "5|1|1|0"}));
}

TEST(CompositeBuildTool, ANewPriceRecostsEveryLevelAboveAndDatesTheResource) {
    Library lib;
    lib.Resource(1, "Mat/Gen/Bulk", "R", 4, 2);
    lib.Composite(5, "P", 10);
    lib.Composite(6, "Q", 3);
    lib.Line(5, 1, false, 5);
    lib.Line(6, 5, true, 1);
    Result r = lib.Run({"edit", "3", "Supply Cost", "6"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Q, built from P, follows it level by level.
    EXPECT_EQ(lib.Query("SELECT ResID, SupplyCost FROM tblComposites ORDER BY ResID"),
              QStringList({"5|15", "6|15"}));
    EXPECT_EQ(lib.Query("SELECT [Date] FROM tblResources WHERE ResID = 1").value(0).left(10),
              QDate::currentDate().toString(Qt::ISODate));

    // A new quantity re-costs without dating; another column re-costs nothing.
    Exec(lib.con, "UPDATE tblResources SET [Date] = NULL");
    r = lib.Run({"edit", "3", "Supply Quantity", "3", "edit", "3", "Units", "kg"});
    EXPECT_EQ(lib.Query("SELECT SupplyCost FROM tblComposites WHERE ResID = 5"), QStringList({"10"}));
    EXPECT_EQ(lib.Query("SELECT Units, [Date] IS NULL FROM tblResources"), QStringList({"kg|1"}));
}

// A resource's waste is part of what it costs in a composite, as in a rate line of it: Labourer 18.50 and
// Timber post 12.00 with 10 % waste make Fence 0.5 x 18.50 + 0.4 x 1.1 x 12.00 = 14.53.
TEST(CompositeBuildTool, AResourcesWasteCountsInItsLinesAndItsEditRecosts) {
    Library lib;
    lib.Resource(1, "Fixings/Gen/Bulk", "Timber post", 12);
    lib.Resource(2, "Labour/Trade/Site", "Labourer", 18.5);
    Exec(lib.con, "UPDATE tblResources SET Waste = 10 WHERE ResID = 1");
    lib.Composite(5, "Fence");
    lib.Composite(6, "Gate", 1);
    lib.Line(5, 2, false, 0.5);
    lib.Line(5, 1, false, 0.4);
    lib.Line(6, 5, true, 2);
    Result r = lib.Run({"tab", "Build Composite", "build", "tab", "Composite Library"});
    EXPECT_EQ(r.out.toStdString(), "Labour\tTrade\tSite\tLabourer\t0.5\tt\t18.50\t9.25\tC\n"
                                   "Fixings\tGen\tBulk\tTimber post\t0.4\tt\t12.00\t5.28\tC\n"
                                   "Rate\t14.53\n");
    // Stored as the walk works it out, unrounded (the box shows it to 2 places).
    EXPECT_DOUBLE_EQ(lib.Query("SELECT SupplyCost FROM tblComposites WHERE ResID = 5").value(0).toDouble(),
                     0.5 * 18.5 + 0.4 * 1.1 * 12);

    // A new waste re-costs Fence (0.4 x 1.25 x 12 = 6.00) and Gate, built from it (2 x 15.25).
    r = lib.Run({"edit", "3", "Waste (%)", "25"});
    EXPECT_EQ(r.err.toStdString(), "");
    EXPECT_EQ(lib.Query("SELECT ResID, SupplyCost FROM tblComposites ORDER BY ResID"),
              QStringList({"5|15.25", "6|30.5"}));
}

// Fence (0.5 Labourer at 18.50 + 0.4 Timber post at 12.00 with 10 % waste) costs 14.53, and Gate, one Fence,
// as much; Labourer at 25 makes both 17.78. The new price and every new cost land together, or, where the
// file refuses one of them (here a rule of another program's), nothing does and the refusal is said in words.
TEST(CompositeBuildTool, ANewPriceAndTheCostsAboveItLandTogetherOrNotAtAll) {
    const struct {
        const char* name;
        const char* rule; // a trigger the file holds, or nullptr
        const char* said;
    } cases[] = {
        {"not refused", nullptr, ""},
        {"Gate refused",
         "CREATE TRIGGER refuse BEFORE UPDATE ON tblComposites WHEN OLD.ResID = 6 BEGIN "
         "SELECT RAISE(ABORT, 'Gate is locked'); END",
         "could not be written: the new cost of Gate (17.78), built from Labourer, was refused: "},
        {"Fence refused",
         "CREATE TRIGGER refuse BEFORE UPDATE ON tblComposites WHEN OLD.ResID = 5 BEGIN "
         "SELECT RAISE(ABORT, 'Fence is locked'); END",
         "could not be written: the new cost of Fence (17.78), built from Labourer, was refused: "},
        {"Labourer refused",
         "CREATE TRIGGER refuse BEFORE UPDATE ON tblResources BEGIN SELECT RAISE(ABORT, 'locked'); END",
         "could not be written: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Library lib;
        lib.Resource(1, "Fixings/Gen/Bulk", "Timber post", 12);
        lib.Resource(2, "Labour/Trade/Site", "Labourer", 18.5);
        Exec(lib.con, "UPDATE tblResources SET Waste = 10 WHERE ResID = 1");
        lib.Composite(5, "Fence", 0.5 * 18.5 + 0.4 * 1.1 * 12);
        lib.Composite(6, "Gate", 0.5 * 18.5 + 0.4 * 1.1 * 12);
        lib.Line(5, 2, false, 0.5);
        lib.Line(5, 1, false, 0.4);
        lib.Line(6, 5, true, 1);
        if (c.rule) {
            testsupport::ExecAsOtherProgram(lib.path, c.rule);
        }
        const QString prices = "SELECT r.SupplyCost, r.[Date] IS NULL, printf('%.2f|%.2f', f.SupplyCost, "
                               "g.SupplyCost) FROM tblResources r, tblComposites f, tblComposites g WHERE "
                               "r.ResID = 2 AND f.ResID = 5 AND g.ResID = 6";
        const Result r = lib.Run({"select", "0", "Labour", "edit", "3", "Supply Cost", "25"});
        EXPECT_EQ(r.exitCode, 0);
        if (!c.rule) {
            EXPECT_EQ(r.err.toStdString(), "");
            EXPECT_EQ(lib.Query(prices), QStringList({"25|0|17.78|17.78"}));
            continue;
        }
        // Nothing of the edit is in the file, and the words name the resource, the composite and why.
        EXPECT_EQ(lib.Query(prices), QStringList({"18.5|1|14.53|14.53"}));
        const QString said = r.err.trimmed();
        EXPECT_TRUE(said.startsWith("The Supply Cost typed for Labourer was not saved: the library "))
            << said.toStdString();
        EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
        EXPECT_TRUE(said.contains("locked).")) << said.toStdString();
        EXPECT_TRUE(said.endsWith("Labourer and the composites built from it keep what they had."))
            << said.toStdString();
        EXPECT_FALSE(said.contains("Error number") || said.contains("Quit?")) << said.toStdString();
        EXPECT_EQ(said.count('\n'), 0) << said.toStdString();
    }
}

// The build tab stores the cost of the composite built on leaving it: refused by the file (a rule of another
// program's on Gate), that is said in words too, and Gate keeps its cost.
TEST(CompositeBuildTool, ABuildCostTheFileRefusesIsSaidInWords) {
    testsupport::TempDir dir;
    const QString path = dir.file("fence.dvr");
    reslibfx::MakeFenceLibrary(path);
    Exec(Open(path), "UPDATE tblComposites SET SupplyCost = 20 WHERE ResID = 6");
    testsupport::ExecAsOtherProgram(path,
                                    "CREATE TRIGGER refuse BEFORE UPDATE ON tblComposites WHEN OLD.ResID = 6 "
                                    "BEGIN SELECT RAISE(ABORT, 'Gate is locked'); END");
    const Result r = testsupport::RunDvtool(
        {"reslib", path, "select", "7", "Gate", "tab", "Build Composite", "tab", "Composite Library"},
        dir.path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.startsWith("The change was not saved: the library ")) << r.err.toStdString();
    EXPECT_TRUE(r.err.endsWith("(Gate is locked).\nThe library keeps what it had.\n")) << r.err.toStdString();
    EXPECT_EQ(Rows(Open(path), "SELECT SupplyCost FROM tblComposites WHERE ResID = 6"), QStringList({"20"}));
}

TEST(CompositeBuildTool, ACompositeBuiltFromItselfIsToldAndKeepsItsCost) {
    Library lib;
    lib.Resource(1, "Mat/Gen/Bulk", "R", 4);
    lib.Composite(5, "A", 1);
    lib.Composite(6, "B", 2);
    lib.Line(5, 1, false, 1);
    lib.Line(5, 6, true, 1);
    lib.Line(6, 5, true, 1);
    const Result r = lib.Run({"edit", "3", "Supply Cost", "6"});
    EXPECT_EQ(r.err.toStdString(), "A is built from itself: its cost cannot be worked out.\n"
                                   "B is built from itself: its cost cannot be worked out.\n");
    EXPECT_EQ(lib.Query("SELECT SupplyCost FROM tblComposites ORDER BY ResID"), QStringList({"1", "2"}));
}

TEST(CompositeBuildTool, ARenameMovesOnlyTheChosenGroupAndATakenPathIsRefused) {
    Library lib;
    lib.Resource(1, "A/B/C1", "one", 1);
    lib.Resource(2, "A/B/C2", "two", 1);
    const QString rows = "SELECT Cat1, Cat2, Cat3 FROM tblResources ORDER BY ResID";
    Result r = lib.Run({"rename", "2", "C2", "rename", "1", "Z", "show", "1", "show", "2"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(lib.Query(rows), QStringList({"A|Z|C1", "A|B|C2"}));
    EXPECT_EQ(r.out.toStdString(), "B\nZ\nC1\n"); // the renamed row is current, its Cat3 list follows it

    // The composite tree renames its own table only.
    lib.Composite(5, "Wall");
    r = lib.Run({"rename", "5", "Block's", "show", "5"}); // a quote is a letter like any other
    EXPECT_EQ(lib.Query("SELECT Cat1, Cat2, Cat3 FROM tblComposites"), QStringList({"Walls|Block's|Wall"}));
    EXPECT_EQ(lib.Query(rows), QStringList({"A|Z|C1", "A|B|C2"}));
    EXPECT_EQ(r.out.toStdString(), "Block's\n");
}

} // namespace

namespace {

// Fence's Labourer line typed as 1.0: Fence (0.5 Labourer + 0.4 Timber post, 14.53) becomes 23.78 and Gate (2
// Fence + 1 Labourer, 47.56) 66.06, together with the quantity. Refused anywhere (a rule of another program's
// on Gate, on Fence or on the build-up; Gate past what money holds), none of them changes and the words say
// what was refused.
TEST(CompositeBuildTool, AQuantityRecostsItsCompositeAndEveryOneAboveItTogetherOrNotAtAll) {
    const struct {
        const char* name;
        const char* sql; // run on the file first, or nullptr
        const char* said;
    } cases[] = {
        {"not refused", nullptr, ""},
        {"Gate refused",
         "CREATE TRIGGER refuse BEFORE UPDATE ON tblComposites WHEN OLD.ResID = 6 BEGIN "
         "SELECT RAISE(ABORT, 'Gate is locked'); END",
         "could not be written: the new cost of Gate (66.06), built from Fence, was refused: "},
        {"Fence refused",
         "CREATE TRIGGER refuse BEFORE UPDATE ON tblComposites WHEN OLD.ResID = 5 BEGIN "
         "SELECT RAISE(ABORT, 'Fence is locked'); END",
         "could not be written: the new cost of Fence (23.78) was refused: "},
        {"the line refused",
         "CREATE TRIGGER refuse BEFORE UPDATE ON tblCompBuild BEGIN SELECT RAISE(ABORT, 'locked'); END",
         "could not be written: "},
        {"Gate past what money holds", "UPDATE tblCompBuild SET Squant = 4e15 WHERE DID = 6 AND SID = 5",
         "could not be written: the cost of Gate comes to more money than a bill can hold (more than "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const QString path = dir.file("gate.dvr");
        reslibfx::MakeGateLibrary(path);
        if (c.sql) {
            testsupport::ExecAsOtherProgram(path, c.sql);
        }
        const Result r = testsupport::RunDvtool(
            {"reslib", path, "select", "7", "Fence", "tab", "Build Composite", "qty", "1", "1.0"},
            dir.path());
        EXPECT_EQ(r.exitCode, 0);
        const QString line = "SELECT Squant FROM tblCompBuild WHERE DID = 5 AND SID = 1";
        if (!c.sql) {
            EXPECT_EQ(r.err.toStdString(), "");
            EXPECT_EQ(reslibfx::FencePrices(path), "18.5|23.78|66.06");
            EXPECT_EQ(Rows(Open(path), line), QStringList({"1"}));
            continue;
        }
        EXPECT_EQ(reslibfx::FencePrices(path), "18.5|14.53|47.56");
        EXPECT_EQ(Rows(Open(path), line), QStringList({"0.5"}));
        const QString said = r.err.trimmed();
        EXPECT_TRUE(said.startsWith("The Quantity typed for Labourer was not saved: the library "))
            << said.toStdString();
        EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
        EXPECT_TRUE(said.endsWith(". Fence and the composites built from it keep what they had."))
            << said.toStdString();
        EXPECT_FALSE(said.contains("Error number") || said.contains("Quit?")) << said.toStdString();
        EXPECT_EQ(said.count('\n'), 0) << said.toStdString();
    }
}

} // namespace
