// Editing in the bill window's grid: cells typed as a person types them, checked by their column's rule,
// written with their derived values, and a typed quantity committed when the cursor moves on.
#include "BillWindowFixture.h"
#include "bill/cBills.h"
#include "bill/frmBill2.h"
#include "core/mdlGlobal.h"
#include "platform/bars/ActiveBar.h"
#include "platform/grid/Grid.h"
#include "platform/ui/ScriptedAnswers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

class EditWindowTest : public billfx::BillWindowTest {
protected:
    void SetUp() override {
        BillWindowTest::SetUp();
        bar->FindBand("barProject")->AddTool(bar->NextToolID(), "dimensions");
    }

    frmBill2* OpenWindow() {
        frmBill2* w = BillWindowTest::OpenWindow();
        QApplication::processEvents();
        return w;
    }

    static void Key(QWidget* target, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }

    // Types into the cell of the current row in that column, as a person does, and presses Enter.
    static bool Type(frmBill2* w, const QString& caption, const QString& text) {
        grid::Grid* g = w->grdBill;
        grid::Column* c = g->Columns(caption);
        if (!c) return false;
        c->SetVisible(true);
        g->SetCol(c->Index());
        if (!g->EditCurrentCell()) return false;
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        if (!editor) return false;
        editor->setText(text);
        Key(editor, Qt::Key_Return);
        QApplication::processEvents();
        return true;
    }

    static void GoToRow(frmBill2* w, const QString& code) {
        const jet::RecordsetPtr rs = w->cData();
        rs->MoveFirst();
        rs->FindValue("Primary Code", code);
    }

    QString Stored(const QString& code, const QString& field) {
        const QStringList r =
            Rows("SELECT [" + field + "] FROM tblMainData WHERE [Primary Code] = '" + code + "'");
        return r.isEmpty() ? QString("<none>") : r.first();
    }
};

TEST_F(EditWindowTest, ATypedRateIsShownFixedAndABadOneRefused) {
    Item("A.10", 2, "Wall", "10", "m2", "4");
    Item("A.20", 2, "Floor", "1", "m2", "1");
    Run({"UPDATE tblMainData SET [Gross Rate] = '4.8'"}); // the gross of the rate the item had
    frmBill2* w = OpenWindow();
    GoToRow(w, "A.10");
    ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
    ASSERT_TRUE(Type(w, "Net Rate", "12.5"));
    grid::Column* rate = w->grdBill->Columns("Net Rate");
    EXPECT_EQ(rate->Text(), "12.50");
    EXPECT_EQ(w->grdBill->Col(), rate->Index()); // the cursor stays in the column
    EXPECT_FALSE(w->grdBill->DataChanged());     // the row is written at once
    EXPECT_EQ(Stored("A.10", "Net Rate"), "12.50");
    EXPECT_EQ(Stored("A.10", "NetRateVal"), "12.5");
    EXPECT_EQ(Stored("A.10", "Gross Rate"), "12.5"); // the plugged rate carries no profit
    EXPECT_EQ(w->grdBill->Columns("Gross Total")->Value().toDouble(), 125.0);
    EXPECT_EQ(w->lblTotal->text(), "£126.00");

    s.Expect("Invalid value entered", ui::vbOK);
    ASSERT_TRUE(Type(w, "Net Rate", "12,5x"));
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(rate->Text(), "12.50");

    ASSERT_TRUE(Type(w, "Actual Quantity", "99")); // read-only: refused without a message
    EXPECT_EQ(w->grdBill->Columns("Actual Quantity")->Text(), "10");
    EXPECT_EQ(Stored("A.10", "Actual Quantity"), "10");
}

TEST_F(EditWindowTest, AQuantityTypedOverDimensionRowsIsCommittedWhenTheCursorMovesDown) {
    Item("A.10", 2, "Wall", "7", "m2", "2");
    Item("A.20", 2, "Floor", "1", "m2", "1");
    Run({"INSERT INTO tblCalculations (ItemID, A, B, C, TimesIn, TimesInVal, OrderNo) SELECT ItemID, 1, 1, "
         "1, '3', "
         "3, 1 FROM tblMainData WHERE [Primary Code] = 'A.10'",
         "INSERT INTO tblCalculations (ItemID, A, B, C, TimesIn, TimesInVal, OrderNo) SELECT ItemID, 1, 1, "
         "1, '4', "
         "4, 2 FROM tblMainData WHERE [Primary Code] = 'A.10'"});
    frmBill2* w = OpenWindow();
    GoToRow(w, "A.10");
    ui::ScriptedAnswers s(ui::AnswerMode::PressButton);
    s.Expect("Are you sure you want to delete the existing calculations", ui::vbNo);
    ASSERT_TRUE(Type(w, "Quantity", "10"));
    EXPECT_EQ(Stored("A.10", "Quantity"), "10");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblCalculations"), QStringList({"2"}));

    Key(w->grdBill, Qt::Key_Down);
    EXPECT_EQ(w->cData()->Value("Primary Code").toString(), "A.20");
    EXPECT_EQ(Rows("SELECT A, B, C, TimesIn, OrderNo FROM tblCalculations"), QStringList({"1|1|1|10|1"}));
    EXPECT_EQ(Stored("A.10", "Gross Rate"), "0");
    EXPECT_EQ(w->lblTotal->text(), "£21.00");
}

TEST_F(EditWindowTest, ATypedNetTotalDerivesTheRateAndTheGridStaysOnTheItem) {
    Item("A.10", 2, "Wall", "10", "m2", "4");
    Item("B.10", 2, "Floor", "1", "m2", "1");
    frmBill2* w = OpenWindow();
    GoToRow(w, "A.10");
    ui::ScriptedAnswers none(ui::AnswerMode::PressButton);
    ASSERT_TRUE(Type(w, "Net Total", "500"));
    EXPECT_EQ(w->cData()->Value("Primary Code").toString(), "A.10");
    EXPECT_EQ(w->grdBill->Col(), w->grdBill->Columns("Net Total")->Index());
    EXPECT_EQ(Stored("A.10", "Net Rate"), "50");
    EXPECT_EQ(Stored("A.10", "Actual Quantity"), "10");
    EXPECT_EQ(w->grdBill->Columns("Net Rate")->Text(), "50.00");
    EXPECT_EQ(w->lblTotal->text(), "£501.00"); // the amount typed, with the other item's
}

} // namespace
