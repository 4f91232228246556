#include "pdf/PdfFormat.h"

#include "platform/vb/Vb.h"
#include "platform/vb/VbAnsi.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pdf {

namespace {

constexpr double kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// The bytes a string operand holds only after a backslash.
bool NeedsBackslash(char c) {
    return c == '\\' || c == '(' || c == ')';
}

// std::round, as a whole number: the part after the point, taken exactly, decides.
long long RoundHalfAway(double v) {
    // Beyond 2^52 every double is whole already (and the whole part too large for the quick way).
    if (!(std::fabs(v) < 4503599627370496.0)) return static_cast<long long>(std::round(v));
    long long n = static_cast<long long>(v); // towards zero
    const double rest = v - static_cast<double>(n);
    if (rest >= 0.5)
        ++n;
    else if (rest <= -0.5)
        --n;
    return n;
}

// Writes the number into `buf` (at least 40 bytes) and returns its length; -1 when the value needs the
// general form (too large, not finite, more than 6 decimals).
int NumberTo(char* buf, double value, int decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > 6 || !std::isfinite(value) || std::fabs(value) > 1e15) return -1;
    long long n = RoundHalfAway(value * kPowers[decimals]);
    const bool negative = n < 0;
    if (negative) n = -n;
    char tmp[40];
    int pos = sizeof tmp;
    for (int i = 0; i < decimals; ++i) {
        tmp[--pos] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    if (decimals > 0) tmp[--pos] = '.';
    do {
        tmp[--pos] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    if (negative) tmp[--pos] = '-';
    const int len = static_cast<int>(sizeof tmp) - pos;
    std::memcpy(buf, tmp + pos, len);
    return len;
}

} // namespace

void AppendPdfNumber(QByteArray& out, double value, int decimals) {
    char buf[40];
    const int len = NumberTo(buf, value, decimals);
    if (len < 0)
        out += QByteArray::number(value, 'f', qMax(decimals, 0));
    else
        out.append(buf, len);
}

// A text that does not fit the room left.
ContentBuffer& ContentBuffer::AddLong(QByteArrayView text) {
    Flush();
    if (text.size() > kSize) {
        target_.append(text);
        return *this;
    }
    std::memcpy(buf_, text.data(), size_t(text.size()));
    len_ = text.size();
    return *this;
}

ContentBuffer& ContentBuffer::Number(double value, int decimals) {
    if (len_ + 40 > kSize) Flush();
    const int len = NumberTo(buf_ + len_, value, decimals);
    if (len >= 0) {
        len_ += len;
    } else {
        Flush();
        AppendPdfNumber(target_, value, decimals);
    }
    return *this;
}

ContentBuffer& ContentBuffer::Escaped(QByteArrayView text) {
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!NeedsBackslash(text[i])) continue;
        Add(text.sliced(from, i - from)).Add('\\');
        from = i;
    }
    return Add(text.sliced(from));
}

void ContentBuffer::Flush() {
    if (len_ == 0) return;
    target_.append(buf_, len_);
    len_ = 0;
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
    if (std::none_of(text.begin(), text.end(), NeedsBackslash)) return text;
    QByteArray out;
    out.reserve(text.size() + 8);
    ContentBuffer buffer(out);
    buffer.Escaped(text);
    buffer.Flush();
    return out;
}

QByteArray ToWinAnsi(const QString& text) {
    return vb::ToAnsi(text);
}

bool ToWinAnsiIfFits(QStringView text, char* out) {
    const char16_t* c = text.utf16();
    const char16_t* const end = c + text.size();
    // Four ASCII characters at a time, most of a report's text.
    constexpr quint64 kAbove7Bits = 0xFF80FF80FF80FF80ULL;
    for (; end - c >= 4; c += 4, out += 4) {
        quint64 four;
        std::memcpy(&four, c, sizeof four);
        if (four & kAbove7Bits) break;
        for (int i = 0; i < 4; ++i)
            out[i] = char(c[i]);
    }
    for (; c < end; ++c) {
        const char16_t u = *c;
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            *out++ = char(u);
            continue;
        }
        // The code page's other characters, few in a text: as the whole text's conversion takes them.
        const QStringView one(c, 1);
        if (!vb::FitsAnsi(one)) return false;
        *out++ = vb::ToAnsi(one).front();
    }
    return true;
}

double RoundEven(double v) {
    return std::nearbyint(v);
}

} // namespace pdf
