#include "platform/os/WriteTarget.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

bool IsWritableTarget(const QString& path, QString* why) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 && errno == ENOENT) return true;
    if (::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode)) return true;
    if (why) *why = QStringLiteral("it is not a regular file");
    return false;
}

bool CommitWhole(QSaveFile& file) {
    return file.flush() && file.commit();
}

bool SyncToDisk(QSaveFile& file) {
    const int fd = file.handle();
    return file.flush() && fd >= 0 && ::fdatasync(fd) == 0;
}

bool SyncFolderOf(const QString& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

namespace {

const QString kSaveWorkEnding = QStringLiteral(".dvsave~");

// The file a save replaces: the one a link points at, so that the link stays a link.
QString SaveTarget(const QString& path) {
    const QFileInfo info(path);
    const QString resolved = info.isSymLink() ? info.canonicalFilePath() : QString();
    return resolved.isEmpty() ? info.absoluteFilePath() : resolved;
}

// ".NAME." + six random letters and digits + the ending, beside the target.
QString SaveWorkName(const QString& target) {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString random;
    for (int i = 0; i < 6; ++i)
        random += QLatin1Char(kChars[QRandomGenerator::global()->bounded(62)]);
    const QFileInfo info(target);
    return info.dir().filePath('.' + info.fileName() + '.' + random + kSaveWorkEnding);
}

// Removes `file` when it begins with `head`, or is empty (a run stopped before its first write), and no
// process holds a lock on it; the lock taken here is held until the name is gone, so that no writer can take
// the file up in between.
void RemoveWhenUnheldWithHead(const QString& file, const QByteArray& head) {
    const QByteArray name = QFile::encodeName(file);
    // Never waits: a pipe of that name is opened without waiting for a writer, and then passed over.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    QByteArray start(head.size(), '\0');
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const bool ours =
        regular && (st.st_size == 0 ||
                    (::read(fd, start.data(), size_t(start.size())) == start.size() && start == head));
    if (ours && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(name.constData());
    ::close(fd);
}

// Whether the name `path` still names the file open at `fd`: a sweep of another run may have taken it for a
// leftover between its making and its lock.
bool StillNamed(int fd, const QByteArray& path) {
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::stat(path.constData(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// Whether `name` is exactly one of SaveWorkName's names for a target named `target`.
bool IsSaveWorkName(QStringView name, QStringView target) {
    const qsizetype random = 2 + target.size(); // after ".NAME."
    if (name.size() != random + 6 + kSaveWorkEnding.size() || !name.startsWith(u'.') ||
        !name.sliced(1).startsWith(target) || name[random - 1] != u'.' || !name.endsWith(kSaveWorkEnding))
        return false;
    return std::all_of(name.begin() + random, name.begin() + random + 6, [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    });
}

} // namespace

void RemoveSaveLeftovers(const QString& path, const QByteArray& head) {
    const QFileInfo target(SaveTarget(path));
    const QString targetName = target.fileName();
    QDirIterator it(target.absolutePath(), QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        const QFileInfo found = it.nextFileInfo();
        if (IsSaveWorkName(found.fileName(), targetName) && !found.isSymLink())
            RemoveWhenUnheldWithHead(found.absoluteFilePath(), head);
    }
}

SaveWork::SaveWork(const QString& path) : target_(SaveTarget(path)) {}

SaveWork::~SaveWork() {
    const bool remove = isOpen() && !placed_;
    close();
    if (remove) ::unlink(workName_.constData());
}

bool SaveWork::OpenWork(const QByteArray& head) {
    RemoveSaveLeftovers(target_, head);
    struct stat st {};
    const bool replacing = ::stat(QFile::encodeName(target_).constData(), &st) == 0;
    const mode_t mode = replacing ? (st.st_mode & 07777) : 0666;
    int fd = -1;
    QByteArray name;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        work_ = SaveWorkName(target_);
        name = QFile::encodeName(work_);
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) break;
        if (fd < 0) continue;
        // Held from the start, so that the file is never taken for a stopped run's leftover; made empty, it
        // looks like one until then: a sweep that took it first has it, and another name is tried.
        const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (taken || !StillNamed(fd, name)) {
            ::close(fd);
            fd = -1;
            errno = EEXIST;
        }
    }
    if (fd < 0) {
        setErrorString(qt_error_string(errno));
        work_.clear();
        return false;
    }
    if (replacing) ::fchmod(fd, mode);
    workName_ = name;
    if (!open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlink(workName_.constData());
        work_.clear();
        workName_.clear();
        return false;
    }
    return true;
}

bool SaveWork::Sync() {
    return isOpen() && flush() && ::fdatasync(handle()) == 0;
}

bool SaveWork::Commit() {
    if (placed_ || !Sync()) return false;
    if (::rename(workName_.constData(), QFile::encodeName(target_).constData()) != 0) return false;
    placed_ = true;
    close(); // the lock ends with the file
    return true;
}

bool WriteWholeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return CommitWhole(file);
}

} // namespace os
