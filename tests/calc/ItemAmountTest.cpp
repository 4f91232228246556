// Amounts rounded once each and shared out so that they make a total to the penny.

#include "calc/ItemAmount.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(ItemAmount, RoundsTheExactProductOfTheFiguresHalfAwayFromZero) {
    const struct {
        double quantity, rate, amount;
    } cases[] = {
        {100002.499, 1000.2501, 100027509.62}, // 100,027,509.6249999: 16 digits just below a half
        {-100002.499, 1000.2501, -100027509.62},
        {100002.499, -1000.2501, -100027509.62},
        {-100002.499, -1000.2501, 100027509.62},
        {1310.1, 734.55, 962333.96},   // 962,333.955: a half, although the double lies just below it
        {-1310.1, 734.55, -962333.96}, // halves go away from zero
        {0.125, 10000.04, 1250.01},
        {1.005, 1, 1.01},
        {2.5, 0.001, 0.00}, // 0.0025
        {3, 0.005, 0.02},   // 0.015
        {-3, 0.001, 0},     // -0.003 shows no sign
        {0.1, 0.2, 0.02},
        {1e-7, 3, 0},
        {99999999.995, 1, 100000000.00}, // the carry runs through the nines
        {123456789.125, 1, 123456789.13},
        {0, 734.55, 0},
        {4e15, 2.5, 1e16},
    };
    for (const auto& c : cases) {
        const double amount = itemamount::ItemAmount(c.quantity, c.rate);
        EXPECT_EQ(amount, c.amount) << c.quantity << " x " << c.rate;
        EXPECT_FALSE(amount == 0 && std::signbit(amount)) << c.quantity << " x " << c.rate;
    }
    // Stored values as the bill keeps them: texts in either separator, Null.
    EXPECT_EQ(itemamount::ItemAmount(QVariant("100002.499"), QVariant(1000.2501)), 100027509.62);
    EXPECT_EQ(itemamount::ItemAmount(QVariant(), QVariant(3.5)), 0);
}

TEST(ItemAmount, TheMoneyAQuantitysRoundingMovesIsWhatTheBillsTotalMoves) {
    // 1.4 kg at 0.0125 is 0.02, 1 kg 0.01: three such items move the total by 0.03, where the unrounded
    // difference (0.4 x 0.0125 x 3 = 0.015) says 0.01 or 0.02.
    double moved = 0;
    for (int i = 0; i < 3; ++i)
        moved += itemamount::AmountMoved(1.4, 1, 0.0125);
    EXPECT_NEAR(moved, -0.03, 1e-9);
    EXPECT_EQ(itemamount::AmountMoved(95.25, 95, 12.34), -3.09); // 1,175.39 to 1,172.30
    EXPECT_EQ(itemamount::AmountMoved(0.24, 1, -100), -76);      // a credit
    EXPECT_EQ(itemamount::AmountMoved(2.5, 2.5, 7), 0);
}

TEST(ItemAmount, AWorkbooksRoundFormulaGivesWayOnlyWhereItWouldMissThePenny) {
    EXPECT_EQ(itemamount::AmountUnlikeRoundFormula(100002.499, 1000.2501, false), 100027509.62);
    EXPECT_EQ(itemamount::AmountUnlikeRoundFormula(-100002.499, 1000.2501, false), -100027509.62);
    // 12.5 % of 800,221,992.999999: 100,027,749.124999875.
    EXPECT_EQ(itemamount::AmountUnlikeRoundFormula(12.5, 800221992.999999, true), 100027749.12);
    EXPECT_EQ(itemamount::AmountUnlikeRoundFormula(10000249.9, 1000.2501, true), 100027509.62);
    EXPECT_EQ(itemamount::AmountUnlikeRoundFormula(1310.1, 734.55, false), std::nullopt);
    EXPECT_EQ(itemamount::AmountUnlikeRoundFormula(12.5, 10000.04, true), std::nullopt);
}

TEST(SpreadToTotal, TheAmountsMakeTheTotalAndEachMovesAsLittleAsItCan) {
    const struct {
        const char* what;
        std::vector<double> amounts;
        double total;
        std::vector<double> spread;
    } cases[] = {
        {"already adding up", {407.00, 6098.84}, 6505.84, {407.00, 6098.84}},
        {"a rest in proportion to size", {10.04, 20.04}, 30.10, {10.05, 20.05}},
        {"a rest shared by two", {10.034, 10.036}, 20.08, {10.04, 10.04}},
        {"a penny left over goes to the first of equals", {1.001, 1.001, 1.001}, 3.01, {1.01, 1.00, 1.00}},
        {"a rest taken back", {0.335, 0.335, 0.335}, 1.00, {0.34, 0.33, 0.33}},
        {"credits", {-1200, 300.025}, -899.97, {-1200.00, 300.03}},
        {"an amount of nothing gets no share", {0, 5.004, 5.004}, 10.02, {0, 5.01, 5.01}},
        {"nothing to share in", {0, 0}, 0.02, {0.01, 0.01}},
        {"none", {}, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> spread = itemamount::SpreadToTotal(c.amounts, c.total);
        ASSERT_EQ(spread.size(), c.spread.size());
        double sum = 0;
        for (size_t i = 0; i < spread.size(); ++i) {
            EXPECT_DOUBLE_EQ(spread[i], c.spread[i]) << i;
            sum += spread[i];
        }
        if (!spread.empty()) {
            EXPECT_NEAR(sum, c.total, 1e-9);
        }
    }
}

// Money past what pence count has no pennies to share (and once had the spreading loop for ever).
TEST(SpreadToTotal, MoneyPastTheLimitComesBackAsItIs) {
    const double nan = std::nan("");
    const std::vector<double> huge{1e300, 5.004};
    EXPECT_EQ(itemamount::SpreadToTotal(huge, nan), huge);
    EXPECT_EQ(itemamount::SpreadToTotal(huge, 1e300), huge);
    EXPECT_EQ(itemamount::SpreadToTotal({1.5, 2.5}, 1e300), std::vector<double>({1.5, 2.5}));
}

} // namespace

// Rows' money summed exactly and rounded once: halves that a double misses, credits against debits,
// divisions, and money past what pence count.
TEST(ExactMoneySum, SumsTheRowsExactlyAndRoundsOnce) {
    using itemamount::ExactMoneySum;
    using itemamount::Money;
    // Up to three factors over a divisor, times 10^power.
    struct Row {
        double a, b = 1, c = 1, divisor = 1;
        int power = 0;
    };
    const struct {
        const char* name;
        std::vector<Row> rows;
        Money sum;
    } cases[] = {
        {"a half penny up", {{1.005}}, Money::FromPence(101)},
        {"a credit's half penny away from zero", {{-1.005}}, Money::FromPence(-101)},
        {"two thirds of a penny each, rounded once", {{2, 1, 1, 300}, {2, 1, 1, 300}}, Money::FromPence(1)},
        {"a credit taken from a debit", {{10.004}, {-3.5}}, Money::FromPence(650)},
        {"a credit past the debit", {{3.001}, {-10.5}}, Money::FromPence(-750)},
        {"7.1 x 10^15 with waste over a supply",
         {{4687280000000.37, 105, 3029.53, 2, -2}},
         Money::FromPence(745513407366058849)},
        {"nothing", {{0, 12.5}}, Money()},
        {"past what pence count", {{1e17, 1000}}, Money::TooLarge()},
        {"one product of 19 digits of pence", {{5.67e16, 20, 1, 100}}, Money::FromPence(1134000000000000000)},
        {"the most pence", {{9.2e16}, {2.33720368547758e14}, {0.07}}, Money::FromPence(INT64_MAX)},
        {"a penny past the most", {{9.2e16}, {2.33720368547758e14}, {0.08}}, Money::TooLarge()},
        {"a half penny rounded up to the most",
         {{9.2e16}, {2.33720368547758e14}, {0.065}},
         Money::FromPence(INT64_MAX)},
        {"a half penny rounded up past the most",
         {{9.2e16}, {2.33720368547758e14}, {0.075}},
         Money::TooLarge()},
        {"a credit of the most pence",
         {{-9.2e16}, {-2.33720368547758e14}, {-0.07}},
         Money::FromPence(-INT64_MAX)},
        {"a credit past the most", {{-9.2e16}, {-2.33720368547758e14}, {-0.075}}, Money::TooLarge()},
        {"a divisor of nothing", {{5, 1, 1, 0}}, Money::TooLarge()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExactMoneySum sum;
        for (const Row& r : c.rows)
            sum.Add({r.a, r.b, r.c}, r.divisor, r.power);
        EXPECT_EQ(sum.Rounded(), c.sum);
    }
}

// A tax on a total: exact to the penny up to the most pence, refused one step past.
TEST(PercentOf, IsExactUpToTheMostPenceAndTooLargePast) {
    using itemamount::Money;
    const struct {
        std::int64_t pence;
        double percent;
        Money share;
    } cases[] = {
        {5670396360000395265, 20, Money::FromPence(1134079272000079053)}, // 19 digits of pence
        {4960000000000000000, 20, Money::FromPence(992000000000000000)},
        {1005, 10, Money::FromPence(101)},   // 100.5 pence, a half up
        {-1005, 10, Money::FromPence(-101)}, // away from zero
        {INT64_MAX, 100, Money::FromPence(INT64_MAX)},
        {INT64_MAX, 100.01, Money::TooLarge()},
        {4611686018427387903, 200, Money::FromPence(9223372036854775806)},
        {4611686018427387904, 200, Money::TooLarge()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pence) + " at " + std::to_string(c.percent));
        EXPECT_EQ(itemamount::PercentOf(Money::FromPence(c.pence), c.percent), c.share);
    }
    EXPECT_EQ(itemamount::PercentOf(Money::TooLarge(), 20), Money::TooLarge());
}

// Against the share worked out in 128-bit integers: pence of every size, at rates of whole hundredths of a
// per cent, for a fixed set of seeds.
TEST(PercentOf, AgreesWithTheShareInWideIntegers) {
    using itemamount::Money;
    for (const unsigned seed : {1u, 2u, 3u}) {
        std::mt19937_64 random(seed);
        for (int n = 0; n < 2000; ++n) {
            // Sizes spread over every number of digits up to 19.
            const int digits = int(random() % 19) + 1;
            std::int64_t pence = std::int64_t(random() % std::uint64_t(INT64_MAX));
            for (int d = digits; d < 19; ++d)
                pence /= 10;
            if (random() % 2) pence = -pence;
            const std::int64_t hundredths = std::int64_t(random() % 20001); // 0.00 % to 200.00 %
            const double percent = double(hundredths) / 100;
            const __int128 product = __int128(pence) * hundredths;
            const __int128 magnitude = ((product < 0 ? -product : product) + 5000) / 10000;
            const Money expected = magnitude > INT64_MAX
                                       ? Money::TooLarge()
                                       : Money::FromPence(std::int64_t(product < 0 ? -magnitude : magnitude));
            ASSERT_EQ(itemamount::PercentOf(Money::FromPence(pence), percent), expected)
                << pence << " at " << percent << " %, seed " << seed;
        }
    }
}
