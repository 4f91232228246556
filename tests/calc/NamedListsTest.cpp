// The lists the closing messages name: the first few items, then how many more, on lines or in a line; rows
// in runs.

#include "calc/NamedLists.h"

#include <gtest/gtest.h>

namespace {

TEST(NamedLists, TheFirstFewAreNamedThenHowManyMore) {
    const QStringList five = {"A1", "A2", "A3", "A4", "A5"};
    const struct {
        qsizetype named;
        const char* separator;
        QString text;
    } cases[] = {
        {5, ", ", "A1, A2, A3, A4, A5"}, // all named: no "more"
        {9, ", ", "A1, A2, A3, A4, A5"}, {4, ", ", "A1, A2, A3, A4 and 1 more"},
        {2, "; ", "A1; A2 and 3 more"},  {2, "\n", "A1\nA2\nand 3 more"}, // on a line of its own after lines
        {0, "\n", "\nand 5 more"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(namedlist::FirstNamed(five, c.named, c.separator), c.text) << c.named << c.separator;
    EXPECT_EQ(namedlist::FirstNamed({}, 3, ", "), "");
}

TEST(NamedLists, RowsAreNamedInRunsTheFirstTwelveThenHowManyMoreRows) {
    EXPECT_EQ(namedlist::RowList({7}), "Row 7");
    EXPECT_EQ(namedlist::RowList({41, 42, 43, 44, 46, 48, 49, 50}), "Rows 41 to 44, 46, 48 to 50");
    std::vector<int> rows;
    for (int r = 2; r <= 38; r += 3) // thirteen rows apart
        rows.push_back(r);
    rows.insert(rows.end(),
                {39, 40}); // the thirteenth run, 38 to 40: three rows beyond the twelve runs named
    EXPECT_EQ(namedlist::RowList(rows), "Rows 2, 5, 8, 11, 14, 17, 20, 23, 26, 29, 32, 35 and 3 more");
}

} // namespace
