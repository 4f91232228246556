// The lower grid without its window: opening a library or another project, walking the library's levels and
// adding entries to the bill.
#include "LowerGridFixture.h"

#include "transfer/LowerGrid.h"

#include <QFile>

namespace {

using lowerfx::Entry;
using lowerfx::LowerGridTest;

// D20 refers to G20, so the list at level 2 is that of G20 while the bill keeps to D20: G20.010 is
// written as D20.010.
TEST_F(LowerGridTest, EntryReachedThroughUseLandsUnderTheHeadingItWasReachedFrom) {
    OpenWithLibrary();
    EXPECT_EQ(lower->LowerLevel, 0);
    EXPECT_EQ(Shown(), QStringList({"D"}));
    // Drop adds the entry and goes down into it, while Down further on goes down without adding.
    // That is why the bill has D and D20.010 but no row for D20.
    Drop("D");
    EXPECT_EQ(Shown(), QStringList({"D20"}));
    Down("D20");
    EXPECT_EQ(lower->LowerLevel, 2);
    EXPECT_EQ(lower->LevelCodes[1], "G20");
    EXPECT_EQ(Shown(), QStringList({"G20.010"}));
    Drop("G20.010");

    EXPECT_EQ(
        Rows("SELECT [Primary Code], [Level], [Secondary Code], Units FROM tblMainData ORDER BY ItemID"),
        QStringList({"D|0| |", "D20.010|2|D210|m2"}));
    EXPECT_EQ(CurrentCode(), "D20.010");
    // An entry without children leaves the grid on the list it was chosen from.
    EXPECT_EQ(lower->LowerLevel, 2);
    EXPECT_EQ(Shown(), QStringList({"G20.010"}));
}

TEST_F(LowerGridTest, UpAndTopGoBackToTheLevelsAbove) {
    OpenWithLibrary();
    Down("D");
    Down("D20");
    lower->DecrementGridLayer();
    EXPECT_EQ(lower->LowerLevel, 1);
    EXPECT_EQ(Shown(), QStringList({"D20"}));
    // Called twice from level 1: the second call finds the grid at the top already and must leave
    // it at level 0.
    lower->DecrementGridLayer();
    lower->DecrementGridLayer();
    EXPECT_EQ(lower->LowerLevel, 0);
    EXPECT_EQ(Shown(), QStringList({"D"}));
    Down("D");
    // The grid is at level 1 again at this point, so the list of D shows that it really went back.
    lower->TopLevel();
    EXPECT_EQ(lower->LowerLevel, 0);
    EXPECT_EQ(Shown(), QStringList({"D"}));
}

TEST_F(LowerGridTest, PatternCharactersAndQuotesInCodesAreTakenLiterally) {
    // "_" and "%" are wildcards in LIKE. Taken as a pattern, P_1 would list PA1.1 as well, and 50%
    // would list 5000.1; each such code has a neighbour here that would show the mistake.
    AddEntries({{"P_1", 0, "a", "", ""},
                {"PA1", 0, "b", "", ""},
                {"P_1.1", 1, "c", "", ""},
                {"PA1.1", 1, "d", "", ""},
                {"O'1", 0, "e", "", ""},
                {"O'1.5", 1, "f", "m", ""},
                {"50%", 0, "g", "", ""},
                {"5000", 0, "h", "", ""},
                {"50%.1", 1, "i", "", ""},
                {"5000.1", 1, "j", "", ""}});
    OpenWithLibrary();
    Down("P_1");
    EXPECT_EQ(Shown(), QStringList({"P_1.1"}));
    lower->TopLevel();
    Down("50%");
    EXPECT_EQ(Shown(), QStringList({"50%.1"}));
    lower->TopLevel();
    // An apostrophe ends a string in SQL. Drop takes the code through both paths, the insert into
    // the bill and the search for the children.
    Drop("O'1");
    EXPECT_EQ(Shown(), QStringList({"O'1.5"}));
    Drop("O'1.5");
    EXPECT_EQ(CurrentCode(), "O'1.5");
    EXPECT_EQ(Rows("SELECT Description FROM tblMainData WHERE [Primary Code] = 'O''1.5'"),
              QStringList({"f"}));
}

// The setting as it is saved, and how many rows of D20.010 two equal drops must leave.
struct DedupCase {
    const char* setting;
    int items;
};

class DedupTest : public LowerGridTest, public ::testing::WithParamInterface<DedupCase> {};

TEST_P(DedupTest, AutoDeDupDecidesWhetherAnEqualItemIsAddedAgain) {
    // Saved before the bill and the library are opened, so the value is in place whenever it is
    // read.
    SaveSetting("Defaults", "AutoDeDup", GetParam().setting);
    OpenWithLibrary();
    Down("D");
    Down("D20");
    Drop("G20.010");
    Drop("G20.010");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblMainData WHERE [Primary Code] = 'D20.010'"),
              QStringList({QString::number(GetParam().items)}));
    // Holds for each setting: when the second drop adds nothing, the item already there becomes
    // the current row.
    EXPECT_EQ(CurrentCode(), "D20.010");
}

// Of these values only "0" allows the second row; "2" acts like "1".
INSTANTIATE_TEST_SUITE_P(Settings, DedupTest,
                         ::testing::Values(DedupCase{"1", 1}, DedupCase{"0", 2}, DedupCase{"2", 1}));

// The first row has no Element, so the drop with E1~Walls finds no equal and adds one. The third
// drop finds that row and adds nothing, which leaves two rows, and E2~Floors then makes the third.
TEST_F(LowerGridTest, NewItemClassificationIsWrittenAndRestrictsTheEqualItemRule) {
    OpenWithLibrary();
    Down("D");
    Down("D20");
    Drop("G20.010"); // no Element
    NewItemElement = "E1~Walls";
    NewItemTrade = "T9"; // the trade takes no part in the rule
    Drop("G20.010");
    Drop("G20.010");
    EXPECT_EQ(Rows("SELECT Element, Trade FROM tblMainData ORDER BY ItemID"),
              QStringList({"|", "E1~Walls|T9"}));
    NewItemElement = "E2~Floors";
    Drop("G20.010");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblMainData"), QStringList({"3"}));
}

TEST_F(LowerGridTest, SortAfterAddZeroStillEndsSortedWithTheNewItemCurrent) {
    SaveSetting("Defaults", "SortAfterAdd", "0");
    // Z9 is in the bill first, so in order of adding it would come before D. The expected D, Z9 is
    // the sorted order.
    Item("Z9", 0, "Last");
    OpenWithLibrary();
    Drop("D");
    // The codes are read through a clone, so that the check of the current row afterwards concerns
    // the bill's own position.
    EXPECT_EQ(Codes(bill->cData()->Clone()), QStringList({"D", "Z9"}));
    EXPECT_EQ(CurrentCode(), "D");
}

TEST_F(LowerGridTest, MissingLibraryIsReportedAndNoFileIsMade) {
    const QString missing = dir.file("none.dvl");
    ui::ScriptedAnswers answers;
    // Queued before the library is opened, because the message comes during that call.
    answers.Expect("Error finding the database", ui::vbOK);
    OpenWithLibrary(missing);
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_FALSE(QFile::exists(missing));
    // The default library must not be created in place of the missing one either.
    EXPECT_FALSE(QFile::exists(DataFolder + "Libraries/estimate.dvl"));
    // An empty path means that no library is selected, so the missing file is not kept as the
    // current one.
    EXPECT_TRUE(CurrentDescLibPath.isEmpty());
}

TEST_F(LowerGridTest, NoLibraryEverChosenStartsEmptyWithoutAMessage) {
    Open();
    // Nothing is expected of this script; it is here to record any message, and the list of
    // prompts must stay empty.
    ui::ScriptedAnswers answers;
    lower->LowerGridLibrary();
    EXPECT_TRUE(answers.Prompts().isEmpty()) << answers.Prompts().join('|').toStdString();
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_TRUE(CurrentDescLibPath.isEmpty());
}

TEST_F(LowerGridTest, DefaultLibraryIsTheSecondWhenTheFirstIsMissing) {
    QDir(DataFolder).mkpath("Libraries");
    // The library of the fixture is copied under the one default name that is to be found, so the
    // D in the list proves that this file was opened.
    ASSERT_TRUE(QFile::copy(library, DataFolder + "Libraries/smm7-98-3.dvl"));
    Open();
    lower->LowerGridLibrary();
    // The path that was found is kept as the current library, although none had been chosen.
    EXPECT_EQ(CurrentDescLibPath, DataFolder + "Libraries/smm7-98-3.dvl");
    EXPECT_EQ(Shown(), QStringList({"D"}));
}

// ---- Another project ----

class LowerProjectTest : public LowerGridTest {
protected:
    void SetUp() override {
        LowerGridTest::SetUp();
        other = dir.file("other.dvp");
        clsDBManagement().CreateBill(other);
        jet::ConnectionPtr con;
        ASSERT_EQ(OpenConnection(con, other, QString()), 0);
        // The Locations run against the codes: A1 has B and Z1 has A. Sorting by Location
        // therefore gives Z1, A1, and sorting by code the reverse.
        const QVariantList rows[] = {{"A1", 5, "First", "m", "A1S", "B"},
                                     {"Z1", 5, "Other", "m", "Z1S", "A"}};
        for (const QVariantList& r : rows)
            ASSERT_EQ(con->Execute("INSERT INTO tblMainData ([Primary Code], [Level], Description, Units, "
                                   "[Secondary Code], Location, Quantity) VALUES (?, ?, ?, ?, ?, ?, '4')",
                                   r),
                      0);
        // ItemID 2 is Z1, the second row put into the new project. Its dimensions come to 2 × 2 ×
        // 1 × 1 = 4, the quantity given above.
        ASSERT_EQ(con->Execute("INSERT INTO tblCalculations (ItemID, A, B, C, TimesIn, TimesInVal, OrderNo) "
                               "VALUES (2, '2', '2', '1', '1', 1, 1)"),
                  0);
        // Closed so that the grid opens the project with no other connection of the test on it.
        con->Close();
    }
    // Writes the keys as sort1, sort2 and so on, counted from 1. The values are bound as
    // parameters, so a key with a bracket or semicolon is stored as it stands. Must be called
    // before the grid opens the project, which reads them then.
    void SetSortKeys(const QStringList& keys) {
        jet::ConnectionPtr con;
        ASSERT_EQ(OpenConnection(con, other, QString()), 0);
        for (int i = 0; i < keys.size(); ++i)
            ASSERT_EQ(con->Execute("INSERT INTO tblOptions (Name, [Value]) VALUES (?, ?)",
                                   {QString("sort%1").arg(i + 1), keys[i]}),
                      0);
        con->Close();
    }
    QString other;
};

// An empty list of keys means that the project has no sort options at all, which is a different
// case from three times "None".
struct SortCase {
    QStringList keys;
    const char* sql;
};

class LowerSortTest : public LowerProjectTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(LowerSortTest, OrderComesFromTheOtherProjectsOwnColumnsOnly) {
    if (!GetParam().keys.isEmpty()) SetSortKeys(GetParam().keys);
    jet::ConnectionPtr con;
    ASSERT_EQ(OpenConnection(con, other, QString()), 0);
    // Compares the SQL text itself; the grid is then opened on the same project to show that the
    // statement runs and returns both rows.
    EXPECT_EQ(LowerBillSql(con), GetParam().sql);
    con->Close();
    Open();
    lower->LowerGridBill(other);
    EXPECT_EQ(lower->Source(), LowerSource::Project);
    EXPECT_EQ(Shown().size(), 2);
    // Counts in the other project's file: sorting must leave its table and rows as they were.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblMainData", other), QStringList({"2"}));
}

// With no options the order is by Primary Code, with three times "None" by ItemID alone. A key
// that is not a column is left out. ItemID closes each order, so rows with equal keys keep a fixed
// sequence.
INSTANTIATE_TEST_SUITE_P(
    Keys, LowerSortTest,
    ::testing::Values(SortCase{{}, "SELECT * from tblMainData ORDER BY [Primary Code],[ItemID]"},
                      SortCase{{"Element", "Primary Code", "None"},
                               "SELECT * from tblMainData ORDER BY [Element], [Primary Code],[ItemID]"},
                      SortCase{{"None", "None", "None"}, "SELECT * from tblMainData ORDER BY [ItemID]"},
                      SortCase{{"Location", "x]; DROP TABLE tblMainData; --", "None"},
                               "SELECT * from tblMainData ORDER BY [Location],[ItemID]"}));

TEST_F(LowerProjectTest, RowKeepsItsCodesAndBringsItsDimensionsInOneGo) {
    // Puts Z1 first, so the row picked is not where ItemID or the code would place it.
    SetSortKeys({"Location", "None", "None"});
    Open();
    lower->LowerGridBill(other);
    EXPECT_EQ(Shown(), QStringList({"Z1", "A1"}));
    // Must be set before the add: it makes the dimension rows come along with the item.
    lower->CopyQuants = true;
    Pick("Z1");
    lower->AddRecordToProject();
    // A row from a project keeps both of its codes, unlike a library entry, which takes the code
    // of the heading it was reached from.
    EXPECT_EQ(Rows("SELECT [Primary Code], [Secondary Code], Quantity FROM tblMainData"),
              QStringList({"Z1|Z1S|4"}));
    EXPECT_EQ(Rows("SELECT A, B, TimesIn FROM tblCalculations"), QStringList({"2|2|1"}));
    EXPECT_EQ(CurrentCode(), "Z1");

    // The copy from another bill asks whether an equal heading is there already.
    EXPECT_TRUE(lower->FindEqualItem());
    // The same row is still in the bill, but while a chosen row is being copied the search must
    // answer no, so that the row is copied even if it has an equal.
    lower->CopyingChosenRow = true;
    EXPECT_FALSE(lower->FindEqualItem());
}

TEST_F(LowerProjectTest, RefusedAddLeavesNothingBehindAndIsReportedAfterThreeTries) {
    // Same code as the row to be copied but another description, so the insert is still tried and
    // meets the unique index.
    Item("Z1", 5, "Something else", "", "m");
    Run({"CREATE UNIQUE INDEX OneCode ON tblMainData ([Primary Code])"});
    Open();
    lower->LowerGridBill(other);
    lower->CopyQuants = true;
    Pick("Z1");
    ui::ScriptedAnswers answers;
    // The refusal is expected as one message, answered with No, however many tries came before it.
    answers.Expect("duplicate values", ui::vbNo);
    lower->AddRecordToProject();
    ASSERT_EQ(answers.Log().size(), 1);
    EXPECT_TRUE(answers.Log().first().prompt.contains("AddRecordToProject"));
    // The text is matched as the message spells it, so a change there must be made here too.
    EXPECT_TRUE(answers.Log().first().prompt.contains("Insert int tblmaindata"));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblMainData"), QStringList({"1"}));
    // With CopyQuants set, the dimensions belong to the same add as the item. A refused item must
    // leave none of them without an owner.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblCalculations"), QStringList({"0"}));
}

TEST_F(LowerProjectTest, ProjectThatCannotBeOpenedIsReported) {
    Open();
    ui::ScriptedAnswers answers;
    answers.Expect("Error Setting Connection to lower grid. ", ui::vbOK);
    lower->LowerGridBill(dir.file("none.dvp"));
    EXPECT_EQ(answers.Remaining(), 0);
    // Opening a project that does not exist must not create an empty one.
    EXPECT_FALSE(QFile::exists(dir.file("none.dvp")));
}

} // namespace
