// Grid layouts in tables.def, the standard grid look and the requery that keeps the user's place.

#include "core/GridHelpers.h"
#include "core/mdlGlobal.h"
#include "platform/grid/Grid.h"
#include "platform/grid/PendingEdit.h"
#include "platform/ui/ScriptedAnswers.h"

#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// A window holding a grid over an array of `columns` columns.
struct Form {
    QWidget window;
    grid::Grid* g;
    Form(const QString& formName, const QString& gridName, int columns) {
        window.setObjectName(formName);
        g = new grid::Grid(&window);
        g->setObjectName(gridName);
        g->SetArray(std::make_shared<grid::XArrayDB>(0, 4, 0, columns - 1));
    }
};

struct LayoutFolder : ::testing::Test {
    testsupport::TempDir dir;
    void SetUp() override { ConfigFolder = dir.path() + "/"; }
    void TearDown() override { ConfigFolder.clear(); }
};

TEST_F(LayoutFolder, OnlyGridsOfThreeColumnsOrMoreAreSaved) {
    Form two("frmA", "grdTwo", 2), three("frmA", "grdThree", 3);
    SaveGridLayout(two.g);
    EXPECT_FALSE(QFile::exists(GridLayoutFile()));
    EXPECT_EQ(LoadGridLayout(three.g), 1); // no file yet
    SaveGridLayout(three.g);
    ASSERT_TRUE(QFile::exists(ConfigFolder + "tables.def"));
    EXPECT_EQ(LoadGridLayout(two.g), 1); // the file holds no layout of this name
    EXPECT_EQ(LoadGridLayout(three.g), 0);
}

TEST_F(LayoutFolder, GridsOfOneNameOnDifferentWindowsKeepTheirOwnLayouts) {
    Form a("frmDimensions", "grdData", 4), b("frmLibrary", "grdData", 4);
    EXPECT_EQ(GridLayoutName(a.g), "frmDimensions-grdData");
    a.g->Columns(2)->SetVisible(false);
    b.g->Columns(3)->SetWidth(3000);
    SaveGridLayout(a.g);
    SaveGridLayout(b.g);
    a.g->Columns(2)->SetVisible(true);
    b.g->Columns(3)->SetWidth(100);
    ASSERT_EQ(LoadGridLayout(a.g), 0);
    ASSERT_EQ(LoadGridLayout(b.g), 0);
    EXPECT_FALSE(a.g->Columns(2)->Visible());
    EXPECT_EQ(a.g->Columns(3)->Width(), 1440);
    EXPECT_TRUE(b.g->Columns(2)->Visible());
    EXPECT_EQ(b.g->Columns(3)->Width(), 3000);

    // A window shown inside the main window's MDI area is still the form that names the layout.
    QMdiArea area;
    auto* form = new QWidget;
    form->setObjectName("frmBill2");
    auto* g = new grid::Grid(form);
    g->setObjectName("grdBill");
    area.addSubWindow(form);
    EXPECT_EQ(GridLayoutName(g), "frmBill2-grdBill");
}

TEST_F(LayoutFolder, DamagedFileIsReportedOnLoadAndReplacedOnSave) {
    Form f("frmBill2", "grdBill", 3);
    {
        QFile file(GridLayoutFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is not a layout file\n");
    }
    {
        ui::ScriptedAnswers answers;
        answers.Expect("(6147)", ui::vbOK);
        EXPECT_EQ(LoadGridLayout(f.g), 0);
    }
    SaveGridLayout(f.g);
    EXPECT_EQ(LoadGridLayout(f.g), 0);
    EXPECT_EQ(f.g->ColumnCount(), 3);
}

TEST(GridStyle, GivesTheStandardLook) {
    grid::Grid g;
    ApplyGridStyle(&g);
    EXPECT_EQ(g.EditBackColor(), QColor(0, 0, 255));
    EXPECT_EQ(g.EditForeColor(), QColor(255, 255, 255));
    EXPECT_EQ(g.BackColor(), QColor(255, 255, 255));
    EXPECT_EQ(g.SelectedBackColor(), QColor(0, 0, 0));
    EXPECT_EQ(g.SelectedForeColor(), QColor(255, 255, 255));
    EXPECT_EQ(g.font().family(), "Arial");
    EXPECT_EQ(g.font().pointSize(), 10);
    EXPECT_EQ(g.Styles("Selected").fontName, "Arial");
    EXPECT_EQ(g.Styles("highlightrow").fontSize, 10);
    EXPECT_TRUE(g.ScrollTrack());
}

// A grid over 60 items (ItemID, Description, Quantity), shown.
struct Items : ::testing::Test {
    testsupport::TempDir dir;
    jet::ConnectionPtr con = jet::Connection::Create();
    jet::RecordsetPtr rs = jet::Recordset::Create();
    grid::Grid g;

    void SetUp() override {
        const QString path = dir.file("bill.dvp");
        jet::CreateDatabase(path);
        con->Open(path);
        con->Execute(
            "CREATE TABLE tblMainData (ItemID COUNTER PRIMARY KEY, Description TEXT(50), Quantity TEXT(50))");
        con->BeginTrans();
        for (int i = 1; i <= 60; ++i)
            con->Execute("INSERT INTO tblMainData (Description) VALUES (?)", {QString::number(i)});
        con->CommitTrans();
        rs->Open("SELECT * FROM tblMainData ORDER BY ItemID", con);
        g.SetDataSource(rs);
        g.resize(400, 250);
        g.show();
        QApplication::processEvents();
    }
    int ItemAt(grid::Bookmark b) { return g.Columns("ItemID")->CellValue(b).toInt(); }
};

TEST_F(Items, RequeryPutsTheItemBackAtItsPlaceOnTheScreen) {
    g.SetFirstRow(g.BookmarkAt(20));
    ASSERT_TRUE(g.SetRow(3)); // item 24, fourth row on screen
    g.SetCol(2);
    con->Execute("DELETE FROM tblMainData WHERE ItemID < 10");
    RequeryKeepPosition(rs, &g);
    EXPECT_EQ(rs->Value("ItemID").toInt(), 24);
    EXPECT_EQ(ItemAt(g.GetBookmark()), 24);
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(ItemAt(g.FirstRow()), 21);
    EXPECT_EQ(g.Col(), g.Columns("Description")->Index());
    EXPECT_EQ(g.ApproxCount(), 51);

    // The item is gone after the requery: the first row becomes current.
    con->Execute("DELETE FROM tblMainData WHERE ItemID = 24");
    RequeryKeepPosition(rs, &g);
    EXPECT_EQ(rs->Value("ItemID").toInt(), 10);
    EXPECT_EQ(ItemAt(g.GetBookmark()), 10);

    // An item with fewer rows above it than its former screen row still ends current.
    g.SetFirstRow(g.BookmarkAt(0));
    g.SetRow(5);
    con->Execute("DELETE FROM tblMainData WHERE ItemID < 13");
    RequeryKeepPosition(rs, &g);
    EXPECT_EQ(ItemAt(g.GetBookmark()), 15);
}

TEST_F(Items, RequeryOfAnEmptyRecordsetDoesNothing) {
    con->Execute("DELETE FROM tblMainData");
    rs->Requery();
    g.Refresh();
    RequeryKeepPosition(rs, &g);
    EXPECT_EQ(g.ApproxCount(), 0);
    EXPECT_EQ(g.GetBookmark(), grid::kNoBookmark);
}

// A grid bound to a file holds its edit in its own pending edit: a row the file refuses is said in words,
// with the file and why, and keeps its change; each try is said; File > Exit is refused while it is held, and
// Esc undoes it.
TEST_F(Items, ARefusedRowIsSaidInWordsAndKeepsItsChange) {
    ASSERT_EQ(sqlite3_exec(con->Handle(),
                           "CREATE TRIGGER refuse BEFORE UPDATE ON tblMainData BEGIN SELECT "
                           "RAISE(ABORT, 'database or disk is full'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ui::ScriptedAnswers s;
    const QString said =
        "The change typed was not saved: the file " + con->Path() + " could not be written: ";
    s.Expect(said, ui::vbOK).Expect(said, ui::vbOK).Expect(said, ui::vbOK);
    const QString stored = g.Columns("Description")->Text();
    g.Columns("Description")->SetValue("typed");
    EXPECT_NE(g.Update(), 0);
    EXPECT_NE(g.Update(), 0);
    EXPECT_TRUE(s.Log().first().prompt.contains("disk is full"));
    EXPECT_TRUE(s.Log().first().prompt.endsWith("press Esc to undo it."));
    EXPECT_TRUE(g.DataChanged());
    EXPECT_EQ(g.Columns("Description")->Text(), "typed");

    ASSERT_NE(g.HeldEdit(), nullptr);
    EXPECT_FALSE(grid::SettleAllEdits(grid::EditEnd::Exit));
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_TRUE(g.DataChanged());

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&g, &esc);
    EXPECT_FALSE(g.DataChanged());
    EXPECT_EQ(g.Columns("Description")->Text(), stored);
    EXPECT_TRUE(grid::SettleAllEdits(grid::EditEnd::Exit));
}

} // namespace
