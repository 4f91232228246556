#pragma once
// Reading a file that the user chose: only a regular file is opened (a pipe or a device may wait or never
// end), and a whole file is read with a bound on its bytes: the size a file reports cannot be trusted (it may
// grow while it is read), so the read itself stops at the bound.

#include <QByteArray>
#include <QString>
#include <optional>

class QFile;

namespace os {

// Opens the file at `path` that the user chose, for reading, only when it is a regular file: a named pipe or
// a device is refused without waiting (opening a pipe for reading waits for a writer, without end). Every
// reader of a chosen file opens it so. On failure, *why is the reason, phrased to follow "cannot be read: ":
// "it is not a regular file" or the system's reason.
bool OpenForReading(QFile& file, const QString& path, QString* why);
// The same check for a reader that opens the file by its name itself: true when the file opens so.
bool IsReadableFile(const QString& path, QString* why);

// The bytes of the file at `path`, when it ends within `limit` bytes. Otherwise nullopt with *why set to the
// reason, phrased to follow "cannot be read: ": the system's reason, "it is larger than N MB", or "there is
// not enough memory to read it".
std::optional<QByteArray> ReadFileAtMost(const QString& path, qint64 limit, QString* why);

// "there is not enough memory to read it": the reason given when an allocation fails while a file is read.
QString OutOfMemoryReason();

} // namespace os
