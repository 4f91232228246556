// The money the closing messages of the imports and exports say their changes moved, however many and large.

#include "calc/MovedMoney.h"

#include <gtest/gtest.h>

namespace {

TEST(MovedList, ALongListOfLargeAmountsTotalsToThePenny) {
    // Added one by one in doubles, the 5,000 lines would move 48 hundredths more.
    const std::vector<itemamount::MovedLine> lines(5000, {QStringLiteral("line"), 1234567890.12});
    const QStringList text = itemamount::MovedList(lines, QStringLiteral("In all: "), 2).split(u'\n');
    ASSERT_EQ(text.size(), 4);
    EXPECT_EQ(text[0], "line (+1,234,567,890.12)");
    EXPECT_EQ(text[2], "and 4998 more (+6,170,370,314,819.76)");
    EXPECT_EQ(text[3], "In all: +6,172,839,450,600.00");
}

} // namespace
