#pragma once
// Whether a figure written as text keeps its pence as a double: a double holds 15 significant digits for
// certain, so "95350000000000.37" is held as 95350000000000.38. Where a figure is typed or read from a file
// it is refused in words when this says so, never stored with other pence.

#include <QString>
#include <optional>

namespace itemamount {

// The figure to the penny that `value` (what `figure` reads as) holds, when its pence are not those of
// `figure`, a plain decimal with a point and no grouping ("-95350000000000.37"). Nothing when the pence are
// held as written (every figure of 15 significant digits or fewer, and a longer one whose tail lies past the
// penny), or for a form this does not read (an exponent, a grouping character). The text it gives has a
// point.
std::optional<QString> PenceHeldOtherwise(const QString& figure, double value);

} // namespace itemamount
