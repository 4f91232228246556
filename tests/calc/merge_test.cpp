// Merging another project into the open bill: what is carried, the multiple, and all-or-nothing.

#include "calc/mdlGlobalCheck.h"
#include "calc/mdlGlobalMerge.h"
#include "check_fixture.h"
#include "db/clsDBManagement.h"
#include "platform/ui/ScriptedAnswers.h"

#include <sqlite3.h>

namespace {

// Holds two project files: the open bill from the base class, which receives the merge, and a
// source project filled through src_. Tests change either side with plain SQL before calling
// Merge.
class MergeTest : public checkfx::BillTest {
protected:
    void SetUp() override {
        BillTest::SetUp();
        source_ = dir_.file("source.dvp");
        // Lays down the tables of a project, so the connection below opens a file that can take
        // the inserts.
        checkfx::MakeBill(source_);
        src_ = jet::Connection::Create();
        ASSERT_EQ(src_->Open(source_), 0);
        // ItemIDs in another order than the codes; the second item has a typed quantity only.
        Source(
            "INSERT INTO tblMainData (ItemID, [Primary Code], [Secondary Code], [Level], Description, Units, "
            "Quantity, [Actual Quantity], [Net Rate], NetRateVal, Element, Plot, Comments, UID) VALUES "
            "(4, 'B1', 'B1', 5, 'Contractor''s walls', '  m2 ', '6', '6', '10.50', 10.5, 'E~Ext', 'P1', "
            "'not carried', 77)");
        Source("INSERT INTO tblMainData (ItemID, [Primary Code], [Level], Description, Units, Quantity, "
               "[Actual Quantity]) VALUES (7, 'A1', 5, 'Typed', 'nr', '3', '3')");
        // A heading whose quantity is only blanks; it has to arrive as Null.
        Source("INSERT INTO tblMainData (ItemID, [Primary Code], [Level], Description, Quantity) VALUES "
               "(9, 'A', 0, 'Heading', '   ')");
        // Link names a row by its key in the source file. Copied rows get new keys, so the number
        // would point at some other row; Link and LinkType therefore arrive as Null.
        Source("INSERT INTO tblCalculations (ItemID, A, B, C, TimesIn, TimesInVal, OrderNo, Notes1, Link, "
               "LinkType) VALUES (4, 1, 1, 1, '2+4', 6, 1, 'Contractor''s note', 99, 'XXXS')");
        // The Null in A must stay Null and not turn into 0 or 1.
        Source("INSERT INTO tblCalculations (ItemID, A, B, C, TimesIn, TimesInVal, OrderNo) VALUES "
               "(4, NULL, 2, 1, '1', 1, 2)");
        Source("INSERT INTO tblRates (BillID, ResID, Cat1, Description, ReqQuantity, Units, BuyRate, Waste, "
               "Composite, Comments, SupplyQuant, NetRate, Profits, MCD, Adjust, Discount, Supplier) VALUES "
               "(4, 12, 'Labour', 'Contractor''s gang', 2, 'hr', 30, NULL, -1, 'O''Neill', 1, 60, 10, 2.5, "
               "5, 3, 'Acme')");
    }
    // gtest calls this even when SetUp failed part-way, so src_ may still be null.
    void TearDown() override {
        if (src_) src_->Close();
        BillTest::TearDown();
    }
    // Returns void because ASSERT needs that. A failure leaves this helper only, not the test that
    // called it.
    void Source(const QString& sql) {
        ASSERT_EQ(src_->Execute(sql), 0)
            << sql.toStdString() << ": " << src_->LastError().description.toStdString();
    }
    // An empty name stands for the source project. The error details are dropped here, so tests
    // that look at them call FNMergeFiles directly.
    int Merge(qint16 multiple, const QString& from = {}) {
        CalcError err;
        return FNMergeFiles(from.isEmpty() ? source_ : from, bill_.ID(), multiple, &err);
    }

    QString source_;
    jet::ConnectionPtr src_;
};

TEST_F(MergeTest, ItemsArriveInItemIdOrderWithTheirRowsAndTexts) {
    // An item already in the bill shows that the merge adds after what is there and leaves it
    // untouched.
    Item("Z9", "Existing", "m");
    ASSERT_EQ(Merge(1), 0);
    // The items follow their source ItemIDs 4, 7 and 9, giving B1, A1, A, where sorting by code
    // would give another order. The unit loses its blanks.
    EXPECT_EQ(
        Rows("SELECT [Primary Code], [Secondary Code], [Level], Description, Units, Quantity, "
             "[Actual Quantity], [Net Rate], NetRateVal, Element, Plot, Comments, UID FROM tblMainData "
             "ORDER BY ItemID"),
        QStringList({"Z9|<null>|5|Existing|m|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>",
                     "B1|B1|5|Contractor's walls|m2|6|6|10.50|10.5|E~Ext|P1|<null>|<null>",
                     "A1|<null>|5|Typed|nr|3|3|<null>|<null>|<null>|<null>|<null>|<null>",
                     "A|<null>|0|Heading|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>"}));
    // The item has a new key in this bill. Its dimension and rate rows must carry that key and not
    // the 4 they had in the source.
    const QString walls = Row("SELECT ItemID FROM tblMainData WHERE [Primary Code] = 'B1'");
    // Notes that were never filled arrive as empty text, while an unset number such as A stays
    // Null.
    EXPECT_EQ(
        Rows("SELECT ItemID, A, B, C, TimesIn, TimesInVal, OrderNo, Notes1, Notes2, Link, LinkType FROM "
             "tblCalculations ORDER BY DimID"),
        QStringList({walls + "|1|1|1|2+4|6|1|Contractor's note||<null>|<null>",
                     walls + "|<null>|2|1|1|1|2|||<null>|<null>"}));
    // Every value of the line, those that cost it among them.
    EXPECT_EQ(Rows("SELECT BillID, ResID, Cat1, Cat2, Description, ReqQuantity, Units, BuyRate, Waste, "
                   "Composite, Comments, SupplyQuant, NetRate, Profits, MCD, Adjust, Discount, Supplier "
                   "FROM tblRates"),
              QStringList({walls + "|12|Labour||Contractor's gang|2|hr|30|<null>|-1|O'Neill|1|60|10|2.5|5|3|"
                                   "Acme"}));
}

TEST_F(MergeTest, RateColumnsOnlyOneSideHasAreLeftOutQuietly) {
    // The two drops cover both directions: MCD exists only in the bill and arrives as Null,
    // Supplier exists only in the source and is left behind.
    Source("ALTER TABLE tblRates DROP COLUMN MCD");
    Run("ALTER TABLE tblRates DROP COLUMN Supplier");
    ui::ScriptedAnswers answers; // no message is expected
    ASSERT_EQ(Merge(1), 0);
    EXPECT_TRUE(answers.Log().isEmpty());
    EXPECT_EQ(Rows("SELECT SupplyQuant, NetRate, Profits, MCD, Adjust, Discount FROM tblRates"),
              QStringList({"1|60|10|<null>|5|3"}));
}

TEST_F(MergeTest, MultipleTakesEachTimesingWholeAfterTheCheck) {
    ASSERT_EQ(Merge(3), 0);
    // The brackets make the multiple apply to the whole entry: 3*(2+4) is 18, while 3*2+4 would be
    // 10.
    EXPECT_EQ(Rows("SELECT TimesIn FROM tblCalculations ORDER BY DimID"), QStringList({"3*(2+4)", "3*(1)"}));
    // The merge changes the timesing text only; the check works out the quantities from it.
    CheckCalculations(false);
    // B1 becomes 18 from its first row, as the second has a Null A and adds nothing. A1 has no
    // dimension row to carry the multiple, so its typed 3 stays.
    EXPECT_EQ(Rows("SELECT [Primary Code], Quantity FROM tblMainData ORDER BY ItemID"),
              QStringList({"B1|18", "A1|3", "A|<null>"}));
}

TEST_F(MergeTest, OwnFileIsCopiedOnce) {
    src_->Close();
    ASSERT_EQ(Merge(1), 0);
    // Here the bill is source and target at once. Rows added during the merge must not be read as
    // further input: 3 items become 6 and no more.
    ASSERT_EQ(Merge(1, path_), 0);
    EXPECT_EQ(Row("SELECT COUNT(*) FROM tblMainData"), "6");
    EXPECT_EQ(Row("SELECT COUNT(*) FROM tblCalculations"), "4");
    EXPECT_EQ(Row("SELECT COUNT(*) FROM tblRates"), "2");
}

TEST_F(MergeTest, DescriptionLibraryIsRefusedWithAMessage) {
    const QString library = dir_.file("lib.dvl");
    clsDBManagement().CreateDescLibrary(library);
    jet::ConnectionPtr lib = jet::Connection::Create();
    ASSERT_EQ(lib->Open(library), 0);
    // The library has an item of its own, so it is refused for its kind and not for being empty.
    ASSERT_EQ(lib->Execute("INSERT INTO tblMainData ([Primary Code], Description) VALUES ('L1', 'Lib item')"),
              0);
    lib->Close();
    ui::ScriptedAnswers answers;
    answers.Expect("is not a project", ui::vbOK);
    EXPECT_NE(Merge(1, library), 0);
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(Row("SELECT COUNT(*) FROM tblMainData"), "0");
}

TEST_F(MergeTest, OlderSourceLackingAColumnSaysSoForEachItem) {
    Source("ALTER TABLE tblMainData DROP COLUMN Plot");
    ui::ScriptedAnswers answers;
    // One message for each of the three source items. The merge still succeeds, unlike the rate
    // columns above, whose absence is not mentioned.
    for (int i = 0; i < 3; ++i)
        answers.Expect("Plot", ui::vbOK);
    ASSERT_EQ(Merge(1), 0);
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(Rows("SELECT Plot FROM tblMainData"), QStringList({"<null>", "<null>", "<null>"}));
}

TEST_F(MergeTest, RefusedStatementUndoesTheWholeMerge) {
    Item("Z9", "Existing", "m");
    // SQLite's RAISE(ABORT) takes back only the failing insert and leaves the transaction open.
    // Items and dimensions written earlier vanish only if the merge itself rolls back.
    ASSERT_EQ(sqlite3_exec(con()->Handle(),
                           "CREATE TRIGGER refuse BEFORE INSERT ON tblRates BEGIN "
                           "SELECT RAISE(ABORT, 'refused by test'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ui::ScriptedAnswers answers;
    answers.Expect("refused by test", ui::vbOK);
    // The multiple is irrelevant to the refusal; what counts is that only Z9 is left and no
    // dimension row remains.
    EXPECT_NE(Merge(2), 0);
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(Rows("SELECT [Primary Code] FROM tblMainData"), QStringList({"Z9"}));
    EXPECT_EQ(Row("SELECT COUNT(*) FROM tblCalculations"), "0");
}

// Another program writing the bill: the merge says which file could not be written and why, and changes
// nothing.
TEST_F(MergeTest, ABillAnotherProgramWritesIsSaidInWords) {
    Item("Z9", "Existing", "m");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path_).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once without writing anything, so the merge
    // meets a bill it cannot write.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    ui::ScriptedAnswers answers;
    answers.Expect(
        "Nothing was merged: the bill " + con()->Path() +
            " could not be written: another program is using the file. Close it there and try again.",
        ui::vbOK);
    EXPECT_NE(Merge(1), 0);
    EXPECT_EQ(answers.Remaining(), 0);
    // One failure must give one message, not one for each item or statement.
    EXPECT_EQ(answers.Log().size(), 1);
    // The lock is released before the bill is read back and the fixture closes its files.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(other);
    EXPECT_EQ(Rows("SELECT [Primary Code] FROM tblMainData"), QStringList({"Z9"}));
}

TEST_F(MergeTest, UnreadableSourceIsReportedWithItsReason) {
    ui::ScriptedAnswers answers;
    answers.Expect("Recordset failed SELECT * from tblMainData order by [ItemID]", ui::vbNo);
    CalcError err;
    // No file exists at this path. The merge reports it through the failed query for the items,
    // with the database's reason in the same message.
    EXPECT_NE(FNMergeFiles(dir_.file("missing.dvp"), bill_.ID(), 1, &err), 0);
    ASSERT_EQ(answers.Log().size(), 1);
    EXPECT_FALSE(err.description.isEmpty());
    EXPECT_TRUE(answers.Log()[0].prompt.contains(err.description)) << answers.Log()[0].prompt.toStdString();
    EXPECT_EQ(Row("SELECT COUNT(*) FROM tblMainData"), "0");
}

TEST_F(MergeTest, UnknownBillKeyIsAnInvalidArgument) {
    CalcError err;
    // The second argument has to be the key of an open bill, and this path is not one. The call
    // returns 5 before anything is copied.
    EXPECT_EQ(FNMergeFiles(source_, dir_.file("other.dvp"), 1, &err), 5);
    EXPECT_EQ(Row("SELECT COUNT(*) FROM tblMainData"), "0");
}

} // namespace
