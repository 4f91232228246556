/*
 * Checks a two-dimensional array of variants whose row and column bounds are both inclusive and
 * chosen by the caller. A small builder fills the arrays for the row tests, which then move or
 * sort rows and read cells back to see where each one went.
 */
#include "platform/grid/XArrayDB.h"

#include <gtest/gtest.h>

using grid::XArrayDB;

namespace {

// Column 1 keeps each row's starting index, so a row can still be traced after it moves.
XArrayDB Captions(const QStringList& texts) {
    XArrayDB a(0, static_cast<int>(texts.size()) - 1, 0, 1);
    for (int i = 0; i < texts.size(); ++i) {
        a.SetValue(i, 0, texts[i]);
        a.SetValue(i, 1, i);
    }
    return a;
}

} // namespace

TEST(XArrayDB, BoundsAndValuesOutsideThem) {
    XArrayDB a(1, 3, 1, 16);
    EXPECT_EQ(a.LowerBound(1), 1);
    EXPECT_EQ(a.UpperBound(1), 3);
    // Dimension 1 is rows and 2 is columns: 1 to 16 inclusive gives 16.
    EXPECT_EQ(a.Count(2), 16);
    EXPECT_TRUE(a.SetValue(3, 16, "x"));
    EXPECT_EQ(a.Value(3, 16).toString(), "x");
    EXPECT_FALSE(a.SetValue(0, 1, "out"));
    EXPECT_FALSE(a.SetValue(4, 1, "out"));
    EXPECT_FALSE(a.Value(1, 0).isValid());

    XArrayDB empty(0, -1, 0, 1); // no rows yet
    EXPECT_EQ(empty.Count(1), 0);
    EXPECT_EQ(empty.UpperBound(1), -1);
    EXPECT_TRUE(empty.InsertRows(0, 2)); // appending at UpperBound + 1
    EXPECT_EQ(empty.Count(1), 2);
}

TEST(XArrayDB, InsertAndDeleteRowsMoveTheOthers) {
    XArrayDB a = Captions({"a", "b", "c"});
    ASSERT_TRUE(a.InsertRows(1, 2));
    EXPECT_EQ(a.Value(0, 0).toString(), "a");
    EXPECT_FALSE(a.Value(1, 0).isValid());
    EXPECT_EQ(a.Value(3, 0).toString(), "b");
    ASSERT_TRUE(a.DeleteRows(1, 2));
    EXPECT_EQ(a.Value(1, 0).toString(), "b");
    // The second column must travel with the first, or "b" would have lost its index 1.
    EXPECT_EQ(a.Value(1, 1).toInt(), 1);
    EXPECT_FALSE(a.DeleteRows(2, 2)); // past the end: nothing removed
    EXPECT_EQ(a.Count(1), 3);
}

TEST(XArrayDB, SortKeepsRowsTogetherAndEqualKeysInOrder) {
    XArrayDB a = Captions({"units", "Description", "ItemID", "description", "Net Rate"});
    a.QuickSort(0, 4, 0);
    QStringList order;
    for (int r = 0; r < 5; ++r)
        order << a.Value(r, 0).toString() + "/" + a.Value(r, 1).toString();
    // Without regard to case; "Description" (row 1) stays before "description" (row 3).
    EXPECT_EQ(order, QStringList({"Description/1", "description/3", "ItemID/2", "Net Rate/4", "units/0"}));

    XArrayDB n(1, 3, 1, 1);
    n.SetValue(1, 1, "10");
    n.SetValue(2, 1, 9);
    n.SetValue(3, 1, "2.5");
    // The false gives descending order; compared as text, 9 would come before "10".
    n.QuickSort(1, 3, 1, false, XArrayDB::SortType::Number);
    EXPECT_EQ(n.Value(1, 1).toString(), "10");
    EXPECT_EQ(n.Value(3, 1).toString(), "2.5");
}
