// The test driver's composite costing and rate line commands on files made here.

#include "DvtoolRunner.h"
#include "RatesFixture.h"

#include <QCoreApplication>
#include <QDir>

namespace {

using namespace ratesfx;

using Result = testsupport::DvtoolResult;
using testsupport::RunDvtool;

// Builds the costing tables directly, then checks what the command prints. Composite 10 nests
// composite 11, so the cost has to be worked out through two levels, while 12 has itself as a
// component and serves only the failing run at the end.
TEST(RatesDvtool, CompositeCost) {
    testsupport::TempDir dir;
    const QString path = dir.file("job.dvp");
    {
        jet::ConnectionPtr con = NewProject(path);
        AddResourceTables(con);
        AddResource(con, 1, 20, 4, 25);
        AddResource(con, 2, 2, 1);
        AddBuild(con, 10, 1, 1);
        // The last argument marks the component as a composite, so 11 here is looked up among the
        // builds and not among the resources.
        AddBuild(con, 10, 11, 2, true);
        AddBuild(con, 11, 2, 3);
        AddBuild(con, 12, 12, 1, true);
        // The set-up connection is closed before the command runs, so the command works from what
        // the file holds.
        con->Close();
    }
    const Result plain = RunDvtool({"composite-cost", path, "10", "2"}, dir.path());
    EXPECT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    // Resource 1 costs 20 / 4 = 5 and composite 11 costs 3 x 2 = 6, so one of composite 10 is 5 +
    // 2 x 6 = 17 and two are 34. Only resource 1 carries profit, 25% of 5 for each, which makes
    // the gross 34 + 2.5 = 36.5. Profits is that 2.5 as a percentage of the net (7.35), Mcd the
    // same 2.5 as a percentage of the gross (6.85).
    EXPECT_EQ(plain.out,
              "net\t34\ngross\t36.5\nProfits\t7.35\nMcd\t6.85\nWaste\t0.00\nAdjust\t0.00\nDiscount\t0.00\n");
    // The three extra figures go in as amounts and come out as percentages of the net: a waste of
    // 3.4 on 34 is 10.00.
    const Result waste = RunDvtool({"composite-cost", path, "10", "2", "3.4", "0", "0"}, dir.path());
    EXPECT_TRUE(waste.out.contains("Waste\t10.00\n")) << waste.out.toStdString();
    // A composite with no build rows costs nothing, and its percentages must come out as 0.00
    // although the net they are taken of is zero.
    const Result none = RunDvtool({"composite-cost", path, "99", "2"}, dir.path());
    EXPECT_TRUE(none.out.startsWith("net\t0\ngross\t0\nProfits\t0.00\n")) << none.out.toStdString();
    // The self-containing composite has to end in an error and not in endless recursion. The
    // message goes to the error stream, led by its number.
    const Result loop = RunDvtool({"composite-cost", path, "12", "1"}, dir.path());
    EXPECT_EQ(loop.exitCode, 1);
    EXPECT_EQ(loop.err, "28 composite 12 is built from itself\n");
}

// The runs share one file and their order matters: the two edits that change nothing come first,
// so both can be compared with the untouched line, and the quantity edit comes last because it
// alters what later runs read.
TEST(RatesDvtool, RateLinesEditAndClose) {
    testsupport::TempDir dir;
    const QString project = dir.file("job.dvp");
    {
        jet::ConnectionPtr con = NewProject(project);
        AddLine(con, 1,
                {{"Description", "Brick"},
                 {"ReqQuantity", 4},
                 {"BuyRate", 30},
                 {"SupplyQuant", 6},
                 {"Waste", 5},
                 {"Discount", 10},
                 {"Profits", 20}});
        con->Close();
    }
    // The line as it should print before any change: 30 / 6 = 5 each, 4 plus 5% waste = 4.2 to
    // buy, 4.2 x 5 = 21 less 10% = 18.9 net, plus 20% = 22.68 gross.
    const QString brick = "line\tBrick\t4\t5\t4.2\tnr\t6\t5\t0\t10\t18.9\t20\t0\t22.68\tC1\n";
    const Result lines = RunDvtool({"rate-lines", project, "1"}, dir.path());
    EXPECT_EQ(lines.out, brick + "net\t18.90\ngross\t22.68\n") << lines.err.toStdString();

    // An MCD edit counts as accepted even though the value is dropped: the message is shown and
    // the line prints as before, with MCD still 0.
    const Result mcd = RunDvtool({"rate-edit", project, "1", "1", "MCD (%)", "12"}, dir.path());
    EXPECT_EQ(mcd.out, "accepted\nasked Change this value in resource analysis\n" + brick +
                           "net\t18.90\ngross\t22.68\n");
    const Result text = RunDvtool({"rate-edit", project, "1", "1", "Waste (%)", "abc"}, dir.path());
    // The cell and the value it keeps are named.
    EXPECT_TRUE(
        text.out.startsWith("asked Invalid value entered in the Waste (%) of the line Brick of the item: "
                            "\"abc\" is not a number. The stored value, 5, is kept.\nrefused\n" +
                            brick))
        << text.out.toStdString();

    // The trailing "close" adds the write-back to the run, so the item's three stored rate fields
    // are printed after the totals. With 2 required, 2.1 x 5 less 10% is 9.45, and 20% more is
    // 11.34.
    const Result edited =
        RunDvtool({"rate-edit", project, "1", "1", "Required Quantity", "2", "close"}, dir.path());
    EXPECT_EQ(edited.out, "accepted\nline\tBrick\t2\t5\t2.1\tnr\t6\t5\t0\t10\t9.45\t20\t0\t11.34\tC1\n"
                          "net\t9.45\ngross\t11.34\nNet Rate\t9.45\nNetRateVal\t9.45\nGross Rate\t11.34\n");
    // A fresh run that makes no edit gets the same figures, which shows that the quantity of 2 was
    // stored in the file by the run before.
    const Result closed = RunDvtool({"rate-close", project, "1"}, dir.path());
    EXPECT_EQ(closed.out, "Net Rate\t9.45\nNetRateVal\t9.45\nGross Rate\t11.34\n");
}

TEST(RatesDvtool, LibraryItems) {
    testsupport::TempDir dir;
    const QString library = dir.file("lib.dvl");
    {
        jet::ConnectionPtr con = NewLibrary(library);
        AddLine(con, 1, {{"BuyRate", 98765.432}});
        con->Close();
    }
    const Result closed = RunDvtool({"rate-close", library, "1"}, dir.path());
    // A library item has a single Rate field, where a project item prints three, and 98765.432 is
    // written to it with two decimals.
    EXPECT_EQ(closed.out, "Rate\t98765.43\n") << closed.err.toStdString();

    {
        jet::ConnectionPtr con = Open(library);
        // Dropping one column is enough to make the library count as an older layout.
        ratesfx::Exec(con, "ALTER TABLE tblRates DROP COLUMN Adjust");
        con->Close();
    }
    // The first run upgrades the library but still fails and writes no rate. The next run finds
    // the column back and shows the line with its old figures.
    const Result older = RunDvtool({"rate-close", library, "1"}, dir.path());
    EXPECT_EQ(older.exitCode, 1);
    EXPECT_EQ(older.out, "asked This library has been upgraded. Please try again\n");
    const Result again = RunDvtool({"rate-lines", library, "1"}, dir.path());
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_TRUE(again.out.endsWith("net\t98765.43\ngross\t98765.43\n")) << again.out.toStdString();
}

} // namespace

namespace {

// Each command builds on the lines left by the earlier ones, so the order is fixed: three lines
// are added, one quantity is changed, a composite is made of them, and the last line is deleted.
TEST(RatesDvtool, BuildUpCommands) {
    testsupport::TempDir dir;
    const QString project = dir.file("job.dvp");
    const QString book = NewPriceBook(dir.file("book.dvr"));
    NewProject(project)->Close();

    EXPECT_EQ(RunDvtool({"rate-setup", project, "1", book}, dir.path()).out,
              "caption\tBuild Rate - Price Book " + book + "\n");
    const Result missing = RunDvtool({"rate-setup", project, "1", dir.file("gone.dvr")}, dir.path());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out,
              "asked Unable to locate price book " + dir.file("gone.dvr") +
                  ". Please choose a valid resource library.\nasked No Resource library selected\n");

    // The bricks cost 60 for 12, or 5 each, and the 10% discount brings the line to 4.5. The
    // stored 54 is the same discount taken off the full 60.
    const Result brick = RunDvtool({"rate-add", project, "1", "1", "resource", book}, dir.path());
    EXPECT_EQ(brick.out,
              "stored\t1\t60\t12\t54\t0\t10\t0\t0\t0\n"
              "line\tBricks\t1\t0\t1\tnr\t12\t5\t0\t10\t4.5\t0\t0\t4.5\tB1\nnet\t4.50\ngross\t4.50\n")
        << brick.err.toStdString();
    for (int i = 0; i < 2; ++i) {
        const Result mortar = RunDvtool({"rate-add", project, "1", "7", "composite", book}, dir.path());
        EXPECT_TRUE(mortar.out.startsWith("stored\t1\t80\t1\t80\t0\t0\t0\t0\t-1\n"))
            << mortar.out.toStdString();
    }
    {
        jet::ConnectionPtr con = Open(project);
        // Different quantities tell the two mortar lines apart in the checks below.
        ratesfx::Exec(con, "UPDATE tblRates SET ReqQuantity = 0.75 WHERE ItemID = 2");
        con->Close();
    }
    // The new composite is priced at the sum of the lines, 4.5 + 0.75 x 80 + 80 = 144.5. The two
    // mortar lines stay separate build rows, each with its own quantity, and are not merged into
    // one of 1.75.
    const Result made = RunDvtool({"add-composite", project, "1", book}, dir.path());
    EXPECT_EQ(made.out, "composite\t8\tComposite Name\tCost Code\tx\t144.5\tGeneral\tGeneral\tGeneral\n"
                        "build\t1\t8\t1\t0\nbuild\t7\t8\t0.75\t-1\nbuild\t7\t8\t1\t-1\n")
        << made.err.toStdString();
    const Result cancelled = RunDvtool({"add-composite", project, "1", book, "cancel"}, dir.path());
    EXPECT_EQ(cancelled.exitCode, 0);
    EXPECT_EQ(cancelled.out, "");

    const Result kept = RunDvtool({"rate-delete", project, "1", "3", "no"}, dir.path());
    EXPECT_TRUE(kept.out.startsWith("asked Delete the resource, Mortar?\n")) << kept.out.toStdString();
    EXPECT_EQ(kept.out.count("\nline\t"), 3); // the question, then all three lines
    // 4.5 + 60 = 64.50 is left, so the full mortar line went; losing the 0.75 one would have left
    // 84.50.
    const Result deleted = RunDvtool({"rate-delete", project, "1", "3", "yes"}, dir.path());
    EXPECT_TRUE(deleted.out.endsWith("net\t64.50\ngross\t64.50\n")) << deleted.out.toStdString();
}

} // namespace

namespace {

// Each category list depends on the choice to its left, and where no choice is given its first row
// is taken. Without arguments that means Brick, Common and Standard, whose one entry is shown.
TEST(RatesDvtool, Browse) {
    testsupport::TempDir dir;
    const QString book = NewBrowseBook(dir.file("book.dvr"));
    const Result first = RunDvtool({"browse", book, "resources"}, dir.path());
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(first.out, "cat1\tBrick\ncat1\tSteel\ncat2\tCommon\ncat2\tFacing\ncat3\tStandard\n"
                         "entry\tCommon brick\t0.45\tnr\tCB1\n");
    const Result facing = RunDvtool({"browse", book, "resources", "Brick", "Facing"}, dir.path());
    EXPECT_TRUE(facing.out.endsWith(
        "cat3\tRed\nentry\tRed smooth\t0.80\tnr\tFB1\nentry\tRed rustic\t0.90\tnr\tFB2\n"))
        << facing.out.toStdString();
    // Off the rows of the Cat1 list: the lists to its right are read again for the current row, Brick.
    const Result missing = RunDvtool({"browse", book, "resources", "Stone"}, dir.path());
    EXPECT_EQ(missing.out, first.out);
    const Result steel = RunDvtool({"browse", book, "resources", "Steel"}, dir.path());
    EXPECT_TRUE(steel.out.endsWith("cat2\tBars\ncat3\tMild\nentry\tMild bar\t620.00\tnr\tMS1\n"))
        << steel.out.toStdString();
    const Result composites = RunDvtool({"browse", book, "composites"}, dir.path());
    EXPECT_EQ(composites.out, "cat1\tMixes\ncat2\tSite\ncat3\tMortar\nentry\tMortar\t80.00\tm3\tM1\n");
    // An unknown kind of entry is a usage error with exit code 2, distinct from the 1 of a command
    // that fails.
    EXPECT_EQ(RunDvtool({"browse", book, "items"}, dir.path()).exitCode, 2);
}

} // namespace

namespace {

TEST(RatesDvtool, ItemDrillDownAndOlderLines) {
    testsupport::TempDir dir;
    const QString book = NewItemBook(dir.file("book.dvr"));
    const QString project = dir.file("job.dvp");
    // The drill-down and the older composite command store lines in the older columns, so the
    // project's table needs them first.
    AddOlderRateColumns(NewProject(project));
    // Choosing the item at level 3 stores its line and moves to level 4, which shows the same
    // list; the first "up" therefore only returns to level 3. "top" jumps from level 2 straight to
    // 0, and "up" at level 0 stays there.
    const Result walk = RunDvtool({"rate-drill", project, "1", book, "top", "Walls", "Brick", "Facing",
                                   "Facing brick wall", "up", "up", "top", "up"},
                                  dir.path());
    EXPECT_EQ(walk.exitCode, 0) << walk.err.toStdString();
    EXPECT_EQ(walk.out,
              "level 0\tWalls\nlevel 1\tBlock|Brick\nlevel 2\tFacing\n"
              "level 3\tFair face|Facing brick wall\n"
              "stored\t21\tFacing brick wall\t1\t45.5\t45.5\t\t\t5\t0\n"
              "level 4\tFair face|Facing brick wall\n"
              "level 3\tFair face|Facing brick wall\nlevel 2\tFacing\nlevel 0\tWalls\nlevel 0\tWalls\n");
    const Result composite = RunDvtool({"rate-add-older-composite", project, "1", book, "7"}, dir.path());
    EXPECT_EQ(composite.exitCode, 0) << composite.err.toStdString();
    EXPECT_TRUE(composite.out.startsWith("stored\t7\tMortar\t1\t80\t80\t1\t1\t0\t-1\n"))
        << composite.out.toStdString();

    // The current layout of the rate table lacks the older columns: refused, nothing written.
    const QString current = dir.file("current.dvp");
    NewProject(current);
    const Result refused = RunDvtool({"rate-add-older-composite", current, "1", book, "7"}, dir.path());
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, "asked The rate table of this bill has no column Calculation.\n");
    // The count is read from the file itself, to prove that the refusal came before any row was
    // added.
    EXPECT_EQ(Rows(Open(current), "SELECT COUNT(*) FROM tblRates"), QStringList({"0"}));
}

} // namespace
