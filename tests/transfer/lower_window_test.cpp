// The lower grid in the bill window: the remembered library shown when the project opens, the main window's
// lgBill command, the strip's buttons pressed with the mouse and a library row dropped on the bill grid.
#include "BillCommandsFixture.h"

#include "platform/grid/Grid.h"
#include "platform/ui/ScriptedAnswers.h"
#include "transfer/LowerGrid.h"
#include "transfer/frmBill2LowerGrid.h"

#include "OtherWriter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolButton>
#include <memory>

namespace {

// Every test starts from one library holding a chain of three rows: D at level 0, D20 at level 1
// and G20.010 at level 2. The library is recorded as the last one used before a window is opened.
// The static helpers read a grid through its recordset and send mouse and drag events straight to
// the widgets, so a test needs no real pointer.
class LowerWindowTest : public billcmdfx::BillCommandsTest {
protected:
    LowerWindowTest() {
        // The service is given the address of a member, so it has to be taken out again before
        // this object goes; the destructor does that.
        Service<LowerGridMaker>::Install(&lowerGridMaker);
        QDir(dir.path()).mkpath("Libraries");
        library = dir.file("Libraries/walls.dvl");
        EXPECT_EQ(clsDBManagement().CreateDescLibrary(library), 0);
        // D20 carries the use code G20, and the row below it is coded G20.010, not D20.010. Going
        // down from D20 therefore finds its child through the use code, and the join test can tell
        // the two prefixes apart.
        Run({"INSERT INTO tblMainData ([Primary Code], [Level], Description) VALUES ('D', 0, 'Masonry')",
             "INSERT INTO tblMainData ([Primary Code], [Level], Description, [Use]) VALUES ('D20', 1, "
             "'Brick', "
             "'G20')",
             "INSERT INTO tblMainData ([Primary Code], [Level], Description, Units) VALUES ('G20.010', 2, "
             "'Half brick wall', 'm2')"},
            library);
        // Read when the project opens, so a test that wants another remembered library must save
        // its own before calling OpenBill.
        SaveSetting("Defaults", "LastDlib", library);
        CurrentBillPath = path; // as opening the document sets it
    }
    ~LowerWindowTest() override {
        // The destructor body runs before the members are destroyed, so the service is cleared
        // while the maker still exists. The bill path is a global and would otherwise carry over
        // into the next test.
        Service<LowerGridMaker>::Install(nullptr);
        CurrentBillPath.clear();
    }

    // Walks a clone, so that reading to the end does not move the current row of the grid under
    // test. A grid with no data source gives an empty list, the same as one with no rows.
    static QStringList GridCodes(grid::Grid* g) {
        QStringList codes;
        const jet::RecordsetPtr rs = g->DataSource();
        if (!rs) return codes;
        const jet::RecordsetPtr rows = rs->Clone();
        for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext())
            codes << rows->Value("Primary Code").toString();
        return codes;
    }
    // A press and release of the left button in the middle of the button, as a person's click arrives.
    static void ClickButton(QToolButton* b) {
        const QPoint p = b->rect().center();
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // Qt reports the buttons still down after the event, so a release names the left
            // button as its cause but has none held.
            QMouseEvent e(type, p, b->mapToGlobal(p), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(b, &e);
        }
        QApplication::processEvents();
    }
    // The row of the lower library grid made current, as a click on it does.
    static void PickRow(frmBill2* w, const QString& code) {
        const jet::RecordsetPtr rs = w->grdLib->DataSource();
        rs->MoveFirst();
        // ASSERT_TRUE leaves this helper, not the test that called it: a code that is not found is
        // recorded as a failure, the bookmark stays as it was and the test carries on.
        ASSERT_TRUE(rs->FindValue("Primary Code", code));
        w->grdLib->SetBookmark(rs->GetBookmark());
    }
    // visualRect answers in viewport coordinates, which is why the cell events are sent to the
    // viewport and not to the grid itself. Row and column count from 0.
    static QPoint CellCentre(grid::Grid* g, int row, int col) {
        return g->visualRect(g->model()->index(row, col)).center();
    }
    // A double-click on a cell as the mouse gives it: press, release, double-click, release.
    static void DoubleClickCell(grid::Grid* g, int row, int col) {
        const QPoint p = CellCentre(g, row, col);
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                          QEvent::MouseButtonRelease}) {
            const bool down = type != QEvent::MouseButtonRelease;
            QMouseEvent e(type, p, g->viewport()->mapToGlobal(p), Qt::LeftButton,
                          down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(g->viewport(), &e);
        }
        QApplication::processEvents();
    }
    // Qt's drag events of a drag from the control `source`: entering `target` at `at`, then the drop there.
    static void DragOnto(grid::Grid* target, const QString& source, const QPoint& at, bool drop = true) {
        // The events borrow the data without owning it, so it has to live until both have been
        // delivered.
        std::unique_ptr<QMimeData> data(grid::Grid::MakeDragData(source));
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target->viewport(), &enter);
        if (!drop) return;
        QDropEvent done(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target->viewport(), &done);
        QApplication::processEvents();
    }
    // A tool that cannot be found counts as unticked.
    bool Ticked(const char* key) {
        const bars::Tool* tool = main->ActiveBar21->FindTool("popLowerGrid", key);
        return tool && tool->Checked();
    }

    WindowLowerGridMaker lowerGridMaker;
    QString library;
};

TEST_F(LowerWindowTest, RememberedLibraryOpensAtLevelZeroAndProjectShowsItsOwnGrid) {
    frmBill2* w = OpenBill();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->lblLgrid->text(), "walls.dvl");
    EXPECT_FALSE(w->grdLib->isHidden());
    EXPECT_TRUE(w->grdBill2->isHidden());
    // The library has three rows, but the grid opens with the level 0 row alone.
    EXPECT_EQ(GridCodes(w->grdLib), QStringList({"D"}));
    EXPECT_TRUE(Ticked("lgLibrary"));
    EXPECT_FALSE(Ticked("lgBill"));
    EXPECT_EQ(w->grdLib->Columns(4)->Caption(), "Use Code");

    const QString other = NewBill("other.dvp");
    // A1 lies at level 5 and is still expected in the project grid, which is not held to level 0
    // as the library grid is on opening.
    Item("A1", 5, "First", "2", "m", "3", false, other);
    ui::ScriptedAnswers answers;
    // The file is queued before the click because the dialog is answered while Click runs; nothing
    // remaining afterwards proves that the dialog was asked for.
    answers.ExpectOpen(other);
    Click("lgBill");
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_FALSE(w->grdBill2->isHidden());
    EXPECT_TRUE(w->grdLib->isHidden());
    EXPECT_TRUE(w->chkCopyQuants->isVisibleTo(w));
    EXPECT_TRUE(w->chkItemOnly->isVisibleTo(w));
    EXPECT_EQ(w->lblLgrid->text(), "other.dvp");
    EXPECT_TRUE(Ticked("lgBill"));
    EXPECT_FALSE(Ticked("lgLibrary"));
    EXPECT_EQ(GridCodes(w->grdBill2), QStringList({"A1"}));
    EXPECT_TRUE(CurrentDescLibPath.isEmpty());

    answers.ExpectOpen(library);
    Click("lgLibrary");
    EXPECT_FALSE(w->grdLib->isHidden());
    EXPECT_TRUE(w->grdBill2->isHidden());
    EXPECT_FALSE(w->chkCopyQuants->isVisibleTo(w));
    EXPECT_EQ(GridCodes(w->grdLib), QStringList({"D"}));
}

TEST_F(LowerWindowTest, DroppedRowsBuildTheChainAndTheStripButtonsWalkBack) {
    frmBill2* w = OpenBill();
    ASSERT_TRUE(w);
    PickRow(w, "D");
    // The drop handler is called directly here, without Qt events. A drop copies the current
    // library row to the bill and takes the library grid one level down, so the next PickRow finds
    // its code there.
    w->grdBill_DragDrop("grdLib");
    EXPECT_EQ(GridCodes(w->grdLib), QStringList({"D20"}));
    PickRow(w, "D20");
    w->grdBill_DragDrop("grdLib");
    EXPECT_EQ(GridCodes(w->grdLib), QStringList({"G20.010"}));
    // With this ticked, G20.010 lands in the bill as D20.010, under the D20 dropped before it. The
    // tick lasts for one drop and is off again afterwards.
    w->chkJoin->setChecked(true);
    PickRow(w, "G20.010");
    w->grdBill_DragDrop("grdLib");
    EXPECT_EQ(GridCodes(w->grdBill), QStringList({"D", "D20", "D20.010"}));
    EXPECT_EQ(w->cData()->Value("Primary Code").toString(), "D20.010");
    EXPECT_FALSE(w->chkJoin->isChecked());

    // Going up one shows D20, so the third drop left the library grid at level 2, where the chain
    // ends.
    ClickButton(w->cmdUpOne);
    EXPECT_EQ(GridCodes(w->grdLib), QStringList({"D20"}));
    ClickButton(w->cmdTop);
    EXPECT_EQ(GridCodes(w->grdLib), QStringList({"D"}));
}

// A library row typed in the lower grid that the held library refuses keeps its level on Up One and Top,
// said with the file and why; once the library is free Up One writes it and goes on.
TEST_F(LowerWindowTest, ALibraryRowTheHeldLibraryRefusesKeepsItsLevelUntilWritten) {
    frmBill2* w = OpenBill();
    ASSERT_TRUE(w);
    grid::Grid* g = w->grdLib;
    ClickButton(w->cmdTop); // the top level is the one that can be typed in
    ASSERT_EQ(GridCodes(g), QStringList({"D"}));
    grid::Column* description = g->Columns("Description");
    ASSERT_TRUE(description);
    description->SetValue("Masonry work");
    ASSERT_TRUE(g->DataChanged());
    {
        // Holds the library until the end of this block; the Up One after the block is the first
        // to find it free.
        testsupport::OtherWriter other(library);
        ASSERT_TRUE(other.Held());
        ui::ScriptedAnswers answers;
        const QString said = "was not saved: the file " + library +
                             " could not be written: another program is using the file.";
        // One answer for each button, since both try to write the pending row before they leave
        // the level.
        answers.Expect(said, ui::vbOK).Expect(said, ui::vbOK);
        ClickButton(w->cmdUpOne);
        ClickButton(w->cmdTop);
        EXPECT_EQ(answers.Remaining(), 0);
        EXPECT_TRUE(g->DataChanged());
        EXPECT_EQ(description->Text(), "Masonry work");
    }
    ClickButton(w->cmdUpOne);
    EXPECT_FALSE(g->DataChanged());
    // Reads the library file itself, so the new text is shown to be stored and not just displayed
    // in the grid.
    EXPECT_EQ(Rows("SELECT Description FROM tblMainData WHERE [Primary Code] = 'D'", library),
              QStringList({"Masonry work"}));
}

TEST_F(LowerWindowTest, MissingLibraryIsSaidInARealMessageBox) {
    SaveSetting("Defaults", "LastDlib", dir.file("gone.dvl"));
    ui::ScriptedAnswers answers(ui::AnswerMode::PressButton);
    answers.Expect("Error finding the database", ui::vbOK);
    frmBill2* w = OpenBill();
    ASSERT_TRUE(w);
    EXPECT_EQ(answers.Remaining(), 0);
    // Opening a missing path must not leave a new, empty library behind.
    EXPECT_FALSE(QFile::exists(dir.file("gone.dvl")));
    EXPECT_TRUE(GridCodes(w->grdLib).isEmpty());
}

TEST_F(LowerWindowTest, QtDragEventsCopyALibraryRowAndABillRowOnTheLibraryOnlyRequeries) {
    frmBill2* w = OpenBill();
    ASSERT_TRUE(w);
    // This flag is global. Entering a grid sets it once the row under the pointer has been made
    // current, and the drop clears it, so the next drag places its row afresh.
    DragRowPlaced = false;
    DragOnto(w->grdLib, "grdLib", CellCentre(w->grdLib, 0, 0), false); // the drag starts over the top row
    EXPECT_TRUE(DragRowPlaced);
    // The bill is still empty and has no cell to aim at, so the middle of the viewport serves.
    DragOnto(w->grdBill, "grdLib", w->grdBill->viewport()->rect().center());
    EXPECT_FALSE(DragRowPlaced);
    EXPECT_EQ(GridCodes(w->grdBill), QStringList({"D"}));
    EXPECT_EQ(GridCodes(w->grdLib), QStringList({"D20"}));

    DragOnto(w->grdLib, "grdBill", CellCentre(w->grdLib, 0, 0));
    EXPECT_EQ(GridCodes(w->grdBill), QStringList({"D"}));
    EXPECT_EQ(GridCodes(w->grdLib), QStringList({"D20"}));

    // A drag that started in another program carries no mark of this one.
    QMimeData foreign;
    // The format and the grid name match a drag of our own. Were it accepted, the library's D20
    // would join the bill, which must still read D alone.
    foreign.setData(grid::kDragMimeType, "grdLib");
    QDropEvent drop(QPointF(w->grdBill->viewport()->rect().center()), Qt::CopyAction, &foreign,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->grdBill->viewport(), &drop);
    EXPECT_EQ(GridCodes(w->grdBill), QStringList({"D"}));
}

TEST_F(LowerWindowTest, FirstDragOverPlacesEvenTheTopRow) {
    Item("A", 0, "One", "", "", "");
    Item("B", 0, "Two", "", "", "");
    Item("C", 0, "Three", "", "", "");
    frmBill2* w = OpenBill();
    ASSERT_TRUE(w);
    // Starts on the third row, C, so that a move to the top row can be seen.
    w->grdBill->SetBookmark(w->grdBill->RowBookmark(2));
    DragRowPlaced = false;
    frmBill2LowerGrid::PlaceDragRow(w->grdBill, CellCentre(w->grdBill, 0, 0).y());
    EXPECT_EQ(w->cData()->Value("Primary Code").toString(), "A");
    frmBill2LowerGrid::PlaceDragRow(w->grdBill, CellCentre(w->grdBill, 1, 0).y()); // later ones do nothing
    EXPECT_EQ(w->cData()->Value("Primary Code").toString(), "A");
    DragRowPlaced = false;
}

TEST_F(LowerWindowTest, ACopiedPricedItemCountsInTheNetTotalAtOnce) {
    Item("A", 1, "Own", "2", "m", "3");
    const QString other = NewBill("other.dvp");
    Item("B1", 1, "Brought", "4", "m", "5", false, other);
    frmBill2* w = OpenBill();
    ASSERT_TRUE(w);
    // Quantity 2 at rate 3.
    EXPECT_EQ(w->lblTotal->text(), "£6.00");
    {
        ui::ScriptedAnswers answers;
        answers.ExpectOpen(other);
        Click("lgBill");
    }
    PriceBookPath = dir.file("book.dvr"); // copying rates needs a price book, even an empty one
    clsDBManagement().CreateResLibrary(PriceBookPath);
    w->chkCopyRates->setChecked(true);
    w->chkCopyQuants->setChecked(true);
    // The copy must raise the total without reopening the bill: 6.00 plus 4 at 5 makes 26.00,
    // which needs both the quantity and the rate to come across.
    DoubleClickCell(w->grdBill2, 0, 1);
    PriceBookPath.clear();
    EXPECT_EQ(GridCodes(w->grdBill), QStringList({"A", "B1"}));
    EXPECT_EQ(w->lblTotal->text(), "£26.00");
}

TEST_F(LowerWindowTest, DoubleClicksCopyAndDownOneLevelWarnsWhileAProjectIsShown) {
    frmBill2* w = OpenBill();
    ASSERT_TRUE(w);
    DoubleClickCell(w->grdLib, 0, 0);
    EXPECT_EQ(GridCodes(w->grdBill), QStringList({"D"}));
    EXPECT_EQ(GridCodes(w->grdLib), QStringList({"D20"}));

    const QString other = NewBill("other.dvp");
    Item("A1", 0, "First", "2", "m", "3", false, other);
    {
        ui::ScriptedAnswers answers;
        answers.ExpectOpen(other);
        Click("lgBill");
    }
    DoubleClickCell(w->grdBill2, 0, 1);
    // A1 was copied after D but is listed ahead of it, and it becomes the current row.
    EXPECT_EQ(GridCodes(w->grdBill), QStringList({"A1", "D"}));
    EXPECT_EQ(w->cData()->Value("Primary Code").toString(), "A1");

    ui::ScriptedAnswers answers(ui::AnswerMode::PressButton);
    answers.Expect("You must choose a library or bill for the lower grid", ui::vbOK);
    // With a project in the lower grid there is no library level to go down to, so the button
    // gives the warning and puts this tick back on.
    w->chkCopyItem->setChecked(false);
    ClickButton(w->cmdDown);
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_TRUE(w->chkCopyItem->isChecked());
}

} // namespace
