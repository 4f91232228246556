#pragma once
// The money a change moved, as the closing messages of the imports and exports tell it: each change named
// with its money, and what they moved together.

#include <QString>
#include <vector>

namespace itemamount {

// A change a closing message names, and the money it moved (as AmountMoved works it).
struct MovedLine {
    QString text;
    double moved = 0;
};

// "+6.25", "-1,234.50" or "0.00": money moved, to the hundredth with its sign, in the user's number format.
QString MovedText(double moved);
// "1,234.50" or "-12.00": an amount to the hundredth, in the user's number format, signed only when negative.
QString MoneyText(double amount);
// "so its rate (1,500.00) is not in the bill's total" or "so their rates (4,000.00 in all) are not in the
// bill's total": what the imports say of the rates of `count` items brought in without a quantity, which
// the bill prices at nothing.
QString RatesOutsideTotal(size_t count, double rates);

// The lines, the first `named` each followed by its money ("line 8 ...: 12.5 m2 → 13 m2 (+6.25)"), then how
// many more and the money those moved together, and last `totalLead` with the money all of them moved.
QString MovedList(const std::vector<MovedLine>& lines, const QString& totalLead, size_t named = 10);

} // namespace itemamount
