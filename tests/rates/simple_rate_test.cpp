// An item's simple rate without its window: its lines, their total, a new line and the write-back.

#include "SimpleRateFixture.h"
#include "platform/vb/Vb.h"
#include "rates/SimpleRate.h"

namespace {

using namespace simplefx;

TEST_F(SimpleRateTest, TotalsAndTheRateWrittenOnClosing) {
    struct Case {
        QVariantList amounts;
        QString status, item;
    } cases[] = {
        {{7.25, 0.5}, "Item Total = 7.75", "7.75|7.75"},
        {{0.2, 0.3}, "Item Total = .50", "0.5|0.5"},
        {{10.5, 2, QVariant()}, "Item Total = 12.50", "12.5|12.5"},
        {{1234.5}, "Item Total = 1234.50", "1234.5|1234.5"},
        // No amounts: the item keeps the rate it has.
        {{}, "Item Total = ", "3.00|3"},
        {{QVariant()}, "Item Total = ", "3.00|3"},
    };
    // Each case closes by writing its total into the item, so the lines are cleared and the rate
    // put back to 3.00 first; otherwise the cases without amounts would find the previous case's
    // rate.
    for (const Case& c : cases) {
        ASSERT_EQ(bill.conData()->Execute("DELETE FROM tblSimpleRate"), 0);
        ASSERT_EQ(bill.conData()->Execute(
                      "UPDATE tblMainData SET [Net Rate] = '3.00', NetRateVal = 3 WHERE ItemID = 70000"),
                  0);
        for (const QVariant& a : c.amounts)
            AddLine(kWide, "Line", a);
        GoTo("A.1");
        SimpleRate rate;
        ASSERT_EQ(rate.Open(bill), 0);
        // The id, 70000, does not fit in 16 bits, so a narrowed id would fail here.
        EXPECT_EQ(rate.lngItemId, kWide);
        EXPECT_EQ(rate.RsLines->RecordCount(), c.amounts.size());
        EXPECT_EQ(rate.TotalText(), c.status);
        EXPECT_EQ(rate.Close(), 0);
        // The pair is the text Net Rate and the number NetRateVal. 0.2 + 0.3 shows as ".50" in the
        // status but is stored as 0.5 in both.
        EXPECT_EQ(Item(kWide), QStringList{c.item}) << c.status.toStdString();
        EXPECT_EQ(Item(kOther), QStringList{"9.00|9"});
    }
}

TEST_F(SimpleRateTest, AddedLineHasNoAmountAndLeavesTheTotal) {
    AddLine(kWide, "Labour", 7.25);
    AddLine(kWide, "Plant", 0.5);
    // A line of another item, which must stay out of the count, the total and the deletions.
    AddLine(kOther, "Elsewhere", 100);
    GoTo("A.1");
    SimpleRate rate;
    ASSERT_EQ(rate.Open(bill), 0);
    ASSERT_EQ(rate.AddSimpleRate(), 0);
    EXPECT_EQ(rate.RsLines->RecordCount(), 3);
    EXPECT_EQ(Lines(kWide), (QStringList{"Labour|7.25", "Plant|0.5", "<Description>|<null>"}));
    EXPECT_EQ(rate.TotalText(), "Item Total = 7.75");

    // The current line goes; the one after it becomes current.
    rate.RsLines->MoveFirst();
    ASSERT_EQ(rate.DeleteCurrentLine(), 0);
    EXPECT_EQ(rate.RsLines->Value("Description").toString(), "Plant");
    EXPECT_EQ(Lines(kWide), (QStringList{"Plant|0.5", "<Description>|<null>"}));
    EXPECT_EQ(rate.TotalText(), "Item Total = .50");
    // Deleting the last line leaves none after it, so the line before it, Plant, becomes current
    // instead.
    rate.RsLines->MoveLast();
    ASSERT_EQ(rate.DeleteCurrentLine(), 0);
    EXPECT_EQ(rate.RsLines->Value("Description").toString(), "Plant");
    EXPECT_EQ(Lines(kOther), QStringList{"Elsewhere|100"});
}

TEST_F(SimpleRateTest, ClosingWritesToTheItemItOpenedOn) {
    AddLine(kWide, "Labour", 7.25);
    AddLine(kOther, "Other", 1);
    GoTo("A.1");
    SimpleRate rate;
    ASSERT_EQ(rate.Open(bill), 0);
    // Close must write to the item found by Open, not the bill's current one: A.1 gets 7.25, while
    // A.2 keeps 9.00 although it has a line of 1.
    GoTo("A.2"); // the bill moved on while the lines were open
    ASSERT_EQ(rate.Close(), 0);
    EXPECT_EQ(Item(kWide), QStringList{"7.25|7.25"});
    EXPECT_EQ(Item(kOther), QStringList{"9.00|9"});
}

TEST_F(SimpleRateTest, NoCurrentItemOpensNothing) {
    // Moving on from the last record leaves the bill without a current one, so Open returns the
    // error and RsLines stays unset.
    bill.cData()->MoveLast();
    bill.cData()->MoveNext();
    SimpleRate rate;
    EXPECT_EQ(rate.Open(bill), jet::kErrNoCurrentRecord);
    EXPECT_FALSE(rate.RsLines);
}

TEST(SimpleRateAmount, TypedAmounts) {
    struct Case {
        const char* text;
        bool ok;
        QVariant amount;
    } cases[] = {{"7.25", true, 7.25},     {" 3 ", true, 3.0},         {"", true, QVariant()},
                 {"  ", true, QVariant()}, {"abc", false, QVariant()}, {"1x", false, QVariant()},
                 {"0,75", true, 0.75},     {"1,234.50", true, 1234.5}, {"1.234,5", true, 1234.5}};
    // The separators are set here so that the results don't hang on the machine's locale. Even
    // with a decimal point set, "0,75" reads as 0.75 and "1.234,5" as 1234.5.
    const vb::NumberSeparatorsScope point(QChar('.'), QChar(','));
    for (const Case& c : cases) {
        // No case expects 99, so blank text passes only if ReadAmount really sets the amount to
        // null. After a refusal the amount is not checked.
        QVariant amount = 99;
        EXPECT_EQ(SimpleRate::ReadAmount(c.text, &amount), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(amount, c.amount) << c.text;
        }
    }
}

} // namespace
