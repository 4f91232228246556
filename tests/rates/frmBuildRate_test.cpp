// The rate build-up window offscreen: opened through the bill's hook, its grids fed by the rate lines, its
// tools, its dialogs answered by pressing their own buttons, and its layout.

#include "OtherWriter.h"
#include "RatesFixture.h"
#include "SmallDisk.h"
#include "core/ActiveBarToolbar.h"
#include "core/AppWindows.h"
#include "core/frmLayout.h"
#include "rates/frmBuildRate.h"
#include "rates/frmCompositeName.h"

#include "platform/bars/ActiveBar.h"
#include "platform/bars/Band.h"
#include "platform/bars/Tool.h"
#include "platform/grid/Grid.h"
#include "platform/settings/Settings.h"
#include "platform/ui/ScriptedAnswers.h"
#include "platform/vb/Vb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

namespace {

using namespace ratesfx;

// The expected values follow two sums. The rate grid takes half of what is left after 3500 twips,
// so 8000 gives (8000 - 3500) / 2 = 2250. The tab control starts 1580 below that, at 3830, and
// stops 1000 short of the bottom: 8000 - 3830 - 1000 = 3170.
TEST(BuildRateLayout, ResizedInTwips) {
    struct Case {
        int height, rateHeight, tabTop, tabHeight;
    } cases[] = {{8000, 2250, 3830, 3170}, {10000, 3250, 4830, 4170}, {1200, -1000, 1080, -580}};
    for (const Case& c : cases) {
        const BuildRateLayout l = LayoutBuildRate(12000, c.height);
        EXPECT_EQ(l.height, std::max(c.height, 1500));
        // Below 1500 twips only the clamp of the height is compared: 1200 must come back as 1500.
        if (c.height < 1500) continue;
        EXPECT_EQ(l.grdRate.height(), c.rateHeight) << c.height;
        EXPECT_EQ(l.SSTab1.top(), c.tabTop) << c.height;
        EXPECT_EQ(l.SSTab1.height(), c.tabHeight) << c.height;
        EXPECT_EQ(l.grdRate.width(), 11820);
    }
}

// The fixture stands in for the main window and an open bill. It builds a project with one item
// and one rate line, a price book, and a main tool bar whose build-rate tools are ticked. The
// tests then open windows on them and compare three places: the cells shown, the messages asked
// and the rows left in the database. Paths, the tool bar and the toolbar service are process-wide,
// so SetUp points them at this fixture's objects and TearDown detaches the bar, the toolbar
// service and the settings folder again.
class BuildRateWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings and configuration go to the temporary folder before a window is opened, so a
        // layout saved by a test lands there and not in the user's own files.
        settings::SetStoreFolder(dir.file("settings"));
        ConfigFolder = dir.path() + "/";
        con = NewProject(dir.file("job.dvp"));
        PriceBookPath = NewPriceBook(dir.file("book.dvr"));
        // The expected rates come from this line. A supply quantity of 6 for 30 is 5 each, less 10
        // % discount is 4.50. The 4 required plus 5 % waste are 4.2, so the net rate is 4.2 x 4.50
        // = 18.90, and 20 % profit makes the gross rate 22.68.
        AddLine(con, 1,
                {{"Description", "Brick"},
                 {"ReqQuantity", 4},
                 {"BuyRate", 30},
                 {"SupplyQuant", 6},
                 {"Waste", 5},
                 {"Discount", 10},
                 {"Profits", 20}});
        // The main window's build-rate tools, ticked as the bill window ticks them when it opens the window.
        for (const char* band : {"barProject", "pfrmTools"}) {
            bars::Tool* t =
                bar.AddBand(band, band, bars::BandKind::Toolbar)->AddTool(bar.NextToolID(), "buildrate");
            t->SetChecked(true);
        }
        MainActiveBar = &bar;
        // Install hands back the toolbar that was registered before, which is kept so that
        // TearDown can put it back.
        toolbarBefore = Service<MainToolbar>::Install(&toolbar);
    }
    void TearDown() override {
        // The windows are collected first and deleted afterwards, because deleting one changes the
        // list of top-level widgets. QPointer turns null if a window goes away in the meantime,
        // and deleting null does nothing.
        QList<QPointer<frmBuildRate>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<frmBuildRate*>(w)) windows << window;
        // Windows a test left open, or closed without deleting, go while the main bar and the
        // toolbar service still point at live objects. Clearing those first would leave a window's
        // destructor without them.
        for (const QPointer<frmBuildRate>& window : windows)
            delete window.data();
        MainActiveBar = nullptr;
        Service<MainToolbar>::Install(toolbarBefore);
        settings::SetStoreFolder({});
    }

    // Opens a window on item 1 of the bill and returns null when the hook refuses. Form_Activate
    // is called by hand after show, so the tests do not depend on the platform activating an
    // offscreen window. The window is not deleted on close unless the test sets WA_DeleteOnClose;
    // otherwise TearDown deletes it.
    frmBuildRate* Open(const QString& units = "m2") {
        frmBuildRate* window = NewBuildRateWindow({con, dir.file("job.dvp"), "bill", "Wall", units, 1});
        if (window) {
            window->show();
            window->Form_Activate();
        }
        return window;
    }
    bool Ticked(const char* band) { return bar.FindTool(band, "buildrate")->Checked(); }
    // The item grid has a single row at bookmark 0, with description, units, net rate and gross
    // rate in columns 0 to 3. The rate grid's lines, in contrast, have bookmarks counted from 1.
    QString Shown(frmBuildRate* w, int col) { return w->grdItem->CellText(0, col); }
    // The query needs no WHERE because the project holds one item. Net Rate is formatted text
    // while NetRateVal is a number, so a rate of 18.90 reads back as 18.90 and 18.9.
    QStringList Item() { return Rows(con, "SELECT [Net Rate], NetRateVal, [Gross Rate] FROM tblMainData"); }

    // Presses the tool's own button on the window's toolbar.
    static void Press(frmBuildRate* w, const QString& key) {
        // The button is found by the tool's caption, as the toolbar's actions are compared by
        // their text. Clicking the real button runs the whole path from widget to tool handler. A
        // failed ASSERT here leaves only this helper, not the calling test.
        bars::Tool* tool = w->ActiveBar21->FindTool("tToolMain", key);
        ASSERT_NE(tool, nullptr);
        QToolBar* toolbar = w->ActiveBar21->FindBand("tToolMain")->ToolBar();
        for (QAction* a : toolbar->actions())
            if (a->text() == tool->Caption())
                if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(a))) {
                    button->click();
                    return;
                }
        ADD_FAILURE() << "no button for " << key.toStdString();
    }
    // Both halves of the key stroke are sent directly to the target, so the handlers have run by
    // the time this returns, whether or not the widget has the focus.
    static void Key(QWidget* target, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }
    // Types into line `row`'s cell of the column, as a person does, and presses Enter.
    static bool Type(frmBuildRate* w, int row, const QString& caption, const QString& text) {
        // True means that the text was handed to the grid, not that it was accepted: a refused
        // value also returns true. False means that the column or line was not found, the cell
        // would not open for editing, or no editor appeared.
        grid::Grid* g = w->grdRate;
        grid::Column* c = g->Columns(caption);
        if (!c || !g->SetBookmark(row)) return false;
        g->SetCol(c->Index());
        if (!g->EditCurrentCell()) return false;
        QLineEdit* editor = nullptr;
        // The viewport may hold hidden line edits as well, so the visible one is taken as the
        // current editor.
        for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        if (!editor) return false;
        editor->setText(text);
        Key(editor, Qt::Key_Return);
        // Work the grid queued while taking the value runs here, before the caller looks at the
        // cells.
        QApplication::processEvents();
        return true;
    }

    // Members are built in this order and destroyed in reverse. The bar is constructed on the main
    // window, so `main` has to stay declared before `bar`.
    Globals globals;
    testsupport::TempDir dir;
    jet::ConnectionPtr con;
    QMainWindow main;
    bars::ActiveBar bar{&main};
    ActiveBarToolbar toolbar;
    MainToolbar* toolbarBefore = nullptr;
};

// Opening the same item twice gives two separate windows. Closing one writes the item's rate and
// clears the ticks on the main bar, but leaves the other window open.
TEST_F(BuildRateWindow, TwoWindowsForOneItemAndClosingWritesTheRate) {
    frmBuildRate* first = Open();
    frmBuildRate* second = Open();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->windowTitle(), "Build Rate - Price Book " + PriceBookPath);
    EXPECT_TRUE(first->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(first->grdRate->font().family(), "Arial");
    EXPECT_EQ(first->SSTab1->tabText(0) + "|" + first->SSTab1->tabText(1),
              "Resource Library|Composite Library");
    EXPECT_EQ(Shown(first, 0) + "|" + Shown(first, 1), "Wall|m2");
    EXPECT_EQ(Shown(first, 2) + "|" + Shown(first, 3), "18.90|22.68");
    // The ratecol constants count from 1 and the grid's columns from 0, hence the - 1 throughout.
    // A line shows its rate with three decimals, the item above it with two.
    EXPECT_EQ(first->grdRate->CellText(1, ratecol::NetRate - 1), "18.900");
    EXPECT_EQ(first->grdRate->Columns(ratecol::Adjust - 1)->Caption(), "Adjust (%)");
    EXPECT_TRUE(first->grdRate->Columns(ratecol::Adjust - 1)->Locked());
    EXPECT_FALSE(first->grdRate->Columns(14)->Visible());

    // With WA_DeleteOnClose the window destroys itself, so the test watches it through a QPointer
    // and does not touch `first` again.
    QPointer<frmBuildRate> closing = first;
    first->setAttribute(Qt::WA_DeleteOnClose);
    Press(first, "tExit");
    QApplication::processEvents();
    EXPECT_TRUE(closing.isNull());
    EXPECT_EQ(Item(), QStringList{"18.90|18.9|22.68"});
    // Both bands carry their own build-rate tool, and closing has to clear the two of them.
    EXPECT_FALSE(Ticked("barProject"));
    EXPECT_FALSE(Ticked("pfrmTools"));
    EXPECT_TRUE(second->isVisible());
}

// A line whose waste is stored as no number: opening says which line of which item and shows it with the
// stored text; closing writes nothing over the item's rate until the waste is corrected in the window.
TEST_F(BuildRateWindow, ALineWhosePercentageIsNoNumberIsShownAndCorrectedThere) {
    ratesfx::Exec(con, "UPDATE tblRates SET Waste = 'x'");
    // A stored rate of 7.00 differs from the 18.90 the corrected line gives, so the test can tell
    // a rate left alone from one written again.
    ratesfx::Exec(con, "UPDATE tblMainData SET [Net Rate] = '7.00', NetRateVal = 7");
    const QStringList before = Item();
    const QString said =
        "The waste of the rate line \"Brick\" of item 1 \"Wall\" is not a number: x. The line "
        "is shown with what it holds; the item's rate is not written until its percentage is "
        "corrected here.";
    // The uncorrected pass has to come first: it leaves the waste as x and the rate as 7.00, which
    // is the state the second pass starts from.
    for (const bool correct : {false, true}) {
        SCOPED_TRACE(correct ? "corrected" : "left");
        ui::ScriptedAnswers answers;
        // The message appears while the window is opening, so the answer must be scripted before
        // Open.
        answers.Expect(said, ui::vbOK);
        frmBuildRate* w = Open();
        ASSERT_TRUE(w);
        EXPECT_EQ(answers.Remaining(), 0);
        ASSERT_EQ(w->rates.LineCount(), 1);
        EXPECT_EQ(w->grdRate->CellText(1, ratecol::Waste - 1), "x");
        // A line that cannot be calculated shows an empty net rate rather than 0, which could be
        // taken for a real result.
        EXPECT_EQ(w->grdRate->CellText(1, ratecol::NetRate - 1), "");
        if (correct) {
            ASSERT_TRUE(Type(w, 1, "Waste (%)", "5"));
            EXPECT_EQ(w->grdRate->CellText(1, ratecol::NetRate - 1), "18.900");
        }
        QPointer<frmBuildRate> closing = w;
        w->setAttribute(Qt::WA_DeleteOnClose);
        Press(w, "tExit");
        QApplication::processEvents();
        EXPECT_TRUE(closing.isNull());
        EXPECT_EQ(Item(), correct ? QStringList{"18.90|18.9|22.68"} : before);
        // The stored waste changes only through the correction; opening and closing the window
        // leaves the x in the table.
        EXPECT_EQ(Rows(con, "SELECT Waste FROM tblRates"), QStringList{correct ? "5" : "x"});
    }
}

TEST_F(BuildRateWindow, AMissingPriceBookKeepsTheWindowShut) {
    // The path is changed after SetUp has made the real book, so the hook looks for a file that
    // does not exist.
    PriceBookPath = dir.file("gone.dvr");
    ui::ScriptedAnswers answers;
    // The file dialog offered for finding the book is answered with no file, as when the user
    // cancels it. The message follows, and the two answers must be used up for Remaining to be 0.
    answers.ExpectOpen(std::nullopt);
    answers.Expect("Unable to locate price book", ui::vbOK);
    bool refused = false;
    EXPECT_EQ(NewBuildRateWindow({con, dir.file("job.dvp"), "bill", "Wall", "m2", 1}, nullptr, &refused),
              nullptr);
    // The null result comes together with the `refused` flag, which the hook sets through its last
    // argument.
    EXPECT_TRUE(refused);
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(Item(), QStringList{"old|<null>|<null>"});
}

// Goes through the kinds of cell in turn: one that recalculates, one refused with a message, one
// that ignores what is typed, and one that rejects text. Then the line is deleted and the closing
// rate checked.
TEST_F(BuildRateWindow, CellsTypedAndLinesDeleted) {
    frmBuildRate* w = Open();
    // Half the quantity halves the rates: 2 plus 5 % waste is 2.1, times 4.50 is 9.45 net, and
    // with 20 % profit 11.34 gross.
    ASSERT_TRUE(Type(w, 1, "Required Quantity", "2"));
    EXPECT_EQ(Shown(w, 2) + "|" + Shown(w, 3), "9.45|11.34");
    EXPECT_EQ(w->grdRate->CellText(1, ratecol::BuyQuantity - 1), "2.1000");
    {
        ui::ScriptedAnswers answers;
        // Profits cannot be changed in this window. The message names the place to do it, and the
        // cell keeps its 20.00.
        answers.Expect("Change this value in resource analysis", ui::vbOK);
        ASSERT_TRUE(Type(w, 1, "Profits (%)", "12"));
        EXPECT_EQ(answers.Remaining(), 0);
    }
    // The gross rate is a calculated cell: a typed 7 is dropped without a message, and the cell
    // still shows 11.340 below.
    ASSERT_TRUE(Type(w, 1, "Gross Rate", "7"));
    {
        ui::ScriptedAnswers answers;
        answers.Expect("Invalid value entered", ui::vbOK);
        ASSERT_TRUE(Type(w, 1, "Waste (%)", "abc"));
        EXPECT_EQ(answers.Remaining(), 0);
    }
    EXPECT_EQ(w->grdRate->CellText(1, ratecol::Profits - 1), "20.00");
    EXPECT_EQ(w->grdRate->CellText(1, ratecol::GrossRate - 1), "11.340");
    // Read before the window is closed: the accepted quantity is already in the table, and the
    // refused values never reached it.
    EXPECT_EQ(Rows(con, "SELECT ReqQuantity, Waste, Profits FROM tblRates"), QStringList{"2|5|20"});

    // The Delete key acts on exactly one selected line.
    Key(w->grdRate, Qt::Key_Delete);
    // No line is selected yet, so the key press must neither ask nor delete. The current cell
    // alone does not count as a selection.
    EXPECT_EQ(w->rates.LineCount(), 1);
    w->grdRate->AddSelBookmark(1);
    {
        ui::ScriptedAnswers answers;
        answers.Expect("Delete the resource, Brick?", ui::vbYes);
        Key(w->grdRate, Qt::Key_Delete);
        EXPECT_EQ(answers.Remaining(), 0);
    }
    EXPECT_EQ(w->rates.LineCount(), 0);
    // With no lines left the grid still counts one row, so ApproxCount is not the number of rate
    // lines; LineCount is.
    EXPECT_EQ(w->grdRate->ApproxCount(), 1);
    // The totals fall to zero as soon as the line is gone, while the item's stored rate is written
    // by the close below.
    EXPECT_EQ(Shown(w, 2) + "|" + Shown(w, 3), "0.00|0.00");
    w->close();
    // The bill stores a zero rate as .00, without the leading zero that the window shows.
    EXPECT_EQ(Item(), QStringList{".00|0|0"});
}

// Text that is no number is refused with the message the other grids give, however the edit is handed over
// (the message's real dialog answered inside its own event loop); the cell keeps its value and, while the
// window stays, stays current for the number to be typed again.
TEST_F(BuildRateWindow, ARequiredQuantityThatIsNoNumberIsRefusedAloud) {
    // Each way ends the edit by a different route: a key the editor handles, a move to the next
    // cell, a click elsewhere in the grid, or the window closing. "close" comes last and skips the
    // steps that need an open window.
    for (const char* way : {"Enter", "Tab", "click", "close"}) {
        SCOPED_TRACE(way);
        QPointer<frmBuildRate> w = Open();
        ASSERT_TRUE(w);
        grid::Grid* g = w->grdRate;
        const int quantity = g->Columns("Required Quantity")->Index();
        ASSERT_TRUE(g->SetBookmark(1));
        g->SetCol(quantity);
        ASSERT_TRUE(g->EditCurrentCell());
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        ASSERT_NE(editor, nullptr);
        editor->setText("abc");
        // This mode shows the real message box and presses its button, so the grid goes through
        // the nested event loop and the change of focus that a user would cause.
        ui::ScriptedAnswers answers(ui::AnswerMode::PressButton);
        answers.Expect("Invalid value entered", ui::vbOK);
        if (QString(way) == "Enter") Key(editor, Qt::Key_Return);
        if (QString(way) == "Tab") Key(editor, Qt::Key_Tab);
        if (QString(way) == "click") {
            // The click lands on the cell to the right in the same line, so it is the column that
            // would move if the refusal did not hold the cell.
            const QPoint at = g->visualRect(g->model()->index(0, quantity + 1)).center();
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent e(type, at, g->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
                QApplication::sendEvent(g->viewport(), &e);
            }
        }
        if (QString(way) == "close") w->close();
        QApplication::processEvents();
        EXPECT_EQ(answers.Remaining(), 0);
        // One handover must give one message, even though ending an edit can involve both the key
        // and the loss of focus.
        EXPECT_EQ(answers.Log().size(), 1);
        EXPECT_EQ(Rows(con, "SELECT ReqQuantity FROM tblRates"), QStringList{"4"});
        if (QString(way) == "close") {
            // The text is refused, but the window still closes and writes the rate for the stored
            // quantity of 4.
            EXPECT_EQ(Item(), QStringList{"18.90|18.9|22.68"});
            continue;
        }
        ASSERT_TRUE(w);
        // Column, line and value are all as before the edit, so the number can be typed again
        // straight away, as the next step does.
        EXPECT_EQ(g->Col(), quantity);
        EXPECT_EQ(g->GetBookmark(), 1);
        EXPECT_EQ(g->Columns(quantity)->Text(), "4");
        EXPECT_EQ(Shown(w, 2) + "|" + Shown(w, 3), "18.90|22.68");
        ASSERT_TRUE(Type(w, 1, "Required Quantity", "2"));
        // The log still holds the one earlier message: a valid number is taken without another.
        EXPECT_EQ(answers.Log().size(), 1);
        EXPECT_EQ(Rows(con, "SELECT ReqQuantity FROM tblRates"), QStringList{"2"});
        ASSERT_TRUE(Type(w, 1, "Required Quantity", "4")); // as it was for the next way
        delete w.data();
    }
}

// A rate typed or copied into an item that has no lines survives a look at its empty build-up; once the
// build-up had a line in this session, closing writes its total, 0 after the last line was deleted.
TEST_F(BuildRateWindow, AnItemWithoutLinesKeepsItsRateUntilItsBuildUpChanges) {
    ratesfx::Exec(con, "DELETE * FROM tblRates");
    // `kept`, `built` and `cleared` are the stored rates after three visits in turn: looking only,
    // adding a resource, deleting it. The bill has three rate columns and the library one text
    // column, and they write zero differently: .00 against 0.00.
    struct Case {
        const char* type;
        jet::ConnectionPtr doc;
        QString path, query, kept, built, cleared;
    } cases[] = {{"bill", con, dir.file("job.dvp"),
                  "SELECT [Net Rate], NetRateVal, [Gross Rate] FROM tblMainData", "old|<null>|<null>",
                  "4.50|4.5|4.5", ".00|0|0"},
                 {"library", NewLibrary(dir.file("lib.dvl")), dir.file("lib.dvl"),
                  "SELECT Rate FROM tblMainData", "old", "4.50", "0.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Opens the item of the current case in a window that deletes itself when closed, so each
        // visit starts with a new window and a new session.
        auto open = [&] {
            frmBuildRate* window = NewBuildRateWindow({c.doc, c.path, c.type, "Wall", "m2", 1});
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->show();
            window->Form_Activate();
            return window;
        };
        // Closes by the Exit button and returns what the document then holds. The check is an
        // EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
        auto exit = [&](frmBuildRate* w) {
            QPointer<frmBuildRate> closing = w;
            Press(w, "tExit");
            QApplication::processEvents();
            EXPECT_TRUE(closing.isNull());
            return Rows(c.doc, c.query).join(",");
        };

        frmBuildRate* w = open();
        EXPECT_EQ(Shown(w, 2) + "|" + Shown(w, 3), "0.00|0.00");
        EXPECT_EQ(exit(w), c.kept);

        // The price book's first resource, picked as the browser picks it: 12 for 60 less 10 %.
        w = open();
        // The handler is called directly with the left button. 60 for 12 is 5 each, less 10 % is
        // 4.50. Net and gross are equal because the new line carries no profit.
        w->grdDetails_MouseUp(Qt::LeftButton, {});
        ASSERT_EQ(w->rates.LineCount(), 1);
        EXPECT_EQ(exit(w), c.built);

        // This window opens on an item that already has its line, so deleting it counts as a
        // change and the close writes zero.
        w = open();
        w->grdRate->AddSelBookmark(1);
        {
            ui::ScriptedAnswers answers;
            answers.Expect("Delete the resource, Bricks?", ui::vbYes);
            Key(w->grdRate, Qt::Key_Delete);
            EXPECT_EQ(answers.Remaining(), 0);
        }
        EXPECT_EQ(exit(w), c.cleared);
        // One more look at the item, now without lines, leaves the cleared rate as it is.
        EXPECT_EQ(exit(open()), c.cleared);
    }
}

// Only Close names a composite: Cancel, Esc and the title-bar X write nothing, whatever an earlier dialog
// left behind.
TEST_F(BuildRateWindow, AddToCompositesThroughItsDialog) {
    frmBuildRate* w = Open();
    jet::ConnectionPtr book = ratesfx::Open(PriceBookPath);
    for (const char* way : {"Cancel", "Esc", "X"}) {
        SCOPED_TRACE(way);
        // ScratchText1 is a global shared between dialogs. If the window took its content for an
        // entered name, a cancelled dialog would still create a composite called Labour.
        ScratchText1 = "Labour"; // left by another dialog
        // The dialog is modal and Press does not return until it closes. The timer has to be
        // queued beforehand, so that it fires inside the dialog's own event loop.
        QTimer::singleShot(0, [way] {
            auto* dialog = qobject_cast<frmCompositeName*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), "Composite Name");
            dialog->txtCompName->setText("Typed then cancelled");
            if (QString(way) == "Cancel") dialog->cmdCancel->click();
            if (QString(way) == "Esc") Key(dialog->txtCompName, Qt::Key_Escape);
            if (QString(way) == "X") dialog->close();
        });
        Press(w, "addcomposite");
        EXPECT_EQ(Rows(book, "SELECT COUNT(*) FROM tblComposites"), QStringList{"1"});
        // The book's existing composite uses ids up to 7 here, so a part stored with a DID above 7
        // would belong to a new one.
        EXPECT_EQ(Rows(book, "SELECT COUNT(*) FROM tblCompBuild WHERE DID > 7"), QStringList{"0"});
    }

    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<frmCompositeName*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The boxes open with their default texts, not with the "Typed then cancelled" of the
        // earlier dialogs.
        EXPECT_EQ(dialog->txtCompName->text() + "|" + dialog->txtCostCode->text(),
                  "Composite Name|Cost Code");
        dialog->txtCompName->setText("Brick panel");
        dialog->cmdClose->click();
    });
    Press(w, "addcomposite");
    // The new composite costs the net rate of the build-up, 18.9. The cost code box was not
    // touched, so its default text is stored as it stands.
    EXPECT_EQ(Rows(book, "SELECT ResID, Description, CostCode, Units, SupplyCost, Cat1, Cat2, Cat3 FROM "
                         "tblComposites WHERE ResID = 8"),
              QStringList{"8|Brick panel|Cost Code|x|18.9|Mixes|Site|Mortar"});
    // The build-up's one line becomes one part of composite 8, with its required quantity of 4.
    EXPECT_EQ(Rows(book, "SELECT SID, DID, Squant, Composite FROM tblCompBuild WHERE DID = 8"),
              QStringList{"1|8|4|0"});
}

// A price book on a read-only disk (a shared library on a read-only share) opens; adding to its composites is
// refused in words that name the book and the cause, and the window stays.
TEST_F(BuildRateWindow, AddToCompositesIntoAReadOnlyBookIsSaidInWords) {
    const testsupport::SmallDisk disk(1024);
    if (!disk.Mounted()) GTEST_SKIP() << "a read-only disk needs the administrator's rights to mount";
    // The book is copied while the disk can still be written; making it read-only comes after that
    // and before the window opens.
    ASSERT_TRUE(QFile::copy(PriceBookPath, disk.file("book.dvr")));
    PriceBookPath = disk.file("book.dvr");
    ASSERT_TRUE(disk.MakeReadOnly());
    QPointer<frmBuildRate> w = Open();
    ASSERT_TRUE(w);
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<frmCompositeName*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->txtCompName->setText("Brick panel");
        dialog->cmdClose->click();
    });
    ui::ScriptedAnswers answers;
    // The message is expected whole, with the path of the book on the small disk, so PriceBookPath
    // must already point there.
    answers.Expect(
        "The resource library " + PriceBookPath +
            " was not updated: the file is on a read-only disk. Copy it to a writable folder and try "
            "again.",
        ui::vbOK);
    Press(w, "addcomposite");
    // Exactly one message: the refusal must not be followed by a general error. The prompts are
    // printed if there are more.
    EXPECT_EQ(answers.Prompts().size(), 1) << answers.Prompts().join("|").toStdString();
    EXPECT_TRUE(w && w->isVisible());
    EXPECT_EQ(Rows(ratesfx::Open(PriceBookPath), "SELECT COUNT(*) FROM tblComposites"), QStringList{"1"});
}

// A bill another program holds refuses the build-up's writes: a Required Quantity typed, and the item's rate
// at the close. Each is said in words where the user is, naming the item and what it kept, never through the
// error box; the file keeps what it had and the window shows it.
TEST_F(BuildRateWindow, WritesAHeldBillRefusesAreSaidInWordsAndKeepNothing) {
    // The window is opened before the other writer takes the file, so what is tested is the
    // refusal of writes and not of opening.
    QPointer<frmBuildRate> w = Open();
    ASSERT_TRUE(w);
    w->setAttribute(Qt::WA_DeleteOnClose);
    testsupport::OtherWriter other(dir.file("job.dvp"));
    ASSERT_TRUE(other.Held());
    ui::ScriptedAnswers answers(ui::AnswerMode::PressButton);
    // The script gives the beginning of the message. The rest, with the value kept and the cause,
    // is checked in the log below.
    answers.Expect("The Required Quantity of the line Brick of the item Wall was not saved: the bill ",
                   ui::vbOK);
    ASSERT_TRUE(Type(w, 1, "Required Quantity", "2"));
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_TRUE(answers.Log().last().prompt.contains("The line keeps its Required Quantity of 4."))
        << answers.Log().last().prompt.toStdString();
    // The grid goes back to the stored 4 and the item to 18.90, so the window does not show a
    // quantity that the file lacks.
    EXPECT_EQ(w->grdRate->Columns("Required Quantity")->Text(), "4");
    EXPECT_EQ(Shown(w, 2), "18.90");

    answers.Expect("The rate 18.90 built up for the item Wall was not saved: the bill ", ui::vbOK);
    w->close();
    // WA_DeleteOnClose only posts the deletion, which is delivered here explicitly so that the
    // pointer can be checked at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_TRUE(answers.Log().last().prompt.contains("The item keeps the rate it had"))
        << answers.Log().last().prompt.toStdString();
    // Goes over both messages: each names the cause, and none has the wording of the general error
    // box.
    for (const auto& said : answers.Log()) {
        EXPECT_TRUE(said.prompt.contains("another program is using the file")) << said.prompt.toStdString();
        for (const char* generic : {"Error number", "procedure", "Quit?"})
            EXPECT_FALSE(said.prompt.contains(generic)) << said.prompt.toStdString();
    }
    // The other writer finishes first, so the rows read next are the file's final state: neither
    // the typed quantity nor the built-up rate is in it.
    ASSERT_TRUE(other.Commit());
    EXPECT_EQ(Item(), QStringList{"old|<null>|<null>"});
    EXPECT_EQ(Rows(con, "SELECT ReqQuantity FROM tblRates"), QStringList{"4"});
}

TEST_F(BuildRateWindow, ItemDrillDownReachedByItsToolsAddsAnOlderLine) {
    // The book with items replaces the usual one and the bill gets its extra columns before Open,
    // since the window works with what it finds when it opens.
    PriceBookPath = NewItemBook(dir.file("items.dvr"));
    AddOlderRateColumns(con);
    frmBuildRate* w = Open();
    ASSERT_NE(w, nullptr);
    // No band carries the drill-down's tools: only their keys reach it.
    for (const char* band : {"tToolMain", "pop1"}) {
        ASSERT_NE(w->ActiveBar21->FindBand(band), nullptr) << band;
        for (const char* key : {"tTopLevel", "tDecrementLevel"})
            EXPECT_EQ(w->ActiveBar21->FindTool(band, key), nullptr) << band << " " << key;
    }
    // With no button to press, the handler is called with the tool's key. It switches the library
    // grid to the top level of the items.
    w->ActiveBar21_ToolClick("tTopLevel");
    EXPECT_EQ(w->grdLibrary->CellText(w->grdLibrary->BookmarkAt(0), 0), "Walls");
    // Each double click goes one level down, so three of them end at level 3, where descriptions
    // are shown and the cost code column is hidden.
    for (int level = 1; level <= 3; ++level)
        emit w->grdLibrary->DblClick();
    EXPECT_EQ(w->items.Level(), 3);
    EXPECT_TRUE(w->grdLibrary->Columns("Description")->Visible());
    EXPECT_FALSE(w->grdLibrary->Columns("costcode")->Visible());
    EXPECT_EQ(
        w->grdLibrary->CellText(w->grdLibrary->BookmarkAt(0), w->grdLibrary->Columns("Description")->Index()),
        "Dense block wall");
    int enter = Qt::Key_Return;
    // Enter on an entry of level 3 goes on to level 4 and adds the item as a second line of the
    // build-up. The decrement tool then steps back to level 3.
    emit w->grdLibrary->KeyDown(enter, Qt::NoModifier);
    EXPECT_EQ(w->items.Level(), 4);
    ASSERT_EQ(w->rates.LineCount(), 2);
    EXPECT_EQ(w->grdRate->CellText(2, 0), "Dense block wall");
    w->ActiveBar21_ToolClick("tDecrementLevel");
    EXPECT_EQ(w->items.Level(), 3);
}

TEST_F(BuildRateWindow, TabsLayoutAndResize) {
    frmBuildRate* w = Open();
    w->SSTab1->setCurrentIndex(1);
    // isHidden tells what the tab switch did to the grid itself, while isVisible would also depend
    // on its parents being shown.
    EXPECT_TRUE(w->grdCat1->isHidden() && w->grdDetails->isHidden());
    EXPECT_FALSE(w->grdCompCat1->isHidden());
    w->SSTab1->setCurrentIndex(0);
    EXPECT_FALSE(w->grdCat1->isHidden());

    // The window opens maximised, and it has to leave that state before it can be given a size.
    w->showNormal();
    // The layout works on the outer height, so the frame is taken off to make the whole window
    // 9000 twips high. That gives a rate grid of (9000 - 3500) / 2 = 2750 and a tab control at
    // 2750 + 480 + 1100.
    w->resize(800, vb::TwipsToPixels(9000) - (w->frameGeometry().height() - w->height()));
    QApplication::processEvents();
    EXPECT_EQ(w->grdRate->height(), vb::TwipsToPixels(2750));
    EXPECT_EQ(w->SSTab1->y(), vb::TwipsToPixels(2750 + 480 + 1100));

    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<frmLayout*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Layout - Build Rate Table");
        dialog->cmdOK->click();
    });
    Press(w, "layout");
    // Confirming the dialog saves the layout in ConfigFolder, under the names of the form and its
    // grid.
    QFile def(ConfigFolder + "tables.def");
    ASSERT_TRUE(def.open(QIODevice::ReadOnly));
    EXPECT_TRUE(def.readAll().contains("frmBuildRate-grdRate"));
    EXPECT_TRUE(frmBuildRate::KeyExists({"a", "b"}, "b"));
    EXPECT_FALSE(frmBuildRate::KeyExists({"a"}, "c"));
}

// The browser of the price book, pressed with the mouse as a person does.
class BuildRateBrowser : public BuildRateWindow {
protected:
    void SetUp() override {
        BuildRateWindow::SetUp();
        // The base class has already made its own book; the path is replaced before Open so that
        // the window browses this one.
        PriceBookPath = NewBrowseBook(dir.file("browse.dvr"));
        book = ratesfx::Open(PriceBookPath);
        w = Open();
        ASSERT_NE(w, nullptr);
        // A display without a window manager does not maximise the window: it is given a size of its own.
        w->showNormal();
        w->resize(1000, 700);
        // On a real display the window is laid out once it is shown on the screen.
        QElapsedTimer waited;
        waited.start();
        // Waits at most five seconds and then goes on without failing. Until the layout has run,
        // visualRect could give positions that do not match the rows.
        while (!(w->windowHandle() && w->windowHandle()->isExposed()) && waited.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        QApplication::processEvents();
    }

    // The row is the model's position from 0, not a bookmark, and the point is in viewport
    // coordinates, where Mouse sends its events.
    static QPoint At(grid::Grid* g, int row) { return g->visualRect(g->model()->index(row, 0)).center(); }
    static void Mouse(grid::Grid* g, QEvent::Type type, Qt::MouseButton button, const QPoint& pos) {
        QMouseEvent e(type, pos, g->viewport()->mapToGlobal(pos), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                      Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &e);
    }
    static void Click(grid::Grid* g, int row, Qt::MouseButton button = Qt::LeftButton) {
        Mouse(g, QEvent::MouseButtonPress, button, At(g, row));
        Mouse(g, QEvent::MouseButtonRelease, button, At(g, row));
        QApplication::processEvents();
    }
    static QString Texts(grid::Grid* g) {
        QStringList texts;
        // BookmarkAt turns the position into the bookmark that CellText needs.
        for (int r = 0; r < g->ApproxCount(); ++r)
            texts << g->CellText(g->BookmarkAt(r), 0);
        return texts.join(",");
    }
    QString Lists() {
        return Texts(w->grdCat1) + " | " + Texts(w->grdCat2) + " | " + Texts(w->grdCat3) + " | " +
               Texts(w->grdDetails);
    }

    jet::ConnectionPtr book;
    frmBuildRate* w = nullptr;
};

TEST_F(BuildRateBrowser, PressedCategoriesListTheirEntries) {
    EXPECT_EQ(Lists(), "Brick,Steel | Common,Facing | Standard | Common brick");
    EXPECT_EQ(w->grdDetails->Columns(1)->Caption() + "|" +
                  w->grdDetails->CellText(w->grdDetails->BookmarkAt(0), 1),
              "Unit Cost|0.45");
    // The record sets are compared as objects: the same one after a press means that the list was
    // not read again.
    const jet::RecordsetPtr firstCat3 = w->grdCat3->DataSource();
    Click(w->grdCat1, 0); // the first row of a new window was the row pressed last
    Click(w->grdCat2, 0);
    EXPECT_EQ(w->grdCat3->DataSource(), firstCat3);

    // Pressing Facing refills the lists to its right, and its first third-level category, Red,
    // decides the entries shown. The list on the left stays.
    Click(w->grdCat2, 1);
    EXPECT_EQ(Lists(), "Brick,Steel | Common,Facing | Red | Red smooth,Red rustic");
    const jet::RecordsetPtr facing = w->grdDetails->DataSource();
    Click(w->grdCat2, 1);
    EXPECT_EQ(w->grdDetails->DataSource(), facing);

    // A press in the first list runs through all the others: Steel brings Bars, Mild and its bar.
    Click(w->grdCat1, 1);
    EXPECT_EQ(Lists(), "Brick,Steel | Bars | Mild | Mild bar");
    w->SSTab1->setCurrentIndex(1);
    EXPECT_EQ(Texts(w->grdCompCat1) + "|" + Texts(w->grdCompDetails), "Mixes|Mortar");
}

TEST_F(BuildRateBrowser, EntriesAddLinesAndTheRightButtonShowsThePopup) {
    Click(w->grdCat2, 1);
    Click(w->grdDetails, 1);
    ASSERT_EQ(w->rates.LineCount(), 2);
    EXPECT_EQ(w->grdRate->CellText(2, 0), "Red rustic");
    // Adding an entry also copies the resource into the bill's own table.
    EXPECT_EQ(Rows(con, "SELECT Description FROM tblResources"), QStringList{"Red rustic"});

    // A double click, as the window system delivers it (press, release, double click, release), adds one.
    Mouse(w->grdDetails, QEvent::MouseButtonPress, Qt::LeftButton, At(w->grdDetails, 1));
    Mouse(w->grdDetails, QEvent::MouseButtonRelease, Qt::LeftButton, At(w->grdDetails, 1));
    Mouse(w->grdDetails, QEvent::MouseButtonDblClick, Qt::LeftButton, At(w->grdDetails, 1));
    Mouse(w->grdDetails, QEvent::MouseButtonRelease, Qt::LeftButton, At(w->grdDetails, 1));
    QApplication::processEvents();
    ASSERT_EQ(w->rates.LineCount(), 3);
    Click(w->grdDetails, 1);
    ASSERT_EQ(w->rates.LineCount(), 4) << "the click after a double click adds again";

    Click(w->grdDetails, 0, Qt::RightButton);
    QMenu* pop = w->ActiveBar21->FindBand("pop1")->Menu();
    EXPECT_TRUE(pop->isVisible());
    pop->hide();
    // The right button opens the popup and leaves the lines alone, though the same row would add
    // one with the left button.
    EXPECT_EQ(w->rates.LineCount(), 4);

    w->SSTab1->setCurrentIndex(1);
    // Two separate clicks on the same composite add two lines, making 6; duplicates are not
    // merged. Both are marked in the Composite column, which tells them from the resource lines.
    Click(w->grdCompDetails, 0);
    Click(w->grdCompDetails, 0);
    ASSERT_EQ(w->rates.LineCount(), 6);
    EXPECT_EQ(w->grdRate->CellText(6, 0), "Mortar");
    EXPECT_EQ(Rows(con, "SELECT COUNT(*) FROM tblRates WHERE Composite <> 0"), QStringList{"2"});
}

TEST_F(BuildRateBrowser, CategoriesRenamedAndPlaceholdersAdded) {
    {
        // The real question box, answered by pressing its buttons.
        ui::ScriptedAnswers answers(ui::AnswerMode::PressButton);
        // Answering No must leave the book's four resources as they are; the same double click is
        // then repeated with Yes.
        answers.Expect("Add New Resource?", ui::vbNo);
        Mouse(w->grdCat2, QEvent::MouseButtonDblClick, Qt::LeftButton, At(w->grdCat2, 0));
        EXPECT_EQ(answers.Remaining(), 0);
        EXPECT_EQ(Rows(book, "SELECT COUNT(*) FROM tblResources"), QStringList{"4"});
        answers.Expect("Add New Resource?", ui::vbYes);
        Mouse(w->grdCat2, QEvent::MouseButtonDblClick, Qt::LeftButton, At(w->grdCat2, 0));
        EXPECT_EQ(answers.Remaining(), 0);
    }
    // The new resource keeps the first category that was selected, Brick, and gets placeholder
    // names from the level that was double-clicked downwards.
    EXPECT_EQ(Rows(book, "SELECT Cat1, Cat2, Cat3, Description FROM tblResources WHERE ResID = 15"),
              QStringList{"Brick|New Cat2|New Cat 3|New Resource"});
    EXPECT_EQ(Texts(w->grdCat2), "Common,Facing,New Cat2");

    Click(w->grdCat2, 1);
    grid::Grid* g = w->grdCat3;
    // The category is edited in its own list, so the cell of its first row is made current before
    // the editor is opened.
    ASSERT_TRUE(g->SetBookmark(g->BookmarkAt(0)));
    ASSERT_TRUE(g->EditCurrentCell());
    QLineEdit* editor = g->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("Red multi");
    Key(editor, Qt::Key_Return);
    QApplication::processEvents();
    // A category is a text held by each resource, so renaming it has to change every resource
    // under Facing, here 12 and 13. If one were missed, the list would split into two categories.
    EXPECT_EQ(Rows(book, "SELECT ResID, Cat3 FROM tblResources WHERE Cat2 = 'Facing' ORDER BY ResID"),
              (QStringList{"12|Red multi", "13|Red multi"}));
    // After the rename the list shows the new name, and both entries are still found under it.
    EXPECT_EQ(Texts(w->grdCat3) + " | " + Texts(w->grdDetails), "Red multi | Red smooth,Red rustic");
}

} // namespace
