// String functions with 1-based positions.
#include "platform/vb/Vb.h"

namespace vb {
namespace {
Qt::CaseSensitivity Sensitivity(CompareMethod c) {
    return c == vbTextCompare ? Qt::CaseInsensitive : Qt::CaseSensitive;
}
} // namespace

QString Left(const QString& s, int length) {
    return length <= 0 ? QString() : s.left(length);
}
QString Right(const QString& s, int length) {
    return length <= 0 ? QString() : s.right(length);
}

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

int InStr(int start, const QString& s, const QString& find, CompareMethod compare) {
    if (start < 1) start = 1;
    if (s.isEmpty() || start > s.size()) return 0;
    if (find.isEmpty()) return start;
    return static_cast<int>(s.indexOf(find, start - 1, Sensitivity(compare))) + 1;
}

int InStrRev(const QString& s, const QString& find, int start, CompareMethod compare) {
    if (start < 0) start = static_cast<int>(s.size());
    if (s.isEmpty() || start > s.size()) return 0;
    if (find.isEmpty()) return start;
    const int from = start - static_cast<int>(find.size());
    if (from < 0) return 0;
    return static_cast<int>(s.lastIndexOf(find, from, Sensitivity(compare))) + 1;
}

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
        pos = hit + static_cast<int>(find.size());
        ++done;
    }
    out += QStringView(rest).mid(pos);
    return out;
}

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
