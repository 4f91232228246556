// Format with picture strings and named formats.
#include "platform/jet/NameMemo.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbDigits.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vb {
namespace {

// A picture split into the parts a number fills.
struct NumberPicture {
    QString prefix;        // literals before the first digit place
    QString suffix;        // literals after the last digit place
    int intZeros = 0;      // "0" places before the point: digits always shown
    bool grouping = false; // a "," among the whole part's places
    bool hasPoint = false; // the point is shown even when no decimals follow
    int decimals = 0;      // digit places after the point
    int minDecimals = 0;   // places up to the last "0" after the point
    bool percent = false;
    bool hasDigits = false;
    bool empty = false; // the section's text is empty
};

// Splits at ";" outside quotes and escapes.
QStringList Sections(const QString& picture) {
    QStringList out;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < picture.size(); ++i) {
        const QChar c = picture[i];
        if (c == QLatin1Char('"')) quoted = !quoted;
        if (!quoted && c == QLatin1Char('\\') && i + 1 < picture.size()) {
            cur += c;
            cur += picture[++i];
            continue;
        }
        if (!quoted && c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

NumberPicture ParseNumberPicture(const QString& pic) {
    NumberPicture p;
    bool afterPoint = false;
    bool seenDigit = false;
    QString pending; // literals seen since the last digit place
    for (int i = 0; i < pic.size(); ++i) {
        const QChar c = pic[i];
        if (c == QLatin1Char('"')) {
            const int end = pic.indexOf(QLatin1Char('"'), i + 1);
            pending += pic.mid(i + 1, (end < 0 ? pic.size() : end) - i - 1);
            i = end < 0 ? pic.size() : end;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            if (i + 1 < pic.size()) pending += pic[++i];
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!seenDigit && !afterPoint) p.prefix = pending;
            pending.clear();
            seenDigit = true;
            p.hasDigits = true;
            if (afterPoint) {
                ++p.decimals;
                if (c == QLatin1Char('0')) p.minDecimals = p.decimals;
            } else if (c == QLatin1Char('0')) {
                ++p.intZeros;
            }
            continue;
        }
        if (c == QLatin1Char('.') && !afterPoint) {
            if (!seenDigit) p.prefix = pending;
            pending.clear();
            afterPoint = true;
            p.hasPoint = true;
            p.hasDigits = true;
            seenDigit = true;
            continue;
        }
        if (c == QLatin1Char(',') && !afterPoint) {
            if (seenDigit) p.grouping = true;
            continue;
        }
        if (c == QLatin1Char('%')) p.percent = true;
        pending += c;
    }
    if (seenDigit)
        p.suffix = pending;
    else
        p.prefix = pending;
    return p;
}

// The 15 significant digits of |value| (all of its shortest text's from 10^13 on) and the place of the point
// after the first of them. Digits are kept
// as bytes: a run formats every amount it prints.
void SignificantDigits(double magnitude, std::string* mantissa, int* pointPos) {
    // A whole number below 10^15 is its own digits (whole amounts, page numbers, counts).
    if (magnitude < 1e15 && magnitude == std::floor(magnitude)) {
        char whole[20];
        const auto end =
            std::to_chars(whole, whole + sizeof whole, static_cast<unsigned long long>(magnitude)).ptr;
        mantissa->assign(whole, end);
        *pointPos = static_cast<int>(mantissa->size());
        mantissa->resize(15, '0');
        return;
    }
    // A number whose shortest exact text has no more than 15 digits has that text for its 15 digits (the
    // difference is below half a unit of the 15th digit), and the shortest text is much quicker to find.
    // Below the smallest normal number a double holds fewer digits and that bound does not hold.
    std::string digits;
    int exponent = 0;
    if ((magnitude == 0 || magnitude >= std::numeric_limits<double>::min()) &&
        ShortestDigits(magnitude, &digits, &exponent)) {
        const int point = exponent + int(digits.size());
        if (digits.size() <= 15) {
            digits.resize(15, '0');
            *mantissa = std::move(digits);
            *pointPos = point;
            return;
        }
        // From 10^13 on, 15 digits no longer reach the hundredths: a large total (added in whole pence) keeps
        // every penny of its shortest text, which is the figure it was made from.
        if (magnitude >= 1e13 && magnitude < 1e17) {
            *mantissa = std::move(digits);
            *pointPos = point;
            return;
        }
    }
    const QString e = QString::number(magnitude, 'e', 14); // d.dddddddddddddde±XX
    const int at = static_cast<int>(e.indexOf(QLatin1Char('e')));
    *mantissa = (e.left(1) + e.mid(2, at - 2)).toStdString();
    *pointPos = e.mid(at + 1).toInt() + 1;
}

// `digits` with the point after its first `intLen`, rounded to `decimals` places: the whole part without
// leading zeros (empty for none) and the fraction's `decimals` digits.
void RoundedParts(std::string digits, int intLen, int decimals, std::string* whole, std::string* fraction) {
    if (RoundDigits(digits, intLen + decimals)) ++intLen;
    const size_t firstDigit = std::min(digits.find_first_not_of('0'), size_t(intLen));
    whole->assign(digits, firstDigit, size_t(intLen) - firstDigit);
    fraction->assign(digits, size_t(intLen));
}

// The digits of |value| rounded half away from zero to `decimals` places, read from its 15 significant
// digits so that 1.005 rounds like the decimal text it was typed as.
void DecimalDigits(double value, int decimals, std::string* whole, std::string* fraction) {
    std::string mantissa;
    int pointPos = 0;
    SignificantDigits(std::fabs(value), &mantissa, &pointPos);
    std::string digits;
    int intLen;
    if (pointPos <= 0) {
        digits.assign(size_t(-pointPos), '0');
        digits += mantissa;
        intLen = 0;
    } else {
        digits = std::move(mantissa);
        if (int(digits.size()) < pointPos) digits.append(size_t(pointPos) - digits.size(), '0');
        intLen = pointPos;
    }
    RoundedParts(std::move(digits), intLen, decimals, whole, fraction);
}

// Digits rounded for one section's picture, placed in it without a sign.
QString ApplyDigits(const NumberPicture& p, std::string whole, std::string fraction, bool* allZero) {
    *allZero = whole.empty() &&
               std::all_of(fraction.cbegin(), fraction.cend(), [](char c) { return c < '1' || c > '9'; });
    if (!p.hasDigits) return p.prefix;
    while (int(fraction.size()) > p.minDecimals && fraction.back() == '0')
        fraction.pop_back();
    if (int(whole.size()) < p.intZeros) whole.insert(0, size_t(p.intZeros) - whole.size(), '0');
    // Each figure's text is written into its exact length: a run places thousands of them.
    const size_t separators = p.grouping && !whole.empty() ? (whole.size() - 1) / 3 : 0;
    const size_t length = size_t(p.prefix.size()) + whole.size() + separators +
                          (p.hasPoint ? 1 + fraction.size() : 0) + size_t(p.suffix.size());
    QString out(qsizetype(length), Qt::Uninitialized);
    QChar* at = std::copy(p.prefix.cbegin(), p.prefix.cend(), out.data());
    const QChar sep = separators > 0 ? ThousandsSeparator() : QChar();
    for (size_t i = 0; i < whole.size(); ++i) {
        if (separators > 0 && i > 0 && (whole.size() - i) % 3 == 0) *at++ = sep;
        *at++ = QLatin1Char(whole[i]);
    }
    if (p.hasPoint) {
        *at++ = DecimalSeparator();
        for (const char c : fraction)
            *at++ = QLatin1Char(c);
    }
    std::copy(p.suffix.cbegin(), p.suffix.cend(), at);
    return out;
}

// `value` in one section's picture, without a sign.
QString Apply(const NumberPicture& p, double value, bool* allZero) {
    if (p.percent) value *= 100;
    std::string whole, fraction;
    DecimalDigits(value, p.decimals, &whole, &fraction);
    return ApplyDigits(p, std::move(whole), std::move(fraction), allZero);
}

QString Named(double value, const QString& name, bool* handled) {
    // Every name begins with a letter; a picture of places and literals does not need lowering.
    *handled = !name.isEmpty() && name.front().isLetter();
    if (!*handled) return {};
    // Compared blind to case without lowering a copy, unless the name is not plain ASCII (where lowering and
    // a case-blind comparison could differ).
    const bool ascii = std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 128; });
    const QString lowered = ascii ? QString() : name.toLower();
    const auto is = [&](QLatin1StringView known) {
        return ascii ? name.compare(known, Qt::CaseInsensitive) == 0 : lowered == known;
    };
    if (is(QLatin1String("general number"))) return CStr(value);
    if (is(QLatin1String("fixed"))) return FormatNumber(value, QStringLiteral("0.00"));
    if (is(QLatin1String("standard"))) return FormatNumber(value, QStringLiteral("#,##0.00"));
    if (is(QLatin1String("percent"))) return FormatNumber(value, QStringLiteral("0.00%"));
    if (is(QLatin1String("currency"))) {
        const QString symbol = QLocale::system().currencySymbol(QLocale::CurrencySymbol);
        const QString text = FormatNumber(std::fabs(value), QStringLiteral("#,##0.00"));
        return (value < 0 && text != FormatNumber(0, QStringLiteral("#,##0.00")) ? QStringLiteral("-")
                                                                                 : QString()) +
               symbol + text;
    }
    if (is(QLatin1String("scientific"))) {
        return QString::number(value, 'E', 2).replace(QLatin1Char('.'), DecimalSeparator());
    }
    if (is(QLatin1String("yes/no"))) return value != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    if (is(QLatin1String("true/false"))) return value != 0 ? QStringLiteral("True") : QStringLiteral("False");
    if (is(QLatin1String("on/off"))) return value != 0 ? QStringLiteral("On") : QStringLiteral("Off");
    *handled = false;
    return {};
}

// The sections of a picture, each parsed, worked out once for each picture (a run formats thousands of
// numbers in a handful of pictures).
const std::vector<NumberPicture>& PictureSections(const QString& picture) {
    // A standard table: this Qt's hash ends the program when it cannot grow, a standard one throws the
    // shortage for the command to say.
    thread_local std::unordered_map<QString, std::vector<NumberPicture>> parsed;
    // The same few picture texts come again and again: those asked for last are known without a hash. What
    // they point at goes when the table is emptied, so they are forgotten whenever it changes.
    thread_local jet::NameMemo<const std::vector<NumberPicture>*> asked;
    if (const auto* known = asked.Find(picture)) return **known;
    constexpr size_t kMostKept = 256;
    auto found = parsed.find(picture);
    if (found == parsed.end()) {
        asked.Clear();
        if (parsed.size() >= kMostKept) parsed.clear();
        std::vector<NumberPicture> sections;
        for (const QString& section : Sections(picture)) {
            sections.push_back(ParseNumberPicture(section));
            sections.back().empty = section.isEmpty();
        }
        found = parsed.emplace(picture, std::move(sections)).first;
    }
    asked.Keep(picture, &found->second);
    return found->second;
}

bool IsDatePicture(const QString& picture) {
    static const QStringList named = {QStringLiteral("general date"), QStringLiteral("long date"),
                                      QStringLiteral("medium date"),  QStringLiteral("short date"),
                                      QStringLiteral("long time"),    QStringLiteral("medium time"),
                                      QStringLiteral("short time")};
    return named.contains(picture.toLower());
}

} // namespace

namespace {

// The figure `magnitude` × 10^-`scale` in one section's picture, without a sign, from its exact digits.
QString PlaceUnits(const NumberPicture& p, quint64 magnitude, int scale, bool* allZero) {
    const int shift = p.percent ? scale - 2 : scale; // a percentage is a hundred times the figure
    char text[24];
    std::string digits(text, std::to_chars(text, text + sizeof text, magnitude).ptr);
    if (shift < 0) digits.append(size_t(-shift), '0');
    const int fractionDigits = std::max(shift, 0);
    if (int(digits.size()) < fractionDigits) digits.insert(0, size_t(fractionDigits) - digits.size(), '0');
    const int intLen = int(digits.size()) - fractionDigits;
    std::string whole, fraction;
    RoundedParts(std::move(digits), intLen, p.decimals, &whole, &fraction);
    return ApplyDigits(p, std::move(whole), std::move(fraction), allZero);
}

// `units` × 10^-`scale` in a parsed picture: the section for its sign, the sign where it shows.
QString FormatUnits(const std::vector<NumberPicture>& sections, qint64 units, int scale) {
    // The magnitude taken unsigned, so that the least 64-bit figure has one too.
    const quint64 magnitude = units < 0 ? 0 - quint64(units) : quint64(units);
    bool allZero = false;
    if (units < 0 && sections.size() >= 2 && !sections[1].empty)
        return PlaceUnits(sections[1], magnitude, scale, &allZero);
    if (units == 0 && sections.size() >= 3 && !sections[2].empty)
        return PlaceUnits(sections[2], magnitude, scale, &allZero);
    const QString shown = PlaceUnits(sections[0], magnitude, scale, &allZero);
    return units < 0 && !allZero ? QLatin1Char('-') + shown : shown;
}

// The pence of a figure that is the double nearest a whole number of pence below 10^13 (every amount a
// bill prints). Its 15 significant digits are those pence's own digits, so their text is the same whichever
// way it is worked out, and from the integer it is far quicker.
std::optional<qint64> ExactPence(double value) {
    if (!(std::fabs(value) < 1e13)) return std::nullopt;
    const double pence = std::nearbyint(value * 100);
    if (pence / 100 != value) return std::nullopt;
    return qint64(pence);
}

// A percentage multiplies the double, whose product may not be the pence's hundredfold.
bool NoPercent(const std::vector<NumberPicture>& sections) {
    return std::none_of(sections.cbegin(), sections.cend(), [](const NumberPicture& p) { return p.percent; });
}

} // namespace

QString FormatNumberGeneral(double value, const QString& picture) {
    if (picture.isEmpty()) return CStr(value);
    bool handled = false;
    const QString named = Named(value, picture, &handled);
    if (handled) return named;
    const std::vector<NumberPicture>& sections = PictureSections(picture);
    bool allZero = false;
    if (value < 0 && sections.size() >= 2 && !sections[1].empty) return Apply(sections[1], -value, &allZero);
    if (value == 0 && sections.size() >= 3 && !sections[2].empty) return Apply(sections[2], 0, &allZero);
    const QString text = Apply(sections[0], value, &allZero);
    // A negative number that rounds to nothing shows no sign.
    return value < 0 && !allZero ? QLatin1Char('-') + text : text;
}

QString FormatNumber(double value, const QString& picture) {
    if (!picture.isEmpty() && !picture.front().isLetter()) {
        const std::optional<qint64> pence = ExactPence(value);
        if (pence) {
            const std::vector<NumberPicture>& sections = PictureSections(picture);
            if (NoPercent(sections)) return FormatUnits(sections, *pence, 2);
        }
    }
    return FormatNumberGeneral(value, picture);
}

QString FormatScaled(qint64 units, int scale, const QString& picture) {
    // The named formats a fixed-point figure is shown in; any other name reads the nearest double.
    static const QString kFixed = QStringLiteral("0.00"), kStandard = QStringLiteral("#,##0.00");
    const QString* pictureText = &picture;
    if (!picture.isEmpty() && picture.front().isLetter()) {
        if (picture.compare(QLatin1String("fixed"), Qt::CaseInsensitive) == 0)
            pictureText = &kFixed;
        else if (picture.compare(QLatin1String("standard"), Qt::CaseInsensitive) == 0)
            pictureText = &kStandard;
    }
    if (pictureText->isEmpty() || pictureText->front().isLetter() || scale < 0)
        return FormatNumber(double(units) / std::pow(10.0, scale), picture);
    return FormatUnits(PictureSections(*pictureText), units, scale);
}

std::optional<double> RoundedAsFormatted(double value, int decimals) {
    if (!std::isfinite(value) || decimals < 0) return std::nullopt;
    // An amount rounded already (most are rounded once more before they are split or summed) is the double
    // nearest a figure of at most 14 digits: its text is that figure and reads back as the value itself.
    constexpr double kScales[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    if (decimals < int(std::size(kScales)) && std::fabs(value) < 1e8) {
        const double scale = kScales[decimals];
        if (std::nearbyint(value * scale) / scale == value) return value == 0 ? 0.0 : value;
    }
    std::string whole, fraction;
    DecimalDigits(value, decimals, &whole, &fraction);
    if (std::all_of(whole.cbegin(), whole.cend(), [](char c) { return c == '0'; }) &&
        std::all_of(fraction.cbegin(), fraction.cend(), [](char c) { return c == '0'; }))
        return 0.0; // shown without a sign
    std::string text = whole.empty() ? std::string("0") : std::move(whole);
    if (!fraction.empty()) text.append(1, '.').append(fraction);
    double magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(magnitude))
        return std::nullopt;
    return value < 0 ? -magnitude : magnitude;
}

QString FormatDate(const QDateTime& value, const QString& picture) {
    const QLocale loc = QLocale::system();
    const QString named = picture.toLower();
    if (picture.isEmpty() || named == QLatin1String("general date")) {
        if (value.time() == QTime(0, 0)) return loc.toString(value.date(), QLocale::ShortFormat);
        return loc.toString(value, QLocale::ShortFormat);
    }
    if (named == QLatin1String("long date")) return loc.toString(value.date(), QLocale::LongFormat);
    if (named == QLatin1String("short date") || named == QLatin1String("medium date"))
        return loc.toString(value.date(), QLocale::ShortFormat);
    if (named == QLatin1String("long time") || named == QLatin1String("medium time"))
        return loc.toString(value.time(), QLocale::LongFormat);
    if (named == QLatin1String("short time")) return value.time().toString(QStringLiteral("HH:mm"));

    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    bool afterHour = false; // "m" after an hour is minutes
    auto run = [&](int i, QChar c) {
        int n = 0;
        while (i + n < picture.size() && picture[i + n].toLower() == c)
            ++n;
        return n;
    };
    for (int i = 0; i < picture.size();) {
        const QChar c = picture[i].toLower();
        const int n = run(i, c);
        if (c == QLatin1Char('"')) {
            const int end = picture.indexOf(QLatin1Char('"'), i + 1);
            out += picture.mid(i + 1, (end < 0 ? picture.size() : end) - i - 1);
            i = end < 0 ? picture.size() : end + 1;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            if (i + 1 < picture.size()) out += picture[i + 1];
            i += 2;
            continue;
        }
        if (picture.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            const bool upper = picture[i].isUpper();
            QString ap = t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            out += upper ? ap.toUpper() : ap;
            i += 5;
            continue;
        }
        switch (c.toLatin1()) {
        case 'd':
            if (n == 1)
                out += QString::number(d.day());
            else if (n == 2)
                out += QStringLiteral("%1").arg(d.day(), 2, 10, QChar('0'));
            else if (n == 3)
                out += loc.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else
                out += loc.dayName(d.dayOfWeek(), QLocale::LongFormat);
            afterHour = false;
            break;
        case 'm':
            if (afterHour && n <= 2) {
                out += n == 1 ? QString::number(t.minute())
                              : QStringLiteral("%1").arg(t.minute(), 2, 10, QChar('0'));
            } else if (n == 1) {
                out += QString::number(d.month());
            } else if (n == 2) {
                out += QStringLiteral("%1").arg(d.month(), 2, 10, QChar('0'));
            } else if (n == 3) {
                out += loc.monthName(d.month(), QLocale::ShortFormat);
            } else {
                out += loc.monthName(d.month(), QLocale::LongFormat);
            }
            afterHour = false;
            break;
        case 'y':
            if (n >= 3)
                out += QStringLiteral("%1").arg(d.year(), 4, 10, QChar('0'));
            else if (n == 2)
                out += QStringLiteral("%1").arg(d.year() % 100, 2, 10, QChar('0'));
            else
                out += QString::number(d.dayOfYear());
            afterHour = false;
            break;
        case 'h':
            out += n == 1 ? QString::number(t.hour()) : QStringLiteral("%1").arg(t.hour(), 2, 10, QChar('0'));
            afterHour = true;
            break;
        case 'n':
            out += n == 1 ? QString::number(t.minute())
                          : QStringLiteral("%1").arg(t.minute(), 2, 10, QChar('0'));
            afterHour = false;
            break;
        case 's':
            out += n == 1 ? QString::number(t.second())
                          : QStringLiteral("%1").arg(t.second(), 2, 10, QChar('0'));
            afterHour = false;
            break;
        default:
            out += QString(n, picture[i]);
            break;
        }
        i += n;
    }
    return out;
}

QString Format(const QVariant& value, const QString& picture) {
    if (!value.isValid() || value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return FormatDate(value.toDateTime(), picture);
    case QMetaType::QDate:
        return FormatDate(QDateTime(value.toDate(), QTime(0, 0)), picture);
    case QMetaType::QTime:
        return FormatDate(QDateTime(QDate(1899, 12, 30), value.toTime()), picture);
    case QMetaType::Bool:
        if (picture.isEmpty()) return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return FormatNumber(value.toBool() ? -1 : 0, picture);
    case QMetaType::QString: {
        const QString s = value.toString();
        if (picture.isEmpty() || IsDatePicture(picture) || !IsNumeric(s)) return s;
        return FormatNumber(CDblFormatted(s), picture);
    }
    default: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok) return value.toString();
        return FormatNumber(v, picture);
    }
    }
}

namespace {

// A plain figure (a sign, digits, a decimal separator) of more significant digits than a double holds, as
// whole units of its last place and the places after the point; nothing for any other text, or one of more
// digits than 64 bits count.
std::optional<std::pair<qint64, int>> LongPlainFigure(const QString& text) {
    constexpr int kDoubleDigits = 15;
    if (text.size() <= kDoubleDigits) return std::nullopt;
    qint64 units = 0;
    int significant = 0, places = -1;
    qsizetype i = text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            if (places >= 0) ++places;
            if (significant == 0 && c == u'0') continue;
            ++significant;
            if (__builtin_mul_overflow(units, 10, &units) ||
                __builtin_add_overflow(units, qint64(c.unicode() - '0'), &units))
                return std::nullopt;
        } else if (places < 0 && LocaleDecimalSeparators().contains(c)) {
            places = 0;
        } else {
            return std::nullopt;
        }
    }
    if (significant <= kDoubleDigits) return std::nullopt;
    return std::pair{text.startsWith(u'-') ? -units : units, std::max(places, 0)};
}

} // namespace

// A figure of more digits than a double holds is shown from its own digits (FormatScaled).
QString FormatStored(const QVariant& value, const QString& picture) {
    double number = 0;
    if (value.typeId() == QMetaType::QString && !picture.isEmpty() && !IsDatePicture(picture)) {
        const QString text = value.toString();
        // A figure longer than a double holds (an amount of pence past 2^53) keeps its own digits.
        if (const auto figure = LongPlainFigure(text.trimmed()))
            return FormatScaled(figure->first, figure->second, picture);
        if (ParseStoredNumber(text, &number)) return FormatNumber(number, picture);
    }
    return Format(value, picture);
}

} // namespace vb
