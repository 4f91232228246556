#include "platform/jet/SoundCheck.h"

#include "platform/jet/JetFunctions.h"
#include "platform/jet/JetSqlite.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace jet {

namespace {

using detail::QuoteName;
using detail::Stmt;

bool SameWholeAndReal(sqlite3_int64 whole, double real) {
    // 2^63 is the first double past the whole numbers a file holds.
    return real >= -9223372036854775808.0 && real < 9223372036854775808.0 &&
           static_cast<sqlite3_int64>(real) == whole && static_cast<double>(whole) == real;
}

// The bytes of a text or blob column of the current row.
std::string_view ColumnBytes(sqlite3_stmt* s, int col, int type) {
    const void* p = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(s, col))
                                        : sqlite3_column_blob(s, col);
    return p ? std::string_view(static_cast<const char*>(p), size_t(sqlite3_column_bytes(s, col)))
             : std::string_view();
}

// What the check holds of a table in memory at most (9 bytes a cell), beyond which SQLite checks it.
constexpr size_t kMaxCells = size_t(1) << 23;
constexpr size_t kMaxBytes = size_t(1) << 27;

// Values read from statements, compared as the integrity check compares index keys under BINARY: numbers
// by value whatever their storage class, text and blobs byte for byte. Their bytes share one buffer; the
// storage classes stand apart from the values, so that a cell takes 9 bytes, not 16 with its padding.
class StoredValues {
public:
    void Append(sqlite3_stmt* s, int col) {
        const char type = char(sqlite3_column_type(s, col));
        Value v{};
        if (type == SQLITE_INTEGER) {
            v.whole = sqlite3_column_int64(s, col);
        } else if (type == SQLITE_FLOAT) {
            v.real = sqlite3_column_double(s, col);
        } else if (type != SQLITE_NULL) {
            const std::string_view b = ColumnBytes(s, col, type);
            v.bytes = {quint32(bytes_.size()), quint32(b.size())};
            bytes_.append(b);
        }
        types_.push_back(type);
        values_.push_back(v);
    }
    // Whether value `i` equals the statement's column `col`.
    bool SameAs(size_t i, sqlite3_stmt* s, int col) const {
        const Value& a = values_[i];
        const int aType = types_[i];
        const int type = sqlite3_column_type(s, col);
        const bool aNumber = aType == SQLITE_INTEGER || aType == SQLITE_FLOAT;
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 whole = sqlite3_column_int64(s, col);
            return aNumber && (aType == SQLITE_INTEGER ? a.whole == whole : SameWholeAndReal(whole, a.real));
        }
        if (type == SQLITE_FLOAT) {
            const double real = sqlite3_column_double(s, col);
            return aNumber && (aType == SQLITE_FLOAT ? a.real == real : SameWholeAndReal(a.whole, real));
        }
        if (type != aType) return false;
        return type == SQLITE_NULL ||
               ColumnBytes(s, col, type) == std::string_view(bytes_).substr(a.bytes.offset, a.bytes.length);
    }
    // Empties the values and keeps their memory for the next ones.
    void Clear() {
        types_.clear();
        values_.clear();
        bytes_.clear();
    }
    bool Empty() const { return types_.empty(); }
    // Whether more would pass what the check holds in memory (and what a cell can point to).
    bool Full() const { return types_.size() >= kMaxCells || bytes_.size() >= kMaxBytes; }
    void Reserve(size_t cells) {
        types_.reserve(cells);
        values_.reserve(cells);
    }

private:
    struct Span {
        quint32 offset, length; // in bytes_
    };
    union Value {
        sqlite3_int64 whole;
        double real;
        Span bytes;
    };
    std::vector<char> types_;
    std::vector<Value> values_;
    std::string bytes_;
};

// The first row's text of a statement that returns one text, "ok" when the check found nothing. Plain
// SQLite calls: it also runs in a thread of its own (see QuickCheck).
bool SaysOk(sqlite3* db, const QByteArray& sql) {
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) == SQLITE_OK && st &&
              sqlite3_step(st) == SQLITE_ROW;
    if (ok) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        ok = text && std::string_view(text) == "ok" && sqlite3_step(st) == SQLITE_DONE;
    }
    sqlite3_finalize(st);
    return ok;
}

// A second connection to the file `db` reads, for work done beside `db`'s in another thread; null when the
// file has no name to open again or cannot be opened so. Opened to write, as `db` was, though nothing is
// written through it: SQLite checks no CHECK constraint on a file opened to read.
sqlite3* OpenAgain(sqlite3* db) {
    const char* path = sqlite3_db_filename(db, "main");
    sqlite3* other = nullptr;
    if (!path || !*path ||
        sqlite3_open_v2(path, &other, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
        sqlite3_db_readonly(other, "main") != sqlite3_db_readonly(db, "main")) {
        sqlite3_close(other);
        return nullptr;
    }
    // As the program's connections: a CHECK constraint may call the functions they know.
    RegisterJetFunctions(other);
    return other;
}

// SQLite's quick check of the pages and records, run beside the match of the indexes, which takes longer:
// on a connection of its own, in a thread of its own. Where no such connection or thread can be had, the
// check runs when asked, on the connection itself.
class QuickCheck {
public:
    explicit QuickCheck(sqlite3* db) : db_(db), own_(OpenAgain(db)) {
        if (!own_) return;
        try {
            worker_ = std::thread([this] { Run(own_); });
        } catch (const std::system_error&) {
        }
    }
    ~QuickCheck() {
        Stop();
        sqlite3_close(own_);
    }
    QuickCheck(const QuickCheck&) = delete;
    QuickCheck& operator=(const QuickCheck&) = delete;

    // Whether the check found nothing, once it has finished.
    bool Ok() {
        if (worker_.joinable())
            worker_.join();
        else if (answer_ == kRunning)
            Run(own_ ? own_ : db_);
        return answer_ == kOk;
    }
    // Whether it has finished and found a fault: the rest of the check need not go on.
    bool Failed() const { return answer_ == kFailed; }
    // Ends it early, its answer no longer needed.
    void Stop() {
        if (!worker_.joinable()) return;
        sqlite3_interrupt(own_);
        worker_.join();
    }

private:
    enum Answer { kRunning, kOk, kFailed };
    void Run(sqlite3* db) { answer_ = SaysOk(db, "PRAGMA quick_check") ? kOk : kFailed; }
    sqlite3* db_;
    sqlite3* own_;
    std::thread worker_;
    std::atomic<Answer> answer_{kRunning};
};

// Prepares `sql` with `name` bound to its one parameter.
bool PrepareFor(sqlite3* db, Stmt& st, const QString& sql, const QString& name) {
    Error err;
    if (st.Prepare(db, sql, &err) != 0) return false;
    const QByteArray text = name.toUtf8();
    return sqlite3_bind_text(st.get(), 1, text.constData(), int(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

struct IndexOfTable {
    QString name;
    QStringList columns; // its key, in order
    bool unique = false;
};

// The table's indexes, or false when one of them is not a plain index over stored columns (or a unique one
// under a collation the byte comparison here does not follow), or the table has no rowids to match by.
bool PlainIndexes(sqlite3* db, const QString& table, QVector<IndexOfTable>* out) {
    Stmt st;
    if (!PrepareFor(db, st, "SELECT wr FROM pragma_table_list WHERE schema = 'main' AND name = ?", table) ||
        sqlite3_step(st.get()) != SQLITE_ROW || sqlite3_column_int(st.get(), 0) != 0)
        return false;
    // A column of that name would stand in for the rowid.
    if (!PrepareFor(db, st, "SELECT 1 FROM pragma_table_xinfo(?) WHERE name = '_rowid_' COLLATE NOCASE",
                    table) ||
        sqlite3_step(st.get()) != SQLITE_DONE)
        return false;
    if (!PrepareFor(db, st, "SELECT name, \"unique\", partial FROM pragma_index_list(?)", table))
        return false;
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        if (sqlite3_column_int(st.get(), 2) != 0) return false;
        IndexOfTable index;
        index.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
        index.unique = sqlite3_column_int(st.get(), 1) != 0;
        Stmt cols;
        if (!PrepareFor(db, cols,
                        "SELECT cid, name, coll FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno",
                        index.name))
            return false;
        while (sqlite3_step(cols.get()) == SQLITE_ROW) {
            if (sqlite3_column_int(cols.get(), 0) < 0) return false; // an expression, or the rowid itself
            const auto* coll = reinterpret_cast<const char*>(sqlite3_column_text(cols.get(), 2));
            if (index.unique && (!coll || std::string(coll) != "BINARY")) return false;
            index.columns << QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(cols.get(), 1)));
        }
        if (index.columns.isEmpty()) return false;
        out->append(index);
    }
    return true;
}

QString ColumnList(const QStringList& columns) {
    QStringList quoted;
    for (const QString& c : columns)
        quoted << QuoteName(c);
    return quoted.join(", ");
}

// A table's rows in rowid order, with the values of every column one of its indexes is made from. One
// holds each table in turn, its memory kept from table to table.
struct TableRows {
    QStringList columns;
    std::vector<sqlite3_int64> rowids;
    StoredValues values; // row by row, columns.size() a row
    void Clear() {
        columns.clear();
        rowids.clear();
        values.Clear();
    }
};

// Held: the rows are in memory; LeftToSqlite: the table is checked by SQLite alone (its indexes are not
// plain, or its rows would take too much memory); Unreadable: the table could not be read.
enum class Rows { Held, LeftToSqlite, Unreadable };

Rows ReadRows(sqlite3* db, const QString& table, const QVector<IndexOfTable>& indexes, TableRows* rows) {
    for (const IndexOfTable& index : indexes)
        for (const QString& c : index.columns)
            if (!rows->columns.contains(c)) rows->columns << c;
    Stmt st;
    Error err;
    if (st.Prepare(db,
                   "SELECT _rowid_, " + ColumnList(rows->columns) + " FROM " + QuoteName(table) +
                       " NOT INDEXED ORDER BY _rowid_",
                   &err) != 0)
        return Rows::Unreadable;
    const int width = int(rows->columns.size());
    // Sized once: grown step by step, ever larger blocks would be mapped, copied and released.
    Stmt count;
    if (count.Prepare(db, "SELECT count(*) FROM " + QuoteName(table) + " NOT INDEXED", &err) != 0 ||
        sqlite3_step(count.get()) != SQLITE_ROW)
        return Rows::Unreadable;
    const size_t n = size_t(std::max<sqlite3_int64>(0, sqlite3_column_int64(count.get(), 0)));
    if (n >= kMaxCells / size_t(width)) return Rows::LeftToSqlite;
    rows->rowids.reserve(n);
    rows->values.Reserve(n * size_t(width));
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        if (rows->values.Full()) return Rows::LeftToSqlite;
        rows->rowids.push_back(sqlite3_column_int64(st.get(), 0));
        for (int c = 0; c < width; ++c)
            rows->values.Append(st.get(), c + 1);
    }
    return rc == SQLITE_DONE ? Rows::Held : Rows::Unreadable;
}

// Whether the entry at `e` has a key unlike `previous` (the entry before it) or a NULL in its key; keeps
// its key in `previous`.
bool UniqueAfter(StoredValues& previous, sqlite3_stmt* e, size_t width) {
    bool hasNull = false, same = !previous.Empty();
    for (size_t c = 0; c < width; ++c) {
        hasNull = hasNull || sqlite3_column_type(e, int(c)) == SQLITE_NULL;
        same = same && previous.SameAs(c, e, int(c));
    }
    previous.Clear();
    for (size_t c = 0; c < width; ++c)
        previous.Append(e, int(c));
    return hasNull || !same;
}

// Whether the index holds one entry for each row of the table, its key made from the row's values, and (a
// unique index) no two entries with the same key but for NULLs.
bool IndexAgrees(sqlite3* db, const QString& table, const IndexOfTable& index, const TableRows& rows) {
    const size_t width = size_t(index.columns.size()), rowWidth = size_t(rows.columns.size());
    std::vector<size_t> at; // where each key column's value stands in a row
    for (const QString& c : index.columns)
        at.push_back(size_t(rows.columns.indexOf(c)));
    // Read from the index alone: every column named is in it.
    Stmt entries;
    Error err;
    if (entries.Prepare(db,
                        "SELECT " + ColumnList(index.columns) + ", _rowid_ FROM " + QuoteName(table) +
                            " INDEXED BY " + QuoteName(index.name),
                        &err) != 0)
        return false;
    sqlite3_stmt* e = entries.get();
    std::vector<bool> seen(rows.rowids.size(), false);
    StoredValues previous; // the key before, in a unique index
    size_t count = 0, next = 0;
    int rc;
    while ((rc = sqlite3_step(e)) == SQLITE_ROW) {
        const sqlite3_int64 rowid = sqlite3_column_int64(e, int(width));
        // Entries of one key stand in rowid order: mostly the row after the one before.
        size_t row = next;
        if (row >= rows.rowids.size() || rows.rowids[row] != rowid) {
            const auto found = std::lower_bound(rows.rowids.begin(), rows.rowids.end(), rowid);
            if (found == rows.rowids.end() || *found != rowid) return false; // an entry for no row
            row = size_t(found - rows.rowids.begin());
        }
        next = row + 1;
        if (seen[row]) return false; // a second entry for one row
        seen[row] = true;
        for (size_t c = 0; c < width; ++c)
            if (!rows.values.SameAs(row * rowWidth + at[c], e, int(c))) return false;
        if (index.unique && !UniqueAfter(previous, e, width)) return false;
        ++count;
    }
    return rc == SQLITE_DONE && count == rows.rowids.size();
}

// Each of a table's indexes matched with its rows: the first few on `db`, which has just read the rows, the
// others at the same time on `other` (a second connection to the file, or null) in a thread of its own.
bool TableIndexesAgree(sqlite3* db, sqlite3* other, const QString& table,
                       const QVector<IndexOfTable>& indexes, const TableRows& rows) {
    qsizetype mine = indexes.size();
    std::atomic<bool> theirs{true}, stop{false};
    std::thread helper;
    if (other && indexes.size() > 1) {
        mine = std::max<qsizetype>(1, indexes.size() / 3);
        try {
            helper = std::thread([&, mine] {
                for (qsizetype i = mine; i < indexes.size() && theirs && !stop; ++i)
                    theirs = IndexAgrees(other, table, indexes[i], rows);
            });
        } catch (const std::system_error&) {
            mine = indexes.size();
        }
    }
    bool agree = true;
    for (qsizetype i = 0; i < mine && agree && theirs; ++i)
        agree = IndexAgrees(db, table, indexes[i], rows);
    if (helper.joinable()) {
        if (!agree) { // its answer no longer matters
            stop = true;
            sqlite3_interrupt(other);
        }
        helper.join();
    }
    return agree && theirs;
}

// Each index matched with its table; false as soon as one disagrees, or once `quick` has found a fault.
bool IndexesAgree(sqlite3* db, const QuickCheck& quick) {
    QStringList tables;
    {
        Stmt st;
        Error err;
        if (st.Prepare(db, "SELECT DISTINCT tbl_name FROM sqlite_schema WHERE type = 'index'", &err) != 0)
            return false;
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW)
            tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
        if (rc != SQLITE_DONE) return false;
    }
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> other(tables.isEmpty() ? nullptr : OpenAgain(db),
                                                            sqlite3_close);
    TableRows rows;
    for (const QString& table : tables) {
        if (quick.Failed()) return false;
        QVector<IndexOfTable> indexes;
        rows.Clear();
        const Rows read =
            PlainIndexes(db, table, &indexes) ? ReadRows(db, table, indexes, &rows) : Rows::LeftToSqlite;
        if (read == Rows::Unreadable) return false;
        if (read == Rows::LeftToSqlite) {
            if (!SaysOk(db, ("PRAGMA integrity_check(" + QuoteName(table) + ")").toUtf8())) return false;
            continue;
        }
        if (!TableIndexesAgree(db, other.get(), table, indexes, rows)) return false;
    }
    return true;
}

} // namespace

bool IsSound(const ConnectionPtr& con) {
    if (!con || !con->IsOpen()) return false;
    sqlite3* db = con->Handle();
    QuickCheck quick(db);
    if (!IndexesAgree(db, quick)) return false; // the quick check is stopped with it
    return quick.Ok();
}

} // namespace jet
