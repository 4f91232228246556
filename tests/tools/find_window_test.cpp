// The Find window over a real bill window, opened by the main window's find tool and used through its own
// controls; its questions answered by their buttons.
#include "BillCommandsFixture.h"

#include "platform/grid/Grid.h"
#include "platform/ui/ScriptedAnswers.h"
#include "tools/frmFind.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// Works the Find window as a user does: the find command opens it over a bill, the tests fill its
// boxes and click its buttons, then compare the bill's current item, the grid and the stored
// table. A test first adds items and opens the bill, then calls Open. The windows list lets Open
// tell a new window from earlier ones and lets the destructor delete those still there. Questions
// are answered by scripts that must be set before the click that asks them.
class FindWindowTest : public billcmdfx::BillCommandsTest {
protected:
    ~FindWindowTest() override {
        // A window that has closed and deleted itself leaves a null QPointer, and deleting null
        // does nothing. This runs before the base fixture is torn down.
        for (const QPointer<frmFind>& f : windows)
            delete f.data();
    }
    void Seed() {
        Item("01", 1, "Brickwork in gauged mortar", "", "", "");
        Item("02", 1, "wall and wall", "", "", "");
        Item("03", 1, "Wall tie", "", "", "");
        Item("04", 1, "mortar bed", "", "", "");
        w = OpenBill();
    }
    // The Find window the find tool opened.
    frmFind* Open() {
        Click("find");
        frmFind* found = nullptr;
        // Windows already in the list are skipped, so a second call gives the newly opened one.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<frmFind*>(top); f && f->isVisible() && !windows.contains(f)) found = f;
        EXPECT_TRUE(found);
        windows << found;
        return found;
    }
    QString CurrentCode() { return w->cData()->Value("Primary Code").toString(); }
    qint64 GridRow() { return w->grdBill->GetBookmark(); }

    // Null until a test has opened its bill.
    frmBill2* w = nullptr;
    QList<QPointer<frmFind>> windows;
};

TEST_F(FindWindowTest, FindWalksTheMatchesAndAsksAtTheEndWithoutBeingTopMost) {
    Seed();
    frmFind* f = Open();
    frmFind* second = Open();
    EXPECT_NE(f, second) << "each find command opens a window of its own";
    EXPECT_EQ(f->windowTitle(), "Find");
    EXPECT_TRUE(f->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QList<bool> topMost;
    // Records the calls instead of carrying them out, for the check after the question below.
    f->Session().SetTopMost = [&](bool on) { topMost << on; };

    f->txtFind->setText("wall");
    f->cmdFind->click();
    EXPECT_EQ(CurrentCode(), "02");
    EXPECT_EQ(GridRow(), w->cData()->GetBookmark()) << "the grid shows the item found";
    EXPECT_EQ(f->cmdFind->text(), "&Find Next");
    // Return in the text box searches on like the button: the second "wall" of "wall and wall" is
    // at 10, in the same item.
    emit f->txtFind->returnPressed();
    EXPECT_EQ(f->Session().FoundPosition, 10);
    f->cmdFind->click();
    EXPECT_EQ(CurrentCode(), "03") << "letters compare without regard to case";
    EXPECT_EQ(f->Session().FoundPosition, 1);

    ui::ScriptedAnswers answers(ui::AnswerMode::PressButton);
    // After item 03 only "mortar bed" is left, so the next click reaches the end and asks.
    answers.Expect("Item not found - start from beginning?", ui::vbNo);
    f->cmdFind->click();
    EXPECT_EQ(f->cmdFind->text(), "&Find");
    // Off before the question and on again after it, so the Find window does not cover the message
    // box.
    EXPECT_EQ(topMost, (QList<bool>{false, true}));

    answers.Expect("Item not found - start from beginning?", ui::vbYes);
    f->cmdFind->click();
    EXPECT_EQ(CurrentCode(), "02") << "Yes goes on from the first item";
    EXPECT_EQ(f->Session().FoundPosition, 1);

    f->txtFind->setText("Wall");
    EXPECT_EQ(f->cmdFind->text(), "&Find") << "typing starts the search afresh";
    // Two boxes from one click: Yes goes round to the first item, and the second pass, finding
    // nothing either, ends with the plain message.
    answers.Expect("Item not found - start from beginning?", ui::vbYes).Expect("Item not found", ui::vbOK);
    f->txtFind->setText("nowhere");
    f->cmdFind->click();
    EXPECT_EQ(answers.Log().back().buttons, ui::vbExclamation);
    EXPECT_EQ(answers.Remaining(), 0);

    answers.Expect("Item not found", ui::vbOK);
    f->optLower->click();
    f->cmdFind->click();
    EXPECT_EQ(answers.Remaining(), 0) << "the lower grid shows no list";
}

// An item far below the window's rows is brought into view, current on the column searched, as soon as the
// window has painted: nothing else asks the grid where it stands.
TEST_F(FindWindowTest, FindBringsTheItemFoundIntoView) {
    // Codes run from 001 to 080, and only 070 holds the word searched for.
    for (int i = 1; i <= 80; ++i)
        Item(QString("%1").arg(i, 3, 10, QChar('0')), 1, i == 70 ? "Damp proof course" : "Brickwork", "", "",
             "");
    w = OpenBill();
    frmFind* f = Open();
    grid::Grid* g = w->grdBill;
    // Another column is made current first, so that ending on Description can only come from the
    // search.
    g->SetCol(g->Columns("Primary Code")->Index());
    QApplication::processEvents();
    f->txtFind->setText("proof");
    f->cmdFind->click();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_EQ(CurrentCode(), "070");
    const QModelIndex current = g->currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(current.column(), g->Columns("Description")->Index()) << "the cell with the word is current";
    const QRect cell = g->visualRect(current);
    EXPECT_TRUE(cell.top() >= 0 && cell.bottom() <= g->viewport()->height()) << "the row found is in view";
    EXPECT_EQ(g->Columns("Description")->Text(), "Damp proof course");
}

TEST_F(FindWindowTest, ReplaceAllOnTheBillAndTheReplacePagesCancelReSorts) {
    Seed();
    frmFind* f = Open();
    f->SSTab1->setCurrentIndex(1);
    f->optLower->click(); // Replace always works on the bill
    // The box on the Find page is clicked and the one on the Replace page is expected to follow.
    f->chkWholeWord0->click();
    EXPECT_TRUE(f->chkWholeWord1->isChecked()) << "one setting for both pages";
    f->txtFind2->setText("mortar");
    f->txtReplace->setText("mortar mix");
    ui::ScriptedAnswers answers(ui::AnswerMode::PressButton);
    // Yes goes round once; every item left is one already changed.
    answers.Expect("Item not found - start from beginning?", ui::vbYes).Expect("Item not found", ui::vbOK);
    f->cmdReplaceAll->click();
    EXPECT_EQ(answers.Remaining(), 0);
    // Items 01 and 04 each show "mortar mix" once: the second time round did not replace the
    // "mortar" just put in.
    EXPECT_EQ(Rows("SELECT Description FROM tblMainData ORDER BY ItemID"),
              (QStringList{"Brickwork in gauged mortar mix", "wall and wall", "Wall tie", "mortar mix bed"}));
    EXPECT_EQ(w->grdBill->Columns("Description")->Text(), "Brickwork in gauged mortar mix")
        << "the list is back at its first item and the grid shows the change";
    // The lower grid was chosen above; the replacement has set the choice back to the bill.
    EXPECT_TRUE(f->optUpper->isChecked());

    f->cmdCancel2->click();
    // The window is deleted by a posted event, so the pointer becomes null only after this call.
    billcmdfx::DeletePosted();
    EXPECT_TRUE(windows.first().isNull()) << "Cancel closes the window";
}

TEST_F(FindWindowTest, ReplaceChangesTheFoundItemOnly) {
    Seed();
    frmFind* f = Open();
    f->SSTab1->setCurrentIndex(1);
    f->txtFind2->setText("wall");
    f->txtReplace->setText("pier");
    // One click changes both words of item 02 and stops there.
    f->cmdReplace->click();
    EXPECT_EQ(Rows("SELECT Description FROM tblMainData WHERE [Primary Code] = '02'"),
              QStringList{"pier and pier"});
    EXPECT_EQ(Rows("SELECT Description FROM tblMainData WHERE [Primary Code] = '03'"),
              QStringList{"Wall tie"});
    EXPECT_EQ(CurrentCode(), "02");
    EXPECT_EQ(f->cmdFind->text(), "&Find Next") << "the Find page's button shows the outcome";
}

} // namespace
