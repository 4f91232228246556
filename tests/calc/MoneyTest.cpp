// Money added in whole pence: totals of large amounts to the penny.

#include "calc/Money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using itemamount::Money;

TEST(Money, AddsLargeAmountsToThePenny) {
    const struct {
        double amount;
        int count;
        std::int64_t pence;
    } cases[] = {
        {12345678901.23, 1000, 1234567890123000}, // doubles add to ...230.30
        {1234567890.12, 5000, 617283945060000},   // doubles add to ...600.48
        {99999999999.99, 100, 999999999999900},   // just under 10^15 pence
        {12987338131375.74, 1, 1298733813137574}, // 16 digits: the penny beyond 15 is kept
        {0.1, 10, 100},
        {-0.07, 3, -21}, // credits
    };
    for (const auto& c : cases) {
        Money sum;
        for (int i = 0; i < c.count; ++i)
            sum += c.amount;
        EXPECT_EQ(sum.Pence(), c.pence) << c.amount << " x " << c.count;
        EXPECT_EQ(std::llround(sum.Amount() * 100), c.pence);
        std::vector<double> amounts(size_t(c.count), c.amount);
        EXPECT_EQ(itemamount::SumOfAmounts(amounts), sum.Amount());
    }
}

TEST(Money, ReadsAnAmountAsItsPrintedTextRoundsIt) {
    EXPECT_EQ(Money::FromAmount(962333.955).Pence(), 96233396); // a half, though the double lies below it
    EXPECT_EQ(Money::FromAmount(-1.005).Pence(), -101);
    EXPECT_EQ(Money::FromAmount(std::nan("")).Pence(), 0);
    EXPECT_EQ(Money::FromAmount(std::numeric_limits<double>::infinity()).Pence(), 0);
    // Beyond what pence count, the sum holds at the largest rather than wrapping to a credit.
    Money big = Money::FromAmount(1e300);
    EXPECT_GT(big.Pence(), 0);
    big += Money::FromPence(5);
    EXPECT_GT(big.Pence(), 0);
    EXPECT_EQ((Money::FromPence(250) - Money::FromPence(300)).Pence(), -50);
    EXPECT_LT(Money::FromPence(1), Money::FromPence(2));
}

} // namespace
