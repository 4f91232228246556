#include "platform/os/LimitedRead.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

constexpr qint64 kReadChunk = 1 << 20;
constexpr qint64 kFirstRead = 4096;

QString LimitText(qint64 limit) {
    return limit >= (1 << 20) && limit % (1 << 20) == 0 ? QStringLiteral("%1 MB").arg(limit >> 20)
                                                        : QStringLiteral("%1 bytes").arg(limit);
}

} // namespace

bool OpenForReading(QFile& file, const QString& path, QString* why) {
    // Without waiting: a pipe then opens at once, to be refused below like any file that is not regular.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = qt_error_string(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *why = QStringLiteral("it is not a regular file");
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.setFileName(path);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *why = file.errorString();
        return false;
    }
    return true;
}

bool IsReadableFile(const QString& path, QString* why) {
    QFile f;
    return OpenForReading(f, path, why);
}

QString OutOfMemoryReason() {
    return QStringLiteral("there is not enough memory to read it");
}

std::optional<QByteArray> ReadFileAtMost(const QString& path, qint64 limit, QString* why) {
    QFile f;
    if (!OpenForReading(f, path, why)) return std::nullopt;
    const auto tooLarge = [&] {
        *why = "it is larger than " + LimitText(limit);
        return std::nullopt;
    };
    // A regular file's size is refused at once; past that, only the bytes read count.
    if (f.size() > limit) return tooLarge();
    try {
        // The size the file reports is read at once, with a byte more to find its end; a file that reports
        // less (a device reports none) is read in steps that grow with what it gave.
        const qint64 reported = std::max<qint64>(f.size(), 0);
        QByteArray bytes;
        bytes.reserve(qsizetype(reported + 1));
        for (;;) {
            const qsizetype at = bytes.size();
            // One byte past the limit is asked for, so that a file of exactly `limit` bytes is read whole.
            const qint64 want = std::min(
                std::max({reported - at + 1, std::min<qint64>(at, kReadChunk), kFirstRead}), limit + 1 - at);
            if (at + want > bytes.capacity())
                bytes.reserve(std::max(2 * bytes.capacity(), at + qsizetype(want)));
            bytes.resize(at + qsizetype(want));
            const qint64 got = f.read(bytes.data() + at, want);
            if (got < 0) {
                *why = f.errorString();
                return std::nullopt;
            }
            bytes.resize(at + qsizetype(got));
            if (bytes.size() > limit) return tooLarge();
            if (got == 0) return bytes;
        }
    } catch (const std::bad_alloc&) {
        *why = OutOfMemoryReason();
        return std::nullopt;
    }
}

} // namespace os
