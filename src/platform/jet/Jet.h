#pragma once
// The database engine behind every document: SQLite files offered through the connection, recordset and
// catalogue objects the program was written against. Statements arrive in the older engine's dialect and are
// translated before SQLite sees them.

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

struct sqlite3;

namespace jet {

// The values of a list written in braces, appended one by one: a shortage of memory then throws, where this
// Qt's list made from braces is written through a null pointer.
QVariantList ListOf(std::initializer_list<QVariant> values);

// Provider failure codes that callers tell apart.
constexpr int kErrUnspecified = -2147467259; // unspecified failure (file missing, locked, …)
constexpr int kErrStatement = -2147217900;   // error in a statement (unknown column, syntax, duplicate …)
constexpr int kErrNoTable = -2147217865;     // the table does not exist
constexpr int kErrNoCurrentRecord = 3021;    // BOF or EOF is true, or the row was deleted
constexpr int kErrItemNotFound = 3265;       // no field of that name
constexpr int kErrReadOnly = 3251;           // the recordset does not allow the operation
constexpr int kErrObjectOpen = 3705;         // the object is open already
constexpr int kErrObjectClosed = 3704;       // the object is closed
constexpr int kErrBadArguments = 3001; // arguments of the wrong type or out of range (a bad criteria text)
constexpr int kErrRowChanged = -2147217864;   // the row to update or delete is no longer in the file
constexpr int kErrDataOverflow = -2147217833; // a value beyond the range of its column (an id past 32 bits)
constexpr int kErrDiskFull = 61;              // not enough space on the disk for the file being written
constexpr int kErrOutOfMemory = 7; // not enough memory for the engine's work: nothing said of the file
constexpr int kErrDamaged = 3049;  // the file is damaged, or is no database of this engine
// The run-time's numbers of a file the system refused, used by every layer that writes files.
constexpr int kErrFileInUse = 70;  // another program (or another instance) holds the file
constexpr int kErrFileAccess = 75; // the file or its folder cannot be made or written

// Record identifiers (autonumbers included) are 32-bit signed numbers.
constexpr qint64 kMaxId = 2147483647;

struct Error {
    int number = 0;
    QString description;
};

class Connection;
class Recordset;
namespace dialect {
struct Translated;
}
using ConnectionPtr = std::shared_ptr<Connection>;
using RecordsetPtr = std::shared_ptr<Recordset>;

// One open database file. Several connections may be open on one file at once: they share one SQLite handle,
// so a transaction begun on one takes in the statements of the others. An open file is locked against other
// program instances (not against other connections of this one) until its last connection closes.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    static ConnectionPtr Create();
    ~Connection();

    int Open(const QString& path, const QString& password = {}); // 0 or error; a missing file is an error
    // Opens a file that will only be read: other instances may read it at the same time (none may write it),
    // and nothing can be written through it until the same file is opened here by Open.
    int OpenReadOnly(const QString& path);
    void Close();
    bool IsOpen() const;
    QString Path() const;

    // Runs one statement in the older engine's dialect (CREATE / ALTER / DROP are run by the layer itself).
    // 0 or the error number; LastError() keeps the text.
    int Execute(const QString& sql, long long* recordsAffected = nullptr);
    // Same, with values bound to the "?" placeholders of the statement (values from a person or a file).
    int Execute(const QString& sql, const QVariantList& params, long long* recordsAffected = nullptr);
    int Execute(const QString& sql, std::initializer_list<QVariant> params,
                long long* recordsAffected = nullptr);

    // Runs a make-table statement (SELECT … INTO) whose new table is keyed by `key` from the start: the table
    // is as the statement followed by ALTER TABLE … ADD PRIMARY KEY (key) would leave it, made in one step
    // instead of being rebuilt. 0 or the error number, as Execute.
    int MakeKeyedTable(const QString& sql, const QString& key);

    // Sets `column` of `table` to each pair's second value in the rows whose `key` column holds its first,
    // many pairs a statement (all in one walk of the table where the keys are whole numbers of a
    // whole-number column): a later pair of the same key wins. Meant for a key the table is keyed by.
    // 0, or the error of the first statement that failed, with *written the number of leading pairs that
    // were written before it.
    int SetByKey(const QString& table, const QString& key, const QString& column,
                 const std::vector<std::pair<QVariant, QVariant>>& pairs, size_t* written = nullptr);

    // Makes `table` in this file as the file at `path` holds it (columns, key, autonumber and indexes) and
    // copies its rows; *keyed tells whether the copy has a key. In a transaction the other file stays
    // attached to its end, so that copying several tables opens it once. 0 or the error number.
    int CopyTableFrom(const QString& path, const QString& table, bool* keyed = nullptr);

    int BeginTrans(); // nested calls make savepoints; closing the connection rolls its transaction back
    int CommitTrans();
    int RollbackTrans();
    int TransactionLevel() const;

    long long LastInsertId() const;
    const Error& LastError() const;
    sqlite3* Handle() const; // for the layer's own helpers and tests
    // Hands back to the heap the cached pages of the file that no statement holds: a later read is slower.
    void ReleaseMemory();

private:
    Connection();
    int OpenFile(const QString& path, bool readOnly);
    int RunOnce(dialect::Translated& t, const QVariantList& params, long long* recordsAffected,
                const QStringList& key = {});
    int KeyedWrite(const QString& table, const QString& key, const QString& column,
                   const std::vector<std::pair<QVariant, QVariant>>& pairs, size_t* written);
    struct Impl;
    std::unique_ptr<Impl> d;
    friend class Recordset;
    friend class Reader;
    friend class Catalog;
    friend class Transaction;
};

// A client-side recordset: the rows are fetched when it opens. Changes made through the recordset are written
// at once, by the row's id in its table; changes made by statements are seen only after Requery. Only a
// SELECT over one table (no DISTINCT, GROUP BY or totals) can be written back: other recordsets open
// "updatable" but refuse Update and Delete with kErrReadOnly, as do computed fields. Values read: Null as an
// invalid QVariant, whole numbers as int (qlonglong beyond), yes/no fields as -1 or 0, DATE fields as
// QDateTime, text as QString.
class Recordset : public std::enable_shared_from_this<Recordset> {
public:
    using Bookmark = qint64; // stable for the life of the rows, shared by clones; invalidated by Requery

    static RecordsetPtr Create();
    ~Recordset();

    int Open(const QString& sql, const ConnectionPtr& con, bool readOnly = false);
    // Same, binding values to the statement's "?" placeholders.
    int Open(const QString& sql, const QVariantList& params, const ConnectionPtr& con, bool readOnly = false);
    int Open(const QString& sql, std::initializer_list<QVariant> params, const ConnectionPtr& con,
             bool readOnly = false);
    // Opens `sql`, the rows of one table read in the table's order, and lays them out in the order of the
    // rowids `orderSql` returns (its first column), leaving out the rows it does not return: sorting only the
    // rowids costs far less than sorting whole rows. Requery does both again. Fails, opening nothing, when
    // `sql` reads no single table or `orderSql` names a row twice or one `sql` does not hold.
    int OpenInOrder(const QString& sql, const QString& orderSql, const ConnectionPtr& con,
                    bool readOnly = false);
    void Close();
    bool IsOpen() const;
    bool ReadOnly() const;
    QString Source() const;
    ConnectionPtr ActiveConnection() const;

    // Position (ADO names; BOF/EOF are taken by C macros).
    bool Bof() const;
    bool Eof() const;
    int RecordCount() const;      // rows visible through the current filter
    int AbsolutePosition() const; // 1-based; 0 when at BOF or EOF
    void SetAbsolutePosition(int pos);
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(int n);
    Bookmark GetBookmark() const; // of the current row; -1 when there is none
    bool SetBookmark(Bookmark b); // false when the row is not (or no longer) visible

    // Finds forward (or backward) from the current row, skipping `skip` rows first. Criteria:
    // "name = 'x'", "[ItemID] = 5", "ItemID = 5", "[ItemID] = '5'", "[Secondary Code] Like 'E123%'" (% or *
    // for any run of characters), also <, >, <=, >=, <>, Is [Not] Null, AND, OR, NOT and parentheses. Text
    // compares without regard to case. On no match the position is EOF (BOF backward). A bad text finds
    // nothing, keeps the position and leaves 3001 (or 3265 for an unknown field) in LastError().
    bool Find(const QString& criteria, int skip = 0, bool forward = true);
    // The same for "field = value" with the value given as it is (no quoting): text without regard to case,
    // a number against a number. For values that come from a person or a file.
    bool FindValue(const QString& field, const QVariant& value, int skip = 0, bool forward = true);

    // A criteria text as for Find, joined by AND / OR; an empty text clears the filter.
    int SetFilter(const QString& criteria);
    QString Filter() const;
    // "col [ASC|DESC], …"; an empty text restores the fetched order.
    int SetSort(const QString& sortText);
    QString Sort() const;

    int Requery();
    RecordsetPtr Clone() const; // same rows and bookmarks, own position, no filter or sort
    // How often its rows (shared with its clones) were changed, added or deleted since they were fetched:
    // what was read from them still holds while this stays the same.
    quint64 RowsWritten() const;

    // Fields of the current row, by name (without regard to case) or index. Null is an invalid QVariant.
    int FieldCount() const;
    QString FieldName(int index) const;
    int FieldIndex(const QString& name) const; // -1 when there is no such field
    QVariant Value(int index) const;
    QVariant Value(const QString& name) const; // an unknown name gives Null and LastError 3265
    QVariant operator[](const QString& name) const { return Value(name); }
    // The UTF-8 bytes of a text of the current row, read without making a QString of it; a null view when
    // the value is not a text as fetched (Null, a number, a date, a change not yet written, a value written
    // back through the recordset), whose value Value gives. The bytes stay where they are until the rows are
    // fetched again or the recordset closes.
    QByteArrayView Utf8(int index) const;
    // Sets a field of the current (or new) row; written by Update.
    int SetValue(const QString& name, const QVariant& value);
    int SetValue(int index, const QVariant& value);

    int AddNew(); // starts a new row; Update appends it after the last row, its autonumber readable
    int Update(); // writes the pending change of the current row (a move writes it too)
    void CancelUpdate();
    bool EditPending() const;
    enum EditModeValue { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2 };
    int EditMode() const;
    int Delete(); // deletes the current row from the file at once

    const Error& LastError() const;

private:
    Recordset();
    int OpenArranged(const QString& sql, const QVariantList& params, const QString& orderSql,
                     const ConnectionPtr& con, bool readOnly);
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The rows of a query read one at a time and not kept: for reading a large result once, from its first row
// to its last, without the memory and copying a Recordset spends on holding every row. Values read as a
// Recordset reads them. The connection must stay open while the rows are read.
class Reader {
public:
    Reader();
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // 0 or the error number; LastError() keeps the text.
    int Open(const QString& sql, const ConnectionPtr& con, const QVariantList& params = {});
    // To the next row (the first, after Open): false after the last row, or on a failure, which then sets
    // LastError().
    bool Next();
    int FieldCount() const;
    int FieldIndex(const QString& name) const; // without regard to case; -1 when there is no such field
    QVariant Value(int index) const;           // of the current row; Null when there is none
    // The UTF-8 bytes of a text of the current row, valid until the next row; a null view when the value
    // is not a text. Reads a text without making a QString of it.
    QByteArrayView Utf8(int index) const;
    // The number a field of the current row holds, read as stored without making a value of it; false for
    // Null, a text, a blob or a yes/no field, whose value Value gives. Whole: only a whole number as stored.
    bool Number(int index, double* out) const;
    bool Whole(int index, qint64* out) const;

    // A field of the current row as stored, for a caller that reads every field of many rows: one look at
    // each field gives what Utf8, Number and Whole would each look up again.
    struct Field {
        enum Type : unsigned char { Null, Integer, Real, Text, Blob };
        enum Kind : unsigned char { Plain, YesNo, Date }; // what Value makes of a stored value
        Type type = Null;
        Kind kind = Plain;
        qint64 integer = 0;
        double real = 0;
        QByteArrayView text; // the UTF-8 bytes of a text, valid until the next row
        // What Number and Whole give for the field.
        bool Number(double* out) const {
            if (kind == YesNo) return false;
            if (type == Integer)
                *out = double(integer);
            else if (type == Real)
                *out = real;
            else
                return false;
            return true;
        }
        bool Whole(qint64* out) const {
            if (kind == YesNo || type != Integer) return false;
            *out = integer;
            return true;
        }
    };
    // Fields first to first + count - 1 of the current row into `out`; Null for a field that is not there.
    // Only a field's type, its kind and the member its type names are written; the others keep what they
    // held.
    void Fields(int first, int count, Field* out) const;
    // The same fields' types alone, for a caller that reads a field only where it holds some class.
    void Types(int first, int count, Field::Type* out) const;
    const Error& LastError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

struct ColumnInfo {
    QString name;
    QString type; // the declared type word: TEXT, MEMO, LONG, INTEGER, DOUBLE, BIT, DATE, COUNTER, …
    int size = 0; // declared size of TEXT columns, 0 otherwise
    bool primaryKey = false;
    bool autoIncrement = false;
};

// The schema of one connection's file: tables (engine tables hidden) and their columns in order.
class Catalog {
public:
    explicit Catalog(ConnectionPtr con);
    QStringList Tables() const;                              // names as stored
    bool HasTable(const QString& name) const;                // exact, case-sensitive
    QVector<ColumnInfo> Columns(const QString& table) const; // empty when no such table
    // The columns of each table's primary key in order (none for a table without one), by the table's name in
    // lower case; one read of the schema for them all.
    QHash<QString, QStringList> KeyColumns() const;
    int RenameColumn(const QString& table, const QString& from, const QString& to);
    const Error& LastError() const { return err_; }

private:
    ConnectionPtr con_;
    Error err_;
};

// Whether a file just made is flushed to the disk at once, or left for whoever finishes it to flush (a work
// file that is filled and flushed before it is put in its place gains nothing from an empty file on disk).
enum class NewFileFlush { Now, Later };

// Creates an empty database file; fails (non-zero) when the file already exists, with kErrDiskFull when
// the disk has no room for it (nothing is left at the path then).
int CreateDatabase(const QString& path, Error* err = nullptr, NewFileFlush flush = NewFileFlush::Now);

// Writes a compacted copy of the open file at `con` to `target` (which must not exist). With
// NewFileFlush::Later the copy is written without waiting for the disk, for a caller that flushes it itself
// before it is put in its place.
int CompactInto(const ConnectionPtr& con, const QString& target, Error* err = nullptr,
                NewFileFlush flush = NewFileFlush::Now);

// Writes a copy of the open file at `con` to `target` (which must not exist) that holds only the named
// tables, each with its keys, indexes and autonumber counter, and no trace of the others.
int CopyTablesInto(const ConnectionPtr& con, const QString& target, const QStringList& tables,
                   Error* err = nullptr);

// Hands back to the heap the blocks of rows that closed recordsets left for the next recordset to fill: for
// when no large recordset is to be opened soon, which then takes its memory afresh.
void ReleaseSpareRows();

// Whether the file is open in this program or locked by another program instance.
bool IsFileInUse(const QString& path);

// The text with every "'" doubled, for use inside a quoted literal of a statement.
QString EscapeQuotes(const QString& text);

// Holds the lock that keeps other program instances out of a file, as an open connection does, while it
// lives. The lock belongs to the file itself, so it stays with the file when the file is renamed.
class FileHold {
public:
    explicit FileHold(const QString& path);
    ~FileHold();
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;
    bool Held() const { return fd_ >= 0; } // false: held by another instance, or the file cannot be read

private:
    int fd_ = -1;
};

// Keeps other writers out of a database file that is about to be replaced by a new one, from the check until
// the rename: it holds the engine's write lock on the file as a writer does, so that no other connection (of
// this process or another) is part-way through a commit the replacement would lose, nor starts one. Readers
// go on reading and are not waited for: a reader loses nothing (what it read was the whole file as it was,
// and the engine refuses a later write on a file that was moved away, so a reader that meant to write is
// told), whereas waiting for them would let any program that merely keeps a read open (a viewer, a backup)
// stop every save, and would shut out the compaction, which reads the file it replaces while it holds it. A
// file that is not there or not a database is held by nobody.
class WriteHold {
public:
    explicit WriteHold(const QString& path);
    ~WriteHold();
    WriteHold(const WriteHold&) = delete;
    WriteHold& operator=(const WriteHold&) = delete;
    // The file must not be replaced: it is open in this program, locked by another program instance, or
    // another connection is writing it.
    bool InUse() const { return inUse_; }

private:
    sqlite3* db_ = nullptr;
    bool inUse_ = false;
};

// SQLite's failure on `db` as the provider reported it: one of the numbers above and a description (refused
// keys and unique values say "constraint" and "duplicate values"; a missing column or table is named).
Error SqliteError(sqlite3* db, int rc);

// The SQLite column definition this layer writes for a column of the given declared type (as stored in the
// schema, e.g. "TEXT(50)", "LONGTEXT", "BIT", "DOUBLE"): text compares without regard to case, a yes/no
// column is never Null. For helpers that create tables from other tables' columns.
QString ColumnSql(const QString& name, const QString& declaredType);

} // namespace jet
