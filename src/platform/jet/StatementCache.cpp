#include "platform/jet/StatementCache.h"

#include "platform/jet/JetSchema.h"
#include "platform/jet/JetSqlite.h"

#include <sqlite3.h>

namespace jet::detail {

namespace {

// Enough for every statement form a session runs; texts with their literals written in (SELECTs) fill it
// up and start it afresh.
constexpr size_t kMaxEntries = 400;

} // namespace

StatementCache::Entry::~Entry() {
    if (stmt) sqlite3_finalize(stmt);
}

StatementCache::~StatementCache() {
    Clear();
    if (version_) sqlite3_finalize(version_);
    if (tableNamed_) sqlite3_finalize(tableNamed_);
    if (tableExactly_) sqlite3_finalize(tableExactly_);
}

void StatementCache::Clear() {
    texts_.clear();
    entries_.clear();
    translations_.clear();
    tables_.clear();
}

int StatementCache::SchemaVersion() {
    // Inside a transaction the pragma reads the page SQLite holds already, and sees this connection's own
    // changes not yet committed.
    if (sqlite3_txn_state(db_, nullptr) == SQLITE_TXN_NONE) {
        if (const int v = FileSchemaCookie(); v >= 0) return v;
    }
    if (!version_ && sqlite3_prepare_v3(db_, "PRAGMA schema_version", -1, SQLITE_PREPARE_PERSISTENT,
                                        &version_, nullptr) != SQLITE_OK)
        return -1;
    const int v = sqlite3_step(version_) == SQLITE_ROW ? sqlite3_column_int(version_, 0) : -1;
    sqlite3_reset(version_);
    return v;
}

// Outside a transaction the pragma would take and drop the file's read lock (and look for a journal left
// behind) for every statement: the schema cookie is read from the file's header instead, one read. A
// change another program commits is seen as the pragma would see it: it is in the file once committed.
// -1 where the header cannot say: no file of its own, the changes kept in a write-ahead log, or another
// program writing just now. That last is left to the pragma, which fails while the writer holds the file,
// so that what was kept meanwhile (a table not found while the file was held) is dropped, as before.
int StatementCache::FileSchemaCookie() {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return -1;
    int writing = 0;
    if (file->pMethods->xCheckReservedLock(file, &writing) != SQLITE_OK || writing) return -1;
    constexpr int kFormatAt = 18, kCookieAt = 40, kWalFormat = 2;
    unsigned char h[kCookieAt + 4 - kFormatAt];
    if (file->pMethods->xRead(file, h, sizeof h, kFormatAt) != SQLITE_OK || h[0] >= kWalFormat ||
        h[1] >= kWalFormat)
        return -1;
    const unsigned char* c = h + (kCookieAt - kFormatAt);
    return int((unsigned(c[0]) << 24) | (unsigned(c[1]) << 16) | (unsigned(c[2]) << 8) | unsigned(c[3]));
}

// Whether the kept entries were made for the schema as it stands; when not, they are dropped.
bool StatementCache::Current() {
    const int version = SchemaVersion();
    if (version == seenVersion_ && version >= 0) return true;
    Clear();
    seenVersion_ = version;
    return false;
}

StatementCache::Entry* StatementCache::Find(const QString& key) {
    if (!Current()) return nullptr;
    const auto it = entries_.find(key);
    if (it == entries_.end() || sqlite3_stmt_busy(it->second->stmt)) return nullptr;
    return it->second.get();
}

StatementCache::Entry* StatementCache::FindText(const QString& sql) {
    const auto it = texts_.find(sql);
    if (it == texts_.end() || !Current() || sqlite3_stmt_busy(it->second->stmt)) return nullptr;
    return it->second.get();
}

StatementCache::Entry* StatementCache::Add(const QString& key, const QString& sql, dialect::Translated t,
                                           Error* err) {
    auto e = std::make_shared<Entry>();
    if (PrepareOne(db_, t.sql, SQLITE_PREPARE_PERSISTENT, &e->stmt, err)) return nullptr;
    e->t = std::move(t);
    if (entries_.size() >= kMaxEntries) Clear();
    entries_.insert_or_assign(key, e);
    if (e->t.boundLiterals == 0) texts_.insert_or_assign(sql, e);
    return e.get();
}

dialect::Translated StatementCache::Translate(const QString& sql) {
    if (Current()) {
        const auto it = translations_.find(sql);
        if (it != translations_.end()) return it->second;
    }
    dialect::Translated t = dialect::Translate(sql, db_);
    if (t.ok && t.attachments.isEmpty() && t.makeTableTarget.isEmpty()) {
        if (translations_.size() >= kMaxEntries) translations_.clear();
        translations_.insert_or_assign(sql, t);
    }
    return t;
}

bool StatementCache::HasTable(const QString& name) {
    Current();
    const auto it = tables_.find(name);
    if (it != tables_.end()) return it->second;
    const bool has = CatalogueHasTable(name);
    if (tables_.size() >= kMaxEntries) tables_.clear();
    tables_.insert_or_assign(name, has);
    return has;
}

// Asked again after every change of the schema (a report makes its work tables afresh): the statement is kept
// for the connection's life, as SQLite prepares it again itself after such a change.
bool StatementCache::CatalogueHasTable(const QString& name) {
    if (!tableNamed_ &&
        sqlite3_prepare_v3(db_,
                           "SELECT name FROM \"main\".sqlite_master WHERE type = 'table' AND name = ? "
                           "COLLATE NOCASE",
                           -1, SQLITE_PREPARE_PERSISTENT, &tableNamed_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(tableNamed_);
        tableNamed_ = nullptr;
        return TableExists(db_, name);
    }
    const ResetOnExit reset(tableNamed_);
    BindKey(tableNamed_, 1, name);
    return LookupRow(tableNamed_) && !ColumnValue(tableNamed_, 0, ValueKind::Plain).toString().isEmpty();
}

bool StatementCache::HasTableExactly(const QString& name) {
    if (!tableExactly_ &&
        sqlite3_prepare_v3(db_, "SELECT 1 FROM \"main\".sqlite_master WHERE type = 'table' AND name = ?", -1,
                           SQLITE_PREPARE_PERSISTENT, &tableExactly_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(tableExactly_);
        tableExactly_ = nullptr;
        ThrowIfShort(sqlite3_errcode(db_));
        return false;
    }
    const ResetOnExit reset(tableExactly_);
    BindKey(tableExactly_, 1, name);
    return LookupRow(tableExactly_);
}

ResetOnExit::~ResetOnExit() {
    if (s_) sqlite3_reset(s_);
}

} // namespace jet::detail
