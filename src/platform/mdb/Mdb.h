#pragma once
// Reading the older shared databases (Jet 3 and Jet 4 files) without changing them: the user tables in
// catalogue order, a table's columns with their types, and all its rows, read by the table's name. Nothing
// here builds a statement, so no name from a file can change what is read. The program reads real files
// through mdbtools' libmdb; tests install an opener of their own that backs the same interface with SQLite
// fixtures holding the older layouts.
//
// libmdb trusts the file it reads: a damaged one can crash it or make it loop while its memory grows. The
// program therefore never runs libmdb itself: the reader program (dunvary-mdbread, beside the program) reads
// the file in a process of its own under a time and memory limit, and its crash, time-out or refusal comes
// back as the reason the file cannot be read.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

namespace mdb {

// The column types of the older engine, in its own numbering.
enum class Type {
    Boolean = 1,
    Byte = 2,
    Integer = 3,
    LongInteger = 4,
    Currency = 5,
    Single = 6,
    Double = 7,
    DateTime = 8,
    Binary = 9,
    Text = 10,
    Ole = 11,
    Memo = 12,
    ReplicationId = 15,
    Numeric = 16,
    Unknown = 0,
};

struct Column {
    QString name;
    Type type = Type::Unknown;
    QString
        typeName;  // as the older engine's own tools name it: "Text (50)", "Long Integer", "Numeric (18, 0)"
    int scale = 0; // decimal places of a Numeric column
};

// A value: QString (texts, memos, replication ids), bool (yes/no), int (byte, integer, long integer), double
// (currency, single, double, numeric), QDateTime in UTC (dates), QByteArray (binary, OLE), or a null
// QVariant. The older files do not tell an empty text from Null: both come as Null.
using Row = QVector<QVariant>;

struct Table {
    QString name;
    QVector<Column> columns;
    QVector<Row> rows;

    // The position of the column with that name (letter case ignored, as the older engine does), or -1.
    int ColumnIndex(const QString& column) const;
    // The value of a row's column by name; Null when the table has no such column.
    QVariant Value(const Row& row, const QString& column) const;
};

class Database {
public:
    virtual ~Database() = default;
    // The user tables in catalogue order (system tables left out).
    virtual QStringList Tables() const = 0;
    // The columns and all rows of the table of exactly that name; false and the reason when it cannot be
    // read.
    virtual bool ReadTable(const QString& table, Table* out, QString* why) = 0;
    // The same table's columns, then each of its rows as it is read (the row passed is reused for the next),
    // so that a large table need not be held whole; false and the reason when it cannot be read. A failure
    // may come after rows were passed: they are then to be dropped.
    virtual bool ReadRows(const QString& table, const std::function<void(const QVector<Column>&)>& columns,
                          const std::function<void(const Row&)>& row, QString* why);
    // The columns only.
    virtual bool Columns(const QString& table, QVector<Column>* out, QString* why);
    bool HasTable(const QString& table) const { return Tables().contains(table); }
};

using Opener = std::function<std::unique_ptr<Database>(const QString& path, QString* why)>;

// Opens the older database at `path` for reading; nullptr and the reason when it cannot be read. Uses the
// installed opener, else OpenJetFile.
std::unique_ptr<Database> Open(const QString& path, QString* why);
// Installs an opener for Open (an empty one restores the default).
void SetOpener(Opener opener);

// A real Jet 3 or Jet 4 file, read by the reader program: one process, started to list the tables, answers
// each table read while the database is open, and ends with it; one that failed (crashed, ran out of time,
// wrote garbage or too much, was stopped through the wait, refused) is replaced by a fresh one on the next
// read. A file that is not such a database is refused with the reason before the reader runs.
std::unique_ptr<Database> OpenJetFile(const QString& path, QString* why);

// The bounds of the reader program: its memory, and the time and size of each of its answers. The installed
// ones are the most any file gets, far above what a real file needs; a reader of a file gets bounds scaled to
// its size within them (ReaderLimitsFor).
struct ReaderLimits {
    qint64 memoryBytes = qint64(2) << 30; // its address space (resident size in address-sanitizer builds)
    int cpuSeconds = 30;                  // processor time for each answer
    int wallMs = 60000;                   // time for each answer
    qint64 answerBytes = qint64(1) << 30; // what it may write back
};
ReaderLimits CurrentReaderLimits();
// Tests lower the bounds so that a file that makes libmdb loop ends quickly.
void SetReaderLimits(const ReaderLimits& limits);
// The bounds of a reader of a file of `bytes` bytes: what a sound file of that size needs, with room, and
// never more than the installed bounds. An answer about a file under a megabyte ends within five seconds.
ReaderLimits ReaderLimitsFor(qint64 bytes);

// Called about ten times a second while the program waits for the reader's answer, with the file, the time
// the answer has taken and its limit (milliseconds), so that a window can keep itself drawn and say what is
// being read. Returning false stops the reader; the file then "cannot be read: reading it was stopped.".
using ReaderWait = std::function<bool(const QString& path, int elapsedMs, int limitMs)>;
// Installs the wait (an empty one: none is called).
void SetReaderWait(ReaderWait wait);
// The wait installed now (empty when none).
const ReaderWait& CurrentReaderWait();

inline constexpr char kReaderProgram[] = "dunvary-mdbread";
// The reader program: DV_MDB_READER when set (tests, whose programs live elsewhere in the build tree), else
// kReaderProgram beside the running program.
QString ReaderPath();

// Empty when the file starts as a Jet 3 or Jet 4 database and holds whole pages, else the reason. A file of
// the newer format that followed Jet 4 (an .accdb, or one saved under .mdb) is named with the release that
// wrote it and the way to a copy that can be read.
QString CheckJetSignature(const QString& path);

} // namespace mdb
