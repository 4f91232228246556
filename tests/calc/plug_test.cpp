// Plugging an item's rate: its build-up replaced by one typed line, the item marked through its UID.

#include "pricebook_fixture.h"

#include "bill/BillOpen.h"
#include "calc/ResourceUtils.h"

namespace {

using pbfx::Env;
using pbfx::Rows;

// In tblRates, ItemID is the line's own key and BillID the item it prices. Sorting by ItemID
// therefore lists the lines in the order they were added.
const QString kLine =
    "SELECT BillID, ResID, Cat1, Cat2, Cat3, Description, ReqQuantity, Units, BuyRate, SupplyQuant, "
    "Adjust, Waste, Discount, Profits FROM tblRates ORDER BY ItemID";

// A bill with two items and a built-up rate of two lines on the first.
QString BillWithRates(Env& env) {
    const QString path = env.NewBill("Job.dvp");
    jet::ConnectionPtr con = pbfx::Open(path);
    // The items get ItemIDs 1 and 2, which the rate lines below refer to. A UID of 0 is an item
    // that is not plugged.
    pbfx::Exec(
        con,
        "INSERT INTO tblMainData ([Primary Code], Description, Units, UID) VALUES ('A.1', 'Wall', 'm2', 0)");
    pbfx::Exec(
        con,
        "INSERT INTO tblMainData ([Primary Code], Description, Units, UID) VALUES ('A.2', 'Door', 'nr', 0)");
    pbfx::Exec(con,
               "INSERT INTO tblRates (BillID, ResID, Description, BuyRate) VALUES (1, 1, 'Cement', 120)");
    pbfx::Exec(con, "INSERT INTO tblRates (BillID, ResID, Description, BuyRate) VALUES (1, 2, 'Sand', 30)");
    // The line of the other item is there to prove that plugging item 1 deletes nothing else.
    pbfx::Exec(con, "INSERT INTO tblRates (BillID, ResID, Description, BuyRate) VALUES (2, 3, 'Water', 2)");
    con->Close();
    return path;
}

TEST(PlugRate, ReplacesTheBuildUpByOneLineAndMarksTheItem) {
    Env env;
    HeadlessBillOpen bill;
    ASSERT_EQ(bill.Connect(BillWithRates(env)), 0);

    // The first plug removes the two built-up lines; the second call has only the plugged line to
    // replace.
    ASSERT_EQ(PlugRate(55.5, 1, "A.1"), 0);
    // Plugging again replaces the plugged line; a quote in the label is text like any other.
    CalcError err;
    ASSERT_EQ(PlugRate(12.25, 1, "O'Neill's A.1", &err), 0) << err.description.toStdString();

    // Item 2's line comes first because the plugged line was added later. Of the two plugs only
    // 12.25 is left, for a quantity of 1, so the item's rate is exactly the typed figure.
    EXPECT_EQ(
        Rows(bill.conData(), kLine),
        (QStringList{"2|3|<null>|<null>|<null>|Water|<null>|<null>|2|<null>|<null>|<null>|<null>|<null>",
                     "1|15001|Subcontract|General|General|Plugged - O'Neill's A.1 |1|ea|12.25|1|0|0|0|0"}));
    // The item's UID equals the ResID of its plugged line, 15001, and item 2 keeps its 0.
    EXPECT_EQ(Rows(bill.conData(), "SELECT ItemID, UID FROM tblMainData ORDER BY ItemID"),
              (QStringList{"1|15001", "2|0"}));
}

TEST(PlugRate, AFailureLeavesTheBuildUpAsItWas) {
    Env env;
    HeadlessBillOpen bill;
    ASSERT_EQ(bill.Connect(BillWithRates(env)), 0);
    // The item's mark cannot be written: the deletion and the new line must not stay either.
    pbfx::Exec(bill.conData(), "ALTER TABLE tblMainData DROP COLUMN UID");
    CalcError err;
    EXPECT_NE(PlugRate(9, 1, "A.1", &err), 0);
    EXPECT_FALSE(err.description.isEmpty());
    // The three original lines are back under their old order, so the deletion was undone and not
    // replaced by new inserts.
    EXPECT_EQ(Rows(bill.conData(), "SELECT BillID, ResID FROM tblRates ORDER BY ItemID"),
              (QStringList{"1|1", "1|2", "2|3"}));
}

TEST(PlugRate, RefusesAnItemTheBillDoesNotHaveOrAUidPast32Bits) {
    Env env;
    HeadlessBillOpen bill;
    ASSERT_EQ(bill.Connect(BillWithRates(env)), 0);
    // The mark is the ItemID plus 15000, as 1 gives 15001. This ItemID is only 3647 below the
    // largest 32-bit value, so its mark would not fit.
    pbfx::Exec(bill.conData(),
               "INSERT INTO tblMainData (ItemID, Description, UID) VALUES (2147480000, 'Last', 0)");
    const struct {
        qint32 item;
        int number;
        const char* description;
    } cases[] = {
        {7, 3021, "There is no item 7 in the bill."},
        {2147480000, 6, "Overflow"},
    };
    for (const auto& c : cases) {
        CalcError err;
        // Both refusals come back as a number with a description and the source, and neither shows
        // in the bill.
        EXPECT_EQ(PlugRate(9, c.item, "X", &err), c.number) << c.item;
        EXPECT_EQ(err.description, c.description);
        EXPECT_EQ(err.source, "PlugRate");
    }
    // No line was added or removed for either item, so a refusal leaves no half-made plug.
    EXPECT_EQ(Rows(bill.conData(), "SELECT BillID, ResID FROM tblRates ORDER BY ItemID"),
              (QStringList{"1|1", "1|2", "2|3"}));
    EXPECT_EQ(Rows(bill.conData(), "SELECT UID FROM tblMainData WHERE ItemID = 2147480000"),
              QStringList{"0"});
}

TEST(PlugRate, NeedsAnOpenBill) {
    Env env;
    CalcError err;
    // No bill is connected in this test. The call must return an error, here 91, instead of
    // reaching for a connection that is not there.
    EXPECT_EQ(PlugRate(1, 1, "A.1", &err), 91);
    EXPECT_EQ(err.source, "PlugRate");
}

} // namespace
