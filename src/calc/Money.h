#pragma once
// Money added exactly. A bill's amounts are whole pence, but a double holds neither a penny nor a sum of
// many large amounts exactly: 1,000 items at 12,345,678,901.23 add to 30 pence too much in doubles. Every
// total of a bill's money (the window's, the printed pages', the collections', the summary's, the
// workbooks', the CITE file's, the analysis' and the imports' notes) is added here, in whole pence.

#include <compare>
#include <cstdint>

namespace itemamount {

class Money {
public:
    Money() = default;

    // An amount to the penny as its printed text rounds it (half away from zero, from its 15 significant
    // digits). An amount that is not a number is nothing; one beyond what pence can count is held at the
    // largest they can.
    static Money FromAmount(double amount);
    static constexpr Money FromPence(std::int64_t pence) { return Money(pence); }

    constexpr std::int64_t Pence() const { return pence_; }
    // The nearest double: up to 10^15 pence its printed text is the exact amount.
    double Amount() const { return double(pence_) / 100; }
    constexpr bool IsZero() const { return pence_ == 0; }

    Money& operator+=(Money other);
    Money& operator-=(Money other);
    // An amount added as FromAmount reads it.
    Money& operator+=(double amount) { return *this += FromAmount(amount); }
    Money& operator-=(double amount) { return *this -= FromAmount(amount); }
    friend Money operator+(Money a, Money b) { return a += b; }
    friend Money operator-(Money a, Money b) { return a -= b; }
    friend constexpr Money operator-(Money a) { return Money(-a.pence_); }
    friend constexpr bool operator==(Money, Money) = default;
    friend constexpr auto operator<=>(Money, Money) = default;

private:
    constexpr explicit Money(std::int64_t pence) : pence_(pence) {}
    std::int64_t pence_ = 0;
};

// The exact sum of amounts, as a double: what a total of doubles shows when it is added in pence.
template <typename Range> double SumOfAmounts(const Range& amounts) {
    Money sum;
    for (double amount : amounts)
        sum += amount;
    return sum.Amount();
}

} // namespace itemamount
