// The quantity commit: before the current cell moves, a quantity that no longer matches the item's dimension
// rows replaces them by one row of that quantity; the replacement itself runs in one transaction.
#include "edit_fixture.h"

#include <sqlite3.h>

using billfx::EditTest;

namespace {

class CommitTest : public EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        Item("A.10", 2, "Wall", "7", "m2", "3");
        Dims("A.10", {3, 4});
        Item("A.20", 2, "Floor", "2", "m2", "");
    }
    // The quantity put into the item's cell as the window's right-click paste puts it: the cell changes and
    // the rows stay until the cursor moves on.
    void Paste(const QString& code, const QString& quantity) {
        At(code);
        edit->SetCell("Quantity", quantity);
        bill->Data().QuantityEditedItem = Id(code);
    }
};

// No to the question keeps the calculations and the quantity they total: the typed quantity is undone, and
// the cursor's move has nothing to commit.
TEST_F(CommitTest, NoKeepsTheRowsAndUndoesTheTypedQuantity) {
    Open();
    At("A.10");
    ui::ScriptedAnswers s;
    s.Expect("Are you sure you want to delete the existing calculations", ui::vbNo);
    EXPECT_FALSE(edit->Type("Quantity", "10"));
    EXPECT_EQ(s.Log().last().title, "Delete Calculations");
    EXPECT_EQ(edit->Cell("Quantity").toString(), "7");
    ASSERT_TRUE(edit->MoveTo(Id("A.20")));
    EXPECT_EQ(DimRows("A.10"), QStringList({"1|1|1|3|3|1", "1|1|1|4|4|2"}));
    EXPECT_EQ(Query("SELECT Quantity, [Actual Quantity], [Gross Rate] FROM tblMainData WHERE ItemID = ?",
                    {Id("A.10")}),
              QStringList({"7|7|<null>"}));
    EXPECT_EQ(bill->NetTotalText(), "£21.00");

    // A unit of "item" asks the same question for its quantity of 1: No keeps the unit and the quantity.
    At("A.10");
    s.Expect("Are you sure you want to delete the existing calculations", ui::vbNo);
    EXPECT_FALSE(edit->Type("Units", "item"));
    EXPECT_EQ(edit->Cell("Units").toString() + "|" + edit->Cell("Quantity").toString(), "m2|7");
    ASSERT_TRUE(edit->MoveTo(Id("A.20")));
    EXPECT_EQ(Query("SELECT Units, Quantity FROM tblMainData WHERE ItemID = ?", {Id("A.10")}),
              QStringList({"m2|7"}));
    EXPECT_EQ(DimRows("A.10").size(), 2);
    EXPECT_EQ(s.Remaining(), 0);
}

// A quantity that reached the cell while the rows were kept (a pasted one) is committed when the cursor
// moves on, without a question.
TEST_F(CommitTest, AQuantityKeptWithItsRowsIsCommittedWhenTheCursorMovesOn) {
    Open();
    At("A.10");
    ui::ScriptedAnswers none;
    Paste("A.10", "10");
    ASSERT_TRUE(edit->MoveTo(Id("A.20")));
    EXPECT_EQ(DimRows("A.10"), QStringList({"1|1|1|10|10|1"}));
    EXPECT_EQ(Query("SELECT Quantity, [Actual Quantity], [Gross Rate] FROM tblMainData WHERE ItemID = ?",
                    {Id("A.10")}),
              QStringList({"10|10|0"})); // an empty Gross Rate is stored as 0
    EXPECT_EQ(bill->NetTotalText(), "£30.00");
    EXPECT_EQ(none.Log().size(), 0);
}

TEST_F(CommitTest, AnsweringYesReplacesTheRowsAtOnce) {
    Open();
    At("A.10");
    ui::ScriptedAnswers s;
    s.Expect("Are you sure you want to delete the existing calculations", ui::vbYes);
    ASSERT_TRUE(edit->Type("Quantity", "10"));
    EXPECT_EQ(DimRows("A.10"), QStringList({"1|1|1|10|10|1"}));
    ASSERT_TRUE(edit->MoveTo(Id("A.20")));
    EXPECT_EQ(DimRows("A.10"), QStringList({"1|1|1|10|10|1"}));
}

TEST_F(CommitTest, RowsThatAgreeWithTheQuantityAreLeftAlone) {
    AddUnit("km4", 4);
    Item("B.10", 2, "Close enough", "2", "km4", "");
    Dims("B.10", {1.5, 0.5});
    Run({"INSERT INTO tblMainData ([Primary Code], [Level], [Description], Quantity) VALUES ('C', 0, "
         "'Heading', '5')"});
    Open();
    ui::ScriptedAnswers s;
    Paste("B.10", "2.0005");
    ASSERT_TRUE(edit->MoveTo(Id("A.10"))); // within 0.001 of the rows' 2.0000: not committed
    EXPECT_EQ(DimRows("B.10").size(), 2);
    ASSERT_TRUE(edit->MoveTo(Id("C"))); // the rows total 7, as the quantity
    EXPECT_EQ(DimRows("A.10").size(), 2);
    ASSERT_TRUE(edit->MoveTo(Id("A.20"))); // a heading is never committed
    EXPECT_TRUE(DimRows("C").isEmpty());
    EXPECT_EQ(s.Remaining(), 0);
}

// The tolerance, on each side of it: a quantity more than 0.001 from its rows' total replaces them.
TEST_F(CommitTest, ToleranceBoundaryOnEachSide) {
    AddUnit("km4", 4);
    const struct {
        const char* code;
        const char* typed;
        bool committed;
    } cases[] = {
        {"D.1", "2.001", false}, {"D.2", "2.0011", true}, {"D.3", "1.999", false}, {"D.4", "1.9989", true}};
    for (const auto& c : cases) {
        Item(c.code, 2, "Boundary", "2", "km4", "");
        Dims(c.code, {1.5, 0.5});
    }
    Open();
    ui::ScriptedAnswers s;
    for (const auto& c : cases) {
        Paste(c.code, c.typed);
        ASSERT_TRUE(edit->MoveTo(Id("A.20")));
        EXPECT_EQ(DimRows(c.code).size(), c.committed ? 1 : 2) << c.typed;
    }
}

// Every stored value of a table as SQLite holds it: type and bytes.
QStringList StoredBytes(sqlite3* db, const char* table) {
    QStringList out;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QByteArray("SELECT * FROM ") + table + " ORDER BY rowid";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) return {"unreadable"};
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList fields;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            const int type = sqlite3_column_type(st, i);
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st, i));
            fields << QString::number(type) + ":" + QByteArray(bytes, sqlite3_column_bytes(st, i)).toHex();
        }
        out << fields.join('|');
    }
    sqlite3_finalize(st);
    return out;
}

// The cursor passing through every item changes nothing, though quantities have more places than their
// units and some items have no rows.
TEST_F(CommitTest, ABillPassedThroughIsLeftAsItWas) {
    AddUnit("m3z", 0);
    Item("B.10", 2, "Concrete", "117.5", "m3z", "12.05");
    Item("B.20", 2, "Screed", "0.5", "m3z", "3");
    Item("B.30", 2, "Kerb", "53.6", "m3z", "");
    Dims("B.30", {50, 3.6});
    Open();
    sqlite3* db = bill->conData()->Handle();
    const QStringList items = StoredBytes(db, "tblMainData"), rows = StoredBytes(db, "tblCalculations");
    ui::ScriptedAnswers none;
    const char* codes[] = {"A.10", "A.20", "B.10", "B.20", "B.30", "A.10"};
    At(codes[0]);
    for (const char* code : codes)
        ASSERT_TRUE(edit->MoveTo(Id(code))) << code;
    EXPECT_EQ(StoredBytes(db, "tblMainData"), items);
    EXPECT_EQ(StoredBytes(db, "tblCalculations"), rows);
    EXPECT_EQ(none.Log().size(), 0);
}

TEST_F(CommitTest, AnItemAbove32767IsComparedWithItsOwnRows) {
    Run({"INSERT INTO tblMainData (ItemID, [Primary Code], [Level], [Description], Quantity, [Actual "
         "Quantity], "
         "Units) VALUES (40000, 'Z.10', 2, 'Late', '5', '5', 'm')",
         // Rows of the item whose ID a 16-bit number would wrap to.
         "INSERT INTO tblCalculations (ItemID, A, B, C, TimesIn, TimesInVal, OrderNo) VALUES (-25536, 1, 1, "
         "1, "
         "'9', 9, 1)"});
    Dims("Z.10", {2, 3});
    Open();
    At("Z.10");
    ASSERT_TRUE(edit->MoveTo(Id("A.10")));
    EXPECT_EQ(DimRows("Z.10").size(), 2);
}

TEST_F(CommitTest, AReplacementThatCannotAddItsRowLosesNoRows) {
    Open();
    // The file refuses new dimension rows.
    char* msg = nullptr;
    ASSERT_EQ(sqlite3_exec(bill->conData()->Handle(),
                           "CREATE TRIGGER refuse BEFORE INSERT ON tblCalculations BEGIN "
                           "SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, &msg),
              SQLITE_OK)
        << (msg ? msg : "");
    At("A.10");
    ui::ScriptedAnswers s;
    s.Expect("Are you sure you want to delete the existing calculations", ui::vbYes);
    s.Expect("was not saved", ui::vbOK); // the quantity goes with its rows: it is not written either
    EXPECT_FALSE(edit->Type("Quantity", "10"));
    EXPECT_EQ(DimRows("A.10"), QStringList({"1|1|1|3|3|1", "1|1|1|4|4|2"}));
    EXPECT_EQ(Stored("A.10", "Quantity"), "7");
    s.Expect("was not saved", ui::vbOK);
    EXPECT_FALSE(edit->MoveTo(Id("A.20")));
    EXPECT_EQ(DimRows("A.10"), QStringList({"1|1|1|3|3|1", "1|1|1|4|4|2"}));
    EXPECT_EQ(Stored("A.10", "Quantity"), "7");
    EXPECT_EQ(s.Remaining(), 0);
}

TEST_F(CommitTest, ACommitChangesNothingForAQuantityThatIsNoNumber) {
    Run({"UPDATE tblMainData SET Quantity = 'lots' WHERE [Primary Code] = 'A.10'"});
    Open();
    At("A.10");
    ui::ScriptedAnswers none;
    EXPECT_TRUE(CommitQuantity(*edit));
    EXPECT_EQ(DimRows("A.10").size(), 2);
    EXPECT_EQ(Stored("A.10", "Quantity"), "lots");
    ASSERT_TRUE(edit->MoveTo(Id("A.20"))); // the comparison cannot be made: nothing committed
    EXPECT_EQ(DimRows("A.10").size(), 2);
}

} // namespace
