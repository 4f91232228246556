// The bill grid's events in the window: the right-click paste of a quantity, the Delete key, double clicks,
// drag and drop, the sticky classification values; and their logic without the window.
#include "BillWindowFixture.h"
#include "bill/BillEvents.h"
#include "bill/BillUndo.h"
#include "platform/ui/ScriptedAnswers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

using billfx::BillTest;
using billfx::BillWindowTest;

namespace {

// The series is the number before the first point times 100, so "7.2.1" gives 7 * 100 = 700. The
// second argument is handed back when the product does not fit 32 bits: 30000000 * 100 is
// 3,000,000,000, above 2,147,483,647, and the result is 5. An empty optional is a different answer
// from 0: it means there was no point to split at.
TEST(MMHWSeriesOfTest, NumericPrefixTimesAHundred) {
    EXPECT_EQ(MMHWSeriesOf("7.2.1", 5), std::optional<qint32>(700));
    EXPECT_EQ(MMHWSeriesOf("A.2", 5), std::optional<qint32>(0));        // not a number
    EXPECT_EQ(MMHWSeriesOf("400.1", 5), std::optional<qint32>(40000));  // past 16 bits
    EXPECT_EQ(MMHWSeriesOf("30000000.1", 5), std::optional<qint32>(5)); // past 32 bits: unchanged
    EXPECT_EQ(MMHWSeriesOf("721", 5), std::nullopt);                    // no point: nothing changes
}

// Both targets of a drop are covered: a list of bookmarks, and an empty list, which falls back to
// the recordset's current record.
TEST_F(BillTest, AClassificationDropSetsTheSelectedRowsOrTheCurrentOne) {
    Item("A.10", 2, "One");
    Item("A.20", 2, "Two");
    Item("A.30", 2, "Three");
    HeadlessBillOpen bill(path);
    ASSERT_EQ(bill.Open(), 0);
    const jet::RecordsetPtr rs = bill.cData();
    QList<qint64> selected;
    // The bookmarks are gathered in reverse of the code order, so the result cannot depend on a
    // selection that runs from top to bottom.
    for (const char* code : {"A.30", "A.10"}) {
        rs->MoveFirst();
        rs->FindValue("Primary Code", code);
        selected << rs->GetBookmark();
    }
    ASSERT_EQ(SetClassificationValue(rs, selected, "Trade", "Joinery"), 0);
    // With an empty selection the position of the recordset decides which row is written, so it
    // has to stand on A.20 before the call.
    rs->MoveFirst();
    rs->FindValue("Primary Code", "A.20");
    ASSERT_EQ(SetClassificationValue(rs, {}, "Trade", "Brickwork"), 0);
    // A field that is no classification is ignored and still reported as 0; the row check below
    // shows that A.20 keeps the description "Two".
    EXPECT_EQ(SetClassificationValue(rs, {}, "Description", "Not a classification"), 0);
    EXPECT_EQ(Rows("SELECT Trade, Description FROM tblMainData ORDER BY [Primary Code]"),
              QStringList({"Joinery|One", "Brickwork|Two", "Joinery|Three"}));
}

// Gives each test a bill of three items and one heading, plus the toolbar tools whose ticks the
// double clicks change. Tests that need other data run their SQL before OpenWindow, so that the
// window loads it.
class EventsTest : public BillWindowTest {
protected:
    void SetUp() override {
        BillWindowTest::SetUp();
        for (const char* key : {"dimensions", "buildrate"})
            bar->FindBand("barProject")->AddTool(bar->NextToolID(), key);
        // The "buildrate" key exists in two bands, and each has its own tick to be checked.
        bar->AddBand("pfrmTools", "Tools", bars::BandKind::Toolbar)->AddTool(bar->NextToolID(), "buildrate");
        // The sticky values must start empty, because a visited row fills only those that hold
        // nothing yet.
        ClearNewItemDefaults();
        NewItemType.clear();
        NewItemSupplier.clear();
        // The quantities choose the paste case: A.10 holds 1 and is overwritten without a
        // question, A.20 holds 3 and asks first. A.30, of type 1, is the heading and has no
        // quantity.
        Item("A.10", 2, "One", "1", "m", "4");
        Item("A.20", 2, "Three", "3", "m", "5");
        Item("A.30", 1, "Heading");
        Item("A.40", 2, "Four", "4", "m", "6");
    }

    // Makes the row with that code current in the grid, in the column of that caption.
    void GoTo(frmBill2* w, const QString& code, const QString& column = "Primary Code") {
        // A failed ASSERT returns from this helper only: the column is then not set, but the
        // calling test runs on with the failure recorded.
        ASSERT_TRUE(w->grdBill->SetBookmark(BookmarkOf(w, code)));
        w->grdBill->SetCol(w->grdBill->Columns(column)->Index());
    }

    // Found in the clone, which shares cData's bookmarks: the grid itself then moves to the row.
    grid::Bookmark BookmarkOf(frmBill2* w, const QString& code) {
        const jet::RecordsetPtr rs = w->RsClone();
        rs->MoveFirst();
        EXPECT_TRUE(rs->FindValue("Primary Code", code));
        return rs->GetBookmark();
    }

    // sendEvent delivers the key synchronously, so the grid's handling is over when this returns
    // and the event can live on the stack.
    static void Press(QWidget* target, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
    }

    // Ordered by ItemID, so rows come in the order they were added; a row without a quantity shows
    // as its code and a bare bar, "A.30|".
    QStringList Quantities() {
        return Rows("SELECT [Primary Code], Quantity FROM tblMainData ORDER BY ItemID");
    }

    // The tool is dereferenced without a check, so the band and key must be among those added in
    // SetUp.
    bool Ticked(const char* band, const char* key) { return bar->FindTool(band, key)->Checked(); }
};

TEST_F(EventsTest, PastingOntoAQuantityOfOneAsksNothingAndTheCommitLeavesOneDimensionRow) {
    frmBill2* w = OpenWindow();
    // The unit after the number is dropped: "25 m" pastes as 25.
    QGuiApplication::clipboard()->setText("25 m");
    GoTo(w, "A.10", "Quantity");
    {
        ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
        // The handler is given only the button, so the paste goes to the grid's current cell,
        // which GoTo has to set first.
        w->grdBill_MouseUp(Qt::RightButton);
        EXPECT_EQ(s.Log().size(), 0);
    }
    EXPECT_EQ(w->grdBill->Columns("Quantity")->Value().toDouble(), 25);
    Press(w->grdBill, Qt::Key_Down); // the user leaves the row: the row is written and the quantity committed
    EXPECT_EQ(Rows("SELECT Quantity FROM tblMainData WHERE [Primary Code] = 'A.10'"), QStringList({"25"}));
    // The dimension row must multiply out to the quantity: 1 * 1 * 1 * 25 = 25.
    EXPECT_EQ(Rows("SELECT c.A, c.B, c.C, c.TimesInVal FROM tblCalculations c INNER JOIN tblMainData m "
                   "ON c.ItemID = m.ItemID WHERE m.[Primary Code] = 'A.10'"),
              QStringList({"1|1|1|25"}));
}

TEST_F(EventsTest, PastingOntoAnyOtherQuantityAsksFirst) {
    // The item's dimension row agrees with its stored quantity: only the pasted cell differs from it.
    Run({"INSERT INTO tblCalculations (ItemID, A, B, C, TimesIn, TimesInVal, OrderNo) SELECT ItemID, 1, 1, "
         "1, '3', 3, 1 FROM tblMainData WHERE [Primary Code] = 'A.20'"});
    frmBill2* w = OpenWindow();
    QGuiApplication::clipboard()->setText("25");
    GoTo(w, "A.20", "Quantity");
    ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
    // Answering No must leave the row unedited, which is why DataChanged is checked before the
    // second try.
    s.Expect("Are you sure you want to paste here?", ui::vbNo);
    w->grdBill_MouseUp(Qt::RightButton);
    EXPECT_FALSE(w->grdBill->DataChanged());
    s.Expect("Are you sure you want to paste here?", ui::vbYes);
    w->grdBill_MouseUp(Qt::RightButton);
    EXPECT_EQ(w->grdBill->Columns("Quantity")->Value().toDouble(), 25);
    // Leaving the row commits the pasted quantity: the money follows it, and so do the dimension rows.
    Press(w->grdBill, Qt::Key_Down);
    // The rate is 5, so the money goes from 3 * 5 = 15 to 25 * 5 = 125.
    EXPECT_EQ(
        Rows("SELECT Quantity, [Actual Quantity], [Actual Quantity] * NetRateVal FROM tblMainData WHERE "
             "[Primary Code] = 'A.20'"),
        QStringList({"25|25|125"}));
    // The existing dimension row is brought from 3 to 25; a second row beside it would show here
    // as another line.
    EXPECT_EQ(Rows("SELECT c.A, c.B, c.C, c.TimesInVal FROM tblCalculations c INNER JOIN tblMainData m "
                   "ON c.ItemID = m.ItemID WHERE m.[Primary Code] = 'A.20'"),
              QStringList({"1|1|1|25"}));
}

// Each of the four tries breaks one rule: the text must start with a number, the button must be
// the right one, the column must be Quantity and the row must be an item.
TEST_F(EventsTest, NothingIsPastedOffTheRulesOfThePaste) {
    frmBill2* w = OpenWindow();
    ui::ScriptedAnswers s(ui::AnswerMode::PressButton); // no question may come
    QGuiApplication::clipboard()->setText("abc 25");
    GoTo(w, "A.20", "Quantity");
    w->grdBill_MouseUp(Qt::RightButton); // the clipboard starts with a letter
    // From here the clipboard is valid, so only the button, the column or the row can stop the
    // paste.
    QGuiApplication::clipboard()->setText("25");
    w->grdBill_MouseUp(Qt::LeftButton);
    GoTo(w, "A.20", "Description");
    w->grdBill_MouseUp(Qt::RightButton);
    GoTo(w, "A.30", "Quantity");
    w->grdBill_MouseUp(Qt::RightButton); // a heading
    EXPECT_FALSE(w->grdBill->DataChanged());
}

TEST_F(EventsTest, TheDeleteKeyDeletesTheSelectedRowsAndNothingWithoutASelection) {
    frmBill2* w = OpenWindow();
    GoTo(w, "A.10");
    {
        ui::ScriptedAnswers s(ui::AnswerMode::PressButton); // no selection: no question, nothing deleted
        Press(w->grdBill, Qt::Key_Delete);
    }
    EXPECT_EQ(Quantities().size(), 4);

    // All rows but the heading are selected, and the current row is then put on that heading: the
    // deletion must follow the selection and not the current row.
    for (const char* code : {"A.10", "A.20", "A.40"})
        w->grdBill->AddSelBookmark(BookmarkOf(w, code));
    GoTo(w, "A.30");
    {
        ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
        // One question covers the whole selection, however many rows it holds.
        s.Expect("Do you want to delete the selected rows?", ui::vbYes);
        Press(w->grdBill, Qt::Key_Delete);
    }
    EXPECT_EQ(Quantities(), QStringList({"A.30|"}));
    EXPECT_EQ(CodeAt(w->grdBill, w->grdBill->GetBookmark()), "A.30"); // the selection reached the end

    ui::ScriptedAnswers s(ui::AnswerMode::PressButton); // three undos bring them back, the last deleted first
    EXPECT_EQ(w->Undo(), 0);
    // Each deleted row is an undo step of its own. A.40 was deleted last, so the first undo brings
    // back that row alone.
    EXPECT_EQ(Codes(w->cData()), QStringList({"A.30", "A.40"}));
    EXPECT_EQ(w->Undo(), 0);
    EXPECT_EQ(w->Undo(), 0);
    EXPECT_EQ(w->grdBill->ApproxCount(), 4);
    // The fourth undo finds no step left: it shows the message and still returns 0.
    s.Expect("Nothing to undo", ui::vbOK);
    EXPECT_EQ(w->Undo(), 0);
}

TEST_F(EventsTest, TheDeleteKeyWithOneSelectedRowAsksAboutTheCurrentItem) {
    frmBill2* w = OpenWindow();
    GoTo(w, "A.20");
    w->grdBill->AddSelBookmark(w->grdBill->GetBookmark());
    ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
    // A selection of one row takes the single-row path, whose question names the item by its
    // description instead of speaking of selected rows.
    s.Expect("Do you want to delete Three", ui::vbYes);
    Press(w->grdBill, Qt::Key_Delete);
    EXPECT_EQ(Codes(w->cData()), QStringList({"A.10", "A.30", "A.40"}));
}

TEST_F(EventsTest, DeletingTheOnlyItemEmptiesTheGridAndUndoShowsItAgain) {
    Run({"DELETE FROM tblMainData WHERE [Primary Code] <> 'A.10'"});
    frmBill2* w = OpenWindow();
    ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
    s.Expect("Do you want to delete One", ui::vbYes);
    EXPECT_EQ(w->DeleteSingleRow(), 0);
    // With no rows the grid has no current row either, so the undo must restore the row and also
    // make it current again.
    EXPECT_EQ(w->grdBill->ApproxCount(), 0);
    EXPECT_EQ(w->Undo(), 0);
    EXPECT_EQ(w->grdBill->ApproxCount(), 1);
    EXPECT_EQ(CodeAt(w->grdBill, w->grdBill->GetBookmark()), "A.10");
}

TEST_F(EventsTest, DoubleClicksOnTheQuantityOpenTheDimensionSheetOfItemsOnly) {
    frmBill2* w = OpenWindow();
    ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
    GoTo(w, "A.30", "Quantity");
    // A heading gets a message instead of a sheet, and the sheet's item id stays at 0, meaning no
    // item was taken up.
    s.Expect("Invalid Units", ui::vbOK);
    w->grdBill_DblClick();
    EXPECT_EQ(coldims->Item(path)->lngBillId, 0);

    EXPECT_FALSE(coldims->Item(path)->Loaded());

    GoTo(w, "A.20", "Quantity");
    w->grdBill_DblClick();
    EXPECT_EQ(coldims->Item(path)->lngBillId, IdOf("A.20"));
    EXPECT_TRUE(coldims->Item(path)->Loaded());
    EXPECT_TRUE(Ticked("barProject", "dimensions"));
}

TEST_F(EventsTest, ADoubleClickOnThePluggedRateOfAnItemAsksAndComesBackToTheItem) {
    // The plugged rate consists of two parts, a UID on the item and a tblRates row whose BillID is
    // the ItemID. Deleting it must clear both, hence the "0|0" further down.
    Run({"UPDATE tblMainData SET UID = ItemID + 15000 WHERE [Primary Code] = 'A.20'",
         "INSERT INTO tblRates (BillID, Description, NetRate) SELECT ItemID, 'Plugged', 5 FROM tblMainData "
         "WHERE [Primary Code] = 'A.20'"});
    frmBill2* w = OpenWindow();
    GoTo(w, "A.20", "Net Rate");
    ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
    // No ends the double click here: the rate row stays and the second message does not follow.
    s.Expect("This item has a plugged rate. Do you want to delete it?", ui::vbNo);
    w->grdBill_DblClick();
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblRates"), QStringList({"1"}));

    s.Expect("This item has a plugged rate. Do you want to delete it?", ui::vbYes);
    s.Expect("The rate build-up window is not part of this program.", ui::vbOK);
    w->grdBill_DblClick();
    EXPECT_EQ(
        Rows("SELECT UID, (SELECT COUNT(*) FROM tblRates) FROM tblMainData WHERE [Primary Code] = 'A.20'"),
        QStringList({"0|0"}));
    // The build-up window did not open, so its tool must be left unticked in both bands.
    EXPECT_FALSE(Ticked("barProject", "buildrate"));
    EXPECT_FALSE(Ticked("pfrmTools", "buildrate"));
    EXPECT_EQ(CodeAt(w->grdBill, w->grdBill->GetBookmark()), "A.20");
}

TEST_F(EventsTest, VisitedRowsFillOnlyTheEmptyStickyValues) {
    Run({"UPDATE tblMainData SET Element = 'E2' WHERE [Primary Code] = 'A.20'",
         "UPDATE tblMainData SET Element = 'E4', Trade = 'T4' WHERE [Primary Code] = 'A.40'"});
    frmBill2* w = OpenWindow();
    GoTo(w, "A.10");
    // A.10 has no element of its own, so visiting it leaves the value empty and still open to the
    // next row.
    EXPECT_EQ(NewItemElement, "");
    GoTo(w, "A.20");
    EXPECT_EQ(NewItemElement, "E2");
    GoTo(w, "A.40");
    // Each value is filled on its own: A.40 cannot replace the E2 taken from A.20, yet its T4 goes
    // into the trade, which was still empty.
    EXPECT_EQ(NewItemElement, "E2");
    EXPECT_EQ(NewItemTrade, "T4");
}

TEST_F(EventsTest, ADragPlacesTheRowOnceAndADropFromTheBillItselfChangesNothing) {
    frmBill2* w = OpenWindow();
    GoTo(w, "A.10");
    // Every column is read, so a change to any field of any row would show in the comparison after
    // the drop.
    const QStringList before = Rows("SELECT * FROM tblMainData ORDER BY ItemID");
    // Row numbers count from 0, and half the row's height is added to aim at its middle rather
    // than its border.
    const int y = w->grdBill->rowViewportPosition(2) + w->grdBill->rowHeight(2) / 2; // the third row: A.30
    // No drag is really started here, so the flag is put into its starting state by hand.
    DragRowPlaced = false;
    w->grdBill_DragOver(y);
    EXPECT_TRUE(DragRowPlaced);
    EXPECT_EQ(CodeAt(w->grdBill, w->grdBill->GetBookmark()), "A.30");
    // A height of 1 lies in the first row, so without the flag the current row would jump from
    // A.30 to A.10.
    w->grdBill_DragOver(1); // later drag-overs of the same drag move nothing
    EXPECT_EQ(CodeAt(w->grdBill, w->grdBill->GetBookmark()), "A.30");
    // The argument names the source of the drag, here the grid itself. The drop also clears the
    // flag, so that the next drag can place its row again.
    w->grdBill_DragDrop("grdBill");
    EXPECT_FALSE(DragRowPlaced);
    EXPECT_EQ(Rows("SELECT * FROM tblMainData ORDER BY ItemID"), before);
}

} // namespace
