// The bill verification (quantities from dimension totals) and the multiplying of every timesing.

#include "calc/BillVerify.h"
#include "check_fixture.h"

namespace {

using VerifyTest = checkfx::BillTest;

QString Id(qint32 id) {
    return QString::number(id);
}

// Each dimension row multiplies its timesing by A, B and C, so the m3 item gets 1 x 2 x 3 x 1.5 =
// 9. The % item goes from 12.125 to 12.13, and its Actual Quantity is the hundredth part kept to
// four places, 0.1213. An item without dimension rows keeps its typed 4.
TEST_F(VerifyTest, QuantitiesComeFromDimensionTotalsRoundedByUnit) {
    const qint32 whole = Item("A1", "Whole", "m3", "1", "1");
    Dim(whole, "1", 1, 2, 3, 1.5);
    const qint32 percent = Item("A2", "Percent", "%", "0", "0");
    Dim(percent, "1", 1, 12.125);
    const qint32 typed = Item("A3", "Typed", "nr", "4", "4");
    const qint32 incomplete = Item("A4", "Incomplete", "nr", "6", "6");
    // The Null in A leaves the item's only row incomplete, and the typed 6 must survive rather
    // than turn into 0.
    Dim(incomplete, "1", 1, QVariant());

    CalcError err;
    ASSERT_EQ(VerifyCalculated(bill_, &err), 0) << err.description.toStdString();
    EXPECT_EQ(Row("SELECT Quantity, [Actual Quantity] FROM tblMainData WHERE ItemID = " + Id(whole)), "9|9");
    EXPECT_EQ(Row("SELECT Quantity, [Actual Quantity] FROM tblMainData WHERE ItemID = " + Id(percent)),
              "12.13|0.1213");
    EXPECT_EQ(Row("SELECT Quantity, [Actual Quantity] FROM tblMainData WHERE ItemID = " + Id(typed)), "4|4");
    EXPECT_EQ(Row("SELECT Quantity, [Actual Quantity] FROM tblMainData WHERE ItemID = " + Id(incomplete)),
              "6|6");
}

// The brackets hold the old timesing together: 3*(2+4) is 18, where 3*2+4 would give 10. The
// quantities must follow in the same call, as 1.25 t becoming 3.75 shows.
TEST_F(VerifyTest, MultiplyingEveryTimesingKeepsItsValueWhole) {
    const qint32 sum = Item("B1", "Sum", "m", "6", "6");
    Dim(sum, "2+4", 6);
    // An empty timesing counts as 0, so the 5 in A adds nothing before or after the multiplying.
    const qint32 empty = Item("B2", "Empty", "m", "0", "0");
    Dim(empty, "", 0, 5);
    const qint32 tonnes = Item("B3", "Tonnes", "t", "1.25", "1.25");
    Dim(tonnes, "1", 1, 1.25);

    CalcError err;
    ASSERT_EQ(MulitpleDims(bill_, "3", &err), 0) << err.description.toStdString();
    EXPECT_EQ(Rows("SELECT TimesIn, TimesInVal FROM tblCalculations ORDER BY DimID"),
              QStringList({"3*(2+4)|18", "3*()|0", "3*(1)|3"}));
    EXPECT_EQ(Row("SELECT Quantity FROM tblMainData WHERE ItemID = " + Id(sum)), "18");
    EXPECT_EQ(Row("SELECT Quantity FROM tblMainData WHERE ItemID = " + Id(empty)), "0");
    EXPECT_EQ(Row("SELECT Quantity FROM tblMainData WHERE ItemID = " + Id(tonnes)), "3.75");
}

// 91 is Visual Basic's error number for an object that is not set.
TEST_F(VerifyTest, WithoutConnectionNothingRuns) {
    bill_.Close();
    CalcError err;
    EXPECT_EQ(VerifyCalculated(bill_, &err), 91);
    EXPECT_EQ(MulitpleDims(bill_, "2", &err), 91);
}

} // namespace
