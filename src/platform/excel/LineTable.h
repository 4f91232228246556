#pragma once
// Values of a sheet's rows (or columns) by their number, kept in one array in number order. It reads like a
// map from the number to the value: its entries are pairs of the number and the value. Sheets are written
// mostly top to bottom, so that a new number mostly goes at the end, without a search or a move; a number
// added before others moves those after it. Adding a number makes references and iterators to the others
// invalid.

#include <algorithm>
#include <utility>
#include <vector>

namespace excel {

template <class T> class LineTable {
public:
    using value_type = std::pair<int, T>; // the number is not to be changed
    using Lines = std::vector<value_type>;
    using iterator = typename Lines::iterator;
    using const_iterator = typename Lines::const_iterator;
    using reverse_iterator = typename Lines::reverse_iterator;
    using const_reverse_iterator = typename Lines::const_reverse_iterator;

    iterator begin() { return lines_.begin(); }
    iterator end() { return lines_.end(); }
    const_iterator begin() const { return lines_.begin(); }
    const_iterator end() const { return lines_.end(); }
    reverse_iterator rbegin() { return lines_.rbegin(); }
    reverse_iterator rend() { return lines_.rend(); }
    const_reverse_iterator rbegin() const { return lines_.rbegin(); }
    const_reverse_iterator rend() const { return lines_.rend(); }
    bool empty() const { return lines_.empty(); }
    size_t size() const { return lines_.size(); }

    // The first entry whose number is `number` or more.
    iterator lower_bound(int number) { return LowerBound(lines_, number); }
    const_iterator lower_bound(int number) const { return LowerBound(lines_, number); }
    iterator find(int number) { return Find(lines_, number); }
    const_iterator find(int number) const { return Find(lines_, number); }

    // The value of `number`, added (value-initialised) when missing.
    T& operator[](int number) { return Obtain(number)->second; }
    // The entry of `number`, added with `T()` when missing.
    iterator Obtain(int number) {
        if (lines_.empty() || lines_.back().first < number) {
            lines_.emplace_back(number, T());
            return lines_.end() - 1;
        }
        auto at = LowerBound(lines_, number);
        if (at->first != number) at = lines_.emplace(at, number, T());
        return at;
    }
    iterator erase(const_iterator at) { return lines_.erase(at); }

private:
    template <class L> static auto LowerBound(L& lines, int number) {
        // The last entry is tried first: it is the one mostly asked for.
        if (lines.empty() || lines.back().first < number) return lines.end();
        if (lines.back().first == number) return lines.end() - 1;
        return std::lower_bound(lines.begin(), lines.end(), number,
                                [](const value_type& e, int n) { return e.first < n; });
    }
    template <class L> static auto Find(L& lines, int number) {
        auto at = LowerBound(lines, number);
        return at != lines.end() && at->first == number ? at : lines.end();
    }

    Lines lines_;
};

} // namespace excel
