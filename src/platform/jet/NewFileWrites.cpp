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
    synchronous_ = PragmaValue(db, "PRAGMA synchronous").toInt();
    journalMode_ = PragmaValue(db, "PRAGMA journal_mode");
    if (sqlite3_exec(db, "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY", nullptr, nullptr,
                     nullptr) != SQLITE_OK)
        return;
    path_ = file;
}

NewFileWrites::~NewFileWrites() {
    if (path_.isEmpty()) return;
    if (con_->IsOpen()) {
        sqlite3* db = con_->Handle();
        const QByteArray restore = "PRAGMA synchronous = " + QByteArray::number(synchronous_) +
                                   "; PRAGMA journal_mode = " + journalMode_;
        sqlite3_exec(db, restore.constData(), nullptr, nullptr, nullptr);
    }
    if (flush_ == NewFileFlush::Now) FlushFileAndFolder(path_);
}

} // namespace jet
