// Money added in whole pence: totals of large amounts to the penny, shown from their pence, and the amounts
// and totals that pence cannot count refused rather than shown.

#include "calc/Money.h"
#include "calc/ItemAmount.h"
#include "platform/vb/Vb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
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
            sum += Money::FromAmount(c.amount);
        EXPECT_EQ(sum.Pence(), c.pence) << c.amount << " x " << c.count;
        std::vector<double> amounts(size_t(c.count), c.amount);
        EXPECT_EQ(itemamount::SumOfAmounts(amounts), sum.Amount());
    }
}

TEST(Money, ReadsAnAmountAsItsPrintedTextRoundsIt) {
    EXPECT_EQ(Money::FromAmount(962333.955).Pence(), 96233396); // a half, though the double lies below it
    EXPECT_EQ(Money::FromAmount(-1.005).Pence(), -101);
    EXPECT_EQ(Money::FromAmount(std::nan("")).Pence(), 0);
    EXPECT_EQ(Money::FromAmount(std::numeric_limits<double>::infinity()).Pence(), 0);
    EXPECT_EQ((Money::FromPence(250) - Money::FromPence(300)).Pence(), -50);
    EXPECT_LT(Money::FromPence(1), Money::FromPence(2));
}

// Past 2^46 pounds a double of the sum has lost its pence: the text comes from the pence themselves.
TEST(Money, IsShownFromItsPenceAtAnySize) {
    const Money a = Money::FromPence(4000000000000043), b = Money::FromPence(4338248455855842);
    EXPECT_EQ(itemamount::Format(a + b, "#,##0.00"), "83,382,484,558,558.85");
    const struct {
        std::int64_t pence;
        const char* grouped; // "#,##0.00"
        const char* fixed;   // "Fixed"
        const char* plain;   // as a stored figure
    } cases[] = {
        {2631139143503147, "26,311,391,435,031.47", "26311391435031.47", "26311391435031.47"},
        {-1800000000000005, "-18,000,000,000,000.05", "-18000000000000.05", "-18000000000000.05"},
        {130000000000000325, "1,300,000,000,000,003.25", "1300000000000003.25", "1300000000000003.25"},
        {std::numeric_limits<std::int64_t>::max(), "92,233,720,368,547,758.07", "92233720368547758.07",
         "92233720368547758.07"},
        {123450, "1,234.50", "1234.50", "1234.5"},
        {-300, "-3.00", "-3.00", "-3"},
        {-7, "-0.07", "-0.07", "-0.07"},
        {0, "0.00", "0.00", "0"},
    };
    for (const auto& c : cases) {
        const Money m = Money::FromPence(c.pence);
        EXPECT_EQ(itemamount::Format(m, "#,##0.00"), c.grouped) << c.pence;
        EXPECT_EQ(itemamount::Format(m, "Fixed"), c.fixed) << c.pence;
        EXPECT_EQ(itemamount::PlainText(m), c.plain) << c.pence;
    }
    // In the user's separators.
    const vb::NumberSeparatorsScope german(QLatin1Char(','), QLatin1Char('.'));
    EXPECT_EQ(itemamount::Format(Money::FromPence(1298733813137574), "#,##0.00"), "12.987.338.131.375,74");
    EXPECT_EQ(itemamount::PlainText(Money::FromPence(2631139143503147)), "26311391435031,47");
}

TEST(Money, SplitsIntoWholeUnitsAndHundredths) {
    const auto split = itemamount::Split(Money::FromPence(-130000000000000325));
    EXPECT_EQ(split.whole, -1300000000000003);
    EXPECT_EQ(split.hundredths, 25);
    EXPECT_TRUE(split.negative);
    const auto small = itemamount::Split(Money::FromPence(-48)); // the sign is kept without whole units
    EXPECT_EQ(small.whole, 0);
    EXPECT_EQ(small.hundredths, 48);
    EXPECT_TRUE(small.negative);
}

// What pence cannot count stays uncounted: never held at the largest figure, never wrapped into a credit,
// never brought back to a figure by a later subtraction.
TEST(Money, ATotalBeyondWhatPenceCountIsTooLarge) {
    const Money half = Money::FromAmount(5e16);
    ASSERT_TRUE(half.Counts());
    EXPECT_FALSE((half + half).Counts()); // 10^17 pounds
    const Money huge = Money::FromAmount(1e18);
    EXPECT_FALSE(huge.Counts());
    EXPECT_FALSE((huge + huge - huge).Counts());
    EXPECT_FALSE((-half - half).Counts());
    EXPECT_FALSE(Money::FromPence(std::numeric_limits<std::int64_t>::min()).Counts());
    EXPECT_FALSE((-Money::TooLarge()).Counts());
    EXPECT_FALSE((Money::TooLarge() - Money::TooLarge()).Counts());
    // An ordinary amount added to or taken from what is too large, either way round, gives no figure.
    for (const Money ordinary : {Money::FromPence(1250), Money::FromPence(-1250), Money()}) {
        EXPECT_FALSE((half + half + ordinary).Counts()) << ordinary.Pence();
        EXPECT_FALSE((Money::TooLarge() + ordinary).Counts()) << ordinary.Pence();
        EXPECT_FALSE((ordinary + Money::TooLarge()).Counts()) << ordinary.Pence();
        EXPECT_FALSE((Money::TooLarge() - ordinary).Counts()) << ordinary.Pence();
        EXPECT_FALSE((ordinary - Money::TooLarge()).Counts()) << ordinary.Pence();
    }
    EXPECT_TRUE(std::isnan(Money::TooLarge().Amount()));
    EXPECT_EQ(itemamount::Format(Money::TooLarge(), "#,##0.00"), "");
    EXPECT_EQ(itemamount::PlainText(Money::TooLarge()), "");
    // The largest figure itself counts, and its opposite.
    const Money most = Money::FromPence(std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE((most - most).Counts());
    EXPECT_TRUE((-most).Counts());
    EXPECT_FALSE((most + Money::FromPence(1)).Counts());
}

// What money holds is counted in pence: the largest figure is 92,233,720,368,547,758.07 pounds, not as many
// pence. Amounts past it either way, and what is no number, do not fit.
TEST(Money, FitsMoneyTakesItsLimitInPence) {
    const struct {
        double amount;
        bool fits;
    } cases[] = {
        {0, true},
        {-12.5, true},
        {9.2e16, true},
        {-9.2e16, true},
        {9.3e16, false},
        {-9.3e16, false},
        {1e18, false},
        {9e18, false},
        {std::numeric_limits<double>::infinity(), false},
        {std::nan(""), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(itemamount::FitsMoney(c.amount), c.fits) << c.amount;
}

// The quick answer for figures well inside the limit is the one the rounding to pence gives, on both sides
// of where it stops and up to the limit.
TEST(Money, FitsMoneyAgreesWithTheCountedPence) {
    std::mt19937_64 random(209);
    std::uniform_real_distribution<double> scale(1e15, 1e17);
    std::vector<double> amounts = {9e16,
                                   std::nextafter(9e16, 0.0),
                                   std::nextafter(9e16, 1e17),
                                   92233720368547758.07,
                                   92233720368547760.0,
                                   0.005,
                                   1e-300};
    for (int i = 0; i < 2000; ++i)
        amounts.push_back(scale(random));
    for (double amount : amounts)
        for (double figure : {amount, -amount})
            EXPECT_EQ(itemamount::FitsMoney(figure), Money::FromAmount(figure).Counts()) << figure;
}

// An item's amount in pence is the exact product of the figures, where the double of it holds no pence.
TEST(Money, AnItemsAmountIsExactAtAnySize) {
    EXPECT_EQ(itemamount::ItemMoney(13.1, 100000000000000.25).Pence(), 131000000000000328); // ...003.275
    EXPECT_EQ(itemamount::ItemMoney(-13.1, 100000000000000.25).Pence(), -131000000000000328);
    EXPECT_EQ(itemamount::ItemMoney(2, 12.345).Pence(), 2469);
    EXPECT_EQ(itemamount::ItemMoney(QVariant("1.5"), QVariant(3.333)).Pence(), 500); // 4.9995
    EXPECT_EQ(itemamount::ItemMoney(1, 0), Money());
    EXPECT_FALSE(itemamount::ItemMoney(1, 1e18).Counts());
    EXPECT_FALSE(itemamount::ItemMoney(1e200, 1e200).Counts());
    // Below 10^15 pence it is the amount every view rounds.
    for (const auto& [q, r] : {std::pair{100027509.6249999, 1.0}, {3.0, 0.145}, {-2.5, 4.01}})
        EXPECT_EQ(itemamount::ItemMoney(q, r), Money::FromAmount(itemamount::ItemAmount(q, r))) << q;
}

} // namespace
