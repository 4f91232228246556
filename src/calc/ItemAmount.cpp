#include "calc/ItemAmount.h"

#include "calc/Money.h"

#include "platform/vb/FineSum.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbDigits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace itemamount {

namespace {

// The digits of the product of two digit strings, exactly.
std::string DigitProduct(const std::string& a, const std::string& b) {
    std::vector<int> sum(a.size() + b.size(), 0);
    for (size_t i = a.size(); i-- > 0;)
        for (size_t j = b.size(); j-- > 0;)
            sum[i + j + 1] += (a[i] - '0') * (b[j] - '0');
    for (size_t k = sum.size(); k-- > 1;) {
        sum[k - 1] += sum[k] / 10;
        sum[k] %= 10;
    }
    std::string out;
    for (int d : sum)
        if (!out.empty() || d != 0) out += char('0' + d);
    return out.empty() ? std::string("0") : out;
}

// The digits `pennies` whose last stands for 10^`shift` pennies, rounded to whole pennies.
std::string WholePennies(std::string pennies, int shift) {
    vb::RoundDigits(pennies, int(pennies.size()) + shift);
    if (pennies.empty()) return std::string("0");
    return pennies;
}

// |a × b| / 10^`divisor` to the hundredth, half away from zero, worked on the decimal figures the doubles
// stand for, so that 100,027,509.6249999 is never carried up as its nearest double's 15 digits would carry
// it.
std::optional<std::string> ExactPennies(double a, double b, int divisor) {
    if (a == 0 || b == 0) return std::string("0");
    std::string da, db;
    int ea = 0, eb = 0;
    if (!vb::ShortestDigits(std::fabs(a), &da, &ea) || !vb::ShortestDigits(std::fabs(b), &db, &eb))
        return std::nullopt;
    // The power of ten of the product's last digit, in pennies.
    return WholePennies(DigitProduct(da, db), ea + eb - divisor + 2);
}

// The digits of a stored figure's text and the power of ten of its last digit ("12.50" is "1250" and -2),
// when the text is a plain decimal (a point or the user's decimal separator, a leading minus) that reads as
// `value`: the figure as written, of which the double may hold fewer digits.
bool TextDigits(const QVariant& text, double value, std::string* digits, int* exponent) {
    if (text.typeId() != QMetaType::QString) return false;
    const QString figure = text.toString().trimmed();
    double read = 0;
    if (!vb::ParseStoredNumber(figure, &read) || read != value) return false;
    digits->clear();
    int places = -1;
    for (qsizetype i = 0; i < figure.size(); ++i) {
        const QChar c = figure.at(i);
        if (c >= u'0' && c <= u'9') {
            if (!digits->empty() || c != u'0') digits->push_back(char(c.unicode()));
            if (places >= 0) ++places;
        } else if ((c == u'.' || c == vb::DecimalSeparator()) && places < 0) {
            places = 0;
        } else if (!(c == u'-' && i == 0)) {
            return false;
        }
    }
    if (digits->empty()) digits->assign(1, '0');
    *exponent = -std::max(places, 0);
    return true;
}

// |a × b| / 10^`divisor` to the hundredth as a double (ExactPennies).
std::optional<double> ExactAmount(double a, double b, int divisor = 0) {
    std::optional<std::string> exact = ExactPennies(a, b, divisor);
    if (!exact) return std::nullopt;
    std::string& pennies = *exact;
    if (pennies.size() < 3) pennies.insert(0, 3 - pennies.size(), '0');
    pennies.insert(pennies.size() - 2, 1, '.');
    double magnitude = 0;
    const auto [end, ec] = std::from_chars(pennies.data(), pennies.data() + pennies.size(), magnitude);
    if (ec != std::errc() || !std::isfinite(magnitude)) return std::nullopt;
    return magnitude;
}

} // namespace

double AsPrinted(double amount) {
    // What the text below reads back as, worked out without the text.
    if (const std::optional<double> printed = vb::RoundedAsFormatted(amount, 2)) return *printed;
    // Rounded as the printed text rounds it, written and read with a point whatever the user's separators:
    // the sum never depends on how a figure is shown.
    const vb::NumberSeparatorsScope point(QLatin1Char('.'), QLatin1Char(','));
    double printed = 0;
    return vb::ParseStoredNumber(vb::FormatNumber(amount, QStringLiteral("0.00")), &printed) ? printed
                                                                                             : amount;
}

namespace {

// The product in pennies rounded from the double itself, where that cannot differ from the exact rounding:
// the pennies lie far enough from a half that the product's rounding error cannot cross it. Most amounts
// are so; only those near a half are worked out digit by digit.
std::optional<double> PlainAmount(double product) {
    const double pennies = std::fabs(product) * 100;
    if (!(pennies < 1e15)) return std::nullopt;
    const double fraction = pennies - std::floor(pennies);
    if (std::fabs(fraction - 0.5) <= pennies * 1e-12 + 1e-9) return std::nullopt;
    return std::floor(pennies + 0.5) / 100;
}

double SignedAmount(double quantity, double rate, int divisor) {
    const double product = divisor == 0 ? quantity * rate : quantity * rate / 100;
    if (!std::isfinite(quantity) || !std::isfinite(rate)) return AsPrinted(product);
    std::optional<double> magnitude = PlainAmount(product);
    if (!magnitude) magnitude = ExactAmount(quantity, rate, divisor);
    if (!magnitude) return AsPrinted(product);
    // Nothing is shown without a sign: a credit that rounds to nothing is 0.
    return *magnitude != 0 && (quantity < 0) != (rate < 0) ? -*magnitude : *magnitude;
}

} // namespace

double ItemAmount(double actualQuantity, double rate) {
    return SignedAmount(actualQuantity, rate, 0);
}

Money ItemMoney(double actualQuantity, double rate) {
    const double product = actualQuantity * rate;
    if (!std::isfinite(actualQuantity) || !std::isfinite(rate)) return Money::FromAmount(AsPrinted(product));
    // Below 10^15 pence the double's own amount is the exact one.
    if (const std::optional<double> plain = PlainAmount(product)) {
        const double pennies = *plain * 100;
        return Money::FromPence(std::llround(product < 0 ? -pennies : pennies));
    }
    const std::optional<std::string> pennies = ExactPennies(actualQuantity, rate, 0);
    if (!pennies) return Money::FromAmount(AsPrinted(product));
    std::int64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(pennies->data(), pennies->data() + pennies->size(), magnitude);
    if (ec != std::errc() || end != pennies->data() + pennies->size()) return Money::TooLarge();
    return Money::FromPence((actualQuantity < 0) != (rate < 0) ? -magnitude : magnitude);
}

namespace {

// The quotient of a decimal digit string by `divisor` (not 0), truncated; fits a remainder below 10^17.
std::string DigitQuotient(const std::string& digits, std::uint64_t divisor) {
    std::string out;
    std::uint64_t rest = 0;
    for (const char d : digits) {
        rest = rest * 10 + std::uint64_t(d - '0');
        const std::uint64_t q = rest / divisor;
        rest %= divisor;
        if (!out.empty() || q != 0) out += char('0' + q);
    }
    return out.empty() ? std::string("0") : out;
}

} // namespace

void ExactMoneySum::Add(std::initializer_list<double> factors, double divisor, int power) {
    if (tooLarge_) return;
    std::string digits("1");
    int exponent = power + 11; // in billionths of a penny
    bool negative = divisor < 0;
    for (const double f : factors) {
        if (!std::isfinite(f)) {
            tooLarge_ = true;
            return;
        }
        if (f == 0) return;
        std::string d;
        int e = 0;
        if (!vb::ShortestDigits(std::fabs(f), &d, &e)) {
            tooLarge_ = true;
            return;
        }
        digits = DigitProduct(digits, d);
        exponent += e;
        negative = negative != (f < 0);
    }
    std::string by;
    int byExponent = 0;
    if (!std::isfinite(divisor) || divisor == 0 ||
        !vb::ShortestDigits(std::fabs(divisor), &by, &byExponent) || by.size() > 17) {
        tooLarge_ = true;
        return;
    }
    exponent -= byExponent;
    if (exponent > 0)
        digits.append(size_t(exponent), '0');
    else
        digits.resize(size_t(std::max(0L, long(digits.size()) + exponent)));
    if (digits.empty()) return;
    const std::string billionths = DigitQuotient(digits, std::stoull(by));
    // Whole pence and the billionths below them; the pence may have 19 digits, up to what 64 bits hold.
    const size_t split = billionths.size() > 9 ? billionths.size() - 9 : 0;
    std::int64_t pence = 0, rest = 0;
    if (split > 0) {
        const char* digitsEnd = billionths.data() + split;
        const auto [end, ec] = std::from_chars(billionths.data(), digitsEnd, pence);
        if (ec != std::errc() || end != digitsEnd) {
            tooLarge_ = true;
            return;
        }
    }
    rest = std::stoll(billionths.substr(split));
    if (negative) pence = -pence, rest = -rest;
    if (__builtin_add_overflow(pence_, pence, &pence_)) tooLarge_ = true;
    billionths_ += rest;
    // Carried so that the billionths stay below a penny, with the sum's sign worked out when rounded.
    const std::int64_t carry = billionths_ / 1000000000;
    billionths_ -= carry * 1000000000;
    if (__builtin_add_overflow(pence_, carry, &pence_)) tooLarge_ = true;
}

Money ExactMoneySum::Rounded() const {
    if (tooLarge_) return Money::TooLarge();
    std::int64_t pence = pence_, rest = billionths_;
    // The same sign for both parts, then half away from zero.
    if (pence > 0 && rest < 0) --pence, rest += 1000000000;
    if (pence < 0 && rest > 0) ++pence, rest -= 1000000000;
    // The rounding may carry past what pence count.
    if (rest >= 500000000 && __builtin_add_overflow(pence, 1, &pence)) return Money::TooLarge();
    if (rest <= -500000000 && __builtin_sub_overflow(pence, 1, &pence)) return Money::TooLarge();
    return Money::FromPence(pence);
}

Money ItemMoney(const QVariant& actualQuantity, const QVariant& rateText, double rate) {
    const double quantity = StoredNumber(actualQuantity);
    std::string dq, dr;
    int eq = 0, er = 0;
    if (!std::isfinite(quantity) || quantity == 0 || !TextDigits(rateText, rate, &dr, &er) ||
        !vb::ShortestDigits(std::fabs(quantity), &dq, &eq))
        return ItemMoney(quantity, rate);
    const std::string pennies = WholePennies(DigitProduct(dq, dr), eq + er + 2);
    std::int64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(pennies.data(), pennies.data() + pennies.size(), magnitude);
    if (ec != std::errc() || end != pennies.data() + pennies.size()) return Money::TooLarge();
    return Money::FromPence((quantity < 0) != (rate < 0) ? -magnitude : magnitude);
}

Money PercentOf(Money amount, double percent) {
    if (!amount.Counts()) return Money::TooLarge();
    // The pence in two parts that a double holds exactly: pounds = pence / 100, and the share a hundredth.
    constexpr std::int64_t kSplit = 1000000000;
    const std::int64_t high = amount.Pence() / kSplit, low = amount.Pence() % kSplit;
    ExactMoneySum share;
    share.Add({double(high), percent}, 100, 7);
    share.Add({double(low), percent}, 100, -2);
    return share.Rounded();
}

Money ItemMoney(const QVariant& actualQuantity, const QVariant& rate) {
    return ItemMoney(StoredNumber(actualQuantity), StoredNumber(rate));
}

double AmountMoved(double before, double after, double rate) {
    // Each amount is whole pennies: the difference is rounded back to them, free of the doubles' residue.
    return std::round((ItemAmount(after, rate) - ItemAmount(before, rate)) * 100) / 100;
}

bool CountsQuantity(const QVariant& actualQuantity) {
    return StoredNumber(actualQuantity) != 0;
}

bool IsPercentUnit(const QString& units) {
    return units == QLatin1String("%");
}

double PricedQuantity(double quantity, const QString& units) {
    return IsPercentUnit(units) ? quantity / 100 : quantity;
}

std::optional<double> AmountUnlikeRoundFormula(double quantity, double rate, bool percent) {
    const double amount = SignedAmount(quantity, rate, percent ? 2 : 0);
    const double product = percent ? quantity * rate / 100 : quantity * rate;
    if (AsPrinted(product) == amount) return std::nullopt;
    return amount;
}

double ItemAmount(const QVariant& actualQuantity, const QVariant& rate) {
    return ItemAmount(StoredNumber(actualQuantity), StoredNumber(rate));
}

double StoredNumber(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return 0;
    if (value.typeId() != QMetaType::QString) return value.toDouble();
    const QString text = value.toString();
    if (text.trimmed().isEmpty()) return 0;
    return vb::ReadStoredNumber(text).value_or(0);
}

std::vector<Money> SpreadToMoney(const std::vector<double>& amounts, Money total) {
    const size_t n = amounts.size();
    std::vector<Money> out(n);
    if (n == 0) return out;
    // Money that pence cannot count has no pennies to share.
    if (!total.Counts() || !std::all_of(amounts.begin(), amounts.end(), FitsMoney)) {
        for (size_t i = 0; i < n; ++i)
            out[i] = FitsMoney(amounts[i]) ? Money::FromAmount(amounts[i]) : Money::TooLarge();
        return out;
    }
    // The amounts have more digits than pence: their sum loses none of them.
    vb::FineSum sum;
    double weight = 0;
    for (double a : amounts) {
        sum += a;
        weight += std::fabs(a);
    }
    // Each amount's share in pennies, and the whole pennies it rounds to; the total's own pence decide what
    // is left over, so that the shares add up to it exactly at any size.
    const double rest = total.Amount() - sum.Value();
    std::vector<double> share(n);
    std::vector<qint64> pennies(n);
    qint64 given = 0;
    for (size_t i = 0; i < n; ++i) {
        const double part = weight > 0 ? rest * std::fabs(amounts[i]) / weight : rest / double(n);
        share[i] = (amounts[i] + part) * 100;
        pennies[i] = std::llround(AsPrinted(amounts[i] + part) * 100);
        given += pennies[i];
    }
    qint64 left = total.Pence() - given;
    if (left != 0) {
        std::vector<size_t> order;
        for (size_t i = 0; i < n; ++i)
            if (weight == 0 || amounts[i] != 0) order.push_back(i);
        const int step = left > 0 ? 1 : -1;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const double lostA = share[a] - double(pennies[a]), lostB = share[b] - double(pennies[b]);
            // Shares that rounding treated alike keep their order.
            if (std::fabs(lostA - lostB) < 1e-7) return false;
            return step > 0 ? lostA > lostB : lostA < lostB;
        });
        for (size_t k = 0; left != 0; ++k, left -= step)
            pennies[order[k % order.size()]] += step;
    }
    for (size_t i = 0; i < n; ++i)
        out[i] = Money::FromPence(pennies[i]);
    return out;
}

std::vector<double> SpreadToTotal(const std::vector<double>& amounts, double total) {
    // Money that pence cannot count has no pennies to share: each amount stays as it is, and is shown as
    // too large where it is shown.
    if (!FitsMoney(total) || !std::all_of(amounts.begin(), amounts.end(), FitsMoney)) return amounts;
    const std::vector<Money> spread =
        SpreadToMoney(amounts, Money::FromPence(std::llround(AsPrinted(total) * 100)));
    std::vector<double> out(spread.size());
    for (size_t i = 0; i < spread.size(); ++i)
        out[i] = double(spread[i].Pence()) / 100;
    return out;
}

} // namespace itemamount
