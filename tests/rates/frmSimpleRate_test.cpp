// The simple-rate window offscreen: its look, its total, the Enter key, typed amounts, its tools and the
// rate it writes when it closes, with keys and tool clicks sent as a person makes them.

#include "SimpleRateFixture.h"
#include "rates/frmSimpleRate.h"

#include "platform/bars/ActiveBar.h"
#include "platform/bars/Tool.h"
#include "platform/grid/Grid.h"
#include "platform/ui/ScriptedAnswers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace {

using namespace simplefx;

// Runs a real window over a seeded bill and checks two sides of each action: what the grid and the
// total panel show, and what the lines and items hold in storage. Open moves the bill first,
// because the window takes the item that is current when it is built. Press, Place and Type then
// act on that window, and each of them needs Open to have run.
class SimpleRateWindow : public SimpleRateTest {
protected:
    void SetUp() override {
        SimpleRateTest::SetUp();
        // These two lines add up to 7.75, the starting total in the tests below. The line of
        // kOther is there to show when an action reaches beyond the open item.
        AddLine(kWide, "Labour", 7.25);
        AddLine(kWide, "Plant", 0.5);
        AddLine(kOther, "Other", 1);
    }
    void TearDown() override {
        // The window was built on the bill, so it goes before the base class tears down. If it has
        // already deleted itself the QPointer is null, and deleting null does nothing.
        delete window.data();
        SimpleRateTest::TearDown();
    }

    frmSimpleRate* Open(const QString& code = "A.1") {
        GoTo(code);
        window = new frmSimpleRate(bill);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        QApplication::processEvents();
        return window;
    }
    grid::Grid* Grid() const { return window->TDBGrid1; }

    void Press(const QString& key) {
        // A failed ASSERT leaves only Press, not the test that called it.
        bars::Tool* tool = window->ActiveBar31->FindTool("Main", key);
        ASSERT_NE(tool, nullptr);
        QToolBar* toolbar = window->ActiveBar31->FindBand("Main")->ToolBar();
        // The button is found by comparing the action's text with the tool's caption, so two tools
        // with the same caption could not be told apart.
        for (QAction* a : toolbar->actions())
            if (a->text() == tool->Caption())
                if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(a))) {
                    button->click();
                    QApplication::processEvents();
                    return;
                }
        ADD_FAILURE() << "no button for " << key.toStdString();
    }
    static void Key(QWidget* target, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // sendEvent delivers the key before it returns. The processEvents below then runs whatever
        // the key has queued, so that callers can check the outcome at once.
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
        QApplication::processEvents();
    }
    // Puts the cursor on a line (from 0) and column, as arrow keys would leave it.
    bool Place(int line, const QString& caption) {
        grid::Column* c = Grid()->Columns(caption);
        // The comma operator drops whatever SetCol gives and yields true. The result is therefore
        // false only for an unknown caption or a bookmark that is not accepted.
        return c && Grid()->SetBookmark(Grid()->BookmarkAt(line)) && (Grid()->SetCol(c->Index()), true);
    }
    // Types into the current cell, as a person does, and presses Enter.
    bool Type(const QString& text) {
        if (!Grid()->EditCurrentCell()) return false;
        QLineEdit* editor = nullptr;
        // Only a visible editor counts, since the viewport may hold hidden ones too.
        for (QLineEdit* e : Grid()->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        if (!editor) return false;
        editor->setText(text);
        // Return goes to the editor, not to the grid, so it ends the edit. True means only that
        // the key was sent; an amount may still be refused.
        Key(editor, Qt::Key_Return);
        return true;
    }
    int CurrentLine() const { return Grid()->RowOf(Grid()->GetBookmark()); }

    QPointer<frmSimpleRate> window;
};

TEST_F(SimpleRateWindow, OpensOnTheItemWithItsTotal) {
    frmSimpleRate* w = Open();
    ASSERT_TRUE(w->Opened());
    EXPECT_EQ(w->windowTitle(), "Simple Rate");
    EXPECT_EQ(w->size(), QSize(311, 285));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_FALSE(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    QStringList captions;
    for (const char* key : {"add", "delete", "exit"})
        captions << w->ActiveBar31->FindTool("Main", key)->Caption();
    EXPECT_EQ(captions, (QStringList{"add rate", "delete rate", "Exit"}));
    ASSERT_EQ(Grid()->ColumnCount(), 2);
    EXPECT_EQ(Grid()->Columns(0)->Caption() + "|" + Grid()->Columns(1)->Caption(), "Description|Rate");
    EXPECT_EQ(Grid()->ApproxCount(), 2);
    EXPECT_EQ(Grid()->CellText(Grid()->BookmarkAt(0), 1), "7.25");
    // An amount below one is shown without a leading zero: 0.5 becomes .50.
    EXPECT_EQ(Grid()->CellText(Grid()->BookmarkAt(1), 1), ".50");
    const grid::Style current = Grid()->CellStyle(Grid()->GetBookmark(), 0, true);
    EXPECT_EQ(current.backColor, QColor(Qt::yellow));
    EXPECT_EQ(current.foreColor, QColor(Qt::black));
    EXPECT_EQ(w->PanelText(), "Item Total = 7.75");
    EXPECT_EQ(w->StatusBar1->findChild<QLabel*>("Panel1")->text(), "Item Total = 7.75");
}

TEST_F(SimpleRateWindow, EnterInRateAddsALineAndMovesToIt) {
    Open();
    ui::ScriptedAnswers none; // no question is asked
    ASSERT_TRUE(Place(1, "Description"));
    Key(Grid(), Qt::Key_Return);
    // Enter in Description adds nothing, even on the last line. The same key in Rate, below, does
    // add one.
    EXPECT_EQ(Lines(kWide).size(), 2);
    EXPECT_EQ(Grid()->EditActive(), false);

    ASSERT_TRUE(Place(1, "Rate"));
    Key(Grid(), Qt::Key_Return);
    EXPECT_EQ(Lines(kWide), (QStringList{"Labour|7.25", "Plant|0.5", "<Description>|<null>"}));
    EXPECT_EQ(CurrentLine(), 2);
    // The new line has a null amount, so the total stays at 7.75.
    EXPECT_EQ(window->PanelText(), "Item Total = 7.75");

    // An amount typed and ended with Enter is committed and counted; it adds no line.
    ASSERT_TRUE(Type("2"));
    EXPECT_EQ(Lines(kWide).last(), "<Description>|2");
    EXPECT_EQ(Lines(kWide).size(), 3);
    // 7.75 + 2 = 9.75.
    EXPECT_EQ(window->PanelText(), "Item Total = 9.75");
    EXPECT_EQ(none.Unexpected(), 0);
}

TEST_F(SimpleRateWindow, ToolsAddAndDeleteAtOnce) {
    Open();
    ui::ScriptedAnswers none; // delete asks nothing
    Press("add");
    EXPECT_EQ(Lines(kWide).last(), "<Description>|<null>");
    EXPECT_EQ(window->PanelText(), "Item Total = 7.75");

    // The delete tool works on the current line, so the cursor picks Labour here. That leaves 7.75
    // - 7.25 = .50.
    ASSERT_TRUE(Place(0, "Description"));
    Press("delete");
    EXPECT_EQ(Lines(kWide), (QStringList{"Plant|0.5", "<Description>|<null>"}));
    EXPECT_EQ(Grid()->ApproxCount(), 2);
    EXPECT_EQ(window->PanelText(), "Item Total = .50");
    EXPECT_EQ(Lines(kOther), QStringList{"Other|1"});
    EXPECT_EQ(none.Unexpected(), 0);
}

TEST_F(SimpleRateWindow, AnAmountThatIsNoNumberIsRefused) {
    Open();
    ui::ScriptedAnswers answers;
    answers.Expect("The rate must be a number", ui::vbOK);
    ASSERT_TRUE(Place(0, "Rate"));
    ASSERT_TRUE(Type("abc"));
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(Lines(kWide).first(), "Labour|7.25");
    EXPECT_EQ(window->PanelText(), "Item Total = 7.75");
    // An emptied amount is no amount.
    ASSERT_TRUE(Type(""));
    // Clearing the cell stores null, not 0, and only Plant's 0.5 is left in the total.
    EXPECT_EQ(Lines(kWide).first(), "Labour|<null>");
    EXPECT_EQ(window->PanelText(), "Item Total = .50");
}

TEST_F(SimpleRateWindow, ExitWritesTheRateOfTheItemItOpenedOn) {
    Open();
    ASSERT_TRUE(Place(0, "Rate"));
    // An amount still being typed when the window closes counts.
    ASSERT_TRUE(Grid()->EditCurrentCell());
    QLineEdit* editor = Grid()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // No Return follows, so the 5 is stored only if closing ends the edit first.
    editor->setText("5");
    GoTo("A.2"); // the bill moves on while the window is open
    Press("exit");
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(Lines(kWide).first(), "Labour|5");
    // 5 + 0.5 = 5.5 goes to the item the window opened on, not to the one now current. kOther
    // keeps its 9 although its own line adds up to 1.
    EXPECT_EQ(Item(kWide), QStringList{"5.5|5.5"});
    EXPECT_EQ(Item(kOther), QStringList{"9.00|9"});
}

TEST_F(SimpleRateWindow, AnItemWithoutLinesKeepsItsRate) {
    // The lines must go before Open, so that the window loads none.
    ASSERT_EQ(bill.conData()->Execute("DELETE FROM tblSimpleRate WHERE BillId = 70000"), 0);
    Open();
    EXPECT_EQ(window->PanelText(), "Item Total = ");
    EXPECT_EQ(Grid()->ApproxCount(), 0);
    window->close();
    // With no lines the total is blank rather than zero, and closing leaves the rate of 3 alone.
    EXPECT_EQ(Item(kWide), QStringList{"3.00|3"});
}

TEST_F(SimpleRateWindow, NoCurrentItemIsReported) {
    bill.cData()->MoveLast();
    // One step past the last row leaves the recordset without a current item.
    bill.cData()->MoveNext();
    ui::ScriptedAnswers answers;
    answers.Expect("Form_Load", ui::vbNo);
    // This window lives on the stack, so it is not made by Open, whose WA_DeleteOnClose must not
    // be set on such an object.
    frmSimpleRate w(bill);
    EXPECT_FALSE(w.Opened());
    EXPECT_EQ(answers.Remaining(), 0);
    w.close();
    EXPECT_EQ(Item(kWide), QStringList{"3.00|3"});
}

} // namespace
