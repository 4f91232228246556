#include "platform/excel/FormulaEval.h"

#include "platform/vb/FineSum.h"

#include <QDate>
#include <QDateTime>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <unordered_map>

namespace excel {

// The values inside a computation, named so that the read formulas kept by the evaluator can hold them.
namespace evaluation {

// A value inside a computation: an empty cell stays empty until an operator says what it is taken for.
struct EvalValue {
    enum Kind { Empty, Number, Text, Bool, Error };
    Kind kind = Empty;
    double number = 0;
    QString text;
    static EvalValue Num(double d) {
        if (!std::isfinite(d)) return Err("#NUM!");
        return {Number, d, {}};
    }
    static EvalValue Str(const QString& s) { return {Text, 0, s}; }
    static EvalValue Truth(bool b) { return {Bool, b ? 1.0 : 0.0, {}}; }
    static EvalValue Err(const char* e) { return {Error, 0, QString::fromLatin1(e)}; }
};

// A computed value, or the cells a reference names (kept as a reference for SUM, which reads ranges).
struct EvalOperand {
    EvalValue value;
    const Worksheet* sheet = nullptr;
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    bool IsReference() const { return sheet != nullptr; }
    bool IsOneCell() const { return row1 == row2 && col1 == col2; }
};

// A form the evaluator does not know; the formula is left Unknown.
struct UnknownForm {
    QString why;
};

// A formula reached at the deepest nesting followed: it is computed on its own, then its chain again.
struct NestedTooDeep {
    const Worksheet* sheet;
    int row, column;
};

constexpr int kMaxNesting = 400;

double SerialOf(const QDateTime& dt) {
    static const QDate base(1899, 12, 30);
    return double(base.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

// A cell's value as a formula reads it; a text that the file writes as a blank cell is empty.
EvalValue StoredValue(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return EvalValue::Num(v.toDouble());
    case QMetaType::Bool:
        return EvalValue::Truth(v.toBool());
    case QMetaType::QDate:
        return EvalValue::Num(SerialOf(v.toDate().startOfDay()));
    case QMetaType::QDateTime:
        return EvalValue::Num(SerialOf(v.toDateTime()));
    default: {
        if (const QString code = ErrorCode(v); !code.isEmpty()) return {EvalValue::Error, 0, code};
        const QString s = v.toString();
        return s.isEmpty() ? EvalValue{} : EvalValue::Str(s);
    }
    }
}

EvalValue FromResult(const FormulaValue& v) {
    switch (v.kind) {
    case FormulaValue::Kind::Number:
        return EvalValue::Num(v.number);
    case FormulaValue::Kind::Text:
        return EvalValue::Str(v.text);
    case FormulaValue::Kind::Bool:
        return EvalValue::Truth(v.number != 0);
    case FormulaValue::Kind::Error:
        return {EvalValue::Error, 0, v.text};
    case FormulaValue::Kind::Unknown:
        break;
    }
    throw UnknownForm{v.text};
}

FormulaValue ToResult(const EvalValue& v) {
    switch (v.kind) {
    case EvalValue::Empty:
        return {};
    case EvalValue::Number:
        return {FormulaValue::Kind::Number, v.number, {}};
    case EvalValue::Text:
        return {FormulaValue::Kind::Text, 0, v.text};
    case EvalValue::Bool:
        return {FormulaValue::Kind::Bool, v.number, {}};
    case EvalValue::Error:
        break;
    }
    return {FormulaValue::Kind::Error, 0, v.text};
}

// A number taken for arithmetic: a truth is 1 or 0, a text that is wholly a number is that number.
EvalValue AsNumber(const EvalValue& v) {
    switch (v.kind) {
    case EvalValue::Empty:
        return EvalValue::Num(0);
    case EvalValue::Text: {
        bool ok = false;
        const double d = v.text.trimmed().toDouble(&ok);
        return ok ? EvalValue::Num(d) : EvalValue::Err("#VALUE!");
    }
    case EvalValue::Bool:
        return EvalValue::Num(v.number);
    default:
        return v;
    }
}

// A number as a join shows it: up to 15 significant digits, no trailing zeros.
QString JoinedNumber(double d) {
    QString s = QString::number(d, 'g', 15);
    const qsizetype e = s.indexOf(u'e');
    if (e >= 0) s[e] = u'E';
    return s;
}

EvalValue AsText(const EvalValue& v) {
    switch (v.kind) {
    case EvalValue::Empty:
        return EvalValue::Str({});
    case EvalValue::Number:
        return EvalValue::Str(JoinedNumber(v.number));
    case EvalValue::Bool:
        return EvalValue::Str(v.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    default:
        return v;
    }
}

// The truth IF tests: a number is true unless 0, a text only when it reads TRUE or FALSE.
EvalValue AsTruth(const EvalValue& v) {
    switch (v.kind) {
    case EvalValue::Empty:
        return EvalValue::Truth(false);
    case EvalValue::Number:
    case EvalValue::Bool:
        return EvalValue::Truth(v.number != 0);
    case EvalValue::Text:
        if (v.text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) return EvalValue::Truth(true);
        if (v.text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) return EvalValue::Truth(false);
        return EvalValue::Err("#VALUE!");
    case EvalValue::Error:
        break;
    }
    return v;
}

// A formula's value: an empty cell it ends on is 0.
EvalValue NumberIfEmpty(const EvalValue& v) {
    return v.kind == EvalValue::Empty ? EvalValue::Num(0) : v;
}

// Numbers before texts before truths; an empty value is taken as the other side's kind; texts compare
// without case.
int Ordering(EvalValue a, EvalValue b) {
    if (a.kind == EvalValue::Empty && b.kind == EvalValue::Empty) return 0;
    auto emptyAs = [](EvalValue& v, EvalValue::Kind kind) {
        if (v.kind == EvalValue::Empty) v = {kind, 0, {}};
    };
    emptyAs(a, b.kind);
    emptyAs(b, a.kind);
    const auto rank = [](EvalValue::Kind k) {
        return k == EvalValue::Number ? 0 : k == EvalValue::Text ? 1 : 2;
    };
    if (a.kind != b.kind) return rank(a.kind) < rank(b.kind) ? -1 : 1;
    if (a.kind == EvalValue::Text) return a.text.compare(b.text, Qt::CaseInsensitive);
    return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
}

// Rounds half away from zero at the digits asked for, on the number as 15 significant digits show it (so
// that 1.005 rounds up, as written).
double RoundAt(double x, int digits) {
    // The powers of ten up to 1e22 are exact: read from a table rather than worked out for every amount.
    static constexpr double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const int places = std::abs(digits);
    const double scale = places < int(std::size(kExact)) ? kExact[places] : std::pow(10.0, places);
    double scaled = digits >= 0 ? x * scale : x / scale;
    // Showing 15 digits moves a number by less than 1e-14 of it: unless that reaches a half, the whole
    // number is the same without the costly text (most amounts are far from a half).
    const double nearestHalf = std::floor(scaled) + 0.5;
    const bool clearOfHalf =
        std::abs(scaled) < 1e13 && std::abs(scaled - nearestHalf) > std::abs(scaled) * 1e-13;
    if (!clearOfHalf) scaled = QString::number(scaled, 'g', 15).toDouble();
    const double whole = std::round(scaled);
    return digits >= 0 ? whole / scale : whole * scale;
}

// Letters, digits, "_", "." and "$": what a function's, a sheet's or a cell's name is made of.
bool IsWordCharacter(QChar c) {
    const char16_t u = c.unicode();
    if (u < 128)
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
               u == u'_' || u == u'.' || u == u'$';
    return c.isLetterOrNumber();
}

// The end of the quoted part that starts at `at` (a text in double quotes, a sheet name in single ones; a
// doubled quote stays inside).
qsizetype QuotedEnd(QStringView text, qsizetype at) {
    const QChar quote = text[at];
    qsizetype i = at + 1;
    while (i < text.size()) {
        if (text[i] != quote) {
            ++i;
        } else if (i + 1 < text.size() && text[i + 1] == quote) {
            i += 2;
        } else {
            return i + 1;
        }
    }
    return i;
}

// The cell a whole word names ("B12", "$B$12"): 1 to 3 letters, then digits, inside the sheet. False when the
// word is no cell's name.
bool CellNamed(QStringView word, int& row, int& column) {
    qsizetype i = word.startsWith(u'$') ? 1 : 0;
    int letters = 0;
    column = 0;
    for (; i < word.size(); ++i) {
        const char16_t upper = word[i].unicode() & ~char16_t(0x20);
        if (upper < u'A' || upper > u'Z') break;
        if (++letters > 3) return false;
        column = column * 26 + (upper - u'A' + 1);
    }
    if (i < word.size() && word[i] == u'$') ++i;
    qint64 number = 0;
    int digits = 0;
    for (; i < word.size() && word[i] >= u'0' && word[i] <= u'9'; ++i) {
        if (++digits > 8) return false;
        number = number * 10 + (word[i].unicode() - u'0');
    }
    row = int(number);
    return i == word.size() && letters > 0 && digits > 0 && column <= kMaxColumns && number >= 1 &&
           number <= kMaxRows;
}

// Marks a reference in a shape; a formula holding it has no shape.
constexpr char16_t kReferenceMark = u'\uFFFF';

void AppendNumber(std::u16string& key, int n) {
    char16_t digits[12];
    int count = 0;
    unsigned magnitude = n < 0 ? 0u - unsigned(n) : unsigned(n);
    do {
        digits[count++] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (n < 0) key.push_back(u'-');
    while (count > 0)
        key.push_back(digits[--count]);
}

} // namespace evaluation

using namespace evaluation;

namespace {

// The shape of the formula in the cell (row, column): its text with each cell's name outside quotes written
// as its distance from that cell, so that the formulas a column repeats have one shape; `starts` takes where
// those names start. False when the text cannot be given a shape.
bool ShapeOf(QStringView text, int row, int column, std::u16string& key, std::vector<qsizetype>& starts) {
    key.clear();
    starts.clear();
    qsizetype copied = 0; // the text before this is in the key
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == kReferenceMark) return false;
        if (c == u'"' || c == u'\'') {
            i = QuotedEnd(text, i);
            continue;
        }
        if (!IsWordCharacter(c)) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && IsWordCharacter(text[end]))
            ++end;
        // A sheet's or a function's name is followed by "!" or "(".
        const bool named = end < text.size() && (text[end] == u'!' || text[end] == u'(');
        int r = 0, col = 0;
        if (!named && CellNamed(text.mid(i, end - i), r, col)) {
            key.append(text.utf16() + copied, size_t(i - copied));
            starts.push_back(i);
            key.push_back(kReferenceMark);
            AppendNumber(key, r - row);
            key.push_back(u',');
            AppendNumber(key, col - column);
            copied = end;
        }
        i = end;
    }
    key.append(text.utf16() + copied, size_t(text.size() - copied));
    return true;
}

} // namespace

// A formula read once: its parts as a tree, each cell reference kept as its distance from the formula's cell,
// so that the formulas a column repeats (the same text but for their references) share one reading.
struct FormulaEvaluator::Formula {
    enum class Op : uint8_t {
        Value, // a literal, a missing argument or a reference to a sheet the workbook lacks
        Reference,
        Negate,
        Add,
        Subtract,
        Multiply,
        Divide,
        Power,
        Join,
        Compare,
        Sum,
        If,
        Round
    };
    enum class Compare : uint8_t { Equal, Unequal, Less, Greater, AtMost, AtLeast };
    struct Node {
        Op op = Op::Value;
        Compare compare = Compare::Equal;
        EvalValue value;
        // A reference: its sheet (nullptr: the formula's own) and its corners, from the formula's cell.
        const Worksheet* sheet = nullptr;
        int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
        std::vector<int> args; // the nodes operated on, in order
    };
    std::vector<Node> nodes;
    int root = 0;
};

// Reads a formula into its tree, lowest binding first: comparisons, &, + -, * /, ^, unary signs, then single
// values. Where each reference starts is noted, so that the reading can be checked against the shape.
class FormulaEvaluator::Reader {
public:
    using Formula = FormulaEvaluator::Formula;
    using Op = Formula::Op;

    Reader(const FormulaEvaluator& eval, const Worksheet& sheet, int row, int column, QStringView text)
        : eval_(eval), sheet_(sheet), row_(row), column_(column), text_(text) {}

    Formula Run() {
        if (!Accept(u'=')) throw UnknownForm{QStringLiteral("no \"=\" at the start")};
        formula_.root = Comparison();
        SkipBlanks();
        if (at_ < text_.size()) throw UnknownForm{"unexpected \"" + text_.mid(at_).toString() + "\""};
        return std::move(formula_);
    }
    // The places where the references read start, in order.
    const std::vector<qsizetype>& ReferenceStarts() const { return references_; }

private:
    int Add(Formula::Node node) {
        formula_.nodes.push_back(std::move(node));
        return int(formula_.nodes.size() - 1);
    }
    int Operation(Op op, std::vector<int> args) {
        Formula::Node node;
        node.op = op;
        node.args = std::move(args);
        return Add(std::move(node));
    }
    int Literal(EvalValue value) {
        Formula::Node node;
        node.value = std::move(value);
        return Add(std::move(node));
    }

    int Comparison() {
        int left = Join();
        for (;;) {
            SkipBlanks();
            Formula::Compare compare;
            if (!ComparisonOperator(compare)) return left;
            const int right = Join();
            left = Operation(Op::Compare, {left, right});
            formula_.nodes[size_t(left)].compare = compare;
        }
    }

    // The comparison at the reading place, read past; false (nothing read) when there is none.
    bool ComparisonOperator(Formula::Compare& op) {
        using Compare = Formula::Compare;
        if (at_ >= text_.size()) return false;
        const char16_t c = text_[at_].unicode();
        const char16_t next = at_ + 1 < text_.size() ? text_[at_ + 1].unicode() : u'\0';
        int length = 1;
        if (c == u'=') {
            op = Compare::Equal;
        } else if (c == u'<') {
            op = next == u'>' ? Compare::Unequal : next == u'=' ? Compare::AtMost : Compare::Less;
            length = op == Compare::Less ? 1 : 2;
        } else if (c == u'>') {
            op = next == u'=' ? Compare::AtLeast : Compare::Greater;
            length = op == Compare::Greater ? 1 : 2;
        } else {
            return false;
        }
        at_ += length;
        return true;
    }

    int Join() {
        int left = Additive();
        while (Accept(u'&'))
            left = Operation(Op::Join, {left, Additive()});
        return left;
    }

    int Additive() {
        int left = Multiplicative();
        for (;;) {
            if (Accept(u'+'))
                left = Operation(Op::Add, {left, Multiplicative()});
            else if (Accept(u'-'))
                left = Operation(Op::Subtract, {left, Multiplicative()});
            else
                return left;
        }
    }

    int Multiplicative() {
        int left = Power();
        for (;;) {
            if (Accept(u'*'))
                left = Operation(Op::Multiply, {left, Power()});
            else if (Accept(u'/'))
                left = Operation(Op::Divide, {left, Power()});
            else
                return left;
        }
    }

    int Power() {
        int left = Unary();
        while (Accept(u'^'))
            left = Operation(Op::Power, {left, Unary()});
        return left;
    }

    // A sign binds tighter than ^: -2^2 is 4. A plus sign changes nothing.
    int Unary() {
        if (Accept(u'-')) return Operation(Op::Negate, {Unary()});
        if (Accept(u'+')) return Unary();
        return Primary();
    }

    int Primary() {
        SkipBlanks();
        if (at_ >= text_.size()) throw UnknownForm{QStringLiteral("the formula ends early")};
        const QChar c = text_[at_];
        if (c == u'(') {
            ++at_;
            const int inner = Comparison();
            Expect(u')');
            return inner;
        }
        if (c == u'"') return Literal(EvalValue::Str(QuotedText()));
        if (c.isDigit() || c == u'.') return Literal(NumberLiteral());
        if (c == u'\'') {
            const QString name = QuotedSheetName();
            Expect(u'!');
            return Reference(SheetNamed(name), false);
        }
        const QStringView word = Word();
        if (word.isEmpty()) throw UnknownForm{"unexpected \"" + QString(c) + "\""};
        if (at_ < text_.size() && text_[at_] == u'!') {
            ++at_;
            return Reference(SheetNamed(word), false);
        }
        if (at_ < text_.size() && text_[at_] == u'(') {
            ++at_;
            return Function(word);
        }
        // A cell's name ends in a digit: only other words are compared with the truths.
        if (!word.back().isDigit()) {
            if (word.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
                return Literal(EvalValue::Truth(true));
            if (word.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
                return Literal(EvalValue::Truth(false));
        }
        at_ -= word.size();
        return Reference(nullptr, true);
    }

    // A cell or a range of `sheet` (the formula's own when `own`; nullptr otherwise: a sheet the workbook
    // lacks, which reads as #REF!).
    int Reference(const Worksheet* sheet, bool own) {
        Formula::Node r;
        r.op = Op::Reference;
        std::tie(r.row1, r.col1) = CellReference();
        std::tie(r.row2, r.col2) = std::pair{r.row1, r.col1};
        const qsizetype before = at_;
        SkipBlanks();
        if (Accept(u':')) {
            SkipBlanks();
            std::tie(r.row2, r.col2) = CellReference();
            if (r.row2 < r.row1) std::swap(r.row1, r.row2);
            if (r.col2 < r.col1) std::swap(r.col1, r.col2);
        } else {
            at_ = before;
        }
        if (!own && !sheet) return Literal(EvalValue::Err("#REF!"));
        r.sheet = own ? nullptr : sheet;
        r.row1 -= row_, r.row2 -= row_, r.col1 -= column_, r.col2 -= column_;
        return Add(std::move(r));
    }

    std::pair<int, int> CellReference() {
        const qsizetype start = at_;
        references_.push_back(start);
        Accept(u'$', false);
        int column = 0, letters = 0;
        while (at_ < text_.size() && text_[at_].isLetter() && text_[at_].unicode() < 128 && letters < 4) {
            column = column * 26 + (text_[at_].toUpper().unicode() - 'A' + 1);
            ++at_, ++letters;
        }
        Accept(u'$', false);
        qint64 row = 0;
        int digits = 0;
        while (at_ < text_.size() && text_[at_].isDigit() && digits < 8) {
            row = row * 10 + text_[at_].digitValue();
            ++at_, ++digits;
        }
        const bool wordGoesOn = at_ < text_.size() && (text_[at_].isLetterOrNumber() || text_[at_] == u'_');
        if (letters == 0 || letters > 3 || digits == 0 || wordGoesOn || column > kMaxColumns || row < 1 ||
            row > kMaxRows)
            throw UnknownForm{"the name \"" +
                              text_.mid(start, std::max<qsizetype>(at_ - start, 1)).toString() + "\""};
        return {int(row), column};
    }

    int Function(QStringView name) {
        const auto is = [&](QLatin1String f) {
            return name.size() == f.size() && name.compare(f, Qt::CaseInsensitive) == 0;
        };
        std::vector<int> args;
        SkipBlanks();
        if (!Accept(u')')) {
            do {
                SkipBlanks();
                const bool missing = at_ < text_.size() && (text_[at_] == u',' || text_[at_] == u')');
                args.push_back(missing ? Literal({}) : Comparison());
            } while (Accept(u','));
            Expect(u')');
        }
        const size_t n = args.size();
        if (is(QLatin1String("SUM"))) return Operation(Op::Sum, std::move(args));
        if (is(QLatin1String("IF")) && (n == 2 || n == 3)) return Operation(Op::If, std::move(args));
        if (is(QLatin1String("ROUND")) && n == 2) return Operation(Op::Round, std::move(args));
        throw UnknownForm{QString("the function %1 with %2 arguments").arg(name.toString().toUpper()).arg(n)};
    }

    const Worksheet* SheetNamed(QStringView name) const {
        return name.compare(sheet_.Name(), Qt::CaseInsensitive) == 0 ? &sheet_
                                                                     : eval_.book_.Sheet(name.toString());
    }

    QString QuotedText() {
        // Most texts hold no doubled quote: taken whole.
        const qsizetype close = text_.indexOf(u'"', at_ + 1);
        if (close >= 0 && (close + 1 >= text_.size() || text_[close + 1] != u'"')) {
            const QStringView inner = text_.mid(at_ + 1, close - at_ - 1);
            at_ = close + 1;
            return inner.toString();
        }
        QString s;
        ++at_;
        for (;;) {
            if (at_ >= text_.size()) throw UnknownForm{QStringLiteral("a text without its closing quote")};
            const QChar c = text_[at_++];
            if (c != u'"') {
                s += c;
            } else if (at_ < text_.size() && text_[at_] == u'"') {
                s += c;
                ++at_;
            } else {
                return s;
            }
        }
    }

    QString QuotedSheetName() {
        QString s;
        ++at_;
        for (;;) {
            if (at_ >= text_.size())
                throw UnknownForm{QStringLiteral("a sheet name without its closing quote")};
            const QChar c = text_[at_++];
            if (c != u'\'') {
                s += c;
            } else if (at_ < text_.size() && text_[at_] == u'\'') {
                s += c;
                ++at_;
            } else {
                return s;
            }
        }
    }

    EvalValue NumberLiteral() {
        const qsizetype start = at_;
        auto digits = [&] {
            while (at_ < text_.size() && text_[at_].isDigit())
                ++at_;
        };
        digits();
        if (at_ < text_.size() && text_[at_] == u'.') ++at_, digits();
        if (at_ < text_.size() && (text_[at_] == u'e' || text_[at_] == u'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == u'+' || text_[at_] == u'-')) ++at_;
            digits();
        }
        bool ok = false;
        const double d = text_.mid(start, at_ - start).toDouble(&ok);
        if (!ok) throw UnknownForm{"the number \"" + text_.mid(start, at_ - start).toString() + "\""};
        return EvalValue::Num(d);
    }

    // Letters, digits, "_", "." and "$": a function's, a sheet's or a cell's name.
    QStringView Word() {
        const qsizetype start = at_;
        while (at_ < text_.size() && IsWordCharacter(text_[at_]))
            ++at_;
        return text_.mid(start, at_ - start);
    }

    void SkipBlanks() {
        while (at_ < text_.size() && text_[at_].isSpace())
            ++at_;
    }
    bool Accept(QChar c, bool blanksFirst = true) {
        if (blanksFirst) SkipBlanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    void Expect(QChar c) {
        if (!Accept(c)) throw UnknownForm{"no \"" + QString(c) + "\" where one was due"};
    }

    const FormulaEvaluator& eval_;
    const Worksheet& sheet_;
    const int row_, column_;
    QStringView text_;
    qsizetype at_ = 0;
    Formula formula_;
    std::vector<qsizetype> references_;
};

// Computes a formula's tree for one cell, left to right. An argument that is a reference stays one until it
// is read (SUM reads ranges); every other argument is computed whether or not it is used.
class FormulaEvaluator::Computer {
public:
    using Formula = FormulaEvaluator::Formula;
    using Op = Formula::Op;

    Computer(FormulaEvaluator& eval, const Formula& formula, const Worksheet& sheet, int row, int column)
        : eval_(eval), formula_(formula), sheet_(sheet), row_(row), column_(column) {}

    EvalValue Run() { return Value(Operand(formula_.root)); }

private:
    // Most calls take a few arguments: they are kept without a heap block.
    using Arguments = QVarLengthArray<EvalOperand, 4>;

    EvalValue ValueOf(int node) { return Value(Operand(node)); }

    EvalOperand Operand(int index) {
        const Formula::Node& n = formula_.nodes[size_t(index)];
        switch (n.op) {
        case Op::Value:
            return {n.value};
        case Op::Reference: {
            EvalOperand r;
            r.sheet = n.sheet ? n.sheet : &sheet_;
            r.row1 = row_ + n.row1, r.row2 = row_ + n.row2;
            r.col1 = column_ + n.col1, r.col2 = column_ + n.col2;
            return r;
        }
        case Op::Negate: {
            const EvalValue v = AsNumber(ValueOf(n.args[0]));
            return {v.kind == EvalValue::Number ? EvalValue::Num(-v.number) : v};
        }
        case Op::Add:
        case Op::Subtract:
        case Op::Multiply:
        case Op::Divide:
        case Op::Power:
        case Op::Join:
        case Op::Compare: {
            const EvalValue a = ValueOf(n.args[0]);
            const EvalValue b = ValueOf(n.args[1]);
            return {Binary(n, a, b)};
        }
        case Op::Sum:
        case Op::If:
        case Op::Round:
            break;
        }
        Arguments args;
        for (int a : n.args)
            args.push_back(Operand(a));
        return {Function(n.op, args)};
    }

    static EvalValue Binary(const Formula::Node& n, const EvalValue& a, const EvalValue& b) {
        switch (n.op) {
        case Op::Add:
            return Arithmetic(a, b, std::plus<double>());
        case Op::Subtract:
            return Arithmetic(a, b, std::minus<double>());
        case Op::Multiply:
            return Arithmetic(a, b, std::multiplies<double>());
        case Op::Divide: {
            const EvalValue divisor = AsNumber(b);
            if (AsNumber(a).kind != EvalValue::Error && divisor.kind == EvalValue::Number &&
                divisor.number == 0)
                return EvalValue::Err("#DIV/0!");
            return Arithmetic(a, b, std::divides<double>());
        }
        case Op::Power: {
            const EvalValue x = AsNumber(a), y = AsNumber(b);
            if (x.kind == EvalValue::Number && y.kind == EvalValue::Number && x.number == 0 && y.number == 0)
                return EvalValue::Err("#NUM!");
            return Arithmetic(x, y, [](double p, double q) { return std::pow(p, q); });
        }
        case Op::Join: {
            const EvalValue x = AsText(a), y = AsText(b);
            return x.kind == EvalValue::Error   ? x
                   : y.kind == EvalValue::Error ? y
                                                : EvalValue::Str(x.text + y.text);
        }
        default:
            return Comparison(n.compare, a, b);
        }
    }

    static EvalValue Comparison(Formula::Compare op, const EvalValue& a, const EvalValue& b) {
        using Compare = Formula::Compare;
        if (a.kind == EvalValue::Error) return a;
        if (b.kind == EvalValue::Error) return b;
        const int order = Ordering(a, b);
        return EvalValue::Truth(op == Compare::Equal     ? order == 0
                                : op == Compare::Unequal ? order != 0
                                : op == Compare::Less    ? order < 0
                                : op == Compare::Greater ? order > 0
                                : op == Compare::AtMost  ? order <= 0
                                                         : order >= 0);
    }

    EvalValue Function(Op op, const Arguments& args) {
        if (op == Op::Sum) return Sum(args);
        if (op == Op::If) {
            const EvalValue test = AsTruth(Value(args[0]));
            if (test.kind == EvalValue::Error) return test;
            if (test.number != 0) return Value(args[1]);
            return args.size() == 3 ? Value(args[2]) : EvalValue::Truth(false);
        }
        const EvalValue x = AsNumber(Value(args[0])), digits = AsNumber(Value(args[1]));
        if (x.kind == EvalValue::Error) return x;
        if (digits.kind == EvalValue::Error) return digits;
        return EvalValue::Num(RoundAt(x.number, int(std::trunc(digits.number))));
    }

    // Numbers of the ranges named (their texts and truths passed over), and the values given.
    EvalValue Sum(const Arguments& args) {
        // Kept to the last digit: a column of large amounts totals to the penny.
        vb::FineSum total;
        for (const EvalOperand& a : args) {
            if (!a.IsReference()) {
                const EvalValue v = AsNumber(a.value);
                if (v.kind == EvalValue::Error) return v;
                total += v.number;
                continue;
            }
            const auto& cells = a.sheet->CellMap();
            for (auto it = cells.lower_bound({a.row1, a.col1});
                 it != cells.end() && it->first.first <= a.row2; ++it) {
                const auto [row, column] = it->first;
                if (column < a.col1 || column > a.col2) continue;
                const EvalValue v = CellValue(*a.sheet, row, column, it->second);
                if (v.kind == EvalValue::Error) return v;
                if (v.kind == EvalValue::Number) total += v.number;
            }
        }
        return EvalValue::Num(total.Value());
    }

    // The value an operand stands for: a reference to one cell reads the cell.
    EvalValue Value(const EvalOperand& o) {
        if (!o.IsReference()) return o.value;
        if (!o.IsOneCell()) throw UnknownForm{QStringLiteral("a range outside SUM")};
        return CellValue(*o.sheet, o.row1, o.col1);
    }

    // A cell's value; a formula's is computed first.
    EvalValue CellValue(const Worksheet& sheet, int row, int column) {
        const Cell* cell = eval_.FindCell(sheet, row, column);
        return cell ? CellValue(sheet, row, column, *cell) : EvalValue{};
    }
    EvalValue CellValue(const Worksheet& sheet, int row, int column, const Cell& cell) {
        if (cell.formula.isEmpty()) return StoredValue(cell.value);
        const FormulaValue v = eval_.Evaluate(sheet, row, column, cell);
        if (v.kind == FormulaValue::Kind::Unknown)
            throw UnknownForm{"it refers to " + CellName(row, column) + " of \"" + sheet.Name() +
                              "\", which was not computed: " + v.text};
        return FromResult(v);
    }

    template <class Op2> static EvalValue Arithmetic(const EvalValue& a, const EvalValue& b, Op2 op) {
        const EvalValue x = AsNumber(a), y = AsNumber(b);
        if (x.kind == EvalValue::Error) return x;
        if (y.kind == EvalValue::Error) return y;
        return EvalValue::Num(op(x.number, y.number));
    }

    FormulaEvaluator& eval_;
    const Formula& formula_;
    const Worksheet& sheet_;
    const int row_, column_;
};

// The formulas read, by shape, and the shape of the formula at hand.
struct FormulaEvaluator::Shapes {
    // Nodes: a formula stays put while the ones it refers to are read and added.
    std::unordered_map<std::u16string, Formula> read;
    std::u16string key;
    std::vector<qsizetype> starts;
};

FormulaEvaluator::FormulaEvaluator(const Workbook& book) : book_(book), shapes_(std::make_unique<Shapes>()) {}

FormulaEvaluator::~FormulaEvaluator() = default;

// A formula of a shape read before is computed on that reading. One read for the first time is kept for its
// shape only when its references are the ones the shape names.
FormulaValue FormulaEvaluator::Compute(const Worksheet& sheet, int row, int column, const QString& text) {
    Shapes& shapes = *shapes_;
    const bool shaped = ShapeOf(text, row, column, shapes.key, shapes.starts);
    if (shaped) {
        const auto known = shapes.read.find(shapes.key);
        if (known != shapes.read.end())
            return ToResult(NumberIfEmpty(Computer(*this, known->second, sheet, row, column).Run()));
    }
    Reader reader(*this, sheet, row, column, text);
    Formula formula = reader.Run();
    if (!shaped || reader.ReferenceStarts() != shapes.starts)
        return ToResult(NumberIfEmpty(Computer(*this, formula, sheet, row, column).Run()));
    const Formula& kept = shapes.read.emplace(shapes.key, std::move(formula)).first->second;
    return ToResult(NumberIfEmpty(Computer(*this, kept, sheet, row, column).Run()));
}

const Cell* FormulaEvaluator::FindCell(const Worksheet& sheet, int row, int column) {
    const auto& cells = sheet.CellMap();
    if (&sheet != rowSheet_ || row != rowNumber_) {
        rowSheet_ = &sheet;
        rowNumber_ = row;
        rowStart_ = cells.lower_bound({row, 1});
    }
    // A row of a few cells is walked; a wide one is searched.
    int walked = 0;
    for (auto it = rowStart_; it != cells.end() && it->first.first == row && walked < 16; ++it, ++walked) {
        if (it->first.second == column) return &it->second;
        if (it->first.second > column) return nullptr;
    }
    return walked < 16 ? nullptr : sheet.Find(row, column);
}

namespace {
size_t SlotHash(const void* sheet, int row, int column) {
    const size_t h = reinterpret_cast<uintptr_t>(sheet) ^ (size_t(row) * 16411u + size_t(column));
    return (h * 0x9E3779B97F4A7C15ull) >> 20;
}
} // namespace

FormulaEvaluator::Entry& FormulaEvaluator::EntryOf(const Key& key) {
    // The table is kept at most half full, so that a search ends soon at a free slot.
    if ((entries_.size() + 1) * 2 > slots_.size()) {
        std::vector<std::pair<Key, uint32_t>> old(std::max<size_t>(64, slots_.size() * 2));
        old.swap(slots_);
        for (const auto& [k, index] : old)
            if (index != 0) {
                size_t at = SlotHash(k.sheet, k.row, k.column) & (slots_.size() - 1);
                while (slots_[at].second != 0)
                    at = (at + 1) & (slots_.size() - 1);
                slots_[at] = {k, index};
            }
    }
    size_t at = SlotHash(key.sheet, key.row, key.column) & (slots_.size() - 1);
    for (;; at = (at + 1) & (slots_.size() - 1)) {
        auto& [k, index] = slots_[at];
        if (index == 0) break;
        if (k == key) return entries_[index - 1];
    }
    entries_.emplace_back();
    slots_[at] = {key, uint32_t(entries_.size())};
    return entries_.back();
}

FormulaValue FormulaEvaluator::Evaluate(const Worksheet& sheet, int row, int column) {
    const Cell* cell = sheet.Find(row, column);
    return cell ? Evaluate(sheet, row, column, *cell) : ToResult(EvalValue::Num(0));
}

FormulaValue FormulaEvaluator::Evaluate(const Worksheet& sheet, int row, int column, const Cell& cell) {
    if (cell.formula.isEmpty()) return ToResult(NumberIfEmpty(StoredValue(cell.value)));
    if (depth_ > 0) return Nested(sheet, row, column, cell);
    // A chain of references deeper than the stack is followed computes from its far end back: each cell
    // where it stopped is computed first, then the chain again.
    // Most chains are short: computed at once, without the list of where they stopped.
    std::vector<Key> pending;
    try {
        return Nested(sheet, row, column, cell);
    } catch (const NestedTooDeep& deep) {
        pending = {Key{&sheet, row, column}, Key{deep.sheet, deep.row, deep.column}};
    }
    while (!pending.empty()) {
        const Key next = pending.back();
        try {
            Nested(*next.sheet, next.row, next.column, *next.sheet->Find(next.row, next.column));
            pending.pop_back();
        } catch (const NestedTooDeep& deep) {
            pending.push_back(Key{deep.sheet, deep.row, deep.column});
        }
    }
    return EntryOf(Key{&sheet, row, column}).value;
}

FormulaValue FormulaEvaluator::Nested(const Worksheet& sheet, int row, int column, const Cell& cell) {
    Entry& entry = EntryOf(Key{&sheet, row, column});
    if (entry.done) return entry.value;
    if (entry.busy) return {FormulaValue::Kind::Unknown, 0, QStringLiteral("a circular reference")};
    if (depth_ >= kMaxNesting) throw NestedTooDeep{&sheet, row, column};
    entry.busy = true;
    ++depth_;
    FormulaValue result;
    try {
        result = Compute(sheet, row, column, cell.formula);
    } catch (const UnknownForm& u) {
        result = {FormulaValue::Kind::Unknown, 0, u.why};
        problems_ << "'" + sheet.Name() + "'!" + CellName(row, column) + " " + cell.formula + ": " + u.why;
    } catch (const NestedTooDeep&) {
        entry.busy = false;
        --depth_;
        throw;
    }
    --depth_;
    entry.busy = false;
    entry.value = result;
    entry.done = true;
    return result;
}

QStringList UnevaluatedFormulas(const Workbook& book) {
    FormulaEvaluator eval(book);
    for (int i = 1; i <= book.Count(); ++i) {
        const Worksheet* sheet = book.Sheet(i);
        for (const auto& [key, cell] : sheet->CellMap())
            if (!cell.formula.isEmpty()) eval.Evaluate(*sheet, key.first, key.second, cell);
    }
    return eval.Problems();
}

} // namespace excel
