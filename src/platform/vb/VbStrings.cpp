// String functions with 1-based positions.
#include "platform/vb/Vb.h"
#include "platform/vb/VbAnsi.h"

#include <algorithm>
#include <iterator>

namespace vb {
namespace {
// Any value other than vbTextCompare compares case-sensitively.
Qt::CaseSensitivity Sensitivity(CompareMethod c) {
    return c == vbTextCompare ? Qt::CaseInsensitive : Qt::CaseSensitive;
}
} // namespace

QString Left(const QString& s, int length) {
    // The guard is needed because QString::left returns the whole string for a negative length,
    // where this must give an empty one.
    return length <= 0 ? QString() : s.left(length);
}
QString Right(const QString& s, int length) {
    return length <= 0 ? QString() : s.right(length);
}

// A start below 1 counts as 1, one past the end gives an empty text, and a negative length means
// "to the end". Mid("abcdef", 3, 2) skips two characters and gives "cd".
QString Mid(const QString& s, int start, int length) {
    if (start < 1) start = 1;
    if (start > s.size()) return {};
    return length < 0 ? s.mid(start - 1) : s.mid(start - 1, length);
}

int Len(const QString& s) {
    return static_cast<int>(s.size());
}

int InStr(const QString& s, const QString& find, CompareMethod compare) {
    return InStr(1, s, find, compare);
}

// Returns a 1-based position, or 0 for no match: indexOf gives -1 then, and the added 1 turns it
// into 0. An empty `find` matches at `start` itself, but only after an empty `s` or a start past
// the end has given 0.
int InStr(int start, const QString& s, const QString& find, CompareMethod compare) {
    if (start < 1) start = 1;
    if (s.isEmpty() || start > s.size()) return 0;
    if (find.isEmpty()) return start;
    return static_cast<int>(s.indexOf(find, start - 1, Sensitivity(compare))) + 1;
}

// Finds the last match that ends at or before `start`; a negative `start` means the end of the
// text. In "abcabc", looking for "bc" from 5 gives from = 3, so the match at index 4 is passed
// over and the one at index 1 gives 2.
int InStrRev(const QString& s, const QString& find, int start, CompareMethod compare) {
    if (start < 0) start = static_cast<int>(s.size());
    if (s.isEmpty() || start > s.size()) return 0;
    if (find.isEmpty()) return start;
    const int from = start - static_cast<int>(find.size());
    // Has to come before lastIndexOf, which takes a negative index as counted from the end of the
    // text.
    if (from < 0) return 0;
    return static_cast<int>(s.lastIndexOf(find, from, Sensitivity(compare))) + 1;
}

// The result begins at `start`, and what stands before it is dropped: Replace("abcabc", "b", "X",
// 4) gives "aXc". A negative `count` replaces every match.
QString Replace(const QString& s, const QString& find, const QString& with, int start, int count,
                CompareMethod compare) {
    QString rest = Mid(s, start);
    if (find.isEmpty() || count == 0) return rest;
    QString out;
    int pos = 0;
    int done = 0;
    while (count < 0 || done < count) {
        const int hit = static_cast<int>(rest.indexOf(find, pos, Sensitivity(compare)));
        if (hit < 0) break;
        out += QStringView(rest).mid(pos, hit - pos);
        out += with;
        // The search goes on behind the match in the source text, so inserted text is not searched
        // again and a `with` that contains `find` cannot loop forever.
        pos = hit + static_cast<int>(find.size());
        ++done;
    }
    out += QStringView(rest).mid(pos);
    return out;
}

// Only the plain space is removed; tabs and no-break spaces stay, unlike with QString::trimmed.
QString LTrim(const QString& s) {
    int i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' '))
        ++i;
    return s.mid(i);
}

QString RTrim(const QString& s) {
    int n = static_cast<int>(s.size());
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return s.left(n);
}

QString Trim(const QString& s) {
    return LTrim(RTrim(s));
}
QString UCase(const QString& s) {
    return s.toUpper();
}
QString LCase(const QString& s) {
    return s.toLower();
}
QString Space(int n) {
    return n <= 0 ? QString() : QString(n, QLatin1Char(' '));
}
QString String(int n, QChar c) {
    return n <= 0 ? QString() : QString(n, c);
}

} // namespace vb

namespace {
// Unicode code points of Windows-1252 bytes 0x80 to 0x9F (0 where the code page has no character).
constexpr char16_t kAnsiHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
} // namespace

namespace vb {

// Gives one UTF-16 unit per byte, so the uninitialised buffer is filled exactly. Byte 0x80 becomes
// U+20AC through the table, while a byte whose entry is 0 keeps its own number as the code point.
QString FromAnsi(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* o = out.data();
    for (const char ch : bytes) {
        // char may be signed, so without the cast bytes from 0x80 up could compare as negative.
        const uchar b = uchar(ch);
        *o++ = QChar(b >= 0x80 && b < 0xA0 && kAnsiHigh[b - 0x80] ? kAnsiHigh[b - 0x80] : char16_t(b));
    }
    return out;
}

bool FitsAnsi(QStringView text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) continue;
        // The table's 0 entries cannot match here, as U+0000 has already passed the test above.
        // Surrogates are not in the table, so a character beyond 16 bits does not fit.
        if (std::find(std::begin(kAnsiHigh), std::end(kAnsiHigh), u) == std::end(kAnsiHigh)) return false;
    }
    return true;
}

QByteArray ToAnsi(QStringView text) {
    // Sized for one byte per UTF-16 unit, the most that can be written; a surrogate pair takes one
    // byte for two units, and the truncate at the end cuts off the rest.
    QByteArray out(text.size(), Qt::Uninitialized);
    char* o = out.data();
    const char16_t* c = text.utf16();
    const char16_t* end = c + text.size();
    for (; c < end; ++c) {
        const char16_t u = *c;
        char b = '?';
        // The test against `end` must come before c[1] is read. A lone surrogate falls through to
        // the table search, matches nothing and is written as "?".
        if (QChar::isHighSurrogate(u) && c + 1 < end && QChar::isLowSurrogate(c[1])) {
            ++c; // a character beyond the 16-bit range is one character, written as one "?"
        } else if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            b = char(u);
        } else {
            // The index gives the byte: U+0192 stands at index 3 and is written as 0x83.
            for (int i = 0; i < 32; ++i)
                if (kAnsiHigh[i] != 0 && kAnsiHigh[i] == u) b = char(0x80 + i);
        }
        *o++ = b;
    }
    out.truncate(o - out.constData());
    return out;
}

} // namespace vb
