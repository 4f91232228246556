#include "platform/os/WriteTarget.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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

void HoldSaveWork(QSaveFile& file) {
    // A lock on the open file (named or not yet) goes with it when it is renamed and ends when it closes.
    if (const int fd = file.handle(); fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
}

namespace {

// Whether the six characters after the name mix kinds, as the random ones of a work file nearly always do.
bool MixedKinds(QStringView tail) {
    const auto all = [tail](auto kind) { return std::all_of(tail.begin(), tail.end(), kind); };
    return !all([](QChar c) { return c.isLower(); }) && !all([](QChar c) { return c.isUpper(); }) &&
           !all([](QChar c) { return c.isDigit(); });
}

// Whether the file begins with `head` and no process holds a lock on it; false when it cannot be opened.
bool UnheldWithHead(const QString& file, const QByteArray& head) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    QByteArray start(head.size(), '\0');
    const bool headed = ::read(fd, start.data(), size_t(start.size())) == start.size() && start == head;
    const bool unheld = headed && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return unheld;
}

} // namespace

void RemoveSaveLeftovers(const QString& path, const QByteArray& head) {
    const QFileInfo target(path);
    const QRegularExpression work('^' + QRegularExpression::escape(target.fileName()) +
                                  QStringLiteral("\\.([A-Za-z0-9]{6})$"));
    QDirIterator it(target.absolutePath(), QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        const QFileInfo found = it.nextFileInfo();
        const QRegularExpressionMatch m = work.match(found.fileName());
        if (!m.hasMatch() || found.isSymLink() || !MixedKinds(m.capturedView(1))) continue;
        if (UnheldWithHead(found.absoluteFilePath(), head)) QFile::remove(found.absoluteFilePath());
    }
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
