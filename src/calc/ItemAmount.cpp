#include "calc/ItemAmount.h"

#include "platform/vb/Vb.h"

#include <algorithm>
#include <cmath>

namespace itemamount {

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

double ItemAmount(double actualQuantity, double rate) {
    return AsPrinted(actualQuantity * rate);
}

double ItemAmount(const QVariant& actualQuantity, const QVariant& rate) {
    return ItemAmount(StoredNumber(actualQuantity), StoredNumber(rate));
}

double StoredNumber(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return 0;
    if (value.typeId() != QMetaType::QString) return value.toDouble();
    const QString text = value.toString();
    if (text.trimmed().isEmpty()) return 0;
    double number = 0;
    if (vb::ParseStoredNumber(text, &number)) return number;
    int err = 0;
    number = vb::CDbl(text, &err);
    return err == 0 ? number : 0;
}

std::vector<double> SpreadToTotal(const std::vector<double>& amounts, double total) {
    const size_t n = amounts.size();
    std::vector<double> out(n, 0);
    if (n == 0) return out;
    double sum = 0, weight = 0;
    for (double a : amounts) {
        sum += a;
        weight += std::fabs(a);
    }
    // Each amount's share in pennies, and the whole pennies it rounds to.
    const double rest = AsPrinted(total) - sum;
    std::vector<double> share(n);
    std::vector<qint64> pennies(n);
    qint64 given = 0;
    for (size_t i = 0; i < n; ++i) {
        const double part = weight > 0 ? rest * std::fabs(amounts[i]) / weight : rest / double(n);
        share[i] = (amounts[i] + part) * 100;
        pennies[i] = std::llround(AsPrinted(amounts[i] + part) * 100);
        given += pennies[i];
    }
    qint64 left = std::llround(AsPrinted(total) * 100) - given;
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
        out[i] = double(pennies[i]) / 100;
    return out;
}

} // namespace itemamount
