// What the bill window shows beyond the stored columns: computed cells and row styles fetched by bookmark,
// and the net total under the grid.
#include "BillWindowFixture.h"
#include "bill/BillFormulas.h"
#include "bill/frmBill2Display.h"

#include <QFontMetricsF>
#include <QLabel>

using billfx::BillWindowTest;

namespace {

class DisplayTest : public BillWindowTest {};

TEST(DisplayLayoutTest, DefaultColumnsAreScaledToTheWindowWidth) {
    grid::Grid g;
    for (const char* caption :
         {"ItemID", "Net Total", "Primary Code", "Description", "Quantity", "Units", "Net Rate", "Comments"})
        g.InsertColumn(g.ColumnCount(), QString::fromLatin1(caption));
    const QStringList shown = {"Primary Code", "Description", "Quantity", "Units", "Net Rate", "Net Total"};
    const QList<double> design = {2160, 8235, 765, 690, 1065, 1065};
    for (const double scale : {1.0, 0.5}) {
        LayOutDefaultBillColumns(&g, 14805 * scale);
        for (int i = 0; i < shown.size(); ++i) {
            const grid::Column* c = g.Columns(shown[i]);
            EXPECT_TRUE(c->Visible());
            EXPECT_EQ(c->Order(), i);
            EXPECT_DOUBLE_EQ(c->Width(), design[i] * scale);
        }
        EXPECT_FALSE(g.Columns("ItemID")->Visible());
        EXPECT_FALSE(g.Columns("Comments")->Visible());
        EXPECT_EQ(g.RowHeight(), 570);
    }
}

TEST_F(DisplayTest, ComputedCellsComeFromTheRowOfTheirBookmarkWithoutMovingTheCurrentRow) {
    Item("A.10", 5, "Blockwork", "12.5", "m2", "10");
    Item("A.20", 5, "Render", "4", "m2", "2.5");
    frmBill2* w = OpenWindow();
    grid::Grid* g = w->grdBill;
    const grid::Bookmark first = g->BookmarkAt(0), second = g->BookmarkAt(1);
    ASSERT_TRUE(g->SetBookmark(second));

    EXPECT_DOUBLE_EQ(g->Columns("Net Total")->CellValue(first).toDouble(), 125);
    EXPECT_EQ(g->Columns("Net Total")->CellText(first), "125.00");
    EXPECT_EQ(g->Columns("Cost/m²")->CellText(first), "1.25");
    EXPECT_EQ(g->Columns("Net Total")->CellText(second), "10.00");
    EXPECT_EQ(g->Columns("Net Total2")->CellText(first), ""); // no Net Rate2
    EXPECT_EQ(g->Columns("Percent")->CellText(first), "");    // no Measured Quantity
    EXPECT_EQ(g->GetBookmark(), second);
    EXPECT_EQ(w->cData()->GetBookmark(), second);

    // A saved row shows at once: the clones share the bill's rows.
    w->cData()->MoveFirst();
    ASSERT_EQ(w->cData()->SetValue("Actual Quantity", "3"), 0);
    ASSERT_EQ(w->cData()->Update(), 0);
    EXPECT_EQ(g->Columns("Net Total")->CellText(first), "30.00");
}

// Amounts of 16 digits and more: each item's cell shows the penny the bill's total adds, not the product's
// rounding nor the nearest double.
TEST_F(DisplayTest, NetTotalCellShowsThePennyTheBillAdds) {
    Item("A.10", 5, "Frame", "1", "nr", "100027509.6249999");
    Item("A.20", 5, "Piles", "3", "nr", "33342503.2083333");
    Item("A.30", 5, "Deck", "760.41", "m2", "94216705708.89");   // the product's double reads .05
    Item("A.40", 5, "Span", "1000.5", "m", "23000000000000.07"); // past 2^53 pence
    frmBill2* w = OpenWindow();
    grid::Grid* g = w->grdBill;
    const char* shown[] = {"100,027,509.62", "100,027,509.62", "71,643,325,188,097.04",
                           "23,011,500,000,000,070.04"};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(g->Columns("Net Total")->CellText(g->BookmarkAt(row)), shown[row]) << row;
    EXPECT_EQ(w->lblTotal->text(), "£23,083,143,525,243,186.32");
}

TEST_F(DisplayTest, RequeriedClonesStillShowTheItemOfEachRow) {
    Item("A.10", 5, "Ten", "1", "m", "10");
    Item("A.20", 5, "Twenty", "1", "m", "20");
    frmBill2* w = OpenWindow();
    grid::Grid* g = w->grdBill;
    // Read again, the clones hold the rows in another order than the grid's bookmarks.
    ASSERT_EQ(w->conData()->Execute("UPDATE tblMainData SET [Primary Code] = 'A.30', Marked = -1 WHERE "
                                    "[Primary Code] = 'A.10'"),
              0);
    ASSERT_EQ(w->RsNetTotal()->Requery(), 0);
    ASSERT_EQ(w->RsClone()->Requery(), 0);
    const int col = g->Columns("Description")->Index();
    g->viewport()->repaint(); // the grid keeps the row styles of its last paint
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(g->Columns("Net Total")->CellText(g->BookmarkAt(0)), "10.00");
        EXPECT_EQ(g->Columns("Net Total")->CellText(g->BookmarkAt(1)), "20.00");
        EXPECT_EQ(g->CellStyle(g->BookmarkAt(0), col, false).backColor, QColor(0xDD, 0xDD, 0xDD));
        EXPECT_FALSE(g->CellStyle(g->BookmarkAt(1), col, false).backColor.isValid());
    }
}

TEST_F(DisplayTest, HeadingsTakeTheirLevelFontAndMarkedMeasuredItemsTurnGrey) {
    ASSERT_EQ(ConfigConnection->Execute("UPDATE tblBillFonts SET [Size] = 8 + [Level]"), 0);
    Item("A", 2, "Heading");
    Item("A.10", 5, "Measured", "1", "m", "1");
    Item("A.20", 5, "Unmarked", "1", "m", "1");
    Run({"UPDATE tblMainData SET Marked = -1 WHERE [Primary Code] <> 'A.20'"});
    frmBill2* w = OpenWindow();
    grid::Grid* g = w->grdBill;
    const int col = g->Columns("Description")->Index();
    const QColor grey(0xDD, 0xDD, 0xDD);

    const grid::Style heading = g->CellStyle(g->BookmarkAt(0), col, false);
    EXPECT_EQ(heading.fontSize, 10);
    EXPECT_NE(heading.backColor, grey);
    const grid::Style marked = g->CellStyle(g->BookmarkAt(1), col, false);
    EXPECT_EQ(marked.fontSize, 12); // level 4's font for every measured item
    EXPECT_EQ(marked.backColor, grey);
    EXPECT_NE(g->CellStyle(g->BookmarkAt(2), col, false).backColor, grey);
}

TEST_F(DisplayTest, NetTotalShowsTheCurrencyAndTheBillSum) {
    Item("A.10", 5, "One", "1", "m", "1000");
    Item("A.20", 5, "Two", "12,5", "m", "18.76"); // a quantity stored with a decimal comma
    frmBill2* w = OpenWindow();
    EXPECT_EQ(w->lblTotal->text(), "£1,234.50");

    ASSERT_EQ(w->conData()->Execute("UPDATE tblMainData SET NetRateVal = 0.5, [Actual Quantity] = '1' "
                                    "WHERE [Primary Code] = 'A.10'"),
              0);
    ASSERT_EQ(w->conData()->Execute("DELETE FROM tblMainData WHERE [Primary Code] = 'A.20'"), 0);
    w->UpdateStatusBar();
    EXPECT_EQ(w->lblTotal->text(), "£0.50");

    // A credit reads as money too: the sign before the currency.
    ASSERT_EQ(w->conData()->Execute("UPDATE tblMainData SET NetRateVal = -36"), 0);
    w->UpdateStatusBar();
    EXPECT_EQ(w->lblTotal->text(), "-£36.00");

    ASSERT_EQ(w->conData()->Execute("DELETE FROM tblMainData"), 0);
    w->UpdateStatusBar();
    EXPECT_EQ(w->lblTotal->text(), "£0.00");
}

// The box keeps its place: a long total is set smaller so that every digit shows, and a total past what
// pence count is said in words.
TEST_F(DisplayTest, NetTotalShowsEveryDigitOfALargeTotal) {
    Item("A.10", 5, "One", "1", "m", "40000000000000.43");
    Item("A.20", 5, "Two", "1", "m", "43382484558558.42");
    frmBill2* w = OpenWindow();
    w->show();
    const auto fits = [w] {
        return QFontMetricsF(w->lblTotal->font()).horizontalAdvance(w->lblTotal->text()) <=
               w->lblTotal->contentsRect().width();
    };
    EXPECT_EQ(w->lblTotal->text(), "£83,382,484,558,558.85");
    EXPECT_TRUE(fits());
    EXPECT_LT(w->lblTotal->font().pointSizeF(), 9.75);

    ASSERT_EQ(
        w->conData()->Execute("UPDATE tblMainData SET NetRateVal = 12987338131375.74 WHERE [Primary Code] "
                              "= 'A.10'"),
        0);
    ASSERT_EQ(w->conData()->Execute("DELETE FROM tblMainData WHERE [Primary Code] = 'A.20'"), 0);
    w->UpdateStatusBar();
    EXPECT_EQ(w->lblTotal->text(), "£12,987,338,131,375.74");
    EXPECT_TRUE(fits());

    ASSERT_EQ(w->conData()->Execute("UPDATE tblMainData SET [Actual Quantity] = '2', NetRateVal = 5e16"), 0);
    w->UpdateStatusBar();
    EXPECT_EQ(w->lblTotal->text(), "Total too large");

    ASSERT_EQ(w->conData()->Execute("UPDATE tblMainData SET NetRateVal = 2"), 0);
    w->UpdateStatusBar();
    EXPECT_EQ(w->lblTotal->text(), "£4.00");
    EXPECT_DOUBLE_EQ(w->lblTotal->font().pointSizeF(), 9.75); // a short total at the design size again
}

TEST_F(DisplayTest, InCostPlanModeOnlyLevelZeroRowsCount) {
    Item("A", 0, "Trade");
    Item("A.10", 5, "Item", "1", "m", "7");
    frmBill2* w = OpenWindow();
    // The trade heading carries its cost-plan total.
    ASSERT_EQ(w->conData()->Execute("UPDATE tblMainData SET [Actual Quantity] = '1', NetRateVal = 100 WHERE "
                                    "[Level] = 0"),
              0);
    w->UpdateStatusBar();
    EXPECT_EQ(w->lblTotal->text(), "£107.00");
    CostPlanOn = true;
    w->SetRsTotal();
    w->UpdateStatusBar();
    EXPECT_EQ(w->lblTotal->text(), "£100.00");
    CostPlanOn = false;
    w->SetRsTotal();
    w->UpdateStatusBar();
    EXPECT_EQ(w->lblTotal->text(), "£107.00");
}

} // namespace
