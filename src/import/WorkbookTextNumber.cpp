#include "import/WorkbookTextNumber.h"

#include "calc/NamedLists.h"

#include "platform/text/Pattern.h"
#include "platform/vb/Vb.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

bool IsAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Digit groups of a whole part: grouped in thousands (vb::GroupedInThousands), or the lakh form
// (one or two digits, pairs, then three: "12,34,567").
bool GroupsAreWhole(QStringView whole, QChar group, const std::vector<int>& runs) {
    if (runs.size() < 2) return true;
    bool lakh = runs.size() >= 3 && runs.front() <= 2;
    for (size_t k = 1; k < runs.size(); ++k)
        lakh = lakh && runs[k] == (k + 1 == runs.size() ? 3 : 2);
    return vb::GroupedInThousands(whole, group) || lakh;
}

// The text read with one decimal separator and one grouping character, into the plain form the standard
// conversion takes (kept in *figure); false when the whole text is not a number so, and *tooLarge set as well
// when it is one beyond the range of a double.
bool ReadWithSeparators(QStringView s, QChar decimal, QChar group, double* value, bool* tooLarge,
                        QString* figure) {
    std::string plain;
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
        if (s[i] == u'-') plain += '-';
        ++i;
    }
    int digits = 0;
    const qsizetype wholeStart = i;
    std::vector<int> runs{0};
    for (; i < s.size(); ++i) {
        if (IsAsciiDigit(s[i])) {
            plain += char(s[i].unicode());
            ++digits;
            ++runs.back();
        } else if (s[i] == group && runs.back() > 0) {
            runs.push_back(0);
        } else {
            break;
        }
    }
    if (runs.back() == 0 && runs.size() > 1) return false;
    if (!GroupsAreWhole(s.mid(wholeStart, i - wholeStart), group, runs)) return false;
    if (i < s.size() && s[i] == decimal) {
        plain += '.';
        for (++i; i < s.size() && IsAsciiDigit(s[i]); ++i, ++digits)
            plain += char(s[i].unicode());
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        plain += 'e';
        ++i;
        if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) plain += char(s[i++].unicode());
        const qsizetype start = i;
        for (; i < s.size() && IsAsciiDigit(s[i]); ++i)
            plain += char(s[i].unicode());
        if (i == start) return false;
    }
    if (i != s.size()) return false;
    double read = 0;
    const auto r = std::from_chars(plain.data(), plain.data() + plain.size(), read);
    // Out of range is too small as well as too large; the C locale's reading tells them apart.
    if (r.ec == std::errc::result_out_of_range && r.ptr == plain.data() + plain.size())
        *tooLarge = *tooLarge || std::isinf(QLocale::c().toDouble(QLatin1StringView(plain)));
    if (r.ec != std::errc() || r.ptr != plain.data() + plain.size() || !std::isfinite(read)) return false;
    *value = read;
    if (figure) *figure = QString::fromLatin1(plain);
    return true;
}

// The whole of `s` as one number in the first reading that takes it: the user's separators, then the others.
// False when none does, with *tooLarge set when one found a number too large.
bool ReadNumber(QStringView s, double* value, bool* tooLarge = nullptr, QString* figure = nullptr) {
    bool large = false;
    std::vector<std::pair<QChar, QChar>> readings{{vb::DecimalSeparator(), vb::ThousandsSeparator()}};
    for (QChar decimal : {QChar(u'.'), QChar(u',')})
        for (QChar group :
             {QChar(u','), QChar(u'.'), QChar(u' '), QChar(0x00A0), QChar(0x202F), QChar(u'\'')})
            if (group != decimal) readings.emplace_back(decimal, group);
    for (const auto& [decimal, group] : readings)
        if (ReadWithSeparators(s, decimal, group, value, &large, figure)) return true;
    if (tooLarge) *tooLarge = large;
    return false;
}

// Currency words written beside a figure, before it or after it ("Rs. 800", "1,500 USD", "R$ 1.234,56").
const char* const kCurrencyWords[] = {"Rs", "INR", "NRs", "NPR", "Rp",  "Tk",  "THB", "USD", "GBP", "EUR",
                                      "R$", "US$", "KSh", "TSh", "KES", "TZS", "UGX", "BRL", "PEN", "S/"};

// A currency sign ("£", "$", "₹") or word ("Rs", "Rs.", "INR") at the start of `s`, passed over with the
// blanks after it; false when there is none.
bool SkipCurrency(QStringView& s) {
    if (!s.isEmpty() && vb::IsCurrencySign(s[0])) {
        s = s.mid(1).trimmed();
        return true;
    }
    for (const char* word : kCurrencyWords) {
        const auto w = QLatin1StringView(word);
        if (!s.startsWith(w, Qt::CaseInsensitive)) continue;
        QStringView rest = s.mid(w.size());
        if (rest.startsWith(u'.')) rest = rest.mid(1);
        if (rest.isEmpty() || rest[0].isLetter()) continue;
        s = rest.trimmed();
        return true;
    }
    return false;
}

// What may follow a number: nothing, or words ("m2", "Cum", "/-", "each") whose only digits are the powers
// ending unit words ("m2", "ft3"); never an exponent ("e309"), a product ("x3"), a zero typed as the letter
// O ("1O", "1O0"), nor digits of their own ("x 3", ".5", "abc34").
bool FollowsANumber(QStringView suffix) {
    if (suffix.isEmpty()) return true;
    if (IsAsciiDigit(suffix[0])) return false;
    // "e" and "x" (or "×", "*") before digits, with a sign or blanks between: an exponent or a product.
    const QStringView word = suffix.trimmed();
    if (!word.isEmpty() && QStringView(u"eExX\u00d7*").contains(word[0])) {
        QStringView after = word.mid(1).trimmed();
        if (!after.isEmpty() && (after[0] == u'+' || after[0] == u'-')) after = after.mid(1);
        if (!after.isEmpty() && IsAsciiDigit(after[0])) return false;
    }
    qsizetype noughts = 0;
    while (noughts < word.size() && (word[noughts] == u'O' || word[noughts] == u'o'))
        ++noughts;
    if (noughts > 0 && (noughts == word.size() || !word[noughts].isLetter())) return false;
    for (qsizetype i = 1; i < suffix.size(); ++i) {
        if (!IsAsciiDigit(suffix[i])) continue;
        const bool power = (suffix[i] == u'2' || suffix[i] == u'3') && suffix[i - 1].isLetter() &&
                           (i + 1 == suffix.size() || !suffix[i + 1].isLetterOrNumber());
        if (!power) return false;
    }
    return true;
}

} // namespace

TextNumber ReadWorkbookTextNumber(const QString& text, double* value, QString* figure) {
    *value = 0;
    QString unused;
    if (!figure) figure = &unused;
    figure->clear();
    QStringView s = QStringView(text).trimmed();
    double ignored = 0;
    bool tooLarge = false;
    if (!vb::FiniteVal(text, &ignored))
        return !ReadNumber(s, &ignored, &tooLarge) && tooLarge ? TextNumber::TooLarge : TextNumber::NotNumber;
    bool anyDigit = false;
    for (QChar c : s)
        anyDigit = anyDigit || IsAsciiDigit(c);
    if (!anyDigit) return TextNumber::None;
    if (ReadNumber(s, value, &tooLarge, figure)) return TextNumber::Number;
    if (tooLarge) return TextNumber::TooLarge;

    // A sign, a currency, a sign again ("-£25", "£-25"), then the number and what follows it.
    double sign = 1;
    auto skipSign = [&] {
        if (!s.isEmpty() && (s[0] == u'-' || s[0] == u'+')) {
            if (s[0] == u'-') sign = -sign;
            s = s.mid(1).trimmed();
        }
    };
    // "@ 450": a rate written as the price it is "at".
    if (s.startsWith(u'@')) s = s.mid(1).trimmed();
    skipSign();
    if (SkipCurrency(s)) skipSign();
    if (!s.isEmpty() && s[0].isLetter()) return TextNumber::None; // a note: "see item 4"
    // The number is among the leading characters that can make one; no number runs to more than 64 of them,
    // and a cell's 32,767 characters are tried in that room only.
    constexpr qsizetype kLongestNumber = 64;
    qsizetype room = 0;
    while (room < s.size() && room <= kLongestNumber &&
           (IsAsciiDigit(s[room]) || QStringView(u",.' \u00a0\u202feE+-").contains(s[room])))
        ++room;
    double read = 0;
    if (room <= kLongestNumber) {
        for (qsizetype end = room; end > 0; --end) {
            if (!IsAsciiDigit(s[end - 1])) continue;
            const QStringView suffix = s.mid(end);
            if (!FollowsANumber(suffix) || !ReadNumber(s.left(end), &read, nullptr, figure)) continue;
            const bool percent = suffix.trimmed().startsWith(u'%');
            *value = sign * (percent ? read / 100 : read);
            if (percent)
                figure->clear();
            else if (sign < 0)
                figure->prepend(u'-');
            return TextNumber::Number;
        }
    }
    // Read only in part: the number is the longest start that reads as one.
    for (qsizetype end = std::min(room, kLongestNumber); end > 0; --end) {
        if (IsAsciiDigit(s[end - 1]) && ReadNumber(s.left(end), &read)) {
            *value = sign * read;
            break;
        }
    }
    return TextNumber::Partly;
}

bool EndsInCurrency(const QString& text) {
    const auto digit = std::find_if(text.rbegin(), text.rend(), [](QChar c) { return c.isDigit(); });
    QStringView after = QStringView(text).mid(text.rend() - digit).trimmed();
    if (after.endsWith(u'.')) after.chop(1);
    if (after.size() == 1 && vb::IsCurrencySign(after[0])) return true;
    return std::any_of(std::begin(kCurrencyWords), std::end(kCurrencyWords), [&](const char* word) {
        return after.compare(QLatin1StringView(word), Qt::CaseInsensitive) == 0;
    });
}

bool ReadsByLocale(const QString& text, double read, QString* why) {
    static const text::Pattern kOneSeparator(QStringLiteral("^([0-9]{1,3})([.,])([0-9]{3})$"));
    auto inNumber = [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'.' || c == u','; };
    // The first run of digits and separators that starts with a digit: the number the text begins with.
    qsizetype first = 0;
    while (first < text.size() && !(text[first] >= u'0' && text[first] <= u'9'))
        ++first;
    if (first > 0 && inNumber(text[first - 1])) return false; // ".250"
    qsizetype end = first;
    while (end < text.size() && inNumber(text[end]))
        ++end;
    const QRegularExpressionMatch m = kOneSeparator.match(text.mid(first, end - first));
    if (!m.hasMatch()) return false;
    const double percent = text.mid(end).trimmed().startsWith(u'%') ? 100 : 1;
    const double whole = m.captured(1).toDouble(), part = m.captured(3).toDouble();
    const double grouped = (whole * 1000 + part) / percent, decimal = (whole + part / 1000) / percent;
    const bool asDecimal = std::fabs(std::fabs(read) - decimal) < std::fabs(std::fabs(read) - grouped);
    const double other = std::copysign(asDecimal ? grouped : decimal, read);
    *why = QStringLiteral("its \"%1\" read as the %2 separator (as the %3 separator it gives %4)")
               .arg(m.captured(2), asDecimal ? QStringLiteral("decimal") : QStringLiteral("thousands"),
                    asDecimal ? QStringLiteral("thousands") : QStringLiteral("decimal"), vb::CStr(other));
    return true;
}

QString PartlyReadNote(PartlyReadKind kind, const std::vector<PartlyReadNumber>& numbers) {
    if (numbers.empty()) return {};
    const bool rates = kind == PartlyReadKind::Rates;
    constexpr size_t kNamed = 20;
    QStringList named;
    for (size_t i = 0; i < numbers.size() && i < kNamed; ++i) {
        const PartlyReadNumber& n = numbers[i];
        const QString taken =
            n.value == 0
                ? (rates ? QStringLiteral("left unpriced") : QStringLiteral("taken as none"))
                : (rates ? QStringLiteral("priced at ") : QStringLiteral("taken as ")) + vb::CStr(n.value);
        named << QStringLiteral("%1 \"%2\" %3").arg(n.where, namedlist::TextStart(n.text), taken) +
                     (n.why.isEmpty() ? QString() : ", " + n.why);
    }
    return (rates ? QStringLiteral("Rates") : QStringLiteral("Quantities")) +
           QStringLiteral(" read only in part: ") +
           namedlist::WithMore(named, QStringLiteral("; "), qsizetype(numbers.size() - named.size())) + u'.';
}
