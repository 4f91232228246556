#pragma once
// Two values in SQLite's own order, for the code that lays out or checks rows itself instead of asking
// SQLite: each answer SQLite's own comparison gives, in a file that keeps its text as UTF-8.

#include <QtGlobal>

#include <string_view>

namespace jet::detail {

// The collations whose order is followed here; any other is SQLite's to apply.
enum class Collation { Binary, NoCase, RTrim };

template <typename T> int Sign(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// A whole number against a real, exactly, as SQLite orders them: below 0, 0 or above.
int CompareWholeReal(qint64 whole, double real);

// A byte as NOCASE compares it: ASCII letters in lower case, every other byte as it is.
inline unsigned char FoldedNoCase(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// Two texts under `coll`, as SQLite's collations order them: BINARY by every byte (unsigned, embedded NULs
// too), then the shorter first; RTRIM so without trailing blanks; NOCASE with ASCII letters folded, but
// only up to the first NUL the two share, past which it compares their lengths alone ('a', NUL, 'y' and
// 'a', NUL, 'x' tie).
int CompareText(std::string_view a, std::string_view b, Collation coll);

} // namespace jet::detail
