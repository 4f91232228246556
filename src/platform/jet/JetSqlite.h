#pragma once
// The layer's own helpers over the SQLite C API: open files shared within the program, statements, values
// and a small tokenizer for the statement texts the layer has to look into.

#include "platform/jet/Jet.h"
#include "platform/jet/JetDialect.h"
#include "platform/jet/StatementCache.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

struct sqlite3_stmt;
struct sqlite3_value;

namespace jet::detail {

// One database file as this program has it open: every Connection on the same file shares the handle, its
// transaction and the lock that keeps other program instances out.
struct KeyedValues;
struct RowTaker;

struct SharedDb {
    QString path; // canonical
    sqlite3* db = nullptr;
    int lockFd = -1;       // -1 once lost to another instance: the connections on it then count as closed
    bool readOnly = false; // opened only to read: its lock is shared with other instances that only read
    int txDepth = 0;
    const void* txOwner = nullptr; // the connection that began the outermost transaction
    QStringList pendingDetach;     // aliases whose DETACH waits for the transaction to end
    std::unique_ptr<StatementCache> cache;
    // The pairs SetByKey writes through one statement, read by the functions it made on this handle (which
    // own it); nullptr until the first such write.
    KeyedValues* keyedValues = nullptr;
    // Where the rows of a whole table read in one pass go, owned by the function that takes them on this
    // handle; nullptr until the first such read.
    RowTaker* rowTaker = nullptr;
    ~SharedDb();
};
using SharedDbPtr = std::shared_ptr<SharedDb>;

// The open file at `path`, shared when this program already has it open; nullptr and `err` on failure.
// `readOnly`: the file is only read, beside other instances that only read it; a later open to write takes
// the whole lock, when no other instance reads it.
SharedDbPtr AcquireDb(const QString& path, Error* err, bool readOnly = false);
// Whether this program has the file open.
bool IsOpenHere(const QString& path);
// The byte of a document that every instance locks (an open file description lock) around a change of its
// lock of the file: alone to change a shared lock into the exclusive one, shared to take an exclusive one.
constexpr long long kGateByte = 0x3fff0000;
// Takes the lock that keeps other program instances out of the file open at `fd` (flock LOCK_EX |
// LOCK_NB): 0, or -1 with errno EWOULDBLOCK when another instance holds the file. Every exclusive lock of a
// document is taken through it, so that none is granted while this program changes a shared lock of its own.
int LockExclusive(int fd);
// The failure of a file that another program instance holds locked.
Error InUse(const QString& path);

// An exclusive advisory lock on a file while it lives (used for files attached for one statement).
class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Lock(const QString& path); // false when another program instance holds the file
private:
    int fd_ = -1;
};

// The other files a statement names, attached for it (paths bound, never spliced) and detached after it; in
// a transaction SQLite keeps a file that was written attached until the transaction ends.
class Attachments {
public:
    explicit Attachments(SharedDb& s) : s_(s) {}
    ~Attachments();
    Attachments(const Attachments&) = delete;
    Attachments& operator=(const Attachments&) = delete;
    // Attaches t's files. A name still held in the transaction by another file is replaced in `t` by a free
    // one.
    int Attach(dialect::Translated& t, Error* err);

private:
    SharedDb& s_;
    QStringList aliases_;
    std::vector<std::unique_ptr<FileLock>> locks_;
};
// Detaches what waited for the end of a transaction.
void RunPendingDetach(SharedDb& s);

// Prepares exactly one statement (text after it other than blanks and ";" is refused); 0 or the error number.
int PrepareOne(sqlite3* db, const QString& sql, unsigned flags, sqlite3_stmt** out, Error* err);

// Statement handle released at the end of the scope.
class Stmt {
public:
    Stmt() = default;
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    // Prepares exactly one statement; text after it (other than blanks and ";") is refused.
    int Prepare(sqlite3* db, const QString& sql, Error* err);
    sqlite3_stmt* get() const { return s_; }
    void Reset();

private:
    sqlite3_stmt* s_ = nullptr;
};

// Runs one statement without rows; 0 or the error number.
int Exec(sqlite3* db, const QString& sql, Error* err, const QVariantList& params = {});

int BindAll(sqlite3_stmt* s, const QVariantList& params, int first, Error* err);
// Binds `v` to parameter `index`; SQLite's result. A value SQLite could not take (short of memory) leaves
// the parameter NULL: a statement run so would write or look for NULL.
[[nodiscard]] int BindValue(sqlite3_stmt* s, int index, const QVariant& v);
// A lookup's key and its rows: a shortage of memory in either is thrown for the command to say, where a NULL
// key or a step that failed would be taken for "not there".
void BindKey(sqlite3_stmt* s, int index, const QVariant& v);
bool LookupRow(sqlite3_stmt* s);
// Throws when a lookup's statement could not be made for want of memory (`rc`: SQLite's result).
void ThrowIfShort(const Error& e);
void ThrowIfShort(int rc);
// Prepares a lookup's statement: false when it cannot be made, the shortage thrown (ThrowIfShort).
bool PrepareLookup(Stmt& st, sqlite3* db, const QString& sql);

// How a column's values are read back.
enum class ValueKind { Plain, Bit, Date };
ValueKind KindOfDecl(const char* decl);
QVariant ColumnValue(sqlite3_stmt* s, int col, ValueKind kind);
QVariant ValueOf(sqlite3_value* value, ValueKind kind); // the same for a column's value
// The same for a value of each of SQLite's storage classes, as held elsewhere (text as UTF-8).
QVariant IntegerValue(qint64 v, ValueKind kind);
QVariant RealValue(double v, ValueKind kind);
QVariant TextValue(const char* utf8, int size, ValueKind kind);
QVariant BlobValue(const void* bytes, int size);
QVariant NullValue(ValueKind kind);
QString DateText(const QDateTime& dt);

// Tokens of a statement text, enough to find its clauses: names ([x], "x", `x`, words), literals, symbols.
struct Token {
    enum Kind { Word, Quoted, String, Number, Symbol, Param } kind;
    QString text;                    // for Quoted: the name without its quotes; for String: the value
    int pos = 0;                     // where it starts in the statement
    int end = 0;                     // one past its end
    int depth = 0;                   // parenthesis depth at the token
    bool is(const char* word) const; // a Word, compared without regard to case
};
std::vector<Token> Tokenize(const QString& sql, Error* err);

// A reading position in a statement's tokens, shared by the layer's small parsers.
class TokenCursor {
protected:
    std::vector<Token> tk_;
    size_t i_ = 0;

    const Token* Peek(size_t k = 0) const { return i_ + k < tk_.size() ? &tk_[i_ + k] : nullptr; }
    bool PeekIs(const char* w, size_t k = 0) const { return Peek(k) && Peek(k)->is(w); }
    // Steps over the next token when it is the word `w`.
    bool Accept(const char* w) {
        if (!PeekIs(w)) return false;
        ++i_;
        return true;
    }
    // Steps over the next token when it is the symbol `s`.
    bool AcceptSym(const char* s) {
        if (!Peek() || Peek()->kind != Token::Symbol || Peek()->text != QLatin1String(s)) return false;
        ++i_;
        return true;
    }
};

QString QuoteName(const QString& name); // "name" with inner quotes doubled
QString Unbracket(const QString& name); // [name] or "name" -> name

} // namespace jet::detail
