#include "platform/jet/NewFileWrites.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace jet {
namespace {

// The first column of the first row of a pragma, as text; empty when it gave none.
QByteArray PragmaValue(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    QByteArray out;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return out;
}

bool Fsync(const char* path, int flags) {
    const int fd = ::open(path, flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool FlushFileAndFolder(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? path.left(slash) : QByteArray(slash == 0 ? "/" : ".");
    const bool file = Fsync(path.constData(), O_RDONLY);
    return Fsync(folder.constData(), O_RDONLY | O_DIRECTORY) && file;
}

NewFileWrites::NewFileWrites(ConnectionPtr con, NewFileFlush flush) : con_(std::move(con)), flush_(flush) {
    sqlite3* db = con_ && con_->IsOpen() ? con_->Handle() : nullptr;
    // Inside a transaction the journal cannot change: the commits then wait as they always do.
    if (!db || !sqlite3_get_autocommit(db)) return;
    const char* file = sqlite3_db_filename(db, "main");
    if (!file || !*file) return;
    // Settings that could not be read (short of memory) could not be put back: the writes then wait as
    // they always do.
    const QByteArray synchronous = PragmaValue(db, "PRAGMA synchronous");
    const QByteArray journalMode = PragmaValue(db, "PRAGMA journal_mode");
    if (synchronous.isEmpty() || journalMode.isEmpty()) return;
    // The statements that put them back are written before either is changed.
    restore_[0] = "PRAGMA synchronous = " + synchronous;
    restore_[1] = "PRAGMA journal_mode = " + journalMode;
    if (sqlite3_exec(db, "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY", nullptr, nullptr,
                     nullptr) != SQLITE_OK) {
        Restore(db); // the first may have been changed
        return;
    }
    path_ = file;
}

NewFileWrites::~NewFileWrites() {
    if (path_.isEmpty()) return;
    if (con_->IsOpen()) Restore(con_->Handle());
    if (flush_ == NewFileFlush::Now) FlushFileAndFolder(path_);
}

void NewFileWrites::Restore(sqlite3* db) const {
    // One at a time, so that one that fails does not keep the other from running, and again when memory ran
    // short for it: left as they are, the connection's later commits would not wait for the disk.
    for (const QByteArray& statement : restore_)
        for (int attempt = 0; attempt < 3; ++attempt)
            if ((sqlite3_exec(db, statement.constData(), nullptr, nullptr, nullptr) & 0xff) != SQLITE_NOMEM)
                break;
}

} // namespace jet
