#include "platform/jet/JetSqlite.h"

#include "platform/jet/FileInUse.h"
#include "platform/jet/JetFunctions.h"
#include "platform/jet/JetSchema.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <new>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace jet {

namespace {

QString After(const QString& msg, const char* prefix) {
    return msg.mid(int(qstrlen(prefix))).trimmed();
}

// The starts of the two descriptions of a file that another program holds.
const QString kInUseStart = QStringLiteral("The file '");
const QString kInUseEnd = QStringLiteral("' is in use by another program and cannot be opened or locked.");
const QString kLockedStart = QStringLiteral("Could not update; currently locked (");
// The starts of the descriptions of a damaged file, and of a file that is no database.
const QString kDamagedStart = QStringLiteral("The file is damaged (");
const QString kNotDatabaseStart = QStringLiteral("Unrecognized database format ");
const QString kReadOnlyStart = QStringLiteral("Cannot update. Database or object is read-only (");
const QString kReadOnlyDiskStart =
    QStringLiteral("Cannot update. Database or object is on a read-only disk (");

// Whether every file the handle holds read-only lies on a disk mounted read-only: a write refused there is
// the disk's doing, which no change of the file's own mode would mend.
bool ReadOnlyFilesOnReadOnlyDisk(sqlite3* db) {
    if (!db) return false;
    bool any = false;
    for (int i = 0; const char* name = sqlite3_db_name(db, i); ++i) {
        if (sqlite3_db_readonly(db, name) != 1) continue;
        const char* file = sqlite3_db_filename(db, name);
        struct statvfs st {};
        if (!file || !*file || ::statvfs(file, &st) != 0 || (st.f_flag & ST_RDONLY) == 0) return false;
        any = true;
    }
    return any;
}

} // namespace

bool IsInUse(const Error& error) {
    return error.number == kErrUnspecified &&
           ((error.description.startsWith(kInUseStart) && error.description.endsWith(kInUseEnd)) ||
            error.description.startsWith(kLockedStart));
}

bool IsDamaged(const Error& error) {
    return error.number == kErrUnspecified &&
           (error.description.startsWith(kDamagedStart) || error.description.startsWith(kNotDatabaseStart));
}

bool IsNotDatabase(const Error& error) {
    return error.number == kErrUnspecified && error.description.startsWith(kNotDatabaseStart);
}

bool IsReadOnlyFile(const Error& error) {
    return error.number == kErrUnspecified &&
           (error.description.startsWith(kReadOnlyStart) || error.description.startsWith(kReadOnlyDiskStart));
}

bool IsOnReadOnlyDisk(const Error& error) {
    return error.number == kErrUnspecified && error.description.startsWith(kReadOnlyDiskStart);
}

QString DiskFullWords() {
    return QStringLiteral("there is not enough space on the disk. Free some space and try again.");
}

QString InUseWords() {
    return QStringLiteral("another program is using the file. Close it there and try again.");
}

QString ReadOnlyWords() {
    return QStringLiteral("the file is read-only. Make it writable and try again.");
}

QString ReadOnlyDiskWords() {
    return QStringLiteral("the file is on a read-only disk. Copy it to a writable folder and try again.");
}

QString WriteRefusalWords(const Error& error) {
    if (error.number == kErrDiskFull) return DiskFullWords();
    // The disk's cause first: making the file writable cannot help there.
    if (IsOnReadOnlyDisk(error)) return ReadOnlyDiskWords();
    if (IsReadOnlyFile(error)) return ReadOnlyWords();
    if (IsInUse(error)) return InUseWords();
    return error.description;
}

Error SqliteError(sqlite3* db, int rc) {
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    const int ext = db ? sqlite3_extended_errcode(db) : rc;
    switch (rc & 0xff) {
    case SQLITE_CONSTRAINT:
        if ((ext == SQLITE_CONSTRAINT_CHECK || ext == SQLITE_CONSTRAINT_TRIGGER) &&
            msg.contains(detail::kIdRangeCheck + ':'))
            return {kErrDataOverflow,
                    "The value of field '" + msg.section(detail::kIdRangeCheck + ':', 1) +
                        QString("' would pass %1, the largest number the field can hold.").arg(kMaxId)};
        if (ext == SQLITE_CONSTRAINT_NOTNULL)
            return {kErrUnspecified, "The field cannot contain a Null value (" + msg + ")."};
        // A rule of the file's own (a trigger's or a CHECK's) is not a duplicate key: say which it is.
        if (ext == SQLITE_CONSTRAINT_TRIGGER)
            return {kErrUnspecified, "The change was refused by a rule of the file (" + msg + ")."};
        if (ext == SQLITE_CONSTRAINT_CHECK)
            return {kErrUnspecified,
                    "One or more values are prohibited by a validation rule of the table (" + msg + ")."};
        return {kErrUnspecified,
                "The changes you requested to the table were not successful because they would "
                "create duplicate values in the index, primary key, or relationship (" +
                    msg + ")."};
    case SQLITE_ERROR:
        if (msg.startsWith("no such table:"))
            return {kErrNoTable, "The database engine cannot find the input table or query '" +
                                     After(msg, "no such table:") + "'."};
        if (msg.startsWith("no such column:"))
            return {kErrStatement, "No value given for one or more required parameters: unknown field '" +
                                       After(msg, "no such column:") + "'."};
        return {kErrStatement, msg};
    case SQLITE_MISMATCH:
        return {kErrStatement, "Data type mismatch (" + msg + ")."};
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {kErrUnspecified, kLockedStart + msg + ")."};
    case SQLITE_READONLY:
        return {kErrUnspecified,
                (ReadOnlyFilesOnReadOnlyDisk(db) ? kReadOnlyDiskStart : kReadOnlyStart) + msg + ")."};
    case SQLITE_FULL:
        return {kErrDiskFull, "There is not enough space on the disk (" + msg + ")."};
    case SQLITE_NOMEM:
        return {kErrOutOfMemory, "Out of memory (" + msg + ")."};
    case SQLITE_NOTADB:
        return {kErrUnspecified, kNotDatabaseStart + "(" + msg + ")."};
    case SQLITE_CORRUPT:
        return {kErrUnspecified, kDamagedStart + msg + ")."};
    default:
        return {kErrUnspecified, msg};
    }
}

} // namespace jet

namespace jet::detail {

namespace {

// Never destroyed: connections held in program-wide globals are released after static destructors have run.
// A standard table: this Qt's hash ends the program when it cannot grow, a standard one throws the shortage
// for the command to say.
std::unordered_map<QString, std::weak_ptr<SharedDb>>& Registry() {
    static auto* r = new std::unordered_map<QString, std::weak_ptr<SharedDb>>;
    return *r;
}

// The file's shared handle where one is open here.
SharedDbPtr Registered(const QString& canonical) {
    const auto it = Registry().find(canonical);
    return it == Registry().end() ? nullptr : it->second.lock();
}

QString Canonical(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

// Changing a shared flock into an exclusive one is not one step: a change that is refused has dropped the
// shared lock already, and another instance could take the file before it is back. So each change is made
// holding the file's gate, a lock of one byte that the engine never locks (its own locks lie from 1 GiB on),
// held by the open file description apart from the flocks: the change holds it alone, and every exclusive
// flock is taken while sharing it, so none is granted in between (kGateByte).
// A gate is held only for a few system calls: waiting this long for it means it is stuck.
constexpr int kGateWaitMs = 500;

bool SetGate(int fd, short type) {
    struct flock gate {};
    gate.l_type = type;
    gate.l_whence = SEEK_SET;
    gate.l_start = kGateByte;
    gate.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &gate) == 0;
}

// Holds the gate of the file open at `fd` while it lives: shared (F_RDLCK) or alone (F_WRLCK, which needs
// `fd` open for writing). Held() false when it could not be had; `error` then says why (EAGAIN: held
// elsewhere for longer than a gate is ever held).
class Gate {
public:
    Gate(int fd, short type) : fd_(fd) {
        for (int waited = 0;; ++waited) {
            if ((held_ = SetGate(fd_, type))) return;
            error_ = errno == EACCES ? EAGAIN : errno;
            if (error_ != EAGAIN || waited >= kGateWaitMs) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~Gate() {
        if (held_) SetGate(fd_, F_UNLCK);
    }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    bool Held() const { return held_; }
    int Error() const { return error_; }

private:
    int fd_;
    bool held_ = false;
    int error_ = 0;
};

// Changes this program's shared lock of the file into the exclusive one; false when another instance reads
// it too, in which case the shared lock is kept. A file this program cannot write has no gate of its own
// (its lock is changed without it); should its shared lock then not come back, `lost` says so.
bool UpgradeLock(int fd, bool* lost) {
    *lost = false;
    const Gate gate(fd, F_WRLCK);
    if (!gate.Held() && gate.Error() != EBADF) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    *lost = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    return false;
}

// The file opened to be locked: for writing where it can be, so that its lock can be changed under the gate.
int OpenToLock(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    return fd >= 0 ? fd : ::open(name.constData(), O_RDONLY | O_CLOEXEC);
}

// An exclusive lock on the file (`shared`: a lock that other readers share), or -1 when another program
// instance holds one that it conflicts with (or the file cannot be read).
int LockFile(const QString& canonicalPath, bool* busy, bool shared = false) {
    *busy = false;
    const int fd = OpenToLock(canonicalPath);
    if (fd < 0) return -1;
    if ((shared ? ::flock(fd, LOCK_SH | LOCK_NB) : LockExclusive(fd)) != 0) {
        *busy = (errno == EWOULDBLOCK);
        ::close(fd);
        return -1;
    }
    return fd;
}

// The numbered key column of a table, or an empty text.
QString KeyColumn(sqlite3* db, const QString& table) {
    Stmt st;
    if (!PrepareLookup(st, db, "SELECT name FROM pragma_table_info(?) WHERE pk = 1")) return {};
    BindKey(st.get(), 1, table);
    return LookupRow(st.get()) ? ColumnValue(st.get(), 0, ValueKind::Plain).toString() : QString();
}

// Counters of files made before they carried the 32-bit check get the same limit from triggers that live as
// long as the connection (the file itself is not changed).
void GuardOlderCounters(sqlite3* db) {
    QStringList tables;
    {
        Stmt st;
        if (!PrepareLookup(
                st, db,
                "SELECT name FROM sqlite_master WHERE type = 'table' AND sql LIKE '%AUTOINCREMENT%' AND "
                "sql NOT LIKE ? ESCAPE '!'"))
            return;
        // The check's name anywhere in the table's text, in any case (the engine's LIKE, not the file
        // functions' InStr, which reads the whole text into a string of its own).
        QString check = kIdRangeCheck + ':';
        check.replace('!', QLatin1String("!!"))
            .replace('%', QLatin1String("!%"))
            .replace('_', QLatin1String("!_"));
        BindKey(st.get(), 1, QString('%' + check + '%'));
        while (LookupRow(st.get()))
            tables << ColumnValue(st.get(), 0, ValueKind::Plain).toString();
    }
    for (const QString& table : tables) {
        const QString key = KeyColumn(db, table);
        if (key.isEmpty()) continue;
        const QString raise = QString("SELECT RAISE(ABORT, '%1:%2'); END")
                                  .arg(kIdRangeCheck, QString(key).replace('\'', QLatin1String("''")));
        const QString when = QString(" WHEN NEW.%1 NOT BETWEEN %2 AND %3 BEGIN ")
                                 .arg(QuoteName(key))
                                 .arg(-kMaxId - 1)
                                 .arg(kMaxId);
        const QString on = " ON main." + QuoteName(table);
        Error ignore;
        Exec(db,
             "CREATE TEMP TRIGGER " + QuoteName(kIdRangeCheck + ":insert:" + table) + " AFTER INSERT" + on +
                 when + raise,
             &ignore);
        Exec(db,
             "CREATE TEMP TRIGGER " + QuoteName(kIdRangeCheck + ":update:" + table) + " AFTER UPDATE OF " +
                 QuoteName(key) + on + when + raise,
             &ignore);
    }
}

} // namespace

Error InUse(const QString& path) {
    return {kErrUnspecified, kInUseStart + path + kInUseEnd};
}

SharedDb::~SharedDb() {
    cache.reset(); // its statements are finalized before the handle closes
    if (db) sqlite3_close_v2(db);
    if (lockFd >= 0) ::close(lockFd);
    auto& reg = Registry();
    auto it = reg.find(path);
    if (it != reg.end() && it->second.expired()) reg.erase(it);
}

SharedDbPtr AcquireDb(const QString& path, Error* err, bool readOnly) {
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists() || !fi.isFile()) {
        *err = {kErrUnspecified, "Could not find file '" + path + "'."};
        return nullptr;
    }
    const QString canonical = fi.canonicalFilePath();
    if (auto open = Registered(canonical)) {
        if (readOnly || !open->readOnly) return open;
        // Opened to read so far: writing needs the whole lock, which another instance that reads it refuses.
        bool lost = false;
        if (!UpgradeLock(open->lockFd, &lost)) {
            if (lost) {
                // Not this program's to read any longer: its connections count as closed, and a later open
                // starts afresh.
                ::close(open->lockFd);
                open->lockFd = -1;
                Registry().erase(canonical);
            }
            *err = InUse(path);
            return nullptr;
        }
        Error ignore;
        Exec(open->db, "PRAGMA query_only = 0", &ignore);
        open->readOnly = false;
        return open;
    }

    auto s = std::make_shared<SharedDb>();
    s->path = canonical;
    s->readOnly = readOnly;
    bool busy = false;
    s->lockFd = LockFile(canonical, &busy, readOnly);
    if (s->lockFd < 0) {
        *err = busy ? InUse(path) : Error{kErrUnspecified, "Could not open file '" + path + "'."};
        return nullptr;
    }
    // Never SQLITE_OPEN_CREATE: a missing file is an error, not a new database. The program uses its
    // connections from one thread only, so SQLite need not lock each call on the handle.
    int rc = sqlite3_open_v2(canonical.toUtf8().constData(), &s->db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        // Another program committing just now is waited for as any later statement waits for it.
        sqlite3_busy_timeout(s->db, 1000);
        // Statement journals, sorts and TEMP objects are kept in memory: they die with the connection (or a
        // crash) wherever they are, so a file of their own would only cost its writes. Set first: it cannot
        // change inside a transaction, and a change would drop the TEMP triggers made below.
        sqlite3_exec(s->db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
        // The open's reads (this one, the counters to guard) share one read transaction: each would
        // otherwise take and drop the file's lock on its own. Closing the handle on a failure ends it.
        rc = sqlite3_exec(s->db, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        const bool locked = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
        // Short of memory, the file was not read: nothing is said of it.
        *err = locked                        ? InUse(path)
               : (rc & 0xff) == SQLITE_NOMEM ? Error{kErrOutOfMemory, "Out of memory opening '" + path + "'."}
                                             : Error{kErrUnspecified, kNotDatabaseStart + "'" + path + "'."};
        return nullptr;
    }
    if (readOnly) sqlite3_exec(s->db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
    RegisterJetFunctions(s->db);
    GuardOlderCounters(s->db);
    if (sqlite3_exec(s->db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(s->db, "ROLLBACK", nullptr, nullptr, nullptr);
    s->cache = std::make_unique<StatementCache>(s->db);
    Registry().insert_or_assign(canonical, s);
    return s;
}

int LockExclusive(int fd) {
    const Gate gate(fd, F_RDLCK);
    if (!gate.Held()) {
        errno = EWOULDBLOCK;
        return -1;
    }
    return ::flock(fd, LOCK_EX | LOCK_NB);
}

bool IsOpenHere(const QString& path) {
    const QString c = Canonical(path);
    return !c.isEmpty() && Registered(c) != nullptr;
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool FileLock::Lock(const QString& path) {
    if (IsOpenHere(path)) return true; // ours already
    bool busy = false;
    fd_ = LockFile(Canonical(path), &busy);
    return !busy;
}

Stmt::~Stmt() {
    if (s_) sqlite3_finalize(s_);
}

void Stmt::Reset() {
    if (s_) sqlite3_finalize(s_);
    s_ = nullptr;
}

int PrepareOne(sqlite3* db, const QString& sql, unsigned flags, sqlite3_stmt** out, Error* err) {
    *out = nullptr;
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    sqlite3_stmt* s = nullptr;
    const int rc = sqlite3_prepare_v3(db, text.constData(), int(text.size()), flags, &s, &tail);
    if (rc != SQLITE_OK) {
        *err = SqliteError(db, rc);
        sqlite3_finalize(s);
        return err->number;
    }
    if (!s) {
        *err = {kErrStatement,
                "Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or "
                "'UPDATE'."};
        return err->number;
    }
    for (const char* p = tail; p && *p; ++p) {
        if (*p != ';' && !QChar::isSpace(uchar(*p))) {
            *err = {kErrStatement, "Characters found after end of SQL statement."};
            sqlite3_finalize(s);
            return err->number;
        }
    }
    *out = s;
    return 0;
}

int Stmt::Prepare(sqlite3* db, const QString& sql, Error* err) {
    Reset();
    return PrepareOne(db, sql, 0, &s_, err);
}

int BindValue(sqlite3_stmt* s, int index, const QVariant& v) {
    if (!v.isValid() || v.isNull()) return sqlite3_bind_null(s, index);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return sqlite3_bind_int(s, index, v.toBool() ? -1 : 0); // True is -1 in these files
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return sqlite3_bind_int64(s, index, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(s, index, v.toDouble());
    case QMetaType::QDateTime:
        return BindValue(s, index, DateText(v.toDateTime()));
    case QMetaType::QDate:
        return BindValue(s, index, DateText(v.toDate().startOfDay()));
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob(s, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        return sqlite3_bind_text(s, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    }
}

int BindAll(sqlite3_stmt* s, const QVariantList& params, int first, Error* err) {
    const int wanted = sqlite3_bind_parameter_count(s);
    if (first + params.size() > wanted + 1 || (first == 1 && params.size() != wanted)) {
        *err = {kErrStatement, QString("The statement has %1 parameter(s); %2 value(s) were given.")
                                   .arg(wanted)
                                   .arg(params.size())};
        return err->number;
    }
    for (int i = 0; i < params.size(); ++i)
        if (const int rc = BindValue(s, first + i, params[i]); rc != SQLITE_OK) {
            *err = SqliteError(sqlite3_db_handle(s), rc);
            return err->number;
        }
    return 0;
}

void BindKey(sqlite3_stmt* s, int index, const QVariant& v) {
    if (BindValue(s, index, v) != SQLITE_OK) throw std::bad_alloc();
}

void ThrowIfShort(const Error& e) {
    if (e.number == kErrOutOfMemory) throw std::bad_alloc();
}

bool PrepareLookup(Stmt& st, sqlite3* db, const QString& sql) {
    Error e;
    if (st.Prepare(db, sql, &e) == 0) return true;
    ThrowIfShort(e);
    return false;
}

void ThrowIfShort(int rc) {
    if ((rc & 0xff) == SQLITE_NOMEM) throw std::bad_alloc();
}

bool LookupRow(sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    if ((rc & 0xff) == SQLITE_NOMEM) throw std::bad_alloc();
    return rc == SQLITE_ROW;
}

int Exec(sqlite3* db, const QString& sql, Error* err, const QVariantList& params) {
    Stmt st;
    if (st.Prepare(db, sql, err)) return err->number;
    if (BindAll(st.get(), params, 1, err)) return err->number;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        *err = SqliteError(db, rc);
        return err->number;
    }
    return 0;
}

ValueKind KindOfDecl(const char* decl) {
    if (!decl) return ValueKind::Plain;
    // The type's first word (up to a blank, the declaration's outer white space left out), read in place:
    // every field of every recordset and reader is asked for.
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const char* from = decl;
    while (space(*from))
        ++from;
    const char* end = from + std::strlen(from);
    while (end > from && space(end[-1]))
        --end;
    const char* blank = std::find(from, end, ' ');
    const QByteArrayView word(from, blank - from);
    const auto is = [&word](const char* name) { return word.compare(name, Qt::CaseInsensitive) == 0; };
    if (is("BIT") || is("YESNO") || is("LOGICAL") || is("BOOLEAN")) return ValueKind::Bit;
    if (is("DATETIME") || is("DATE") || is("TIMESTAMP")) return ValueKind::Date;
    return ValueKind::Plain;
}

// A date without a time is written as the date alone, as the statements' date literals are.
QString DateText(const QDateTime& dt) {
    if (dt.time() == QTime(0, 0)) return dt.toString(QStringLiteral("yyyy-MM-dd"));
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace {

QVariant ParseStoredDate(const QString& t) {
    static const QString formats[] = {QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                                      QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
                                      QStringLiteral("yyyy-MM-dd HH:mm"), QStringLiteral("yyyy-MM-dd")};
    for (const QString& f : formats) {
        const QDateTime dt = QDateTime::fromString(t, f);
        if (dt.isValid()) return dt;
    }
    return t; // not a date this layer wrote: handed back as stored
}

} // namespace

QVariant ColumnValue(sqlite3_stmt* s, int col, ValueKind kind) {
    // The column is found once and read through its value, whose accessors skip the statement's checks and
    // its handle's lock: every read of a fetch goes through here, and the handles serve one thread only.
    return ValueOf(sqlite3_column_value(s, col), kind);
}

QVariant IntegerValue(qint64 v, ValueKind kind) {
    if (kind == ValueKind::Bit) return v != 0 ? -1 : 0;
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) return int(v);
    return v;
}

QVariant RealValue(double v, ValueKind kind) {
    if (kind == ValueKind::Bit) return v != 0 ? -1 : 0;
    return v;
}

QVariant TextValue(const char* utf8, int size, ValueKind kind) {
    const QString t = QString::fromUtf8(utf8, size);
    if (kind == ValueKind::Date) return ParseStoredDate(t);
    return t;
}

QVariant BlobValue(const void* bytes, int size) {
    return QByteArray(static_cast<const char*>(bytes), size);
}

QVariant NullValue(ValueKind kind) {
    if (kind == ValueKind::Bit) return 0; // a yes/no column is never Null
    return {};
}

QVariant ValueOf(sqlite3_value* value, ValueKind kind) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return IntegerValue(sqlite3_value_int64(value), kind);
    case SQLITE_FLOAT:
        return RealValue(sqlite3_value_double(value), kind);
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return TextValue(p, sqlite3_value_bytes(value), kind);
    }
    case SQLITE_BLOB: {
        const void* p = sqlite3_value_blob(value);
        return BlobValue(p, sqlite3_value_bytes(value));
    }
    default:
        return NullValue(kind);
    }
}

bool Token::is(const char* word) const {
    return kind == Word && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

std::vector<Token> Tokenize(const QString& sql, Error* err) {
    std::vector<Token> out;
    const int n = int(sql.size());
    int depth = 0;
    int i = 0;
    auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$'; };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t{Token::Symbol, {}, i, i, depth};
        if (c == '\'') {
            QString v;
            int j = i + 1;
            for (;; ++j) {
                if (j >= n) {
                    *err = {kErrStatement, "Syntax error in string in query expression."};
                    return {};
                }
                if (sql[j] == '\'') {
                    if (j + 1 < n && sql[j + 1] == '\'') {
                        v += '\'';
                        ++j;
                        continue;
                    }
                    break;
                }
                v += sql[j];
            }
            t.kind = Token::String;
            t.text = v;
            i = j + 1;
        } else if (c == '[' || c == '"' || c == '`') {
            const QChar close = c == '[' ? QChar(']') : c;
            int j = i + 1;
            QString v;
            for (;; ++j) {
                if (j >= n) {
                    *err = {kErrStatement, "Syntax error: a name in brackets or quotes is not closed."};
                    return {};
                }
                if (sql[j] == close) {
                    if (close != ']' && j + 1 < n && sql[j + 1] == close) {
                        v += close;
                        ++j;
                        continue;
                    }
                    break;
                }
                v += sql[j];
            }
            t.kind = Token::Quoted;
            t.text = v;
            i = j + 1;
        } else if (c.isDigit() || (c == '.' && i + 1 < n && sql[i + 1].isDigit())) {
            int j = i;
            while (j < n && (sql[j].isDigit() || sql[j] == '.'))
                ++j;
            if (j < n && (sql[j] == 'e' || sql[j] == 'E')) {
                int k = j + 1;
                if (k < n && (sql[k] == '+' || sql[k] == '-')) ++k;
                if (k < n && sql[k].isDigit()) {
                    j = k;
                    while (j < n && sql[j].isDigit())
                        ++j;
                }
            }
            t.kind = Token::Number;
            t.text = sql.mid(i, j - i);
            i = j;
        } else if (isWordChar(c)) {
            int j = i;
            while (j < n && isWordChar(sql[j]))
                ++j;
            t.kind = Token::Word;
            t.text = sql.mid(i, j - i);
            i = j;
        } else if (c == '?' || ((c == ':' || c == '@') && i + 1 < n && isWordChar(sql[i + 1]))) {
            int j = i + 1;
            while (j < n && isWordChar(sql[j]))
                ++j;
            t.kind = Token::Param;
            t.text = sql.mid(i, j - i);
            i = j;
        } else {
            static const char* pairs[] = {"<>", "<=", ">=", "!=", "==", "||"};
            int len = 1;
            for (const char* p : pairs)
                if (i + 1 < n && sql[i] == QLatin1Char(p[0]) && sql[i + 1] == QLatin1Char(p[1])) len = 2;
            t.text = sql.mid(i, len);
            if (c == '(') ++depth;
            if (c == ')') {
                --depth;
                t.depth = depth;
            }
            i += len;
        }
        t.end = i;
        out.push_back(t);
    }
    return out;
}

QString QuoteName(const QString& name) {
    QString n = name;
    n.replace('"', QLatin1String("\"\""));
    return '"' + n + '"';
}

QString Unbracket(const QString& name) {
    const QString t = name.trimmed();
    if (t.size() >= 2 && ((t.startsWith('[') && t.endsWith(']')) || (t.startsWith('"') && t.endsWith('"')) ||
                          (t.startsWith('`') && t.endsWith('`'))))
        return t.mid(1, t.size() - 2);
    return t;
}

} // namespace jet::detail
