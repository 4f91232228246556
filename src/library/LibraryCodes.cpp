/*
 * Builds and reads library codes as plain text. NextLibraryCode sends an empty level to FirstCode;
 * otherwise it raises the last group of the highest code by the step of its scheme and puts the
 * result behind the parent code. CodeGroupNumber turns a group into a number and Group pads it
 * back with zeros. Nothing is kept between calls and no result is checked against existing rows,
 * so the caller must pass the true highest code.
 */
#include "library/LibraryCodes.h"

#include "calc/mdlCodes.h"
#include "platform/vb/Vb.h"

#include <cmath>
#include <limits>

namespace {

const QString kLetterFirst = QStringLiteral("letterfirst");

// A group written with leading zeros to `width` digits, or with more digits when the number needs them.
QString Group(qint64 number, int width) {
    return QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'));
}

// Steps the first character by its character code. "[" follows "Z" and "{" follows "z", so those
// two hits mean the alphabet is used up and the last letter is returned again.
QString NextLetter(const QString& last) {
    if (last.isEmpty()) return QStringLiteral("A");
    const QChar next(last.at(0).unicode() + 1);
    if (next == QLatin1Char('[')) return QStringLiteral("Z");
    if (next == QLatin1Char('{')) return QStringLiteral("z");
    return QString(next);
}

// The letterfirst level-4 steps: 10 up to 40, 5 up to 90, then 1 up to 100.
qint64 NextLevel4Group(qint64 g) {
    // Later tests correct the first guess: 40 gives 50, then 45; 85 gives 95, then 90; 90 gives
    // 100, 95, then 91; 99 ends at 100.
    qint64 n = g + 10;
    if (n >= 50) n = g + 5;
    if (n >= 95) n -= 4;
    return n;
}

QString NextLetterFirst(int level, const QString& parent, const QString& last) {
    switch (level) {
    case 0:
        return NextLetter(last);
    case 1:
        // The letter is skipped before reading, so A10 gives A20 and A90 gives A100. Adding in 64
        // bits keeps a group clamped to the 32-bit maximum from overflowing.
        return parent + Group(qint64(CodeGroupNumber(last.mid(1))) + 10, 2);
    case 2:
    case 3:
        return parent + QLatin1Char('.') + Group(qint64(CodeGroupNumber(last.right(3))) + 10, 3);
    case 4:
        return parent + QLatin1Char('.') + Group(NextLevel4Group(CodeGroupNumber(last.right(2))), 2);
    default:
        return parent;
    }
}

QString NextNumeric(int level, const QString& parent, const QString& last) {
    if (level == 0) return Group(qint64(CodeGroupNumber(last)) + 1, 2);
    const int dot = FindNth(last, QStringLiteral("."), level);
    // Without a dot for this level the whole code is read as the number.
    const QString group = dot > 0 ? last.mid(dot) : last;
    return parent + QLatin1Char('.') + Group(qint64(CodeGroupNumber(group)) + 10, 3);
}

QString FirstCode(const QString& mode, int level, const QString& parent) {
    if (mode == kLetterFirst) {
        if (level == 0) return QStringLiteral("A");
        if (level == 1) return parent + QStringLiteral("10");
        if (level == 4) return parent + QStringLiteral(".10");
        if (level >= 5) return parent;
        return parent + QStringLiteral(".010");
    }
    return level == 0 ? QStringLiteral("01") : parent + QStringLiteral(".010");
}

} // namespace

QString CodingModeOfCode(const QString& code) {
    const ushort first = code.isEmpty() ? 0 : code.at(0).unicode();
    // The range runs by character code, so the signs between "Z" and "a", such as "_", count as
    // letters too.
    return first >= 'A' && first <= 'z' ? kLetterFirst : QStringLiteral("numeric");
}

qint32 CodeGroupNumber(const QString& text) {
    const double value = vb::Round(vb::Val(text));
    if (!std::isfinite(value)) return 0;
    constexpr double lo = std::numeric_limits<qint32>::min();
    constexpr double hi = std::numeric_limits<qint32>::max();
    // Clamped before the cast, because converting a double outside the 32-bit range is undefined.
    return qint32(std::clamp(value, lo, hi));
}

QString NextLibraryCode(const QString& mode, int level, const QString& parent, const QString& last,
                        bool emptyLevel) {
    if (emptyLevel) return FirstCode(mode, level, parent);
    return mode == kLetterFirst ? NextLetterFirst(level, parent, last) : NextNumeric(level, parent, last);
}

int LibraryCodeLevel(const QString& code) {
    if (code.size() < 2) return 0;
    const ushort first = code.at(0).unicode();
    const int level = int(code.count(QLatin1Char('.'))) + (first >= 'A' && first <= 'z' ? 1 : 0);
    return std::min(level, 4);
}
