// Deleting bill items into the undo tables and restoring them, without the window: the keys that come
// back, the ring of 500, the transaction around each deletion and undo, and where the bill ends.
#include "BillFixture.h"
#include "bill/BillOpen.h"
#include "bill/BillUndo.h"
#include "calc/BillRows.h"
#include "db/Lib1.h"
#include "platform/ui/ScriptedAnswers.h"

using billfx::BillTest;

namespace {

// Deletes items from a bill opened without its window, undoes the deletions and compares the
// tables with their state before. A deletion moves the item, its dimension rows and its rate lines
// into three "Deleted" tables and pushes the ItemID into the ring; an undo takes the latest id
// from the ring and moves the rows back. The ring belongs to the fixture and the undo tables to
// the project file, so both have to be in step after every success or failure. Questions and
// warnings are answered by a script, which must be set up before the call that asks.
class UndoTest : public BillTest {
protected:
    void SetUp() override {
        BillTest::SetUp();
        // Every item gets two dimension rows and one rate line, so the counts below are multiples
        // of 2 and 1 per deleted item.
        for (const char* code : {"A.10", "A.20", "A.30", "A.40"}) {
            Item(code, 2, QString("Item ") + code, "2", "m", "5");
            Run({QString(
                     "INSERT INTO tblCalculations (ItemID, A, B, C, TimesIn, TimesInVal, OrderNo, Notes1) "
                     "SELECT ItemID, 1, 2, 1, '1', 1, 1, 'first' FROM tblMainData WHERE [Primary Code] = "
                     "'%1'")
                     .arg(code),
                 QString("INSERT INTO tblCalculations (ItemID, A, B, C, TimesIn, TimesInVal, OrderNo) "
                         "SELECT ItemID, 0.5, 2, 1, '1', 1, 2 FROM tblMainData WHERE [Primary Code] = '%1'")
                     .arg(code),
                 QString("INSERT INTO tblRates (BillID, Description, NetRate, Profits) "
                         "SELECT ItemID, 'Labour', 5, 0 FROM tblMainData WHERE [Primary Code] = '%1'")
                     .arg(code)});
        }
    }
    void TearDown() override {
        // The bill is destroyed before the base fixture cleans up, so its connection does not
        // outlive that step.
        bill.reset();
        BillTest::TearDown();
    }

    // Opening is left to the tests, so that they can first change the tables or take a snapshot.
    void Open() {
        bill = std::make_unique<HeadlessBillOpen>(path);
        ASSERT_EQ(bill->Open(), 0);
    }

    // Everything a deletion touches, as the file holds it.
    QStringList Snapshot() {
        // Sorting by key makes the comparison independent of the physical order of the rows, which
        // changes when rows are deleted and inserted again.
        return Rows("SELECT * FROM tblMainData ORDER BY ItemID") +
               Rows("SELECT * FROM tblCalculations ORDER BY DimID") +
               Rows("SELECT * FROM tblRates ORDER BY ItemID");
    }

    // Makes the item with that code current.
    void GoTo(const QString& code) {
        const jet::RecordsetPtr rs = bill->cData();
        // Starting at the first row makes the search independent of where the previous step left
        // the recordset.
        rs->MoveFirst();
        ASSERT_TRUE(rs->FindValue("Primary Code", code)) << code.toStdString();
    }

    qint64 BookmarkOf(const QString& code) {
        // Fetching a bookmark moves the current row, so after several calls the last code asked
        // for is current.
        GoTo(code);
        return bill->cData()->GetBookmark();
    }

    QString CurrentCode() {
        const jet::RecordsetPtr rs = bill->cData();
        // A field can be read only on a row, so both ends are tested first.
        return rs->Eof() || rs->Bof() ? QString("<none>") : rs->Value("Primary Code").toString();
    }

    // Uses the bill's own connection, so the bill must be open.
    bool Has(const char* table) { return TableExists(table, bill->conData()); }

    std::unique_ptr<HeadlessBillOpen> bill;
    DeletedItemRing ring;
};

TEST(DeletedItemRingTest, KeepsTheLatest500AndStepsBackAroundTheEnd) {
    DeletedItemRing ring;
    // Ids 1 to 500 fill slots 0 to 499 and bring the position back to 0, where the next push
    // overwrites the oldest id.
    for (qint32 id = 1; id <= 501; ++id)
        ring.Push(id);
    EXPECT_EQ(ring.DeletedItemPos, 1); // 501 went into slot 0 over the first deletion
    EXPECT_EQ(ring.DeletedItemIds[0], 501);
    ring.StepBack();
    EXPECT_EQ(ring.DeletedItemPos, 0);
    // Stepping back from slot 0 wraps to 499, and the Advance below wraps the other way.
    ring.StepBack();
    EXPECT_EQ(ring.DeletedItemPos, 499);
    EXPECT_EQ(ring.DeletedItemIds[499], 500);
    ring.Advance();
    EXPECT_EQ(ring.DeletedItemPos, 0);
}

TEST_F(UndoTest, ThreeSelectedRowsDeletedThenRestoredOneByOneUnderTheirOwnKeys) {
    const QStringList before = Snapshot();
    Open();
    // Collecting the bookmarks leaves A.30 current; the deletion has to go by the selection, not
    // by the current row.
    const QList<qint64> selected = {BookmarkOf("A.10"), BookmarkOf("A.20"), BookmarkOf("A.30")};
    {
        ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
        s.Expect("Do you want to delete the selected rows?", ui::vbYes);
        RecordsetRows rows(*bill);
        rows.SetSelectedRows(selected);
        ASSERT_EQ(DeleteSelectedItems(*bill, ring, rows), 0);
        EXPECT_EQ(s.Log().size(), 1); // one question for all three
    }
    EXPECT_EQ(CurrentCode(), "A.40"); // the top row was selected: the row below the selection
    EXPECT_EQ(Codes(bill->cData()), QStringList({"A.40"}));
    // Three items with two dimension rows each give 6, and with one rate line each give 3.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblCalculationsDeleted"), QStringList({"6"}));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblRatesDeleted"), QStringList({"3"}));
    EXPECT_FALSE(ring.MultipleDeleteActive);

    // The position goes from 3 down to 0 over the three undos, taking A.30, A.20 and A.10 in turn.
    ASSERT_EQ(UndoLastDeletion(*bill, ring, bill->Rows()), 0); // the last deleted comes back first
    EXPECT_EQ(Codes(bill->cData()), QStringList({"A.30", "A.40"}));
    ASSERT_EQ(UndoLastDeletion(*bill, ring, bill->Rows()), 0);
    ASSERT_EQ(UndoLastDeletion(*bill, ring, bill->Rows()), 0);
    EXPECT_EQ(Codes(bill->cData()), QStringList({"A.10", "A.20", "A.30", "A.40"}));
    EXPECT_EQ(Snapshot(), before); // ItemIDs, DimIDs, rate lines and every value as they were
    // An undo empties the tables but does not drop them.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblMainDataDeleted"), QStringList({"0"}));
    {
        ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
        s.Expect("Nothing to undo", ui::vbOK);
        // Having nothing to undo is reported to the user and still returns 0. The position must
        // stay at 0 and not wrap to 499.
        EXPECT_EQ(UndoLastDeletion(*bill, ring, bill->Rows()), 0);
    }
    EXPECT_EQ(ring.DeletedItemPos, 0);

    bill->Close();
    // A new bill object on the same file shows that the clearing happens at open, while the ring
    // in the fixture lives on.
    bill.reset();
    Open(); // the open drops the undo store
    EXPECT_FALSE(Has("tblMainDataDeleted") || Has("tblCalculationsDeleted") || Has("tblRatesDeleted"));
}

TEST_F(UndoTest, ASingleDeletionAsksAndLeavesTheGridOnTheFollowingRow) {
    Open();
    GoTo("A.20");
    {
        ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
        s.Expect("Do you want to delete Item A.20", ui::vbNo);
        ASSERT_EQ(DeleteCurrentItem(*bill, ring, bill->Rows()), 0);
    }
    // The undo tables are made by the first confirmed deletion, so their absence shows that the
    // refusal came before any write.
    EXPECT_FALSE(Has("tblMainDataDeleted")); // No changes nothing
    EXPECT_EQ(ring.DeletedItemPos, 0);

    GoTo("A.20");
    ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
    s.Expect("Do you want to delete Item A.20", ui::vbYes);
    ASSERT_EQ(DeleteCurrentItem(*bill, ring, bill->Rows()), 0);
    EXPECT_EQ(CurrentCode(), "A.30");
    EXPECT_EQ(Codes(bill->cData()), QStringList({"A.10", "A.30", "A.40"}));
    GoTo("A.30");
    s.Expect("Do you want to delete Item A.30", ui::vbYes);
    ASSERT_EQ(DeleteCurrentItem(*bill, ring, bill->Rows()), 0);
    EXPECT_EQ(CurrentCode(), "A.40");
    s.Expect("Do you want to delete Item A.40", ui::vbYes); // the last row: the new last row is current
    ASSERT_EQ(DeleteCurrentItem(*bill, ring, bill->Rows()), 0);
    // A.20, A.30 and A.40 are gone, so the new last row is also the only one.
    EXPECT_EQ(CurrentCode(), "A.10");
    // Three confirmed deletions moved the position; the refused one did not.
    EXPECT_EQ(ring.DeletedItemPos, 3);
}

TEST_F(UndoTest, TheOnlyItemDeletedLeavesAnEmptyBillAndUndoShowsItAgain) {
    // The other items are removed directly, before the bill is opened, so they never enter the
    // undo tables or the ring.
    Run({"DELETE FROM tblMainData WHERE [Primary Code] <> 'A.10'"});
    Open();
    {
        ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
        s.Expect("Do you want to delete", ui::vbYes);
        ASSERT_EQ(DeleteCurrentItem(*bill, ring, bill->Rows()), 0);
    }
    EXPECT_EQ(bill->cData()->RecordCount(), 0);
    // The undo starts with no current row in an empty bill, and has to work without one.
    ASSERT_EQ(UndoLastDeletion(*bill, ring, bill->Rows()), 0);
    EXPECT_EQ(Codes(bill->cData()), QStringList({"A.10"}));
    // The join counts just the dimension rows that have an item, which are the two of A.10. A
    // plain count would include any rows left behind by the items removed at the start.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblCalculations c INNER JOIN tblMainData m ON c.ItemID = m.ItemID"),
              QStringList({"2"}));
}

TEST_F(UndoTest, NoCurrentRowWarnsAndDeletesNothing) {
    Open();
    bill->cData()->MoveLast();
    // One step past the last row leaves the recordset at its end, with no current item.
    bill->cData()->MoveNext();
    ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
    s.Expect("Select an item to delete first!", ui::vbOK);
    // The warning is the whole outcome: the call returns 0, as it does when the user answers No.
    EXPECT_EQ(DeleteCurrentItem(*bill, ring, bill->Rows()), 0);
    EXPECT_EQ(Codes(bill->cData()).size(), 4);
}

TEST_F(UndoTest, ADeletionWhoseLaterStepFailsLeavesTheItemItsDimensionsAndRatesAsTheyWere) {
    const QStringList before = Snapshot();
    Open();
    // An undo table of another shape: the copy of the item, after its rows were moved, fails.
    ASSERT_EQ(bill->conData()->Execute("CREATE TABLE tblMainDataDeleted (Other LONG)"), 0);
    // A.20 is neither the first nor the last row, so finding it current afterwards shows that the
    // position was kept.
    GoTo("A.20");
    {
        ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
        s.Expect("Do you want to delete", ui::vbYes);
        // By the time the copy fails, dimension and rate rows have already been moved; only a
        // rollback of the whole deletion can bring them back.
        EXPECT_NE(DeleteCurrentItem(*bill, ring, bill->Rows()), 0);
    }
    EXPECT_FALSE(LastErrorText.isEmpty());
    EXPECT_EQ(CurrentCode(), "A.20");
    // The snapshot is taken after closing, so it shows what was really committed to the file.
    bill->Close(); // nothing is left in an open transaction
    EXPECT_EQ(Snapshot(), before);
    // The id may enter the ring only once the deletion has succeeded, or the next undo would look
    // for an item that was never moved.
    EXPECT_EQ(ring.DeletedItemPos, 0); // nothing to undo
    bill.reset();
}

TEST_F(UndoTest, AFailedUndoChangesNothingAndCanBeRepeated) {
    Open();
    GoTo("A.30");
    {
        ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
        s.Expect("Do you want to delete", ui::vbYes);
        ASSERT_EQ(DeleteCurrentItem(*bill, ring, bill->Rows()), 0);
    }
    // A column the bill's rate lines do not have: the rate lines cannot go back, after the item did.
    ASSERT_EQ(bill->conData()->Execute("ALTER TABLE tblRatesDeleted ADD COLUMN Extra LONG"), 0);
    // The item itself has gone back when the rate lines fail, so the counts of 3 and 1 below prove
    // that its return was rolled back too.
    EXPECT_NE(UndoLastDeletion(*bill, ring, bill->Rows()), 0);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblMainData"), QStringList({"3"}));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblMainDataDeleted"), QStringList({"1"}));
    // The position still points behind the failed entry, which is what lets the same undo run
    // again.
    EXPECT_EQ(ring.DeletedItemPos, 1);

    // Giving tblRates the same extra column makes the two shapes match, and the repeated undo goes
    // through.
    ASSERT_EQ(bill->conData()->Execute("ALTER TABLE tblRates ADD COLUMN Extra LONG"), 0);
    ASSERT_EQ(UndoLastDeletion(*bill, ring, bill->Rows()), 0);
    EXPECT_EQ(Codes(bill->cData()), QStringList({"A.10", "A.20", "A.30", "A.40"}));
}

TEST_F(UndoTest, AProjectWithoutRateLinesDeletesAndRestoresWithoutThem) {
    // The table is dropped before the bill is opened, so the bill never sees rate lines.
    Run({"DROP TABLE tblRates"});
    Open();
    GoTo("A.10");
    {
        ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
        s.Expect("Do you want to delete", ui::vbYes);
        ASSERT_EQ(DeleteCurrentItem(*bill, ring, bill->Rows()), 0);
    }
    EXPECT_TRUE(Has("tblMainDataDeleted") && Has("tblCalculationsDeleted"));
    EXPECT_FALSE(Has("tblRatesDeleted"));
    ASSERT_EQ(UndoLastDeletion(*bill, ring, bill->Rows()), 0);
    EXPECT_EQ(Codes(bill->cData()), QStringList({"A.10", "A.20", "A.30", "A.40"}));
    // Four items with two dimension rows each: the two of A.10 came back although there was no
    // rate table.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblCalculations"), QStringList({"8"}));
}

TEST_F(UndoTest, AnItemWithoutDimensionsOrRatesStillMakesAllThreeUndoTables) {
    // The tables stay but are empty. Together with the test above this shows that an undo table
    // depends on its source table existing, not on there being rows to move.
    Run({"DELETE FROM tblCalculations", "DELETE FROM tblRates"});
    Open();
    ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
    s.Expect("Do you want to delete", ui::vbYes);
    ASSERT_EQ(DeleteCurrentItem(*bill, ring, bill->Rows()), 0);
    EXPECT_TRUE(Has("tblMainDataDeleted") && Has("tblCalculationsDeleted") && Has("tblRatesDeleted"));
}

} // namespace
