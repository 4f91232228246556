// The client-side recordset: rows fetched into memory at open, shared by clones; changes written at once by
// the row's id in its table.

#include "platform/jet/ConnectionImpl.h"
#include "platform/jet/JetCriteria.h"
#include "platform/jet/JetDialect.h"
#include "platform/jet/JetSchema.h"
#include "platform/jet/NameMemo.h"
#include "platform/jet/ValueOrder.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <sqlite3.h>
#include <unordered_map>

namespace jet {

using namespace detail;

// The rows SQLite hands to the function kTakeRows, one call a row: its rowid, then its fields.
struct detail::RowTaker {
    RowStore* cells = nullptr; // while a read lasts
    std::vector<qint64>* rowids = nullptr;
    int fields = 0;
    std::exception_ptr failure; // thrown while keeping a row, and thrown again once SQLite has stopped
};

namespace {

const Error kNoCurrent{
    kErrNoCurrentRecord,
    "Either BOF or EOF is True, or the current record has been deleted. Requested operation "
    "requires a current record."};
const Error kClosed{kErrObjectClosed, "Operation is not allowed when the object is closed."};
const Error kNotUpdatable{kErrReadOnly,
                          "Current Recordset does not support updating. This may be a limitation of "
                          "the provider, or of the selected locktype."};

struct Field {
    QString name;
    QString originColumn; // the table column it shows, when it shows one of the base table
    ValueKind kind = ValueKind::Plain;
    bool text = false;
    bool updatable = false;
};

// Is told when rows of the shared set come and go.
class RowListener {
public:
    virtual ~RowListener() = default;
    virtual void RowAppended(int row) = 0;
    virtual void RowDeleted(int row) = 0;
};

// The rows of one fetch, shared by a recordset and its clones. Bookmarks are row indexes.
struct RowSet {
    std::vector<Field> fields;
    // Exact spelling → first field of that name. A standard table: this Qt's hash ends the program when it
    // cannot grow, a standard one throws the shortage for the command to say.
    std::unordered_map<QString, int> byName;
    int ncols = 0;
    RowStore cells;
    std::vector<qint64> rowids;
    std::vector<char> deleted;
    quint64 writes = 0; // rows changed, added or deleted since the fetch
    // Writing back: one table, each row a row of it, found by its rowid.
    bool updatable = false;
    QString baseTable;
    QString rereadSql; // the select list for one row by rowid
    int selectListParams = 0;
    QVariantList params;
    std::vector<RowListener*> listeners;

    int rows() const { return int(rowids.size()); }
    CellRow row(int r) const { return {&cells, size_t(r)}; }
    int FieldIndex(const QString& name) const {
        if (const int* known = namesAsked.Find(name)) return *known;
        const int index = FindField(name);
        namesAsked.Keep(name, index);
        return index;
    }

private:
    // Fields are read by name row after row: the names asked for last are answered without a hash.
    mutable NameMemo<int> namesAsked;

    int FindField(const QString& name) const {
        const auto it = byName.find(name);
        if (it != byName.end()) return it->second;
        for (int i = 0; i < ncols; ++i)
            if (fields[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0) return i;
        for (const auto& [spelling, field] : byName)
            if (spelling.compare(name, Qt::CaseInsensitive) == 0) return field;
        return -1;
    }
};

const char* const kAggregates[] = {"count", "sum",  "avg",   "min",    "max", "total", "group_concat",
                                   "first", "last", "stdev", "stdevp", "var", "varp"};

// Where a single-table SELECT can be written back: its base table, and the statement with the rowid first.
struct BaseTable {
    QString table;
    QString injectedSql;
    QString rereadSql;
    int selectListParams = 0;
};

// `sql` with each sort term that names a column by its place moved one place on, for the rowid put first
// in its select list: "ORDER BY 2" would otherwise sort by the column before the one meant.
QString ShiftSortPlaces(const QString& sql, const std::vector<Token>& tk) {
    size_t by = 0;
    for (size_t k = 0; k + 1 < tk.size(); ++k)
        if (tk[k].depth == 0 && tk[k].is("ORDER") && tk[k + 1].is("BY")) by = k + 1;
    if (by == 0) return sql;
    const auto endsTerm = [&](size_t k) {
        return k >= tk.size() ||
               (tk[k].depth == 0 && (tk[k].text == "," || tk[k].is("ASC") || tk[k].is("DESC") ||
                                     tk[k].is("COLLATE") || tk[k].is("NULLS") || tk[k].is("LIMIT")));
    };
    std::vector<const Token*> places;
    for (size_t k = by + 1; k < tk.size() && !(tk[k].depth == 0 && tk[k].is("LIMIT")); ++k) {
        const bool termStart = tk[k - 1].is("BY") || (tk[k - 1].depth == 0 && tk[k - 1].text == ",");
        bool whole = false;
        tk[k].text.toLongLong(&whole);
        if (termStart && tk[k].kind == Token::Number && whole && endsTerm(k + 1)) places.push_back(&tk[k]);
    }
    QString out = sql;
    for (auto it = places.crbegin(); it != places.crend(); ++it)
        out.replace((*it)->pos, (*it)->end - (*it)->pos, QString::number((*it)->text.toLongLong() + 1));
    return out;
}

bool FindBaseTable(StatementCache& cache, const QString& sql, BaseTable* out) {
    Error e;
    const std::vector<Token> tk = Tokenize(sql, &e);
    if (tk.size() < 4 || !tk[0].is("SELECT")) return false;
    size_t i = 1;
    if (tk[i].is("DISTINCT")) return false;
    if (tk[i].is("ALL")) ++i;
    const int listStart = tk[i].pos;
    size_t from = 0;
    for (size_t k = i; k < tk.size(); ++k) {
        if (tk[k].depth == 0 && tk[k].is("FROM")) {
            from = k;
            break;
        }
        if (tk[k].kind == Token::Param) ++out->selectListParams;
        if (tk[k].kind == Token::Word && k + 1 < tk.size() && tk[k + 1].text == "(")
            for (const char* a : kAggregates)
                if (tk[k].is(a)) return false;
    }
    if (from == 0 || from + 1 >= tk.size()) return false;
    size_t k = from + 1;
    if (tk[k].kind != Token::Word && tk[k].kind != Token::Quoted) return false;
    QString table = tk[k].text;
    ++k;
    if (k + 1 < tk.size() && tk[k].text == ".") { // schema.table: only the main file is written back
        if (table.compare("main", Qt::CaseInsensitive) != 0) return false;
        table = tk[k + 1].text;
        k += 2;
    }
    static const char* const clauseWords[] = {"WHERE",   "ORDER",     "LIMIT",  "GROUP",   "HAVING", "WINDOW",
                                              "UNION",   "INTERSECT", "EXCEPT", "INNER",   "LEFT",   "RIGHT",
                                              "FULL",    "CROSS",     "JOIN",   "NATURAL", "ON",     "USING",
                                              "INDEXED", "NOT",       "OUTER"};
    auto isClause = [](const Token& t) {
        for (const char* w : clauseWords)
            if (t.is(w)) return true;
        return false;
    };
    QString alias;
    if (k < tk.size() && tk[k].is("AS") && k + 1 < tk.size()) {
        alias = tk[k + 1].text;
        k += 2;
    } else if (k < tk.size() &&
               (tk[k].kind == Token::Quoted || (tk[k].kind == Token::Word && !isClause(tk[k])))) {
        alias = tk[k].text;
        ++k;
    }
    const int fromEnd = k < tk.size() ? tk[k].pos : int(sql.size());
    for (size_t m = k; m < tk.size(); ++m) {
        if (tk[m].depth != 0) continue;
        if (tk[m].is("ORDER") || tk[m].is("LIMIT")) break; // commas of a sort list join no tables
        if (tk[m].text == "," ||
            (isClause(tk[m]) && !tk[m].is("WHERE") && !tk[m].is("ORDER") && !tk[m].is("LIMIT")))
            return false;
    }
    if (!cache.HasTable(table)) return false; // a view or nothing
    const QString q = QuoteName(alias.isEmpty() ? table : alias);
    const QString rowid = q + ".rowid";
    const QString list = sql.mid(listStart, tk[from].pos - listStart).trimmed();
    out->table = table;
    // The sort comes after the select list: its places shifted, the list still starts where it did.
    const QString sorted = ShiftSortPlaces(sql, tk);
    out->injectedSql = sorted.left(listStart) + rowid + " AS \"__dv_rowid\", " + sorted.mid(listStart);
    out->rereadSql = "SELECT " + rowid + ", " + list + ' ' +
                     sql.mid(tk[from].pos, fromEnd - tk[from].pos).trimmed() + " WHERE " + rowid + " = ?";
    return true;
}

// How the fields of `rs` are read.
std::vector<ValueKind> Kinds(const RowSet& rs) {
    std::vector<ValueKind> kinds(size_t(rs.ncols));
    for (int c = 0; c < rs.ncols; ++c)
        kinds[size_t(c)] = rs.fields[size_t(c)].kind;
    return kinds;
}

// ---- An order laid out from the fetched rows ----

// A term of an order by a column of the base table: its field, its direction, and whether its collation
// folds the case of ASCII letters (NOCASE) or compares bytes (BINARY).
struct OrderTerm {
    int field;
    bool descending;
    bool nocase;
};

// A cell of a sort column as SQLite orders values: Nulls, then numbers, then texts, then blobs; numbers by
// value, texts by their bytes (case folded under NOCASE, which stops at a NUL) and then their length, blobs
// likewise. The bytes are the row store's.
struct OrderKey {
    enum Class : quint8 { kNull, kNumber, kText, kBlob } cls = kNull;
    bool real = false;
    bool nocase = false;
    qint64 integer = 0;
    double number = 0;
    const char* bytes = nullptr;
    size_t size = 0;
    // The first eight bytes (folded under NOCASE, and zeros from a NUL on), the first in the highest byte and
    // zeros past the end: two keys whose heads differ are ordered by them without a look at their bytes.
    quint64 head = 0;
};

OrderKey KeyOf(const RowStore::Stored& v, bool nocase) {
    OrderKey k;
    switch (v.type) {
    case SQLITE_NULL:
        return k;
    case SQLITE_INTEGER:
        k.cls = OrderKey::kNumber;
        k.integer = v.integer;
        return k;
    case SQLITE_FLOAT:
        k.cls = OrderKey::kNumber;
        k.real = true;
        k.number = v.real;
        return k;
    default:
        break;
    }
    // Blobs compare their bytes as they are, whatever the collation.
    k.cls = v.type == SQLITE_TEXT ? OrderKey::kText : OrderKey::kBlob;
    k.nocase = nocase && k.cls == OrderKey::kText;
    k.bytes = v.bytes;
    k.size = v.size;
    unsigned char head[8] = {};
    if (v.size > 0) std::memcpy(head, v.bytes, std::min<size_t>(v.size, 8));
    if (k.nocase) {
        // NOCASE reads no further than a NUL: what follows one is left to the lengths.
        bool ended = false;
        for (unsigned char& c : head)
            c = (ended = ended || c == 0) ? 0 : FoldedNoCase(c);
    }
    k.head = qFromBigEndian<quint64>(head);
    return k;
}

int CompareKeys(const OrderKey& a, const OrderKey& b) {
    if (a.cls != b.cls) return a.cls < b.cls ? -1 : 1;
    if (a.cls == OrderKey::kNull) return 0;
    if (a.cls == OrderKey::kNumber) {
        if (!a.real && !b.real) return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
        if (a.real && b.real) return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
        return a.real ? -CompareWholeReal(b.integer, a.number) : CompareWholeReal(a.integer, b.number);
    }
    // A zero in the heads is either a byte or the end: equal heads leave it to the bytes past them, or under
    // NOCASE, when the heads hold a NUL, to the lengths.
    if (a.head != b.head) return a.head < b.head ? -1 : 1;
    const size_t skip = std::min({a.size, b.size, size_t(8)});
    if (a.nocase && skip > 0 && std::memchr(a.bytes, 0, skip)) return Sign(a.size, b.size);
    return CompareText(std::string_view(a.bytes + skip, a.size - skip),
                       std::string_view(b.bytes + skip, b.size - skip),
                       a.nocase ? Collation::NoCase : Collation::Binary);
}

// Whether `name` at `i` is a name (a word or a quoted name).
bool IsName(const std::vector<Token>& tk, size_t i) {
    return i < tk.size() && (tk[i].kind == Token::Word || tk[i].kind == Token::Quoted);
}

// Whether `rowsSql` is "SELECT * FROM <table>" of the base table of `set`.
bool ReadsWholeTable(const QString& rowsSql, const RowSet& set) {
    Error e;
    const std::vector<Token> rows = Tokenize(rowsSql, &e);
    return !e.number && rows.size() == 4 && rows[0].is("SELECT") && rows[1].kind == Token::Symbol &&
           rows[1].text == "*" && rows[2].is("FROM") && IsName(rows, 3) &&
           rows[3].text.compare(set.baseTable, Qt::CaseInsensitive) == 0;
}

// Whether the file keeps its texts in UTF-8, the bytes the terms compare: in a UTF-16 file SQLite compares
// the texts' UTF-16 bytes, which order letters past ASCII otherwise.
bool TextsInUtf8(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA main.encoding", -1, &st, nullptr) != SQLITE_OK) return false;
    const bool utf8 = sqlite3_step(st) == SQLITE_ROW &&
                      qstricmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "UTF-8") == 0;
    sqlite3_finalize(st);
    return utf8;
}

// The terms of `orderSql` when the rows are every row of the base table ("SELECT * FROM <table>") and the
// order is "SELECT rowid FROM <table> ORDER BY column [ASC|DESC], …" over its columns whose collation is
// BINARY or NOCASE; empty when it is anything else, and the statement is then run.
std::vector<OrderTerm> PlainOrder(sqlite3* db, const QString& rowsSql, const QString& orderSql,
                                  const RowSet& set) {
    if (!ReadsWholeTable(rowsSql, set) || !TextsInUtf8(db)) return {};
    Error e;
    const std::vector<Token> tk = Tokenize(orderSql, &e);
    const auto name = [&](size_t i) { return IsName(tk, i); };
    if (e.number || tk.size() < 7 || !tk[0].is("SELECT") || !tk[1].is("rowid") || !tk[2].is("FROM") ||
        !name(3) || tk[3].text.compare(set.baseTable, Qt::CaseInsensitive) != 0 || !tk[4].is("ORDER") ||
        !tk[5].is("BY"))
        return {};
    const QByteArray table = set.baseTable.toUtf8();
    std::vector<OrderTerm> terms;
    for (size_t i = 6;; ++i) {
        // The select list's only name, rowid, would be taken before a column's.
        if (!name(i) || tk[i].is("rowid") || tk[i].is("oid") || tk[i].is("_rowid_")) return {};
        int field = -1;
        for (int f = 0; f < set.ncols && field < 0; ++f) {
            const Field& fd = set.fields[size_t(f)];
            if (fd.updatable && fd.originColumn.compare(tk[i].text, Qt::CaseInsensitive) == 0) field = f;
        }
        if (field < 0) return {};
        const char* collation = nullptr;
        const QByteArray column = set.fields[size_t(field)].originColumn.toUtf8();
        if (sqlite3_table_column_metadata(db, "main", table.constData(), column.constData(), nullptr,
                                          &collation, nullptr, nullptr, nullptr) != SQLITE_OK ||
            !collation)
            return {};
        const bool nocase = qstricmp(collation, "NOCASE") == 0;
        if (!nocase && qstricmp(collation, "BINARY") != 0) return {};
        ++i;
        bool descending = false;
        if (i < tk.size() && (tk[i].is("ASC") || tk[i].is("DESC"))) descending = tk[i++].is("DESC");
        terms.push_back({field, descending, nocase});
        if (i == tk.size()) return terms;
        if (tk[i].kind != Token::Symbol || tk[i].text != ",") return {};
    }
}

// Reads every row of a prepared statement into `rs`; the first column is the rowid when `withRowid`.
int FetchRows(sqlite3* db, sqlite3_stmt* st, bool withRowid, RowSet* rs, Error* err) {
    const int first = withRowid ? 1 : 0;
    rs->cells.Reset(Kinds(*rs));
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        rs->rowids.push_back(withRowid ? sqlite3_column_int64(st, 0) : 0);
        rs->cells.AppendFrom(st, first);
    }
    rs->deleted.assign(rs->rowids.size(), 0);
    if (rc != SQLITE_DONE) {
        *err = SqliteError(db, rc);
        return err->number;
    }
    return 0;
}

constexpr char kTakeRows[] = "__dv_take_rows";

void TakeRow(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* taker = static_cast<RowTaker*>(sqlite3_user_data(ctx));
    if (!taker->cells || taker->failure || argc != taker->fields + 1) return;
    try {
        taker->rowids->push_back(sqlite3_value_int64(argv[0]));
        taker->cells->AppendValues(argv + 1);
    } catch (...) {
        taker->failure = std::current_exception();
        sqlite3_result_error(ctx, "The row could not be kept.", -1);
    }
}

void RowsTaken(sqlite3_context*) {} // the function gives no value

// Points `taker` at the rows of `set` while it lives.
class Taking {
public:
    Taking(RowTaker& taker, RowSet* set) : taker_(taker) {
        taker_.cells = &set->cells;
        taker_.rowids = &set->rowids;
        taker_.fields = set->ncols;
    }
    ~Taking() { taker_ = RowTaker{}; }
    Taking(const Taking&) = delete;
    Taking& operator=(const Taking&) = delete;

private:
    RowTaker& taker_;
};

// Reads every row of the base table of `set`, described from "SELECT rowid, * FROM" it: each row handed by
// SQLite to kTakeRows, without a step of a statement and a call for each of its cells. Nullopt when they
// cannot be read so (a field that is not one of the table's, more fields than a function takes), and the
// rows are then fetched.
std::optional<int> TakeRows(SharedDb& s, RowSet* set, Error* err) {
    sqlite3* db = s.db;
    if (set->ncols + 1 > sqlite3_limit(db, SQLITE_LIMIT_FUNCTION_ARG, -1)) return std::nullopt;
    const QString table = QuoteName(set->baseTable);
    QStringList args{table + ".rowid"};
    for (const Field& f : set->fields) {
        if (!f.updatable) return std::nullopt;
        args << table + '.' + QuoteName(f.originColumn);
    }
    // Made once on the handle, which owns it from then on (and deletes it when the function could not be
    // made).
    if (!s.rowTaker) {
        auto* made = new RowTaker;
        if (sqlite3_create_function_v2(db, kTakeRows, -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, made, nullptr,
                                       TakeRow, RowsTaken,
                                       [](void* p) { delete static_cast<RowTaker*>(p); }) != SQLITE_OK)
            return std::nullopt;
        s.rowTaker = made;
    }
    Stmt st;
    Error ignore;
    if (st.Prepare(db, "SELECT " + QLatin1String(kTakeRows) + '(' + args.join(", ") + ") FROM " + table,
                   &ignore))
        return std::nullopt;
    set->cells.Reset(Kinds(*set));
    int rc;
    std::exception_ptr failure;
    {
        Taking taking(*s.rowTaker, set);
        rc = sqlite3_step(st.get());
        failure = s.rowTaker->failure;
    }
    if (failure) std::rethrow_exception(failure);
    set->deleted.assign(set->rowids.size(), 0);
    if (rc != SQLITE_ROW) {
        *err = SqliteError(db, rc);
        return err->number;
    }
    return 0;
}

void DescribeFields(sqlite3_stmt* st, bool withRowid, const QString& base, RowSet* rs) {
    const int first = withRowid ? 1 : 0;
    rs->ncols = sqlite3_column_count(st) - first;
    std::unordered_map<QString, int> seen;
    std::vector<QString> lower; // each field's name in lower case
    lower.reserve(size_t(rs->ncols));
    for (int c = 0; c < rs->ncols; ++c) {
        Field f;
        f.name = QString::fromUtf8(sqlite3_column_name(st, c + first));
        const char* decl = sqlite3_column_decltype(st, c + first);
        f.kind = KindOfDecl(decl);
        f.text = decl && IsTextDecl(QString::fromUtf8(decl));
        const char* table = sqlite3_column_table_name(st, c + first);
        const char* dbName = sqlite3_column_database_name(st, c + first);
        const char* origin = sqlite3_column_origin_name(st, c + first);
        if (withRowid && table && origin && dbName && qstrcmp(dbName, "main") == 0 &&
            QString::fromUtf8(table).compare(base, Qt::CaseInsensitive) == 0) {
            f.updatable = true;
            f.originColumn = QString::fromUtf8(origin);
        }
        lower.push_back(f.name.toLower());
        ++seen[lower.back()];
        rs->fields.push_back(f);
    }
    // A name that two tables give (SELECT * over a join) is told apart as table.name, the older engine's way;
    // the bare name still finds the first.
    for (int c = 0; c < rs->ncols; ++c) {
        Field& f = rs->fields[size_t(c)];
        const QString bare = f.name;
        const char* table = sqlite3_column_table_name(st, c + first);
        if (seen[lower[size_t(c)]] > 1 && table) f.name = QString::fromUtf8(table) + '.' + bare;
        rs->byName.emplace(f.name, c);
        rs->byName.emplace(bare, c);
    }
}

struct SortKey {
    int field;
    bool descending;
};

} // namespace

struct Recordset::Impl : RowListener {
    std::shared_ptr<RowSet> rs;
    ConnectionPtr con;
    QString sql;
    QString orderSql; // the rowids in the order the rows are laid out in; empty: as `sql` gives them
    QVariantList params;
    bool readOnly = false;
    std::vector<int> view;     // visible rows, in order
    std::vector<int> posOfRow; // row → index in view, -1 when not visible
    int cur = -1;              // -1: BOF; view.size(): EOF
    bool onDeleted = false;    // the current row was deleted; the next one sits at `cur`
    QString filterText, sortText;
    std::unique_ptr<Criteria> filter;
    std::vector<SortKey> sortKeys;
    int editMode = adEditNone;
    std::vector<QVariant> pending;
    std::vector<char> dirty;
    int savedCur = -1;
    QString findText;
    std::unique_ptr<Criteria> findCriteria;
    mutable Error err;

    ~Impl() override { Detach(); }

    int Fail(const Error& e) const {
        err = e;
        return e.number;
    }
    int size() const { return int(view.size()); }
    bool HasCurrent() const { return !onDeleted && cur >= 0 && cur < size(); }
    int CurrentRow() const { return HasCurrent() ? view[size_t(cur)] : -1; }

    void Attach(std::shared_ptr<RowSet> set) {
        Detach();
        rs = std::move(set);
        rs->listeners.push_back(this);
    }
    void Detach() {
        if (!rs) return;
        auto& l = rs->listeners;
        l.erase(std::remove(l.begin(), l.end(), static_cast<RowListener*>(this)), l.end());
        rs.reset();
    }

    void RowAppended(int row) override {
        posOfRow.resize(size_t(row) + 1, -1);
        view.push_back(row);
        posOfRow[size_t(row)] = size() - 1;
    }
    void RowDeleted(int row) override {
        const int p = row < int(posOfRow.size()) ? posOfRow[size_t(row)] : -1;
        if (p < 0) return;
        view.erase(view.begin() + p);
        posOfRow[size_t(row)] = -1;
        for (int q = p; q < size(); ++q)
            posOfRow[size_t(view[size_t(q)])] = q;
        if (cur > p)
            --cur;
        else if (cur == p)
            onDeleted = true;
    }

    void RebuildView() {
        view.clear();
        posOfRow.assign(size_t(rs->rows()), -1);
        for (int r = 0; r < rs->rows(); ++r)
            if (!rs->deleted[size_t(r)] && (!filter || filter->Matches(rs->row(r)))) view.push_back(r);
        if (!sortKeys.empty()) SortView();
        for (int q = 0; q < size(); ++q)
            posOfRow[size_t(view[size_t(q)])] = q;
        onDeleted = false;
        cur = view.empty() ? -1 : 0;
    }

    // The values of the sort fields are read once each, not at every comparison.
    void SortView() {
        std::vector<std::vector<QVariant>> keys(sortKeys.size());
        for (size_t k = 0; k < sortKeys.size(); ++k) {
            keys[k].resize(size_t(rs->rows()));
            for (const int r : view)
                keys[k][size_t(r)] = rs->row(r)[sortKeys[k].field];
        }
        std::stable_sort(view.begin(), view.end(), [&](int a, int b) {
            for (size_t k = 0; k < sortKeys.size(); ++k) {
                const int c = CompareForSort(keys[k][size_t(a)], keys[k][size_t(b)]);
                if (c != 0) return sortKeys[k].descending ? c > 0 : c < 0;
            }
            return false;
        });
    }

    int Load() {
        if (!con || !con->IsOpen()) return Fail(kClosed);
        SharedDb& s = *con->d->sdb;
        dialect::Translated t = s.cache->Translate(sql);
        if (!t.ok) return Fail(t.error);
        if (!t.makeTableTarget.isEmpty())
            return Fail({kErrStatement, "A make-table statement returns no rows."});
        Error e;
        Attachments att(s);
        if (att.Attach(t, &e)) return Fail(e);
        auto set = std::make_shared<RowSet>();
        set->params = params;
        BaseTable base;
        Stmt st;
        bool withRowid = false;
        if (!readOnly && FindBaseTable(*s.cache, t.sql, &base)) {
            Error ignore;
            if (st.Prepare(s.db, base.injectedSql, &ignore) == 0 &&
                BindAll(st.get(), params, 1, &ignore) == 0) {
                withRowid = true;
                set->updatable = true;
                set->baseTable = base.table;
                set->rereadSql = base.rereadSql;
                set->selectListParams = base.selectListParams;
            }
        }
        if (!withRowid && (st.Prepare(s.db, t.sql, &e) || BindAll(st.get(), params, 1, &e))) return Fail(e);
        if (sqlite3_column_count(st.get()) == 0)
            return Fail({kErrStatement, "The statement returns no rows."});
        DescribeFields(st.get(), withRowid, set->baseTable, set.get());
        // Rows laid out in an order afterwards may come in any: those of a whole table are handed over by
        // SQLite in one pass.
        const std::optional<int> taken = !orderSql.isEmpty() && withRowid && ReadsWholeTable(t.sql, *set)
                                             ? TakeRows(s, set.get(), &e)
                                             : std::nullopt;
        if (taken ? *taken : FetchRows(s.db, st.get(), withRowid, set.get(), &e)) return Fail(e);
        // An order by the table's own columns is laid out from the rows fetched, without reading them again.
        const dialect::Translated order =
            orderSql.isEmpty() ? dialect::Translated{} : s.cache->Translate(orderSql);
        const std::vector<OrderTerm> terms =
            withRowid && order.ok && order.attachments.isEmpty() && order.makeTableTarget.isEmpty()
                ? PlainOrder(s.db, t.sql, order.sql, *set)
                : std::vector<OrderTerm>{};
        if (!orderSql.isEmpty() && !(!terms.empty() && ArrangeByKeys(terms, set.get())) &&
            Arrange(s, withRowid, set.get()))
            return err.number;
        Attach(std::move(set));
        if (!filterText.isEmpty()) { // a filter or sort set before is applied to the new rows
            filter = Criteria::Parse(
                filterText, [this](const QString& n) { return rs->FieldIndex(n); }, &e);
            if (!filter) filterText.clear();
        }
        if (!sortText.isEmpty() && ParseSort(sortText)) sortText.clear();
        RebuildView();
        return 0;
    }

    // Lays the fetched rows out in the order of `terms`; false, with the rows as they were, when two rows tie
    // on every term (SQLite's order of those is its own). Rows that come in that order stay where they are.
    static bool ArrangeByKeys(const std::vector<OrderTerm>& terms, RowSet* set) {
        const size_t n = terms.size(), rows = set->rowids.size();
        std::vector<OrderKey> keys(rows * n);
        for (size_t k = 0; k < n; ++k) {
            const std::vector<RowStore::Stored> column = set->cells.Fetched(terms[k].field);
            for (size_t r = 0; r < rows; ++r)
                keys[r * n + k] = KeyOf(column[r], terms[k].nocase);
        }
        const auto compare = [&](size_t a, size_t b) {
            for (size_t k = 0; k < n; ++k) {
                const int c = CompareKeys(keys[a * n + k], keys[b * n + k]);
                if (c != 0) return terms[k].descending ? -c : c;
            }
            return 0;
        };
        bool inOrder = true;
        for (size_t r = 1; r < rows && inOrder; ++r) {
            const int c = compare(r - 1, r);
            if (c == 0) return false;
            inOrder = c < 0;
        }
        if (inOrder) return true;
        // Most comparisons are decided by the first term's class and first bytes, kept beside each row.
        struct Entry {
            quint64 head;
            size_t row;
            OrderKey::Class cls;
        };
        std::vector<Entry> entries(rows);
        for (size_t r = 0; r < rows; ++r)
            entries[r] = {keys[r * n].head, r, keys[r * n].cls};
        const bool descending = terms[0].descending;
        std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
            if (a.cls != b.cls) return (a.cls < b.cls) != descending;
            if (a.cls >= OrderKey::kText && a.head != b.head) return (a.head < b.head) != descending;
            return compare(a.row, b.row) < 0;
        });
        std::vector<size_t> order(rows);
        for (size_t i = 0; i < rows; ++i)
            order[i] = entries[i].row;
        for (size_t i = 1; i < order.size(); ++i)
            if (compare(order[i - 1], order[i]) == 0) return false;
        std::vector<qint64> arranged;
        arranged.reserve(order.size());
        for (const size_t row : order)
            arranged.push_back(set->rowids[row]);
        set->rowids = std::move(arranged);
        set->deleted.assign(order.size(), 0);
        set->cells.Arrange(order);
        return true;
    }

    // Lays the fetched rows out in the order of the rowids orderSql returns.
    int Arrange(SharedDb& s, bool withRowid, RowSet* set) {
        const Error refused{kErrStatement, "The rows cannot be laid out in the order asked for."};
        if (!withRowid) return Fail(refused);
        const dialect::Translated t = s.cache->Translate(orderSql);
        if (!t.ok) return Fail(t.error);
        if (!t.attachments.isEmpty() || !t.makeTableTarget.isEmpty()) return Fail(refused);
        Stmt st;
        Error e;
        if (st.Prepare(s.db, t.sql, &e)) return Fail(e);
        // A table read in its order gives its rowids ascending: each is found by halving.
        const std::vector<qint64>& rowids = set->rowids;
        if (!std::is_sorted(rowids.cbegin(), rowids.cend())) return Fail(refused);
        std::vector<size_t> order;
        order.reserve(rowids.size());
        std::vector<char> taken(rowids.size(), 0);
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            const qint64 id = sqlite3_column_int64(st.get(), 0);
            const auto at = std::lower_bound(rowids.cbegin(), rowids.cend(), id);
            if (sqlite3_column_type(st.get(), 0) != SQLITE_INTEGER || at == rowids.cend() || *at != id)
                return Fail(refused);
            const size_t row = size_t(at - rowids.cbegin());
            if (taken[row]) return Fail(refused);
            taken[row] = 1;
            order.push_back(row);
        }
        if (rc != SQLITE_DONE) return Fail(SqliteError(s.db, rc));
        std::vector<qint64> arranged;
        arranged.reserve(order.size());
        for (const size_t row : order)
            arranged.push_back(rowids[row]);
        set->rowids = std::move(arranged);
        set->deleted.assign(order.size(), 0);
        set->cells.Arrange(order);
        return 0;
    }

    int ParseSort(const QString& text) {
        std::vector<SortKey> keys;
        Error e;
        const std::vector<Token> tk = Tokenize(text, &e);
        if (e.number) return Fail(e);
        for (size_t i = 0; i < tk.size();) {
            if (tk[i].kind != Token::Word && tk[i].kind != Token::Quoted)
                return Fail({kErrBadArguments, "Bad sort text '" + text + "'."});
            const int f = rs->FieldIndex(tk[i].text);
            if (f < 0)
                return Fail({kErrItemNotFound, "Item cannot be found in the collection corresponding to the "
                                               "requested name: '" +
                                                   tk[i].text + "'."});
            bool desc = false;
            ++i;
            if (i < tk.size() && (tk[i].is("ASC") || tk[i].is("DESC"))) desc = tk[i++].is("DESC");
            if (i < tk.size() && tk[i].text != ",")
                return Fail({kErrBadArguments, "Bad sort text '" + text + "'."});
            if (i < tk.size()) ++i;
            keys.push_back({f, desc});
        }
        sortKeys = std::move(keys);
        return 0;
    }

    // A move writes a pending change first, as the older engine did; a change it cannot write is dropped.
    void CommitBeforeMove() {
        if (editMode == adEditNone) return;
        if (Write()) {
            const Error e = err;
            Cancel();
            err = e;
        }
    }

    void Cancel() {
        if (editMode == adEditAdd) cur = savedCur;
        editMode = adEditNone;
        pending.clear();
        dirty.clear();
    }

    void StartEdit(int mode) {
        editMode = mode;
        pending.assign(size_t(rs->ncols), QVariant());
        dirty.assign(size_t(rs->ncols), 0);
    }

    // Reads the row with `rowid` back from the file into `cells`; left as they are when it is gone.
    int Reread(qint64 rowid, std::vector<QVariant>& cells) {
        sqlite3* db = con->Handle();
        Stmt st;
        Error e;
        if (st.Prepare(db, rs->rereadSql, &e)) return Fail(e);
        int rc = SQLITE_OK;
        for (int i = 0; i < rs->selectListParams && i < rs->params.size() && rc == SQLITE_OK; ++i)
            rc = BindValue(st.get(), i + 1, rs->params[i]);
        if (rc == SQLITE_OK) rc = BindValue(st.get(), rs->selectListParams + 1, rowid);
        if (rc != SQLITE_OK) return Fail(SqliteError(db, rc));
        rc = sqlite3_step(st.get());
        if (rc == SQLITE_ROW) {
            for (int c = 0; c < rs->ncols; ++c)
                cells[size_t(c)] = ColumnValue(st.get(), c + 1, rs->fields[size_t(c)].kind);
            return 0;
        }
        if (rc == SQLITE_DONE) return 0;
        return Fail(SqliteError(db, rc));
    }

    int Write() {
        if (editMode == adEditNone) return 0;
        if (!con || !con->IsOpen()) return Fail(kClosed);
        if (!rs->updatable)
            return Fail({kErrReadOnly,
                         "This recordset cannot be updated: its rows do not come from one table "
                         "(joins, groups and totals are read-only)."});
        sqlite3* db = con->Handle();
        QStringList cols;
        QVariantList values;
        for (int c = 0; c < rs->ncols; ++c) {
            if (!dirty[size_t(c)]) continue;
            cols << QuoteName(rs->fields[size_t(c)].originColumn);
            values << pending[size_t(c)];
        }
        const QString table = QuoteName(rs->baseTable);
        Error e;
        if (editMode == adEditInProgress) {
            if (cols.isEmpty()) {
                Cancel();
                return 0;
            }
            const qint64 rowid = rs->rowids[size_t(CurrentRow())];
            values << rowid;
            if (Exec(db, "UPDATE " + table + " SET " + cols.join(" = ?, ") + " = ? WHERE rowid = ?", &e,
                     values))
                return Fail(e);
            if (sqlite3_changes(db) == 0)
                return Fail({kErrRowChanged,
                             "Row cannot be located for updating. Some values may have been changed "
                             "since it was last read."});
            const CellRow now = rs->row(CurrentRow());
            std::vector<QVariant> cells(size_t(rs->ncols));
            for (int c = 0; c < rs->ncols; ++c)
                cells[size_t(c)] = now[c];
            if (Reread(rowid, cells)) return err.number;
            rs->cells.Set(size_t(CurrentRow()), cells);
            ++rs->writes;
            Cancel();
            return 0;
        }
        const QString insert = cols.isEmpty()
                                   ? "INSERT INTO " + table + " DEFAULT VALUES"
                                   : "INSERT INTO " + table + " (" + cols.join(", ") + ") VALUES (" +
                                         QStringList(cols.size(), "?").join(", ") + ")";
        if (Exec(db, insert, &e, values)) return Fail(e);
        const qint64 rowid = sqlite3_last_insert_rowid(db);
        std::vector<QVariant> cells(pending.begin(), pending.end());
        if (Reread(rowid, cells)) return err.number;
        rs->rowids.push_back(rowid);
        rs->deleted.push_back(0);
        rs->cells.Append(cells);
        ++rs->writes;
        const int row = rs->rows() - 1;
        for (RowListener* l : std::vector<RowListener*>(rs->listeners))
            l->RowAppended(row);
        editMode = adEditNone;
        pending.clear();
        dirty.clear();
        onDeleted = false;
        cur = posOfRow[size_t(row)];
        return 0;
    }

    bool Search(const Criteria& c, int skip, bool forward) {
        if (view.empty()) {
            cur = forward ? 0 : -1;
            return false;
        }
        int start;
        if (forward) {
            start = (cur < 0 ? 0 : cur) + skip;
            if (onDeleted) start = cur + skip;
        } else {
            start = (cur >= size() ? size() - 1 : cur) - skip;
            if (onDeleted) start = cur - 1 - skip;
        }
        onDeleted = false;
        if (forward) {
            for (int p = std::max(start, 0); p < size(); ++p)
                if (c.Matches(rs->row(view[size_t(p)]))) return cur = p, true;
            cur = size();
        } else {
            for (int p = std::min(start, size() - 1); p >= 0; --p)
                if (c.Matches(rs->row(view[size_t(p)]))) return cur = p, true;
            cur = -1;
        }
        return false;
    }

    void MoveTo(int p) {
        CommitBeforeMove();
        onDeleted = false;
        cur = std::clamp(p, -1, size());
    }
};

RecordsetPtr Recordset::Create() {
    return RecordsetPtr(new Recordset());
}

Recordset::Recordset() : d(std::make_unique<Impl>()) {}

Recordset::~Recordset() = default;

int Recordset::Open(const QString& sql, const ConnectionPtr& con, bool readOnly) {
    return Open(sql, {}, con, readOnly);
}

int Recordset::Open(const QString& sql, std::initializer_list<QVariant> params, const ConnectionPtr& con,
                    bool readOnly) {
    return Open(sql, ListOf(params), con, readOnly);
}

int Recordset::Open(const QString& sql, const QVariantList& params, const ConnectionPtr& con, bool readOnly) {
    return OpenArranged(sql, params, QString(), con, readOnly);
}

int Recordset::OpenInOrder(const QString& sql, const QString& orderSql, const ConnectionPtr& con,
                           bool readOnly) {
    return OpenArranged(sql, {}, orderSql, con, readOnly);
}

int Recordset::OpenArranged(const QString& sql, const QVariantList& params, const QString& orderSql,
                            const ConnectionPtr& con, bool readOnly) {
    d->err = {};
    if (IsOpen()) return d->Fail({kErrObjectOpen, "Operation is not allowed when the object is open."});
    d->con = con;
    d->sql = sql;
    d->orderSql = orderSql;
    d->params = params;
    d->readOnly = readOnly;
    d->filterText.clear();
    d->sortText.clear();
    d->filter.reset();
    d->sortKeys.clear();
    if (d->Load()) {
        d->con.reset();
        return d->err.number;
    }
    return 0;
}

void Recordset::Close() {
    d->Cancel();
    d->Detach();
    // A closed recordset keeps no room for rows it no longer has.
    d->view = {};
    d->posOfRow = {};
    d->cur = -1;
    d->con.reset();
}

bool Recordset::IsOpen() const {
    return d->rs != nullptr;
}
bool Recordset::ReadOnly() const {
    return d->readOnly;
}
QString Recordset::Source() const {
    return d->sql;
}
ConnectionPtr Recordset::ActiveConnection() const {
    return d->con;
}

bool Recordset::Bof() const {
    if (d->editMode == adEditAdd) return false;
    return d->view.empty() || d->cur < 0;
}

bool Recordset::Eof() const {
    if (d->editMode == adEditAdd) return false;
    return d->view.empty() || (d->cur >= d->size() && !d->onDeleted);
}

int Recordset::RecordCount() const {
    return d->size();
}

int Recordset::AbsolutePosition() const {
    return d->HasCurrent() ? d->cur + 1 : 0;
}

void Recordset::SetAbsolutePosition(int pos) {
    if (pos < 1 || pos > d->size()) {
        d->Fail({kErrBadArguments, "The position is out of range."});
        return;
    }
    d->MoveTo(pos - 1);
}

void Recordset::MoveFirst() {
    d->MoveTo(d->view.empty() ? -1 : 0);
}

void Recordset::MoveLast() {
    d->MoveTo(d->size() - 1);
}

void Recordset::MoveNext() {
    d->CommitBeforeMove();
    if (d->onDeleted) {
        d->onDeleted = false;
        return; // the next row has moved up to the current place
    }
    if (d->cur >= d->size()) {
        d->Fail(kNoCurrent);
        return;
    }
    ++d->cur;
}

void Recordset::MovePrevious() {
    d->CommitBeforeMove();
    if (d->onDeleted) {
        d->onDeleted = false;
        d->cur = std::max(d->cur - 1, -1);
        return;
    }
    if (d->cur < 0) {
        d->Fail(kNoCurrent);
        return;
    }
    --d->cur;
}

void Recordset::Move(int n) {
    if (n == 0) return;
    const int base = d->onDeleted && n > 0 ? d->cur - 1 : d->cur;
    d->MoveTo(base + n);
}

Recordset::Bookmark Recordset::GetBookmark() const {
    if (!d->HasCurrent()) {
        d->Fail(kNoCurrent);
        return -1;
    }
    return d->CurrentRow();
}

bool Recordset::SetBookmark(Bookmark b) {
    if (!d->rs || b < 0 || b >= qint64(d->posOfRow.size()) || d->posOfRow[size_t(b)] < 0) {
        d->Fail({kErrBadArguments, "The bookmark is not valid."});
        return false;
    }
    d->MoveTo(d->posOfRow[size_t(b)]);
    return true;
}

bool Recordset::Find(const QString& criteria, int skip, bool forward) {
    d->err = {};
    if (!IsOpen()) return d->Fail(kClosed), false;
    if (!d->findCriteria || d->findText != criteria) {
        Error e;
        d->findCriteria = Criteria::Parse(
            criteria, [this](const QString& n) { return d->rs->FieldIndex(n); }, &e);
        d->findText = criteria;
        if (!d->findCriteria) return d->Fail(e), false;
    }
    d->CommitBeforeMove();
    return d->Search(*d->findCriteria, skip, forward);
}

bool Recordset::FindValue(const QString& field, const QVariant& value, int skip, bool forward) {
    d->err = {};
    if (!IsOpen()) return d->Fail(kClosed), false;
    const int f = FieldIndex(field);
    if (f < 0) return false;
    d->CommitBeforeMove();
    return d->Search(*Criteria::Equals(f, value), skip, forward);
}

int Recordset::SetFilter(const QString& criteria) {
    d->err = {};
    if (!IsOpen()) return d->Fail(kClosed);
    d->CommitBeforeMove();
    if (criteria.trimmed().isEmpty()) {
        d->filter.reset();
        d->filterText.clear();
    } else {
        Error e;
        auto c = Criteria::Parse(
            criteria, [this](const QString& n) { return d->rs->FieldIndex(n); }, &e);
        if (!c) return d->Fail(e);
        d->filter = std::move(c);
        d->filterText = criteria;
    }
    d->RebuildView();
    return 0;
}

QString Recordset::Filter() const {
    return d->filterText;
}

int Recordset::SetSort(const QString& sortText) {
    d->err = {};
    if (!IsOpen()) return d->Fail(kClosed);
    d->CommitBeforeMove();
    if (d->ParseSort(sortText)) return d->err.number;
    d->sortText = d->sortKeys.empty() ? QString() : sortText;
    d->RebuildView();
    return 0;
}

QString Recordset::Sort() const {
    return d->sortText;
}

int Recordset::Requery() {
    d->err = {};
    if (!IsOpen()) return d->Fail(kClosed);
    d->Cancel();
    return d->Load();
}

RecordsetPtr Recordset::Clone() const {
    RecordsetPtr c = Create();
    if (!IsOpen()) {
        d->Fail(kClosed);
        return c;
    }
    c->d->con = d->con;
    c->d->sql = d->sql;
    c->d->orderSql = d->orderSql;
    c->d->params = d->params;
    c->d->readOnly = d->readOnly;
    c->d->Attach(d->rs);
    c->d->RebuildView();
    return c;
}

quint64 Recordset::RowsWritten() const {
    return d->rs ? d->rs->writes : 0;
}

int Recordset::FieldCount() const {
    return d->rs ? d->rs->ncols : 0;
}

QString Recordset::FieldName(int index) const {
    if (!d->rs || index < 0 || index >= d->rs->ncols) return {};
    return d->rs->fields[size_t(index)].name;
}

int Recordset::FieldIndex(const QString& name) const {
    const int i = d->rs ? d->rs->FieldIndex(name) : -1;
    if (i < 0)
        d->Fail({kErrItemNotFound,
                 "Item cannot be found in the collection corresponding to the requested name or ordinal: '" +
                     name + "'."});
    return i;
}

QVariant Recordset::Value(int index) const {
    if (!d->rs || index < 0 || index >= d->rs->ncols) {
        d->Fail({kErrItemNotFound,
                 "Item cannot be found in the collection corresponding to the requested name or "
                 "ordinal."});
        return {};
    }
    if (d->editMode == adEditAdd || (d->editMode == adEditInProgress && d->dirty[size_t(index)]))
        return d->pending[size_t(index)];
    if (!d->HasCurrent()) {
        d->Fail(kNoCurrent);
        return {};
    }
    return d->rs->row(d->CurrentRow())[index];
}

QByteArrayView Recordset::Utf8(int index) const {
    if (!d->rs || index < 0 || index >= d->rs->ncols || !d->HasCurrent()) return {};
    if (d->editMode == adEditAdd || (d->editMode == adEditInProgress && d->dirty[size_t(index)])) return {};
    return d->rs->cells.Utf8(size_t(d->CurrentRow()), index);
}

QVariant Recordset::Value(const QString& name) const {
    const int i = FieldIndex(name);
    return i < 0 ? QVariant() : Value(i);
}

int Recordset::SetValue(const QString& name, const QVariant& value) {
    const int i = FieldIndex(name);
    return i < 0 ? d->err.number : SetValue(i, value);
}

int Recordset::SetValue(int index, const QVariant& value) {
    d->err = {};
    if (!IsOpen()) return d->Fail(kClosed);
    if (index < 0 || index >= d->rs->ncols)
        return d->Fail({kErrItemNotFound,
                        "Item cannot be found in the collection corresponding to the requested "
                        "name or ordinal."});
    if (d->readOnly) return d->Fail(kNotUpdatable);
    const Field& f = d->rs->fields[size_t(index)];
    if (d->rs->updatable && !f.updatable)
        return d->Fail(
            {kErrReadOnly, "Field '" + f.name + "' cannot be updated: it is computed, not stored."});
    if (d->editMode == adEditNone) {
        if (!d->HasCurrent()) return d->Fail(kNoCurrent);
        d->StartEdit(adEditInProgress);
    }
    QVariant v = value;
    if (f.text && v.isValid() && !v.isNull()) { // numbers go into text as the older engine wrote them
        if (v.typeId() == QMetaType::Bool)
            v = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            v = QString::number(v.toDouble(), 'g', 15);
    }
    d->pending[size_t(index)] = v;
    d->dirty[size_t(index)] = 1;
    return 0;
}

int Recordset::AddNew() {
    d->err = {};
    if (!IsOpen()) return d->Fail(kClosed);
    if (d->readOnly) return d->Fail(kNotUpdatable);
    d->CommitBeforeMove();
    d->savedCur = d->cur;
    d->StartEdit(adEditAdd);
    return 0;
}

int Recordset::Update() {
    d->err = {};
    if (!IsOpen()) return d->Fail(kClosed);
    if (d->readOnly) return d->Fail(kNotUpdatable);
    return d->Write();
}

void Recordset::CancelUpdate() {
    d->Cancel();
}

bool Recordset::EditPending() const {
    return d->editMode != adEditNone;
}

int Recordset::EditMode() const {
    return d->editMode;
}

int Recordset::Delete() {
    d->err = {};
    if (!IsOpen()) return d->Fail(kClosed);
    if (d->readOnly) return d->Fail(kNotUpdatable);
    if (d->editMode == adEditAdd) {
        d->Cancel();
        return 0;
    }
    d->Cancel();
    if (!d->HasCurrent()) return d->Fail(kNoCurrent);
    if (!d->rs->updatable)
        return d->Fail({kErrReadOnly, "This recordset cannot be updated: its rows do not come from one table "
                                      "(joins, groups and totals are read-only)."});
    if (!d->con || !d->con->IsOpen()) return d->Fail(kClosed);
    sqlite3* db = d->con->Handle();
    const int row = d->CurrentRow();
    Error e;
    if (Exec(db, "DELETE FROM " + QuoteName(d->rs->baseTable) + " WHERE rowid = ?", &e,
             {d->rs->rowids[size_t(row)]}))
        return d->Fail(e);
    if (sqlite3_changes(db) == 0)
        return d->Fail({kErrRowChanged,
                        "Row cannot be located for updating. Some values may have been changed since "
                        "it was last read."});
    d->rs->deleted[size_t(row)] = 1;
    ++d->rs->writes;
    for (RowListener* l : std::vector<RowListener*>(d->rs->listeners))
        l->RowDeleted(row);
    return 0;
}

const Error& Recordset::LastError() const {
    return d->err;
}

} // namespace jet
