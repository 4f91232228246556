/*
 * Keeps a table of values in one flat vector, row after row, and turns row and column numbers
 * counted from the array's own lower bounds into positions in it. Inserting, deleting and sorting
 * work on whole rows of cols_ cells, so data_ keeps rows_ * cols_ cells. A sort narrows its row
 * range to the rows there are, while inserts and deletes out of range are refused.
 */
#include "platform/grid/XArrayDB.h"

#include <QLocale>
#include <algorithm>
#include <numeric>

namespace grid {

void XArrayDB::ReDim(int rowLow, int rowHigh, int colLow, int colHigh) {
    rowLow_ = rowLow;
    colLow_ = colLow;
    // Bounds are inclusive: 1 to 3 gives 3 rows, 1 to 0 gives none.
    rows_ = std::max(0, rowHigh - rowLow + 1);
    cols_ = std::max(0, colHigh - colLow + 1);
    data_.assign(static_cast<size_t>(rows_) * static_cast<size_t>(cols_), QVariant());
}

QVariant XArrayDB::Value(int row, int col) const {
    if (!InRange(row, col)) return {};
    return data_[static_cast<size_t>(Offset(row, col))];
}

bool XArrayDB::SetValue(int row, int col, const QVariant& value) {
    if (!InRange(row, col)) return false;
    data_[static_cast<size_t>(Offset(row, col))] = value;
    return true;
}

bool XArrayDB::InsertRows(int row, int count) {
    // The row just past the last is allowed and appends: with rows 1 to 3, row 4 passes and row 5
    // is refused.
    if (count <= 0 || row < rowLow_ || row > rowLow_ + rows_) return false;
    const auto at = data_.begin() + static_cast<std::ptrdiff_t>(row - rowLow_) * cols_;
    data_.insert(at, static_cast<size_t>(count) * static_cast<size_t>(cols_), QVariant());
    rows_ += count;
    return true;
}

bool XArrayDB::DeleteRows(int row, int count) {
    // The whole span must exist: with rows 1 to 3, two rows from 2 go, two from 3 are refused.
    if (count <= 0 || row < rowLow_ || row + count > rowLow_ + rows_) return false;
    const auto at = data_.begin() + static_cast<std::ptrdiff_t>(row - rowLow_) * cols_;
    data_.erase(at, at + static_cast<std::ptrdiff_t>(count) * cols_);
    rows_ -= count;
    return true;
}

namespace {

// Text that neither QVariant nor the default locale can read counts as 0 and sorts among the
// zeros.
double LocaleNumberOf(const QVariant& v) {
    bool ok = false;
    double d = v.toDouble(&ok);
    if (ok) return d;
    d = QLocale().toDouble(v.toString().trimmed(), &ok);
    return ok ? d : 0.0;
}

int Compare(const QVariant& a, const QVariant& b, XArrayDB::SortType type) {
    switch (type) {
    case XArrayDB::SortType::Number: {
        const double x = LocaleNumberOf(a), y = LocaleNumberOf(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case XArrayDB::SortType::TextCaseSensitive:
        return QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
    case XArrayDB::SortType::Text:
        break;
    }
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

} // namespace

void XArrayDB::QuickSort(int rowLow, int rowHigh, int col, bool ascending, SortType type) {
    rowLow = std::max(rowLow, rowLow_);
    rowHigh = std::min(rowHigh, rowLow_ + rows_ - 1);
    if (rowHigh <= rowLow || col < colLow_ || col >= colLow_ + cols_) return;
    std::vector<int> order(static_cast<size_t>(rowHigh - rowLow + 1));
    std::iota(order.begin(), order.end(), rowLow);
    // Row numbers are sorted, not cells, so comparisons read data_ in its old order. Descending
    // flips the test, which leaves equal keys in their order.
    std::stable_sort(order.begin(), order.end(), [&](int r1, int r2) {
        const int c = Compare(Value(r1, col), Value(r2, col), type);
        return ascending ? c < 0 : c > 0;
    });
    // Rows are copied out before any is written back, as an overwritten row may be needed later.
    std::vector<QVariant> sorted;
    sorted.reserve(order.size() * static_cast<size_t>(cols_));
    for (int r : order)
        for (int c = 0; c < cols_; ++c)
            sorted.push_back(data_[static_cast<size_t>(Offset(r, colLow_ + c))]);
    std::move(sorted.begin(), sorted.end(),
              data_.begin() + static_cast<std::ptrdiff_t>(rowLow - rowLow_) * cols_);
}

} // namespace grid
