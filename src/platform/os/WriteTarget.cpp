#include "platform/os/WriteTarget.h"

#include <QFile>
#include <QSaveFile>
#include <cerrno>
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
