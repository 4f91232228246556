// Numbers typed by the user, and the digit grouping and currency signs shared with the readers of files.
#include "platform/vb/Vb.h"

#include <algorithm>

namespace vb {
namespace {

bool IsAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool IsBlank(QChar c) {
    return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F);
}

bool AllDigits(QStringView s) {
    return std::all_of(s.begin(), s.end(), IsAsciiDigit);
}

// The mantissa read with `decimal` as its decimal mark and `group` (null: none) as its grouping, into the
// plain form "digits.digits"; nothing when it is not one number so.
std::optional<QString> Plain(QStringView mantissa, QChar decimal, QChar group) {
    const qsizetype point = mantissa.indexOf(decimal);
    const QStringView whole = point < 0 ? mantissa : mantissa.left(point);
    const QStringView fraction = point < 0 ? QStringView() : mantissa.mid(point + 1);
    QString plain = whole.toString();
    if (!group.isNull() && whole.contains(group)) {
        if (!GroupedInThousands(whole, group)) return std::nullopt;
        plain.remove(group);
    }
    if (!AllDigits(plain) || !AllDigits(fraction) || plain.size() + fraction.size() == 0) return std::nullopt;
    return point < 0 ? plain : plain + u'.' + fraction.toString();
}

// The mantissa in another locale's format: with both marks, the last is the decimal one and the other
// groups; with one, it groups where the text has the shape of grouped digits, else it is the decimal one.
// But a single "." is a decimal point here: it groups only where it is the user's own grouping mark, which
// the user's format has read already ("2.350" is 2.35 where a blank groups digits). Two or more
// ("1.234.567") can be no decimal point, and group whatever the locale.
std::optional<QString> PlainOfAnyLocale(QStringView mantissa) {
    const qsizetype point = mantissa.lastIndexOf(u'.'), comma = mantissa.lastIndexOf(u',');
    if (point >= 0 && comma >= 0)
        return point > comma ? Plain(mantissa, u'.', u',') : Plain(mantissa, u',', u'.');
    const QChar mark = point >= 0 ? QChar(u'.') : QChar(u',');
    const bool decimalPoint = mark == u'.' && mantissa.count(mark) == 1;
    if (!decimalPoint && GroupedInThousands(mantissa, mark)) return mantissa.toString().remove(mark);
    return Plain(mantissa, mark, QChar());
}

} // namespace

bool GroupedInThousands(QStringView whole, QChar group) {
    // "0,125" is no grouping anyone writes: a lone 0 before the mark makes it a decimal one.
    const qsizetype first = whole.indexOf(group);
    if (first < 1 || first > 3 || (first == 1 && whole[0] == u'0')) return false;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        const bool mark = i >= first && (i - first) % 4 == 0;
        if (mark ? whole[i] != group : !IsAsciiDigit(whole[i])) return false;
    }
    return (whole.size() - first) % 4 == 0;
}

bool IsCurrencySign(QChar c) {
    return c.category() == QChar::Symbol_Currency;
}

std::optional<double> ReadTypedNumber(const QString& typed) {
    QStringView s = QStringView(typed).trimmed();
    QString sign;
    const auto takeSign = [&] {
        if (sign.isEmpty() && !s.isEmpty() && (s[0] == u'-' || s[0] == u'+')) {
            sign = s[0];
            s = s.mid(1).trimmed();
        }
    };
    takeSign();
    if (!s.isEmpty() && IsCurrencySign(s[0])) {
        s = s.mid(1).trimmed();
        takeSign();
    }
    // The exponent: "e" or "E", an optional sign and digits, at the end.
    qsizetype e = 0;
    while (e < s.size() && s[e] != u'e' && s[e] != u'E')
        ++e;
    const QStringView exponent = s.mid(e);
    for (qsizetype i = 1; i < exponent.size(); ++i)
        if (!IsAsciiDigit(exponent[i]) && !(i == 1 && (exponent[i] == u'+' || exponent[i] == u'-')))
            return std::nullopt;
    if (exponent.size() == 1 || (exponent.size() == 2 && !IsAsciiDigit(exponent[1]))) return std::nullopt;

    // A grouping blank of the user's format may be typed as any blank.
    const QChar decimal = DecimalSeparator(), group = ThousandsSeparator();
    QString mantissa = s.left(e).toString();
    if (IsBlank(group))
        for (QChar& c : mantissa)
            if (IsBlank(c)) c = group;
    std::optional<QString> plain = Plain(mantissa, decimal, group);
    if (!plain) plain = PlainOfAnyLocale(mantissa);
    if (!plain) return std::nullopt;
    double value = 0;
    if (!ParseStoredNumber(sign + *plain + exponent.toString(), &value)) return std::nullopt;
    return value;
}

QString TypedNumberAsStored(const QString& typed) {
    const std::optional<double> number = ReadTypedNumber(typed);
    double stored = 0;
    if (!number || (ParseStoredNumber(typed, &stored) && stored == *number)) return typed;
    return PlainDecimal(*number).replace(u'.', DecimalSeparator());
}

} // namespace vb
