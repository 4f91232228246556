#include "platform/jet/SoundCheck.h"

#include "platform/jet/JetFunctions.h"
#include "platform/jet/JetSqlite.h"
#include "platform/os/Worker.h"

#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <string_view>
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

// The collations whose order the check follows itself; an index under any other is left to SQLite.
enum class Collation { Binary, NoCase, RTrim };

template <typename T> int Sign(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// A whole number against a real, exactly, as SQLite orders them.
int CompareWholeReal(sqlite3_int64 whole, double real) {
    if (real < -9223372036854775808.0) return 1;
    if (real >= 9223372036854775808.0) return -1;
    const auto truncated = static_cast<sqlite3_int64>(real);
    if (whole != truncated) return Sign(whole, truncated);
    return Sign(static_cast<double>(whole), real);
}

// Text under a collation as SQLite's own collations order it (NOCASE folds ASCII letters only; RTRIM leaves
// out trailing blanks); blobs byte for byte.
int CompareText(std::string_view a, std::string_view b, Collation coll) {
    if (coll == Collation::RTrim) {
        while (!a.empty() && a.back() == ' ')
            a.remove_suffix(1);
        while (!b.empty() && b.back() == ' ')
            b.remove_suffix(1);
    }
    const size_t n = std::min(a.size(), b.size());
    int r = 0;
    if (coll == Collation::NoCase) {
        const auto lower = [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
        };
        for (size_t i = 0; i < n && r == 0; ++i)
            r = Sign(lower(a[i]), lower(b[i]));
    } else if (n > 0) {
        r = std::memcmp(a.data(), b.data(), n);
    }
    return r != 0 ? (r < 0 ? -1 : 1) : Sign(a.size(), b.size());
}

// A storage class's place in SQLite's order: NULL, numbers, text, blobs.
int ClassRank(int type) {
    return type == SQLITE_NULL                              ? 0
           : type == SQLITE_INTEGER || type == SQLITE_FLOAT ? 1
           : type == SQLITE_TEXT                            ? 2
                                                            : 3;
}

// What the check holds of a table in memory at most (9 bytes a cell), beyond which SQLite checks it.
constexpr size_t kMaxCells = size_t(1) << 23;
constexpr size_t kMaxBytes = size_t(1) << 27;

// One value of an index entry, read once from its statement; its bytes stay valid until the next step.
struct Cell {
    int type = SQLITE_NULL;
    sqlite3_int64 whole = 0;
    double real = 0;
    std::string_view bytes;
};

Cell ReadCell(sqlite3_stmt* s, int col) {
    Cell c;
    c.type = sqlite3_column_type(s, col);
    if (c.type == SQLITE_INTEGER)
        c.whole = sqlite3_column_int64(s, col);
    else if (c.type == SQLITE_FLOAT)
        c.real = sqlite3_column_double(s, col);
    else if (c.type != SQLITE_NULL)
        c.bytes = ColumnBytes(s, col, c.type);
    return c;
}

// Two values in SQLite's order under `coll`: below 0, 0 or above.
int CompareCells(const Cell& a, const Cell& b, Collation coll) {
    const int rank = ClassRank(a.type);
    if (rank != ClassRank(b.type)) return Sign(rank, ClassRank(b.type));
    if (rank == 0) return 0;
    if (rank == 1) {
        if (a.type == SQLITE_INTEGER)
            return b.type == SQLITE_INTEGER ? Sign(a.whole, b.whole) : CompareWholeReal(a.whole, b.real);
        return b.type == SQLITE_FLOAT ? Sign(a.real, b.real) : -CompareWholeReal(b.whole, a.real);
    }
    return CompareText(a.bytes, b.bytes, rank == 2 ? coll : Collation::Binary);
}

// An entry's cells kept past the next step: the bytes copied into buffers kept from entry to entry.
class KeptEntry {
public:
    void Keep(const std::vector<Cell>& cells) {
        cells_.resize(cells.size());
        bytes_.resize(cells.size());
        for (size_t i = 0; i < cells.size(); ++i) {
            cells_[i] = cells[i];
            if (cells[i].type == SQLITE_TEXT || cells[i].type == SQLITE_BLOB) {
                bytes_[i].assign(cells[i].bytes);
                cells_[i].bytes = bytes_[i];
            }
        }
    }
    bool Empty() const { return cells_.empty(); }
    const Cell& operator[](size_t i) const { return cells_[i]; }

private:
    std::vector<Cell> cells_;
    std::vector<std::string> bytes_;
};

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
    bool SameAs(size_t i, const Cell& c) const {
        const Value& a = values_[i];
        const int aType = types_[i];
        const bool aNumber = aType == SQLITE_INTEGER || aType == SQLITE_FLOAT;
        if (c.type == SQLITE_INTEGER)
            return aNumber &&
                   (aType == SQLITE_INTEGER ? a.whole == c.whole : SameWholeAndReal(c.whole, a.real));
        if (c.type == SQLITE_FLOAT)
            return aNumber && (aType == SQLITE_FLOAT ? a.real == c.real : SameWholeAndReal(a.whole, c.real));
        if (c.type != aType) return false;
        return c.type == SQLITE_NULL ||
               c.bytes == std::string_view(bytes_).substr(a.bytes.offset, a.bytes.length);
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

// What a check that returns lines of text says: empty for "ok", else its first line, or the error that
// stopped it. Plain SQLite calls: it also runs in a thread of its own (see QuickCheck).
QString CheckSays(sqlite3* db, const QByteArray& sql) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
    QString said;
    if (rc == SQLITE_OK && st && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (!text || std::string_view(text) != "ok")
            said = text ? QString::fromUtf8(text) : QStringLiteral("no answer");
        else if (sqlite3_step(st) != SQLITE_DONE)
            said = QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        said = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(st);
    return said;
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
// on a connection of its own, by a worker of its own. Where no such connection can be had, the check runs
// when asked, on the connection itself; where no thread can be had, at once.
class QuickCheck {
public:
    explicit QuickCheck(sqlite3* db) : db_(db), own_(OpenAgain(db)) {
        if (own_) worker_.HandOver([this] { Run(own_); });
    }
    ~QuickCheck() {
        Stop();
        sqlite3_close(own_);
    }
    QuickCheck(const QuickCheck&) = delete;
    QuickCheck& operator=(const QuickCheck&) = delete;

    // What the check found, once it has finished: empty when nothing.
    QString Fault() {
        worker_.Wait();
        if (answer_ == kRunning) Run(db_);
        return fault_;
    }
    // Whether it has finished and found a fault: the rest of the check need not go on.
    bool Failed() const { return answer_ == kFailed; }
    // Ends it early, its answer no longer needed.
    void Stop() {
        if (own_) sqlite3_interrupt(own_);
        worker_.Stop();
    }

private:
    enum Answer { kRunning, kOk, kFailed };
    void Run(sqlite3* db) {
        fault_ = CheckSays(db, "PRAGMA quick_check");
        answer_ = fault_.isEmpty() ? kOk : kFailed;
    }
    sqlite3* db_;
    sqlite3* own_;
    QString fault_; // written before answer_, read once it is set or the work is done
    std::atomic<Answer> answer_{kRunning};
    os::Worker<std::function<void()>> worker_; // last: ended before the rest goes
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
    std::vector<Collation> collations;
    std::vector<bool> descending;
    bool unique = false;
};

bool CollationNamed(const char* name, Collation* coll) {
    const QByteArray n = QByteArray(name ? name : "").toUpper();
    if (n == "BINARY")
        *coll = Collation::Binary;
    else if (n == "NOCASE")
        *coll = Collation::NoCase;
    else if (n == "RTRIM")
        *coll = Collation::RTrim;
    else
        return false;
    return true;
}

// The table's indexes, or false when one of them is not a plain index over stored columns under a collation
// the order here follows, or the table has no rowids to match by.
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
        if (!PrepareFor(
                db, cols,
                "SELECT cid, name, coll, desc FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno",
                index.name))
            return false;
        while (sqlite3_step(cols.get()) == SQLITE_ROW) {
            if (sqlite3_column_int(cols.get(), 0) < 0) return false; // an expression, or the rowid itself
            Collation coll{};
            if (!CollationNamed(reinterpret_cast<const char*>(sqlite3_column_text(cols.get(), 2)), &coll))
                return false;
            index.columns << QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(cols.get(), 1)));
            index.collations.push_back(coll);
            index.descending.push_back(sqlite3_column_int(cols.get(), 3) != 0);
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

// An entry's cells (its key, then its rowid) against the entry before it: below 0 when it stands after it
// in the index's order (its collations and directions, then the rowid), as it must. `sameKey` tells
// whether the two keys are equal.
int AfterPrevious(const KeptEntry& previous, const std::vector<Cell>& entry, const IndexOfTable& index,
                  bool* sameKey) {
    const size_t width = size_t(index.columns.size());
    for (size_t c = 0; c < width; ++c) {
        const int order = CompareCells(previous[c], entry[c], index.collations[c]);
        if (order != 0) {
            *sameKey = false;
            return index.descending[c] ? -order : order;
        }
    }
    *sameKey = true;
    return CompareCells(previous[width], entry[width], Collation::Binary);
}

// An index's entries (its key columns, then the rowid), read from the index alone in its order, each told
// whether it stands after the one before.
class OrderedEntries {
public:
    explicit OrderedEntries(const IndexOfTable& index)
        : index_(index), width_(size_t(index.columns.size())), entry_(width_ + 1) {}
    // Empty when the index can be read, else why not.
    QString Open(sqlite3* db, const QString& table) {
        Error err;
        if (st_.Prepare(db,
                        "SELECT " + ColumnList(index_.columns) + ", _rowid_ FROM " + QuoteName(table) +
                            " INDEXED BY " + QuoteName(index_.name),
                        &err) != 0)
            return err.description;
        return {};
    }
    // Reads the next entry; false at the end or on a failed read (ReadFault).
    bool Next() {
        rc_ = sqlite3_step(st_.get());
        if (rc_ != SQLITE_ROW) return false;
        for (size_t c = 0; c <= width_; ++c)
            entry_[c] = ReadCell(st_.get(), int(c));
        return true;
    }
    // Whether the entry read stands after the one before it (the first always does); `sameKey`, whether its
    // key equals that one's.
    bool InOrder(bool* sameKey) {
        *sameKey = false;
        const bool after = previous_.Empty() || AfterPrevious(previous_, entry_, index_, sameKey) < 0;
        previous_.Keep(entry_);
        return after;
    }
    const std::vector<Cell>& Entry() const { return entry_; }
    sqlite3_int64 Rowid() const { return entry_[width_].whole; }
    // The integrity check's words for the current entry, which a search would not find.
    QString Missing() const {
        return "row " + QString::number(Rowid()) + " missing from index " + index_.name;
    }
    // Empty when the read came to its end, else why it stopped.
    QString ReadFault(sqlite3* db) const {
        return rc_ == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    }

private:
    const IndexOfTable& index_;
    const size_t width_;
    Stmt st_;
    std::vector<Cell> entry_;
    KeptEntry previous_;
    int rc_ = SQLITE_DONE;
};

// Whether the index holds one entry for each row of the table, its key made from the row's values, the
// entries in the index's order and (a unique index) no two with the same key but for NULLs. Empty when it
// does, else what is wrong, in the integrity check's words.
QString IndexFault(sqlite3* db, const QString& table, const IndexOfTable& index, const TableRows& rows) {
    const size_t width = size_t(index.columns.size()), rowWidth = size_t(rows.columns.size());
    std::vector<size_t> at; // where each key column's value stands in a row
    for (const QString& c : index.columns)
        at.push_back(size_t(rows.columns.indexOf(c)));
    OrderedEntries entries(index);
    if (QString fault = entries.Open(db, table); !fault.isEmpty()) return fault;
    std::vector<bool> seen(rows.rowids.size(), false);
    size_t count = 0, next = 0;
    while (entries.Next()) {
        const std::vector<Cell>& entry = entries.Entry();
        const bool keyHasNull = std::any_of(entry.begin(), entry.begin() + qsizetype(width),
                                            [](const Cell& c) { return c.type == SQLITE_NULL; });
        const sqlite3_int64 rowid = entries.Rowid();
        bool sameKey = false;
        if (!entries.InOrder(&sameKey)) return entries.Missing(); // out of order: not found
        if (sameKey && index.unique && !keyHasNull) return "non-unique entry in index " + index.name;
        // Entries of one key stand in rowid order: mostly the row after the one before.
        size_t row = next;
        if (row >= rows.rowids.size() || rows.rowids[row] != rowid) {
            const auto found = std::lower_bound(rows.rowids.begin(), rows.rowids.end(), rowid);
            if (found == rows.rowids.end() || *found != rowid) // an entry for no row
                return "wrong # of entries in index " + index.name;
            row = size_t(found - rows.rowids.begin());
        }
        next = row + 1;
        if (seen[row]) return "wrong # of entries in index " + index.name; // a second entry for one row
        seen[row] = true;
        for (size_t c = 0; c < width; ++c)
            if (!rows.values.SameAs(row * rowWidth + at[c], entry[c])) return entries.Missing();
        ++count;
    }
    if (QString fault = entries.ReadFault(db); !fault.isEmpty()) return fault;
    if (count == rows.rowids.size()) return {};
    for (size_t row = 0; row < seen.size(); ++row)
        if (!seen[row])
            return "row " + QString::number(rows.rowids[row]) + " missing from index " + index.name;
    return "wrong # of entries in index " + index.name;
}

// Each of a table's indexes matched with its rows: the first few on `db`, which has just read the rows, the
// others at the same time on `other` (a second connection to the file, or null) by `helper`. Empty when all
// agree, else the first fault found.
QString TableIndexesFault(sqlite3* db, sqlite3* other, os::Worker<std::function<void()>>& helper,
                          const QString& table, const QVector<IndexOfTable>& indexes, const TableRows& rows) {
    qsizetype mine = indexes.size();
    std::atomic<bool> stop{false};
    QString theirs; // written by the helper only, read once it is done
    if (other && indexes.size() > 1) {
        mine = std::max<qsizetype>(1, indexes.size() / 3);
        helper.HandOver([&, mine] {
            for (qsizetype i = mine; i < indexes.size() && theirs.isEmpty() && !stop; ++i)
                theirs = IndexFault(other, table, indexes[i], rows);
            if (!theirs.isEmpty()) stop = true;
        });
    }
    // The helper reads the locals above: on every way out of here it has ended with them, early when its
    // answer no longer matters (a fault found here, or a throw).
    const auto stopHelper = [&] {
        stop = true;
        if (other) sqlite3_interrupt(other);
    };
    auto settled = qScopeGuard([&] {
        stopHelper();
        helper.Settle();
    });
    QString fault;
    for (qsizetype i = 0; i < mine && fault.isEmpty() && !stop; ++i)
        fault = IndexFault(db, table, indexes[i], rows);
    if (!fault.isEmpty()) stopHelper();
    settled.dismiss();
    helper.Wait();
    return fault.isEmpty() ? theirs : fault;
}

// Each index matched with its table; the first fault found, as soon as one disagrees, or once `quick` has
// found a fault (whose words the caller takes from it).
QString IndexesFault(sqlite3* db, const QuickCheck& quick) {
    QStringList tables;
    {
        Stmt st;
        Error err;
        if (st.Prepare(db, "SELECT DISTINCT tbl_name FROM sqlite_schema WHERE type = 'index'", &err) != 0)
            return err.description;
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW)
            tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
        if (rc != SQLITE_DONE) return QString::fromUtf8(sqlite3_errmsg(db));
    }
    // Text is compared here as SQLite compares it in a file that holds it as UTF-8.
    if (!CheckSays(db, "SELECT CASE WHEN encoding = 'UTF-8' THEN 'ok' ELSE 'other' END FROM pragma_encoding")
             .isEmpty())
        return CheckSays(db, "PRAGMA integrity_check");
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> other(tables.isEmpty() ? nullptr : OpenAgain(db),
                                                            sqlite3_close);
    os::Worker<std::function<void()>> helper; // ended before `other` is closed
    TableRows rows;
    for (const QString& table : tables) {
        if (quick.Failed()) return QStringLiteral("quick");
        QVector<IndexOfTable> indexes;
        rows.Clear();
        const Rows read =
            PlainIndexes(db, table, &indexes) ? ReadRows(db, table, indexes, &rows) : Rows::LeftToSqlite;
        if (read == Rows::Unreadable) return QString::fromUtf8(sqlite3_errmsg(db));
        QString fault = read == Rows::LeftToSqlite
                            ? CheckSays(db, ("PRAGMA integrity_check(" + QuoteName(table) + ")").toUtf8())
                            : TableIndexesFault(db, other.get(), helper, table, indexes, rows);
        if (!fault.isEmpty()) return fault;
    }
    return {};
}

// Whether the index stands in its own order: each entry after the one before it. Empty when it does, else
// the integrity check's words for an entry a search would miss.
QString OrderFault(sqlite3* db, const QString& table, const IndexOfTable& index) {
    OrderedEntries entries(index);
    if (QString fault = entries.Open(db, table); !fault.isEmpty()) return fault;
    bool sameKey = false;
    while (entries.Next())
        if (!entries.InOrder(&sameKey)) return entries.Missing();
    return entries.ReadFault(db);
}

// Whether one of the table's indexes (a table without rowids included) has a key column under a collation
// other than BINARY.
bool HasCollatedIndex(sqlite3* db, const QString& table) {
    Stmt st;
    if (!PrepareFor(db, st,
                    "SELECT 1 FROM pragma_index_list(?1) AS l, pragma_index_xinfo(l.name) AS x "
                    "WHERE x.key = 1 AND x.coll <> 'BINARY' COLLATE NOCASE LIMIT 1",
                    table))
        return true;
    return sqlite3_step(st.get()) == SQLITE_ROW;
}

} // namespace

bool IsSound(const ConnectionPtr& con, QString* fault) {
    QString local;
    QString& said = fault ? *fault : local;
    said.clear();
    if (!con || !con->IsOpen()) {
        said = QStringLiteral("the file is not open");
        return false;
    }
    sqlite3* db = con->Handle();
    QuickCheck quick(db);
    said = IndexesFault(db, quick);
    if (!said.isEmpty()) {
        // The quick check's words, when it has found a fault, come first: a damaged page explains a
        // disagreeing index, not the reverse. Otherwise it is stopped, its answer no longer needed.
        if (quick.Failed()) {
            said = quick.Fault();
        } else {
            quick.Stop();
        }
        return false;
    }
    said = quick.Fault();
    return said.isEmpty();
}

namespace {

// Whether each index under a collation other than BINARY stands in its order (see CopyFault).
QString CollatedOrderFault(sqlite3* db, const QuickCheck& quick) {
    QStringList tables;
    {
        Stmt st;
        Error err;
        if (st.Prepare(db, "SELECT DISTINCT tbl_name FROM sqlite_schema WHERE type = 'index'", &err) != 0)
            return err.description;
        while (sqlite3_step(st.get()) == SQLITE_ROW)
            tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
    }
    for (const QString& table : tables) {
        if (quick.Failed()) return QStringLiteral("quick");
        if (!HasCollatedIndex(db, table)) continue;
        QVector<IndexOfTable> indexes;
        if (!PlainIndexes(db, table, &indexes)) {
            const QString fault =
                CheckSays(db, ("PRAGMA integrity_check(" + QuoteName(table) + ")").toUtf8());
            if (!fault.isEmpty()) return fault;
            continue;
        }
        for (const IndexOfTable& index : indexes) {
            if (std::all_of(index.collations.begin(), index.collations.end(),
                            [](Collation c) { return c == Collation::Binary; }))
                continue;
            if (const QString fault = OrderFault(db, table, index); !fault.isEmpty()) return fault;
        }
    }
    return {};
}

} // namespace

QString CopyFault(const ConnectionPtr& source, const ConnectionPtr& copy) {
    if (!source || !source->IsOpen() || !copy || !copy->IsOpen())
        return QStringLiteral("the file is not open");
    QuickCheck quick(source->Handle());
    QString fault = IndexesFault(copy->Handle(), quick);
    if (fault.isEmpty()) fault = CollatedOrderFault(source->Handle(), quick);
    // A damaged page explains a disagreeing index, not the reverse: the quick check's words come first.
    if (QString pages = quick.Fault(); !pages.isEmpty()) return pages;
    return fault;
}

} // namespace jet
