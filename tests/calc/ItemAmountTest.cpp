// Amounts rounded once each and shared out so that they make a total to the penny.

#include "calc/ItemAmount.h"

#include <gtest/gtest.h>

namespace {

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

} // namespace
