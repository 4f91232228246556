// The grid's edit buffer: cell edits through BeforeColUpdate/AfterColUpdate, rows written when the current
// row changes, and handlers that refuse, rewrite, rebind or pump events.

#include "GridTestSupport.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace gridtest;
using grid::Grid;

namespace {

constexpr int kQuantity = 2;

// A grid bound to a 20-row item table, with the events it raises recorded in order.
struct BoundGrid : ::testing::Test {
    testsupport::TempDir dir;
    jet::ConnectionPtr con = MakeItems(dir.file("items.dvp"), 20);
    jet::RecordsetPtr rs = OpenItems(con);
    Grid g;
    QStringList events;

    void SetUp() override {
        g.setObjectName("grdTest");
        g.SetDataSource(rs);
        Show(g);
        QObject::connect(&g, &Grid::BeforeColUpdate, [this](int col, const QVariant& old, bool&) {
            events << QStringLiteral("BeforeColUpdate %1 %2").arg(col).arg(old.toString());
        });
        QObject::connect(&g, &Grid::AfterColUpdate,
                         [this](int col) { events << QStringLiteral("AfterColUpdate %1").arg(col); });
        QObject::connect(&g, &Grid::AfterUpdate, [this] { events << "AfterUpdate"; });
        QObject::connect(&g, &Grid::BeforeRowColChange, [this](bool&) { events << "BeforeRowColChange"; });
        QObject::connect(&g, &Grid::RowColChange, [this](grid::Bookmark last, int lastCol) {
            events << QStringLiteral("RowColChange %1 %2").arg(last).arg(lastCol);
        });
    }

    // The stored description of item `id`, read afresh from the file.
    QString Stored(int id) {
        auto fresh = jet::Recordset::Create();
        fresh->Open(QStringLiteral("SELECT Description FROM tblItems WHERE ItemID = %1").arg(id), con, true);
        return fresh->Value(0).toString();
    }
};

} // namespace

TEST_F(BoundGrid, BindsOneColumnPerFieldWithTheRecordsetsCurrentRow) {
    ASSERT_EQ(g.ColumnCount(), 3);
    EXPECT_EQ(g.Columns(1)->Caption(), "Description");
    EXPECT_EQ(g.Columns("description"), g.Columns(1)); // captions without regard to case
    EXPECT_EQ(g.Columns("Nothing"), nullptr);
    EXPECT_EQ(g.ApproxCount(), 20);
    EXPECT_EQ(g.GetBookmark(), rs->GetBookmark());
    EXPECT_EQ(g.Columns("Description")->Text(), "Item 1");
}

TEST_F(BoundGrid, MovingToAnotherRowWritesThePendingEditThroughTheRecordset) {
    g.SetCol(kDescription);
    events.clear();
    Type(g, "Changed");
    EXPECT_EQ(events, QStringList({"BeforeColUpdate 1 Item 1", "AfterColUpdate 1"}));
    EXPECT_TRUE(g.DataChanged());
    EXPECT_EQ(g.Columns("Description")->Text(), "Changed");
    EXPECT_EQ(Stored(1), "Item 1"); // pending until the row changes

    const grid::Bookmark first = g.GetBookmark();
    events.clear();
    Key(&g, Qt::Key_Right); // another column of the same row: still pending
    EXPECT_EQ(Stored(1), "Item 1");
    Key(&g, Qt::Key_Down);
    EXPECT_EQ(Stored(1), "Changed");
    EXPECT_FALSE(g.DataChanged());
    EXPECT_EQ(events, QStringList({"BeforeRowColChange", QStringLiteral("RowColChange %1 1").arg(first),
                                   "BeforeRowColChange", "AfterUpdate",
                                   QStringLiteral("RowColChange %1 2").arg(first)}));
    EXPECT_EQ(rs->Value("ItemID").toInt(), 2); // the recordset moved with the grid
}

TEST_F(BoundGrid, RefusedEditKeepsTheOldValueAndWritesNothing) {
    int after = 0;
    QObject::connect(&g, &Grid::BeforeColUpdate, [](int, const QVariant&, bool& cancel) { cancel = true; });
    QObject::connect(&g, &Grid::AfterColUpdate, [&](int) { ++after; });
    g.SetCol(kDescription);
    Type(g, "Refused");
    EXPECT_EQ(g.Columns("Description")->Value().toString(), "Item 1");
    EXPECT_FALSE(g.DataChanged());
    EXPECT_EQ(after, 0);
    Key(&g, Qt::Key_Down);
    EXPECT_EQ(Stored(1), "Item 1");
    EXPECT_EQ(g.Update(), 0);
    EXPECT_EQ(Stored(1), "Item 1");
}

TEST_F(BoundGrid, HandlerRewritesTheNewTextAndSetsOtherCells) {
    QObject::connect(&g, &Grid::BeforeColUpdate, [this](int col, const QVariant&, bool&) {
        grid::Column* c = g.Columns(col);
        c->SetValue(c->Value().toString().toUpper()); // what the grid then accepts
        g.Columns("Quantity")->SetValue(7);
    });
    g.SetCol(kDescription);
    Type(g, "c.1.2");
    EXPECT_EQ(g.Columns("Quantity")->Text(), "7");
    EXPECT_EQ(g.Update(), 0);
    EXPECT_EQ(Stored(1), "C.1.2");
    rs->Requery();
    EXPECT_EQ(rs->Value("Quantity").toDouble(), 7);
}

TEST_F(BoundGrid, CancelledRowChangeKeepsTheCellAndItsPendingEdit) {
    QObject::connect(&g, &Grid::BeforeRowColChange, [](bool& cancel) { cancel = true; });
    g.SetCol(kDescription);
    Type(g, "Kept");
    const grid::Bookmark here = g.GetBookmark();
    Key(&g, Qt::Key_Down);
    EXPECT_EQ(g.GetBookmark(), here);
    EXPECT_TRUE(g.DataChanged());
    EXPECT_EQ(Stored(1), "Item 1");
    Key(&g, Qt::Key_Escape); // drops the row's change
    EXPECT_FALSE(g.DataChanged());
    EXPECT_EQ(g.Columns("Description")->Text(), "Item 1");
}

TEST_F(BoundGrid, HandlersThatPumpEventsOrRebindStayConsistent) {
    int before = 0;
    QObject::connect(&g, &Grid::BeforeColUpdate, [&](int, const QVariant&, bool&) {
        ++before;
        // The person presses Down while the handler waits: the grid ignores it.
        QCoreApplication::postEvent(&g, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
        QCoreApplication::processEvents();
        EXPECT_EQ(g.Row(), 0);
    });
    // The bill's ending of an accepted edit: write the row, re-read the recordset, rebind, keep the column.
    QObject::connect(&g, &Grid::AfterColUpdate, [&](int col) {
        EXPECT_EQ(g.Update(), 0);
        QCoreApplication::processEvents();
        rs->Requery();
        g.ReBind();
        g.SetCol(col);
    });
    g.SetCol(kDescription);
    Type(g, "Pumped");
    EXPECT_EQ(before, 1);
    EXPECT_EQ(Stored(1), "Pumped");
    EXPECT_EQ(g.Columns("Description")->Text(), "Pumped");
    EXPECT_EQ(g.Col(), kDescription);
    EXPECT_FALSE(g.DataChanged());
    Key(&g, Qt::Key_Down); // the grid takes keys again
    EXPECT_EQ(g.Columns("ItemID")->Value().toInt(), 2);
}

TEST_F(BoundGrid, FailedWriteIsReportedAndKeepsTheRow) {
    rs = jet::Recordset::Create();
    ASSERT_EQ(rs->Open("SELECT ItemID, Description, Quantity * 2 AS Twice FROM tblItems", con), 0);
    g.SetDataSource(rs);
    QList<int> errors;
    QObject::connect(&g, &Grid::UpdateError, [&](int number, const QString& text) {
        errors << number;
        EXPECT_FALSE(text.isEmpty());
    });
    g.SetCol(kQuantity);
    Type(g, "5");
    const grid::Bookmark here = g.GetBookmark();
    Key(&g, Qt::Key_Down);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_NE(g.LastErrorNumber(), 0);
    EXPECT_EQ(g.GetBookmark(), here); // the move is refused, the change still pending
    EXPECT_TRUE(g.DataChanged());
    EXPECT_EQ(events.count("AfterUpdate"), 0);
}

TEST(GridArray, EditsAreWrittenToTheArrayAndNoRowIsEverAdded) {
    auto a = std::make_shared<grid::XArrayDB>(1, 2, 1, 2);
    a->SetValue(1, 1, "first");
    a->SetValue(2, 1, "second");
    Grid g;
    g.SetArray(a);
    Show(g);
    ASSERT_EQ(g.ColumnCount(), 2); // array columns from the lower bound
    EXPECT_EQ(g.GetBookmark(), 1); // a row's bookmark is its array index
    g.SetCol(0);
    Type(g, "one");
    EXPECT_EQ(a->Value(1, 1).toString(), "first");
    Key(&g, Qt::Key_Down);
    EXPECT_EQ(a->Value(1, 1).toString(), "one");
    Key(&g, Qt::Key_Down); // the last row: no new row appears
    Key(&g, Qt::Key_PageDown);
    EXPECT_EQ(g.ApproxCount(), 2);
    EXPECT_EQ(a->Count(1), 2);
    EXPECT_EQ(g.GetBookmark(), 2);
}

TEST(GridArray, CheckBoxCellsToggleThroughTheEditEvents) {
    auto a = std::make_shared<grid::XArrayDB>(0, 1, 0, 1);
    a->SetValue(0, 0, "Units");
    a->SetValue(0, 1, true);
    a->SetValue(1, 0, "Quantity");
    a->SetValue(1, 1, false);
    Grid g;
    g.SetArray(a);
    g.Columns(0)->SetLocked(true);
    g.Columns(1)->SetPresentation(grid::Presentation::CheckBox);
    Show(g);
    QList<int> updated;
    QObject::connect(&g, &Grid::AfterColUpdate, [&](int col) { updated << col; });
    Click(g, 0, 1);
    EXPECT_EQ(updated, QList<int>({1}));
    EXPECT_FALSE(g.Columns(1)->Value().toBool());
    EXPECT_FALSE(g.EditCurrentCell()); // a check box is not typed into
    g.SetCol(0);
    EXPECT_FALSE(g.EditCurrentCell()); // locked
    EXPECT_EQ(g.Update(), 0);
    EXPECT_FALSE(a->Value(0, 1).toBool());
}

TEST_F(BoundGrid, F2InAnEditorOpenedByAClickPutsTheCaretAfterTheText) {
    // A click on the current cell opens its editor with the text selected; F2 then edits at its end, so
    // that the next key adds to the text rather than replacing it.
    g.SetCol(kDescription);
    ASSERT_TRUE(g.EditCurrentCell());
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : g.viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) editor = e;
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->selectedText(), "Item 1");
    Key(editor, Qt::Key_F2);
    EXPECT_FALSE(editor->hasSelectedText());
    EXPECT_EQ(editor->cursorPosition(), 6);
    Key(editor, 0, Qt::NoModifier, "0");
    Key(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(g.Columns("Description")->Text(), "Item 10");
}
