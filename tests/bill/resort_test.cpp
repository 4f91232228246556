// Re-reading the bill in sort order: the item, visible row and column kept, the fallbacks for an unusable
// sort key or a failed query, entry order, and the classification lists.
#include "BillWindowFixture.h"
#include "bill/frmBill2Resort.h"
#include "platform/ui/ScriptedAnswers.h"

using billfx::BillWindowTest;

namespace {

// Builds small bills through the fixture, opens the bill window on them, changes the data, the
// sort keys or the position behind it, and then calls ResortBill. The outcome is read from the
// recordset behind the window, from the grid showing it, and from globals such as SortField1,
// BillSql and LastDbResult. Items are entered before OpenWindow, except where a test adds rows to
// an open bill to see them picked up. Items and Place give predictable codes and a known scroll
// position, so expected rows can be worked out by hand.
class ResortTest : public BillWindowTest {
protected:
    // Items "A.01" to "A.<n>", entered in code order.
    void Items(int n) {
        // The number is padded to two digits so that text order equals entry order (A.02 before
        // A.10). This holds up to n = 99.
        for (int i = 1; i <= n; ++i)
            Item(QString("A.%1").arg(i, 2, 10, QChar('0')), 5, QString("Item %1").arg(i), "2", "m", "3");
    }

    // Makes the item at absolute grid row `row` current at visible row `visibleRow`.
    static void Place(grid::Grid* g, int row, int visibleRow) {
        // Scrolling first fixes the visible row: Place(g, 13, 3) puts row 10 at the top, so row 13
        // is the fourth one shown. It needs row >= visibleRow. A failed assertion here leaves
        // Place, not the calling test.
        g->SetFirstRow(g->BookmarkAt(row - visibleRow));
        ASSERT_TRUE(g->SetBookmark(g->BookmarkAt(row)));
        ASSERT_EQ(g->Row(), visibleRow);
    }
};

TEST_F(ResortTest, KeepsTheItemItsVisibleRowAndTheColumnWhenTheItemMoves) {
    Items(40);
    frmBill2* w = OpenWindow();
    grid::Grid* g = w->grdBill;
    ASSERT_GE(FullRows(g), 5);
    Place(g, 13, 3); // A.14
    const int description = g->Columns("Description")->Index();
    g->SetCol(description);
    const qint32 id = CurrentId(w);
    ASSERT_EQ(id, IdOf("A.14"));

    // The edit moves the item below A.30.
    ASSERT_EQ(w->conData()->Execute("UPDATE tblMainData SET [Primary Code] = 'A.30x' WHERE ItemID = " +
                                    QString::number(id)),
              0);
    // Zero for both arguments means the current item and its current visible row.
    w->ResortBill(0, 0);
    EXPECT_EQ(CurrentId(w), id);
    EXPECT_EQ(g->GetBookmark(), w->cData()->GetBookmark());
    EXPECT_EQ(g->Row(), 3);
    EXPECT_EQ(g->Col(), description);
    // The text order is A.30, A.30x, A.31, so the moved item at visible row 3 has A.30 directly
    // above it at row 2.
    EXPECT_EQ(CodeAt(g, g->RowBookmark(2)), "A.30");
    EXPECT_EQ(CodeAt(g, g->RowBookmark(3)), "A.30x");

    // The values used are handed back.
    qint32 lngId = 0;
    int intRow = 0;
    // Both arguments are taken by reference; the zeros passed in are replaced by the item and row
    // that were used.
    w->ResortBillAt(lngId, intRow);
    EXPECT_EQ(lngId, id);
    EXPECT_EQ(intRow, 3);
}

TEST_F(ResortTest, GivenItemLandsAtTheCurrentRowAsFarAsTheRowsAboveAllow) {
    Items(40);
    frmBill2* w = OpenWindow();
    grid::Grid* g = w->grdBill;
    ASSERT_GE(FullRows(g), 5);
    Place(g, 20, 2);

    // A.31 is absolute row 30. Row argument 0 keeps visible row 2, left by Place, so the item
    // changes but its place on screen does not.
    w->ResortBill(IdOf("A.31"), 0);
    EXPECT_EQ(CurrentId(w), IdOf("A.31"));
    EXPECT_EQ(g->Row(), 2);

    // A.02 is absolute row 1. Visible row 4 would need a first row of -3, so the grid stops at row
    // 0 and the item shows at visible row 1.
    w->ResortBill(IdOf("A.02"), 4); // the second row cannot show lower than the second visible row
    EXPECT_EQ(CurrentId(w), IdOf("A.02"));
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(CodeAt(g, g->FirstRow()), "A.01");

    // A.40 is absolute row 39, and visible row 1 would leave empty space under it. With n full
    // rows the bottom one is visible row n - 1, hence the lower bound checked below.
    w->ResortBill(IdOf("A.40"), 1); // the last row cannot show higher than the bottom of the grid
    EXPECT_EQ(CurrentId(w), IdOf("A.40"));
    EXPECT_GE(g->Row(), FullRows(g) - 1);
}

TEST_F(ResortTest, MissingItemLeavesNoCurrentRowAndTheNextResortTakesTheLastRow) {
    Items(5);
    frmBill2* w = OpenWindow();
    w->ResortBill(99999, 0);
    // An id that is not in the bill is not replaced by a neighbour: the recordset stands past its
    // end and the grid has no bookmark.
    EXPECT_TRUE(w->cData()->Eof());
    EXPECT_EQ(w->grdBill->GetBookmark(), grid::kNoBookmark);
    // With no current item to take the id from, the zero id falls back to the last row, A.05 of
    // five.
    w->ResortBill(0, 0);
    EXPECT_EQ(CurrentId(w), IdOf("A.05"));
}

// Items a statement added to an empty bill (a merge into a new project) show after the re-sort.
TEST_F(ResortTest, EmptyBillIsReadAgainAndShowsItemsAddedSince) {
    frmBill2* w = OpenWindow();
    w->ResortBill(0, 0);
    EXPECT_EQ(w->cData()->RecordCount(), 0);
    // B.01 goes in before A.01, so entry order and sort order differ and the check of the current
    // row can tell them apart.
    for (const char* code : {"B.01", "A.01"})
        ASSERT_EQ(w->conData()->Execute(QStringLiteral("INSERT INTO tblMainData ([Primary Code], [Level]) "
                                                       "VALUES ('%1', 5)")
                                            .arg(QLatin1String(code))),
                  0);
    w->ResortBill(0, 0);
    EXPECT_EQ(w->cData()->RecordCount(), 2);
    EXPECT_EQ(w->grdBill->ApproxCount(), 2);
    EXPECT_EQ(CurrentId(w), IdOf("A.01")); // the first row in sort order
}

// By description the codes run B, C, A, and by primary code A, B, C, so the result shows which key
// was really used.
TEST_F(ResortTest, SortKeyThatIsNotAColumnSortsByPrimaryCodeAndNeverEmptiesTheGrid) {
    Item("B", 0, "Alpha");
    Item("C", 0, "Bravo");
    Item("A", 0, "Charlie");
    frmBill2* w = OpenWindow();
    SortField1 = "Description";
    w->ResortBill(0, 0);
    EXPECT_EQ(Codes(w->cData()->Clone()), QStringList({"B", "C", "A"}));

    for (const QString key : {"0", "NoSuchColumn", "Description]; DROP TABLE tblOptions; --"}) {
        SCOPED_TRACE(key.toStdString());
        // The first key is set again on every pass because the pass before has reset it to
        // "Primary Code". It is a valid column, yet one unusable second key discards all three.
        SortField1 = "Description";
        SortField2 = key;
        w->ResortBill(0, 0);
        // Zero shows that the bill was read with the replacement keys, not that a failed query
        // left the old rows in place.
        EXPECT_EQ(LastDbResult, 0);
        EXPECT_EQ(Codes(w->cData()->Clone()), QStringList({"A", "B", "C"}));
        EXPECT_EQ(w->grdBill->ApproxCount(), 3);
        EXPECT_EQ(QStringList({SortField1, SortField2, SortField3}),
                  QStringList({"Primary Code", "None", "None"}));
        // The last key carries a second statement that would drop this table, so its presence
        // shows that the key text was not executed.
        EXPECT_TRUE(jet::Catalog(w->conData()).HasTable("tblOptions"));
    }
}

TEST_F(ResortTest, FailedQueryKeepsTheBillThatWasShown) {
    Items(3);
    frmBill2* w = OpenWindow();
    ASSERT_TRUE(w->grdBill->SetBookmark(w->grdBill->BookmarkAt(1)));
    const jet::RecordsetPtr before = w->cData();
    const jet::RecordsetPtr clone = w->RsClone();
    // With its table gone the bill cannot be read again, while the recordset already open still
    // has its three rows.
    ASSERT_EQ(w->conData()->Execute("DROP TABLE tblMainData"), 0)
        << w->conData()->LastError().description.toStdString();

    w->ResortBill(0, 0);
    EXPECT_NE(LastDbResult, 0);
    // The same recordset and clone objects must still be in use, not new ones with equal rows,
    // because the grid stays bound to the old one.
    EXPECT_EQ(w->cData(), before);
    EXPECT_EQ(w->RsClone(), clone);
    EXPECT_EQ(w->grdBill->DataSource(), before);
    EXPECT_EQ(w->grdBill->ApproxCount(), 3);
    EXPECT_EQ(CodeAt(w->grdBill, w->grdBill->GetBookmark()), "A.02");
    EXPECT_EQ(SortField1, "Primary Code"); // the keys are not blamed for a missing table
}

// The codes are entered in exactly the reverse of their sort order, so C, B, A can come only from
// entry order.
TEST_F(ResortTest, EntryOrderLastsUntilTheNextResort) {
    Item("C", 0, "Third");
    Item("B", 0, "Second");
    Item("A", 0, "First");
    frmBill2* w = OpenWindow();
    ASSERT_EQ(Codes(w->cData()->Clone()), QStringList({"A", "B", "C"}));
    ASSERT_TRUE(w->grdBill->SetBookmark(w->grdBill->BookmarkAt(1)));
    const QString sql = BillSql;

    EXPECT_FALSE(w->FNSortAsEntered().isValid());
    EXPECT_EQ(Codes(w->cData()->Clone()), QStringList({"C", "B", "A"}));
    EXPECT_EQ(w->cData()->Value("Primary Code").toString(), "B");
    EXPECT_EQ(w->grdBill->DataSource(), w->cData());
    EXPECT_EQ(CodeAt(w->grdBill, w->grdBill->GetBookmark()), "B");
    EXPECT_EQ(w->RsNetTotal()->RecordCount(), 3);
    // Entry order is not written into the shared statement text.
    EXPECT_EQ(BillSql, sql);

    w->ResortBill(0, 0);
    EXPECT_EQ(Codes(w->cData()->Clone()), QStringList({"A", "B", "C"}));
}

TEST_F(ResortTest, FilterLastsUntilTheNextResort) {
    Items(4);
    frmBill2* w = OpenWindow();
    // The filter is set on the recordset alone; the grid has to be refreshed before its row count
    // follows.
    ASSERT_EQ(w->cData()->SetFilter("[Primary Code] = 'A.03'"), 0);
    w->grdBill->Refresh();
    ASSERT_EQ(w->grdBill->ApproxCount(), 1);
    w->ResortBill(0, 0);
    EXPECT_EQ(w->grdBill->ApproxCount(), 4);
    // A.03 was the one row left by the filter. It stays current when the other three return.
    EXPECT_EQ(CurrentId(w), IdOf("A.03"));
}

TEST_F(ResortTest, ClassificationListIsReplacedFromItsTableInReferenceOrder) {
    // The rows are inserted as B, then A, so a list in reference order cannot be mistaken for one
    // in insertion order.
    Run({"DELETE FROM tblElements", "INSERT INTO tblElements (Reference, Description) VALUES ('B', 'Beta')",
         "INSERT INTO tblElements (Reference, Description) VALUES ('A', 'Alpha')"});
    Item("A", 0, "Heading");
    frmBill2* w = OpenWindow();
    const auto entries = [w] {
        QStringList out;
        for (const grid::ValueItem& v : w->grdBill->Columns("Element")->ValueItems())
            out << v.value.toString();
        return out;
    };
    // Opening the window has already filled the list. An entry is the reference and description
    // joined by "~".
    EXPECT_EQ(entries(), QStringList({"A~Alpha", "B~Beta"}));
    // A second call must replace the entries; appending would give four.
    w->SetupElements("tblElements", "Element");
    EXPECT_EQ(entries(), QStringList({"A~Alpha", "B~Beta"}));
    EXPECT_EQ(w->grdBill->Columns("Element")->GetPresentation(), grid::Presentation::ComboBox);

    ui::ScriptedAnswers answers;
    answers.Expect("Error occured in SetupElements", ui::vbOK);
    w->SetupElements("tblNoSuchTable", "Element");
    // No answer left over means the error message did appear. The list is then unchanged, so a
    // failed read does not clear it first.
    EXPECT_EQ(answers.Remaining(), 0);
    EXPECT_EQ(entries(), QStringList({"A~Alpha", "B~Beta"}));
}

} // namespace
