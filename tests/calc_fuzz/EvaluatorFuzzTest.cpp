// Random and hostile texts for the evaluator: it must never crash, hang or read out of bounds (this program
// runs under the sanitizers in the "sanitize" label), and it must agree with a literal, slow reading of its
// rule (re-scan every part, recurse on every split) in value, failure, fault text and fault number.
#include "calc/Lib1.h"
#include "core/mdlGlobal.h"
#include "platform/vb/Vb.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// ---- The rule as written, one step after another ----

struct RefPart {
    double value = 0;
    bool failed = false;
};

// Gives the binding strength of an operator, where a lower level is split first and so applied
// last: "1+2*3" splits at the + (4), leaving 2*3 (8) as one part. The 0 for other characters lets
// Eval use the result as a truth test.
int Level(QChar c) {
    switch (c.unicode()) {
    case '+':
    case '-':
        return 4;
    case '%':
        return 5;
    case '\\':
        return 6;
    case '*':
    case '/':
        return 8;
    case '^':
        return 9;
    default:
        return 0;
    }
}

// Use a fresh object for each text. The fault text, recorded and nonFinite gather over the whole
// recursion and are not reset, so a second text would inherit them.
class Reference {
public:
    QString error;
    bool recorded = false;
    bool nonFinite = false; // an operation gave an infinity or NaN

    // The whole text: refused when it holds signs and operators without a digit or letter, or when any
    // operation gave an infinity or NaN; otherwise the rule's own value.
    RefPart Whole(const QString& text) {
        // An overlong text counts as 0 with no failure and no fault text. The length is taken
        // before the spaces are removed.
        if (text.size() > 32767) return {};
        QString s = text;
        s.remove(QLatin1Char(' '));
        // Empty text and "." are let through because Eval gives 0 for them. Without this test "+-"
        // would also end as zero, since Eval strips one sign after the other and reaches an empty
        // text.
        if (!s.isEmpty() && s != QLatin1String(".") &&
            !std::any_of(s.cbegin(), s.cend(), [](QChar c) { return c.isLetterOrNumber(); })) {
            Record(QStringLiteral("Error evaluating ") + text);
            return {0, true};
        }
        const RefPart p = Eval(text);
        // The flag is needed besides the final value: in "1/(1/0)" the inner division gives
        // infinity, but the outer one turns it back into 0. The value is tested too, because
        // function results do not pass through Combine.
        if (p.failed || (!nonFinite && std::isfinite(p.value))) return p;
        Record(QStringLiteral("Error evaluating ") + text);
        return {0, true};
    }

    // Scans once for the loosest operator outside brackets and recurses on both sides of it. Only
    // a text without one is tried as brackets, then a sign, then a function, and last a number.
    // Fault texts quote the argument as received, so the outermost one keeps its spaces and the
    // inner ones have none.
    RefPart Eval(const QString& text, int nesting = 0) {
        if (text.size() > 32767) return {};
        QString s = text;
        s.remove(QLatin1Char(' '));
        const int n = s.size();
        if (n == 0 || s == QLatin1String(".")) return {};
        // 11 lies above the highest level, 9, so the first binary operator found is always taken.
        int depth = 0, lowest = 11, pos = -1;
        bool afterOperator = true;
        for (int i = 0; i < n; ++i) {
            const QChar c = s[i];
            if (c == QLatin1Char('(')) {
                ++depth;
                afterOperator = true;
            } else if (c == QLatin1Char(')')) {
                --depth;
                afterOperator = false;
                // Bracket faults are only recorded and the evaluation goes on, so a fault text
                // does not by itself mean failure. While depth is below zero, operators are not
                // split points either.
                if (depth < 0) Record(QStringLiteral("Too many )s in ") + text);
            } else if (Level(c) && depth == 0) {
                // A plus or minus at the start, after an opening bracket or after another operator
                // is a sign. "2*-3" therefore splits at the * and passes "-3" on as the right
                // part.
                const bool sign = (c == QLatin1Char('+') || c == QLatin1Char('-')) && afterOperator;
                afterOperator = true;
                // Accepting an equal level moves the split to the last such operator, which makes
                // every level group from the left: "8-3-2" splits at the second minus and gives
                // 5-2 = 3, and "2^3^2" gives 8^2 = 64.
                if (!sign && Level(c) <= lowest) {
                    lowest = Level(c);
                    pos = i;
                }
            } else {
                afterOperator = false;
            }
        }
        if (depth > 0) Record(QStringLiteral("Missing ) in ") + text);
        if (pos >= 0) {
            const QString leftText = s.left(pos);
            QString rightText = s.mid(pos + 1);
            // A missing right part counts as 1, so "5+" gives 6 and "5*" gives 5. A missing left
            // part stays empty and evaluates to 0.
            if (rightText.isEmpty()) rightText = QStringLiteral("1");
            const QChar op = s[pos];
            RefPart l, r;
            // The order decides which fault text survives. Integer division reads its left part
            // first, the others their right part, and a failed first part means the second is not
            // read and records nothing.
            if (op == QLatin1Char('\\')) {
                l = Eval(leftText, nesting);
                if (l.failed) return {};
                r = Eval(rightText, nesting);
                if (r.failed) return {};
            } else {
                r = Eval(rightText, nesting);
                // The failure stops here: the operation becomes a plain 0 that is not marked
                // failed, though the recorded fault remains.
                if (r.failed) return {};
                l = Eval(leftText, nesting);
                if (l.failed) return {};
            }
            return {Combine(op, l.value, r.value), false};
        }
        // The two brackets need not be a pair. "(2)(3)" also gets here, and its inner text "2)(3"
        // then records a closing bracket too many.
        if (s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')'))) {
            const RefPart inner = Eval(s.mid(1, n - 2), nesting + 1);
            return {inner.failed ? 0 : inner.value, false};
        }
        // Reached only without a binary operator, so a sign binds tighter than any of them: "-2^2"
        // splits at the ^ first and gives (-2)^2 = 4.
        if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
            const RefPart rest = Eval(s.mid(1), nesting);
            if (rest.failed) return {};
            return {s[0] == QLatin1Char('-') ? -rest.value : rest.value, false};
        }
        // Six characters is the shortest call accepted, as in "sin(1)"; "sin()" falls through to
        // the number reading. The name is everything before the first bracket, in any case.
        if (s.endsWith(QLatin1Char(')')) && n > 5 && s.contains(QLatin1Char('('))) {
            const int q = s.indexOf(QLatin1Char('('));
            const QString name = s.left(q).toLower();
            if (name == "sin" || name == "cos" || name == "tan" || name == "sqr" || name == "factorial") {
                const RefPart arg = Eval(s.mid(q + 1, n - q - 2), nesting + 1);
                if (arg.failed) return {};
                const double x = arg.value;
                if (name == "factorial") return {Factorial(x), false};
                const double v = name == "sin"   ? std::sin(x)
                                 : name == "cos" ? std::cos(x)
                                 : name == "tan" ? std::tan(x)
                                                 : std::sqrt(x);
                // An argument outside the function's domain gives 0, so "sqr(-4)" is 0 and not a
                // failure. A NaN that was already in the argument is passed on.
                return {std::isnan(v) && !std::isnan(x) ? 0 : v, false};
            }
        }
        // This reading goes first, so a lone separator is taken as a decimal one before
        // CDblFormatted can apply its own rules.
        if (double v = 0; StoredNumber(s, &v)) return {v, false};
        int err = 0;
        const double v = vb::CDblFormatted(s, &err);
        if (err == 0) return {v, false};
        Record(QStringLiteral("Error evaluating ") + text);
        return {0, true};
    }

private:
    // Digits with at most one decimal separator of any locale and an unsigned exponent, as a text stored
    // under another number format holds them: a single separator is a decimal one.
    static bool StoredNumber(const QString& s, double* v) {
        const QString separators = QRegularExpression::escape(vb::LocaleDecimalSeparators());
        static const QRegularExpression plain("^(\\d*)(?:[" + separators + "](\\d*))?(?:[eE](\\d+))?$");
        const QRegularExpressionMatch m = plain.match(s);
        // The exponent alone is not a number: "e3" matches the pattern but has no digits before it
        // and is refused.
        if (!m.hasMatch() || m.captured(1).size() + m.captured(2).size() == 0) return false;
        QString text = m.captured(1) + "." + m.captured(2);
        if (m.hasCaptured(3)) text += "e" + m.captured(3);
        bool ok = false;
        *v = text.toDouble(&ok);
        return ok && std::isfinite(*v);
    }

    void Record(const QString& text) {
        // A later fault replaces an earlier one, so the order of evaluation in Eval shows in the
        // text that is compared.
        error = text;
        recorded = true;
    }

    double Combine(QChar op, double l, double r) {
        const double v = Operate(op, l, r);
        if (!std::isfinite(v)) nonFinite = true;
        return v;
    }

    static double Operate(QChar op, double l, double r) {
        switch (op.unicode()) {
        case '+':
            return l + r;
        case '-':
            return l - r;
        case '*':
            return l * r;
        case '/':
            return l / r;
        case '%':
            // Percent is a binary operator: "50%20" is 50/100*20 = 10, and "50%" uses the default
            // right part 1 and gives 0.5.
            return l / 100 * r;
        case '^': {
            const double v = std::pow(l, r);
            // A power without a real result, such as "(-8)^0.5", is 0. An overflow to infinity is
            // kept, so Combine notices it.
            return std::isnan(v) && !std::isnan(l) && !std::isnan(r) ? 0 : v;
        }
        default: { // integer division of the nearest 32-bit integers
            int e1 = 0, e2 = 0;
            const qint64 li = vb::CLng(l, &e1), ri = vb::CLng(r, &e2);
            // These cases give 0, so "1\0" is 0 where "1/0" makes the whole text fail. The last
            // one is the only quotient of two 32-bit integers that does not fit in 32 bits.
            if (e1 || e2 || std::isnan(l) || std::isnan(r) || ri == 0 || (li == INT32_MIN && ri == -1))
                return 0;
            return double(li / ri);
        }
        }
    }
};

bool SameValue(double a, double b) {
    // NaN never equals itself, so a pair of them needs its own test; 0 and -0 count as equal.
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// Asserts stop only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to end their loop
// at the first differing text.
void ExpectAgrees(const QString& text) {
    Reference ref;
    const RefPart want = ref.Whole(text);

    // The marker shows whether the evaluator wrote a fault text at all, which an empty string
    // could not. Both globals must be set anew for each text, as a fault leaves them changed.
    LastErrorText = QStringLiteral("<none>");
    LastDbResult = 0;
    CalcError err;
    const double got = EvaluateExpression(text, &err);

    ASSERT_TRUE(SameValue(got, want.failed ? 0 : want.value))
        << qPrintable(text) << " gave " << got << ", the rule gives " << want.value;
    ASSERT_EQ(err.number != 0, want.failed) << qPrintable(text);
    ASSERT_EQ(LastErrorText, ref.recorded ? ref.error : QStringLiteral("<none>")) << qPrintable(text);
    ASSERT_EQ(LastDbResult, ref.recorded ? 100 : 0) << qPrintable(text);
}

// Pieces of typical and malformed timesing texts.
const char* const kPieces[] = {
    "0",    "1",    "2",          "3",    "7",   "10", "2.5", ".",      "+",   "-",           "*",    "/",
    "\\",   "%",    "^",          "(",    ")",   "(",  ")",   " ",      "E",   "e3",          "sqr(", "sin(",
    "cos(", "tan(", "factorial(", "SQR(", "abc", "x",  ",",   "0.0001", "1E3", "99999999999", "--"};

QString RandomPieces(std::mt19937& rng, int maxLength) {
    std::uniform_int_distribution<int> pick(0, int(std::size(kPieces)) - 1);
    std::uniform_int_distribution<int> length(0, maxLength);
    const int target = length(rng);
    QString s;
    while (s.size() < target)
        s += QString::fromLatin1(kPieces[pick(rng)]);
    // The last piece may overshoot the target length, so the cut can leave a broken piece such as
    // "factoria" at the end.
    return s.left(maxLength);
}

QString RandomPrintable(std::mt19937& rng, int maxLength) {
    std::uniform_int_distribution<int> length(0, maxLength);
    std::uniform_int_distribution<int> ch(32, 126);
    QString s;
    for (int i = length(rng); i > 0; --i)
        s += QChar(ch(rng));
    return s;
}

TEST(EvaluatorFuzz, RandomPiecesAgreeWithTheRule) {
    // A fixed seed repeats the same texts on each run, so a failure can be reproduced.
    std::mt19937 rng(20240611);
    for (int i = 0; i < 20000; ++i)
        ASSERT_NO_FATAL_FAILURE(ExpectAgrees(RandomPieces(rng, 200)));
}

TEST(EvaluatorFuzz, RandomPrintableTextsAgreeWithTheRule) {
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i)
        ASSERT_NO_FATAL_FAILURE(ExpectAgrees(RandomPrintable(rng, 200)));
}

TEST(EvaluatorFuzz, CommaSeparatorAgreesWithTheRule) {
    vb::SetNumberSeparators(QChar(','));
    std::mt19937 rng(99);
    for (int i = 0; i < 5000; ++i)
        ASSERT_NO_FATAL_FAILURE(ExpectAgrees(RandomPieces(rng, 120)));
    // The separators outlive the test, so they are put back for the tests that follow.
    vb::ResetNumberSeparators();
}

// The last two texts overflow: 9^9^9^9 groups from the left into 9^729, far above the largest
// double, so the rule expects failure and the value 0.
TEST(EvaluatorFuzz, HostileShapes) {
    const QString cases[] = {
        QString(200, QLatin1Char('(')),
        QString(200, QLatin1Char(')')),
        QString(100, QLatin1Char('(')) + QString(100, QLatin1Char(')')),
        QString(100, QLatin1Char(')')) + QString(100, QLatin1Char('(')),
        QStringLiteral("sqr(").repeated(40) + QStringLiteral("16") + QString(40, QLatin1Char(')')),
        QStringLiteral("factorial(").repeated(18) + QStringLiteral("3") + QString(18, QLatin1Char(')')),
        QStringLiteral("-(").repeated(60) + QStringLiteral("2") + QString(60, QLatin1Char(')')),
        QStringLiteral("1^2*3\\4%5+").repeated(19),
        QStringLiteral("(1+2)*(3-4)/(5^6)%7\\8").repeated(8),
        QString(200, QLatin1Char('+')),
        QString(200, QLatin1Char('.')),
        QString(200, QLatin1Char('9')),
        QStringLiteral("1E308*1E308"),
        QStringLiteral("9^9^9^9"),
    };
    for (const QString& text : cases)
        ASSERT_NO_FATAL_FAILURE(ExpectAgrees(text));
}

// Reference is left out here because its recursion has no limit and would itself use up the stack.
TEST(EvaluatorFuzz, DeepNestingStaysWithinTheStack) {
    // Far beyond any typed text; the value is whatever the nesting limit leaves, but nothing may break.
    for (const QString& unit : {QStringLiteral("(1+"), QStringLiteral("sqr("), QStringLiteral("(1^2*3\\4%5+"),
                                QStringLiteral("(1+1%1\\1*1^")}) {
        QString text;
        while (text.size() + unit.size() < 32000)
            text += unit;
        text += QLatin1Char('1');
        text += QString(text.count(QLatin1Char('(')), QLatin1Char(')'));
        // For "(1+" the loop leaves 31998 characters with 10666 open brackets. After the 1, only
        // 768 closing brackets fit within 32767, so most of them stay open.
        text.truncate(32767);
        EvaluateExpression(text);
    }
}

} // namespace
