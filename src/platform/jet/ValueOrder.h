#pragma once
// Two values in SQLite's own order, for the code that lays out or checks rows itself instead of asking
// SQLite: each answer SQLite's own comparison gives, in a file that keeps its text as UTF-8.

#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace jet::detail {

// The collations whose order is followed here; any other is SQLite's to apply.
enum class Collation { Binary, NoCase, RTrim };

template <typename T> int Sign(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// A whole number against a real, exactly, as SQLite orders them: below 0, 0 or above.
inline int CompareWholeReal(qint64 whole, double real) {
    if (real < -9223372036854775808.0) return 1;
    if (real >= 9223372036854775808.0) return -1;
    const auto truncated = static_cast<qint64>(real);
    if (whole != truncated) return Sign(whole, truncated);
    return Sign(static_cast<double>(whole), real);
}

// A byte as NOCASE compares it: ASCII letters in lower case, every other byte as it is.
inline unsigned char FoldedNoCase(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// Two texts under `coll`, as SQLite's collations order them: BINARY by every byte (unsigned, embedded NULs
// too), then the shorter first; RTRIM so without trailing blanks; NOCASE with ASCII letters folded, but
// only up to the first NUL the two share, past which it compares their lengths alone ('a', NUL, 'y' and
// 'a', NUL, 'x' tie). Inline: the orders here compare values by the million.
inline int CompareText(std::string_view a, std::string_view b, Collation coll) {
    if (coll == Collation::RTrim) {
        while (!a.empty() && a.back() == ' ')
            a.remove_suffix(1);
        while (!b.empty() && b.back() == ' ')
            b.remove_suffix(1);
    }
    const size_t n = std::min(a.size(), b.size());
    if (coll == Collation::NoCase) {
        for (size_t i = 0; i < n; ++i) {
            const unsigned char x = FoldedNoCase(static_cast<unsigned char>(a[i]));
            const unsigned char y = FoldedNoCase(static_cast<unsigned char>(b[i]));
            if (x != y) return x < y ? -1 : 1;
            if (x == 0) break; // SQLite's NOCASE reads no further than a NUL
        }
    } else if (n > 0) {
        if (const int r = std::memcmp(a.data(), b.data(), n); r != 0) return r < 0 ? -1 : 1;
    }
    return Sign(a.size(), b.size());
}

} // namespace jet::detail
