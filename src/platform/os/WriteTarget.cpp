#include "platform/os/WriteTarget.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>

namespace os {

bool IsWritableTarget(const QString& path, QString* why) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 && errno == ENOENT) return true;
    if (::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode)) return true;
    if (why) *why = QStringLiteral("it is not a regular file");
    return false;
}

} // namespace os
