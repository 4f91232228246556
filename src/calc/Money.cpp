#include "calc/Money.h"

#include "calc/ItemAmount.h"

#include <cmath>
#include <limits>

namespace itemamount {

namespace {

constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kLeast = -kMost;

std::int64_t Held(long double pence) {
    if (pence >= static_cast<long double>(kMost)) return kMost;
    if (pence <= static_cast<long double>(kLeast)) return kLeast;
    return std::int64_t(pence);
}

} // namespace

Money Money::FromAmount(double amount) {
    if (!std::isfinite(amount)) return Money();
    // The printed rounding first; the double it gives lies within a small part of a penny of the whole
    // pence, which llround then finds exactly.
    const long double pence = std::roundl(static_cast<long double>(AsPrinted(amount)) * 100);
    return Money(Held(pence));
}

Money& Money::operator+=(Money other) {
    if (__builtin_add_overflow(pence_, other.pence_, &pence_)) pence_ = other.pence_ > 0 ? kMost : kLeast;
    return *this;
}

Money& Money::operator-=(Money other) {
    return *this += Money(-other.pence_);
}

} // namespace itemamount
