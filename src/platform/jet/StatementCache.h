#pragma once
// The statements a connection has run, kept translated and prepared: a statement run again (or one that
// differs only in its bound literals) is bound and stepped without being translated or prepared again. The
// whole cache is dropped when the file's schema changes, so a kept translation never meets an old table
// layout; SQLite itself prepares a kept statement again after such a change.

#include "platform/jet/JetDialect.h"

#include <QString>
#include <memory>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace jet::detail {

class StatementCache {
public:
    struct Entry {
        dialect::Translated t;
        sqlite3_stmt* stmt = nullptr;
        ~Entry();
    };

    explicit StatementCache(sqlite3* db) : db_(db) {}
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The entry kept for a statement's shape (dialect::Shape::key), or nullptr. An entry is never handed out
    // while it is in use.
    Entry* Find(const QString& key);
    // The entry kept for exactly this text, when the text binds no literals of its own; nullptr otherwise.
    // Saves reading the text again for statements that bind their values with "?".
    Entry* FindText(const QString& sql);
    // Prepares `t` and keeps it under `key` (and under `sql` itself when no literal is bound); nullptr and
    // `err` when it cannot be prepared.
    Entry* Add(const QString& key, const QString& sql, dialect::Translated t, Error* err);
    // The translation of a recordset's statement, kept when it names no other file.
    dialect::Translated Translate(const QString& sql);
    // Whether the file has a table of that name (without regard to case), as the catalogue said last.
    bool HasTable(const QString& name);
    // Whether the file has a table of exactly that name, asked of the file each time (one statement kept for
    // the connection's life).
    bool HasTableExactly(const QString& name);
    void Clear();

private:
    bool CatalogueHasTable(const QString& name);
    int SchemaVersion();
    int FileSchemaCookie();

    sqlite3* db_;
    sqlite3_stmt* version_ = nullptr;
    sqlite3_stmt* tableNamed_ = nullptr;
    sqlite3_stmt* tableExactly_ = nullptr;
    int seenVersion_ = -1;
    bool Current();

    // Standard tables: this Qt's hash ends the program when it cannot grow, a standard one throws the
    // shortage for the command to say.
    std::unordered_map<QString, std::shared_ptr<Entry>> entries_;
    std::unordered_map<QString, std::shared_ptr<Entry>> texts_;
    std::unordered_map<QString, dialect::Translated> translations_;
    std::unordered_map<QString, bool> tables_;
};

// Resets a kept statement when the statement that used it is done (its read lock released, its bindings
// free for the next use).
class ResetOnExit {
public:
    explicit ResetOnExit(sqlite3_stmt* s) : s_(s) {}
    ~ResetOnExit();
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* s_;
};

} // namespace jet::detail
