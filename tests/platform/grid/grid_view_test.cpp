// What the grid shows and how it follows its recordset: reading only the rows on screen, bookmarks, the
// selection list, styles, formats, layouts and drops.

#include "GridTestSupport.h"
#include "TestSupport.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <memory>

using namespace gridtest;
using grid::Grid;

TEST(GridView, FollowsTheRecordsetAndMovesIt) {
    testsupport::TempDir dir;
    auto con = MakeItems(dir.file("items.dvp"), 300);
    auto rs = OpenItems(con);
    Grid g;
    g.SetDataSource(rs);
    Show(g);
    const int visible = g.VisibleRows();
    ASSERT_GT(visible, 3);
    ASSERT_LT(visible, 100);

    rs->FindValue("ItemID", 150); // code moves the recordset: the grid follows and brings the row into view
    EXPECT_EQ(g.GetBookmark(), rs->GetBookmark());
    EXPECT_EQ(g.Columns("ItemID")->Value().toInt(), 150);
    EXPECT_GE(g.Row(), 0);
    EXPECT_LT(g.Row(), visible);
    EXPECT_EQ(g.RowBookmark(g.Row()), rs->GetBookmark());

    rs->MoveFirst(); // from the top, one row at a time: the grid scrolls by a row once it leaves the view
    EXPECT_EQ(g.Row(), 0);
    for (int i = 0; i < visible + 5; ++i) {
        rs->MoveNext();
        g.Row();
    }
    EXPECT_EQ(g.RowBookmark(g.Row()), rs->GetBookmark());
    EXPECT_GE(g.Row(), visible - 2);
    EXPECT_EQ(g.RowOf(g.FirstRow()), visible + 5 - g.Row());

    // The grid moves the recordset.
    ASSERT_TRUE(g.SetRow(0));
    EXPECT_EQ(rs->GetBookmark(), g.FirstRow());
    g.SetFirstRow(g.BookmarkAt(40));
    EXPECT_EQ(g.FirstRow(), g.BookmarkAt(40));
    EXPECT_EQ(g.RowOf(g.BookmarkAt(40)), 40);
    g.MoveRelative(-1000);
    EXPECT_EQ(rs->Value("ItemID").toInt(), 1);

    // Rows added through the recordset are noticed; a requery needs Refresh.
    rs->AddNew();
    rs->SetValue("Description", "Added");
    ASSERT_EQ(rs->Update(), 0);
    EXPECT_EQ(g.ApproxCount(), 301);
    con->Execute("DELETE FROM tblItems WHERE ItemID > 100");
    rs->Requery();
    g.Refresh();
    EXPECT_EQ(g.ApproxCount(), 100);
}

TEST(GridView, PaintsFromTheRowsOnScreenOnly) {
    testsupport::TempDir dir;
    auto con = MakeItems(dir.file("items.dvp"), 5000);
    auto rs = OpenItems(con);
    Grid g;
    g.SetDataSource(rs);
    grid::Column* total = g.InsertColumn(1, "Net Total");
    int fetches = 0, styles = 0;
    auto clone = rs->Clone();
    QObject::connect(&g, &Grid::UnboundColumnFetch, [&](grid::Bookmark b, int col, QVariant& value) {
        ++fetches;
        EXPECT_EQ(g.Columns(col), total);
        clone->SetBookmark(b);
        value = clone->Value("Quantity").toDouble() * 2;
    });
    QObject::connect(&g, &Grid::FetchRowStyle, [&](grid::Bookmark, grid::Style& s) {
        ++styles;
        s.bold = true;
    });
    Show(g);
    fetches = styles = 0;
    g.viewport()->grab();
    const int visible = g.VisibleRows();
    EXPECT_GT(fetches, 0);
    EXPECT_LE(fetches, visible); // one fetch per painted cell of the unbound column
    EXPECT_LE(styles, visible);  // one style per painted row
    EXPECT_EQ(total->CellText(g.BookmarkAt(9)), "30");
    EXPECT_EQ(g.Columns("NET TOTAL"), total);
}

TEST(GridView, HeldColumnsSurviveRebindingAndFindTheirFields) {
    testsupport::TempDir dir;
    auto con = MakeItems(dir.file("items.dvp"), 5);
    Grid g;
    g.SetDataSource(OpenItems(con));
    g.InsertColumn(1, "Net Total");
    g.HoldFields();
    g.Columns("Description")->SetWidth(3000);
    auto rs2 = jet::Recordset::Create();
    rs2->Open("SELECT Quantity, ItemID, Description FROM tblItems ORDER BY ItemID DESC", con);
    g.SetDataSource(rs2);
    ASSERT_EQ(g.ColumnCount(), 4);
    EXPECT_EQ(g.Columns(1)->Caption(), "Net Total");
    EXPECT_EQ(g.Columns("Description")->Width(), 3000);
    EXPECT_EQ(g.Columns("Description")->Text(), "Item 5"); // found by field name in the new order

    g.ClearFields();
    g.ReBind();
    EXPECT_EQ(g.ColumnCount(), 3); // made anew from the fields
    EXPECT_EQ(g.Columns(0)->Caption(), "Quantity");
}

// A grid shown over `rows` items of a new document.
struct ShownItems {
    explicit ShownItems(int rows) : con(MakeItems(dir.file("items.dvp"), rows)), rs(OpenItems(con)) {
        g.SetDataSource(rs);
        Show(g);
    }
    testsupport::TempDir dir;
    jet::ConnectionPtr con;
    jet::RecordsetPtr rs;
    Grid g;
};

// Each refresh finds every row where the recordset now holds it, whether the rows changed or not.
TEST(GridView, RefreshFindsTheRowsInTheirNewOrder) {
    ShownItems items(50);
    const jet::RecordsetPtr& rs = items.rs;
    Grid& g = items.g;
    const auto rowOfItem = [&](int id) {
        auto finder = rs->Clone();
        finder->SetSort(rs->Sort());
        return finder->FindValue("ItemID", id) ? g.RowOf(finder->GetBookmark()) : -2;
    };
    const struct {
        const char* sort;
        int first, last; // the items of the first and last rows
    } orders[] = {{"", 1, 50}, {"ItemID DESC", 50, 1}, {"ItemID DESC", 50, 1}, {"Quantity", 1, 50}};
    for (const auto& o : orders) {
        SCOPED_TRACE(o.sort);
        ASSERT_EQ(rs->SetSort(QString::fromLatin1(o.sort)), 0);
        g.Refresh();
        EXPECT_EQ(rowOfItem(o.first), 0);
        EXPECT_EQ(rowOfItem(o.last), 49);
        EXPECT_EQ(g.Columns("ItemID")->CellText(g.BookmarkAt(0)), QString::number(o.first));
    }
}

// A new row height reaches every row already shown, and the view is laid out for it.
TEST(GridView, RowHeightReachesEveryRow) {
    ShownItems items(400);
    Grid& g = items.g;
    const int before = g.VisibleRows();
    const int px = g.rowHeight(0);
    g.SetRowHeight(g.RowHeight() * 2);
    QApplication::processEvents();
    EXPECT_EQ(g.rowHeight(0), 2 * px);
    EXPECT_EQ(g.rowHeight(399), 2 * px);
    EXPECT_EQ(g.rowViewportPosition(3), 3 * 2 * px);
    EXPECT_NEAR(g.VisibleRows(), (before + 1) / 2, 1);
    EXPECT_EQ(g.verticalScrollBar()->maximum(), 400 - g.viewport()->height() / (2 * px));
    g.SetFirstRow(g.BookmarkAt(399)); // the last row comes into view whole
    EXPECT_LE(g.rowViewportPosition(399) + 2 * px, g.viewport()->height());
    EXPECT_GE(g.rowViewportPosition(399), 0);
}

// Columns inserted together stand, and move the current column, as the same columns inserted one at a time.
TEST(GridView, ColumnsInsertedTogetherAsOneAtATime) {
    testsupport::TempDir dir;
    auto con = MakeItems(dir.file("items.dvp"), 5);
    const QStringList captions = {"Net", "Gross", "Profit"};
    const auto layout = [](const Grid& g) {
        QStringList out;
        for (int i = 0; i < g.ColumnCount(); ++i)
            out << g.Columns(i)->Caption();
        return out << QString::number(g.Col());
    };
    for (const int index : {0, 1, 3, 9}) {
        for (const int current : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "index " << index << ", current column " << current);
            Grid apart, together;
            for (Grid* g : {&apart, &together}) {
                g->SetDataSource(OpenItems(con));
                g->SetCol(current);
            }
            for (const QString& caption : captions)
                apart.InsertColumn(std::min(index, apart.ColumnCount()) + int(captions.indexOf(caption)),
                                   caption);
            together.InsertColumns(index, captions);
            EXPECT_EQ(layout(together), layout(apart));
            EXPECT_EQ(together.Columns("Gross")->CellText(together.BookmarkAt(0)), "");
            EXPECT_EQ(together.Columns("Quantity")->CellText(together.BookmarkAt(1)), "3");
        }
    }
    Grid empty; // the first column of an empty grid leaves the current column where it is
    empty.InsertColumns(0, captions);
    EXPECT_EQ(empty.ColumnCount(), 3);
    EXPECT_EQ(empty.Col(), 0);
}

// The record selectors keep their fixed width, however many rows there are, and give it as their size hint.
TEST(GridView, RecordSelectorsKeepTheirWidth) {
    ShownItems items(400);
    Grid& g = items.g;
    QHeaderView* selectors = g.verticalHeader();
    EXPECT_EQ(selectors->width(), 14);
    EXPECT_EQ(selectors->sizeHint().width(), 14);
    EXPECT_EQ(g.viewport()->geometry().left(), 14 + g.frameWidth());
    EXPECT_TRUE(selectors->sectionsClickable());
    g.SetRecordSelectors(false);
    QApplication::processEvents();
    EXPECT_EQ(g.viewport()->geometry().left(), g.frameWidth());
}

TEST(GridView, SavedLayoutReplacesTheColumns) {
    testsupport::TempDir dir;
    auto con = MakeItems(dir.file("items.dvp"), 5);
    Grid g;
    g.SetDataSource(OpenItems(con));
    g.InsertColumn(1, "Net Total");
    g.Columns("ItemID")->SetVisible(false);
    g.Columns("Description")->SetWidth(8235);
    g.Columns("Quantity")->SetOrder(0);
    g.Columns("Net Total")->SetNumberFormat("Fixed");
    g.SetRowHeight(570);
    g.SetRowDividerStyle(0);
    const QString file = dir.file("tables.def");
    ASSERT_EQ(g.SaveLayout(file, "frmTest-grdTest"), 0);

    Grid other;
    other.SetDataSource(OpenItems(con)); // three columns from the fields
    EXPECT_EQ(other.LoadLayout(file, "frmTest-grdOther"), grid::kErrLayoutMissing);
    ASSERT_EQ(other.LoadLayout(file, "frmTest-grdTest"), 0);
    ASSERT_EQ(other.ColumnCount(), 4);
    EXPECT_EQ(other.Columns(1)->Caption(), "Net Total");
    EXPECT_EQ(other.Columns(1)->NumberFormat(), "Fixed");
    EXPECT_FALSE(other.Columns("ItemID")->Visible());
    EXPECT_TRUE(other.isColumnHidden(0));
    EXPECT_EQ(other.Columns("Description")->Width(), 8235);
    EXPECT_EQ(other.Columns("Quantity")->Order(), 0);
    EXPECT_EQ(other.RowHeight(), 570);
    EXPECT_EQ(other.RowDividerStyle(), 0);
    EXPECT_EQ(other.Columns("Description")->Text(), "Item 1"); // bound columns still read their fields
}

TEST(GridView, RecordSelectorsKeepTheOrderOfSelection) {
    auto a = std::make_shared<grid::XArrayDB>(0, 9, 0, 1);
    Grid g;
    g.SetArray(a);
    Show(g);
    int changes = 0;
    QObject::connect(&g, &Grid::SelChange, [&](bool&) { ++changes; });
    QWidget* selectors = g.verticalHeader()->viewport();
    auto press = [&](int row, Qt::KeyboardModifiers mods) {
        const QPoint p(3, g.verticalHeader()->sectionViewportPosition(row) + 2);
        Mouse(selectors, QEvent::MouseButtonPress, p, Qt::LeftButton, mods);
        Mouse(selectors, QEvent::MouseButtonRelease, p, Qt::LeftButton, mods);
    };
    press(5, Qt::NoModifier);
    press(2, Qt::ControlModifier);
    press(7, Qt::ControlModifier);
    EXPECT_EQ(g.SelBookmarks(), QList<grid::Bookmark>({5, 2, 7}));
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(g.GetBookmark(), 7);
    press(2, Qt::ControlModifier); // again: deselects
    EXPECT_EQ(g.SelBookmarks(), QList<grid::Bookmark>({5, 7}));
    Click(g, 3, 0); // a plain click on a cell clears the selection
    EXPECT_TRUE(g.SelBookmarks().isEmpty());
    EXPECT_EQ(changes, 5);
}

TEST(GridView, MouseEventsAndDropsNameTheirSource) {
    auto a = std::make_shared<grid::XArrayDB>(0, 9, 0, 1);
    Grid g;
    g.SetArray(a);
    Show(g);
    QStringList seen;
    QObject::connect(&g, &Grid::Click, [&] { seen << "Click"; });
    QObject::connect(&g, &Grid::DblClick, [&] { seen << "DblClick"; });
    QObject::connect(&g, &Grid::MouseUp, [&](Qt::MouseButton b, Qt::KeyboardModifiers, const QPoint&) {
        seen << (b == Qt::RightButton ? "MouseUp right" : "MouseUp left");
    });
    Click(g, 4, 1, Qt::RightButton);
    EXPECT_EQ(seen, QStringList({"MouseUp right"}));
    EXPECT_EQ(g.GetBookmark(), 4);
    seen.clear();
    Click(g, 4, 1);
    Mouse(g.viewport(), QEvent::MouseButtonDblClick, CellCentre(g, 4, 1));
    EXPECT_EQ(seen, QStringList({"MouseUp left", "Click", "DblClick"}));
    // A double click whose press could not leave the current row is no double click on either row.
    seen.clear();
    bool refuse = true;
    QObject::connect(&g, &Grid::BeforeRowColChange, [&](bool& cancel) { cancel = refuse; });
    Click(g, 6, 1);
    Mouse(g.viewport(), QEvent::MouseButtonDblClick, CellCentre(g, 6, 1));
    EXPECT_EQ(g.GetBookmark(), 4);
    EXPECT_FALSE(seen.contains("DblClick"));
    refuse = false;

    QString source;
    QPoint at;
    QObject::connect(&g, &Grid::DragDrop, [&](const QString& name, const QPoint& pos) {
        source = name;
        at = pos;
    });
    // A drag of another program carrying the same format is refused.
    const QPoint p = CellCentre(g, 6, 0);
    QMimeData foreign;
    foreign.setData(grid::kDragMimeType, "grdLib");
    QDragEnterEvent outside(p, Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.viewport(), &outside);
    EXPECT_FALSE(outside.isAccepted());
    QDropEvent foreignDrop(QPointF(p), Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.viewport(), &foreignDrop);
    EXPECT_EQ(source, "");

    std::unique_ptr<QMimeData> own(Grid::MakeDragData("grdLib"));
    QMimeData& data = *own;
    QDragEnterEvent enter(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(p), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.viewport(), &drop);
    EXPECT_EQ(source, "grdLib");
    EXPECT_EQ(g.RowContaining(at.y()), 6);
}

TEST(GridView, FormatsValueListsAndCellStyles) {
    auto a = std::make_shared<grid::XArrayDB>(0, 2, 0, 1);
    a->SetValue(0, 0, 12.5);
    a->SetValue(1, 0, "-5");
    a->SetValue(2, 0, 0.5);
    a->SetValue(0, 1, -1);
    a->SetValue(1, 1, 0);
    Grid g;
    g.SetArray(a);
    grid::Column* amount = g.Columns(0);
    amount->SetNumberFormat("Fixed");
    EXPECT_EQ(amount->CellText(0), "12.50");
    amount->SetNumberFormat("###,###,###.00");
    EXPECT_EQ(amount->CellText(2), ".50");
    grid::Column* flag = g.Columns(1);
    flag->AddValueItem(-1, "True");
    flag->AddValueItem(0, "False");
    flag->SetTranslate(true);
    EXPECT_EQ(flag->CellText(0), "True");
    EXPECT_EQ(flag->CellText(1), "False");

    grid::Style red;
    red.foreColor = Qt::red;
    amount->AddRegexCellStyle(grid::kNormalCell, red, "^ *-");
    EXPECT_EQ(g.CellStyle(1, 0, false).foreColor, QColor(Qt::red));
    EXPECT_NE(g.CellStyle(0, 0, false).foreColor, QColor(Qt::red));
    grid::Style yellow;
    yellow.backColor = Qt::yellow;
    g.AddCellStyle(grid::kCurrentCell, yellow);
    EXPECT_EQ(g.CellStyle(0, 1, true).backColor, QColor(Qt::yellow));
    EXPECT_NE(g.CellStyle(0, 1, false).backColor, QColor(Qt::yellow));
}
