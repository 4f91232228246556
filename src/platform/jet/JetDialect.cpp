#include "platform/jet/JetDialect.h"

#include "platform/jet/JetFunctions.h"
#include "platform/jet/JetSchema.h"
#include "platform/jet/JetSqlite.h"
#include "platform/text/Pattern.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <optional>
#include <sqlite3.h>
#include <unordered_set>

namespace jet::dialect {

namespace {

// ---- Tokens ----

enum class Tk { Word, Name, Str, Num, Date, Param, Op };

struct Token {
    Tk kind;
    QString text;         // Word/Num/Op: as written; Name: the name inside the brackets; Str: the value
    QString out;          // what is emitted for it
    QString pre;          // white space written before it
    QString prefix;       // emitted before `out` (a wrapping function call)
    QString suffix;       // emitted after `out`
    QString schema;       // a table named with IN: the alias it is read through
    int bound = 0;        // a literal bound as parameter ?bound instead of being written (0: written)
    bool keyword = false; // a Word that is one of the statement's own words
};

struct Failure {
    int number;
    QString text;
};

QString Quoted(const QString& value) {
    return "'" + QString(value).replace("'", "''") + "'";
}
// A name as SQLite reads it; one holding "]" (possible only in `backticks`) is written in double quotes.
QString Bracketed(const QString& name) {
    if (!name.contains(']')) return "[" + name + "]";
    return '"' + QString(name).replace('"', QLatin1String("\"\"")) + '"';
}

bool IsWordChar(QChar c) {
    return c.isLetterOrNumber() || c == '_';
}

bool IsWord(const Token& t, const char* word) {
    const QLatin1String w(word);
    return t.kind == Tk::Word && t.text.size() == w.size() && t.text.compare(w, Qt::CaseInsensitive) == 0;
}
bool IsOp(const Token& t, const char* op) {
    return t.kind == Tk::Op && t.text == QLatin1String(op);
}

// The words of the statements themselves (read once for each word, without copying it).
bool IsStatementKeyword(QStringView w) {
    static const char* const keywords[] = {
        "SELECT", "DISTINCT", "DISTINCTROW", "TOP",   "ALL",    "FROM",    "WHERE",  "AND",    "OR",
        "NOT",    "IN",       "IS",          "NULL",  "LIKE",   "BETWEEN", "AS",     "ON",     "JOIN",
        "INNER",  "LEFT",     "RIGHT",       "OUTER", "GROUP",  "ORDER",   "BY",     "HAVING", "ASC",
        "DESC",   "SET",      "VALUES",      "INTO",  "INSERT", "UPDATE",  "DELETE", "UNION",  "LIMIT",
        "CASE",   "WHEN",     "THEN",        "ELSE",  "END",    "EXISTS",  "MOD",    "ESCAPE"};
    if (w.size() > 11) return false;
    for (const char* k : keywords) {
        const QLatin1String kw(k);
        if (kw.size() == w.size() && w.compare(kw, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

bool IsKeyword(const Token& t) {
    return t.kind == Tk::Word && t.keyword;
}
// A table or column name: a bracketed name or a bare word that is not one of the statement's words.
bool IsRef(const Token& t) {
    return t.kind == Tk::Name || (t.kind == Tk::Word && !IsKeyword(t));
}

// #yyyy-m-d [h:n[:s]]# (also the engine's m/d/yyyy) as an ISO text literal.
std::optional<QString> DateLiteral(const QString& body) {
    static const text::Pattern iso(
        R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)");
    static const text::Pattern us(
        R"(^\s*(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)");
    int y, m, d;
    QRegularExpressionMatch match = iso.match(body);
    if (match.hasMatch()) {
        y = match.captured(1).toInt(), m = match.captured(2).toInt(), d = match.captured(3).toInt();
    } else {
        match = us.match(body);
        if (!match.hasMatch()) return std::nullopt;
        m = match.captured(1).toInt(), d = match.captured(2).toInt(), y = match.captured(3).toInt();
    }
    const QDate date(y, m, d);
    if (!date.isValid()) return std::nullopt;
    if (match.captured(4).isEmpty()) return Quoted(date.toString("yyyy-MM-dd"));
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!time.isValid()) return std::nullopt;
    return Quoted(QDateTime(date, time).toString("yyyy-MM-dd HH:mm:ss"));
}

QString NameOut(const QString& name) {
    // One bracket holding table and column ("[tblRatesTemp.Waste]"): names never hold a point.
    QStringList parts = name.split('.');
    for (QString& p : parts)
        p = Bracketed(p);
    return parts.join('.');
}

// One token as the scanner finds it: where it is, nothing copied.
struct Span {
    Tk kind = Tk::Op;
    int start = 0;    // first character
    int end = 0;      // one past the last
    int preStart = 0; // where the white space before it starts
};

// The one scanner of the dialect: each token of a statement in turn, without copying anything. The full
// translation and the shape of a statement both read their tokens from it, so they always agree.
class Scanner {
public:
    explicit Scanner(const QString& sql) : s_(sql) {}

    // The next token; false at the end (with `fail` unset) or on a failure.
    bool Next(Span& t, Failure& fail) {
        const int n = int(s_.size());
        const int pre = i_;
        while (i_ < n && s_[i_].isSpace())
            ++i_;
        if (i_ >= n) {
            i_ = pre; // the white space at the end is kept as it was
            return false;
        }
        t = Span{Tk::Op, i_, i_, pre};
        const bool spaced = i_ > pre;
        if (!Read(t, spaced, fail)) return false;
        t.end = i_;
        prevKind_ = t.kind;
        prevIn_ = t.kind == Tk::Word && IsWordAt(t, "IN");
        prevClose_ = t.kind == Tk::Op && s_[t.start] == ')';
        return true;
    }
    bool IsWordAt(const Span& t, const char* word) const {
        const QLatin1String w(word);
        return t.end - t.start == w.size() && View(t).compare(w, Qt::CaseInsensitive) == 0;
    }
    QStringView View(const Span& t) const { return QStringView(s_).mid(t.start, t.end - t.start); }
    // The value of a quoted text or name: without its quotes, doubled quotes read as one.
    QString Inner(const Span& t) const {
        const QChar open = s_[t.start];
        const QChar close = open == '[' ? QChar(']') : open;
        const QStringView inside = QStringView(s_).mid(t.start + 1, t.end - t.start - 2);
        if (close == ']' || !inside.contains(close)) return inside.toString();
        QString v;
        v.reserve(t.end - t.start);
        for (int j = t.start + 1; j < t.end - 1; ++j) {
            v += s_[j];
            if (close != ']' && s_[j] == close && j + 1 < t.end - 1 && s_[j + 1] == close) ++j;
        }
        return v;
    }
    const QString& Text() const { return s_; }
    int End() const { return i_; }

private:
    bool Read(Span& t, bool spaced, Failure& fail) {
        const QChar c = s_[i_];
        const int n = int(s_.size());
        if (c == '[') {
            const int end = int(s_.indexOf(']', i_ + 1));
            if (end < 0) return Fail(fail, "Invalid bracketing of name");
            t.kind = Tk::Name;
            i_ = end + 1;
            return true;
        }
        if (c == '`') {
            if (!Quote(c, false)) return Fail(fail, "Invalid bracketing of name");
            t.kind = Tk::Name;
            return true;
        }
        if (c == '\'' || c == '"') {
            t.kind = Tk::Str;
            // A file named after IN is often spliced in whole; an apostrophe in it (o'brien) ends the text
            // only where a statement could go on.
            if (!Quote(c, prevIn_)) return Fail(fail, "Syntax error in string");
            return true;
        }
        if (c == '#') {
            const int end = int(s_.indexOf('#', i_ + 1));
            if (end < 0) return Fail(fail, "Syntax error in date");
            t.kind = Tk::Date;
            i_ = end + 1;
            return true;
        }
        // ".5" is a number, "t.5" and "(x).5" are not.
        const bool qualifier = (prevKind_ == Tk::Word || prevKind_ == Tk::Name || prevClose_) && !spaced;
        if (c.isDigit() || (c == '.' && !qualifier && i_ + 1 < n && s_[i_ + 1].isDigit())) {
            t.kind = Tk::Num;
            Number();
            return true;
        }
        if (IsWordChar(c)) {
            while (i_ < n && IsWordChar(s_[i_]))
                ++i_;
            t.kind = Tk::Word;
            return true;
        }
        t.kind = c == '?' ? Tk::Param : Tk::Op;
        static const char* const twoChar[] = {"<>", "<=", ">=", "||"};
        int len = 1;
        if (i_ + 1 < n)
            for (const char* two : twoChar)
                if (c == QLatin1Char(two[0]) && s_[i_ + 1] == QLatin1Char(two[1])) len = 2;
        i_ += len;
        return true;
    }

    // A text or name in `quote`s, doubled quotes inside; `lenient`: a quote that cannot end it is kept.
    bool Quote(QChar quote, bool lenient) {
        const int n = int(s_.size());
        for (int j = i_ + 1; j < n; ++j) {
            if (s_[j] != quote) continue;
            if (j + 1 < n && s_[j + 1] == quote) { // doubled: one quote
                ++j;
                continue;
            }
            const bool canEnd = j + 1 >= n || s_[j + 1].isSpace() || s_[j + 1] == ')' || s_[j + 1] == ';';
            if (lenient && !canEnd) continue;
            i_ = j + 1;
            return true;
        }
        return false;
    }

    void Number() {
        const int n = int(s_.size());
        while (i_ < n && s_[i_].isDigit())
            ++i_;
        if (i_ < n && s_[i_] == '.') {
            ++i_;
            while (i_ < n && s_[i_].isDigit())
                ++i_;
        }
        if (i_ < n && (s_[i_] == 'e' || s_[i_] == 'E')) {
            int j = i_ + 1;
            if (j < n && (s_[j] == '+' || s_[j] == '-')) ++j;
            if (j < n && s_[j].isDigit()) {
                while (j < n && s_[j].isDigit())
                    ++j;
                i_ = j;
            }
        }
    }

    bool Fail(Failure& fail, const QString& what) {
        fail = {kErrStatement, what + " in query expression '" + s_ + "'."};
        return false;
    }

    const QString& s_;
    int i_ = 0;
    Tk prevKind_ = Tk::Op;
    bool prevIn_ = false;
    bool prevClose_ = false;
};

// The statement's tokens with their texts, for the translation.
class Lexer {
public:
    explicit Lexer(const QString& sql) : sc_(sql) {}

    // `bound`: the ordinals of the literal tokens that are bound as parameters, in order.
    bool Run(QVector<Token>& tokens, QString& trailing, Failure& fail, const std::vector<int>* bound) {
        Span sp;
        fail = {0, {}};
        size_t nextBound = 0;
        for (int ordinal = 0; sc_.Next(sp, fail); ++ordinal) {
            Token t{sp.kind, {}, {}, sc_.Text().mid(sp.preStart, sp.start - sp.preStart), {}, {}, {}};
            if (!Fill(sp, t, fail)) return false;
            if (bound && nextBound < bound->size() && (*bound)[nextBound] == ordinal)
                t.bound = int(++nextBound);
            tokens.push_back(t);
        }
        if (fail.number) return false;
        trailing = sc_.Text().mid(sc_.End());
        return true;
    }

private:
    bool Fill(const Span& sp, Token& t, Failure& fail) {
        switch (sp.kind) {
        case Tk::Name:
            t.text = sc_.Inner(sp);
            t.out = NameOut(t.text);
            return true;
        case Tk::Str:
            t.text = sc_.Inner(sp);
            t.out = Quoted(t.text);
            return true;
        case Tk::Date: {
            t.text = sc_.View(sp).toString();
            const auto lit = DateLiteral(t.text.mid(1, t.text.size() - 2));
            if (!lit) {
                fail = {kErrStatement, "Syntax error in date in query expression '" + sc_.Text() + "'."};
                return false;
            }
            t.out = *lit;
            return true;
        }
        default:
            t.text = t.out = sc_.View(sp).toString();
            t.keyword = sp.kind == Tk::Word && IsStatementKeyword(sc_.View(sp));
            return true;
        }
    }

    Scanner sc_;
};

// ---- Literals bound as parameters ----

// Which literals of a statement are bound rather than written, and the key of its translation. Only the
// statements that write (UPDATE, DELETE, INSERT) without "?" of their own; never a literal whose text
// shapes the statement (TOP n, IN 'file', a column number after ORDER BY / GROUP BY), nor a date.
bool ShapeWithOrdinals(const QString& sql, Shape* out, std::vector<int>* ordinals) {
    Scanner sc(sql);
    Span t;
    Failure fail{0, {}};
    out->values.clear();
    ordinals->clear();
    QString key = QStringLiteral("B");
    key.reserve(sql.size() + 8);
    bool bindable = !sql.contains(QChar(1));
    bool first = true, prevBy = false, prevComma = false, prevIn = false, prevTop = false;
    int depth = 0, byDepth = -1, copied = 0;
    for (int ordinal = 0; sc.Next(t, fail); ++ordinal) {
        if (first) {
            bindable = bindable &&
                       (sc.IsWordAt(t, "UPDATE") || sc.IsWordAt(t, "DELETE") || sc.IsWordAt(t, "INSERT"));
            first = false;
        }
        if (t.kind == Tk::Param) bindable = false;
        if (!bindable) break; // the text is its own key
        const QStringView v = sc.View(t);
        if (t.kind == Tk::Str || t.kind == Tk::Num) {
            const bool shapes =
                (t.kind == Tk::Str && prevIn) || prevTop || (byDepth == depth && (prevBy || prevComma));
            if (!shapes) {
                if (out->values.isEmpty()) out->values.reserve(8);
                key += QStringView(sql).mid(copied, t.start - copied);
                if (t.kind == Tk::Str) {
                    const QString value = sc.Inner(t);
                    bool blank = true;
                    for (QChar c : value)
                        blank = blank && c.isSpace();
                    key += value.contains(',') || blank ? QLatin1String("\1S1") : QLatin1String("\1S0");
                    out->values << value;
                } else {
                    const bool real = v.contains('.') || v.contains('e') || v.contains('E');
                    key += real ? QLatin1String("\1N1") : QLatin1String("\1N0");
                    bool ok = false;
                    const qlonglong whole = real ? 0 : v.toLongLong(&ok);
                    out->values << (ok ? QVariant(whole) : QVariant(v.toDouble()));
                }
                copied = t.end;
                ordinals->push_back(ordinal);
            }
        }
        const QChar sign = t.kind == Tk::Op && v.size() == 1 ? v[0] : QChar();
        if (sign == '(') ++depth;
        if (sign == ')' && --depth < byDepth) byDepth = -1;
        const bool word = t.kind == Tk::Word;
        prevBy = word && sc.IsWordAt(t, "BY");
        if (prevBy)
            byDepth = depth;
        else if (word && byDepth == depth && !sc.IsWordAt(t, "ASC") && !sc.IsWordAt(t, "DESC") &&
                 IsStatementKeyword(v))
            byDepth = -1;
        prevComma = sign == ',';
        prevIn = word && sc.IsWordAt(t, "IN");
        prevTop = word && sc.IsWordAt(t, "TOP");
    }
    if (fail.number) return false;
    if (!bindable || ordinals->empty()) {
        out->key = QLatin1Char('R') + sql;
        out->values.clear();
        ordinals->clear();
        return true;
    }
    key += QStringView(sql).mid(copied);
    out->key = key;
    return true;
}

// ---- Schema look-ups (only with a handle) ----

QStringList ReadColumns(sqlite3* db, const QString& schema, const QString& table) {
    QStringList cols;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = ("PRAGMA " + Bracketed(schema) + ".table_info(" + Quoted(table) + ")").toUtf8();
    if (const int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr); rc != SQLITE_OK) {
        detail::ThrowIfShort(rc);
        return cols;
    }
    while (detail::LookupRow(st)) {
        cols << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    }
    sqlite3_finalize(st);
    return cols;
}

// The columns of a table in another file, read through a handle of its own (the file is not attached yet).
QStringList ReadColumnsOfFile(const QString& path, const QString& table) {
    sqlite3* h = nullptr;
    QStringList cols;
    if (sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        cols = ReadColumns(h, "main", table);
    sqlite3_close(h);
    return cols;
}

// The column of that name, without regard to case, as the table spells it; empty when there is none.
QString FindColumn(const QStringList& cols, const QString& name) {
    for (const QString& c : cols)
        if (c.compare(name, Qt::CaseInsensitive) == 0) return c;
    return {};
}

QString CanonicalPath(const QString& path) {
    const QFileInfo fi(path);
    const QString c = fi.canonicalFilePath();
    return c.isEmpty() ? fi.absoluteFilePath() : c;
}

// ---- The translation ----

class Translator {
public:
    Translator(QVector<Token> tokens, sqlite3* db) : t_(std::move(tokens)), db_(db) {}

    bool Run(Translated& out, Failure& fail) {
        if (!Refuse(fail) || !CutTerminator(fail)) return false;
        NameWords();
        Booleans();
        Qualifiers();
        Functions();
        if (t_.isEmpty()) return true;
        if (IsWord(t_[0], "DELETE") && t_.size() > 1 && IsOp(t_[1], "*")) Remove(1, 1);
        Tops();
        if (IsWord(t_[0], "SELECT") && !MakeTable(out, fail)) return false;
        if (!ExternalTables(out, fail)) return false;
        Arithmetic();
        Concatenation();
        if (IsWord(t_[0], "INSERT")) InsertValues();
        if (IsWord(t_[0], "UPDATE")) UpdateValues();
        if (db_ && IsWord(t_[0], "INSERT") && !InsertSelectStar(out, fail)) return false;
        return true;
    }

    QString Emit(const QString& trailing) const {
        QString s;
        for (const Token& t : t_) {
            const QString piece = t.prefix + (t.bound ? "?" + QString::number(t.bound) : t.out) + t.suffix;
            QString pre = t.pre;
            // Never let two tokens run together into a comment ("--", "/*") or one longer word.
            if (pre.isEmpty() && !s.isEmpty() && !piece.isEmpty()) {
                const QChar a = s.back(), b = piece.front();
                if ((a == '-' && b == '-') || (a == '/' && b == '*') || (IsWordChar(a) && IsWordChar(b)))
                    pre = " ";
            }
            s += pre + piece;
        }
        return s + trailing;
    }

    // How many bound literals the statement still holds: each once, numbered 1, 2, … in order.
    int BoundCount() const {
        int n = 0;
        for (const Token& t : t_) {
            if (!t.bound) continue;
            if (t.bound != n + 1) return -1;
            ++n;
        }
        return n;
    }

private:
    int Size() const { return t_.size(); }

    void Remove(int at, int count) {
        const QString pre = t_[at].pre;
        t_.remove(at, count);
        if (at < Size() && t_[at].pre.isEmpty()) t_[at].pre = pre;
    }

    void Insert(int at, Tk kind, const QString& text) {
        Token t{kind, text, text, " ", {}, {}, {}};
        t.keyword = kind == Tk::Word && IsStatementKeyword(text);
        t_.insert(at, t);
    }

    // One statement only: a final ";" is dropped, anything after one is refused as the engine refused it.
    bool CutTerminator(Failure& fail) {
        for (int i = 0; i < Size(); ++i) {
            if (!IsOp(t_[i], ";")) continue;
            if (i != Size() - 1) {
                fail = {kErrStatement, "Characters found after end of SQL statement."};
                return false;
            }
            t_.removeLast();
        }
        return true;
    }

    // What the older engine understood and this layer does not translate is refused by name, never run with
    // another meaning.
    bool Refuse(Failure& fail) {
        auto refuse = [&fail](const QString& what) {
            fail = {kErrStatement, "The statement uses " + what + ", which is not supported here."};
            return false;
        };
        static const char* const words[][2] = {{"TRANSFORM", "a crosstab (TRANSFORM)"},
                                               {"PIVOT", "a crosstab (PIVOT)"},
                                               {"PARAMETERS", "a PARAMETERS declaration"},
                                               {"DISTINCTROW", "DISTINCTROW"},
                                               {"PERCENT", "TOP … PERCENT"},
                                               {"MOD", "the Mod operator"},
                                               {"EQV", "the Eqv operator"},
                                               {"IMP", "the Imp operator"},
                                               {"XOR", "the Xor operator"}};
        static const char* const domain[] = {"DLOOKUP", "DSUM", "DCOUNT", "DAVG",
                                             "DMIN",    "DMAX", "DFIRST", "DLAST"};
        const bool writes = Size() > 0 && (IsWord(t_[0], "UPDATE") || IsWord(t_[0], "DELETE"));
        auto text = [this](int k) {
            bool number = false;
            return k >= 0 && k < Size() && t_[k].kind == Tk::Str && (t_[k].text.toDouble(&number), !number);
        };
        int depth = 0;
        for (int i = 0; i < Size(); ++i) {
            const Token& t = t_[i];
            if (IsOp(t, "(")) ++depth;
            if (IsOp(t, ")")) --depth;
            const bool call = i + 1 < Size() && IsOp(t_[i + 1], "(");
            if (t.kind == Tk::Word) {
                for (const auto& w : words)
                    if (IsWord(t, w[0]) && !call) return refuse(w[1]);
                for (const char* d : domain)
                    if (IsWord(t, d) && call) return refuse("the domain function " + t.text);
                if (writes && depth == 0 && IsWord(t, "JOIN"))
                    return refuse("a join in " + t_[0].text.toUpper());
                if (IsWord(t, "LIKE") && i + 1 < Size() && t_[i + 1].kind == Tk::Str &&
                    t_[i + 1].text.contains('['))
                    return refuse("a character list in a LIKE pattern");
            }
            if (IsOp(t, "\\")) return refuse("the \\ operator (whole-number division)");
            if (IsOp(t, "^")) return refuse("the ^ operator (power)");
            if (IsOp(t, "+") && (text(i - 1) || text(i + 1)))
                return refuse("+ with a text (texts are joined with &)");
        }
        return true;
    }

    // Names that are words of SQLite's own but names to the older engine (a column called Group, Level, User,
    // Value or Section written bare, a keyword after "."): written in brackets.
    void NameWords() {
        // A standard set: this Qt's set ends the program when it cannot get its memory as it is made; a
        // standard one throws the shortage, and is made again on the next use.
        static const std::unordered_set<QString> names = {
            "GROUP",      "ORDER",      "LEVEL",   "USER",        "VALUE",     "SECTION", "INDEX",
            "TABLE",      "KEY",        "TO",      "USING",       "CHECK",     "UNIQUE",  "PRIMARY",
            "REFERENCES", "CONSTRAINT", "FOREIGN", "TRANSACTION", "RETURNING", "ACTION",  "ROW",
            "ROWS",       "FILTER",     "OVER",    "WINDOW",      "PLAN",      "QUERY",   "TEMP",
            "VIEW",       "ADD",        "COLUMN",  "RANGE",       "DEFAULT"};
        for (int i = 0; i < Size(); ++i) {
            Token& t = t_[i];
            if (t.kind != Tk::Word) continue;
            const QString up = t.text.toUpper();
            const bool next = i + 1 < Size();
            if (next && IsOp(t_[i + 1], "(")) continue; // a call
            if ((up == "GROUP" || up == "ORDER") && next && IsWord(t_[i + 1], "BY")) continue;
            if (up == "DEFAULT" && next && IsWord(t_[i + 1], "VALUES")) continue;
            const bool qualified = i > 0 && IsOp(t_[i - 1], ".") && (IsKeyword(t) || names.contains(up));
            if (!qualified && !names.contains(up)) continue;
            t.kind = Tk::Name;
            t.out = Bracketed(t.text);
        }
    }

    // True / False; "x = True" holds for every non-zero x, whichever value for true a row was given.
    void Booleans() {
        // The assignments of UPDATE … SET are no tests.
        int setFrom = Size(), setTo = Size();
        if (Size() > 0 && IsWord(t_[0], "UPDATE")) {
            for (int i = 1, depth = 0; i < Size(); ++i) {
                if (IsOp(t_[i], "(")) ++depth;
                if (IsOp(t_[i], ")")) --depth;
                if (depth == 0 && IsWord(t_[i], "SET") && setFrom == Size()) setFrom = i;
                if (depth == 0 && IsWord(t_[i], "WHERE") && setFrom < i) {
                    setTo = i;
                    break;
                }
            }
        }
        for (int i = 0; i < Size(); ++i) {
            const bool isTrue = IsWord(t_[i], "TRUE");
            if (!isTrue && !IsWord(t_[i], "FALSE")) continue;
            t_[i].kind = Tk::Num;
            t_[i].out = isTrue ? "-1" : "0";
            const bool assignment = i > setFrom && i < setTo;
            if (isTrue && !assignment && i >= 2 && IsOp(t_[i - 1], "=") && IsRef(t_[i - 2])) {
                t_[i - 1].out = "<>";
                t_[i].out = "0";
            }
        }
    }

    // tbl!column
    void Qualifiers() {
        for (int i = 1; i + 1 < Size(); ++i)
            if (IsOp(t_[i], "!") && IsRef(t_[i - 1]) && IsRef(t_[i + 1])) t_[i].out = ".";
    }

    void Functions() {
        for (int i = 0; i + 1 < Size(); ++i) {
            if (!IsOp(t_[i + 1], "(")) continue;
            if (IsWord(t_[i], "LEFT")) t_[i].out = "jet_left";
            if (IsWord(t_[i], "RIGHT")) t_[i].out = "jet_right";
        }
    }

    // Where the SELECT starting at `at` ends: the ")" closing its parenthesis, or the end.
    int SelectEnd(int at) const {
        int depth = 0;
        for (int i = at; i < Size(); ++i) {
            if (IsOp(t_[i], "(")) ++depth;
            if (IsOp(t_[i], ")") && --depth < 0) return i;
        }
        return Size();
    }

    // SELECT [DISTINCT] TOP n … → SELECT [DISTINCT] … LIMIT n
    void Tops() {
        for (int i = Size() - 1; i >= 0; --i) {
            if (!IsWord(t_[i], "SELECT")) continue;
            int top = i + 1;
            if (top < Size() && (IsWord(t_[top], "DISTINCT") || IsWord(t_[top], "ALL"))) ++top;
            if (top + 1 >= Size() || !IsWord(t_[top], "TOP") || t_[top + 1].kind != Tk::Num) continue;
            const QString n = t_[top + 1].text;
            Remove(top, 2);
            const int end = SelectEnd(i);
            Insert(end, Tk::Word, "LIMIT");
            Insert(end + 1, Tk::Num, n);
        }
    }

    QString AliasFor(Translated& out, const QString& path) {
        if (db_) {
            const char* main = sqlite3_db_filename(db_, "main");
            if (main && *main && CanonicalPath(QString::fromUtf8(main)) == CanonicalPath(path)) return "main";
        }
        for (const Attachment& a : out.attachments)
            if (a.path == path) return a.alias;
        const QString alias = "jetin" + QString::number(out.attachments.size() + 1);
        out.attachments.push_back({alias, path});
        return alias;
    }

    bool CheckFile(const QString& path, Failure& fail) {
        if (!db_ || QFileInfo(path).isFile()) return true;
        fail = {kErrUnspecified, "Could not find file '" + path + "'."};
        return false;
    }

    // SELECT … INTO target [IN 'file'] FROM … : the target is taken out, the rest is the rows to copy.
    bool MakeTable(Translated& out, Failure& fail) {
        int depth = 0;
        for (int i = 1; i < Size(); ++i) {
            if (IsOp(t_[i], "(")) ++depth;
            if (IsOp(t_[i], ")")) --depth;
            if (depth != 0) continue;
            if (IsWord(t_[i], "FROM")) return true;
            if (!IsWord(t_[i], "INTO")) continue;
            if (i + 1 >= Size() || !IsRef(t_[i + 1])) {
                fail = {kErrStatement, "Syntax error in SELECT INTO statement."};
                return false;
            }
            out.makeTableTarget = t_[i + 1].text;
            int count = 2;
            if (i + 3 < Size() && IsWord(t_[i + 2], "IN") && t_[i + 3].kind == Tk::Str) {
                if (!CheckFile(t_[i + 3].text, fail)) return false;
                const QString alias = AliasFor(out, t_[i + 3].text);
                if (alias != "main") out.makeTableTarget.prepend(alias + ".");
                count = 4;
            }
            Remove(i, count);
            return true;
        }
        return true;
    }

    // table IN 'file' → alias.table, the file attached under the alias.
    bool ExternalTables(Translated& out, Failure& fail) {
        for (int i = 0; i + 1 < Size(); ++i) {
            if (!IsWord(t_[i], "IN") || t_[i + 1].kind != Tk::Str) continue;
            const bool afterTable = i >= 2 && IsRef(t_[i - 1]) &&
                                    (IsWord(t_[i - 2], "FROM") || IsWord(t_[i - 2], "JOIN") ||
                                     IsWord(t_[i - 2], "INTO") || IsWord(t_[i - 2], "UPDATE"));
            if (!afterTable) {
                fail = {kErrStatement, "Syntax error in FROM clause."};
                return false;
            }
            if (!CheckFile(t_[i + 1].text, fail)) return false;
            Token& table = t_[i - 1];
            table.schema = AliasFor(out, t_[i + 1].text);
            table.out = Bracketed(table.schema) + "." + Bracketed(table.text);
            Remove(i, 2);
            --i;
        }
        return true;
    }

    // The columns of a table in a file named with IN. In a transaction the file may still be attached under
    // the alias from an earlier statement, and the statement then reads it there: its columns are read
    // there too, without opening the file again.
    QStringList ReadColumnsOfAttachment(const Attachment& a, const QString& table) const {
        const QByteArray alias = a.alias.toUtf8();
        const char* attached =
            sqlite3_get_autocommit(db_) ? nullptr : sqlite3_db_filename(db_, alias.constData());
        if (attached && QFileInfo(QString::fromUtf8(attached)) == QFileInfo(a.path))
            return ReadColumns(db_, a.alias, table);
        return ReadColumnsOfFile(a.path, table);
    }

    // ---- Columns in arithmetic ----

    bool EndsOperand(const Token& t) const {
        return t.kind == Tk::Name || t.kind == Tk::Str || t.kind == Tk::Num || t.kind == Tk::Date ||
               t.kind == Tk::Param || IsOp(t, ")") || (t.kind == Tk::Word && !IsKeyword(t));
    }

    // The column reference (a, [a], a.b, [a].[b]) that ends at `end`, as its first index; -1 when none.
    int RefStartingBefore(int end) const {
        if (end < 0 || !IsRef(t_[end])) return -1;
        int start = end;
        while (start >= 2 && IsOp(t_[start - 1], ".") && IsRef(t_[start - 2]))
            start -= 2;
        if (start >= 1 && IsOp(t_[start - 1], ".")) return -1;
        return start;
    }

    // The same for a reference in parentheses of its own, "([a])": the index of the reference's first token.
    int RefInParenthesesBefore(int close) const {
        if (close < 0 || !IsOp(t_[close], ")")) return -1;
        const int start = RefStartingBefore(close - 1);
        if (start < 1 || !IsOp(t_[start - 1], "(")) return -1;
        if (start >= 2 && (t_[start - 2].kind == Tk::Word || t_[start - 2].kind == Tk::Name))
            return -1; // a call
        return start;
    }

    // The column reference that starts at `start`, as its last index; -1 when none (or a function call).
    int RefEndingAfter(int start) const {
        if (start >= Size() || !IsRef(t_[start])) return -1;
        int end = start;
        while (end + 2 < Size() && IsOp(t_[end + 1], ".") && IsRef(t_[end + 2]))
            end += 2;
        if (end + 1 < Size() && (IsOp(t_[end + 1], "(") || IsOp(t_[end + 1], "."))) return -1;
        return end;
    }

    void WrapNumber(int first, int last) {
        if (t_[first].prefix.startsWith("jetnum(")) return;
        t_[first].prefix.prepend("jetnum(");
        t_[last].suffix.append(")");
    }

    void Arithmetic() {
        for (int i = 1; i < Size(); ++i) {
            const Token& op = t_[i];
            if (!(IsOp(op, "*") || IsOp(op, "/") || IsOp(op, "+") || IsOp(op, "-"))) continue;
            if (!EndsOperand(t_[i - 1])) continue; // unary, or the "*" of SELECT * / t.*
            if (IsOp(t_[i - 1], ".")) continue;
            const int ls = RefStartingBefore(i - 1);
            if (ls >= 0) WrapNumber(ls, i - 1);
            const int lp = RefInParenthesesBefore(i - 1);
            if (lp >= 0) WrapNumber(lp, i - 2);
            const int re = RefEndingAfter(i + 1);
            if (re >= 0) WrapNumber(i + 1, re);
            if (i + 1 < Size() && IsOp(t_[i + 1], "(")) {
                const int pe = RefEndingAfter(i + 2);
                if (pe >= 0 && pe + 1 < Size() && IsOp(t_[pe + 1], ")")) WrapNumber(i + 2, pe);
            }
        }
    }

    // ---- Texts joined with & ----

    // The nesting depth of each token; a parenthesis has the depth outside it.
    std::vector<int> Depths() const {
        std::vector<int> d(static_cast<size_t>(Size()));
        int depth = 0;
        for (int i = 0; i < Size(); ++i) {
            if (IsOp(t_[i], ")")) --depth;
            d[size_t(i)] = depth;
            if (IsOp(t_[i], "(")) ++depth;
        }
        return d;
    }

    // Whether token k, at the depth `d` of an &, ends the operands around it (a comparison, a comma, a word
    // of the statement, the parenthesis around them).
    bool EndsConcatenation(int k, const std::vector<int>& depth, int d) const {
        const Token& t = t_[k];
        if (depth[size_t(k)] > d) return false;
        if (depth[size_t(k)] < d) return true;
        if (t.kind == Tk::Op) {
            static const char* const ends[] = {",", "=", "<>", "<", ">", "<=", ">=", ";", "!="};
            for (const char* e : ends)
                if (t.text == QLatin1String(e)) return true;
            return false;
        }
        if (t.kind != Tk::Word || !IsKeyword(t) || IsWord(t, "NULL")) return false;
        return !(k + 1 < Size() && IsOp(t_[k + 1], "(")); // Left( and Right( are calls
    }

    // a & b & c → jetcat(a, b, c): texts joined as the older engine joined them, Null counting as no text.
    // & binds more loosely than + - * / and more tightly than comparisons, as it did there.
    void Concatenation() {
        const std::vector<int> depth = Depths();
        for (int i = 0; i < Size(); ++i) {
            if (!IsOp(t_[i], "&") || t_[i].out != "&") continue; // or joined already
            const int d = depth[size_t(i)];
            int start = i, end = i;
            while (start > 0 && !EndsConcatenation(start - 1, depth, d))
                --start;
            std::vector<int> joins{i};
            while (end + 1 < Size() && !EndsConcatenation(end + 1, depth, d)) {
                ++end;
                if (depth[size_t(end)] == d && IsOp(t_[end], "&")) joins.push_back(end);
            }
            if (start == i || end == joins.back()) return; // an operand is missing: SQLite says so
            t_[start].prefix.prepend("jetcat(");
            for (int j : joins)
                t_[j].out = ",";
            t_[end].suffix.append(")");
        }
    }

    // ---- Values written into typed columns ----

    // The table a statement writes, when it is one of the handle's own tables.
    std::optional<QString> MainTable(int at) const {
        if (at >= Size() || !IsRef(t_[at])) return std::nullopt;
        if (at + 1 < Size() && IsOp(t_[at + 1], ".")) return std::nullopt; // schema-qualified
        if (t_[at].kind == Tk::Name && t_[at].text.contains('.')) return std::nullopt;
        if (!t_[at].schema.isEmpty() && t_[at].schema != "main") return std::nullopt; // attached by IN
        return t_[at].text;
    }

    // A literal written into a column, when the column's type can change what is stored: a text holding
    // a decimal comma (or nothing) into a number column, a number with decimals into a text column. jetcol()
    // looks the column's type up when the statement runs.
    void ConvertValue(const QString& table, const QString& column, int first, int last) {
        if (column.isEmpty()) return;
        const bool signedNumber =
            last == first + 1 && (IsOp(t_[first], "-") || IsOp(t_[first], "+")) && t_[last].kind == Tk::Num;
        if (first != last && !signedNumber) return;
        const Token& lit = t_[last];
        const bool text = lit.kind == Tk::Str && (lit.text.contains(',') || lit.text.trimmed().isEmpty());
        const bool number = lit.kind == Tk::Num && (lit.text.front().isDigit() || lit.text.front() == '.') &&
                            (lit.text.contains('.') || lit.text.contains('e', Qt::CaseInsensitive));
        if (!text && !number) return;
        // With the handle the column's type is read now (a translation is kept only while the schema
        // stands): the conversion it needs is written out, or none.
        const char* decl = nullptr;
        if (db_ && sqlite3_table_column_metadata(db_, "main", table.toUtf8().constData(),
                                                 column.toUtf8().constData(), &decl, nullptr, nullptr,
                                                 nullptr, nullptr) == SQLITE_OK) {
            const DeclKind kind = DeclKindOf(QString::fromUtf8(decl ? decl : ""));
            const char* convert = text && kind == DeclKind::Number   ? "jetnum("
                                  : number && kind == DeclKind::Text ? "jetstr("
                                                                     : nullptr;
            if (!convert) return;
            t_[first].prefix.prepend(convert);
            t_[last].suffix.append(")");
            return;
        }
        t_[first].prefix.prepend("jetcol(");
        t_[last].suffix.append(", " + Quoted(table) + ", " + Quoted(column) + ")");
    }

    // The items of a parenthesised list starting at `open`: their first and last indexes; `close` gets the
    // index of the closing parenthesis.
    QVector<std::pair<int, int>> ListItems(int open, int* close) const {
        QVector<std::pair<int, int>> items;
        int depth = 0, first = open + 1;
        for (int i = open; i < Size(); ++i) {
            if (IsOp(t_[i], "("))
                ++depth;
            else if (IsOp(t_[i], ")") && --depth == 0) {
                if (i > first) items.push_back({first, i - 1});
                *close = i;
                return items;
            } else if (depth == 1 && IsOp(t_[i], ",")) {
                items.push_back({first, i - 1});
                first = i + 1;
            }
        }
        *close = -1;
        return {};
    }

    // INSERT INTO t (columns) VALUES (…)
    void InsertValues() {
        const auto table = Size() >= 4 && IsWord(t_[1], "INTO") ? MainTable(2) : std::nullopt;
        if (!table || !IsOp(t_[3], "(")) return;
        int close = -1;
        QStringList columns;
        for (const auto& [f, l] : ListItems(3, &close))
            columns << (f == l && IsRef(t_[f]) ? t_[f].text : QString());
        const int at = close + 1;
        if (close < 0 || at + 1 >= Size() || !IsWord(t_[at], "VALUES") || !IsOp(t_[at + 1], "(")) return;
        const auto values = ListItems(at + 1, &close);
        for (int k = 0; k < values.size() && k < columns.size(); ++k)
            ConvertValue(*table, columns[k], values[k].first, values[k].second);
    }

    // UPDATE t SET c = v, … [WHERE …]
    void UpdateValues() {
        const auto table = MainTable(1);
        if (!table || Size() < 3 || !IsWord(t_[2], "SET")) return;
        int depth = 0, first = 3;
        for (int i = 3; i <= Size(); ++i) {
            const bool end = i == Size() || (depth == 0 && IsWord(t_[i], "WHERE"));
            if (!end) {
                if (IsOp(t_[i], "(")) ++depth;
                if (IsOp(t_[i], ")")) --depth;
                if (depth != 0 || !IsOp(t_[i], ",")) continue;
            }
            // first … i-1: column = value
            if (i - first >= 3 && IsRef(t_[first]) && IsOp(t_[first + 1], "="))
                ConvertValue(*table, t_[first].text, first + 2, i - 1);
            if (end) break;
            first = i + 1;
        }
    }

    // INSERT INTO t SELECT * FROM s …: the engine matched the columns by name, not by position.
    bool InsertSelectStar(Translated& out, Failure& fail) {
        if (Size() < 6 || !IsWord(t_[1], "INTO") || !IsWord(t_[3], "SELECT") || !IsOp(t_[4], "*") ||
            !IsWord(t_[5], "FROM") || Size() < 7)
            return true;
        const auto target = MainTable(2);
        if (!target) return true;
        const QStringList targetCols = ReadColumns(db_, "main", *target);
        const Token& src = t_[6];
        QStringList sourceCols;
        if (!src.schema.isEmpty()) { // named with IN: read the file itself, or as the statement will see it
            for (const Attachment& a : out.attachments)
                if (a.alias == src.schema) sourceCols = ReadColumnsOfAttachment(a, src.text);
            if (src.schema == "main") sourceCols = ReadColumns(db_, "main", src.text);
        } else if (IsRef(src) && !(7 < Size() && IsOp(t_[7], "."))) {
            sourceCols = ReadColumns(db_, "main", src.text);
        }
        if (targetCols.isEmpty() || sourceCols.isEmpty()) return true; // SQLite names the missing table
        QStringList found; // the target's column of each source column
        bool samePlaces = sourceCols.size() == targetCols.size();
        for (const QString& c : sourceCols) {
            QString t = FindColumn(targetCols, c);
            samePlaces = samePlaces && t == targetCols[found.size()];
            if (t.isEmpty()) {
                fail = {kErrStatement,
                        "The INSERT INTO statement contains the following unknown field name: '" + c +
                            "'.  Make sure you have typed the name correctly, and try the operation "
                            "again."};
                return false;
            }
            found << std::move(t);
        }
        // Columns by name are the columns by place: left as "*", which lets SQLite copy the rows whole.
        if (samePlaces) return true;
        QStringList into, from;
        for (qsizetype i = 0; i < sourceCols.size(); ++i) {
            into << Bracketed(found[i]);
            from << Bracketed(sourceCols[i]);
        }
        t_[4].out = from.join(',');
        t_[2].suffix += " (" + into.join(',') + ")";
        return true;
    }

    QVector<Token> t_;
    sqlite3* db_;
};

void SetError(Error* err, int number, const QString& text) {
    if (err) *err = {number, text};
}

// Runs exactly one statement: text after it is refused, never run.
int Exec(sqlite3* db, const QString& sql, Error* err, const QVariantList& params = {}) {
    Error local;
    return detail::Exec(db, sql, err ? err : &local, params);
}

bool TableExists(sqlite3* db, const QString& schema, const QString& table) {
    detail::Stmt st;
    if (!detail::PrepareLookup(st, db,
                               "SELECT 1 FROM " + Bracketed(schema) +
                                   ".sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"))
        return false;
    detail::BindKey(st.get(), 1, table);
    return detail::LookupRow(st.get());
}

// The new table's columns: the result's names with the declared types of the columns they come from.
std::optional<QVector<detail::ColumnSpec>> ResultColumns(sqlite3* db, const QString& select, Error* err) {
    detail::Stmt st;
    if (st.Prepare(db, select, err)) return std::nullopt;
    QVector<detail::ColumnSpec> cols;
    for (int i = 0; i < sqlite3_column_count(st.get()); ++i) {
        // Keys are not copied; an autonumber column stays a whole-number column that a later key numbers.
        const char* decl = sqlite3_column_decltype(st.get(), i);
        detail::ColumnSpec c;
        c.name = QString::fromUtf8(sqlite3_column_name(st.get(), i));
        c.decl = QString::fromUtf8(decl ? decl : "");
        cols << c;
    }
    return cols;
}

// The statement that makes the new table: its columns as the result gives them, or, keyed, the table that
// ALTER TABLE … ADD PRIMARY KEY would make of it (the key's columns as the table spells them); empty with
// `err` when a key column is not among them.
QString MakeTableSql(const QString& schema, const QString& table, const QVector<detail::ColumnSpec>& cols,
                     const QStringList& key, Error* err) {
    if (key.isEmpty()) {
        QStringList defs;
        for (const detail::ColumnSpec& c : cols)
            defs << detail::ColumnDefinition(c, false);
        return "CREATE TABLE " + Bracketed(schema) + "." + Bracketed(table) + " (" + defs.join(", ") + ")";
    }
    detail::TableModel m;
    m.name = table;
    m.cols = cols;
    for (const QString& k : key) {
        const int at = m.IndexOf(k);
        if (at < 0) {
            SetError(err, kErrStatement,
                     "Invalid field definition '" + k + "' in definition of index or relationship.");
            return {};
        }
        m.pk << m.cols[at].name;
    }
    // A whole-number key column copied from an autonumber goes on numbering, never reusing a number.
    m.counter =
        m.pk.size() == 1 && m.cols[m.IndexOf(m.pk[0])].decl.compare("INTEGER", Qt::CaseInsensitive) == 0;
    // SQLite keeps the text without the schema, as a rebuild writes it.
    static const QString kCreate = QStringLiteral("CREATE TABLE ");
    return kCreate + Bracketed(schema) + "." + detail::CreateTableSql(m, table).mid(kCreate.size());
}

} // namespace

namespace {

Translated TranslateTokens(const QString& jetSql, sqlite3* db, const std::vector<int>* bound) {
    Translated out;
    QVector<Token> tokens;
    QString trailing;
    Failure fail{0, {}};
    Lexer lexer(jetSql);
    if (lexer.Run(tokens, trailing, fail, bound)) {
        Translator tr(std::move(tokens), db);
        if (tr.Run(out, fail)) {
            out.sql = tr.Emit(trailing);
            out.boundLiterals = tr.BoundCount();
            return out;
        }
    }
    out.ok = false;
    out.error = {fail.number, fail.text};
    out.attachments.clear();
    out.makeTableTarget.clear();
    return out;
}

} // namespace

Translated Translate(const QString& jetSql, sqlite3* db) {
    return TranslateTokens(jetSql, db, nullptr);
}

bool ShapeOf(const QString& jetSql, Shape* out) {
    std::vector<int> ordinals;
    return ShapeWithOrdinals(jetSql, out, &ordinals);
}

Translated TranslateShaped(const QString& jetSql, sqlite3* db) {
    Shape shape;
    std::vector<int> ordinals;
    if (!ShapeWithOrdinals(jetSql, &shape, &ordinals) || ordinals.empty()) return Translate(jetSql, db);
    Translated t = TranslateTokens(jetSql, db, &ordinals);
    // Every bound literal must have come through once, in order; otherwise the text keeps its literals.
    if (t.ok && t.boundLiterals != int(ordinals.size())) return Translate(jetSql, db);
    return t;
}

int RunMakeTable(sqlite3* db, const Translated& t, const QVariantList& params, Error* err,
                 const QStringList& key) {
    // Names of the older engine never hold a point: one in the target separates the file's alias.
    const int dot = t.makeTableTarget.indexOf('.');
    const QString schema = dot < 0 ? QString("main") : t.makeTableTarget.left(dot);
    const QString table = t.makeTableTarget.mid(dot + 1);
    if (TableExists(db, schema, table)) {
        SetError(err, kErrStatement, "Table '" + table + "' already exists.");
        return kErrStatement;
    }
    const auto cols = ResultColumns(db, t.sql, err);
    if (!cols) return err->number;
    const QString create = MakeTableSql(schema, table, *cols, key, err);
    if (create.isEmpty()) return err->number;
    const QString target = Bracketed(schema) + "." + Bracketed(table);
    // All or nothing: a failed copy leaves no half-filled table behind.
    if (int rc = Exec(db, "SAVEPOINT jet_make_table", err)) return rc;
    int rc = Exec(db, create, err);
    if (!rc) rc = Exec(db, "INSERT INTO " + target + " " + t.sql, err, params);
    if (rc) Exec(db, "ROLLBACK TO jet_make_table", nullptr);
    Exec(db, "RELEASE jet_make_table", nullptr);
    return rc;
}

} // namespace jet::dialect
