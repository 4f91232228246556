#include "calc/FigureHeld.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace itemamount {

namespace {

// `whole`.`fraction` (digits only) rounded half up to `places` decimals, in the same form.
QString RoundedDigits(QString whole, QString fraction, int places) {
    if (fraction.size() <= places) return whole + (fraction.isEmpty() ? QString() : "." + fraction);
    const bool up = fraction.at(places) >= u'5';
    QString digits = whole + fraction.left(places);
    for (qsizetype i = digits.size() - 1; up && i >= 0; --i) {
        if (digits[i] != u'9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            break;
        }
        digits[i] = u'0';
        if (i == 0) digits.prepend(u'1');
    }
    whole = digits.left(digits.size() - places);
    fraction = digits.right(places);
    return whole + (places ? "." + fraction : QString());
}

} // namespace

std::optional<QString> PenceHeldOtherwise(const QString& figure, double value) {
    QString text = figure.trimmed();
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
    while (whole.size() > 1 && whole.front() == u'0')
        whole.remove(0, 1);
    if (whole.isEmpty()) whole = QStringLiteral("0");
    QString significant = (whole == u'0' ? QString() : whole) + fraction;
    while (significant.startsWith(u'0'))
        significant.remove(0, 1);
    while (significant.endsWith(u'0'))
        significant.chop(1);
    if (significant.size() <= std::numeric_limits<double>::digits10 || !std::isfinite(value))
        return std::nullopt;
    const int places = int(std::min<qsizetype>(fraction.size(), 2));
    const QString held = QString::number(std::fabs(value), 'f', places);
    if (held == RoundedDigits(whole, fraction, places)) return std::nullopt;
    return (negative ? QStringLiteral("-") : QString()) + held;
}

} // namespace itemamount
