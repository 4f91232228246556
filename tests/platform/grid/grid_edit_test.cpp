// The grid's edit buffer: cell edits through BeforeColUpdate/AfterColUpdate, rows written when the current
// row changes, handlers that refuse, rewrite, rebind or pump events, and how typed keys start an edit.

#include "GridTestSupport.h"
#include "OtherWriter.h"
#include "TestSupport.h"
#include "platform/grid/PendingEdit.h"
#include "platform/ui/ScriptedAnswers.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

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
    // The grid bound to a file says the refusal itself, naming the file.
    ui::ScriptedAnswers answers;
    answers.Expect("was not saved: the file " + con->Path() + " could not be written: ", ui::vbOK);
    Key(&g, Qt::Key_Down);
    EXPECT_EQ(answers.Remaining(), 0);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_NE(g.LastErrorNumber(), 0);
    EXPECT_EQ(g.GetBookmark(), here); // the move is refused, the change still pending
    EXPECT_TRUE(g.DataChanged());
    EXPECT_EQ(events.count("AfterUpdate"), 0);
}

// A grid bound to a file holds its edit in its own pending edit until its window gives one of its own, which
// then settles the grid's row; Esc settles it as a cancel only while the grid holds a row, so a window's
// other held edit is not undone by an Esc in an empty row.
TEST_F(BoundGrid, AWindowsPendingEditReplacesTheGridsOwn) {
    ASSERT_NE(g.HeldEdit(), nullptr);
    const int open = grid::OpenPendingEdits();
    {
        bool dropped = false;
        grid::PendingEdit::Steps steps;
        steps.heldBesides = [] { return true; };
        steps.drop = [&] { dropped = true; };
        grid::PendingEdit mine(&g, std::move(steps));
        EXPECT_EQ(g.HeldEdit(), &mine);
        EXPECT_EQ(grid::OpenPendingEdits(), open);
        Key(&g, Qt::Key_Escape);
        EXPECT_FALSE(dropped);
        g.Columns(kDescription)->SetValue("typed");
        Key(&g, Qt::Key_Escape);
        EXPECT_TRUE(dropped);
        EXPECT_FALSE(g.DataChanged());
    }
    EXPECT_EQ(g.HeldEdit(), nullptr);
    EXPECT_EQ(grid::OpenPendingEdits(), open - 1);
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

namespace {

constexpr int kUnits = 0;
constexpr int kText = 1;

// A row with a list cell (Units, offering "m", "m2", "m3") holding "m2" and a text cell holding "Item".
struct UnitsGrid {
    std::shared_ptr<grid::XArrayDB> a = std::make_shared<grid::XArrayDB>(0, 1, 0, 1);
    Grid g;

    UnitsGrid() {
        a->SetValue(0, kUnits, "m2");
        a->SetValue(0, kText, "Item");
        a->SetValue(1, kUnits, "m");
        a->SetValue(1, kText, "Other");
        g.SetArray(a);
        g.Columns(kUnits)->SetPresentation(grid::Presentation::SortedComboBox);
        for (const char* u : {"m3", "m", "m2"})
            g.Columns(kUnits)->AddValueItem(QString::fromLatin1(u));
        Show(g);
    }

    // The open editor's widget that takes keys, or the grid when no cell is being edited.
    QWidget* KeyTarget() {
        for (QComboBox* box : g.viewport()->findChildren<QComboBox*>())
            if (box->isVisible()) return box;
        for (QLineEdit* line : g.viewport()->findChildren<QLineEdit*>())
            if (line->isVisible()) return line;
        return &g;
    }

    // Keys as a person types them, each to whichever widget has them at that moment.
    void TypeKeys(const QString& text) {
        for (QChar c : text)
            Key(KeyTarget(), c.toUpper().unicode(), Qt::NoModifier, QString(c)); // Qt's key codes for ASCII
    }

    // The stored value of row 0's cell `col` once Enter ends its edit and the row is written.
    QString Entered(int col) {
        Key(KeyTarget(), Qt::Key_Return);
        QApplication::processEvents();
        g.Update();
        return a->Value(0, col).toString();
    }
};

} // namespace

TEST(GridTyping, ListCellsTakeTypedKeysAsTextCellsDo) {
    // A key typed on a cell that is not being edited replaces its text, and so does one typed into an editor
    // opened by a click on the current cell; F2 keeps the text with the caret after it. A double click
    // opens no editor (windows give it their own meaning), so typing after it starts a fresh edit.
    enum class Start { Key, Click, F2, ClickThenF2, DoubleClick };
    const struct {
        Start start;
        int col;
        QString typed, expected;
    } cases[] = {
        {Start::Key, kUnits, "m3", "m3"},         {Start::Key, kText, "New", "New"},
        {Start::Click, kUnits, "m3", "m3"},       {Start::Click, kText, "New", "New"},
        {Start::F2, kUnits, "3", "m23"},          {Start::F2, kText, " 2", "Item 2"},
        {Start::ClickThenF2, kUnits, "3", "m23"}, {Start::ClickThenF2, kText, "s", "Items"},
        {Start::DoubleClick, kUnits, "m3", "m3"}, {Start::DoubleClick, kText, "New", "New"},
        {Start::Key, kUnits, "ft", "ft"}, // not in the list: the grid stores it as typed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("start %1, column %2, typed %3")
                         .arg(static_cast<int>(c.start))
                         .arg(c.col)
                         .arg(c.typed)
                         .toStdString());
        UnitsGrid u;
        u.g.SetCol(c.col);
        const QPoint p = CellCentre(u.g, 0, c.col);
        switch (c.start) {
        case Start::Key:
            break;
        case Start::Click:
            Click(u.g, 0, c.col); // on the current cell: its editor opens once no double click can follow
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            ASSERT_NE(u.KeyTarget(), &u.g);
            break;
        case Start::F2:
            Key(&u.g, Qt::Key_F2);
            break;
        case Start::ClickThenF2: // F2 in the open editor
            Click(u.g, 0, c.col);
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            Key(u.KeyTarget(), Qt::Key_F2);
            break;
        case Start::DoubleClick:
            Click(u.g, 0, c.col);
            Mouse(u.g.viewport(), QEvent::MouseButtonDblClick, p);
            Mouse(u.g.viewport(), QEvent::MouseButtonRelease, p);
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            break;
        }
        u.TypeKeys(c.typed);
        EXPECT_EQ(u.Entered(c.col), c.expected);
    }
}

TEST(GridTyping, AClickedCellsEditorDoesNotOpenOnceTheUserTypesInAnotherGrid) {
    // A click on a list's current cell, then at once a cell of the list below it typed into, its second key
    // still to come when the first click's editor was due: that editor stayed away, so the typed figure is
    // entered whole where it was typed and no editor of the first list takes keys meant for the second.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    std::shared_ptr<grid::XArrayDB> arrays[2];
    Grid* grids[2];
    for (int i = 0; i < 2; ++i) {
        arrays[i] = std::make_shared<grid::XArrayDB>(0, 1, 0, 1);
        arrays[i]->SetValue(0, kUnits, i == 0 ? "Labour" : "18.50");
        arrays[i]->SetValue(0, kText, "x");
        grids[i] = new Grid(&window);
        grids[i]->SetArray(arrays[i]);
        grids[i]->SetCol(kUnits);
        layout->addWidget(grids[i]);
    }
    window.resize(600, 400);
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    Grid& categories = *grids[0];
    Grid& details = *grids[1];
    categories.setFocus();
    Click(categories, 0, kUnits); // already current: its editor is due once no double click can follow
    details.setFocus();
    Click(details, 0, kUnits);
    const auto editorOf = [](Grid& g) -> QLineEdit* {
        for (QLineEdit* line : g.viewport()->findChildren<QLineEdit*>())
            if (line->isVisible()) return line;
        return nullptr;
    };
    Key(&details, '2', Qt::NoModifier, "2");
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    EXPECT_EQ(editorOf(categories), nullptr);
    QLineEdit* typing = editorOf(details);
    ASSERT_NE(typing, nullptr);
    Key(typing, '5', Qt::NoModifier, "5");
    Key(typing, Qt::Key_Return);
    QApplication::processEvents();
    details.Update();
    EXPECT_EQ(arrays[1]->Value(0, kUnits).toString(), "25");
    EXPECT_EQ(arrays[0]->Value(0, kUnits).toString(), "Labour");
}

TEST(GridTyping, ListCellsStillOfferTheirListAndItsRule) {
    // Alt+Down in an open list cell drops the sorted list; an entry chosen from it replaces the text.
    UnitsGrid u;
    u.g.SetCol(kUnits);
    u.TypeKeys("m");
    auto* box = qobject_cast<QComboBox*>(u.KeyTarget());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(2), "m3");
    Key(box, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(box->view()->isVisible());
    const QModelIndex m3 = box->model()->index(2, 0);
    const QPoint p = box->view()->visualRect(m3).center();
    QTest::mouseClick(box->view()->viewport(), Qt::LeftButton, {}, p);
    QApplication::processEvents();
    EXPECT_EQ(box->currentText(), "m3");
    EXPECT_EQ(u.Entered(kUnits), "m3");

    // A column that takes only its list's values still refuses another typed text, keeping the cell.
    UnitsGrid only;
    only.g.Columns(kUnits)->SetValueItemsOnly(true);
    QStringList refused;
    QObject::connect(&only.g, &Grid::ValueRefused, [&](int, const QString& t) { refused << t; });
    only.g.SetCol(kUnits);
    only.TypeKeys("ft");
    EXPECT_EQ(only.Entered(kUnits), "m2");
    EXPECT_EQ(refused, QStringList({"ft"}));
}

// A close request to any window that holds a grid's edit (a main window, a dialog whose own close is its
// Cancel, a document in a workspace) is its Close: the typed cell is written whole; refused by a file another
// program holds, the window stays open with it, said once; the file never holds half of it. Esc in a dialog
// is its Cancel and writes nothing.
TEST(GridCloseRequest, AnyWindowHoldingAGridEditWritesItOrStaysOpenSaidOnce) {
    for (const char* kind : {"main window", "dialog", "workspace document", "dialog Esc"}) {
        SCOPED_TRACE(kind);
        testsupport::TempDir dir;
        jet::ConnectionPtr con = MakeItems(dir.file("items.dvp"), 3);
        std::unique_ptr<QWidget> window;
        QWidget* closed = nullptr; // what the close request goes to
        QWidget* host = nullptr;   // where the grid lies
        QMdiArea* area = nullptr;
        if (QString(kind) == "workspace document") {
            auto* main = new QMainWindow;
            area = new QMdiArea(main);
            main->setCentralWidget(area);
            window.reset(main);
            host = new QWidget;
            closed = area->addSubWindow(host);
        } else if (QString(kind).startsWith("dialog")) {
            window = std::make_unique<QDialog>();
            host = closed = window.get();
        } else {
            window = std::make_unique<QMainWindow>();
            host = new QWidget;
            static_cast<QMainWindow*>(window.get())->setCentralWidget(host);
            closed = window.get();
        }
        auto* g = new Grid(host);
        auto* layout = new QVBoxLayout(host);
        layout->addWidget(g);
        g->SetDataSource(OpenItems(con));
        window->resize(600, 300);
        window->show();
        QApplication::processEvents();
        const auto stored = [&] {
            auto fresh = jet::Recordset::Create();
            fresh->Open(QStringLiteral("SELECT Description FROM tblItems WHERE ItemID = 1"), con, true);
            return fresh->Value(0).toString();
        };

        g->SetCol(kDescription);
        ASSERT_TRUE(g->EditCurrentCell());
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        ASSERT_TRUE(editor);
        editor->setText("Typed");
        if (QString(kind) == "dialog Esc") {
            Key(editor, Qt::Key_Escape);
            Key(g, Qt::Key_Escape);
            Key(window.get(), Qt::Key_Escape);
            QApplication::processEvents();
            EXPECT_FALSE(window->isVisible());
            EXPECT_EQ(stored(), "Item 1");
            continue;
        }
        {
            auto other = std::make_unique<testsupport::OtherWriter>(con->Path());
            ASSERT_TRUE(other->Held());
            ui::ScriptedAnswers answers;
            answers.Expect("The Description typed was not saved: the file " + con->Path() +
                               " could not be written: another program is using the file",
                           ui::vbOK);
            EXPECT_FALSE(closed->close());
            EXPECT_EQ(answers.Log().size(), 1U);
            EXPECT_TRUE(closed->isVisible());
            EXPECT_EQ(g->Columns(kDescription)->Text(), "Typed");
        }
        EXPECT_EQ(stored(), "Item 1");
        ui::ScriptedAnswers none;
        EXPECT_TRUE(closed->close());
        EXPECT_TRUE(none.Log().isEmpty());
        EXPECT_EQ(stored(), "Typed");
        if (area) {
            EXPECT_TRUE(area->subWindowList().isEmpty() || !area->subWindowList().first()->isVisible());
        }
    }
}
