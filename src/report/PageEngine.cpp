#include "report/PageEngine.h"

#include "platform/vb/Vb.h"

#include <cmath>

void convert_cost(QVariant& cost, QVariant& pounds, QVariant& pence) {
    const QString fixed = vb::Format(cost, QStringLiteral("Fixed"));
    cost = fixed.isEmpty() ? QVariant(0) : QVariant(fixed);
    int err = 0;
    const double value = fixed.isEmpty() ? 0 : vb::CDbl(fixed, &err);
    const double magnitude = err == 0 ? std::abs(value) : 0;
    double whole = std::floor(magnitude);
    double hundredths = 100 * (magnitude - whole);
    if (hundredths == 100) {
        hundredths = 0;
        whole += 1;
    }
    const double sign = value < 0 ? -1 : value > 0 ? 1 : 0;
    // -1 × 0 is a negative zero: an amount between -1 and 0 keeps its sign in the whole units.
    pounds = sign * whole;
    pence = hundredths;
}

QString PoundsText(const QVariant& pounds) {
    const double value = pounds.toDouble();
    const QString text = vb::Format(value, QStringLiteral("###,###,##0"));
    return value == 0 && std::signbit(value) ? "-" + text : text;
}
