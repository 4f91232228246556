/*
 * Turns a criteria text such as "[ItemID] = 5 AND NOT Code Like 'E1%'" into a tree of nodes, tests
 * rows against that tree, and ranks values for sorting. Parse has the text split into tokens, and
 * Run then descends through Or, And, Factor and Comparison, moving one shared token index forward.
 * Field names are resolved to column indexes during that descent, so Matches does no name lookup
 * while it walks the tree for a row. Failure travels up as a null pointer, with the reason left in
 * the Error given to Parse.
 */
#include "platform/jet/JetCriteria.h"

#include "platform/jet/JetSqlite.h"

#include <QDateTime>
#include <cmath>

namespace jet::detail {

namespace {

// Bool counts as a number, so a yes/no value can be compared with -1, 0 or a numeric text. Dates,
// texts and blobs do not count.
bool IsNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

double Number(const QVariant& v) {
    // The kinds fetched rows hold are read straight; a general conversion costs far more than the compare.
    switch (v.typeId()) {
    case QMetaType::Int:
        return *static_cast<const int*>(v.constData());
    case QMetaType::LongLong:
        return double(*static_cast<const qlonglong*>(v.constData()));
    case QMetaType::Double:
        return *static_cast<const double*>(v.constData());
    case QMetaType::Bool:
        return v.toBool() ? -1 : 0; // True is -1
    default:
        return v.toDouble();
    }
}

// Spaces around the number are ignored and the decimal sign is a point whatever the locale. An
// empty text is no number. On false, *out holds nothing of use.
bool ParseFiniteNumber(const QString& s, double* out) {
    bool ok = false;
    *out = s.trimmed().toDouble(&ok);
    return ok && std::isfinite(*out); // "nan" and "inf" are no numbers here
}

QDateTime ParseDate(const QString& s) {
    // The first format that fits wins, so "3/4/2024" is 4 March. A form without a time gives
    // midnight. A text that fits none gives an invalid QDateTime, which the callers must test for.
    static const char* formats[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", "yyyy-M-d",
                                    "M/d/yyyy H:mm:ss",    "M/d/yyyy",   "yyyy/M/d"};
    for (const char* f : formats) {
        const QDateTime dt = QDateTime::fromString(s.trimmed(), QLatin1String(f));
        if (dt.isValid()) return dt;
    }
    return {};
}

int Sign(double d) {
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

// Compares a field's value with a criteria value: numbers as numbers, dates as dates, text without regard
// to case. false when the two cannot be compared (a number against text that is no number).
bool Compare(const QVariant& field, const QVariant& value, int* result) {
    const bool fNum = IsNumber(field), vNum = IsNumber(value);
    double a, b;
    if (fNum && vNum) {
        *result = Sign(Number(field) - Number(value));
        return true;
    }
    // This is what lets "[ItemID] = '5'" find the number 5, while 'abc' against a number cannot be
    // compared. The test for a number on either side comes before the dates and texts, so "5.0"
    // equals 5 here although the two differ as texts.
    if (fNum && value.typeId() == QMetaType::QString) {
        if (!ParseFiniteNumber(value.toString(), &b)) return false;
        *result = Sign(Number(field) - b);
        return true;
    }
    if (vNum && field.typeId() == QMetaType::QString) {
        if (!ParseFiniteNumber(field.toString(), &a)) return false;
        *result = Sign(a - Number(value));
        return true;
    }
    // One date is enough to make this a date comparison: the other side is read as a date from its
    // text, and the two cannot be compared if that fails.
    if (field.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDateTime) {
        const QDateTime x =
            field.typeId() == QMetaType::QDateTime ? field.toDateTime() : ParseDate(field.toString());
        const QDateTime y =
            value.typeId() == QMetaType::QDateTime ? value.toDateTime() : ParseDate(value.toString());
        if (!x.isValid() || !y.isValid()) return false;
        *result = x < y ? -1 : (y < x ? 1 : 0);
        return true;
    }
    *result = QString::compare(field.toString(), value.toString(), Qt::CaseInsensitive);
    return true;
}

// % and * stand for any run of characters, as in the older engine's Find and Filter.
bool Like(const QString& s, const QString& p) {
    // star is the place of the last wildcard met in the pattern, and mark the place in s where the
    // run it stands for ends. On a mismatch the run grows by one character and matching resumes
    // after the wildcard. With "abcbd" and "a%bd", the "b" at 1 fits but "c" is not "d", so the
    // run grows to "b", then to "bc", and "bd" fits at 3. Case counts here: the caller folds both
    // texts first.
    qsizetype si = 0, pi = 0, star = -1, mark = 0;
    auto wild = [&p](qsizetype i) { return p[i] == '%' || p[i] == '*'; };
    while (si < s.size()) {
        // Wildcards are looked for before equal characters, so that a "*" in the text itself does
        // not use up the pattern's "*" as a plain character.
        if (pi < p.size() && wild(pi)) {
            star = pi++;
            mark = si;
        } else if (pi < p.size() && p[pi] == s[si]) {
            ++pi;
            ++si;
        } else if (star >= 0) {
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    // Wildcards left at the end stand for an empty run, so "E123%" matches "E123".
    while (pi < p.size() && wild(pi))
        ++pi;
    return pi == p.size();
}

} // namespace

// A recursive descent parser in which OR binds loosest, then AND, then NOT: "a = 1 OR b = 2 AND c
// = 3" becomes Or(a = 1, And(b = 2, c = 3)).
class CriteriaParser : TokenCursor {
public:
    CriteriaParser(const QString& text, const Criteria::FieldLookup& fields, Error* err)
        : text_(text), fields_(fields), err_(err) {
        tk_ = Tokenize(text, err);
    }

    std::unique_ptr<Criteria> Run() {
        // An empty text is an error here, so a caller for whom it means "no filter" must handle it
        // before parsing.
        if (tk_.empty()) return Bad();
        auto c = Or();
        // Tokens left over, as in "ItemID = 5 6", refuse the whole text instead of letting its
        // first part pass for all of it.
        if (c && i_ < tk_.size()) return Bad();
        return c;
    }

private:
    QString text_;
    Criteria::FieldLookup fields_;
    Error* err_;

    // Keeps an error already recorded. For "(Nope = 1)" Comparison records 3265, and Factor,
    // finding no inner node, calls this without replacing it by 3001.
    std::unique_ptr<Criteria> Bad() {
        if (!err_->number)
            *err_ = {kErrBadArguments,
                     "Arguments are of the wrong type, are out of acceptable range, or are in "
                     "conflict with one another: '" +
                         text_ + "'."};
        return nullptr;
    }
    static std::unique_ptr<Criteria> Node(Criteria::Op op, std::unique_ptr<Criteria> a,
                                          std::unique_ptr<Criteria> b = nullptr) {
        auto n = std::make_unique<Criteria>();
        n->op_ = op;
        n->a_ = std::move(a);
        n->b_ = std::move(b);
        return n;
    }

    std::unique_ptr<Criteria> Or() {
        auto left = And();
        while (left && Accept("OR")) {
            auto right = And();
            // The failed operand has already recorded its error, so null is passed on as it is.
            if (!right) return nullptr;
            left = Node(Criteria::Op::Or, std::move(left), std::move(right));
        }
        return left;
    }
    std::unique_ptr<Criteria> And() {
        auto left = Factor();
        while (left && Accept("AND")) {
            auto right = Factor();
            if (!right) return nullptr;
            left = Node(Criteria::Op::And, std::move(left), std::move(right));
        }
        return left;
    }
    // NOT takes just the next factor: "NOT a = 1 AND b = 2" is (NOT a = 1) AND b = 2. Parentheses
    // start again at Or, which is how they override the binding order.
    std::unique_ptr<Criteria> Factor() {
        if (Accept("NOT")) {
            auto inner = Factor();
            return inner ? Node(Criteria::Op::Not, std::move(inner)) : nullptr;
        }
        if (AcceptSym("(")) {
            auto inner = Or();
            if (!inner || !AcceptSym(")")) return Bad();
            return inner;
        }
        return Comparison();
    }

    std::unique_ptr<Criteria> Comparison() {
        const Token* t = Peek();
        if (!t || (t->kind != Token::Word && t->kind != Token::Quoted)) return Bad();
        QString name = t->text;
        ++i_;
        while (AcceptSym(".")) { // table.field
            if (!Peek() || (Peek()->kind != Token::Word && Peek()->kind != Token::Quoted)) return Bad();
            name += '.' + Peek()->text;
            ++i_;
        }
        int field = fields_(name);
        // The full dotted name is tried first, so a field whose own name holds a dot is found.
        // Otherwise the last part counts: "Items.ItemID" falls back to "ItemID", and the table
        // part is not checked.
        if (field < 0 && name.contains('.')) field = fields_(name.section('.', -1));
        if (field < 0) {
            *err_ = {kErrItemNotFound,
                     "Item cannot be found in the collection corresponding to the requested name: '" + name +
                         "'."};
            return nullptr;
        }
        auto n = std::make_unique<Criteria>();
        n->field_ = field;
        if (Accept("IS")) {
            const bool negate = Accept("NOT");
            if (!Accept("NULL")) return Bad();
            n->op_ = negate ? Criteria::Op::NotNull : Criteria::Op::IsNull;
            return n;
        }
        if (Accept("LIKE")) {
            QVariant v;
            if (!Value(&v) || !v.isValid()) return Bad();
            n->op_ = Criteria::Op::Like;
            // Folded once here, so that Matches has to fold the row's text alone.
            n->pattern_ = v.toString().toCaseFolded();
            return n;
        }
        static const std::pair<const char*, Criteria::Op> ops[] = {
            {"=", Criteria::Op::Eq},  {"==", Criteria::Op::Eq}, {"<>", Criteria::Op::Ne},
            {"!=", Criteria::Op::Ne}, {"<=", Criteria::Op::Le}, {">=", Criteria::Op::Ge},
            {"<", Criteria::Op::Lt},  {">", Criteria::Op::Gt}};
        bool found = false;
        for (const auto& [sym, op] : ops) {
            if (AcceptSym(sym)) {
                n->op_ = op;
                found = true;
                break;
            }
        }
        if (!found || !Value(&n->value_)) return Bad();
        // Value succeeds with an invalid variant for the word NULL alone. Ordering against Null,
        // as in "a < Null", is refused.
        if (!n->value_.isValid()) { // "= Null" and "<> Null" test for Null
            if (n->op_ == Criteria::Op::Eq)
                n->op_ = Criteria::Op::IsNull;
            else if (n->op_ == Criteria::Op::Ne)
                n->op_ = Criteria::Op::NotNull;
            else
                return Bad();
        }
        return n;
    }

    // Reads one literal and leaves the index just past it; on failure the index has not moved.
    // TRUE and YES become -1, the number a yes/no field compares as. A bare word that is none of
    // the known ones is refused, so a field cannot be compared with another field.
    bool Value(QVariant* v) {
        const Token* t = Peek();
        if (!t) return false;
        if (t->kind == Token::String) {
            *v = t->text;
        } else if (t->kind == Token::Number) {
            *v = t->text.toDouble();
        } else if (t->kind == Token::Symbol && (t->text == "-" || t->text == "+") && i_ + 1 < tk_.size() &&
                   tk_[i_ + 1].kind == Token::Number) {
            // Steps onto the number while t still points at the sign, which the next statement
            // reads.
            ++i_;
            *v = (t->text == "-" ? -1 : 1) * tk_[i_].text.toDouble();
        } else if (t->kind == Token::Symbol && t->text == "#") {
            // A date is cut from the raw text between the two "#" signs, since its slashes, dashes
            // and colons need not survive as one token. The loop below then skips the tokens that
            // begin before the closing sign. A missing "#" or an unreadable date fails.
            const int close = text_.indexOf('#', t->end);
            if (close < 0) return false;
            const QDateTime dt = ParseDate(text_.mid(t->end, close - t->end));
            if (!dt.isValid()) return false;
            *v = dt;
            while (i_ + 1 < tk_.size() && tk_[i_ + 1].pos < close)
                ++i_;
            ++i_; // the closing '#'
        } else if (t->is("TRUE") || t->is("YES")) {
            *v = -1;
        } else if (t->is("FALSE") || t->is("NO")) {
            *v = 0;
        } else if (t->is("NULL")) {
            *v = QVariant();
        } else {
            return false;
        }
        ++i_;
        return true;
    }
};

// err must not be null. It is cleared first because Bad would otherwise keep an error from an
// earlier call. Returns null on failure.
std::unique_ptr<Criteria> Criteria::Parse(const QString& text, const FieldLookup& fields, Error* err) {
    *err = {};
    CriteriaParser p(text, fields, err);
    return p.Run();
}

// Builds the node without parsing, so quotes, "%" or "#" in the value have no special meaning. A
// null value becomes a test for Null, since Op::Eq matches no Null field.
std::unique_ptr<Criteria> Criteria::Equals(int field, const QVariant& value) {
    auto n = std::make_unique<Criteria>();
    n->field_ = field;
    n->value_ = value;
    n->op_ = value.isValid() && !value.isNull() ? Op::Eq : Op::IsNull;
    return n;
}

// The row must have the column layout the field indexes were looked up in. Results are plain true
// or false, with no "unknown": for a Null field, "a <> 5" is false but "NOT a = 5" is true,
// because the inner comparison gives false and is turned round.
bool Criteria::Matches(const CellRow& row) const {
    switch (op_) {
    case Op::And:
        return a_->Matches(row) && b_->Matches(row);
    case Op::Or:
        return a_->Matches(row) || b_->Matches(row);
    case Op::Not:
        return !a_->Matches(row);
    case Op::IsNull:
        return !row[field_].isValid();
    case Op::NotNull:
        return row[field_].isValid();
    default:
        break;
    }
    const QVariant f = row[field_];
    if (!f.isValid()) return false; // Null matches no comparison
    if (op_ == Op::Like) return Like(f.toString().toCaseFolded(), pattern_);
    int c = 0;
    // Values that cannot be compared count as different: for a field holding 5, "<> 'abc'" matches
    // and the other comparisons with 'abc' do not.
    if (!Compare(f, value_, &c)) return op_ == Op::Ne;
    switch (op_) {
    case Op::Eq:
        return c == 0;
    case Op::Ne:
        return c != 0;
    case Op::Lt:
        return c < 0;
    case Op::Gt:
        return c > 0;
    case Op::Le:
        return c <= 0;
    case Op::Ge:
        return c >= 0;
    default:
        return false;
    }
}

// Orders Null first, then numbers, dates, texts and blobs. Unlike Compare it does not read a text
// as a number or date, so the number 7 comes before the text "3", and the text "10" before the
// text "9". Ranking by kind first gives mixed columns a consistent order, which a sort relies on.
int CompareForSort(const QVariant& a, const QVariant& b) {
    auto rank = [](const QVariant& v) {
        if (!v.isValid()) return 0;
        if (IsNumber(v)) return 1;
        if (v.typeId() == QMetaType::QDateTime) return 2;
        if (v.typeId() == QMetaType::QByteArray) return 4;
        return 3;
    };
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    switch (ra) {
    case 0:
        return 0;
    case 1:
        return Sign(Number(a) - Number(b));
    case 2:
        return a.toDateTime() < b.toDateTime() ? -1 : (b.toDateTime() < a.toDateTime() ? 1 : 0);
    case 4:
        return a.toByteArray() < b.toByteArray() ? -1 : (b.toByteArray() < a.toByteArray() ? 1 : 0);
    default:
        return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
    }
}

} // namespace jet::detail
