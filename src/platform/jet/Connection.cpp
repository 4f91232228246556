#include "platform/jet/ConnectionImpl.h"
#include "platform/jet/FileInUse.h"
#include "platform/jet/JetDialect.h"
#include "platform/jet/JetSchema.h"
#include "platform/jet/NewFileWrites.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>
#include <unordered_set>

namespace jet {

using namespace detail;

namespace {

// Runs statements of the connection's own, in ASCII, taking no memory of the program's: a rollback also runs
// while a shortage of memory is being unwound.
int RunOwn(sqlite3* db, const char* sql, Error* err) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return 0;
    *err = SqliteError(db, rc);
    return err->number;
}

} // namespace

ConnectionPtr Connection::Create() {
    return ConnectionPtr(new Connection());
}

Connection::Connection() : d(std::make_unique<Impl>()) {}

Connection::~Connection() {
    Close();
}

int Connection::Open(const QString& path, const QString& /*password: no built-in password exists*/) {
    return OpenFile(path, false);
}

int Connection::OpenReadOnly(const QString& path) {
    return OpenFile(path, true);
}

int Connection::OpenFile(const QString& path, bool readOnly) {
    d->err = {};
    if (IsOpen()) return d->Fail({kErrObjectOpen, "Operation is not allowed when the object is open."});
    Error e;
    d->sdb = AcquireDb(path, &e, readOnly);
    if (!d->sdb) return d->Fail(e);
    d->path = path;
    return 0;
}

void Connection::Close() {
    if (!d->sdb) return;
    SharedDb& s = *d->sdb;
    if (s.txDepth > 0 && s.txOwner == this) { // an unfinished transaction is not committed
        Error ignore;
        Exec(s.db, "ROLLBACK", &ignore);
        s.txDepth = 0;
        s.txOwner = nullptr;
        RunPendingDetach(s);
    }
    d->sdb.reset();
}

bool Connection::IsOpen() const {
    return d->sdb != nullptr && d->sdb->lockFd >= 0;
}

QString Connection::Path() const {
    return d->path;
}

int Connection::Execute(const QString& sql, long long* recordsAffected) {
    return Execute(sql, {}, recordsAffected);
}

QVariantList ListOf(std::initializer_list<QVariant> values) {
    QVariantList list;
    for (const QVariant& v : values)
        list.append(v);
    return list;
}

int Connection::Execute(const QString& sql, std::initializer_list<QVariant> params,
                        long long* recordsAffected) {
    return Execute(sql, ListOf(params), recordsAffected);
}

int Connection::Execute(const QString& sql, const QVariantList& params, long long* recordsAffected) {
    d->err = {};
    if (recordsAffected) *recordsAffected = 0;
    if (!IsOpen()) return d->Fail({kErrObjectClosed, "Operation is not allowed when the object is closed."});
    sqlite3* db = d->sdb->db;
    Error e;
    if (IsDdl(sql)) {
        if (!params.isEmpty())
            return d->Fail({kErrStatement, "A data definition statement takes no parameters."});
        return RunDdl(db, sql, &e) ? d->Fail(e) : 0;
    }
    StatementCache& cache = *d->sdb->cache;
    dialect::Shape shape;
    StatementCache::Entry* kept = cache.FindText(sql);
    if (!kept) {
        if (!dialect::ShapeOf(sql, &shape)) return d->Fail(dialect::Translate(sql, db).error);
        kept = cache.Find(shape.key);
    }
    if (!kept) {
        dialect::Translated t =
            shape.values.isEmpty() ? dialect::Translate(sql, db) : dialect::TranslateShaped(sql, db);
        if (!t.ok) return d->Fail(t.error);
        if (t.boundLiterals == 0 && !shape.values.isEmpty()) { // kept for this text alone
            shape.values.clear();
            shape.key = QLatin1Char('R') + sql;
        }
        // Statements that attach files or make tables run once, as they are.
        if (!t.attachments.isEmpty() || !t.makeTableTarget.isEmpty())
            return RunOnce(t, params + shape.values, recordsAffected);
        kept = cache.Add(shape.key, sql, std::move(t), &e);
        if (!kept) return d->Fail(e);
    }
    sqlite3_stmt* st = kept->stmt;
    ResetOnExit reset(st);
    if (BindAll(st, shape.values.isEmpty() ? params : params + shape.values, 1, &e)) return d->Fail(e);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) return d->Fail(SqliteError(db, rc));
    if (recordsAffected) *recordsAffected = sqlite3_changes64(db);
    return 0;
}

namespace {

// A value of SetByKey bound as BindValue binds it, whole numbers and texts without a copy of their own:
// a text is bound from `utf8`, which holds it until the statement has run. SQLite's result.
int BindPairValue(sqlite3_stmt* st, int index, const QVariant& v, QByteArray& utf8) {
    if (!v.isNull()) {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            return sqlite3_bind_int64(st, index, v.toLongLong());
        case QMetaType::QString:
            utf8 = static_cast<const QString*>(v.constData())->toUtf8();
            return sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
        default:
            break;
        }
    }
    return BindValue(st, index, v);
}

} // namespace

// The pairs of one SetByKey written through one statement: their whole-number keys in order, each with the
// place of its last pair (a later pair of the same key wins), and the pairs' texts in UTF-8.
struct detail::KeyedValues {
    static constexpr size_t kNone = size_t(-1);
    const std::vector<std::pair<QVariant, QVariant>>* pairs = nullptr;
    std::vector<std::pair<qint64, size_t>> keys;
    std::vector<QByteArray> texts;

    // The place of the pair of a stored key, or kNone: only a whole number stored as one matches, as the key
    // column's whole-number affinity compares the keys (a value equal to a whole number is stored as one).
    size_t Find(sqlite3_value* stored) const {
        if (!pairs || sqlite3_value_type(stored) != SQLITE_INTEGER) return kNone;
        const qint64 k = sqlite3_value_int64(stored);
        const auto at = std::lower_bound(keys.begin(), keys.end(), std::pair<qint64, size_t>(k, 0));
        return at != keys.end() && at->first == k ? at->second : kNone;
    }
};

namespace {

constexpr char kPairHas[] = "__dv_pair_has";
constexpr char kPairValue[] = "__dv_pair_value";

void PairHas(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* kv = static_cast<const KeyedValues*>(sqlite3_user_data(ctx));
    sqlite3_result_int(ctx, kv->Find(argv[0]) != KeyedValues::kNone ? 1 : 0);
}

// The value as BindPairValue binds it: Null, a whole number or a text (KeyedWrite takes no other).
void PairValue(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* kv = static_cast<const KeyedValues*>(sqlite3_user_data(ctx));
    const size_t at = kv->Find(argv[0]);
    if (at == KeyedValues::kNone) return sqlite3_result_null(ctx);
    const QVariant& v = (*kv->pairs)[at].second;
    if (!v.isValid() || v.isNull()) return sqlite3_result_null(ctx);
    if (v.typeId() != QMetaType::QString) return sqlite3_result_int64(ctx, v.toLongLong());
    const QByteArray& text = kv->texts[at];
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_STATIC);
}

bool WholeKey(const QVariant& k) {
    return k.isValid() && !k.isNull() && (k.typeId() == QMetaType::Int || k.typeId() == QMetaType::LongLong);
}

bool PlainValue(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return true;
    const int type = v.typeId();
    return type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::QString;
}

// Whether `key` of `table` compares as whole numbers (its declared type names INT, as SQLite's affinity
// rule reads it).
bool WholeNumberColumn(sqlite3* db, const QString& table, const QString& key) {
    const char* declared = nullptr;
    if (sqlite3_table_column_metadata(db, nullptr, table.toUtf8().constData(), key.toUtf8().constData(),
                                      &declared, nullptr, nullptr, nullptr, nullptr) != SQLITE_OK ||
        !declared)
        return false;
    return QByteArray(declared).toUpper().contains("INT");
}

} // namespace

// Every pair through one statement that walks the table once, where the keys are whole numbers of a
// whole-number column and the values Null, whole numbers or texts: a row found by its key is rewritten
// where it lies, where a join with a list of pairs seeks each row and copies it aside first. -1 where the
// pairs are not of that kind; else as SetByKey.
int Connection::KeyedWrite(const QString& table, const QString& key, const QString& column,
                           const std::vector<std::pair<QVariant, QVariant>>& pairs, size_t* written) {
    if (pairs.empty() || !std::all_of(pairs.begin(), pairs.end(), [](const auto& p) {
            return WholeKey(p.first) && PlainValue(p.second);
        }))
        return -1;
    SharedDb& shared = *d->sdb;
    sqlite3* db = shared.db;
    if (!WholeNumberColumn(db, table, key)) return -1;
    if (!shared.keyedValues) {
        auto* made = new KeyedValues;
        // SQLite owns it from here, with the value function, and deletes it when the handle closes, or at
        // once when the function cannot be made.
        if (sqlite3_create_function_v2(db, kPairValue, 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, made, PairValue,
                                       nullptr, nullptr,
                                       [](void* p) { delete static_cast<KeyedValues*>(p); }) != SQLITE_OK)
            return -1;
        if (sqlite3_create_function_v2(db, kPairHas, 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, made, PairHas,
                                       nullptr, nullptr, nullptr) != SQLITE_OK)
            return -1;
        shared.keyedValues = made;
    }
    KeyedValues& kv = *shared.keyedValues;
    kv.keys.clear();
    kv.keys.reserve(pairs.size());
    kv.texts.assign(pairs.size(), QByteArray());
    for (size_t i = 0; i < pairs.size(); ++i) {
        kv.keys.emplace_back(pairs[i].first.toLongLong(), i);
        if (pairs[i].second.typeId() == QMetaType::QString && !pairs[i].second.isNull())
            kv.texts[i] = static_cast<const QString*>(pairs[i].second.constData())->toUtf8();
    }
    // In key order, the last pair of each key kept.
    std::stable_sort(kv.keys.begin(), kv.keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    size_t kept = 0;
    for (size_t i = 0; i < kv.keys.size(); ++i) {
        if (kept > 0 && kv.keys[kept - 1].first == kv.keys[i].first)
            kv.keys[kept - 1] = kv.keys[i];
        else
            kv.keys[kept++] = kv.keys[i];
    }
    kv.keys.resize(kept);
    const QString k = QuoteName(key);
    Stmt st;
    Error e;
    if (st.Prepare(db,
                   "UPDATE " + QuoteName(table) + " SET " + QuoteName(column) + " = " + kPairValue + "(" + k +
                       ") WHERE " + k + " BETWEEN ?1 AND ?2 AND " + kPairHas + "(" + k + ")",
                   &e))
        return d->Fail(e);
    sqlite3_bind_int64(st.get(), 1, kv.keys.front().first);
    sqlite3_bind_int64(st.get(), 2, kv.keys.back().first);
    kv.pairs = &pairs;
    const int rc = sqlite3_step(st.get());
    kv.pairs = nullptr;
    kv.texts.clear();
    if (rc != SQLITE_DONE) return d->Fail(SqliteError(db, rc));
    if (written) *written = pairs.size();
    return 0;
}

int Connection::SetByKey(const QString& table, const QString& key, const QString& column,
                         const std::vector<std::pair<QVariant, QVariant>>& pairs, size_t* written) {
    constexpr size_t kBatch = 64; // pairs a statement: fewer statements, each still quick to prepare
    d->err = {};
    if (written) *written = 0;
    if (!IsOpen()) return d->Fail({kErrObjectClosed, "Operation is not allowed when the object is closed."});
    if (const int rc = KeyedWrite(table, key, column, pairs, written); rc >= 0) return rc;
    sqlite3* db = d->sdb->db;
    const QString target = QuoteName(table);
    auto statement = [&](size_t n) {
        QString values = QStringLiteral("(?, ?)");
        for (size_t i = 1; i < n; ++i)
            values += QLatin1String(", (?, ?)");
        return "WITH \"__dv_pairs\" (k, v) AS (VALUES " + values + ") UPDATE " + target + " SET " +
               QuoteName(column) + " = p.v FROM \"__dv_pairs\" AS p WHERE " + target + '.' + QuoteName(key) +
               " = p.k";
    };
    Stmt full, part;
    Error e;
    // The texts of one statement's values, kept until it has run, so that SQLite reads them in place.
    std::vector<QByteArray> held(2 * kBatch);
    for (size_t at = 0; at < pairs.size();) {
        // Each key once a statement, so that the pairs apply in their order. Keys are told apart by number
        // or text; keys that merely look alike only end a statement early.
        // Standard sets: this Qt's hash ends the program when it cannot grow, a standard one throws the
        // shortage for the command to say.
        std::unordered_set<qint64> numbers;
        std::unordered_set<QString> texts;
        auto fresh = [&](const QVariant& k) {
            bool whole = false;
            const qint64 n = k.toLongLong(&whole);
            if (whole) return numbers.insert(n).second;
            return texts.insert(k.toString()).second;
        };
        size_t end = at;
        while (end < pairs.size() && end - at < kBatch && fresh(pairs[end].first))
            ++end;
        const size_t n = end - at;
        Stmt& st = n == kBatch ? full : part;
        if ((n != kBatch || !st.get()) && st.Prepare(db, statement(n), &e)) return d->Fail(e);
        int rc = SQLITE_OK;
        for (size_t i = 0; i < n && rc == SQLITE_OK; ++i) {
            rc = BindPairValue(st.get(), int(2 * i + 1), pairs[at + i].first, held[2 * i]);
            if (rc == SQLITE_OK)
                rc = BindPairValue(st.get(), int(2 * i + 2), pairs[at + i].second, held[2 * i + 1]);
        }
        // A value that could not be bound would be written as NULL.
        if (rc != SQLITE_OK) {
            e = SqliteError(db, rc);
            sqlite3_reset(st.get());
            return d->Fail(e);
        }
        rc = sqlite3_step(st.get());
        if (rc != SQLITE_DONE) e = SqliteError(db, rc);
        sqlite3_reset(st.get());
        if (rc != SQLITE_DONE) return d->Fail(e);
        at = end;
        if (written) *written = at;
    }
    return 0;
}

int Connection::MakeKeyedTable(const QString& sql, const QString& key) {
    d->err = {};
    if (!IsOpen()) return d->Fail({kErrObjectClosed, "Operation is not allowed when the object is closed."});
    dialect::Translated t = dialect::Translate(sql, d->sdb->db);
    if (!t.ok) return d->Fail(t.error);
    if (t.makeTableTarget.isEmpty())
        return d->Fail({kErrStatement, "A keyed table is made by a make-table statement."});
    return RunOnce(t, {}, nullptr, {key});
}

int Connection::RunOnce(dialect::Translated& t, const QVariantList& params, long long* recordsAffected,
                        const QStringList& key) {
    sqlite3* db = d->sdb->db;
    Error e;
    Attachments att(*d->sdb);
    if (att.Attach(t, &e)) return d->Fail(e);
    if (!t.makeTableTarget.isEmpty()) {
        if (dialect::RunMakeTable(db, t, params, &e, key))
            return d->Fail(e.number ? e : Error{kErrUnspecified, "Failed."});
    } else {
        Stmt st;
        if (st.Prepare(db, t.sql, &e) || BindAll(st.get(), params, 1, &e)) return d->Fail(e);
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) return d->Fail(SqliteError(db, rc));
    }
    if (recordsAffected) *recordsAffected = sqlite3_changes64(db);
    return 0;
}

int Connection::CopyTableFrom(const QString& path, const QString& table, bool* keyed) {
    d->err = {};
    if (keyed) *keyed = false;
    if (!IsOpen()) return d->Fail({kErrObjectClosed, "Operation is not allowed when the object is closed."});
    sqlite3* db = d->sdb->db;
    // The alias the dialect gives a statement's first other file, so that such statements reuse it.
    dialect::Translated t;
    t.attachments.push_back({QStringLiteral("jetin1"), path});
    Attachments att(*d->sdb);
    Error e;
    if (att.Attach(t, &e)) return d->Fail(e);
    const QString source = QuoteName(t.attachments[0].alias);
    TableModel m;
    if (!ReadTable(db, table, &m, &e, t.attachments[0].alias)) return d->Fail(e);
    QStringList names;
    for (const ColumnSpec& c : m.cols)
        names << QuoteName(c.name);
    QStringList statements{CreateTableSql(m, m.name)};
    Stmt indexes;
    if (indexes.Prepare(db,
                        "SELECT sql FROM " + source +
                            ".sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL",
                        &e))
        return d->Fail(e);
    BindKey(indexes.get(), 1, m.name);
    while (LookupRow(indexes.get()))
        statements << ColumnValue(indexes.get(), 0, ValueKind::Plain).toString(); // finds this file's table
    statements << "INSERT INTO main." + QuoteName(m.name) + " (" + names.join(", ") + ") SELECT " +
                      names.join(", ") + " FROM " + source + '.' + QuoteName(m.name);
    // All or nothing: a failed copy leaves no table behind.
    if (Exec(db, "SAVEPOINT jet_copy_table", &e)) return d->Fail(e);
    Error ignore;
    for (const QString& sql : statements)
        if (Exec(db, sql, &e)) {
            Exec(db, "ROLLBACK TO jet_copy_table", &ignore);
            Exec(db, "RELEASE jet_copy_table", &ignore);
            if (TableExists(db, m.name)) e = {kErrStatement, "Table '" + m.name + "' already exists."};
            return d->Fail(e);
        }
    Exec(db, "RELEASE jet_copy_table", &ignore);
    if (keyed) *keyed = !m.pk.isEmpty();
    return 0;
}

int Connection::BeginTrans() {
    d->err = {};
    if (!IsOpen()) return d->Fail({kErrObjectClosed, "Operation is not allowed when the object is closed."});
    SharedDb& s = *d->sdb;
    Error e;
    const QString sql = s.txDepth == 0 ? QString("BEGIN") : QString("SAVEPOINT dv_t%1").arg(s.txDepth);
    if (Exec(s.db, sql, &e)) return d->Fail(e);
    if (s.txDepth == 0) s.txOwner = this;
    ++s.txDepth;
    return 0;
}

int Connection::CommitTrans() {
    d->err = {};
    if (!IsOpen()) return d->Fail({kErrObjectClosed, "Operation is not allowed when the object is closed."});
    SharedDb& s = *d->sdb;
    if (s.txDepth == 0) return d->Fail({kErrUnspecified, "No transaction is active."});
    // A full disk or a lock held too long can make the engine undo the whole transaction at the failing
    // statement; what followed it was then written on its own, so the commit must not pass as the group's.
    if (sqlite3_get_autocommit(s.db))
        return d->Fail({kErrUnspecified, "The changes could not be saved whole: the database engine undid "
                                         "them when a write failed."});
    Error e;
    const QString sql = s.txDepth == 1 ? QString("COMMIT") : QString("RELEASE dv_t%1").arg(s.txDepth - 1);
    if (Exec(s.db, sql, &e)) return d->Fail(e);
    if (--s.txDepth == 0) {
        s.txOwner = nullptr;
        RunPendingDetach(s);
    }
    return 0;
}

int Connection::RollbackTrans() {
    d->err = {};
    if (!IsOpen()) return d->Fail({kErrObjectClosed, "Operation is not allowed when the object is closed."});
    SharedDb& s = *d->sdb;
    if (s.txDepth == 0) return d->Fail({kErrUnspecified, "No transaction is active."});
    Error e;
    if (sqlite3_get_autocommit(s.db)) {
        // The engine has undone it already (see CommitTrans).
    } else if (s.txDepth == 1) {
        if (RunOwn(s.db, "ROLLBACK", &e)) return d->Fail(e);
    } else {
        char sql[64];
        std::snprintf(sql, sizeof sql, "ROLLBACK TO dv_t%d; RELEASE dv_t%d", s.txDepth - 1, s.txDepth - 1);
        if (RunOwn(s.db, sql, &e)) return d->Fail(e);
    }
    if (--s.txDepth == 0) {
        s.txOwner = nullptr;
        RunPendingDetach(s);
    }
    return 0;
}

int Connection::TransactionLevel() const {
    return d->sdb ? d->sdb->txDepth : 0;
}

long long Connection::LastInsertId() const {
    return d->sdb ? sqlite3_last_insert_rowid(d->sdb->db) : 0;
}

const Error& Connection::LastError() const {
    return d->err;
}

sqlite3* Connection::Handle() const {
    return d->sdb ? d->sdb->db : nullptr;
}

namespace {

// The handle of an open connection in no transaction of its own, else null: only such a connection can ask
// whether another program holds its file.
sqlite3* IdleHandle(const ConnectionPtr& con) {
    sqlite3* db = con && con->IsOpen() ? con->Handle() : nullptr;
    return db && con->TransactionLevel() == 0 && sqlite3_get_autocommit(db) ? db : nullptr;
}

bool Busy(int rc) {
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

} // namespace

bool HeldForWritingElsewhere(const ConnectionPtr& con) {
    sqlite3* db = IdleHandle(con);
    if (!db) return false;
    const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        // Nothing was written: undone, the transaction leaves the reads of open statements alone and
        // counts as no commit.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return Busy(rc);
}

bool HeldAgainstReading(const ConnectionPtr& con) {
    sqlite3* db = IdleHandle(con);
    if (!db) return false;
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master LIMIT 1", -1, &statement, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    return Busy(rc);
}

void Connection::ReleaseMemory() {
    if (sqlite3* db = Handle()) sqlite3_db_release_memory(db);
}

int CreateDatabase(const QString& path, Error* err, NewFileFlush flush) {
    Error local;
    Error& e = err ? *err : local;
    e = {};
    const QFileInfo fi(path);
    if (path.isEmpty() || fi.exists()) {
        e = {kErrUnspecified, "Database '" + path + "' already exists."};
        return e.number;
    }
    if (!fi.absoluteDir().exists()) {
        e = {kErrUnspecified, "Could not find the folder of '" + path + "'."};
        return e.number;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(fi.absoluteFilePath().toUtf8().constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE, nullptr);
    // A file with its header written, so that it is a database file from the start: one commit that does not
    // wait for the disk, then (unless its maker flushes it later) the file and its folder flushed once.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db,
                          "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY; BEGIN; "
                          "CREATE TABLE __dv_new (x); DROP TABLE __dv_new; COMMIT;",
                          nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && flush == NewFileFlush::Now &&
        !FlushFileAndFolder(QFile::encodeName(fi.absoluteFilePath())))
        rc = SQLITE_IOERR;
    if (rc != SQLITE_OK) {
        e = SqliteError(db, rc);
        if (e.number != kErrDiskFull) e.number = kErrUnspecified;
        sqlite3_close_v2(db);
        QFile::remove(fi.absoluteFilePath());
        return e.number;
    }
    sqlite3_close_v2(db);
    return 0;
}

int CompactInto(const ConnectionPtr& con, const QString& target, Error* err, NewFileFlush flush) {
    Error local;
    Error& e = err ? *err : local;
    e = {};
    if (!con || !con->IsOpen()) {
        e = {kErrObjectClosed, "Operation is not allowed when the object is closed."};
        return e.number;
    }
    if (target.isEmpty() || QFileInfo::exists(target)) {
        e = {kErrUnspecified, "The file '" + target + "' already exists."};
        return e.number;
    }
    if (con->TransactionLevel() > 0) {
        e = {kErrUnspecified, "A file cannot be compacted during a transaction."};
        return e.number;
    }
    if (flush == NewFileFlush::Now) return Exec(con->Handle(), "VACUUM INTO ?", &e, ListOf({target}));
    // The copy takes the connection's synchronous setting: off, its journal and its pages are written
    // without the four or five waits for the disk that a copy flushed once afterwards does not need.
    sqlite3* db = con->Handle();
    int synchronous = 2;
    {
        Stmt st;
        if (int rc = st.Prepare(db, "PRAGMA synchronous", &e)) return rc;
        if (sqlite3_step(st.get()) == SQLITE_ROW) synchronous = sqlite3_column_int(st.get(), 0);
    }
    const QVariantList params = ListOf({target});
    if (int rc = Exec(db, "PRAGMA synchronous = OFF", &e)) return rc;
    const int rc = Exec(db, "VACUUM INTO ?", &e, params);
    Error restoring;
    Exec(db, "PRAGMA synchronous = " + QString::number(synchronous), &restoring);
    return rc;
}

QString EscapeQuotes(const QString& text) {
    QString out = text;
    return out.replace(QLatin1Char('\''), QLatin1String("''"));
}

namespace {

// The names of the file's own tables (SQLite's are left out).
QStringList StoredTables(sqlite3* db, Error* err) {
    QStringList names;
    Stmt st;
    if (st.Prepare(
            db,
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite|_%' ESCAPE '|'",
            err)) {
        ThrowIfShort(*err);
        return names;
    }
    while (LookupRow(st.get()))
        names << ColumnValue(st.get(), 0, ValueKind::Plain).toString();
    return names;
}

// Drops every table of the file at `path` but `keep`, with the counters of the dropped ones, and rewrites
// the file so that nothing of them is left in its free space.
int KeepOnlyTables(const QString& path, const QStringList& keep, Error* err) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        *err = SqliteError(db, rc);
        sqlite3_close_v2(db);
        return err->number;
    }
    QStringList drop;
    for (const QString& name : StoredTables(db, err))
        if (!keep.contains(name)) drop << name;
    rc = err->number;
    if (rc == 0 && !drop.isEmpty()) {
        rc = Exec(db, "BEGIN", err);
        for (const QString& name : drop)
            if (rc == 0) rc = Exec(db, "DROP TABLE " + QuoteName(name), err);
        if (rc == 0 && TableExists(db, "sqlite_sequence"))
            rc = Exec(db, "DELETE FROM sqlite_sequence WHERE name NOT IN (SELECT name FROM sqlite_master)",
                      err);
        if (rc == 0) rc = Exec(db, "COMMIT", err);
        if (rc == 0) rc = Exec(db, "VACUUM", err);
    }
    sqlite3_close_v2(db);
    return rc;
}

} // namespace

int CopyTablesInto(const ConnectionPtr& con, const QString& target, const QStringList& tables, Error* err) {
    Error local;
    Error& e = err ? *err : local;
    if (int rc = CompactInto(con, target, &e)) return rc;
    if (int rc = KeepOnlyTables(target, tables, &e)) {
        QFile::remove(target);
        return rc;
    }
    return 0;
}

FileHold::FileHold(const QString& path) {
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ >= 0 && LockExclusive(fd_) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

FileHold::~FileHold() {
    if (fd_ >= 0) ::close(fd_);
}

bool IsFileInUse(const QString& path) {
    if (IsOpenHere(path)) return true;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool busy = LockExclusive(fd) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return busy;
}

namespace {
// A writer that is just committing gets this long to finish before the file counts as in use.
constexpr int kWriteHoldWaitMs = 250;
} // namespace

WriteHold::WriteHold(const QString& path) {
    if (IsFileInUse(path)) {
        inUse_ = true;
        return;
    }
    if (!QFileInfo(path).isFile()) return;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db_, kWriteHoldWaitMs);
        const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return;
        inUse_ = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

WriteHold::~WriteHold() {
    if (!db_) return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
}

} // namespace jet

namespace jet::detail {

namespace {

bool SameFile(const char* attached, const QString& path) {
    return attached && QFileInfo(QString::fromUtf8(attached)) == QFileInfo(path);
}

// Gives the alias `from` the name `to` wherever the statement qualifies a name with it.
void RenameAlias(dialect::Translated& t, const QString& from, const QString& to) {
    Error e;
    const std::vector<Token> tk = Tokenize(t.sql, &e);
    QString out;
    int done = 0;
    for (size_t i = 0; i + 1 < tk.size(); ++i) {
        if ((tk[i].kind == Token::Word || tk[i].kind == Token::Quoted) && tk[i + 1].text == "." &&
            tk[i].text.compare(from, Qt::CaseInsensitive) == 0) {
            out += t.sql.mid(done, tk[i].pos - done) + QuoteName(to);
            done = tk[i].end;
        }
    }
    t.sql = out + t.sql.mid(done);
    if (t.makeTableTarget.startsWith(from + '.', Qt::CaseInsensitive))
        t.makeTableTarget = to + t.makeTableTarget.mid(from.size());
}

} // namespace

int Attachments::Attach(dialect::Translated& t, Error* err) {
    for (dialect::Attachment& a : t.attachments) {
        if (!QFileInfo(a.path).isFile()) { // never made by attaching it
            *err = {kErrUnspecified, "Could not find file '" + a.path + "'."};
            return err->number;
        }
        auto lock = std::make_unique<FileLock>();
        if (!lock->Lock(a.path)) {
            *err = InUse(a.path);
            return err->number;
        }
        locks_.push_back(std::move(lock));
        const QByteArray held = a.alias.toUtf8();
        // In a transaction the same file, still attached (its detach waits for the end), serves again.
        if (s_.txDepth > 0 && SameFile(sqlite3_db_filename(s_.db, held.constData()), a.path)) continue;
        Error e;
        if (s_.pendingDetach.contains(a.alias) &&
            Exec(s_.db, "DETACH DATABASE " + QuoteName(a.alias), &e) == 0)
            s_.pendingDetach.removeAll(a.alias);
        if (sqlite3_db_filename(s_.db, held.constData())) {
            QString fresh;
            for (int n = 2; fresh.isEmpty() || sqlite3_db_filename(s_.db, fresh.toUtf8().constData()); ++n)
                fresh = a.alias + '_' + QString::number(n);
            RenameAlias(t, a.alias, fresh);
            a.alias = fresh;
        }
        if (Exec(s_.db, "ATTACH DATABASE ? AS " + QuoteName(a.alias), err, {a.path})) return err->number;
        aliases_ << a.alias;
    }
    return 0;
}

Attachments::~Attachments() {
    for (const QString& alias : aliases_) {
        Error e;
        if (Exec(s_.db, "DETACH DATABASE " + QuoteName(alias), &e) != 0) s_.pendingDetach << alias;
    }
}

void RunPendingDetach(SharedDb& s) {
    for (const QString& alias : s.pendingDetach) {
        Error ignore;
        Exec(s.db, "DETACH DATABASE " + QuoteName(alias), &ignore);
    }
    s.pendingDetach.clear();
}

} // namespace jet::detail
