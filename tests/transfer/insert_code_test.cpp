// Insertion by typed code without a window: the walk down the lower library grid, the rogue and "Replace *"
// dialogs answered by a script, and the quantity given to the item reached.
#include "LowerGridFixture.h"

#include "library/CodeInsert.h"
#include "platform/ui/ScriptedAnswers.h"
#include "transfer/InsertCode.h"

#include "DbTestSupport.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <sqlite3.h>

namespace {

// The rogue and "Replace *" dialogs: what they were shown, and the answers in turn (Cancel when none is
// left).
struct ScriptedDialogs : CodeInsertDialogs {
    std::optional<RogueDetails> EnterRogue(const QString& code, bool showUnits) override {
        shown << "rogue " + code + (showUnits ? " units" : "");
        // takeFirst needs a list with something in it, so the empty case is decided first. A
        // std::nullopt put in the queue acts as Cancel too, which lets a script cancel between two
        // answers.
        return rogues.isEmpty() ? std::nullopt : rogues.takeFirst();
    }
    std::optional<QString> ReplaceStar(const QString& description) override {
        shown << "replace " + description;
        return replacements.isEmpty() ? std::nullopt : replacements.takeFirst();
    }
    // Queued before the press that uses them. Each dialog takes one answer from the front, and
    // answers left over stay for the next press.
    QList<std::optional<RogueDetails>> rogues;
    QList<std::optional<QString>> replacements;
    // One log for both kinds of dialog, so comparing it also checks the order they came in. It
    // grows from press to press until a test clears it.
    QStringList shown;
};

class InsertCodeTest : public lowerfx::LowerGridTest {
protected:
    // The override hides the base fixture's SetUp, so that has to be called here, before entries
    // are added to its library.
    void SetUp() override {
        LowerGridTest::SetUp();
        AddEntries({{"K", 0, "Concrete work", "", ""},
                    {"K20", 1, "In situ concrete", "", ""},
                    {"K20.010", 2, "Slabs", "", ""},
                    {"K20.010.020", 3, "Thickness 150", "", ""},
                    {"K20.010.020.10", 4, "Reinforced slab", "t", ""},
                    {"K20.010.020.20", 4, "Allowance", "%", ""},
                    {"K20.010.020.30", 4, "Blinding", "m2", ""},
                    {"K20.010.020.40", 4, "Bar * mm", "t", ""},
                    {"K20.010.030", 3, "Concrete * thick * wide", "", ""}});
    }
    // "Insert Code" pressed with the code, the quantity and the classification boxes.
    void Press(const QString& code, const QString& quantity = "2.5", const QString& group = "") {
        CodeInsertEntry e;
        e.code = code;
        e.quantity = quantity;
        e.group = group;
        // The walk is over when this returns, so a test reads the tables directly afterwards.
        // Answers for the dialogs must be queued before it.
        PressInsertCode(bill.get(), lower.get(), e, dialogs);
    }
    // Ordered by ItemID, so an expected list checks that each heading was written before what lies
    // under it. The columns of a row are joined by "|", as in "K20|1|In situ concrete".
    QStringList Items() {
        return Rows("SELECT [Primary Code], [Level], Description FROM tblMainData ORDER BY ItemID");
    }
    // Reads both quantity columns because they can differ: the "%" item gives "2.50|0.025". A
    // result with one entry also shows that the code is in the bill once. The code goes into the
    // SQL as it is, so it must hold no apostrophe.
    QStringList Quantity(const QString& code) {
        return Rows("SELECT Quantity, [Actual Quantity] FROM tblMainData WHERE [Primary Code] = '" + code +
                    "'");
    }
    // Reads the whole table with no filter by item, so a row added to the wrong item makes the
    // comparison fail as well.
    QStringList Dims() {
        return Rows(
            "SELECT ItemID, A, B, C, TimesIn, TimesInVal, OrderNo FROM tblCalculations ORDER BY DimID");
    }
    // Item numbers are given on insert, so tests read them back instead of assuming them. A code
    // that is not in the bill gives an empty string, because value(0) allows an empty list.
    QString Id(const QString& code) {
        return Rows("SELECT ItemID FROM tblMainData WHERE [Primary Code] = '" + code + "'").value(0);
    }
    // The slab of the library's chain already in the bill: 50 t at 96.00, one dimension row.
    void PricedSlab() {
        // The headings go in with the codes and descriptions of the library, so a later press
        // finds the chain in place and adds no heading.
        Item("K", 0, "Concrete work");
        Item("K20", 1, "In situ concrete");
        Item("K20.010", 2, "Slabs");
        Item("K20.010.020", 3, "Thickness 150");
        Item("K20.010.020.10", 4, "Reinforced slab", "50", "t");
        // The dimension row comes to 50 × 1 × 1 × 1 = 50, the same as the item's quantity. The
        // quantity is totalled again from the dimensions on an insert, so without this row the 50
        // would be lost from the new total.
        Run({"UPDATE tblMainData SET [Net Rate] = '96.00', NetRateVal = 96, [Actual Quantity] = 50 WHERE "
             "[Primary Code] = 'K20.010.020.10'",
             "INSERT INTO tblCalculations (ItemID, A, B, C, TimesIn, TimesInVal, OrderNo) VALUES (" +
                 Id("K20.010.020.10") + ", 50, 1, 1, '1', 1, 1)"});
    }

    // Each test gets a new fixture object and so an empty script, but within one test the log and
    // the unused answers carry over between presses.
    ScriptedDialogs dialogs;
};

// The first press types the code with a small k and must still reach the library's K entries; the
// second must find what the first one added.
TEST_F(InsertCodeTest, TheChainIsAddedOnceAndEachInsertAddsADimensionRowToTheItem) {
    OpenWithLibrary();
    Press("k20.010.020.10");
    EXPECT_EQ(Items(), QStringList({"K|0|Concrete work", "K20|1|In situ concrete", "K20.010|2|Slabs",
                                    "K20.010.020|3|Thickness 150", "K20.010.020.10|4|Reinforced slab"}));
    EXPECT_EQ(CurrentCode(), "K20.010.020.10");
    const QString id = Id("K20.010.020.10");
    EXPECT_EQ(Quantity("K20.010.020.10"), QStringList({"2.50|2.50"}));
    // The typed quantity becomes the TimesIn of a new row with A, B and C at 1, so the row comes
    // to 1 × 1 × 1 × 2.5 = 2.5.
    EXPECT_EQ(Dims(), QStringList({id + "|1|1|1|2.5|2.5|1"}));

    Press("K20.010.020.10", "1.25");
    EXPECT_EQ(Items().size(), 5) << "neither the headings nor the item come again";
    // The first row is left as it was and the second takes the next OrderNo. The item's quantity
    // is then the sum of both, 2.5 + 1.25 = 3.75.
    EXPECT_EQ(Dims(), QStringList({id + "|1|1|1|2.5|2.5|1", id + "|1|1|1|1.25|1.25|2"}));
    EXPECT_EQ(Quantity("K20.010.020.10"), QStringList({"3.75|3.75"}));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// A case names its unit through the code: the library entries made in SetUp decide whether it is
// "t", "%" or "m2".
struct UnitCase {
    const char* code;
    const char* quantity;
    const char* stored; // Quantity|Actual Quantity
};

// SetUp runs again for each case, so every case starts from a bill without the item and the stored
// quantity comes from one press.
class InsertCodeUnitTest : public InsertCodeTest, public ::testing::WithParamInterface<UnitCase> {};

// The quantity follows the rule of every measured item: rounded by the unit, "%" stored ÷ 100.
TEST_P(InsertCodeUnitTest, TheItemsQuantityFollowsItsUnit) {
    OpenWithLibrary();
    Press(GetParam().code, GetParam().quantity);
    EXPECT_EQ(Quantity(GetParam().code), QStringList({GetParam().stored}));
}

INSTANTIATE_TEST_SUITE_P(Units, InsertCodeUnitTest,
                         ::testing::Values(UnitCase{"K20.010.020.10", "2.5", "2.50|2.50"},
                                           UnitCase{"K20.010.020.20", "2.5", "2.50|0.025"},
                                           UnitCase{"K20.010.020.30", "3.4", "3|3"}));

TEST_F(InsertCodeTest, TheNewRowFollowsTheItemsRowsAndTheQuantityIsTheirTotal) {
    Item("K", 0, "Concrete work");
    Item("K20", 1, "In situ concrete");
    Item("K20.010", 2, "Slabs");
    Item("K20.010.020", 3, "Thickness 150");
    Item("K20.010.020.10", 4, "Reinforced slab", "12.00", "t");
    const QString id = Id("K20.010.020.10");
    // The row comes to 2 × 3 × 1 × 2 = 12, matching the item's 12.00. Its OrderNo is 3 although it
    // is the single row, which tells "highest plus one" (4) apart from "number of rows plus one"
    // (2).
    Run({"INSERT INTO tblCalculations (ItemID, A, B, C, TimesIn, TimesInVal, OrderNo) VALUES (" + id +
         ", 2, 3, 1, '2', 2, 3)"});
    OpenWithLibrary();
    Press("K20.010.020.10", "0.5");
    EXPECT_EQ(Items().size(), 5);
    EXPECT_EQ(Dims(), QStringList({id + "|2|3|1|2|2|3", id + "|1|1|1|0.5|0.5|4"}));
    // 12 from the row already there and 0.5 from the new one.
    EXPECT_EQ(Quantity("K20.010.020.10"), QStringList({"12.50|12.50"}));
}

// A quantity given to an item already priced changes the bill's total: the window's Net Total shows it.
TEST_F(InsertCodeTest, AQuantityGivenToAPricedItemRefreshesTheNetTotal) {
    PricedSlab();
    OpenWithLibrary();
    // Brings the total up to date with the rows written by SQL: 50 × 96.00 = 4,800.00. It gives
    // the test a known starting figure.
    bill->UpdateStatusBar();
    ASSERT_TRUE(bill->NetTotalText().endsWith("4,800.00")) << bill->NetTotalText().toStdString();
    Press("K20.010.020.10", "2");
    EXPECT_EQ(Quantity("K20.010.020.10"), QStringList({"52.00|52.00"}));
    // UpdateStatusBar is not called again here, so the new figure must come from the press itself:
    // 52 × 96.00 = 4,992.00.
    EXPECT_TRUE(bill->NetTotalText().endsWith("4,992.00")) << bill->NetTotalText().toStdString();
}

// Onto an item already in the bill, a quantity that would bring it past the money a bill can hold is
// refused: the item named with what it keeps, no row added; just under the limit it is added.
TEST_F(InsertCodeTest, AQuantityBringingAnItemPastTheMoneyLimitIsRefused) {
    PricedSlab();
    OpenWithLibrary();
    // Taken before the refused press, so that both tables can be compared whole afterwards.
    const QStringList items = Items(), dims = Dims();
    {
        // The block limits the script to the refused press; the accepted one further down runs
        // without it.
        ui::ScriptedAnswers answers;
        answers.Expect("was not kept", ui::vbOK);
        Press("K20.010.020.10", "1000000000000000"); // 1e15 × 96 passes 92,233,720,368,547,758.07
        ASSERT_EQ(answers.Log().size(), 1);
        // The whole prompt is compared, as it has to name the item, the limit and the quantity
        // kept. A change of wording in the message must be made here too.
        EXPECT_EQ(answers.Log()[0].prompt,
                  "The quantity its dimensions total for item K20.010.020.10 was not kept: the item would "
                  "come to more money than a bill can hold (more than 92,233,720,368,547,758.07). It keeps "
                  "50. The quantity was not added to its dimensions.");
    }
    EXPECT_EQ(Items(), items);
    // The new dimension row must not stay behind: left in place, it would enter the next total and
    // bring the refused quantity back.
    EXPECT_EQ(Dims(), dims);
    EXPECT_EQ(Quantity("K20.010.020.10"), QStringList({"50|50"}));
    // (900,000,000,000,000 + 50) × 96 = 86,400,000,000,004,800, which is below the limit. The 50
    // in the result shows that the old row was still there to be totalled.
    Press("K20.010.020.10", "900000000000000");
    EXPECT_EQ(Quantity("K20.010.020.10"), QStringList({"900000000000050.00|900000000000050.00"}));
}

TEST_F(InsertCodeTest, AnItemOnlyTheBillHasGetsTheQuantity) {
    Item("K", 0, "Concrete work");
    Item("K20", 1, "In situ concrete");
    Item("K20.010", 2, "Slabs");
    Item("K20.010.020", 3, "Thickness 150");
    Item("K20.010.020.90", 4, "Own item", "", "t");
    // Added after the item, so that the row reached and the newest row of the table are different
    // ones.
    Item("Z", 0, "Last item added");
    OpenWithLibrary();
    Press("K20.010.020.90", "4");
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(Quantity("K20.010.020.90"), QStringList({"4.00|4.00"}));
    EXPECT_EQ(Quantity("Z"), QStringList({"|"})) << "the last row of the table is not the item reached";
}

// The default quantity of 2.5 is passed here as well, but K20.010 ends at level 2, a heading, so
// no dimension row may come of it.
TEST_F(InsertCodeTest, ACodeEndingAboveLevelFourAddsTheChainAndNoQuantity) {
    OpenWithLibrary();
    Press("K20.010");
    EXPECT_EQ(Items(), QStringList({"K|0|Concrete work", "K20|1|In situ concrete", "K20.010|2|Slabs"}));
    EXPECT_TRUE(Dims().isEmpty());
}

TEST_F(InsertCodeTest, ACodeWithNoTopHeadingAddsNothingAndSaysWhy) {
    AddEntries({{"01", 0, "Preliminaries", "", ""}, {"01.010", 1, "Site", "", ""}});
    OpenWithLibrary();
    // Each case holds a code and a part of the message that explains why nothing was inserted.
    const struct {
        const char* code;
        const char* said;
    } cases[] = {{"X20.010.020.10", "the library has no top heading X for code X20.010.020.10"},
                 // A numeric library's codes: the walk's one-character top heading never matches.
                 {"01.010.030.010.010", "longer codes (such as 01)"},
                 {"", "no code was typed"}};
    for (const auto& c : cases) {
        // A new script for each case, so the log counts the messages of that press alone.
        ui::ScriptedAnswers answers;
        answers.Expect("Nothing was inserted", ui::vbOK);
        Press(c.code);
        ASSERT_EQ(answers.Log().size(), 1) << c.code;
        EXPECT_TRUE(answers.Log()[0].prompt.contains(c.said)) << answers.Log()[0].prompt.toStdString();
        // Checked inside the loop: the top heading fails before anything is written, so each case
        // begins with an empty bill.
        EXPECT_TRUE(Items().isEmpty()) << c.code;
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// K is found and added before K99 is looked up, so it stays in the bill. A missing level 1 ends in
// a message, while the deeper levels open the rogue dialog.
TEST_F(InsertCodeTest, AnUnknownLevelOneIsSaid) {
    OpenWithLibrary();
    ui::ScriptedAnswers answers;
    answers.Expect("Cannot add rogue with this code - please check and try again", ui::vbOK);
    Press("K99.010.020.10");
    EXPECT_EQ(Items(), QStringList({"K|0|Concrete work"}));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_TRUE(Dims().isEmpty());
}

// No answer is queued, so the first dialog is cancelled. The walk must not go on to ask for
// K20.050.020, and the two headings added before the Cancel stay.
TEST_F(InsertCodeTest, CancelInTheRogueDialogEndsTheWalk) {
    OpenWithLibrary();
    Press("K20.050.020.10");
    EXPECT_EQ(dialogs.shown, QStringList({"rogue K20.050"}));
    EXPECT_EQ(Items(), QStringList({"K|0|Concrete work", "K20|1|In situ concrete"}));
    EXPECT_TRUE(Dims().isEmpty());
}

TEST_F(InsertCodeTest, ARogueHeadingWithAUseCodeTakesTheChildrenOfThatHeading) {
    OpenWithLibrary();
    // Set apart from the entry that Press fills in, and expected on the rogue row: a rogue takes
    // the classification in force like other new items.
    NewItemTrade = "T1";
    dialogs.rogues << RogueDetails{"O'Neill's slabs", "", "K20.010"};
    Press("K20.050.020.10");
    // One dialog for the whole walk, as the two levels below come from the library through the use
    // code.
    EXPECT_EQ(dialogs.shown, QStringList({"rogue K20.050"}));
    EXPECT_EQ(Items(),
              QStringList({"K|0|Concrete work", "K20|1|In situ concrete", "K20.050|2|O'Neill's slabs",
                           "K20.050.020|3|Thickness 150", "K20.050.020.10|4|Reinforced slab"}));
    EXPECT_EQ(Rows("SELECT Trade FROM tblMainData WHERE [Primary Code] = 'K20.050'"), QStringList({"T1"}));
    EXPECT_EQ(Quantity("K20.050.020.10"), QStringList({"2.50|2.50"}));
}

TEST_F(InsertCodeTest, ARogueItemIsOfferedUnitsOnlyAtLevelFourAndTakesTheQuantity) {
    OpenWithLibrary();
    // Units given for the level-3 heading are not offered and not taken.
    dialogs.rogues << RogueDetails{"Own thickness", "t", "K20.010.040"}
                   << RogueDetails{"Own item", "nr", "K20.010.040.10"};
    Press("K20.010.040.10", "3");
    // K20.010.040 has no children in the library, so the next level is a rogue as well. The suffix
    // shows that units were offered for the second dialog and not for the first.
    EXPECT_EQ(dialogs.shown, QStringList({"rogue K20.010.040", "rogue K20.010.040.10 units"}));
    EXPECT_EQ(
        Rows(
            "SELECT [Primary Code], [Level], Units FROM tblMainData WHERE [Primary Code] LIKE 'K20.010.040%' "
            "ORDER BY ItemID"),
        QStringList({"K20.010.040|3|", "K20.010.040.10|4|nr"}));
    // Shown without decimals for "nr", so the unit given in the dialog already governs the
    // rounding of this first quantity.
    EXPECT_EQ(Quantity("K20.010.040.10"), QStringList({"3|3"}));
}

// Both functions work on their arguments alone, so no fixture or bill is needed. Without units the
// two headings give 2 and 3; with units the code is a level 4 item. One call of ReplaceFirstStar
// changes one star and leaves the second for the next call.
TEST(RogueLevelTest, UnitsMakeAnItemAndTheCodesLengthTheHeadingsLevel) {
    EXPECT_EQ(RogueLevel("K20.050", ""), 2);
    EXPECT_EQ(RogueLevel("K20.050.020", ""), 3);
    EXPECT_EQ(RogueLevel("K20.050.020.10", "m2"), 4);
    EXPECT_EQ(ReplaceFirstStar("a * b * c", "1"), "a 1 b * c");
}

TEST_F(InsertCodeTest, EachStarIsReplacedInTurnAndCancelKeepsTheRest) {
    OpenWithLibrary();
    dialogs.replacements << QString("150") << QString("300");
    Press("K20.010.030");
    // The second dialog is shown the text with 150 already in place, so the user sees which star
    // is being asked for.
    EXPECT_EQ(dialogs.shown,
              QStringList({"replace Concrete * thick * wide", "replace Concrete 150 thick * wide"}));
    EXPECT_EQ(Items().last(), "K20.010.030|3|Concrete 150 thick 300 wide");

    // The log still holds the two dialogs of the first press and would spoil the next comparison.
    dialogs.shown.clear();
    Press("K20.010.020.40");
    EXPECT_EQ(dialogs.shown, QStringList({"replace Bar * mm"})) << "Cancel is asked once";
    EXPECT_EQ(Items().last(), "K20.010.020.40|4|Bar * mm");
    // Cancel here leaves the star in the text but does not end the walk, unlike Cancel in the
    // rogue dialog: the item is added and gets its quantity.
    EXPECT_EQ(Quantity("K20.010.020.40"), QStringList({"2.50|2.50"}));
}

// A heading counts as present when its group matches too. The second press for G1~Ground adds
// nothing, while G2~First brings the whole chain of three again.
TEST_F(InsertCodeTest, AHeadingOfTheChosenGroupIsNotAddedAgain) {
    OpenWithLibrary();
    Press("K20.010", "1", "G1~Ground");
    Press("K20.010", "1", "G1~Ground");
    EXPECT_EQ(Items().size(), 3);
    Press("K20.010", "1", "G2~First");
    EXPECT_EQ(Rows("SELECT [Primary Code], [Group] FROM tblMainData ORDER BY ItemID"),
              QStringList({"K|G1~Ground", "K20|G1~Ground", "K20.010|G1~Ground", "K|G2~First", "K20|G2~First",
                           "K20.010|G2~First"}));
    EXPECT_EQ(NewItemGroup, "G2~First") << "the boxes stay in force for later additions";
}

TEST_F(InsertCodeTest, ABadQuantityOrNoLibraryIsRefusedAndAddsNothing) {
    OpenWithLibrary();
    for (const char* quantity : {"abc", "", " ", "nan"}) {
        ui::ScriptedAnswers answers;
        answers.Expect("Invalid value entered in the quantity of the code insert", ui::vbOK);
        Press("K20.010.020.10", quantity);
    }
    // The path is cleared after the library was opened, so the refusal has to depend on this path
    // and not on the grid that is still filled.
    CurrentDescLibPath.clear();
    ui::ScriptedAnswers answers;
    answers.Expect("There is no library selected. Please open a description library and try again", ui::vbOK);
    Press("K20.010.020.10");
    // Covers the four refused quantities and the press without a library together.
    EXPECT_TRUE(Items().isEmpty());
}

TEST_F(InsertCodeTest, AFailedRogueInsertIsReportedAndEndsTheWalk) {
    OpenWithLibrary();
    // A TEMP trigger belongs to the connection that made it, so it has to be created on the bill's
    // own handle. It is not stored in the bill's file. RAISE(ABORT) makes the insert of K20.050
    // fail with the text that the message must show.
    ASSERT_EQ(
        sqlite3_exec(bill->conData()->Handle(),
                     "CREATE TEMP TRIGGER refuse BEFORE INSERT ON tblMainData "
                     "WHEN NEW.[Primary Code] = 'K20.050' BEGIN SELECT RAISE(ABORT, 'refused by test'); END",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    // A usable answer, so that the walk ends because of the failed insert and not because of a
    // Cancel.
    dialogs.rogues << RogueDetails{"Special", "", "K20.010"};
    ui::ScriptedAnswers answers;
    answers.Expect("refused by test", ui::vbNo);
    Press("K20.050.020.10");
    // K and K20 were added before the failure and stay; nothing below K20.050 is tried.
    EXPECT_EQ(Items().size(), 2);
    EXPECT_TRUE(Dims().isEmpty());
}

// The starter library that ships: a handful of trades, and every measured item under them reached by its code
// with the quantity typed, through its own headings and without a rogue.
TEST_F(InsertCodeTest, EveryItemOfTheShippedStarterLibraryIsReachedByItsCode) {
    const QString build = testsupport::BinaryDir().isEmpty()
                              ? QCoreApplication::applicationDirPath() + "/../.."
                              : testsupport::BinaryDir();
    const QString shipped = QDir::cleanPath(build + "/bin/estimate.dvl");
    const QString starter = dir.file("estimate.dvl");
    // Works on a copy in the test's own folder, so the library in the build folder is not the one
    // opened.
    ASSERT_TRUE(QFile::copy(shipped, starter)) << shipped.toStdString();
    // QFile::copy carries the permissions over, so a read-only original would give a read-only
    // copy.
    QFile(starter).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    OpenWithLibrary(starter);
    EXPECT_EQ(Shown(), QStringList({"A", "B", "C", "D", "E", "F"}));

    jet::ConnectionPtr con;
    ASSERT_EQ(OpenConnection(con, starter, QString()), 0);
    // Units tell items from headings here: a heading has Null. The codes are read through a
    // separate connection, closed before the presses begin.
    const QStringList items = testsupport::Rows(
        con, "SELECT [Primary Code] FROM tblMainData WHERE Units IS NOT NULL ORDER BY [Primary Code]");
    con->Close();
    // The lower bound also keeps the loop below from passing with nothing to check.
    EXPECT_GE(items.size(), 30);
    EXPECT_LE(items.size(), 60);
    for (const QString& code : items) {
        Press(code, "2");
        // Compares the actual quantity as a number, because its text depends on the unit's
        // rounding. A "%" item would hold 0.02 here and fail.
        const QStringList quantity =
            Rows("SELECT [Actual Quantity] FROM tblMainData WHERE [Primary Code] = '" + code + "'");
        // Must stop the test on failure, since the next line reads the first element. Two rows
        // would mean that an item was added again.
        ASSERT_EQ(quantity.size(), 1) << code.toStdString() << " was not added once";
        EXPECT_EQ(quantity[0].toDouble(), 2.0) << code.toStdString();
    }
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join('\n').toStdString();
}

} // namespace
