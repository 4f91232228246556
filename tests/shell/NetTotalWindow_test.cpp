// The bill window's Net Total after each command that changes the bill's money, run as the window or the
// window that owns the command runs it (not through the main toolbar, whose handler shows the total again
// after any command): the total shown is the bill's total in the file, at once.
#include "BillCommandsFixture.h"

#include "bill/BillOpen.h"
#include "measure/SideCasts.h"
#include "platform/grid/Grid.h"
#include "platform/ui/ScriptedAnswers.h"
#include "rates/RateLines.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <functional>

namespace {

using billcmdfx::BillCommandsTest;

// Joins an independent reading of the total from the file to helpers that move through the grid
// and type as a person would, so that what the window shows can be compared with what was written.
struct NetTotalWindowTest : BillCommandsTest {
    // The bill's total as the file holds it: each item's amount in pence, added.
    QString FileTotal() {
        // Each amount is rounded to pence before the sum, so fractions of a penny do not add up
        // across items. Headings are left out by their empty Units.
        const QStringList sum = Rows("SELECT SUM(ROUND(CAST([Actual Quantity] AS REAL) * NetRateVal, 2)) "
                                     "FROM tblMainData WHERE Units <> ''");
        // The English locale gives thousands separators and two decimals, as in £1,022.00; a bill
        // without priced items gives £0.00.
        return "£" + QLocale(QLocale::English).toString(sum.value(0).toDouble(), 'f', 2);
    }

    // The events waiting after the key are worked off before returning, so a write that follows
    // the key is done when the caller looks at the file.
    static void Key(QWidget* target, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
        QApplication::processEvents();
    }

    // Moves the record set first and lets the grid follow. An ASSERT here leaves only this helper,
    // and the test itself goes on.
    static void GoTo(frmBill2* w, const QString& code, const QString& column) {
        const jet::RecordsetPtr rs = w->cData();
        rs->MoveFirst();
        ASSERT_TRUE(rs->FindValue("Primary Code", code)) << code.toStdString();
        w->grdBill->GetBookmark(); // the grid takes cData's row
        grid::Column* c = w->grdBill->Columns(column);
        ASSERT_TRUE(c) << column.toStdString();
        c->SetVisible(true);
        w->grdBill->SetCol(c->Index());
    }

    // Types into the current row's cell as a person does and presses Enter.
    static void Type(frmBill2* w, const QString& text) {
        ASSERT_TRUE(w->grdBill->EditCurrentCell());
        QLineEdit* editor = nullptr;
        // The grid may hold several line edits; the visible one is the open cell editor.
        for (QLineEdit* e : w->grdBill->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        ASSERT_TRUE(editor);
        editor->setText(text);
        Key(editor, Qt::Key_Return);
    }
};

TEST_F(NetTotalWindowTest, EveryCommandThatChangesMoneyShowsTheFilesTotal) {
    Item("A", 0, "Substructure", "", "", "");
    // A stored quantity of 5 against a dimension total of 3, so that Update Bill has something to
    // change.
    const qint32 excavate = Item("A.10", 1, "Excavate", "5", "m3", "2.00");
    DimAndRate(excavate); // its dimension row totals 3
    const qint32 concrete = Item("A.20", 1, "Concrete", "10", "m3", "90.00");
    Item("A.30", 1, "Formwork", "4", "m2", "25.00");
    Item("A.40", 1, "Blinding", "2", "m2", "6.00");
    Run({QString(
             "INSERT INTO tblRates (BillID, Description, ReqQuantity, BuyRate, SupplyQuant, Waste, Discount, "
             "Profits) VALUES (%1, 'Brick', 4, 30, 6, 5, 10, 20)")
             .arg(concrete)});
    QPointer<frmBill2> w = OpenBill();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->lblTotal->text(), FileTotal());

    // The commands run in this order on one bill: the undo needs the deletion just before it, and
    // the last one takes A.40 with its pasted quantity.
    const struct {
        const char* command;
        std::function<void(ui::ScriptedAnswers&)> run;
    } commands[] = {
        {"a Net Rate typed in the grid",
         [&](ui::ScriptedAnswers&) {
             // 4 × 25.00 becomes 4 × 27.50, so the total rises by £10.00.
             GoTo(w, "A.30", "Net Rate");
             Type(w, "27.50");
         }},
        {"a quantity pasted with a right click, written as the cursor moves on",
         [&](ui::ScriptedAnswers& s) {
             QGuiApplication::clipboard()->setText("7");
             GoTo(w, "A.40", "Quantity");
             s.Expect("Are you sure you want to paste here?", ui::vbYes);
             w->grdBill_MouseUp(Qt::RightButton);
             // Leaving the row is what writes the pasted 7.
             Key(w->grdBill, Qt::Key_Up);
         }},
        {"the side casts' Update Bill (quantities from their dimensions)",
         [&](ui::ScriptedAnswers& s) {
             s.Expect("Sidecasts updated", ui::vbOK);
             ASSERT_EQ(SideCasts::UpdateBill(*w), 0);
         }},
        {"the rate build-up closed",
         [&](ui::ScriptedAnswers&) {
             RateLines lines;
             lines.ID = w->ID();
             lines.conData = w->conData();
             lines.lngBillId = concrete;
             lines.strRateType = "bill";
             ASSERT_TRUE(lines.Activate());
             ASSERT_TRUE(lines.Unload());
         }},
        {"an item deleted",
         [&](ui::ScriptedAnswers& s) {
             GoTo(w, "A.30", "Description");
             s.Expect("Do you want to delete Formwork", ui::vbYes);
             ASSERT_EQ(w->DeleteSingleRow(), 0);
         }},
        {"the deletion undone", [&](ui::ScriptedAnswers&) { ASSERT_EQ(w->Undo(), 0); }},
        {"the selected rows deleted",
         [&](ui::ScriptedAnswers& s) {
             w->grdBill->ClearSelBookmarks();
             for (const char* code : {"A.10", "A.40"}) {
                 // The bookmark is taken from the grid's current row, so each row must be visited
                 // before it is added.
                 GoTo(w, code, "Description");
                 w->grdBill->AddSelBookmark(w->grdBill->GetBookmark());
             }
             s.Expect("Do you want to delete the selected rows?", ui::vbYes);
             ASSERT_EQ(w->DeleteMultipleRows(), 0);
         }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        const QString before = FileTotal();
        ui::ScriptedAnswers s;
        c.run(s);
        ASSERT_TRUE(w);
        EXPECT_EQ(s.Remaining(), 0);
        // Without this a command that did nothing would pass, since the old total would still be
        // right.
        EXPECT_NE(FileTotal(), before); // the command changed the money
        EXPECT_EQ(w->lblTotal->text(), FileTotal());
    }
}

} // namespace
