// The expression evaluator and the value routines.
//
// The evaluator's rule: a text is split at the operator that binds least (the rightmost of that level, so
// every operator groups from the left), both sides are evaluated by the same rule, right side first, and
// combined. Done literally that re-scans the text for every split, which is quadratic in its length. Here the
// text is scanned once: the parenthesis depth before every character, and for each depth the chain of
// positions at that depth, give each part's split points and parenthesis faults without re-reading it. The
// split points of one level form a tree (rightmost minimum at the root) that is walked in the literal order,
// so values, faults and the order in which faults overwrite each other are those of the literal rule.
#include "calc/Lib1.h"

#include "core/mdlGlobal.h"
#include "platform/jet/Jet.h"
#include "platform/vb/Vb.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace {

constexpr int kMaxTextLength = 32767;
// Parentheses and function arguments nested deeper than this give 0 for the operation that holds them, as if
// the stack had run out; no typed expression comes near it.
constexpr int kMaxNesting = 500;
// Texts up to this length are evaluated without touching the heap.
constexpr int kInlineLength = 256;
constexpr int kNone = -1;    // no split point
constexpr int kUnbuilt = -2; // the part's split tree is not built yet

// The binding level of each operator character (0: no operator), looked up rather than switched on: the
// evaluator asks it of every character it walks.
constexpr auto kOpLevels = [] {
    std::array<unsigned char, 128> levels{};
    levels['+'] = levels['-'] = 4;
    levels['%'] = 5;
    levels['\\'] = 6;
    levels['*'] = levels['/'] = 8;
    levels['^'] = 9;
    return levels;
}();

int OpLevel(char16_t c) {
    return c < 128 ? kOpLevels[c] : 0;
}

enum class Fault { None, TooMany, Missing, NotANumber };

// The result of evaluating one part: `failed` when the part as a whole was no number.
struct Part {
    double value = 0;
    bool failed = false;
};

bool IsDigit(char16_t c) {
    return c >= '0' && c <= '9';
}

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t kExactWhole = std::uint64_t(1) << 53;

// Digits with at most one decimal separator and no exponent, when their digits as a whole number stay within
// 2^53 and the decimals within 22: the whole number and the power of ten are then exact doubles and one
// division rounds once, so the value is the one the full conversion gives. False for anything else.
bool ReadShortNumber(const char16_t* p, int len, char16_t decimal, double* value) {
    std::uint64_t whole = 0;
    int i = 0, digits = 0, decimals = 0;
    bool separator = false;
    for (; i < len; ++i) {
        const char16_t c = p[i];
        if (IsDigit(c)) {
            whole = whole * 10 + std::uint64_t(c - '0');
            if (whole > kExactWhole) return false;
            ++digits;
            decimals += separator;
        } else if (c == decimal && !separator) {
            separator = true;
        } else {
            return false;
        }
    }
    if (digits == 0 || decimals > 22) return false;
    *value = decimals == 0 ? double(whole) : double(whole) / kExactPowersOfTen[decimals];
    return true;
}

// Digits, the decimal separator and an unsigned exponent, read without allocating for typical lengths; false
// for anything else, which then goes to the full conversion.
bool ReadPlainNumber(const char16_t* p, int len, char16_t decimal, double* value) {
    char inlineBuf[kInlineLength + 8];
    std::vector<char> heapBuf;
    char* buf = inlineBuf;
    if (len > kInlineLength) {
        heapBuf.resize(size_t(len) + 8);
        buf = heapBuf.data();
    }
    int i = 0, out = 0, digits = 0;
    for (; i < len && IsDigit(p[i]); ++i, ++digits)
        buf[out++] = char(p[i]);
    if (i < len && p[i] == decimal) {
        buf[out++] = '.';
        for (++i; i < len && IsDigit(p[i]); ++i, ++digits)
            buf[out++] = char(p[i]);
    }
    if (digits == 0) return false;
    if (i < len && (p[i] == 'E' || p[i] == 'e')) {
        buf[out++] = 'e';
        const int start = ++i;
        for (; i < len && IsDigit(p[i]); ++i)
            buf[out++] = char(p[i]);
        if (i == start) return false;
    }
    if (i != len) return false;
    const auto r = std::from_chars(buf, buf + out, *value);
    return r.ec == std::errc() && r.ptr == buf + out && std::isfinite(*value);
}

// Buffers for one evaluation, on the stack for typical texts.
struct Workspace {
    explicit Workspace(int n) {
        const size_t ints = size_t(n + 1) * 7 + size_t(2 * n + 3);
        if (n <= kInlineLength) {
            intBase = inlineInts;
            dblBase = inlineDoubles;
            text = inlineText;
        } else {
            heapInts.resize(ints);
            heapDoubles.resize(size_t(n + 1));
            heapText.resize(size_t(n + 1));
            intBase = heapInts.data();
            dblBase = heapDoubles.data();
            text = heapText.data();
        }
    }
    int* intBase;
    double* dblBase;
    char16_t* text;

private:
    int inlineInts[(kInlineLength + 1) * 7 + 2 * kInlineLength + 3];
    double inlineDoubles[kInlineLength + 1];
    char16_t inlineText[kInlineLength + 1];
    std::vector<int> heapInts;
    std::vector<double> heapDoubles;
    std::vector<char16_t> heapText;
};

class Evaluator {
public:
    Evaluator(const QString& typed, Workspace& ws, int size);
    Part Run();
    void RecordLastFault() const;
    int FailNumber() const { return failNumber_; }
    // True when an operation gave an infinity or NaN: a value no quantity can hold.
    bool NonFinite() const { return nonFinite_; }

private:
    // Callable parts: [a, b) of the text without blanks. `root` is the part's split tree, or kNone.
    Part Call(int a, int b, int root, bool outer);
    Part CallNewLevel(int a, int b);
    double Spine(int a, int b, int root, bool outer);
    Part RightOf(int pos, int end);
    Part Leaf(int a, int b, bool outer);
    bool Function(int a, int b, double* value);
    bool Number(int a, int b, double* value, int* errorNumber);
    int Collect(int a, int b);
    bool IsSplitPoint(int j) const;
    void ScanFaults(int a, int b, bool outer);
    void Record(Fault f, int a, int b, bool outer);
    bool Apply(char16_t op, double l, double r, double* out);

    const QString& typed_; // the text as typed, blanks included
    const char16_t* s_;
    int n_;
    int* depth_;     // parenthesis depth before each position (n + 1)
    int* nextSame_;  // next position at the same depth
    int* nextLower_; // next position at a lower depth
    int* left_;      // split tree: left and right children of a split point
    int* right_;
    int* up_; // the split point above, while a spine is walked
    int* stack_;
    double* rightValue_;
    int nesting_ = 0;
    char16_t decimal_ = 0;

    Fault fault_ = Fault::None;
    int faultA_ = 0, faultB_ = 0;
    bool faultOuter_ = false;
    int failNumber_ = 0;
    bool nonFinite_ = false;
};

// Copies the text without its blanks into the workspace, with the depth before each position, in one pass;
// the workspace is sized for the text as typed (`size`).
Evaluator::Evaluator(const QString& typed, Workspace& ws, int size) : typed_(typed), s_(ws.text) {
    int* p = ws.intBase;
    auto take = [&p](int count) {
        int* r = p;
        p += count;
        return r;
    };
    depth_ = take(size + 1);
    nextSame_ = take(size + 1);
    nextLower_ = take(size + 1);
    left_ = take(size + 1);
    right_ = take(size + 1);
    up_ = take(size + 1);
    stack_ = take(size + 1);
    int* lastAt = take(2 * size + 3); // indexed by depth + size + 1
    rightValue_ = ws.dblBase;

    int n = 0, depth = 0, lowest = 0, highest = 0;
    depth_[0] = 0;
    for (QChar qc : typed) {
        const char16_t c = qc.unicode();
        if (c == ' ') continue;
        ws.text[n++] = c;
        depth += (c == '(') - (c == ')');
        depth_[n] = depth;
        lowest = std::min(lowest, depth);
        highest = std::max(highest, depth);
    }
    n_ = n;
    const int none = n + 1;
    if (lowest == 0 && highest == 0) {
        // No parentheses: every position is at depth 0, none lower.
        for (int i = 0; i <= n; ++i) {
            nextSame_[i] = i + 1;
            nextLower_[i] = none;
        }
        return;
    }
    // Only the depths the text reaches, and the one below the lowest, are looked up.
    for (int k = lowest + size; k <= highest + size + 1; ++k)
        lastAt[k] = none;
    for (int i = n; i >= 0; --i) {
        const int d = depth_[i] + size + 1;
        nextSame_[i] = lastAt[d];
        nextLower_[i] = lastAt[d - 1];
        lastAt[d] = i;
    }
}

Part Evaluator::Run() {
    return Call(0, n_, kUnbuilt, true);
}

void Evaluator::Record(Fault f, int a, int b, bool outer) {
    fault_ = f;
    faultA_ = a;
    faultB_ = b;
    faultOuter_ = outer;
}

void Evaluator::ScanFaults(int a, int b, bool outer) {
    if (nextLower_[a] <= b) Record(Fault::TooMany, a, b, outer);
    if (depth_[b] > depth_[a]) Record(Fault::Missing, a, b, outer);
}

// Only the last fault is written out: each one overwrites the one before.
void Evaluator::RecordLastFault() const {
    if (fault_ == Fault::None) return;
    const char* prefix = fault_ == Fault::TooMany   ? "Too many )s in "
                         : fault_ == Fault::Missing ? "Missing ) in "
                                                    : "Error evaluating ";
    LastDbResult = 100;
    LastErrorText =
        QLatin1String(prefix) + (faultOuter_ ? typed_ : QString::fromUtf16(s_ + faultA_, faultB_ - faultA_));
}

// An operator splits its part unless it is a sign: "+" or "-" right after an operator or "(".
bool Evaluator::IsSplitPoint(int j) const {
    const char16_t c = s_[j];
    if (OpLevel(c) == 0) return false;
    if (c != '+' && c != '-') return true;
    return !(j == 0 || s_[j - 1] == '(' || OpLevel(s_[j - 1]) != 0);
}

// Builds the split tree of the operators at the depth of `a` in [a, b): the rightmost operator of the lowest
// level at the root. Returns the root, or kNone.
int Evaluator::Collect(int a, int b) {
    int top = 0;
    int topLevel = 0; // the level of the operator on top of the stack
    for (int j = a; j < b; j = nextSame_[j]) {
        if (!IsSplitPoint(j)) continue;
        const int level = OpLevel(s_[j]);
        int last = kNone;
        while (top > 0 && topLevel >= level) {
            last = stack_[--top];
            topLevel = top > 0 ? OpLevel(s_[stack_[top - 1]]) : 0;
        }
        topLevel = level;
        left_[j] = last;
        right_[j] = kNone;
        if (top > 0) right_[stack_[top - 1]] = j;
        stack_[top++] = j;
    }
    return top > 0 ? stack_[0] : kNone;
}

// One call of the literal rule on [a, b).
Part Evaluator::Call(int a, int b, int root, bool outer) {
    if (a == b || (b - a == 1 && s_[a] == '.')) return {};
    if (root == kUnbuilt) root = Collect(a, b);
    if (root != kNone) return {Spine(a, b, root, outer), false};
    return Leaf(a, b, outer);
}

Part Evaluator::CallNewLevel(int a, int b) {
    if (nesting_ >= kMaxNesting) return {0, true};
    ++nesting_;
    const Part p = Call(a, b, kUnbuilt, false);
    --nesting_;
    return p;
}

Part Evaluator::RightOf(int pos, int end) {
    if (pos + 1 == end) return {1, false}; // an empty right part counts as "1"
    return Call(pos + 1, end, right_[pos], false);
}

bool Combine(char16_t op, double l, double r, double* out) {
    switch (op) {
    case '+':
        *out = l + r;
        return true;
    case '-':
        *out = l - r;
        return true;
    case '*':
        *out = l * r;
        return true;
    case '/':
        *out = l / r;
        return true;
    case '%':
        *out = l / 100 * r;
        return true;
    case '^': {
        const double v = std::pow(l, r);
        // A root of a negative number fails the operation; an overflow is kept, and refuses the whole text.
        if (std::isnan(v) && !std::isnan(l) && !std::isnan(r)) return false;
        *out = v;
        return true;
    }
    case '\\': {
        int e1 = 0, e2 = 0;
        const qint32 li = vb::CLng(l, &e1);
        const qint32 ri = vb::CLng(r, &e2);
        if (e1 || e2 || std::isnan(l) || std::isnan(r) || ri == 0) return false;
        if (li == std::numeric_limits<qint32>::min() && ri == -1) return false;
        *out = li / ri;
        return true;
    }
    default:
        return false;
    }
}

bool Evaluator::Apply(char16_t op, double l, double r, double* out) {
    if (!Combine(op, l, r, out)) return false;
    if (!std::isfinite(*out)) nonFinite_ = true;
    return true;
}

// Evaluates a part that has split points. The chain of left children (the spine) is walked in a loop, so a
// long run of operators of one level costs no stack; right children hold only higher levels, so recursion
// through them is at most five deep per level of parentheses. In the literal order each split point's right
// part goes first ("\": its left part first), and a failing part gives 0 for its operation and skips the
// rest.
double Evaluator::Spine(int a, int b, int root, bool outer) {
    int parent = kNone;
    int cur = root;
    int end = b;
    double value = 0;
    for (;;) {
        ScanFaults(a, end, outer && cur == root);
        up_[cur] = parent;
        const char16_t op = s_[cur];
        if (op != '\\') {
            const Part r = RightOf(cur, end);
            if (r.failed) {
                value = 0;
                break;
            }
            rightValue_[cur] = r.value;
        }
        if (left_[cur] == kNone) {
            const Part l = Call(a, cur, kNone, false);
            double r = rightValue_[cur];
            bool ok = !l.failed;
            if (ok && op == '\\') {
                const Part rp = RightOf(cur, end);
                ok = !rp.failed;
                r = rp.value;
            }
            if (!ok || !Apply(op, l.value, r, &value)) value = 0;
            break;
        }
        parent = cur;
        end = cur;
        cur = left_[cur];
    }
    // Back up the spine: each split point combines the value from below with its right part.
    for (int p = up_[cur]; p != kNone; p = up_[p]) {
        const char16_t op = s_[p];
        double r = rightValue_[p];
        if (op == '\\') {
            const int pEnd = up_[p] == kNone ? b : up_[p];
            const Part rp = RightOf(p, pEnd);
            if (rp.failed) {
                value = 0;
                continue;
            }
            r = rp.value;
        }
        if (!Apply(op, value, r, &value)) value = 0;
    }
    return value;
}

// A part without split points: parentheses and signs around a function or a number. Wrappers are peeled in a
// loop; a failure inside the innermost wrapper gives 0 for it (not minus 0), and the signs outside still
// apply.
Part Evaluator::Leaf(int a, int b, bool outer) {
    bool wrapped = false;
    bool negate = false;
    bool negateOutside = false; // the signs outside the innermost wrapper
    double value = 0;
    for (;;) {
        if (a == b || (b - a == 1 && s_[a] == '.')) break;
        ScanFaults(a, b, outer);
        if (s_[a] == '(' && s_[b - 1] == ')' && b - a >= 2) {
            wrapped = true;
            negateOutside = negate;
            ++a;
            --b;
            outer = false;
            if (a == b || (b - a == 1 && s_[a] == '.')) break;
            const int root = Collect(a, b);
            if (root != kNone) {
                if (nesting_ < kMaxNesting) {
                    ++nesting_;
                    value = Spine(a, b, root, false);
                    --nesting_;
                }
                break;
            }
            continue;
        }
        if (s_[a] == '-' || s_[a] == '+') {
            wrapped = true;
            negateOutside = negate;
            if (s_[a] == '-') negate = !negate;
            ++a;
            outer = false;
            continue;
        }
        if (Function(a, b, &value)) break;
        int errorNumber = 0;
        if (Number(a, b, &value, &errorNumber)) break;
        Record(Fault::NotANumber, a, b, outer);
        failNumber_ = errorNumber;
        if (!wrapped) return {0, true};
        value = 0;
        negate = negateOutside;
        break;
    }
    return {negate ? -value : value, false};
}

// A function form name(argument); false when the part is not one, so that it is read as a number.
bool Evaluator::Function(int a, int b, double* value) {
    if (s_[b - 1] != ')' || b - a <= 5) return false;
    // The name is at most nine characters before its "(".
    int q = a;
    while (q < b && q - a <= 9 && s_[q] != '(')
        ++q;
    if (q >= b || q - a > 9) return false;
    char name[10] = {};
    for (int i = a; i < q; ++i) {
        const char16_t c = s_[i];
        if (c > 127) return false;
        name[i - a] = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    const std::string_view fn(name, size_t(q - a));
    if (fn != "sin" && fn != "cos" && fn != "tan" && fn != "sqr" && fn != "factorial") return false;
    const Part arg = CallNewLevel(q + 1, b - 1);
    *value = 0;
    if (arg.failed) return true;
    const double x = arg.value;
    double v = 0;
    if (fn == "factorial") {
        v = Factorial(x);
    } else {
        v = fn == "sin" ? std::sin(x) : fn == "cos" ? std::cos(x) : fn == "tan" ? std::tan(x) : std::sqrt(x);
        if (std::isnan(v) && !std::isnan(x)) v = 0; // refused by the run time (root of a negative number)
    }
    *value = v;
    return true;
}

bool Evaluator::Number(int a, int b, double* value, int* errorNumber) {
    if (decimal_ == 0) decimal_ = vb::DecimalSeparator().unicode();
    if (ReadShortNumber(s_ + a, b - a, decimal_, value) || ReadPlainNumber(s_ + a, b - a, decimal_, value))
        return true;
    // A text stored by a machine of another locale: its decimal separator is one too (texts are stored
    // without digit grouping, so a single separator is a decimal one).
    for (QChar other : vb::LocaleDecimalSeparators())
        if (other.unicode() != decimal_ && ReadPlainNumber(s_ + a, b - a, other.unicode(), value))
            return true;
    int err = 0;
    *value = vb::CDblFormatted(QString::fromUtf16(s_ + a, b - a), &err);
    *errorNumber = err;
    return err == 0;
}

// Signs, operators and parentheses alone ("--", "+", "()") hold no digit or letter.
bool HasDigitOrLetter(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

// Nothing but blanks, or a lone "." among them: the value 0 by the rule's first step.
bool IsEmptyOrPoint(const QString& text) {
    int points = 0;
    for (QChar c : text) {
        if (c == QLatin1Char('.'))
            ++points;
        else if (c != QLatin1Char(' '))
            return false;
    }
    return points <= 1;
}

CalcError EvaluationError(const QString& text, int number) {
    return {number, QStringLiteral("EvaluateExpression"),
            QStringLiteral("Error evaluating '") + text + QStringLiteral("' as a constant.")};
}

// A text the evaluator refuses as a whole: 0, the fault recorded as for a text that is no number.
double Refused(const QString& text, int number, CalcError* error) {
    LastDbResult = 100;
    LastErrorText = QStringLiteral("Error evaluating ") + text;
    if (error) *error = EvaluationError(text, number);
    return 0;
}

} // namespace

double EvaluateExpression(const QString& text, CalcError* error) {
    if (text.size() > kMaxTextLength) return 0;
    // A text that is one short number is read as the evaluation would read it, without its workspace.
    if (text.size() <= 20) {
        char16_t digits[20];
        int n = 0;
        for (QChar c : text)
            if (c != QLatin1Char(' ')) digits[n++] = c.unicode();
        double value = 0;
        if (ReadShortNumber(digits, n, vb::DecimalSeparator().unicode(), &value))
            return value == 0 ? 0.0 : value;
    }
    // Signs and operators without a digit ("--", "+") are a slip of the keyboard, not a zero.
    if (!HasDigitOrLetter(text) && !IsEmptyOrPoint(text)) return Refused(text, vb::kErrTypeMismatch, error);
    Workspace ws(int(text.size()));
    Evaluator ev(text, ws, int(text.size()));
    const Part result = ev.Run();
    ev.RecordLastFault();
    if (result.failed) {
        if (error) *error = EvaluationError(text, ev.FailNumber());
        return 0;
    }
    // A division by zero or an overflow anywhere in the text: no quantity can hold what it gives.
    if (ev.NonFinite() || !std::isfinite(result.value)) return Refused(text, vb::kErrOverflow, error);
    return result.value == 0 ? 0.0 : result.value;
}

double EvaluateStoredExpression(const QString& text, CalcError* error) {
    CalcError refused;
    const double value = EvaluateExpression(text, &refused);
    // The fault stays recorded; only the error is not passed on.
    if (refused.number == vb::kErrTypeMismatch && !HasDigitOrLetter(text)) return 0;
    if (error && refused.number != 0) *error = refused;
    return value;
}

double Factorial(double n, CalcError* error) {
    if (!(n == std::floor(n))) {
        if (error) {
            error->number = kErrFactorialArgument;
            error->source = QStringLiteral("Factorial");
            error->description = QStringLiteral("Argument must be an integer in Factorial(") +
                                 vb::FormatNumber(n, QStringLiteral("General Number")) + QLatin1Char(')');
        }
        return 0;
    }
    double product = 1;
    // Once n is beyond 2^53 the factors stop decreasing, but the product overflows within a few steps.
    for (double k = n; k >= 2; k -= 1) {
        product *= k;
        if (std::isinf(product)) {
            if (error) *error = {vb::kErrOverflow, QStringLiteral("Factorial"), QStringLiteral("Overflow")};
            return 0;
        }
    }
    return product;
}

QVariant NullToDefault(const QVariant& value, const QVariant& defaultValue) {
    return value.isNull() ? defaultValue : value;
}

QVariant NumericOrDefault(const QVariant& value, const QVariant& defaultValue) {
    return vb::IsNumeric(value) ? value : defaultValue;
}

double NumericOrZeroFormatted(const QVariant& value) {
    if (!vb::IsNumeric(value)) return 0;
    if (value.typeId() == QMetaType::QString) return vb::CDblFormatted(value.toString());
    return value.toDouble();
}

double SafeDivisor(double value) {
    return value < 0.0001 ? 1 : value;
}

QVariant SafeDivisor(const QVariant& value) {
    if (value.isNull()) return value;
    const double v =
        value.typeId() == QMetaType::QString ? vb::CDblFormatted(value.toString()) : value.toDouble();
    return v < 0.0001 ? QVariant(1.0) : value;
}

QString EscapeQuotes(const QString& text) {
    return jet::EscapeQuotes(text);
}

QVariant TextToNumber(const QString& text) {
    if (vb::IsNumeric(text)) return text;
    const double v = vb::Val(text);
    return v != 0 ? QVariant(v) : QVariant(0.0);
}

std::optional<double> StoredFigure(const QVariant& v) {
    if (v.typeId() == QMetaType::QString) {
        double value = 0;
        if (vb::ParseStoredNumber(v.toString(), &value)) return value;
        return vb::ReadStoredNumber(v.toString());
    }
    bool ok = false;
    const double value = v.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}
