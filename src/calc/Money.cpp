#include "calc/Money.h"

#include "calc/ItemAmount.h"
#include "platform/vb/Vb.h"

#include <cmath>

namespace itemamount {

Money Money::FromAmount(double amount) {
    if (!std::isfinite(amount)) return Money();
    // The printed rounding first; the double it gives lies within a small part of a penny of the whole
    // pence, which roundl then finds exactly.
    const long double pence = std::roundl(static_cast<long double>(AsPrinted(amount)) * 100);
    // 2^63 is exactly a long double: a figure at or past it (either way) is not counted.
    constexpr long double kBound = 9223372036854775808.0L;
    if (!(pence < kBound) || !(pence > -kBound)) return TooLarge();
    return Money(std::int64_t(pence));
}

double Money::Amount() const {
    return Counts() ? double(pence_) / 100 : std::nan("");
}

Money& Money::operator+=(Money other) {
    if (!Counts() || !other.Counts() || __builtin_add_overflow(pence_, other.pence_, &pence_))
        pence_ = kTooLarge;
    return *this;
}

Money& Money::operator-=(Money other) {
    // The opposite of a figure that counts always counts: the least figure is too large, never negated.
    return *this += -other;
}

QString Format(Money amount, const QString& picture) {
    return amount.Counts() ? vb::FormatScaled(amount.Pence(), 2, picture) : QString();
}

QString PlainText(Money amount) {
    if (!amount.Counts()) return {};
    const std::int64_t pence = amount.Pence();
    const QString picture = pence % 100 == 0  ? QStringLiteral("0")
                            : pence % 10 == 0 ? QStringLiteral("0.0")
                                              : QStringLiteral("0.00");
    return vb::FormatScaled(pence, 2, picture);
}

QString TooLargeText() {
    return QStringLiteral("too large to add to the penny");
}

bool FitsMoney(double amount) {
    // Below 9e16 pounds a figure always counts: its printed rounding moves it by far less than the way left
    // to the limit (2^63 pence, about 9.22e16 pounds), so only figures near the limit are rounded to tell.
    constexpr double kAlwaysCounted = 9e16;
    if (std::fabs(amount) < kAlwaysCounted) return true;
    return std::isfinite(amount) && Money::FromAmount(amount).Counts();
}

QString MoneyLimitText() {
    return "more than " +
           Format(Money::FromPence(std::numeric_limits<std::int64_t>::max()), QStringLiteral("#,##0.00"));
}

QString NotMadeText(const QString& output, const QString& what) {
    const QString most =
        Format(Money::FromPence(std::numeric_limits<std::int64_t>::max()), QStringLiteral("#,##0.00"));
    return QStringLiteral("The %1 was not made: %2 is %3 (more than %4).")
        .arg(output, what, TooLargeText(), most);
}

SplitMoney Split(Money amount) {
    if (!amount.Counts()) return {};
    const std::int64_t pence = amount.Pence();
    return {pence / 100, int((pence < 0 ? -pence : pence) % 100), pence < 0};
}

} // namespace itemamount
