/*
 * Tells whether a decimal figure given as text rounds differently once held as a double. The text
 * is rounded digit by digit, the double through its own formatting, and the double's version is
 * returned only when the two disagree. No result means they agree, the text is no plain decimal,
 * or it is too short to differ.
 */
#include "calc/FigureHeld.h"

#include "platform/vb/VbDigits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace itemamount {

namespace {

// `whole`.`fraction` (digits only) rounded to `places` decimals, in the same form.
QString RoundedFigure(const QString& whole, const QString& fraction, int places) {
    if (fraction.size() <= places) return whole + (fraction.isEmpty() ? QString() : "." + fraction);
    std::string digits = (whole + fraction).toStdString();
    // A carry out of the top digit makes the whole part one longer: 99.996 to two places becomes
    // the digits 10000, split as 100.00.
    const qsizetype wholeLength =
        whole.size() + (vb::RoundDigits(digits, int(whole.size()) + places) ? 1 : 0);
    const QString rounded = QString::fromStdString(digits);
    return rounded.left(wholeLength) + (places ? "." + rounded.mid(wholeLength) : QString());
}

} // namespace

std::optional<QString> PenceHeldOtherwise(const QString& figure, double value) {
    QString text = figure.trimmed();
    // The sign is set aside so that magnitudes are compared, and put back on the result.
    if (text.startsWith(u'+')) text.remove(0, 1);
    const bool negative = text.startsWith(u'-');
    if (negative) text.remove(0, 1);
    const qsizetype point = text.indexOf(u'.');
    QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
    for (const QString& digits : {whole, fraction})
        for (const QChar c : digits)
            if (c < u'0' || c > u'9') return std::nullopt;
    // Leading zeros go because the comparison below is between texts: 007.50 must read 7.50.
    while (whole.size() > 1 && whole.front() == u'0')
        whole.remove(0, 1);
    if (whole.isEmpty()) whole = QStringLiteral("0");
    QString significant = (whole == u'0' ? QString() : whole) + fraction;
    while (significant.startsWith(u'0'))
        significant.remove(0, 1);
    while (significant.endsWith(u'0'))
        significant.chop(1);
    // A double carries any decimal of up to 15 significant digits faithfully, so only longer
    // figures are compared. Outer zeros do not count: 0.00120 has two.
    if (significant.size() <= std::numeric_limits<double>::digits10 || !std::isfinite(value))
        return std::nullopt;
    const int places = int(std::min<qsizetype>(fraction.size(), 2));
    const QString held = QString::number(std::fabs(value), 'f', places);
    if (held == RoundedFigure(whole, fraction, places)) return std::nullopt;
    return (negative ? QStringLiteral("-") : QString()) + held;
}

} // namespace itemamount
