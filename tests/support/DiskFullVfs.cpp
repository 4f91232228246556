/*
 * Puts a shim in front of SQLite's default file system that answers writes past a byte limit with
 * SQLITE_FULL. The constructor registers it as the default, so later opens reach Open, which marks
 * the files the limit applies to; Write checks that mark, and the other file methods hand the call
 * to the real file. Marker, limit and refusal count are globals, so two DiskFull objects must not
 * live at once.
 */
#include "DiskFullVfs.h"

#include <cstring>
#include <sqlite3.h>

namespace testsupport {
namespace {

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;
QByteArray g_marker;
long long g_limit = 0;
int g_refused = 0;

// The shim's file: its own header, the real file right behind it.
struct File {
    // Has to stay first: SQLite hands back a sqlite3_file pointer, which Of casts to File.
    sqlite3_file base;
    bool limited;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* Of(sqlite3_file* f) {
    return reinterpret_cast<File*>(f);
}

int Close(sqlite3_file* f) {
    return Of(f)->real()->pMethods->xClose(Of(f)->real());
}
int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
    return Of(f)->real()->pMethods->xRead(Of(f)->real(), b, n, o);
}
int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    // Judged by where the write ends, so rewriting earlier bytes still works. With a limit of
    // 8192, 4096 bytes at offset 4096 pass; at offset 8192 they are refused.
    if (Of(f)->limited && o + n > g_limit) {
        ++g_refused;
        return SQLITE_FULL;
    }
    return Of(f)->real()->pMethods->xWrite(Of(f)->real(), b, n, o);
}
int Truncate(sqlite3_file* f, sqlite3_int64 s) {
    return Of(f)->real()->pMethods->xTruncate(Of(f)->real(), s);
}
int Sync(sqlite3_file* f, int flags) {
    return Of(f)->real()->pMethods->xSync(Of(f)->real(), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* s) {
    return Of(f)->real()->pMethods->xFileSize(Of(f)->real(), s);
}
int Lock(sqlite3_file* f, int l) {
    return Of(f)->real()->pMethods->xLock(Of(f)->real(), l);
}
int Unlock(sqlite3_file* f, int l) {
    return Of(f)->real()->pMethods->xUnlock(Of(f)->real(), l);
}
int CheckReservedLock(sqlite3_file* f, int* r) {
    return Of(f)->real()->pMethods->xCheckReservedLock(Of(f)->real(), r);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return Of(f)->real()->pMethods->xFileControl(Of(f)->real(), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return Of(f)->real()->pMethods->xSectorSize(Of(f)->real());
}
int DeviceCharacteristics(sqlite3_file* f) {
    return Of(f)->real()->pMethods->xDeviceCharacteristics(Of(f)->real());
}

// Version 1 methods: no shared memory or memory mapping, which the files under test do not need.
sqlite3_io_methods Methods() {
    sqlite3_io_methods m{};
    m.iVersion = 1;
    m.xClose = Close;
    m.xRead = Read;
    m.xWrite = Write;
    m.xTruncate = Truncate;
    m.xSync = Sync;
    m.xFileSize = FileSize;
    m.xLock = Lock;
    m.xUnlock = Unlock;
    m.xCheckReservedLock = CheckReservedLock;
    m.xFileControl = FileControl;
    m.xSectorSize = SectorSize;
    m.xDeviceCharacteristics = DeviceCharacteristics;
    return m;
}
const sqlite3_io_methods kMethods = Methods();

int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = Of(f);
    // A null name, as SQLite gives for a temporary file, is not limited. The whole path is
    // searched, so a marker in a folder name counts too.
    file->limited = name && std::strstr(name, g_marker.constData()) != nullptr;
    const int rc = g_real->xOpen(g_real, name, file->real(), flags, outFlags);
    file->base.pMethods = rc == SQLITE_OK && file->real()->pMethods ? &kMethods : nullptr;
    return rc;
}

} // namespace

DiskFull::DiskFull(const QByteArray& marker, long long limit) {
    g_real = sqlite3_vfs_find(nullptr);
    g_marker = marker;
    g_limit = limit;
    g_refused = 0;
    // The copy keeps the real entries for deleting, access checks and the rest; only opening is
    // replaced.
    g_vfs = *g_real;
    g_vfs.zName = "dv_diskfull";
    // SQLite allocates this many bytes per open file, so it must cover the header and the real
    // file that real() finds behind it.
    g_vfs.szOsFile = int(sizeof(File)) + g_real->szOsFile;
    g_vfs.xOpen = Open;
    sqlite3_vfs_register(&g_vfs, 1);
}

DiskFull::~DiskFull() {
    sqlite3_vfs_unregister(&g_vfs);
    sqlite3_vfs_register(g_real, 1);
}

int DiskFull::refusedWrites() const {
    return g_refused;
}

} // namespace testsupport
