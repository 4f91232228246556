#include "db/FileReplace.h"

#include "platform/jet/FileInUse.h"
#include "platform/jet/Jet.h"
#include "platform/jet/SoundCheck.h"
#include "platform/prompt/Prompt.h"
#include "platform/text/Pattern.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Closes a descriptor at the end of the scope.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

const char* const kJournalSuffixes[] = {"-journal", "-wal", "-shm"};

// The names of a database file and its journals as the system takes them.
std::vector<QByteArray> DatabaseFileNames(const QString& path) {
    std::vector<QByteArray> names{QFile::encodeName(path)};
    for (const char* suffix : kJournalSuffixes)
        names.push_back(names.front() + suffix);
    return names;
}

// Needs no memory: a clean-up that runs while a shortage is thrown must not need any.
void RemoveFiles(const std::vector<QByteArray>& names) noexcept {
    for (const QByteArray& name : names)
        ::unlink(name.constData());
}

// Whether another process holds a lock on any part of the file (the engine locks a file it is writing).
bool LockedElsewhere(const QString& path) {
    const Fd f{::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)};
    if (f.fd < 0) return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET; // from 0 to the end of any file
    return ::fcntl(f.fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

bool WriteAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// The folder opened and flocked (`op`, with LOCK_NB or not), or -1.
int LockFolder(const QString& folder, int op) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int rc = 0;
    while ((rc = ::flock(fd, op)) != 0 && errno == EINTR) {
    }
    if (rc == 0) return fd;
    ::close(fd);
    return -1;
}

} // namespace

int SyncPath(const QString& path, bool folder) {
    const Fd f{::open(QFile::encodeName(path).constData(),
                      (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC)};
    // A file system that keeps nothing to flush says EINVAL; one that cannot be opened is for the caller's
    // next step to report.
    if (f.fd < 0 || ::fsync(f.fd) == 0 || errno == EINVAL) return 0;
    return errno;
}

bool RenameOver(const QString& fresh, const QString& target, int* errnum) {
    // A copy the disk did not take whole (full, or failing) must not replace the file.
    if (const int failed = SyncPath(fresh)) {
        if (errnum) *errnum = failed;
        return false;
    }
    return RenameFlushedOver(fresh, target, errnum);
}

bool RenameFlushedOver(const QString& fresh, const QString& target, int* errnum) {
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(target).constData()) != 0) {
        if (errnum) *errnum = errno;
        return false;
    }
    SyncPath(QFileInfo(target).absolutePath(), true);
    return true;
}

int CopyFileUnsynced(const QString& source, const QString& target) {
    const Fd in{::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) return errno;
    const Fd out{
        ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    if (out.fd < 0) return errno;
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        if (!WriteAll(out.fd, buf, n)) return errno;
    }
    return 0;
}

bool IsDiskFullErrno(int errnum) {
    return errnum == ENOSPC || errnum == EFBIG || errnum == EDQUOT;
}

QString DiskFullReason() {
    return jet::DiskFullWords();
}

QString InUseReason() {
    return jet::InUseWords();
}

QString FileOpenText(const QString& path) {
    return path + " is open in this program or in another, so nothing was written to it. Close it there and "
                  "try again.";
}

QString ReadOnlyReason() {
    return jet::ReadOnlyWords();
}

QString ReadOnlyDiskReason() {
    return jet::ReadOnlyDiskWords();
}

bool OnReadOnlyDisk(const QString& path) {
    struct statvfs st {};
    return ::statvfs(QFile::encodeName(path).constData(), &st) == 0 && (st.f_flag & ST_RDONLY) != 0;
}

QString ReadOnlyReason(const QString& path) {
    return OnReadOnlyDisk(path) ? ReadOnlyDiskReason() : ReadOnlyReason();
}

QString WriteFailureReason(const jet::Error& error) {
    return jet::WriteRefusalWords(error);
}

QString ChangeNotSavedText(const QString& change, const QString& document, const jet::Error& error,
                           bool kept) {
    QString text =
        change + " was not saved: " + document + " could not be written: " + WriteFailureReason(error);
    text[0] = text[0].toUpper();
    if (kept) text += QStringLiteral("\nMove to another row to write it again, or press Esc to undo it.");
    return text;
}

bool IsRefusedWrite(const jet::Error& error) {
    return error.number == jet::kErrDiskFull || error.number == jet::kErrFileInUse ||
           error.number == jet::kErrFileAccess || jet::IsReadOnlyFile(error) || jet::IsInUse(error);
}

QString FolderWriteProblem(const QString& target) {
    const QString folder = QFileInfo(target).absolutePath();
    if (::access(QFile::encodeName(folder).constData(), W_OK) == 0) return {};
    if (errno == ENOENT || errno == ENOTDIR) return "the folder " + folder + " does not exist.";
    // A disk mounted read-only cannot be made writable from here.
    if (errno == EROFS)
        return "the folder " + folder + " is on a read-only disk. Choose a folder on a writable disk.";
    return "the folder " + folder + " is read-only. Choose another folder, or make this one writable.";
}

bool FileIsReadOnly(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // No one may write it (the administrator could, but the user protected it), or this user may not.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(name.constData(), W_OK) != 0;
}

bool SaidReadOnly(const QString& path) {
    if (!FileIsReadOnly(path)) return false;
    ui::MsgBox("Unable to replace " + path + ": " + ReadOnlyReason(path), ui::vbExclamation + ui::vbOKOnly,
               QStringLiteral("Dunvary"));
    return true;
}

QString ReplaceProblem(const QString& target) {
    if (QString problem = FolderWriteProblem(target); !problem.isEmpty()) return problem;
    return FileIsReadOnly(target) ? ReadOnlyReason(target) : QString();
}

bool IsWritableDocument(const QString& path) {
    const QFileInfo fi(path);
    return ::access(QFile::encodeName(fi.absoluteFilePath()).constData(), W_OK) == 0 &&
           ::access(QFile::encodeName(fi.absolutePath()).constData(), W_OK) == 0;
}

bool IsSoundDatabase(const QString& path, QString* fault) {
    auto con = jet::Connection::Create();
    if (con->Open(path)) {
        if (fault) *fault = con->LastError().description;
        return false;
    }
    const bool ok = jet::IsSound(con, fault);
    con->Close();
    return ok;
}

namespace {

// ".NAME.<32 hex digits>.new": a work copy of NAME.
const text::Pattern& WorkCopyName() {
    static const text::Pattern name(QStringLiteral("^\\.(.+)\\.[0-9a-f]{32}\\.new$"));
    return name;
}

} // namespace

QString WorkPathBeside(const QString& path) {
    const QFileInfo fi(path);
    // A document made by a maker that builds in a work copy of its own (an import makes its empty file so)
    // is built under the name of the document it stands for: the sweep of that document finds it.
    const QRegularExpressionMatch work = WorkCopyName().match(fi.fileName());
    const QString name = work.hasMatch() ? work.captured(1) : fi.fileName();
    return fi.dir().filePath("." + name + "." + QUuid::createUuid().toString(QUuid::Id128) + ".new");
}

void RemoveDatabaseFile(const QString& path) {
    if (!path.isEmpty()) RemoveFiles(DatabaseFileNames(path));
}

void RemoveLeftoverWork(const QString& target) {
    const QFileInfo fi(target);
    const QDir folder = fi.dir();
    // A run that is making a work copy here holds the folder shared; its leftovers wait for a later sweep.
    const Fd sweeping{LockFolder(folder.absolutePath(), LOCK_EX | LOCK_NB)};
    if (sweeping.fd < 0) return;
    // A folder of many documents is read once, unsorted; only names that begin as ours are looked at closely.
    // Earlier runs built an import's empty file in a work copy of the import's work copy
    // ("..NAME.<hex>.new.<hex>.new"): those are the document's leftovers too.
    const QString prefix = '.' + fi.fileName() + '.';
    const QString nestedPrefix = '.' + prefix;
    QSet<QString> copies;
    QRegularExpression ours;
    QDirIterator it(folder.path(), QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString name = it.nextFileInfo().fileName();
        if (!name.startsWith(prefix) && !name.startsWith(nestedPrefix)) continue;
        if (ours.pattern().isEmpty())
            ours.setPattern("^(\\.(?:\\." + QRegularExpression::escape(fi.fileName()) +
                            "\\.[0-9a-f]{32}\\.new\\.[0-9a-f]{32}\\.new|" +
                            QRegularExpression::escape(fi.fileName()) +
                            "\\.(?:[0-9a-f]{32}\\.new|dvcompact~)))(?:-journal|-wal|-shm)?$");
        const QRegularExpressionMatch m = ours.match(name);
        if (m.hasMatch()) copies.insert(folder.filePath(m.captured(1)));
    }
    for (const QString& copy : copies) {
        // A copy that someone holds is being written by a run that is still going.
        if (QFileInfo::exists(copy) && (jet::IsFileInUse(copy) || LockedElsewhere(copy))) continue;
        RemoveDatabaseFile(copy);
    }
}

WorkFile::WorkFile(QString path) : path_(std::move(path)), names_(DatabaseFileNames(path_)) {
    // A sweep holds the folder only while it looks at it and removes leftovers: it is waited for.
    folderFd_ = LockFolder(QFileInfo(path_).absolutePath(), LOCK_SH);
}

WorkFile::~WorkFile() {
    if (!path_.isEmpty()) RemoveFiles(names_);
    if (folderFd_ >= 0) ::close(folderFd_);
}
