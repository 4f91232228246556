#pragma once
// Reading a whole file that the user chose, with a bound on its bytes: the size a file reports cannot be
// trusted (a device such as /dev/zero reports 0 and never ends), so the read itself stops at the bound.

#include <QByteArray>
#include <QString>
#include <optional>

namespace os {

// The bytes of the file at `path`, when it ends within `limit` bytes. Otherwise nullopt with *why set to the
// reason, phrased to follow "cannot be read: ": the system's reason, "it is larger than N MB", or "there is
// not enough memory to read it".
std::optional<QByteArray> ReadFileAtMost(const QString& path, qint64 limit, QString* why);

// "there is not enough memory to read it": the reason given when an allocation fails while a file is read.
QString OutOfMemoryReason();

} // namespace os
