// The cell table: cells written in any order are walked in (row, column) order, found again, and searched
// from any key.

#include "platform/excel/CellTable.h"

#include <gtest/gtest.h>

using excel::CellTable;

namespace {

using Key = std::pair<int, int>;

CellTable<int> Scrambled() {
    CellTable<int> t;
    // Rows and columns out of order, a row gone back to, a cell asked for twice.
    const Key keys[] = {{5, 3}, {2, 7}, {5, 1}, {9, 2}, {2, 1}, {5, 2}, {2, 4}, {1, 1}, {5, 3}};
    for (const Key& key : keys)
        t.Obtain(key.first, key.second, [&] { return key.first * 100 + key.second; });
    return t;
}

TEST(CellTable, WalksFindsAndSearchesInKeyOrder) {
    CellTable<int> t = Scrambled();
    std::vector<Key> walked;
    for (const auto& [key, value] : t) {
        EXPECT_EQ(value, key.first * 100 + key.second);
        walked.push_back(key);
    }
    const std::vector<Key> sorted{{1, 1}, {2, 1}, {2, 4}, {2, 7}, {5, 1}, {5, 2}, {5, 3}, {9, 2}};
    EXPECT_EQ(walked, sorted);
    EXPECT_EQ(t.size(), sorted.size());

    ASSERT_NE(t.Find(5, 2), nullptr);
    EXPECT_EQ(*t.Find(5, 2), 502);
    EXPECT_EQ(t.Find(5, 4), nullptr);
    EXPECT_EQ(t.Find(3, 1), nullptr);
    EXPECT_EQ(std::as_const(t).Find(9, 2), t.Find(9, 2));

    struct Case {
        Key from;
        Key found; // {0, 0}: the end
    };
    const Case cases[] = {
        {{2, 1}, {2, 1}}, {{2, 2}, {2, 4}}, {{2, 8}, {5, 1}}, {{3, 0}, {5, 1}},
        {{0, 0}, {1, 1}}, {{9, 2}, {9, 2}}, {{9, 3}, {0, 0}}, {{10, 1}, {0, 0}},
    };
    for (const Case& c : cases) {
        const auto it = std::as_const(t).lower_bound(c.from);
        const Key found = it == t.end() ? Key{0, 0} : it->first;
        EXPECT_EQ(found, c.found) << c.from.first << "," << c.from.second;
    }
}

TEST(CellTable, ACopyIsItsOwn) {
    CellTable<int> t = Scrambled();
    CellTable<int> copy = t;
    copy.Obtain(5, 2, [] { return 0; }) = -1;
    copy.Obtain(6, 1, [] { return 601; });
    EXPECT_EQ(*t.Find(5, 2), 502);
    EXPECT_EQ(t.Find(6, 1), nullptr);
    EXPECT_EQ(*copy.Find(5, 2), -1);
    EXPECT_EQ(copy.size(), t.size() + 1);
}

} // namespace
