/*
 * Works out where the bill window's areas go from plain sizes, with no window involved.
 */
#include "bill/BillLayout.h"

#include <cmath>

namespace {

constexpr double kLowerMargin = 500;

double WholeNotNegative(double v) {
    const double r = std::round(v);
    return r < 0 ? 0 : r;
}

} // namespace

BillLayout ComputeBillLayout(double innerWidth, double innerHeight, double outerHeight, bool fullScreen) {
    BillLayout l;
    l.billLeft = 0;
    l.billTop = 10;
    l.billWidth = WholeNotNegative(innerWidth - 2 * l.billLeft);
    l.billHeight = WholeNotNegative(innerHeight - 2 * l.billTop);
    if (fullScreen) return l;

    l.split = true;
    // An innerHeight of 8020 gives 8000, halved to 4000; the strip starts at 4010 and the lower
    // grid at 4615. An outerHeight of 8600 then leaves it 3485.
    l.billHeight /= 2;
    l.stripLeft = 10;
    l.stripWidth = l.billWidth;
    l.stripTop = l.billTop + l.billHeight;
    l.lowerTop = l.stripTop + kStripHeight + 20;
    l.lowerLeft = 10;
    l.lowerWidth = l.billWidth;
    const double lowerHeight = std::round(outerHeight - l.lowerTop - kLowerMargin);
    if (lowerHeight > 0) l.lowerHeight = lowerHeight;
    return l;
}
