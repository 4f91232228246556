#pragma once
// An in-memory two-dimensional array of values, the data source of grids that show rows the program builds
// itself (a grid row's bookmark is the array's row index). Both dimensions have their own lower and upper
// bounds; an array with no rows has an upper row bound one below its lower one.

#include <QVariant>
#include <vector>

namespace grid {

class XArrayDB {
public:
    enum class SortType { Text, TextCaseSensitive, Number };

    XArrayDB() = default;
    XArrayDB(int rowLow, int rowHigh, int colLow, int colHigh) { ReDim(rowLow, rowHigh, colLow, colHigh); }

    // Sets the bounds; every value becomes Null. A high bound below its low bound gives no rows (or columns).
    void ReDim(int rowLow, int rowHigh, int colLow, int colHigh);

    // dim 1: rows, dim 2: columns.
    int LowerBound(int dim) const { return dim == 1 ? rowLow_ : colLow_; }
    int UpperBound(int dim) const { return dim == 1 ? rowLow_ + rows_ - 1 : colLow_ + cols_ - 1; }
    int Count(int dim) const { return dim == 1 ? rows_ : cols_; }

    bool InRange(int row, int col) const {
        return row >= rowLow_ && row < rowLow_ + rows_ && col >= colLow_ && col < colLow_ + cols_;
    }
    // Null outside the bounds.
    QVariant Value(int row, int col) const;
    // False (and nothing stored) outside the bounds.
    bool SetValue(int row, int col, const QVariant& value);

    // Inserts `count` empty rows before `row` (row = UpperBound(1) + 1 appends); later rows move down.
    bool InsertRows(int row, int count = 1);
    // Removes `count` rows from `row` on; later rows move up.
    bool DeleteRows(int row, int count = 1);

    // Sorts the rows rowLow..rowHigh by column `col`; equal keys keep their order.
    void QuickSort(int rowLow, int rowHigh, int col, bool ascending = true, SortType type = SortType::Text);

private:
    int Offset(int row, int col) const { return (row - rowLow_) * cols_ + (col - colLow_); }

    int rowLow_ = 0;
    int colLow_ = 0;
    int rows_ = 0;
    int cols_ = 0;
    std::vector<QVariant> data_;
};

} // namespace grid
