#pragma once
// Writing a file that the user chose: only over a regular file, or at a name where nothing is yet.

#include <QString>

namespace os {

// Whether a file the user chose may be written (or replaced) at `path`: nothing is there, or a regular file
// is (a link to one counts as it). A named pipe, a device, a folder, or a link to one of them or to nothing
// is refused without opening it: writing there would wait for a reader or reach the device, and replacing it
// would put a file where the user's special file was. On refusal *why is "it is not a regular file", phrased
// to follow "cannot be written: ", as the readers of a chosen file say it.
bool IsWritableTarget(const QString& path, QString* why);

} // namespace os
