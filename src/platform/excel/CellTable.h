#pragma once
// The cells of a sheet in (row, column) order, kept row by row: a row's cells lie together in one array, so
// that a sheet of many cells costs little memory and is walked quickly. It reads like a map from
// (row, column) to the cell: its entries are pairs of the key and the value, in key order. A reference to a
// value stays valid until a value is added to its row; an iterator, until a value is added.

#include "platform/excel/LineTable.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace excel {

template <class T> class CellTable {
public:
    using Key = std::pair<int, int>; // (row, column)
    using Entry = std::pair<Key, T>; // the key is not to be changed
    using Row = std::vector<Entry>;  // in column order, never empty

private:
    using Rows = LineTable<Row>;
    template <bool Const> class Iter {
        using Outer = std::conditional_t<Const, typename Rows::const_iterator, typename Rows::iterator>;

    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<Const, const Entry&, Entry&>;
        using pointer = std::conditional_t<Const, const Entry*, Entry*>;

        Iter() = default;
        Iter(Outer row, size_t index) : row_(row), index_(index) {}
        // The constant form of a changing iterator.
        template <bool C = Const, class = std::enable_if_t<C>>
        Iter(const Iter<false>& other) : row_(other.row_), index_(other.index_) {}
        reference operator*() const { return row_->second[index_]; }
        pointer operator->() const { return &row_->second[index_]; }
        Iter& operator++() {
            if (++index_ == row_->second.size()) ++row_, index_ = 0;
            return *this;
        }
        Iter operator++(int) {
            Iter was = *this;
            ++*this;
            return was;
        }
        bool operator==(const Iter& other) const { return row_ == other.row_ && index_ == other.index_; }

    private:
        friend class CellTable;
        friend class Iter<!Const>;
        Outer row_{};
        size_t index_ = 0;
    };

public:
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;

    iterator begin() { return {rows_.begin(), 0}; }
    iterator end() { return {rows_.end(), 0}; }
    const_iterator begin() const { return {rows_.begin(), 0}; }
    const_iterator end() const { return {rows_.end(), 0}; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // The first entry at or after `key`.
    iterator lower_bound(const Key& key) { return LowerBound<iterator>(rows_, key); }
    const_iterator lower_bound(const Key& key) const { return LowerBound<const_iterator>(rows_, key); }

    T* Find(int row, int column) { return FindIn(rows_, FindRow(row), column); }
    const T* Find(int row, int column) const {
        using It = typename Rows::const_iterator;
        return FindIn(rows_, IsLast(row) ? It(rows_.begin() + last_) : rows_.find(row), column);
    }

    // The value at (row, column); when missing, `make()` is added there.
    template <class Make> T& Obtain(int row, int column, Make&& make) {
        auto r = FindRow(row);
        if (r == rows_.end()) {
            // Rows of a sheet are mostly alike: a new row has room for as many cells as the row last used.
            const size_t room =
                last_ < rows_.size() ? std::max(rows_.begin()[last_].second.size(), kRowLeast) : kRowStart;
            // Rows are mostly written top to bottom: a new last row goes in without a search.
            r = rows_.Obtain(row);
            r->second.reserve(room);
            last_ = size_t(r - rows_.begin());
        }
        Row& cells = r->second;
        // Cells are mostly written left to right: the end of the row is tried first.
        auto at = cells.empty() || cells.back().first.second < column ? cells.end() : InRow(cells, column);
        if (at != cells.end() && at->first.second == column) return at->second;
        try {
            T& made = cells.insert(at, Entry{Key{row, column}, make()})->second;
            ++size_;
            return made;
        } catch (...) {
            if (cells.empty()) { // rows are never empty
                rows_.erase(r);
                last_ = kNone;
            }
            throw;
        }
    }

private:
    template <class R> static auto InRow(R& cells, int column) {
        return std::lower_bound(cells.begin(), cells.end(), column,
                                [](const Entry& e, int c) { return e.first.second < c; });
    }
    template <class It, class R> static It LowerBound(R& rows, const Key& key) {
        auto r = rows.lower_bound(key.first);
        if (r == rows.end() || r->first > key.first) return It(r, 0);
        const auto& cells = r->second;
        const size_t at = size_t(InRow(cells, key.second) - cells.begin());
        if (at == cells.size()) return It(++r, 0);
        return It(r, at);
    }

    template <class R, class It>
    static auto FindIn(R& rows, It r, int column) -> decltype(&r->second[0].second) {
        if (r == rows.end()) return nullptr;
        auto at = InRow(r->second, column);
        return at != r->second.end() && at->first.second == column ? &at->second : nullptr;
    }
    bool IsLast(int row) const { return last_ < rows_.size() && rows_.begin()[last_].first == row; }
    // The row last found or made: the next cell asked for mostly lies in it.
    typename Rows::iterator FindRow(int row) {
        if (IsLast(row)) return rows_.begin() + last_;
        const auto r = rows_.find(row);
        if (r != rows_.end()) last_ = size_t(r - rows_.begin());
        return r;
    }

    // Room made for a new row's cells at once: most written rows hold a few. The first row of a table has
    // kRowStart, a later one as many as the row last used and at least kRowLeast.
    static constexpr size_t kRowStart = 8;
    static constexpr size_t kRowLeast = 4;
    static constexpr size_t kNone = size_t(-1);
    Rows rows_;
    size_t size_ = 0;
    size_t last_ = kNone; // the index of the row last found or made
};

} // namespace excel
