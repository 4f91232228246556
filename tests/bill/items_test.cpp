// The item commands without the window: the "as above" rule, special rows, copying another project's
// dimension rows, and the plugged-rate question before a rate build-up.
#include "BillFixture.h"
#include "bill/BillOpen.h"
#include "bill/frmBill2Items.h"
#include "calc/BillRows.h"
#include "platform/ui/ScriptedAnswers.h"

using billfx::BillTest;

namespace {

// Runs the item commands on a real project file through a bill opened without a window. A test
// writes its rows, opens the bill, moves the bill's recordset to an item by its code and calls a
// command, which works on whatever row is then current. Results are read from the project's tables
// as well as from the recordset, so both the stored values and the cursor's place are checked.
// Derived fixtures add their rows in SetUp before they open the bill, and later changes by SQL are
// seen by the bill only once it reads again.
class ItemsTest : public BillTest {
protected:
    void TearDown() override {
        // The bill holds the project file open, so it is released before the base fixture is torn
        // down.
        bill.reset();
        BillTest::TearDown();
    }

    void Open() {
        bill = std::make_unique<HeadlessBillOpen>(path);
        ASSERT_EQ(bill->Open(), 0);
    }

    void GoTo(const QString& code) {
        const jet::RecordsetPtr rs = bill->cData();
        // Starting from the first row lets the search find codes that lie before the current row.
        rs->MoveFirst();
        ASSERT_TRUE(rs->FindValue("Primary Code", code)) << code.toStdString();
    }

    // Past either end there is no row to read, so a marker is returned that no item code matches.
    QString CurrentCode() {
        const jet::RecordsetPtr rs = bill->cData();
        return rs->Eof() || rs->Bof() ? QString("<none>") : rs->Value("Primary Code").toString();
    }

    // Gives an empty string when no item has the code. The code is pasted into the SQL, so it must
    // not contain an apostrophe.
    QString IdOf(const QString& code, const QString& file = QString()) {
        const QStringList r =
            Rows("SELECT ItemID FROM tblMainData WHERE [Primary Code] = '" + code + "'", file);
        return r.isEmpty() ? QString() : r.first();
    }

    std::unique_ptr<HeadlessBillOpen> bill;
};

TEST(AsAboveCodeTest, ContinuesTheCodeAbove) {
    // The first two parts come from the code above and the third from the current one: D20.10.20
    // over E10.30.50 gives D20.10.50. A two-part code under another two-part code becomes that
    // code, but under a three-part one it is left alone.
    const struct {
        const char* above;
        const char* current;
        const char* result; // nullptr: unchanged
    } cases[] = {
        {"D20.10.20", "E10.30.50", "D20.10.50"}, {"A.10.20", "B.30.40", "A.10.40"},
        {"D20.10", "E10.30", "D20.10"},          {"D20.10", "E10.30.50", "D20.10.50"},
        {"D20.10.20", "E10.30", nullptr},        {"", "E10", "E10"},
    };
    for (const auto& c : cases) {
        // No value is not the same as an equal value: with nothing above, E10 comes back as E10,
        // while D20.10.20 over E10.30 gives no code at all.
        const std::optional<QString> code = AsAboveCode(c.above, c.current);
        if (c.result)
            EXPECT_EQ(code.value_or("<unchanged>"), QString(c.result)) << c.above << " " << c.current;
        else
            EXPECT_FALSE(code.has_value()) << c.above << " " << c.current;
    }
}

TEST_F(ItemsTest, AsAboveSavesTheNewCodeAndLeavesTheFirstRowAlone) {
    Item("D20.10.20", 2, "Above");
    Item("E10.30.50", 2, "Current");
    Open();
    GoTo("D20.10.20");
    // The first row has no row above it, so the command must leave both its code and the cursor
    // alone.
    AsAboveRow(bill->cData());
    EXPECT_EQ(CurrentCode(), "D20.10.20");
    GoTo("E10.30.50");
    AsAboveRow(bill->cData());
    EXPECT_EQ(CurrentCode(), "D20.10.50"); // the current row stays current
    // Ordering by ItemID keeps the rows in the order they were entered, even though a code has
    // changed.
    EXPECT_EQ(Rows("SELECT [Primary Code] FROM tblMainData ORDER BY ItemID"),
              QStringList({"D20.10.20", "D20.10.50"}));
}

TEST_F(ItemsTest, APageBreakTakesTheCodeLevelAndClassificationOfTheRowAbove) {
    Item("A.10.10", 3, "First");
    Item("A.10.20", 3, "Second");
    // Only the upper row is classified, so the values found on the page break show which row they
    // came from.
    Run({"UPDATE tblMainData SET Element = 'E1~Walls', Location = 'L', [Group] = 'G', Bill = 'B', Plot = "
         "'P', "
         "Trade = 'T' WHERE [Primary Code] = 'A.10.10'"});
    Open();
    GoTo("A.10.20");
    ASSERT_EQ(InsertSpecialRow(bill->Data(), "[PAGE BREAK]"), 0);
    EXPECT_EQ(CurrentCode(), "A.10.20"); // back on the item that was current
    // The stored bookmark has to agree with the cursor, which moved while the row was inserted.
    EXPECT_EQ(bill->Data().varBookmark, QVariant(bill->cData()->GetBookmark()));
    // The new code is that of the row above plus ".01". Trade stays null although the source has
    // 'T', and a special row has no units or quantity.
    EXPECT_EQ(
        Rows("SELECT [Primary Code], Level, Description, Element, Location, [Group], Bill, Plot, Trade, "
             "Units, Quantity FROM tblMainData WHERE Description = '[PAGE BREAK]'"),
        QStringList({"A.10.10.01|3|[PAGE BREAK]|E1~Walls|L|G|B|P|<null>|<null>|<null>"}));
    // The suffix sorts the break between the two items, just after the row it was taken from.
    EXPECT_EQ(Codes(bill->cData()), QStringList({"A.10.10", "A.10.10.01", "A.10.20"}));

    GoTo("A.10.10"); // on the first row the row itself is the source
    ASSERT_EQ(InsertSpecialRow(bill->Data(), "[BLANK PAGE]"), 0);
    EXPECT_EQ(Rows("SELECT [Primary Code] FROM tblMainData WHERE Description = '[BLANK PAGE]'"),
              QStringList({"A.10.10.01"}));
}

TEST_F(ItemsTest, InsertingIntoAnEmptyBillFails) {
    Open();
    // There is no row to take a code from, so the error is returned before anything is inserted.
    EXPECT_EQ(InsertSpecialRow(bill->Data(), "[PAGE BREAK]"), jet::kErrNoCurrentRecord);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblMainData"), QStringList({"0"}));
}

class CopyDimsTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        other = dir.file("other.dvp");
        clsDBManagement().CreateBill(other);
        // S.1 has two dimension rows and S.2 has none, with a null quantity and the unit %. The
        // first note contains apostrophes, doubled here for SQL, which the copy has to carry over
        // unharmed.
        Run({"INSERT INTO tblMainData ([Primary Code], Level, Description, Quantity, Units) "
             "VALUES ('S.1', 2, 'Measured', '12.5', 'm2')",
             "INSERT INTO tblMainData ([Primary Code], Level, Description, Quantity, Units) "
             "VALUES ('S.2', 2, 'Unmeasured', NULL, '%')",
             "INSERT INTO tblCalculations (ItemID, A, B, C, TimesIn, TimesInVal, Notes1, OrderNo, Notes2) "
             "SELECT ItemID, 2.5, 5, 1, '1', 1, 'O''Brien''s wall', 1, 'kept out' FROM tblMainData "
             "WHERE [Primary Code] = 'S.1'",
             "INSERT INTO tblCalculations (ItemID, A, B, C, TimesIn, TimesInVal, Notes1, OrderNo) "
             "SELECT ItemID, NULL, 1, 1, '2*3', 6, NULL, 2 FROM tblMainData WHERE [Primary Code] = 'S.1'"},
            other);
        Item("A.10", 2, "Copy", "1", "m2");
        Open();
        BillData& d = bill->Data();
        // The source project gets a connection of its own beside the bill's, and LowerOn opens its
        // recordset on it.
        ASSERT_EQ(OpenConnection(d.conLower, other, QString()), 0);
    }

    // The lower grid's current row: the source item.
    void LowerOn(const QString& code) {
        BillData& d = bill->Data();
        // The query returns a single item, so the recordset already stands on the source.
        ASSERT_EQ(OpenRecordset(d.RsLower, d.conLower,
                                "SELECT * FROM tblMainData WHERE [Primary Code] = '" + code + "'", true),
                  0);
    }

    QString other;
};

TEST_F(CopyDimsTest, CopiesEveryValueWholeWithNewKeysAndSetsBothQuantities) {
    LowerOn("S.1");
    const qint32 dest = IdOf("A.10").toInt();
    // Each file numbers its items by itself, so the source id is looked up in the other project
    // and the destination id in this one.
    ASSERT_EQ(CopyItemDims(bill->Data(), IdOf("S.1", other).toInt(), dest), 0);
    // A null A stays null instead of turning into 0, and the text 2*3 keeps its value 6 beside it.
    // Notes2 is not carried over.
    EXPECT_EQ(
        Rows("SELECT ItemID, A, B, C, TimesIn, TimesInVal, Notes1, OrderNo, Notes2 FROM tblCalculations "
             "ORDER BY OrderNo"),
        QStringList({QString::number(dest) + "|2.5|5|1|1|1|O'Brien's wall|1|<null>",
                     QString::number(dest) + "|<null>|1|1|2*3|6|<null>|2|<null>"}));
    EXPECT_EQ(
        Rows("SELECT Quantity, [Actual Quantity] FROM tblMainData WHERE ItemID = " + QString::number(dest)),
        QStringList({"12.5|12.5"}));
}

TEST_F(CopyDimsTest, AnItemWithoutRowsAndANullQuantityGivesZero) {
    LowerOn("S.2");
    const qint32 dest = IdOf("A.10").toInt();
    // An item without dimension rows is a valid source, so this is a success and not an error.
    ASSERT_EQ(CopyItemDims(bill->Data(), IdOf("S.2", other).toInt(), dest), 0);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tblCalculations"), QStringList({"0"}));
    EXPECT_EQ(
        Rows("SELECT Quantity, [Actual Quantity] FROM tblMainData WHERE ItemID = " + QString::number(dest)),
        QStringList({"0|0"}));
}

TEST_F(CopyDimsTest, PercentItemsTakeAHundredthAsActualQuantity) {
    // The quantity is changed before LowerOn, so that the recordset opens on the new value.
    Run({"UPDATE tblMainData SET Quantity = '50' WHERE [Primary Code] = 'S.2'"}, other);
    LowerOn("S.2");
    const qint32 dest = IdOf("A.10").toInt();
    ASSERT_EQ(CopyItemDims(bill->Data(), IdOf("S.2", other).toInt(), dest), 0);
    // The source's unit decides: 50 % gives 50 / 100 = 0.5, although A.10 was entered in m2. The
    // source has no dimension rows, so the 50 is its stored quantity and not a sum.
    EXPECT_EQ(
        Rows("SELECT Quantity, [Actual Quantity] FROM tblMainData WHERE ItemID = " + QString::number(dest)),
        QStringList({"50|0.5"}));
}

TEST_F(CopyDimsTest, AnUnreadableSourceIsReportedAndChangesNothing) {
    LowerOn("S.1");
    // The id lookups use other connections; closing this one makes only the copy's own reading
    // fail.
    bill->Data().conLower->Close();
    ui::ScriptedAnswers s;
    s.Expect("procedure CopyDims", ui::vbNo);
    EXPECT_NE(CopyItemDims(bill->Data(), 1, IdOf("A.10").toInt()), 0);
    // The destination keeps its quantity of 1, because nothing is written when the source cannot
    // be read.
    EXPECT_EQ(Rows("SELECT Quantity FROM tblMainData"), QStringList({"1"}));
}

class BuildRateTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        Item("A.10", 2, "Plugged", "2", "m", "7");
        Item("A.20", 1, "Heading");
        // The plugged rate is set up in both places: a UID of ItemID plus 15000, and one rate line
        // tied to the item by BillID.
        Run({"UPDATE tblMainData SET UID = ItemID + 15000 WHERE [Primary Code] = 'A.10'",
             "INSERT INTO tblRates (BillID, Description, NetRate, Profits) "
             "SELECT ItemID, 'Plugged - A.10 ', 7, 0 FROM tblMainData WHERE [Primary Code] = 'A.10'"});
        Open();
    }
    QStringList Plugged() {
        // Taking ItemID from UID makes the result independent of the id given. The left join keeps
        // the item when it has no rate lines, with a count of 0.
        return Rows("SELECT m.UID - m.ItemID, COUNT(r.ItemID) FROM tblMainData m LEFT JOIN tblRates r "
                    "ON r.BillID = m.ItemID WHERE m.[Primary Code] = 'A.10' GROUP BY m.UID, m.ItemID");
    }
};

TEST_F(BuildRateTest, APluggedItemAnsweredNoIsUnchanged) {
    GoTo("A.10");
    // The flag starts as the opposite of the expected answer, so a call that never sets it fails
    // the test.
    bool open = true;
    {
        ui::ScriptedAnswers s;
        s.Expect("This item has a plugged rate. Do you want to delete it?", ui::vbNo);
        // Answering No is not an error: the call still returns 0, and the flag alone says whether
        // to go on.
        ASSERT_EQ(PrepareBuildRate(*bill, nullptr, &open), 0);
    }
    EXPECT_FALSE(open);
    EXPECT_EQ(Plugged(), QStringList({"15000|1"}));
    EXPECT_EQ(CurrentCode(), "A.10");
    EXPECT_EQ(Option("resourcefull"), "1");
}

TEST_F(BuildRateTest, APluggedItemAnsweredYesLosesItsRateLinesAndUid) {
    GoTo("A.10");
    bool open = false;
    {
        ui::ScriptedAnswers s;
        s.Expect("This item has a plugged rate. Do you want to delete it?", ui::vbYes);
        ASSERT_EQ(PrepareBuildRate(*bill, nullptr, &open), 0);
    }
    EXPECT_TRUE(open);
    // Yes clears both halves of the plugged rate, the UID back to 0 and the rate line deleted.
    EXPECT_EQ(
        Rows("SELECT UID, (SELECT COUNT(*) FROM tblRates) FROM tblMainData WHERE [Primary Code] = 'A.10'"),
        QStringList({"0|0"}));
}

TEST_F(BuildRateTest, AnItemWithoutUnitsOpensNothing) {
    GoTo("A.20");
    bool open = true;
    ui::ScriptedAnswers s;
    s.Expect("Invalid Units", ui::vbOK);
    // Refusing an item without units also returns 0, so a caller has to look at the flag and not
    // just the result.
    ASSERT_EQ(PrepareBuildRate(*bill, nullptr, &open), 0);
    EXPECT_FALSE(open);
}

// ---- Routines without a caller ----

class RoutinesTest : public ItemsTest {
protected:
    // Six items in two groups by the first character of their codes.
    void SetUp() override {
        ItemsTest::SetUp();
        for (const char* code : {"A.10", "A.20", "A.30", "B.10", "B.20", "B.30"})
            Item(code, 1, QString("Item ") + code, "2", "m", "5");
        Open();
    }
    QStringList Selected() {
        // Reading through a clone leaves the bill's current row where it is. Codes come out in the
        // order the rows were selected, not in bill order.
        const jet::RecordsetPtr rows = bill->cData()->Clone();
        QStringList codes;
        for (const qint64 b : bill->Rows().SelectedRows())
            if (rows->SetBookmark(b)) codes << rows->Value("Primary Code").toString();
        return codes;
    }
};

TEST_F(RoutinesTest, SelectGroupTakesTheRunOfTheCurrentGroup) {
    // Groups are formed on the sort field, so the runs expected below hold only while the bill is
    // sorted by code.
    ASSERT_EQ(SortField1, "Primary Code");
    GoTo("B.30");
    MoveToGroupStartOf(bill->cData());
    EXPECT_EQ(CurrentCode(), "B.10");
    GoTo("A.20");
    MoveToGroupStartOf(bill->cData());
    EXPECT_EQ(CurrentCode(), "A.10"); // the first row of the bill

    GoTo("B.10"); // the fourth row
    SelectGroupOf(*bill);
    EXPECT_EQ(Selected(), QStringList({"B.10", "B.20", "B.30"}));
    SelectAllRowsOf(*bill);
    // Selecting everything adds to the selection already there: the B rows keep their places and
    // the A rows follow.
    EXPECT_EQ(Selected(), QStringList({"B.10", "B.20", "B.30", "A.10", "A.20", "A.30"}));
}

TEST_F(RoutinesTest, UpdateBillAndUpdateCalcsReadTheBillAgain) {
    bill->UpdateStatusBar();
    // Six items of 2 at 5 make 60.
    EXPECT_DOUBLE_EQ(bill->NetTotal(), 60);
    GoTo("B.20");
    // These changes go in through another connection, so the open bill does not show them until it
    // is read again.
    Run({"UPDATE tblMainData SET [Net Rate] = '7', NetRateVal = 7 WHERE [Primary Code] = 'A.10'",
         "INSERT INTO tblMainData ([Primary Code], [Level], Description) VALUES ('C', 0, 'Added outside')"});
    UpdateBillOf(*bill);
    // A.10 now gives 2 × 7 = 14 instead of 10, so 60 becomes 64; the new row has no quantity and
    // adds nothing.
    EXPECT_DOUBLE_EQ(bill->NetTotal(), 64);
    EXPECT_EQ(CurrentCode(), "B.20");
    EXPECT_EQ(bill->cData()->RecordCount(), 7);

    // After a re-sort the current item is found again, and the clone sees what came in since.
    Run({"INSERT INTO tblMainData ([Primary Code], [Level], Description) VALUES ('D', 0, 'Added later')"});
    bill->ResortBill(0, 0);
    UpdateCalcsOf(*bill);
    EXPECT_EQ(CurrentCode(), "B.20");
    // Six items, C and D make 8, so the clone was refreshed as well as the main recordset.
    EXPECT_EQ(bill->RsClone()->RecordCount(), 8);
}

} // namespace
