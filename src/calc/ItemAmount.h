#pragma once
// An item's money as the printed bill shows it. Every view and output that shows a bill's money (the bill
// window's total, the valuation, the cost plan, the resource analysis, the reports and workbooks) adds these
// amounts, so that each agrees with the printed bill to the penny.

#include "calc/Money.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace itemamount {

// An amount rounded to the hundredth as its printed text rounds it: half away from zero, read from its 15
// significant digits (962,333.955 is 962,333.96 although the double lies just below the half).
double AsPrinted(double amount);

// The amount of a line: quantity × rate to the hundredth, half away from zero, multiplied exactly as the
// decimal figures the two doubles read as (their shortest texts: what was typed or stored), so that a product
// of 16 or more digits such as 100,027,509.6249999 is never carried a penny up. An item's amount takes its
// Actual Quantity (for a "%" item a hundredth of its Quantity) and its NetRateVal. Every output and view of a
// bill's money rounds its items' amounts here.
double ItemAmount(double actualQuantity, double rate);
double ItemAmount(const QVariant& actualQuantity, const QVariant& rate);

// The same amount in whole pence, exact at any size (a double holds no pence past 2^53 of them); too large
// past what pence count. A total adds these.
Money ItemMoney(double actualQuantity, double rate);
Money ItemMoney(const QVariant& actualQuantity, const QVariant& rate);
// The same, the rate taken from its stored text where that reads as `rate`: a heading's rate rolled up from
// the rows under it is written to the penny in its text, which its double holds no pence of past 2^53.
Money ItemMoney(const QVariant& actualQuantity, const QVariant& rateText, double rate);

// Money worked out from figures of more digits than a double multiplies to the penny (a row's quantity at
// its rate with waste and discount, past 10^15): each product is made exactly from the decimal figures the
// doubles read as (their shortest texts) and kept to a billionth of a penny, so that a sum of many is
// rounded to the penny once, as its rows' own figures make it.
class ExactMoneySum {
public:
    // Adds the product of `factors` over `divisor`, times 10^`power`. A divisor of 0 or a figure that is
    // no number makes the sum too large to count.
    void Add(std::initializer_list<double> factors, double divisor = 1, int power = 0);
    // The sum to the penny, half away from zero; too large past what pence count.
    Money Rounded() const;

private:
    std::int64_t pence_ = 0;
    std::int64_t billionths_ = 0; // of a penny, with the sum's sign; below 10^9 once carried
    bool tooLarge_ = false;
};

// `percent` per cent of `amount` (a tax on a total) to the penny, half away from zero, worked out from the
// amount's pence exactly at any size; too large when the amount is or the share would be.
Money PercentOf(Money amount, double percent);

// The money a bill's total moves when an item's quantity `before` is stored as `after` at `rate`: the
// difference of the two amounts as the bill adds them, so that a sum of these is what the total moved.
// A rate changed at a quantity moves it alike: AmountMoved(rateBefore, rateAfter, quantity), the amount being
// the same product whichever factor is the quantity.
double AmountMoved(double before, double after, double rate);

// Whether an item's Quantity counts in its bill's money: only beside an Actual Quantity that reads as a
// number other than 0 (StoredNumber; a file written elsewhere may leave it Null). The bill window prices an
// item at its Actual Quantity, so one without counts nothing there; every output that writes an item's
// quantity or its money leaves such an item's quantity out, so that each output's total is the window's.
bool CountsQuantity(const QVariant& actualQuantity);

// Whether an item in `units` is priced on a hundredth of its quantity: the unit "%".
bool IsPercentUnit(const QString& units);
// The quantity an item in `units` is priced at, which its Actual Quantity holds: a hundredth of its Quantity
// in "%", the Quantity itself in any other unit.
double PricedQuantity(double quantity, const QString& units);

// A workbook's ROUND(quantity*rate,2) (ROUND(quantity*rate/100,2) for a "%" item) rounds the product as its
// 15 significant digits show it. Nothing when that is the item's amount; the amount when it is not (a product
// of more digits just below a half penny), for the cell to hold in place of the formula.
std::optional<double> AmountUnlikeRoundFormula(double quantity, double rate, bool percent);

// A stored value as the printed bill reads it for its money: Null and an empty text are 0, a text holds a
// number written with either decimal separator or in the user's format; anything else reads as 0.
double StoredNumber(const QVariant& value);

// Amounts rounded once each, so that together they make `total` to the penny: the difference between
// `total` and the amounts' own sum is shared out in proportion to their sizes, and the pennies that
// rounding the shares leaves over go one each to the amounts whose shares lost most to it (gained most,
// when pennies are taken). An amount of nothing gets no share while another amount can take it. Amounts or
// a total past what money holds (FitsMoney; no number included) come back as they are.
std::vector<double> SpreadToTotal(const std::vector<double>& amounts, double total);
// The same shares in whole pence of a total held in pence, which they add up to exactly at any size.
std::vector<Money> SpreadToMoney(const std::vector<double>& amounts, Money total);

} // namespace itemamount
