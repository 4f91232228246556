/*
 * Three-way comparisons of a whole number with a real, and of two texts under a collation, settled
 * by the first difference found.
 */
#include "platform/jet/ValueOrder.h"

#include <algorithm>
#include <cstring>

namespace jet::detail {

int CompareWholeReal(qint64 whole, double real) {
    // The cast below is undefined outside qint64's range; -2^63 still fits, 2^63 does not, hence
    // the unequal tests.
    if (real < -9223372036854775808.0) return 1;
    if (real >= 9223372036854775808.0) return -1;
    const auto truncated = static_cast<qint64>(real);
    if (whole != truncated) return Sign(whole, truncated);
    // Equal whole parts leave the fraction to decide: 5 against 5.5 gives -1, -5 against -5.5
    // gives 1.
    return Sign(static_cast<double>(whole), real);
}

int CompareText(std::string_view a, std::string_view b, Collation coll) {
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
    // Lengths count after any trimming, so under RTrim "ab" and "ab  " tie.
    return Sign(a.size(), b.size());
}

} // namespace jet::detail
