// The line table: numbers added in any order are walked in order, each once, and found and searched again.

#include "platform/excel/LineTable.h"

#include <gtest/gtest.h>

#include <map>

using excel::LineTable;

namespace {

TEST(LineTable, KeepsEachNumberOnceInOrderAsAMapWould) {
    const std::vector<std::vector<int>> cases = {
        {},
        {1, 2, 3},             // in order: at the end each time
        {3, 1, 2},             // before the first, then between
        {5, 5, 2, 5, 9, 2, 7}, // asked again, the last asked again, a number between
    };
    for (const auto& added : cases) {
        LineTable<int> t;
        std::map<int, int> expected;
        for (int n : added) {
            ++t[n];
            ++expected[n];
        }
        using Entries = std::vector<std::pair<int, int>>;
        EXPECT_EQ(Entries(t.begin(), t.end()), Entries(expected.begin(), expected.end()));
        EXPECT_EQ(t.size(), expected.size());
        for (int n = 0; n <= 10; ++n) {
            const auto found = std::as_const(t).find(n);
            ASSERT_EQ(found != t.end(), expected.count(n) == 1) << n;
            if (found != t.end()) {
                EXPECT_EQ(found->second, expected[n]);
            }
            const auto from = t.lower_bound(n);
            const auto want = expected.lower_bound(n);
            ASSERT_EQ(from == t.end(), want == expected.end()) << n;
            if (from != t.end()) {
                EXPECT_EQ(from->first, want->first) << n;
            }
        }
        if (!t.empty()) {
            EXPECT_EQ(t.rbegin()->first, expected.rbegin()->first);
        }
    }
}

} // namespace
