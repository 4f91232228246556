#include "pdf/PdfFormat.h"

#include <cmath>

namespace pdf {

namespace {

constexpr double kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// Unicode code points of Windows-1252 bytes 0x80 to 0x9F (0 where the code page has no character).
constexpr char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char WinAnsiByte(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] != 0 && kCp1252High[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

void AppendPdfNumber(QByteArray& out, double value, int decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > 6 || !std::isfinite(value) || std::fabs(value) > 1e15) {
        out += QByteArray::number(value, 'f', decimals);
        return;
    }
    long long n = static_cast<long long>(std::round(value * kPowers[decimals]));
    const bool negative = n < 0;
    if (negative) n = -n;
    char buf[40];
    int pos = sizeof buf;
    for (int i = 0; i < decimals; ++i) {
        buf[--pos] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    if (decimals > 0) buf[--pos] = '.';
    do {
        buf[--pos] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    if (negative) buf[--pos] = '-';
    out.append(buf + pos, static_cast<qsizetype>(sizeof buf) - pos);
}

QByteArray FormatPdfNumber(double value, int decimals) {
    QByteArray out;
    AppendPdfNumber(out, value, decimals);
    return out;
}

QByteArray PlainNumber(double value) {
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QByteArray::number(static_cast<long long>(value));
    return QByteArray::number(value, 'g', 15);
}

QByteArray EscapePdfText(const QByteArray& text) {
    if (!text.contains('\\') && !text.contains('(') && !text.contains(')')) return text;
    QByteArray out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\\' || c == '(' || c == ')') out += '\\';
        out += c;
    }
    return out;
}

QByteArray ToWinAnsi(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            out += '?'; // a character beyond the 16-bit range is one character, written as one "?"
            ++i;
            continue;
        }
        out += WinAnsiByte(c);
    }
    return out;
}

double RoundEven(double v) {
    return std::nearbyint(v);
}

} // namespace pdf
