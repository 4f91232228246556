// Number reading, conversion and rounding.
#include "platform/vb/Vb.h"

#include <QLocale>
#include <QVarLengthArray>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace vb {
namespace {

QChar g_decimal;
QChar g_group;

// The system's separators are read once: every number a run formats or reads asks for them.
QChar SystemDecimal() {
    static const QChar decimal = [] {
        const QString d = QLocale::system().decimalPoint();
        return d.isEmpty() ? QChar('.') : d.front();
    }();
    return decimal;
}

QChar SystemGroup() {
    static const QChar group = [] {
        const QString g = QLocale::system().groupSeparator();
        return g.isEmpty() ? QChar(',') : g.front();
    }();
    return group;
}

// The length of the number at the start of `s` (sign, digits with an optional point, or a point and digits,
// then an exponent with e or d); 0 when none starts there. The digits are ASCII ones. `at(i)` is the code of
// the i-th of the n characters.
template <class At> int LeadingNumberLength(int n, At&& at) {
    const auto digits = [&](int i) {
        while (i < n && at(i) >= u'0' && at(i) <= u'9')
            ++i;
        return i;
    };
    int i = 0;
    if (i < n && (at(i) == u'+' || at(i) == u'-')) ++i;
    const int wholeEnd = digits(i);
    if (wholeEnd > i) {
        i = wholeEnd;
        if (i < n && at(i) == u'.') i = digits(i + 1);
    } else {
        if (i >= n || at(i) != u'.') return 0;
        const int fractionEnd = digits(i + 1);
        if (fractionEnd == i + 1) return 0;
        i = fractionEnd;
    }
    if (i < n && (at(i) == u'e' || at(i) == u'E' || at(i) == u'd' || at(i) == u'D')) {
        int e = i + 1;
        if (e < n && (at(e) == u'+' || at(e) == u'-')) ++e;
        const int exponentEnd = digits(e);
        if (exponentEnd > e) i = exponentEnd;
    }
    return i;
}

int LeadingNumberLength(const QString& s) {
    return LeadingNumberLength(int(s.size()), [&](int i) { return s[i].unicode(); });
}

// A number text read as QString::toDouble reads it: the nearest double. A plain decimal text of a number in
// the normal range goes through the standard library's exact reading, which gives the same double much more
// quickly; anything else (a sign "+", blanks, zero, overflow, underflow, a long text) is left to Qt.
double ReadDouble(const char* text, qsizetype size, bool* ok) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text, text + size, v);
    if (ec == std::errc() && end == text + size && std::isfinite(v) &&
        std::fabs(v) >= std::numeric_limits<double>::min()) {
        *ok = true;
        return v;
    }
    return QString::fromLatin1(text, size).toDouble(ok);
}

double ReadDouble(const QString& text, bool* ok) {
    char ascii[64];
    const qsizetype n = text.size();
    bool plain = n > 0 && n < qsizetype(sizeof ascii);
    for (qsizetype i = 0; plain && i < n; ++i) {
        plain = text[i].unicode() < 128;
        ascii[i] = char(text[i].unicode());
    }
    return plain ? ReadDouble(ascii, n, ok) : text.toDouble(ok);
}

// A hexadecimal or octal literal reads as a 16-bit, else 32-bit, signed number when it fits in that width.
double SignedLiteral(quint64 v) {
    if (v <= 0xFFFF) return static_cast<qint16>(v);
    if (v <= 0xFFFFFFFFull) return static_cast<qint32>(v);
    return static_cast<double>(v);
}

// Reads "&H…" / "&O…" at the start of `s`; false when `s` holds no such prefix.
bool ReadRadixLiteral(const QString& s, double* value, int* used) {
    if (s.size() < 2 || s[0] != QLatin1Char('&')) return false;
    const QChar kind = s[1].toUpper();
    const int base = kind == QLatin1Char('H') ? 16 : kind == QLatin1Char('O') ? 8 : 0;
    if (base == 0) return false;
    quint64 v = 0;
    int i = 2;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        int digit = -1;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digit = c.unicode() - '0';
        } else if (base == 16) {
            const char u = c.toUpper().toLatin1();
            if (u >= 'A' && u <= 'F') digit = u - 'A' + 10;
        }
        if (digit < 0 || digit >= base || v > (quint64(1) << 59)) break;
        v = v * base + digit;
    }
    *value = SignedLiteral(v);
    *used = i;
    return true;
}

} // namespace

void SetNumberSeparators(QChar decimal, QChar group) {
    g_decimal = decimal;
    if (group.isNull()) group = decimal == QLatin1Char(',') ? QChar('.') : QChar(',');
    g_group = group;
}

void ResetNumberSeparators() {
    g_decimal = QChar();
    g_group = QChar();
}

QChar DecimalSeparator() {
    return g_decimal.isNull() ? SystemDecimal() : g_decimal;
}

QChar ThousandsSeparator() {
    if (!g_group.isNull()) return g_group;
    const QChar g = SystemGroup();
    if (g == DecimalSeparator()) return DecimalSeparator() == QLatin1Char(',') ? QChar('.') : QChar(',');
    return g;
}

NumberSeparatorsScope::NumberSeparatorsScope(QChar decimal, QChar group)
    : decimal_(g_decimal), group_(g_group) {
    SetNumberSeparators(decimal, group);
}

NumberSeparatorsScope::~NumberSeparatorsScope() {
    g_decimal = decimal_;
    g_group = group_;
}

const QString& LocaleDecimalSeparators() {
    static const QString separators = [] {
        QString out;
        for (const QLocale& l :
             QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
            const QString d = l.decimalPoint();
            if (d.size() == 1 && !out.contains(d)) out += d;
        }
        for (QChar c : {QChar('.'), QChar(',')})
            if (!out.contains(c)) out += c;
        return out;
    }();
    return separators;
}

QString ToDecimalPoint(QString text) {
    for (QChar c : LocaleDecimalSeparators())
        if (c != QLatin1Char('.')) text.replace(c, QLatin1Char('.'));
    return text;
}

bool ParseStoredNumber(const QString& text, double* value) {
    // Every stored quantity and rate a report prints is read here: no copy of the text is made, and its
    // characters are gathered without the heap unless the text is a long one.
    const QStringView s = QStringView(text).trimmed();
    QVarLengthArray<char, 64> plain;
    int i = 0, digits = 0;
    const auto isDigit = [&](int k) {
        return k < s.size() && s[k] >= QLatin1Char('0') && s[k] <= QLatin1Char('9');
    };
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        plain += char(s[i++].unicode());
    for (; isDigit(i); ++i, ++digits)
        plain += char(s[i].unicode());
    if (i < s.size() && LocaleDecimalSeparators().contains(s[i])) {
        plain += '.';
        for (++i; isDigit(i); ++i, ++digits)
            plain += char(s[i].unicode());
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == QLatin1Char('E') || s[i] == QLatin1Char('e'))) {
        plain += 'e';
        ++i;
        if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
            plain += char(s[i++].unicode());
        if (!isDigit(i)) return false;
        for (; isDigit(i); ++i)
            plain += char(s[i].unicode());
    }
    if (i != s.size()) return false;
    bool ok = false;
    const double v = ReadDouble(plain.constData(), plain.size(), &ok);
    if (!ok || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

std::optional<double> ReadStoredNumber(const QString& text) {
    double value = 0;
    if (ParseStoredNumber(text, &value)) return value;
    int err = 0;
    value = CDblFormatted(text, &err);
    if (err != 0) return std::nullopt;
    return value;
}

double StoredVal(const QString& text) {
    double value = 0;
    return ParseStoredNumber(text, &value) ? value : Val(ToDecimalPoint(text));
}

namespace {

// A sign, digits and at most one point, with a digit among them: a text that is one number as it stands.
bool IsPlainDecimal(const QString& text) {
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) ++i;
    bool digit = false, point = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            digit = true;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

} // namespace

double Val(const QString& text) {
    bool ok = false;
    // Most texts read are such a number, which the steps below would hand on whole.
    if (IsPlainDecimal(text)) return ReadDouble(text, &ok);
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n')) s.append(c);
    double radix = 0;
    int used = 0;
    if (ReadRadixLiteral(s, &radix, &used)) return radix;
    // The longest leading part that forms a number.
    const int length = LeadingNumberLength(s);
    if (length == 0) return 0;
    QString n = s.left(length);
    n.replace(QLatin1Char('d'), QLatin1Char('e')).replace(QLatin1Char('D'), QLatin1Char('e'));
    return ReadDouble(n, &ok);
}

namespace {

// "inf", "infinity" or "nan" (any case, after blanks and a sign) as a word of its own at the text's start;
// or the older runtimes' "1.#INF", "1.#IND", "1.#QNAN" (digits, a point and "#" before a letter).
bool SpellsNonFinite(const QString& text) {
    QStringView s = QStringView(text).trimmed();
    if (!s.isEmpty() && (s.front() == u'+' || s.front() == u'-')) s = s.mid(1);
    qsizetype digits = 0;
    while (digits < s.size() && s[digits].isDigit())
        ++digits;
    if (digits > 0 && s.size() > digits + 2 && s[digits] == u'.' && s[digits + 1] == u'#' &&
        s[digits + 2].isLetter())
        return true;
    for (const QLatin1StringView word :
         {QLatin1StringView("infinity"), QLatin1StringView("inf"), QLatin1StringView("nan")}) {
        if (!s.startsWith(word, Qt::CaseInsensitive)) continue;
        return s.size() == word.size() || !s[word.size()].isLetter();
    }
    return false;
}

} // namespace

QString PlainDecimal(double value) {
    if (value == 0 || !std::isfinite(value)) return QStringLiteral("0");
    // The shortest text of 15 significant digits, its exponent form (below 0.0001, from 1e15) written out in
    // full: one conversion, as every stored number passes through here.
    char digits[32];
    const auto written =
        std::to_chars(digits, digits + sizeof digits, std::fabs(value), std::chars_format::general, 15);
    const std::string_view shortest(digits, size_t(written.ptr - digits));
    std::string text = value < 0 ? "-" : "";
    const size_t e = shortest.find('e');
    if (e == std::string_view::npos) {
        text += shortest;
    } else {
        std::string mantissa;
        for (char c : shortest.substr(0, e))
            if (c != '.') mantissa += c;
        const std::string_view power = shortest.substr(e + 1);
        int exponent = 0;
        std::from_chars(power.data() + 1, power.data() + power.size(), exponent);
        const int whole = 1 + (power[0] == '-' ? -exponent : exponent); // digits before the point
        if (whole <= 0)
            text += "0." + std::string(size_t(-whole), '0') + mantissa;
        else if (size_t(whole) >= mantissa.size())
            text += mantissa + std::string(size_t(whole) - mantissa.size(), '0');
        else
            text += mantissa.substr(0, size_t(whole)) + "." + mantissa.substr(size_t(whole));
    }
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

bool FitsPlainDecimal(double value) {
    return std::isfinite(value) && std::fabs(value) < 1e15;
}

bool FiniteVal(const QString& text, double* value) {
    *value = Val(text);
    if (std::isfinite(*value) && !SpellsNonFinite(text)) return true;
    *value = 0;
    return false;
}

namespace {

// CDblFormatted's steps below on a short plain ASCII text that is no radix literal, in bytes: amounts are
// read back from their texts for every item a run prints. False, with nothing done, for any other text.
bool CDblAscii(const QString& text, double* value, int* err) {
    char buffer[64];
    const qsizetype n = text.size();
    if (n >= qsizetype(sizeof buffer)) return false;
    for (QChar c : text)
        if (c.unicode() >= 128) return false;
    const auto blank = [&](qsizetype i) {
        const char16_t c = text[i].unicode();
        return c == u' ' || (c >= u'\t' && c <= u'\r'); // what trimmed() drops in ASCII
    };
    qsizetype from = 0, to = n;
    while (from < to && blank(from))
        ++from;
    while (to > from && blank(to - 1))
        --to;
    if (from < to && text[from] == QLatin1Char('&')) return false;
    const QChar dec = DecimalSeparator();
    const QChar group = ThousandsSeparator();
    qsizetype point = from;
    while (point < to && text[point] != dec)
        ++point;
    int length = 0;
    for (qsizetype i = from; i < point; ++i)
        if (text[i] != group) buffer[length++] = char(text[i].unicode());
    if (point < to) {
        buffer[length++] = '.';
        for (qsizetype i = point + 1; i < to; ++i)
            buffer[length++] = char(text[i].unicode());
    }
    *value = 0;
    if (length == 0 || LeadingNumberLength(length, [&](int i) { return char16_t(buffer[i]); }) != length) {
        *err = kErrTypeMismatch;
        return true;
    }
    for (int i = 0; i < length; ++i)
        if (buffer[i] == 'd' || buffer[i] == 'D') buffer[i] = 'e';
    bool ok = false;
    const double v = ReadDouble(buffer, length, &ok);
    if (!ok || !std::isfinite(v)) {
        *err = kErrOverflow;
        return true;
    }
    *value = v;
    *err = 0;
    return true;
}

} // namespace

double CDblFormatted(const QString& text, int* err) {
    if (err) *err = 0;
    double ascii = 0;
    int asciiErr = 0;
    if (CDblAscii(text, &ascii, &asciiErr)) {
        if (err) *err = asciiErr;
        return ascii;
    }
    QString s = text.trimmed();
    double radix = 0;
    int used = 0;
    if (ReadRadixLiteral(s, &radix, &used) && used == s.size() && used > 2) return radix;
    const QChar dec = DecimalSeparator();
    const int point = s.indexOf(dec);
    // Thousands separators are allowed anywhere in the whole part.
    QString whole = point < 0 ? s : s.left(point);
    whole.remove(ThousandsSeparator());
    s = point < 0 ? whole : whole + QLatin1Char('.') + s.mid(point + 1);
    if (s.isEmpty() || LeadingNumberLength(s) != s.size()) {
        if (err) *err = kErrTypeMismatch;
        return 0;
    }
    s.replace(QLatin1Char('d'), QLatin1Char('e')).replace(QLatin1Char('D'), QLatin1Char('e'));
    bool ok = false;
    const double v = ReadDouble(s, &ok);
    if (!ok || !std::isfinite(v)) {
        if (err) *err = kErrOverflow;
        return 0;
    }
    return v;
}

qint32 CLng(double value, int* err) {
    if (err) *err = 0;
    const double r = std::nearbyint(value);
    if (!(r >= std::numeric_limits<qint32>::min() && r <= std::numeric_limits<qint32>::max())) {
        if (err) *err = kErrOverflow;
        return 0;
    }
    return static_cast<qint32>(r);
}

qint16 CInt(double value, int* err) {
    if (err) *err = 0;
    const double r = std::nearbyint(value);
    if (!(r >= std::numeric_limits<qint16>::min() && r <= std::numeric_limits<qint16>::max())) {
        if (err) *err = kErrOverflow;
        return 0;
    }
    return static_cast<qint16>(r);
}

qint32 CLng(const QString& text, int* err) {
    int e = 0;
    const double v = CDblFormatted(text, &e);
    if (e) {
        if (err) *err = e;
        return 0;
    }
    return CLng(v, err);
}

qint16 CInt(const QString& text, int* err) {
    int e = 0;
    const double v = CDblFormatted(text, &e);
    if (e) {
        if (err) *err = e;
        return 0;
    }
    return CInt(v, err);
}

bool IsNumeric(const QString& text) {
    int err = 0;
    CDblFormatted(text, &err);
    return err == 0;
}

bool IsNumeric(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return false;
    switch (value.typeId()) {
    case QMetaType::QString:
        return IsNumeric(value.toString());
    case QMetaType::QByteArray:
        return IsNumeric(QString::fromUtf8(value.toByteArray()));
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return false;
    default: {
        bool ok = false;
        value.toDouble(&ok);
        return ok;
    }
    }
}

QString Str(double value) {
    QString s = QString::number(value, 'g', 15).replace(QLatin1Char('e'), QLatin1Char('E'));
    return value < 0 ? s : QLatin1Char(' ') + s;
}

QString CStr(double value) {
    QString s = QString::number(value, 'g', 15).replace(QLatin1Char('e'), QLatin1Char('E'));
    return s.replace(QLatin1Char('.'), DecimalSeparator());
}

double Round(double value, int digits) {
    if (digits <= 0) return std::nearbyint(value);
    const double p = std::pow(10.0, digits);
    const double scaled = value * p;
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 4503599627370496.0) return value; // no fraction left
    return std::nearbyint(scaled) / p;
}

} // namespace vb
