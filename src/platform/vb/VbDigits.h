#pragma once
// Decimal digits kept as bytes: the shortest digits of a double and their rounding, which formatting and
// money work on so that a figure rounds like the decimal text it was typed as.

#include <string>

namespace vb {

// The digits of the shortest text that reads back as `magnitude` (positive or 0, finite) and the power of
// ten of its last digit: 1.25 is "125" and -2. False when it has no such text (infinity, NaN).
bool ShortestDigits(double magnitude, std::string* digits, int* exponent);

// `digits` cut to their first `keep`, rounded half away from zero by the digit after them; padded with zeros
// when shorter, none left when `keep` is below 0. A carry past the first digit puts a 1 in front of them:
// true then, the digits one longer than kept.
bool RoundDigits(std::string& digits, int keep);

} // namespace vb
