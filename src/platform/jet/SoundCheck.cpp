#include "platform/jet/SoundCheck.h"

#include "platform/jet/JetFunctions.h"
#include "platform/jet/JetSqlite.h"
#include "platform/jet/ValueOrder.h"
#include "platform/os/Worker.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <vector>

namespace jet {

namespace {

using detail::Collation;
using detail::CompareText;
using detail::CompareWholeReal;
using detail::QuoteName;
using detail::Sign;
using detail::Stmt;

// A storage class's place in SQLite's order: NULL, numbers, text, blobs.
int ClassRank(int type) {
    return type == SQLITE_NULL                              ? 0
           : type == SQLITE_INTEGER || type == SQLITE_FLOAT ? 1
           : type == SQLITE_TEXT                            ? 2
                                                            : 3;
}

// One value of an index entry, as SQLite hands it over; its bytes stay valid until the next entry.
struct Cell {
    int type = SQLITE_NULL;
    sqlite3_int64 whole = 0;
    double real = 0;
    std::string_view bytes;
};

// Reads `v` into `c`; a whole number, as most keys are, with no more than its class and value.
inline void ReadCell(sqlite3_value* v, Cell& c) {
    c.type = sqlite3_value_type(v);
    if (c.type == SQLITE_INTEGER) {
        c.whole = sqlite3_value_int64(v);
    } else if (c.type == SQLITE_FLOAT) {
        c.real = sqlite3_value_double(v);
    } else if (c.type != SQLITE_NULL) {
        const void* p =
            c.type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(v)) : sqlite3_value_blob(v);
        c.bytes = p ? std::string_view(static_cast<const char*>(p), size_t(sqlite3_value_bytes(v)))
                    : std::string_view();
    }
}

// Reads a rowid, which SQLite hands over as a whole number whichever way it reads it (a table's walk or an
// index's entries), so that its class need not be asked.
inline void ReadRowid(sqlite3_value* v, Cell& c) {
    c.type = SQLITE_INTEGER;
    c.whole = sqlite3_value_int64(v);
}

// Two values in SQLite's order under `coll`: below 0, 0 or above.
inline int CompareCells(const Cell& a, const Cell& b, Collation coll) {
    // Most keys are whole numbers or NULLs: their order without the classes' ranks.
    if (a.type == b.type) {
        if (a.type == SQLITE_INTEGER) return Sign(a.whole, b.whole);
        if (a.type == SQLITE_NULL) return 0;
    }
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

// What a part of the check found: nothing (no words), a fault of the file, or what stopped it before it
// could tell (`unfinished`: out of memory, interrupted, the file busy, a read error), which says nothing of
// the file.
struct Finding {
    QString words;
    bool unfinished = false;
    bool Found() const { return !words.isEmpty(); }
    bool Damage() const { return Found() && !unfinished; }
};

// Whether an engine's result code is one that a damaged file gives, rather than one of the run's own.
bool IsDamageCode(int rc) {
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB || rc == SQLITE_FORMAT;
}

// What stopped a check for another reason than damage, in words that follow "… checking FILE: ".
QString StopWords(int rc) {
    switch (rc & 0xff) {
    case SQLITE_NOMEM:
        return QStringLiteral("there was not enough memory for it");
    case SQLITE_INTERRUPT:
        return QStringLiteral("it was stopped");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("another program was writing to the file");
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        return QStringLiteral("part of the file could not be read from its disk");
    default:
        return QStringLiteral("the file could not be read to its end");
    }
}

// The engine's failure `rc` on `db`: damage, or what stopped the check.
Finding Failure(sqlite3* db, int rc) {
    if (IsDamageCode(rc)) return {QString::fromUtf8(sqlite3_errmsg(db)), false};
    return {StopWords(rc), true};
}

// What a line of SQLite's own check says: a fault of the file, unless a page of it could not be read for
// another reason than damage ("unable to get the page. error code=7": out of memory), or the check itself ran
// short ("out of memory"), which is no verdict. Read without a regular expression, which finds nothing when
// it runs short of memory itself: the shortage would then be taken for damage.
Finding CheckLine(const char* text) {
    const std::string_view said(text);
    constexpr std::string_view kShort = "out of memory";
    for (size_t at = said.find(kShort); at != std::string_view::npos; at = said.find(kShort, at + 1))
        if ((at == 0 || said[at - 1] == '\n') &&
            (at + kShort.size() == said.size() || said[at + kShort.size()] == '\n'))
            return {StopWords(SQLITE_NOMEM), true};
    constexpr std::string_view kCode = "error code";
    for (size_t at = said.find(kCode); at != std::string_view::npos; at = said.find(kCode, at + 1)) {
        size_t i = at + kCode.size();
        if (i >= said.size() || (said[i] != '=' && said[i] != ' ')) continue;
        int rc = 0, digits = 0;
        for (++i; i < said.size() && said[i] >= '0' && said[i] <= '9' && digits < 9; ++i, ++digits)
            rc = rc * 10 + (said[i] - '0');
        if (digits > 0 && !IsDamageCode(rc)) return {StopWords(rc), true};
    }
    return {QString::fromUtf8(text), false};
}

// What a check that returns lines of text says: nothing for "ok", else its first line, or what stopped it.
// Plain SQLite calls: it also runs in a thread of its own (see QuickCheck).
Finding CheckSays(sqlite3* db, const QByteArray& sql) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
    Finding said;
    if (rc == SQLITE_OK && st && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (!text)
            said = {StopWords(SQLITE_NOMEM), true};
        else if (std::string_view(text) != "ok")
            said = CheckLine(text);
        else if ((rc = sqlite3_step(st)) != SQLITE_DONE)
            said = Failure(db, rc);
    } else {
        said = Failure(db, rc == SQLITE_DONE ? SQLITE_ERROR : rc);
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

// The file's length in bytes as the engine holds it; -1 when it cannot say.
sqlite3_int64 FileBytes(sqlite3* db) {
    sqlite3_file* file = nullptr;
    sqlite3_int64 bytes = -1;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods || file->pMethods->xFileSize(file, &bytes) != SQLITE_OK)
        return -1;
    return bytes;
}

// The most bytes of the file the connection's page cache holds; -1 when it cannot say.
sqlite3_int64 CacheBytes(sqlite3* db) {
    Stmt st;
    Error err;
    if (st.Prepare(db, "SELECT cache_size, page_size FROM pragma_cache_size, pragma_page_size", &err) != 0 ||
        sqlite3_step(st.get()) != SQLITE_ROW)
        return -1;
    const sqlite3_int64 pages = sqlite3_column_int64(st.get(), 0);
    return pages < 0 ? -pages * 1024 : pages * sqlite3_column_int64(st.get(), 1);
}

// SQLite's quick check of the pages and records. For a file of `besideFrom` bytes or more it runs beside the
// match of the indexes: on a connection of its own, by a worker of its own. A smaller file is checked first,
// on the connection itself: its check costs less than opening the file again and starting a thread. Where no
// such connection can be had, the check runs when asked, on the connection itself; where no thread can be
// had, at once.
class QuickCheck {
public:
    QuickCheck(sqlite3* db, sqlite3_int64 besideFrom) : db_(db) {
        const sqlite3_int64 bytes = FileBytes(db);
        if (bytes >= 0 && bytes < besideFrom) {
            Run(db_);
            return;
        }
        own_ = OpenAgain(db);
        if (own_) worker_.emplace().HandOver([this] { Run(own_); });
    }
    ~QuickCheck() {
        Stop();
        sqlite3_close(own_);
    }
    QuickCheck(const QuickCheck&) = delete;
    QuickCheck& operator=(const QuickCheck&) = delete;

    // What the check found, once it has finished.
    Finding Result() {
        if (worker_) worker_->Wait();
        if (answer_ == kRunning) Run(db_);
        return found_;
    }
    // Whether it has finished with a finding: the rest of the check need not go on.
    bool Finished() const { return answer_ == kFound; }
    // Whether it runs beside the caller, on a thread of its own.
    bool Beside() const { return worker_ && worker_->Threaded(); }
    // Ends it early, its answer no longer needed.
    void Stop() {
        if (own_) sqlite3_interrupt(own_);
        if (worker_) worker_->Stop();
    }

private:
    enum Answer { kRunning, kOk, kFound };
    void Run(sqlite3* db) {
        try {
            found_ = CheckSays(db, "PRAGMA quick_check");
        } catch (const std::bad_alloc&) {
            found_ = {StopWords(SQLITE_NOMEM), true};
        }
        answer_ = found_.Found() ? kFound : kOk;
    }
    sqlite3* db_;
    sqlite3* own_ = nullptr;
    Finding found_; // written before answer_, read once it is set or the work is done
    std::atomic<Answer> answer_{kRunning};
    std::optional<os::Worker<std::function<void()>>> worker_; // last: ended before the rest goes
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
        !detail::LookupRow(st.get()) || sqlite3_column_int(st.get(), 0) != 0)
        return false;
    // A column of that name would stand in for the rowid.
    if (!PrepareFor(db, st, "SELECT 1 FROM pragma_table_xinfo(?) WHERE name = '_rowid_' COLLATE NOCASE",
                    table) ||
        sqlite3_step(st.get()) != SQLITE_DONE)
        return false;
    if (!PrepareFor(db, st, "SELECT name, \"unique\", partial FROM pragma_index_list(?)", table))
        return false;
    // A shortage is thrown: an index read in part would be matched against its table as it is not.
    while (detail::LookupRow(st.get())) {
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
        while (detail::LookupRow(cols.get())) {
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

// The fingerprint of one index entry (its rowid, then its key: a row's indexes share the first part), made
// alike from a row of the table and from an entry of the index: numbers by value (a real that holds a whole
// number as that number, as the index compares them), text and blobs byte for byte, each value marked with
// its class and length.
class EntryPrint {
public:
    // Whole numbers and NULLs, most keys and every rowid, without a call.
    void Add(const Cell& c) {
        if (c.type == SQLITE_INTEGER)
            Whole(c.whole);
        else if (c.type == SQLITE_NULL)
            Mix(5);
        else
            AddOther(c);
    }
    quint64 Value() const { return h_; }

private:
    void AddOther(const Cell& c) {
        switch (c.type) {
        case SQLITE_FLOAT:
            if (c.real >= -9223372036854775808.0 && c.real < 9223372036854775808.0 &&
                static_cast<double>(static_cast<sqlite3_int64>(c.real)) == c.real) {
                Whole(static_cast<sqlite3_int64>(c.real));
            } else {
                quint64 bits = 0;
                std::memcpy(&bits, &c.real, sizeof bits);
                Mix(3);
                Mix(bits);
            }
            return;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            Mix(quint64(c.type) | quint64(c.bytes.size()) << 8);
            size_t i = 0;
            for (; i + 8 <= c.bytes.size(); i += 8) {
                quint64 word = 0;
                std::memcpy(&word, c.bytes.data() + i, 8);
                Mix(word);
            }
            quint64 tail = 0;
            if (i < c.bytes.size()) std::memcpy(&tail, c.bytes.data() + i, c.bytes.size() - i);
            Mix(tail);
            return;
        }
        default:
            Mix(5);
        }
    }
    void Whole(sqlite3_int64 v) {
        Mix(1);
        Mix(quint64(v));
    }
    void Mix(quint64 v) {
        h_ = (h_ ^ v) * 0x9E3779B97F4A7C15ULL;
        h_ ^= h_ >> 29;
    }
    quint64 h_ = 0x243F6A8885A308D3ULL;
};

// A multiset of entries as a count and two sums of their fingerprints, the second finished its own way:
// equal for the rows of a table and the entries of an index that agree, and unequal, but for odds of about
// one in 2^64 or less, when an entry is missing, extra, or made from other values.
struct Tally {
    quint64 count = 0, sum = 0, twist = 0;
    void Add(quint64 print) {
        ++count;
        sum += print;
        twist += Spread(print);
    }
    bool operator==(const Tally&) const = default;

private:
    static quint64 Spread(quint64 h) {
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDULL;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ULL;
        return h ^ (h >> 33);
    }
};

// The table's side, summed as SQLite walks its rows once (the function dv_check_rows(value…, rowid), given
// every column a key is made from): one tally for each of its indexes.
struct RowTallies {
    std::vector<Tally> perIndex;
    std::vector<size_t> keys;    // every index's key columns in turn: where they stand in a row's values
    std::vector<size_t> keyEnds; // for each index, where its key columns end in `keys`
    std::vector<Cell> row;       // the row's values, then its rowid

    // Ready for the table's `indexes`, whose key columns the row's values hold in the order of `columns`.
    void Start(const QVector<IndexOfTable>& indexes, const QStringList& columns) {
        perIndex.assign(size_t(indexes.size()), Tally{});
        keys.clear();
        keyEnds.clear();
        for (const IndexOfTable& index : indexes) {
            for (const QString& c : index.columns)
                keys.push_back(size_t(columns.indexOf(c)));
            keyEnds.push_back(keys.size());
        }
        row.assign(size_t(columns.size()) + 1, Cell{});
    }
};

// The index's side, as SQLite reads it in its order (dv_check_entries(key…, rowid)): its tally, each
// entry against the one before it, and the first fault found, which ends the read. The entry being read and
// the one before it are kept in turn: each step reads into the older of the two, copying its text and blobs
// out of SQLite's buffers, which the next step reuses; its numbers need no copy.
struct EntryCheck {
    const IndexOfTable* index = nullptr;
    Tally tally;
    QString fault;
    bool outOfMemory = false;

    void Start(const IndexOfTable& of) {
        index = &of;
        width_ = size_t(of.columns.size());
        directions_.clear();
        for (const bool descending : of.descending)
            directions_.push_back(descending ? -1 : 1);
        for (int side = 0; side < 2; ++side) {
            cells_[side].assign(width_ + 1, Cell{});
            bytes_[side].resize(width_);
        }
        current_ = 0;
        taken_ = false;
        tally = {};
        fault.clear();
        outOfMemory = false;
    }
    size_t Width() const { return width_; }

    // Takes one entry (its key, then its rowid); false once a fault ends the read.
    bool Take(sqlite3_value** argv) {
        current_ ^= 1;
        Cell* entry = cells_[current_].data();
        EntryPrint print; // the rowid first, as a row's side makes it
        ReadRowid(argv[width_], entry[width_]);
        print.Add(entry[width_]);
        for (size_t c = 0; c < width_; ++c) {
            Cell& cell = entry[c];
            ReadCell(argv[c], cell);
            if (cell.type == SQLITE_TEXT || cell.type == SQLITE_BLOB) {
                std::string& kept = bytes_[current_][c];
                kept.assign(cell.bytes);
                cell.bytes = kept;
            }
            print.Add(cell);
        }
        tally.Add(print.Value());
        if (!taken_) {
            taken_ = true;
            return true;
        }
        return InOrder(cells_[current_ ^ 1].data(), entry);
    }

private:
    // Whether `entry` stands after `previous` in the index's order (its collations and directions, then the
    // rowid), as it must, and (a unique index) holds another key or a NULL in it.
    bool InOrder(const Cell* previous, const Cell* entry) {
        for (size_t c = 0; c < width_; ++c) {
            const int order = CompareCells(previous[c], entry[c], index->collations[c]) * directions_[c];
            if (order < 0) return true;
            if (order > 0) return Missing(entry);
        }
        if (CompareCells(previous[width_], entry[width_], Collation::Binary) >= 0) return Missing(entry);
        if (index->unique &&
            std::none_of(entry, entry + width_, [](const Cell& cell) { return cell.type == SQLITE_NULL; })) {
            fault = "non-unique entry in index " + index->name;
            return false;
        }
        return true;
    }
    bool Missing(const Cell* entry) {
        fault = "row " + QString::number(entry[width_].whole) + " missing from index " + index->name;
        return false;
    }

    size_t width_ = 0;
    std::vector<int> directions_; // 1 ascending, -1 descending, for each key column
    std::vector<Cell> cells_[2];
    std::vector<std::string> bytes_[2];
    int current_ = 0;
    bool taken_ = false;
};

void TallyRow(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* rows = static_cast<RowTallies*>(sqlite3_user_data(ctx));
    if (size_t(argc) != rows->row.size()) return;
    Cell* row = rows->row.data();
    for (int c = 0; c + 1 < argc; ++c)
        ReadCell(argv[c], row[c]);
    ReadRowid(argv[argc - 1], row[argc - 1]);
    EntryPrint ofRow;
    ofRow.Add(row[argc - 1]);
    const size_t* key = rows->keys.data();
    Tally* tally = rows->perIndex.data();
    for (const size_t end : rows->keyEnds) {
        EntryPrint print = ofRow;
        for (const size_t* last = rows->keys.data() + end; key != last; ++key)
            print.Add(row[*key]);
        (tally++)->Add(print.Value());
    }
}

void CheckEntry(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* check = static_cast<EntryCheck*>(sqlite3_user_data(ctx));
    if (!check->index || size_t(argc) != check->Width() + 1) return;
    try {
        if (!check->Take(argv)) sqlite3_result_error(ctx, "fault", -1);
    } catch (const std::bad_alloc&) {
        check->outOfMemory = true;
        sqlite3_result_error_nomem(ctx);
    }
}

void NoResult(sqlite3_context*) {}

// The two functions on `db` for one run of the check, each owning its state, removed as it ends.
class MatchFunctions {
public:
    explicit MatchFunctions(sqlite3* db) : db_(db) {
        auto* rows = new RowTallies;
        auto* entries = new EntryCheck;
        made_ = sqlite3_create_function_v2(db, "dv_check_rows", -1, SQLITE_UTF8, rows, nullptr, TallyRow,
                                           NoResult, Destroy<RowTallies>) == SQLITE_OK;
        made_ = sqlite3_create_function_v2(db, "dv_check_entries", -1, SQLITE_UTF8, entries, nullptr,
                                           CheckEntry, NoResult, Destroy<EntryCheck>) == SQLITE_OK &&
                made_;
        rows_ = rows;
        entries_ = entries;
    }
    ~MatchFunctions() {
        for (const char* name : {"dv_check_rows", "dv_check_entries"})
            sqlite3_create_function_v2(db_, name, -1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr,
                                       nullptr);
    }
    MatchFunctions(const MatchFunctions&) = delete;
    MatchFunctions& operator=(const MatchFunctions&) = delete;
    bool Made() const { return made_; }
    RowTallies& Rows() { return *rows_; }
    EntryCheck& Entries() { return *entries_; }

private:
    template <class T> static void Destroy(void* p) { delete static_cast<T*>(p); }
    sqlite3* db_;
    bool made_ = false;
    RowTallies* rows_ = nullptr; // owned by the function, destroyed with it
    EntryCheck* entries_ = nullptr;
};

// Runs a statement that gives one row of aggregates; SQLITE_ROW when it did.
int StepOnce(sqlite3* db, const QString& sql, Stmt& st) {
    Error err;
    if (st.Prepare(db, sql, &err) != 0) {
        const int rc = sqlite3_errcode(db);
        return rc == SQLITE_OK ? SQLITE_ERROR : rc;
    }
    return sqlite3_step(st.get());
}

// Whether each index of the table holds one entry for each row, its key made from the row's values, the
// entries in the index's order and (a unique index) no two with the same key but for NULLs. One walk of the
// table sums every index's keys from its rows; one read of each index sums its entries and checks their
// order; the two sums must agree.
Finding TableIndexesFault(sqlite3* db, MatchFunctions& match, const QString& table,
                          const QVector<IndexOfTable>& indexes) {
    QStringList columns; // each read once a row, whatever number of keys it is in
    for (const IndexOfTable& index : indexes)
        for (const QString& c : index.columns)
            if (!columns.contains(c)) columns << c;
    match.Rows().Start(indexes, columns);
    {
        Stmt st;
        const int rc = StepOnce(db,
                                "SELECT dv_check_rows(" + ColumnList(columns) + ", _rowid_) FROM " +
                                    QuoteName(table) + " NOT INDEXED",
                                st);
        if (rc != SQLITE_ROW) return Failure(db, rc);
    }
    for (qsizetype i = 0; i < indexes.size(); ++i) {
        const IndexOfTable& index = indexes[i];
        EntryCheck& entries = match.Entries();
        entries.Start(index);
        Stmt st;
        const int rc = StepOnce(db,
                                "SELECT dv_check_entries(" + ColumnList(index.columns) + ", _rowid_) FROM " +
                                    QuoteName(table) + " INDEXED BY " + QuoteName(index.name),
                                st);
        entries.index = nullptr;
        if (!entries.fault.isEmpty()) return {entries.fault, false};
        if (entries.outOfMemory) return {StopWords(SQLITE_NOMEM), true};
        if (rc != SQLITE_ROW) return Failure(db, rc);
        const Tally& rows = match.Rows().perIndex[size_t(i)];
        if (entries.tally.count != rows.count) return {"wrong # of entries in index " + index.name, false};
        if (!(entries.tally == rows)) return {"entries that match no row in index " + index.name, false};
    }
    return {};
}

// Each index matched with its table; the first finding, as soon as one disagrees, or nothing once `quick`
// has a finding of its own (whose words the caller takes from it).
Finding IndexesFault(sqlite3* db, const QuickCheck& quick) {
    QStringList tables;
    {
        Stmt st;
        const int rc = StepOnce(db, "SELECT DISTINCT tbl_name FROM sqlite_schema WHERE type = 'index'", st);
        int next = rc;
        for (; next == SQLITE_ROW; next = sqlite3_step(st.get()))
            tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
        if (next != SQLITE_DONE) return Failure(db, next);
    }
    if (tables.isEmpty()) return {};
    // Text is compared here as SQLite compares it in a file that holds it as UTF-8.
    if (const Finding utf8 = CheckSays(
            db, "SELECT CASE WHEN encoding = 'UTF-8' THEN 'ok' ELSE 'other' END FROM pragma_encoding");
        utf8.Found())
        return utf8.unfinished ? utf8 : CheckSays(db, "PRAGMA integrity_check");
    MatchFunctions match(db);
    if (!match.Made()) return Failure(db, sqlite3_errcode(db));
    for (const QString& table : tables) {
        if (quick.Finished()) return {};
        QVector<IndexOfTable> indexes;
        const Finding fault =
            PlainIndexes(db, table, &indexes)
                ? TableIndexesFault(db, match, table, indexes)
                : CheckSays(db, ("PRAGMA integrity_check(" + QuoteName(table) + ")").toUtf8());
        if (fault.Found()) return fault;
    }
    return {};
}

// The match of the indexes on a connection and a thread of its own, so that the caller's connection is free
// meanwhile; its reads in one read transaction. Where no such connection can be had, it is not started.
class MatchAside {
public:
    MatchAside(sqlite3* db, const QuickCheck& quick) : quick_(quick), own_(OpenAgain(db)) {
        if (own_) worker_.emplace().HandOver([this] { Run(); });
    }
    ~MatchAside() {
        if (own_) sqlite3_interrupt(own_);
        worker_.reset();
        sqlite3_close(own_);
    }
    MatchAside(const MatchAside&) = delete;
    MatchAside& operator=(const MatchAside&) = delete;

    bool Started() const { return worker_.has_value(); }
    // What it found, once it has finished.
    Finding Result() {
        worker_->Wait();
        return found_;
    }

private:
    void Run() {
        try {
            const bool together = sqlite3_exec(own_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
            found_ = IndexesFault(own_, quick_);
            if (together) sqlite3_exec(own_, "COMMIT", nullptr, nullptr, nullptr);
        } catch (const std::bad_alloc&) {
            found_ = {StopWords(SQLITE_NOMEM), true};
        }
    }
    const QuickCheck& quick_;
    sqlite3* own_;
    Finding found_;                                           // written by the worker, read once it is done
    std::optional<os::Worker<std::function<void()>>> worker_; // last: ended before the rest goes
};

// The verdict from the match's finding and the quick check's. A damaged page explains a disagreeing index,
// not the reverse: the quick check's words come first when it has found a fault; otherwise it is stopped,
// its answer no longer needed.
Soundness Verdict(QuickCheck& quick, const Finding& indexes) {
    if (indexes.Damage() && !quick.Finished()) {
        quick.Stop();
        return {Soundness::Damaged, indexes.words};
    }
    const Finding pages = quick.Result();
    for (const Finding* f : {&pages, &indexes})
        if (f->Damage()) return {Soundness::Damaged, f->words};
    for (const Finding* f : {&pages, &indexes})
        if (f->unfinished) return {Soundness::Unfinished, f->words};
    return {Soundness::Sound, {}};
}

const Soundness kNotOpen{Soundness::Unfinished, QStringLiteral("the file is not open")};

} // namespace

Soundness CheckSoundness(const ConnectionPtr& con, qint64 besideFrom) {
    if (!con || !con->IsOpen()) return kNotOpen;
    try {
        sqlite3* db = con->Handle();
        QuickCheck quick(db, besideFrom);
        return Verdict(quick, IndexesFault(db, quick));
    } catch (const std::bad_alloc&) {
        return {Soundness::Unfinished, StopWords(SQLITE_NOMEM)};
    }
}

bool IsSound(const ConnectionPtr& con, QString* fault, qint64 besideFrom) {
    const Soundness found = CheckSoundness(con, besideFrom);
    if (fault) *fault = found.words;
    return found.verdict == Soundness::Sound;
}

struct SoundnessCheck::Parts {
    Parts(sqlite3* db, qint64 besideFrom, qint64 asideFrom)
        : db(db), quick(db, CachedWhole(db, asideFrom) ? std::numeric_limits<qint64>::max() : besideFrom) {
        if (quick.Beside()) aside.emplace(db, quick);
    }
    // Whether the file is one the connection's cache holds whole (fewer than `asideFrom` bytes when given).
    static bool CachedWhole(sqlite3* db, qint64 asideFrom) {
        const sqlite3_int64 bytes = FileBytes(db);
        return bytes >= 0 && bytes < (asideFrom >= 0 ? asideFrom : CacheBytes(db));
    }
    sqlite3* db;
    QuickCheck quick;
    std::optional<MatchAside> aside; // after the quick check, which it asks: ended first
};

SoundnessCheck::SoundnessCheck(const ConnectionPtr& con, qint64 besideFrom, qint64 asideFrom) {
    if (!con || !con->IsOpen()) {
        done_ = kNotOpen;
        return;
    }
    try {
        parts_ = std::make_unique<Parts>(con->Handle(), besideFrom, asideFrom);
        // A quick check beside a match that could not go aside: the match runs now, at the same time.
        if (parts_->quick.Beside() && !parts_->aside->Started()) done_ = Finish();
    } catch (const std::bad_alloc&) {
        parts_.reset();
        done_ = {Soundness::Unfinished, StopWords(SQLITE_NOMEM)};
    }
}

SoundnessCheck::~SoundnessCheck() = default;

Soundness SoundnessCheck::Finish() {
    Parts& p = *parts_;
    const Finding indexes = p.aside && p.aside->Started() ? p.aside->Result() : IndexesFault(p.db, p.quick);
    const Soundness verdict = Verdict(p.quick, indexes);
    parts_.reset();
    return verdict;
}

Soundness SoundnessCheck::Result() {
    if (parts_) {
        try {
            done_ = Finish();
        } catch (const std::bad_alloc&) {
            parts_.reset();
            done_ = {Soundness::Unfinished, StopWords(SQLITE_NOMEM)};
        }
    }
    return *done_;
}

} // namespace jet
