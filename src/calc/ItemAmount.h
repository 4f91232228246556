#pragma once
// An item's money as the printed bill shows it. Every view and output that shows a bill's money (the bill
// window's total, the valuation, the cost plan, the resource analysis, the reports and workbooks) adds these
// amounts, so that each agrees with the printed bill to the penny.

#include <QVariant>
#include <vector>

namespace itemamount {

// An amount rounded to the hundredth as its printed text rounds it: half away from zero, read from its 15
// significant digits (962,333.955 is 962,333.96 although the double lies just below the half).
double AsPrinted(double amount);

// The amount of a line: quantity × rate as printed. An item's amount takes its Actual Quantity (for a "%"
// item a hundredth of its Quantity) and its NetRateVal.
double ItemAmount(double actualQuantity, double rate);
double ItemAmount(const QVariant& actualQuantity, const QVariant& rate);

// A stored value as the printed bill reads it for its money: Null and an empty text are 0, a text holds a
// number written with either decimal separator or in the user's format; anything else reads as 0.
double StoredNumber(const QVariant& value);

// Amounts rounded once each, so that together they make `total` to the penny: the difference between
// `total` and the amounts' own sum is shared out in proportion to their sizes, and the pennies that
// rounding the shares leaves over go one each to the amounts whose shares lost most to it (gained most,
// when pennies are taken). An amount of nothing gets no share while another amount can take it.
std::vector<double> SpreadToTotal(const std::vector<double>& amounts, double total);

} // namespace itemamount
