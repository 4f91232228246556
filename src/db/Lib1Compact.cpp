#include "db/CompactDocument.h"

#include "core/mdlGlobal.h"
#include "db/FileReplace.h"
#include "db/OpenCheck.h"
#include "platform/jet/FileInUse.h"
#include "platform/jet/Jet.h"
#include "platform/jet/JetFunctions.h"
#include "platform/jet/SoundCheck.h"
#include "platform/os/Os.h"
#include "platform/os/Worker.h"
#include "platform/settings/Settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <functional>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kErrBadCall = 5;                           // a file name without "."
constexpr int kErrTypeMismatch = 13;                     // the setting does not read as a number
const jet::Error kStopped{1, QStringLiteral("stopped")}; // cut short by the test hook

CompactStep g_stop = CompactStep::None;
std::function<void(CompactStep)> g_pause;

// Whether the run stops at `step` (the test hooks).
bool StopsAt(CompactStep step) {
    if (g_pause) g_pause(step);
    return g_stop == step;
}

jet::Error Fail(const QString& path, int number) {
    return {number, "Unable to compact database " + path +
                        " please try running Dunvary as an administrator. Right click the Dunvary icon, "
                        "choose Run as Administrator"};
}

// Running as an administrator would not help with these.
jet::Error FailDiskFull(const QString& path) {
    return {jet::kErrDiskFull, "Unable to compact database " + path + ": " + DiskFullReason()};
}

jet::Error FailInUse(const QString& path) {
    return {jet::kErrUnspecified, "Unable to compact database " + path + ": " + InUseReason()};
}

jet::Error FailReadOnly(const QString& path) {
    return {jet::kErrFileAccess, "Unable to compact database " + path +
                                     ": the file is read-only. Make it writable to open it in Dunvary."};
}

// The copy is written beside the document and renamed over it, which a read-only folder refuses.
jet::Error FailFolderReadOnly(const QString& path) {
    return {jet::kErrFileAccess, "Unable to compact database " + path + ": the folder " +
                                     QFileInfo(path).absolutePath() +
                                     " is read-only. Make it writable to open the file in Dunvary."};
}

// A disk mounted read-only (a CD, a protected stick) cannot be made writable from here.
jet::Error FailReadOnlyDisk(const QString& path) {
    return {jet::kErrFileAccess,
            "Unable to compact database " + path + ": the folder " + QFileInfo(path).absolutePath() +
                " is on a read-only disk. Copy the file to a writable folder to open it in Dunvary."};
}

jet::Error FailErrno(const QString& path, int errnum) {
    return IsDiskFullErrno(errnum) ? FailDiskFull(path) : Fail(path, jet::kErrFileAccess);
}

// A document the check refuses: nothing of it was written.
jet::Error FailDamaged(const QString& path, const QString& fault) {
    return {jet::kErrDamaged, DamagedFileText(path, fault)};
}

// A failure of the engine on the document: said for what it is.
jet::Error FailEngine(const QString& path, const jet::Error& err, int number) {
    if (jet::IsDamaged(err)) return FailDamaged(path, err.description);
    if (err.number == jet::kErrOutOfMemory) return UncheckedFile(path, kShortOfMemory);
    if (jet::IsInUse(err)) return FailInUse(path);
    if (number == jet::kErrDiskFull) return FailDiskFull(path);
    // Only a document in use answers with the general failure (the callers tell the user to close it).
    return Fail(path, number == jet::kErrUnspecified ? jet::kErrFileAccess : number);
}

// Gives the copy the document's permissions and owner; false when the owner cannot be kept.
bool KeepModeAndOwner(const QString& copy, const struct stat& st) {
    const QByteArray name = QFile::encodeName(copy);
    if (::chmod(name.constData(), st.st_mode & 07777) != 0) return false;
    struct stat now {};
    if (::stat(name.constData(), &now) != 0) return false;
    if (now.st_uid == st.st_uid && now.st_gid == st.st_gid) return true;
    return ::chown(name.constData(), st.st_uid, st.st_gid) == 0 &&
           ::chmod(name.constData(), st.st_mode & 07777) == 0; // chown may clear set-id bits
}

// The setting "Defaults"/"autobackup" as a number; false when it does not read as one.
bool AutoBackupSetting(int* value) {
    double d = 0;
    if (!jet::ParseNumber(settings::Read(os::AppTitle(), settings::keys::AutoBackup), &d)) return false;
    *value = d == 1 ? 1 : (d == 0 ? 0 : 2);
    return true;
}

// Writes a backup's part file, flushed, from `source`; 0 or the system's error number (the part then gone).
// Runs on a worker thread: no QFile there, whose first construction on a thread, short of memory, fails
// inside the toolkit instead of throwing.
int WriteBackupPart(const QString& source, const QString& part) {
    const QByteArray name = QFile::encodeName(part);
    ::unlink(name.constData());
    int rc = CopyFileUnsynced(source, part);
    if (!rc) rc = SyncPath(part);
    if (rc) ::unlink(name.constData());
    return rc;
}

// Flushes the compacted copy to the disk and writes the backup's part file from it (when it is named), on
// a thread of its own: both wait on the disk while the check finishes on the caller's. The copy holds the
// bytes the document will hold once it is renamed into place.
class FlushAndBackup {
public:
    FlushAndBackup(QString copy, QString part) : copy_(std::move(copy)), part_(std::move(part)) {
        worker_.HandOver([this] { Run(); });
    }
    FlushAndBackup(const FlushAndBackup&) = delete;
    FlushAndBackup& operator=(const FlushAndBackup&) = delete;

    // Waits for both, throwing what the work threw (a shortage of memory); each then says 0 or the system's
    // error number.
    void Wait() { worker_.Wait(); }
    int Flushed() const { return flushed_; }
    int BackedUp() const { return backedUp_; }

private:
    void Run() {
        flushed_ = SyncPath(copy_);
        if (!flushed_ && !part_.isEmpty()) backedUp_ = WriteBackupPart(copy_, part_);
    }
    const QString copy_, part_;
    int flushed_ = 0, backedUp_ = 0;           // written by the worker, read once it is done
    os::Worker<std::function<void()>> worker_; // last: ended before the rest goes
};

} // namespace

QString BackupFileName(const QString& path, int autobackup, const QDateTime& now) {
    const QString file = path.mid(path.lastIndexOf('/') + 1);
    const int dot = file.lastIndexOf('.');
    if (dot < 0) return {};
    QString name = file.left(dot) + "_backup";
    if (autobackup == 1 && !name.contains("config")) name += "-" + now.toString("yyyyMMddHHmm");
    return name + file.mid(dot);
}

QString CompactWorkFileName(const QString& path) {
    const QFileInfo fi(path);
    return fi.dir().filePath("." + fi.fileName() + ".dvcompact~");
}

void SetCompactStopForTests(CompactStep step) {
    g_stop = step;
}

void SetCompactPauseForTests(std::function<void(CompactStep)> pause) {
    g_pause = std::move(pause);
}

namespace {

jet::Error Compact(const QString& path, FileKind expected, const QString& tempPath) {
    // Names, before any file is touched.
    const QString folder = path.left(path.lastIndexOf('/') + 1);
    const QString file = path.mid(folder.size());
    const int dot = file.lastIndexOf('.');
    if (dot < 0) return Fail(path, kErrBadCall);
    const QString temp = tempPath.isEmpty() ? CompactWorkFileName(path) : tempPath;
    int autobackup = 0;
    if (tempPath.isEmpty() && !AutoBackupSetting(&autobackup)) return Fail(path, kErrTypeMismatch);

    // An older version's compaction cut short after it removed the document left the data only in its copy:
    // put it back. This program never removes the document, so it leaves no such copy.
    const QString olderCopy = folder + file.left(dot) + "_compact" + file.mid(dot);
    if (!QFileInfo::exists(path) && QFileInfo(olderCopy).isFile() && !RenameOver(olderCopy, path))
        return Fail(path, jet::kErrFileAccess);
    struct stat st {};
    if (!QFileInfo(path).isFile() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return Fail(path, jet::kErrFileAccess);
    // What the file is, before anything is written beside it: an empty or cut short file would compact into
    // an empty database, and a file of another kind be given the tables of the kind opened. Asked here once,
    // for the kind below too.
    if (jet::Error head = FileHeadRefusal(path); head.number != 0) return head;
    if (OnReadOnlyDisk(path)) return FailReadOnlyDisk(path);
    if (FileIsReadOnly(path)) return FailReadOnly(path);
    if (!FolderWriteProblem(path).isEmpty()) return FailFolderReadOnly(path);

    // Held against other writers until the compacted copy is in its place: a commit made to the document in
    // between would be lost with it.
    const jet::WriteHold held(path);
    if (held.InUse()) return FailInUse(path);
    // Leftovers of interrupted runs (the document is whole); a copy another run is making now is left to it.
    if (tempPath.isEmpty())
        RemoveLeftoverWork(path);
    else
        RemoveDatabaseFile(temp);
    WorkFile work(temp);
    // The document stays locked against other instances from the copy to the rename, and the result until
    // its backup is made, so that nothing written elsewhere in between is lost.
    auto con = jet::Connection::Create();
    if (const int rc = con->Open(path)) return FailEngine(path, con->LastError(), rc);
    if (jet::Error kind = FileKindRefusal(con, path, expected); kind.number != 0) return kind;
    // The file as it is, before anything is made of it: a compaction copies a table that lost its rows as
    // empty, its indexes emptied with it, and a copy would show no fault of it. A large file's check reads
    // it on connections of its own while the copy is made; the copy is kept only once the file is sound.
    jet::SoundnessCheck check(con);
    jet::Error err;
    // Flushed once, by the worker below, before it is renamed into place.
    const int copied = jet::CompactInto(con, temp, &err, jet::NewFileFlush::Later);
    const bool kept = !copied && KeepModeAndOwner(temp, st);
    // A backup folder already there takes the backup's part as the copy is flushed.
    const QString backups = DataFolder + "Backups/";
    const QString backup = tempPath.isEmpty()
                               ? backups + BackupFileName(path, autobackup, QDateTime::currentDateTime())
                               : QString();
    QString part = tempPath.isEmpty() && QFileInfo(backups).isDir() ? backup + ".part" : QString();
    std::optional<FlushAndBackup> flushing;
    if (kept) flushing.emplace(temp, part);
    const jet::Error refusal = SoundnessRefusal(path, check.Result());
    if (flushing) flushing->Wait();
    // The part of a backup of a copy not put in place is not left to be taken for a backup.
    const auto dropPart = [&part] {
        if (!part.isEmpty()) QFile::remove(part);
    };
    if (refusal.number != 0) {
        dropPart();
        return refusal;
    }
    if (copied) return FailEngine(path, err, copied);
    if (!kept) return Fail(path, jet::kErrFileAccess);
    if (const int rc = flushing->Flushed()) {
        dropPart();
        return FailErrno(path, rc);
    }
    if (StopsAt(CompactStep::CopyWritten)) {
        work.Keep(); // the copy stays, as a kill would leave it
        return kStopped;
    }
    if (StopsAt(CompactStep::CopyChecked)) {
        work.Keep();
        return kStopped;
    }
    const jet::FileHold result(temp);
    int errnum = 0;
    if (!result.Held() || !RenameFlushedOver(temp, path, &errnum)) {
        dropPart();
        return result.Held() ? FailErrno(path, errnum) : Fail(path, jet::kErrFileAccess);
    }
    work.Keep();
    con->Close();
    if (StopsAt(CompactStep::Replaced)) return kStopped;
    if (!tempPath.isEmpty()) return {};

    // The backup holds the document's bytes; an earlier backup of the same name is replaced only by a whole
    // copy.
    int rc = flushing->BackedUp();
    if (part.isEmpty()) {
        if (!QFileInfo(backups).isDir() && !QDir().mkdir(backups)) return Fail(path, jet::kErrFileAccess);
        part = backup + ".part";
        rc = WriteBackupPart(path, part);
    }
    if (rc) return FailErrno(path, rc);
    if (StopsAt(CompactStep::BackupWritten)) return kStopped;
    if (!RenameFlushedOver(part, backup, &errnum)) {
        dropPart();
        return FailErrno(path, errnum);
    }
    return {};
}

} // namespace

jet::Error CompactDocument(const QString& path, FileKind expected, const QString& tempPath) {
    // A shortage anywhere in the run (a lookup of the schema throws it) is a check that could not finish: the
    // guards have put everything back.
    try {
        return Compact(path, expected, tempPath);
    } catch (const std::bad_alloc&) {
        return UncheckedFile(path, kShortOfMemory);
    }
}
