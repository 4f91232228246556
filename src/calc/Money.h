#pragma once
// Money added exactly. A bill's amounts are whole pence, but a double holds neither a penny nor a sum of
// many large amounts exactly: 1,000 items at 12,345,678,901.23 add to 30 pence too much in doubles. Every
// total of a bill's money (the window's, the printed pages', the collections', the summary's, the
// workbooks', the CITE file's, the analysis' and the imports' notes) is added here, in whole pence, and
// shown from its pence (a double of pounds loses them past 2^46).

#include <QString>
#include <compare>
#include <cstdint>
#include <limits>

namespace itemamount {

class Money {
public:
    Money() = default;

    // An amount to the penny as its printed text rounds it (half away from zero, from its 15 significant
    // digits). An amount that is not a number is nothing; one beyond what pence can count is too large.
    static Money FromAmount(double amount);
    // The least 64-bit figure has no opposite: it stands for too large.
    static constexpr Money FromPence(std::int64_t pence) { return Money(pence); }
    // An amount or a total that whole pence cannot count: it stays so whatever is added to it or taken
    // from it, and is never shown as a figure.
    static constexpr Money TooLarge() { return Money(kTooLarge); }

    constexpr bool Counts() const { return pence_ != kTooLarge; }
    constexpr std::int64_t Pence() const { return pence_; }
    // The nearest double (not a number when too large): up to 10^15 pence its printed text is the exact
    // amount. Shown and written money is formatted from its pence (Format) instead.
    double Amount() const;
    constexpr bool IsZero() const { return pence_ == 0; }

    // A sum past what pence count is too large.
    Money& operator+=(Money other);
    Money& operator-=(Money other);
    // An amount from a double is rounded to pence: that is said where it is added (FromAmount).
    Money& operator+=(double) = delete;
    Money& operator-=(double) = delete;
    friend Money operator+(Money a, Money b) { return a += b; }
    friend Money operator-(Money a, Money b) { return a -= b; }
    friend constexpr Money operator-(Money a) { return a.Counts() ? Money(-a.pence_) : a; }
    friend constexpr bool operator==(Money, Money) = default;
    friend constexpr auto operator<=>(Money, Money) = default;

private:
    static constexpr std::int64_t kTooLarge = std::numeric_limits<std::int64_t>::min();
    constexpr explicit Money(std::int64_t pence) : pence_(pence) {}
    std::int64_t pence_ = 0;
};

// The amount in a number picture ("#,##0.00", "Fixed", …) from its pence, every digit kept, in the user's
// separators; empty when it is too large.
QString Format(Money amount, const QString& picture);
// The amount as a plain figure, as a stored rate or a text file holds one: no grouping, the user's decimal
// separator, no trailing zeros of the pence (1234.5, -3, 26311391435031.47); empty when it is too large.
QString PlainText(Money amount);
// The words that stand where money too large to count would be shown.
QString TooLargeText();
// True when `amount` is a number that money holds to the penny (Money counts it).
bool FitsMoney(double amount);
// The money limit in words: "more than 92,233,720,368,547,758.07".
QString MoneyLimitText();
// What an output that makes nothing says of money too large to count: "The report was not made: the total
// of the section "Works" is too large to add to the penny (more than 92,233,720,368,547,758.07)." `output`
// names the output ("report", "valuation"), `what` the money.
QString NotMadeText(const QString& output, const QString& what);

// The amount split for the money layout of whole units and hundredths: the whole units with the amount's
// sign (0 without one), and the hundredths, never negative. Too large an amount splits into nothing.
struct SplitMoney {
    std::int64_t whole = 0;
    int hundredths = 0;
    bool negative = false; // kept apart, as an amount between -1 and 0 has a whole of 0
};
SplitMoney Split(Money amount);

// The exact sum of amounts, as a double: what a total of doubles shows when it is added in pence.
template <typename Range> double SumOfAmounts(const Range& amounts) {
    Money sum;
    for (double amount : amounts)
        sum += Money::FromAmount(amount);
    return sum.Amount();
}

} // namespace itemamount
