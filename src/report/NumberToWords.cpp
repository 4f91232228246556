/*
 * Spells an amount by splitting it into a whole part, put into words, and a fraction, printed in
 * figures. WholeWords cuts the whole into millions, thousands and the last three digits; the upper
 * groups go back through NumberToWords by way of Nested, which ends there because each group is
 * below 1000.
 */
#include "report/NumberToWords.h"

#include "platform/vb/Vb.h"

#include <array>
#include <cmath>

namespace {

// The empty first entry makes a zero digit add no word, but the blank joined before it stays: 40
// gives "Forty ".
const std::array<const char*, 10> kOnes = {"",     "One", "Two",   "Three", "Four",
                                           "Five", "Six", "Seven", "Eight", "Nine"};
const std::array<const char*, 10> kTeens = {"Ten",     "Eleven",  "Twelve",    "Thirteen", "Fourteen",
                                            "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
const std::array<const char*, 10> kTens = {"",      "Ten",   "Twenty",  "Thirty", "Forty",
                                           "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

QString Word(const std::array<const char*, 10>& table, qint64 index) {
    return QString::fromLatin1(table[size_t(index)]);
}

// The last three digits of a number: no "and" joins the hundreds to the rest.
QString ThreeDigits(qint64 whole) {
    const qint64 d = whole % 10;
    const qint64 t = (whole % 100) / 10;
    // Meaningful only when t is 1: 214 % 20 - 10 is 4, "Fourteen". For 205 it is -5, which must
    // not reach the table.
    const qint64 e = (whole % 20) - 10;
    const qint64 h = (whole % 1000) / 100;
    QString w = Word(kOnes, d);
    if (t == 1) w = Word(kTeens, e);
    if (t > 1) w = Word(kTens, t) + u' ' + w;
    if (h != 0) w = Word(kOnes, h) + QStringLiteral(" Hundred ") + w;
    return w;
}

// The empty major unit still gains a blank, so 45 comes back as " Forty Five".
QString Nested(qint64 part) {
    return NumberToWords(double(part), 3, QString(), QString());
}

QString WholeWords(qint64 whole) {
    if (whole < 10) return Word(kOnes, whole % 10);
    if (whole < 100) {
        if ((whole % 100) / 10 == 1) return Word(kTeens, (whole % 20) - 10);
        return Word(kTens, (whole % 100) / 10) + u' ' + Word(kOnes, whole % 10);
    }
    if (whole < 1000) return ThreeDigits(whole);
    const qint64 k = (whole % 1000000) / 1000;
    if (whole < 1000000) return Nested(k) + QStringLiteral(" Thousand ") + ThreeDigits(whole);
    const qint64 m = (whole % 1000000000) / 1000000;
    if (whole < 1000000000) {
        QString head = Nested(m) + QStringLiteral(" Million ");
        // Without this test 2000005 would read "Million Thousand Five", as Nested(0) is empty.
        if (k != 0) head += Nested(k) + QStringLiteral(" Thousand ");
        return head + ThreeDigits(whole);
    }
    return QString();
}

} // namespace

double RoundAmount(double value, int n) {
    const double factor = std::pow(100.0, n);
    return std::floor(value * factor + 0.5) / factor;
}

QString NumberToWords(double amount, qint16 decimals, QString majorUnit, QString minorUnit) {
    // The negated test also turns away NaN.
    if (!(amount > 0)) return QString();
    if (amount > 1000000000.0) return QStringLiteral("Very large value");
    if (amount == 1000000000.0) return QStringLiteral("One Billion");
    // Rounded before the split so that a fraction can carry into the words: 45.9999999 with 3
    // decimals becomes 46.
    amount = RoundAmount(amount, decimals);
    const double wholePart = std::floor(amount);
    const qint64 whole = qint64(wholePart);
    // An amount that rounds to 0 then gives an empty text, not a lone unit.
    if (whole == 0) majorUnit.clear();
    const double fraction = RoundAmount(amount - wholePart, decimals) * 1000;
    const QString w = WholeWords(whole);

    if (whole != 0 && fraction != 0) {
        // minorUnit follows "and" directly, so it must bring its own leading blank.
        majorUnit += u' ';
        minorUnit = QStringLiteral(" and") + minorUnit;
    } else if (whole != 0) {
        majorUnit += u' ';
        minorUnit.clear();
    } else if (fraction != 0) {
        majorUnit.clear();
    }
    if (fraction == 0) return majorUnit + w;
    const QString zeros(qMax<int>(decimals, 0), u'0');
    return majorUnit + w + minorUnit + u' ' + vb::FormatNumber(fraction, u'#' + zeros) +
           QStringLiteral("/1") + zeros;
}
