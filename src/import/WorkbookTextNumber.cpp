#include "import/WorkbookTextNumber.h"

#include "platform/vb/Vb.h"

#include <charconv>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

bool IsAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The text read with one decimal separator and one grouping character, into the plain form the standard
// conversion takes; false when the whole text is not a number so.
bool ReadWithSeparators(QStringView s, QChar decimal, QChar group, double* value) {
    std::string plain;
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
        if (s[i] == u'-') plain += '-';
        ++i;
    }
    // The whole part: its first group of one to three digits, then groups of exactly three after each
    // grouping character, or digits without grouping.
    int digits = 0, run = 0;
    bool grouped = false;
    for (; i < s.size(); ++i) {
        if (IsAsciiDigit(s[i])) {
            plain += char(s[i].unicode());
            ++digits;
            ++run;
        } else if (s[i] == group && run > 0 && (grouped ? run == 3 : run <= 3)) {
            grouped = true;
            run = 0;
        } else {
            break;
        }
    }
    if (grouped && run != 3) return false;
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
    if (r.ec != std::errc() || r.ptr != plain.data() + plain.size() || !std::isfinite(read)) return false;
    *value = read;
    return true;
}

} // namespace

TextNumber ReadWorkbookTextNumber(const QString& text, double* value) {
    *value = 0;
    const QStringView s = QStringView(text).trimmed();
    double ignored = 0;
    if (!vb::FiniteVal(text, &ignored)) return TextNumber::NotNumber;
    bool anyDigit = false;
    for (QChar c : s)
        anyDigit = anyDigit || IsAsciiDigit(c);
    if (!anyDigit) return TextNumber::None;

    std::vector<std::pair<QChar, QChar>> readings{{vb::DecimalSeparator(), vb::ThousandsSeparator()}};
    for (QChar decimal : {QChar(u'.'), QChar(u',')})
        for (QChar group :
             {QChar(u','), QChar(u'.'), QChar(u' '), QChar(0x00A0), QChar(0x202F), QChar(u'\'')})
            if (group != decimal) readings.emplace_back(decimal, group);
    for (const auto& [decimal, group] : readings)
        if (ReadWithSeparators(s, decimal, group, value)) return TextNumber::Number;
    *value = 0;
    return TextNumber::NotNumber;
}
